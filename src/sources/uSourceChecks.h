#pragma once

#include "foundation/uEnumerations.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <utility>
#include <vector>

class QSqlDatabase;
class QSqlRecord;
class TPedigree;
class TPedigreeDBSource;
struct TCutParentLink;

/**
 * What the sources of families from outside share before and during a load: the refusal of a
 * user who may only read, the codes that name no family, and the messages a load gathers row
 * by row.
 */
namespace sources {

/**
 * The individual's own fields a source writes again when a load refreshes an individual that is
 * stored already: everything a record of an outside source can give, the other system's id
 * included.
 */
inline constexpr setSymInfo kRefreshedFields{
    siIndState, siProbandStatus, siAdoptionStatus, siFirstName, siSurname, siSex,
    siNumInd,   siEthnicity,     siMaidenName,     siKnownAs,   siPreviousName,
    siDOB,      siDOD,           siAge,            siAddress1,  siAddress2,
    siCity,     siCounty,        siCountry,        siZip,       siNHSNum,
    siComment,  siID,            siOtherDBID};

/** A column of a row, its name matched regardless of case; null when the row has none. */
QVariant column(const QSqlRecord &row, const char *name);
/** The column's text; empty for a null value or a column the row has not. */
QString text(const QSqlRecord &row, const char *name);
/** A yes/no column: yes when it holds a number other than 0. */
bool flag(const QSqlRecord &row, const char *name);

/** The text a user who may only read is refused with. */
inline const QString kReadOnlyUser = QStringLiteral("This user may only read pedigrees.");

/**
 * Every source of this folder stores what it loads, so a user who may only read is refused
 * before any dialog: the message under `title`, and true. False for a user who may write.
 */
bool refuseReadOnlyUser(const QString &title);

/**
 * Codes a source accepts that name no family to load (the launcher's menu entries): the
 * message "Loading pedigree" / "Input type n names no family to load." Answers -1, the load's
 * result.
 */
int refuseCodeWithoutFamily(int inputType);

/**
 * The messages a load finds row by row: the first is shown as it comes; the rest are
 * gathered and shown once when the load ends (the first 20 of them and how many there were),
 * so that a large family with many bad rows does not stop for each.
 */
class TRowMessages
{
public:
    explicit TRowMessages(QString title);
    /** Shows the gathered messages (see showGathered) when they were not shown yet. */
    ~TRowMessages();
    TRowMessages(const TRowMessages &) = delete;
    TRowMessages &operator=(const TRowMessages &) = delete;

    /** `detail`, when given, is shown beneath the first message and after the gathered ones. */
    void add(const QString &message, const QString &detail = QString());
    /** How many messages were added, the first one included. */
    int count() const { return fCount; }
    /** The gathered messages after the first, once; nothing when there are none. */
    void showGathered();

    static constexpr int kShownAtEnd = 20;

private:
    QString fTitle;
    QStringList fGathered;
    int fCount = 0;
};

/**
 * A parent link cutAncestorLoops cut, as the check names it: the child, which parent and the
 * parent ("3 (Ann Vole): mother 1 (Beryl Vole)"; "nobody of the family" for an index the family
 * does not hold).
 */
QString cutLinkLine(const TPedigree &pedigree, const TCutParentLink &link);

/** What the check before storing mended or found; each list holds one line per finding. */
struct TStoreCheck
{
    QStringList loopsCut;
    QStringList twinsMended;
    QStringList textsCut;
    /** Tests the list of tests will take with a kind the pedigree database does not list. */
    QStringList unknownKinds;
    QStringList duplicateIDs;
    /** Names the engines cannot tell apart, taken as one (mergeSameNames). */
    QStringList namesMerged;
    /** Numbers no database holds (nan, inf), stored without a value (dropUnheldNumbers). */
    QStringList numbersDropped;
    /** The individuals the check changed, by index, with the fields changed. */
    std::map<int, setSymInfo> changed;
    /** The family is part of a batch: the findings go to the batch log. */
    bool batch = false;

