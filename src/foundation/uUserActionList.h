#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/** One entry of a letters menu: the shown name and the number that says how the letter runs. */
struct TLetterItem
{
    QString name;
    int object = 0;
};
using TLetterList = QList<TLetterItem>;

/**
 * The letter procedures of the user database, run through Access automation.
 * Access automation does not exist on Linux: the list never offers a letter
 * procedure, and running one is refused with a message. The letters from
 * macros and from the letters folder do not depend on it.
 */
class TUserActionList
{
public:
    TUserActionList() = default;
    TUserActionList(const TUserActionList &) = delete;
    TUserActionList &operator=(const TUserActionList &) = delete;
    /** Nothing to release: no Access application is ever started. */
    ~TUserActionList() = default;

    /**
     * Would add the letter procedures of the database at userDatabasePath to
     * the list with the given object. The database cannot be opened through
     * Access here, so the list stays as it is.
     */
    void addActions(TLetterList &list, int object, const QString &userDatabasePath);

    /**
     * Refuses to run the named procedure: shows "Running Access function"
     * (error icon, Close) naming it, and returns false.
     */
    bool runAccessFunction(const QString &name);

    /** The procedure names found by the last addActions: always empty here. */
    const QStringList &AstrProcNames() const { return fAstrProcNames; }
    /** Whether Access was running before it was connected: never. */
    bool AppWasRunning() const { return fAppWasRunning; }

private:
    QStringList fAstrProcNames;
    bool fAppWasRunning = false;
};

/** The one list of the library, made on first use. */
TUserActionList &userActionList();
