#include "sources/uSourceChecks.h"

#include "database/interfaces.h"
#include "foundation/uCurrentUser.h"
#include "foundation/uMessageDialog.h"

#include <QSqlRecord>

namespace sources {

QVariant column(const QSqlRecord &row, const char *name)
{
    const int at = row.indexOf(QLatin1String(name));
    return at < 0 ? QVariant() : row.value(at);
}

QString text(const QSqlRecord &row, const char *name)
{
    return stringFromField(column(row, name));
}

bool flag(const QSqlRecord &row, const char *name)
{
    return intFromField(column(row, name), 0) != 0;
}

bool refuseReadOnlyUser(const QString &title)
{
    if (currentUser().canWritePedigree())
        return false;
    showMessageDialog(title, kReadOnlyUser, QString(), cbOK, 0, tiError);
    return true;
}

int refuseCodeWithoutFamily(int inputType)
{
    showMessageDialog(QStringLiteral("Loading pedigree"),
                      QStringLiteral("Input type %1 names no family to load.").arg(inputType),
                      QString(),
                      cbOK,
                      0,
                      tiError);
    return -1;
}

TRowMessages::TRowMessages(QString title)
    : fTitle(std::move(title))
{}

TRowMessages::~TRowMessages()
{
    showGathered();
}

void TRowMessages::add(const QString &message)
{
    ++fCount;
    if (fCount == 1) {
        showMessageDialog(fTitle, message, QString(), cbOK, 0, tiWarning);
        return;
    }
    if (fGathered.size() < kShownAtEnd)
        fGathered.append(message);
}

void TRowMessages::showGathered()
{
    if (fCount <= 1)
        return;
    const int more = fCount - 1;
    QString content = fGathered.join(QLatin1Char('\n'));
    if (more > fGathered.size())
        content += QStringLiteral("\n... and %1 more.").arg(more - fGathered.size());
    showMessageDialog(fTitle,
                      QStringLiteral("%1 further messages while loading the pedigree:").arg(more),
                      content,
                      cbOK,
                      0,
                      tiWarning);
    fCount = 1;
    fGathered.clear();
}

} // namespace sources
