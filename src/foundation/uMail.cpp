#include "foundation/uMail.h"

// MAIL-STUB: the composer hand-over lands with the mail unit.

int sendMailMAPI(const QString &, const QString &, const QString &, bool, const QString &, const QString &,
                 const QString &, const QString &)
{
    return 2;
}

int sendMailLoaded(const QString &, const QString &, const QString &, const QString &, const QString &,
                   const QString &, const QString &)
{
    return 2;
}

QString mapiErrorText(int code)
{
    return QStringLiteral("Unknown Error Code: ") + QString::number(code);
}
