#pragma once

#include "foundation/uEnumerations.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TDataConnection;
class TPedigree;
class TPedigreeDBSource;

// Families move between two pedigree databases, each with its user database: the clinic's pair
// and a second one (the external pair of the copy dialog, or the laptop's pair of check-out and
// check-in). The routines here hold no widgets: the dialogs hand them their check lists through
// `ICopyEntries`, the benchmark and the tests a plain list.

/**
 * The checked list a copy walks, in order. An entry's text is the pedigree number, or
 * "[" + date + "]" + number in the check-in lists; while its family is copied the entry shows
 * a progress text and is selected.
 */
class ICopyEntries
{
public:
    virtual ~ICopyEntries() = default;
    virtual int count() const = 0;
    virtual QString text(int row) const = 0;
    virtual bool isChecked(int row) const = 0;
    virtual void setText(int row, const QString &text) = 0;
    virtual void setSelected(int row, bool selected) = 0;
};

/** A plain list of entries, for callers without a dialog. */
class TCopyEntryList final : public ICopyEntries
{
public:
    struct TEntry
    {
        QString text;
        bool checked = true;
        bool selected = false;
    };
    std::vector<TEntry> entries;

    int count() const override { return int(entries.size()); }
    QString text(int row) const override { return entries[std::size_t(row)].text; }
    bool isChecked(int row) const override { return entries[std::size_t(row)].checked; }
    void setText(int row, const QString &text) override { entries[std::size_t(row)].text = text; }
    void setSelected(int row, bool selected) override
    {
        entries[std::size_t(row)].selected = selected;
    }
};

/**
 * What the pedigree window lends a copy (`TScopedInstance<TCopyWindowServices>`, put in place by
 * the library's hooks): the drawn partnerships of a loaded family rebuilt by a layout object of
 * the copy's own, never the window's, and a drawing of the family saved as the close-saving
 * options say. Without it in place a copy refuses with a message.
 */
struct TCopyWindowServices
{
    std::function<void(TPedigree &pedigree)> rebuildLayout;
    std::function<void(TPedigree &pedigree)> saveDrawing;
};

/** How many families of a copy run were committed, and how many were not. */
struct TCopyOutcome
{
    int copied = 0;
    int notCopied = 0;
};

/**
 * Copies the families of the checked entries from the source pair to the target pair, each
 * family whole or not at all; the copy kind decides the check-out marks on both sides, the
 * drawing and whether the family is erased from the source; the action is logged in the
 * central database for committed copies.
 */
TCopyOutcome copyCheckedPedigrees(ICopyEntries &entries,
                                  TDataConnection &sourcePedigree,
                                  TDataConnection &targetPedigree,
                                  TDataConnection &sourceUser,
                                  TDataConnection &targetUser,
                                  eCopyKinds kind,
                                  eUserActionKinds action);

/**
 * The user tables a copy run carries, found once per run: tables of the source user database
 * whose upper-case name begins with none of "~", "LIST", "USER" and "EXT" and that have the
 * columns `AccessionNo` and `PedigreeID`, with the columns both databases have. A table the
 * target lacks is named once (one message) and skipped.
 */
struct TCopiedUserTables
{
    struct TTable
    {
        QString source;
        QString target;
        QStringList sourceColumns;
        QStringList targetColumns;
    };
    std::vector<TTable> tables;
    QStringList missing;
};
TCopiedUserTables findCopiedUserTables(TDataConnection &sourceUser, TDataConnection &targetUser);

/**
 * Copies one family's user rows, in one transaction of the target user database: the replaced
 * family's rows deleted first (none for -1), then each source row of an individual of the old
 * list inserted with the new id at its position and the target pedigree id. Rows of
 * individuals outside the family stay behind. False, with nothing changed, after a reported
 * failure.
 */
bool copyUserTableRows(const TCopiedUserTables &tables,
                       TDataConnection &sourceUser,
                       TDataConnection &targetUser,
                       int sourcePedigreeID,
                       const QStringList &newIDs,
                       const QStringList &oldIDs,
                       int targetPedigreeID,
                       int replacedPedigreeID);

/**
 * Releases the checked-out families of the checked entries: the central mark cleared and the
 * whole laptop family erased from the laptop pair.
 */
void ignoreCheckedOutPedigrees(ICopyEntries &entries,
                               TDataConnection &laptopPedigree,
                               TDataConnection &localPedigree,
                               TDataConnection &localUser,
                               TDataConnection &laptopUser);

/**
 * Writes the family of the number, on the pedigree connection, as a file of statements that
 * rebuild it: the database version on the first line, then the statements. The file is
 * `folder` + the number made safe for file names + ".sql", written whole or not at all, readable
 * by its owner only. False with the reason when the family cannot be read or the file written.
 */
bool writePedigreeSQLFile(TDataConnection &pedigreeConnection,
                          const QString &number,
                          const QString &folder,
                          QString *fileName = nullptr,
                          QString *reason = nullptr);

/**
 * Keeps the family of the number, on the pedigree connection, as writePedigreeSQLFile writes it,
 * in `folder` beside the copies kept there before, never over one: the first copy of a number
 * is named as writePedigreeSQLFile names it, each later one by that name with " (n)" before
 * ".sql", n one above the highest kept, so that a number's copies sort in the order they were
 * kept. False with the reason when the family cannot be read or the file written.
 */
bool keepPedigreeSQLCopy(TDataConnection &pedigreeConnection,
                         const QString &number,
                         const QString &folder,
                         QString *fileName = nullptr,
                         QString *reason = nullptr);

/**
 * Appends to the list the statements that write the family `pedigreeID` of the connection again
 * as the database holds it, over the family that the statements of a save pass, collected from
 * it before, rebuild under the id `rebuiltID` (`individual`: each individual's stored id to its
 * id in those statements). The source, bound to the connection, writes the statements. Throws
 * TDatabaseError after the report of a failure.
 */
void appendFamilyRowsAsStored(TDataConnection &connection,
                              TPedigreeDBSource &source,
                              int pedigreeID,
                              int rebuiltID,
                              const QHash<QString, QString> &individual,
                              QStringList &outList);
