#include "database/uPedigreeCopy.h"

// Placeholder until the SQL copy lands: no file is written.

bool writePedigreeSQLFile(
    TDataConnection &, const QString &, const QString &, QString *, QString *reason)
{
    if (reason)
        *reason = QStringLiteral("The copy is not available.");
    return false;
}
