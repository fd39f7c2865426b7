#include "uUserActionList.h"

#include "uMessageDialog.h"

void TUserActionList::addActions(TLetterList &list, int object, const QString &userDatabasePath)
{
    // Opening the database in Access is the first step and fails here, which
    // leaves the list unchanged, as it always has when the open fails.
    Q_UNUSED(list);
    Q_UNUSED(object);
    Q_UNUSED(userDatabasePath);
    fAstrProcNames.clear();
    fAppWasRunning = false;
}

bool TUserActionList::runAccessFunction(const QString &name)
{
    showMessageDialog(QStringLiteral("Running Access function"),
                      QStringLiteral("Access procedures cannot run on this system."),
                      name,
                      cbClose,
                      0,
                      tiError);
    return false;
}

TUserActionList &userActionList()
{
    static TUserActionList list;
    return list;
}