    bool empty() const
    {
        return loopsCut.isEmpty() && twinsMended.isEmpty() && textsCut.isEmpty()
               && unknownKinds.isEmpty() && duplicateIDs.isEmpty() && namesMerged.isEmpty()
               && numbersDropped.isEmpty();
    }
};

/**
 * What every source runs over a family it has read, before the family is written: parent links
 * that make someone his own ancestor are cut (cutAncestorLoops); twin links that cannot stand
 * (to the individual itself, to nobody, to someone of other parents) are cut, and twins linked
 * in a circle or into pregnancies that disagree become one pregnancy of them all;
 * texts longer than their columns keep (keptTextWidth of `database`; no database: no texts are
 * cut) are cut to the width at the end of a character (cutToWidth), so that every engine stores
 * the same family: the family's number, name, author and review, the meanings of its marks, the
 * disease key's names (to the 72 characters the key keeps; a name the key cut as a source added
 * the disease is named once), and each individual's names, address, ids, health number, test
 * names and test details, and each partnership's name, no-issue reason and comment; test names
 * that differ only in letter case or accents become the first of them (mergeSameNames); numbers
 * no database holds (nan, inf) are stored without a value: a test's result has none (NaN, which
 * the writer stores as NULL) and a height or weight is not given (0); and individuals who share
 * the id of an outside database are named. Nothing is written.
 */
TStoreCheck checkBeforeStoring(TPedigree &pedigree, const QSqlDatabase *database = nullptr);
/**
 * The check with the widths of the pedigree database of `source` (none: no texts cut); also
 * names each test of the family's results that the list of tests lacks and whose kind (that of
 * its first result, which the list would take) the database's test kinds do not hold.
 */
TStoreCheck checkBeforeStoring(TPedigree &pedigree, TPedigreeDBSource *source);

/**
 * For a source that creates the markers its file defines after its check was told: cuts the
 * marker's name and chromosome to the widths the marker list keeps in the pedigree database of
 * `source` (none: nothing cut), at the end of a character, and names the cuts in the check's
 * line for the marker list. The same texts must go to the individuals' typings.
 */
void cutMarkerTexts(QString &name,
                    QString &chromosome,
                    TPedigreeDBSource *source,
                    TStoreCheck &check);

/**
 * For a source whose diseases reach the key only after its check was told (the key stores a
 * disease as it is added): cuts the name of a disease it will add to the 72 characters the key
 * keeps, at the end of a character, and names the cut in the check's line for the disease key.
 */
void cutDiseaseName(QString &name, TStoreCheck &check);
/**
 * For a source that adds its diseases after the check and tells the check afterwards: names in
 * the check the disease names the key cut as they were added (nameCut), and clears the marks.
 */
void addDiseaseNamesCut(TStoreCheck &check);

/**
 * For the family-history files, whose match forms store a new diagnosis or ethnicity and its
 * mapping as the family is read: names in the check the texts the matches cut, each line "head
 * finding" (importmatch::TMatched) under the head's line, once per finding.
 */
void addMatchCuts(TStoreCheck &check, const QStringList &lines);

/**
 * Names that differ only in letter case, accents or trailing blanks are one name on every
 * engine (TSqlDialect::nameKey): each becomes the first of them in the order given, and each
 * other spelling is named once in the check, `what` "spelling" as "first".
 */
void mergeSameNames(const std::vector<QString *> &names, const char *what, TStoreCheck &check);

/**
 * For a source that brings markers: their names that differ only in letter case, accents or
 * trailing blanks are one marker on every engine, and each becomes the first of them
 * (mergeSameNames, named as a "marker" in the check).
 */
void mergeMarkerNames(const std::vector<QString *> &names, TStoreCheck &check);
/**
 * A marker keeps one row of alleles per individual, so of two typings of one marker (spellings
 * merged by mergeMarkerNames) the first stands. True for a typing to be left out: `typed`, the
 * names of the markers individual `index` has been typed for so far, holds `name` already, and
 * the typing is named in the check; else `name` joins `typed`.
 */
bool secondTyping(const TPedigree &pedigree,
                  int index,
                  const QString &name,
                  QSet<QString> &typed,
                  TStoreCheck &check);

/**
 * Writes the fields the check changed of each individual that has its row already (a row
 * inserted afterwards takes the mended values whole). For the sources that write individual by
 * individual; a whole save writes everything anyway. Throws as saveIndividual throws.
 */
void saveCheckedChanges(const TStoreCheck &check, TPedigree &pedigree, TPedigreeDBSource &database);

/**
 * The findings of a check in one message under `title` (a warning), each individual named; in
 * a batch, lines of the batch log instead. Nothing for a check that found nothing.
 */
void tellStoreCheck(const TStoreCheck &check, const QString &title);

} // namespace sources
