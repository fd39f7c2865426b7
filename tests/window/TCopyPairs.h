#pragma once

// The clinic's pair of the fixture families and a second, empty pair of SQLite files (the
// laptop's), with the window's copy services in place (the drawing counted, not written), and a
// canonical dump of a family: every row of its tables with the row keys left out and the ids
// of individuals written as their numbers, so that a family compares equal across databases.

#include "../database/TRoundTripFamily.h"
#include "../database/TSQLiteSource.h"
#include "../database/TScriptStatements.h"
#include "database/uFamilyAccess.h"
#include "database/uPedigreeCopy.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"
#include "foundation/uFolders.h"
#include "window/uCopyWindowServices.h"

#include <QFile>
#include <QHash>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <map>
#include <ostream>
#include <vector>

namespace copypairs {

/** The rows of a table that belong to a family, and how to show them. */
struct TFamilyTable
{
    const char *table;
    const char *condition;     // %1: the pedigree id
    QStringList skipped;       // row keys and other columns that never compare
    QStringList individualIDs; // columns holding ids of individuals
};

inline const QString kOfFamily =
    QStringLiteral(" IN (SELECT InternalIndividualID FROM Individuals WHERE PedigreeID=%1)");

inline const std::vector<TFamilyTable> &familyTables()
{
    static const std::vector<TFamilyTable> tables{
        {"Pedigrees",
         "PedigreeID=%1",
         {"PedigreeID",
          "IsInUse",
          "LockedBy",
          "LockDateTime",
          "LockSession",
          "isLocked",
          "CheckedOut",
          "CheckedOutBy",
          "CheckedOutDate",
          "CheckedOutConnection"},
         {}},
        {"Individuals", "PedigreeID=%1", {"InternalIndividualID", "PedigreeID"}, {}},
        {"IndividualManifestations",
         "InternalIndividualID IN (SELECT InternalIndividualID FROM Individuals WHERE "
         "PedigreeID=%1)",
         {"IndividualManiestationsfID"},
         {"InternalIndividualID"}},
        {"individualSymbols",
         "IndividualID IN (SELECT InternalIndividualID FROM Individuals WHERE PedigreeID=%1)",
         {},
         {"IndividualID"}},
        {"IndividualTestResults",
         "Individual IN (SELECT InternalIndividualID FROM Individuals WHERE PedigreeID=%1)",
         {"IndividualTestID"},
         {"Individual"}},
        {"IndAlleles",
         "IndividualID IN (SELECT InternalIndividualID FROM Individuals WHERE PedigreeID=%1)",
         {},
         {"IndividualID"}},
        {"CalcRiskInfo",
         "IndividualsID IN (SELECT InternalIndividualID FROM Individuals WHERE PedigreeID=%1)",
         {"RiskInfoID"},
         {"IndividualsID"}},
        {"Relationships",
         "pedigreeID=%1",
         {"RelationshipID", "pedigreeID"},
         {"Spouse1", "Spouse2"}},
        {"PedigreeObjects", "PedigreeID=%1", {"ObjectID", "PedigreeID"}, {}},
        {"PedigreeManifestations", "PedigreeID=%1", {"PedigreeID"}, {}},
        {"SymbolMeanings", "PedigreeID=%1", {"PedigreeID"}, {}},
        {"PedigreeUpdates", "PedigreeID=%1", {"PedigreeUpdateID", "PedigreeID"}, {}},
        {"PedigreeSources", "PedigreeID=%1", {"PedigreeSourceID", "PedigreeID"}, {"SourceID"}},
        {"pedigreeSnapshots", "pedigreeID=%1", {"pedigreeSnapshotID", "pedigreeID"}, {}},
    };
    return tables;
}

/** A value as both engines show it: date-times as the stamps are written, reals plainly. */
inline QString shown(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("<null>");
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble());
    return value.toString();
}

/** The family's individuals: database id to number. */
inline QHash<QString, QString> individualNumbers(const QSqlDatabase &db, int pedigreeID)
{
    QHash<QString, QString> numbers;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT InternalIndividualID, IDNum FROM Individuals WHERE PedigreeID=")
           + QString::number(pedigreeID));
    while (q.next())
        numbers.insert(q.value(0).toString(), QStringLiteral("#") + q.value(1).toString());
    return numbers;
}

inline QStringList rowsOf(const QSqlDatabase &db,
                          const QString &sql,
                          const QStringList &skipped,
                          const QStringList &individualIDs,
                          const QHash<QString, QString> &numbers,
                          const std::map<QString, QString> &otherSources = {})
{
    QStringList rows;
    QSqlQuery q(db);
    if (!q.exec(sql))
        return {QStringLiteral("failed: ") + sql};
    while (q.next()) {
        const QSqlRecord record = q.record();
        QStringList fields;
        for (int i = 0; i < record.count(); ++i) {
            const QString name = record.fieldName(i);
            if (skipped.contains(name, Qt::CaseInsensitive))
                continue;
            QString value = shown(record.value(i));
            if (individualIDs.contains(name, Qt::CaseInsensitive))
                value =
                    numbers.value(value, value == QLatin1String("0") ? value : QStringLiteral("?"));
            if (name.compare(QLatin1String("OtherSourceID"), Qt::CaseInsensitive) == 0) {
                const auto found = otherSources.find(value);
                value = found == otherSources.end() ? value : found->second;
            }
            fields << name + QLatin1Char('=') + value;
        }
        rows << fields.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

/** The pedigree id of the number; -1 when no family has it. */
inline int pedigreeID(const QSqlDatabase &db, const QString &number)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT PedigreeID FROM Pedigrees WHERE UserPedigreeID=?"));
    q.addBindValue(number);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

/**
 * Every row of the family in the pedigree database and in the user tables named, keyed by
 * table; empty when the family is not there.
 */
inline std::map<QString, QStringList> familyDump(const QSqlDatabase &pedigree,
                                                 const QSqlDatabase &user,
                                                 const QString &number,
                                                 const QStringList &userTables)
{
    std::map<QString, QStringList> dump;
    const int id = pedigreeID(pedigree, number);
    if (id < 0)
        return dump;
    const QHash<QString, QString> numbers = individualNumbers(pedigree, id);
    std::map<QString, QString> sources;
    {
        QSqlQuery q(pedigree);
        q.exec(QStringLiteral("SELECT InformationSourceID, Name FROM InformationSources"));
        while (q.next())
            sources[q.value(0).toString()] = QStringLiteral("source:") + q.value(1).toString();
    }
    for (const TFamilyTable &table : familyTables()) {
        dump[QLatin1String(table.table)] =
            rowsOf(pedigree,
                   QStringLiteral("SELECT * FROM ") + QLatin1String(table.table)
                       + QStringLiteral(" WHERE ") + QString::fromLatin1(table.condition).arg(id),
                   table.skipped,
                   table.individualIDs,
                   numbers,
                   sources);
    }
    for (const QString &table : userTables) {
        dump[QStringLiteral("user:") + table] =
            rowsOf(user,
                   QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE PedigreeID=")
                       + QString::number(id),
                   {QStringLiteral("PedigreeID"), QStringLiteral("LaptopOnly")},
                   {QStringLiteral("AccessionNo")},
                   numbers);
    }
    return dump;
}

/** Rows one a line, for messages that show the difference. */
inline std::string asText(const QStringList &rows)
{
    return rows.join(QLatin1Char('\n')).toStdString();
}
inline std::string asText(const std::map<QString, QStringList> &dump)
{
    std::string text;
    for (const auto &[table, rows] : dump)
        text += "== " + table.toStdString() + "\n" + asText(rows) + "\n";
    return text;
}

/**
 * Expects the family's rows equal table by table, field by field. In another database
 * (`elsewhere`) a disease new to it has a key of its own, so the tables naming diseases are
 * left out.
 */
inline void expectSameFamily(const std::map<QString, QStringList> &expected,
                             const std::map<QString, QStringList> &actual,
                             bool elsewhere)
{
    for (const auto &[table, rows] : expected) {
        if (elsewhere
            && (table == QLatin1String("IndividualManifestations")
                || table == QLatin1String("PedigreeManifestations")))
            continue;
        ASSERT_TRUE(actual.count(table)) << table.toStdString();
        EXPECT_EQ(asText(actual.at(table)), asText(rows)) << table.toStdString();
    }
}

/** The dump without the user rows of people outside the family (their ids shown as "?"). */
inline std::map<QString, QStringList> withoutStrangers(std::map<QString, QStringList> dump)
{
    for (auto &[table, rows] : dump) {
        if (table.startsWith(QLatin1String("user:")))
            rows.removeIf([](const QString &row) { return row.contains(QLatin1String("=?")); });
    }
    return dump;
}

/** A kind of copy, where the family stands first, and what the copy leaves. */
enum class ePrepare { none, checkedOut, onLaptopOnly, onBoth };

struct TKindCase
{
    const char *name;
    ePrepare prepare;
    eCopyKinds kind;
    eUserActionKinds action;
    bool fromCentre;
    int sourceState; // -1: erased
    int targetState;
    int drawings;
    bool asksCopyAnyway;
};

inline const TKindCase kKindCases[] = {
    {"checkOut", ePrepare::none, ckCheckOut, uaCheckedOut, true, 1, 2, 0, false},
    {"copyOut", ePrepare::none, ckJustCopy, uaCopiedOut, true, 0, 0, 0, false},
    {"checkIn", ePrepare::checkedOut, ckCheckIn, uaCheckedIn, false, -1, 0, 1, false},
    {"copyInAndDelete",
     ePrepare::onLaptopOnly,
     ckCopyAndDelete,
     uaCopiedIn,
     false,
     -1,
     0,
     0,
     false},
    {"copyInOverAnother", ePrepare::onBoth, ckJustCopy, uaCopiedIn, false, 0, 0, 0, true},
};

/** What is done to the showcase family "10" on the laptop between check-out and check-in. */
struct TLaptopEdit
{
    const char *name;
    std::vector<const char *> statements; // %1: the laptop's id of the family
    // Run at the clinic meanwhile (%1: the clinic's id): the check-in then asks, and on Yes
    // saves the clinic's family as a file of statements before replacing it.
    std::vector<const char *> atClinic = {};
};

/** The edit by its name, as a case's name shows it. */
inline void PrintTo(const TLaptopEdit &edit, std::ostream *out)
{
    *out << edit.name;
}

#define COPYPAIRS_LAPTOP_ID(NUMBER)                                                                \
    "(SELECT InternalIndividualID FROM Individuals WHERE PedigreeID=%1 AND IDNum='" NUMBER "')"

inline const TLaptopEdit kLaptopEdits[] = {
    // The family's hidden partner at the end of a line of unknown parents, and its hidden,
    // deleted proband, untouched.
    {"noEdit", {}},
    {"hiddenPartner", {"UPDATE Individuals SET Visible=0 WHERE PedigreeID=%1 AND IDNum='2'"}},
    // The childless couple's man deleted, with a proband's place of his own.
    {"deletedPartner",
     {"UPDATE Individuals SET Visible=0, DeletionNum=4, Proband=1, ProbandPos=3 WHERE "
      "PedigreeID=%1 AND IDNum='20'",
      "UPDATE Pedigrees SET DeletedIndex=5 WHERE PedigreeID=%1"}},
    // The childless couple (individuals 10 and 20, at the places 3 and 6) has a son.
    {"childOfAChildlessCouple",
     {"INSERT INTO Individuals (InternalIndividualID, PedigreeID, IDNum, IndividualGender, "
      "DadID, MumID, Visible, HideInfo, DeletionNum, pX, pY, Forenames) VALUES (77001, %1, '21', "
      "0, 6, 3, -1, 0, -1, 9, 3, 'Newborn')"}},
    {"resultsWithoutReceivedDates",
     {"INSERT INTO IndividualTestResults (IndividualTestID, Individual, Test, TestDate, "
      "TestResult) VALUES (77002, " COPYPAIRS_LAPTOP_ID("1") ", 702, '2021-05-06 00:00:00', 3.5)",
      "INSERT INTO IndividualTestResults (IndividualTestID, Individual, Test, TestResult, "
      "Description) VALUES (77003, " COPYPAIRS_LAPTOP_ID("11") ", 701, 0, '')"}},
    {"partnerLineBelowAndShifted",
     {"UPDATE Relationships SET relationshipType=2, XShift=-7, YShift=4 WHERE pedigreeID=%1 AND "
      "(Spouse1=" COPYPAIRS_LAPTOP_ID("2") " OR Spouse2=" COPYPAIRS_LAPTOP_ID("2") ")"}},
    // The partners of the couple with children change places, one statement at a time as every
    // engine runs them. Keys reach 2^31 - 1: the difference comes first, as a sum may not fit.
    {"manNamedFirst",
     {"UPDATE Relationships SET Spouse1=Spouse1-Spouse2 WHERE pedigreeID=%1 AND "
      "relationshipType=0",
      "UPDATE Relationships SET Spouse2=Spouse1+Spouse2 WHERE pedigreeID=%1 AND "
      "relationshipType=0",
      "UPDATE Relationships SET Spouse1=Spouse2-Spouse1 WHERE pedigreeID=%1 AND "
      "relationshipType=0"}},
    // The disease key moved and anchored elsewhere, and a comment that starts with the mark the
    // loader takes off and holds a block of generation deviations.
    {"keyBoxMovedAndCommentMarked",
     {"UPDATE Pedigrees SET manifestationsBoxLeft=4321, manifestationsBoxTop=77, "
      "ManifLockToSymbol=3, ManifLockXDev=-4, ManifLockYDev=6, Comments='\xac\xa7"
      "Seen at home\xac["
      "3;1;]\xac' WHERE PedigreeID=%1"}},
    {"emptyNoteAndEmptySymbolMeaning",
     {"INSERT INTO PedigreeObjects (ObjectID, PedigreeID, objectType, x0, y0, x1, y1, pX, pY, "
      "content) VALUES (77004, %1, 2, 0, 0, 0, 0, 320, 90, '')",
      "INSERT INTO SymbolMeanings (SymbolID, PedigreeID, SymbolMeaning) VALUES (9, %1, '')"}},
    // Entries of sources that are not (or not known to be) a person, each naming an individual.
    {"nonPersonSourcesNamingIndividuals",
     {"INSERT INTO PedigreeSources (PedigreeSourceID, PedigreeID, UpdateDate, SourceKind, "
      "SourceID, OtherSourceID, Comment) VALUES (77005, %1, NULL, 0, " COPYPAIRS_LAPTOP_ID(
          "11") ", 0, 'kind not known')",
      "UPDATE PedigreeSources SET SourceID=" COPYPAIRS_LAPTOP_ID("12") " WHERE PedigreeID=%1 AND "
                                                                       "SourceKind=2"}},
    // The clinic releases the family and changes it while the laptop has it: the check-in
    // saves the clinic's family, with what the loader does not keep, before replacing it.
    {"clinicChangedMeanwhile",
     {"UPDATE Pedigrees SET PedigreeName='changed on the laptop' WHERE PedigreeID=%1"},
     {"UPDATE Pedigrees SET CheckedOut=0, manifestationsBoxTop=99, Comments='\xac\xa7"
      "At the clinic' WHERE PedigreeID=%1",
      "UPDATE Individuals SET Visible=0, DeletionNum=4 WHERE PedigreeID=%1 AND IDNum='20'",
      "INSERT INTO PedigreeObjects (ObjectID, PedigreeID, objectType, pX, pY, content) VALUES "
      "(77006, %1, 2, 10, 10, '')",
      "INSERT INTO SymbolMeanings (SymbolID, PedigreeID, SymbolMeaning) VALUES (9, %1, '')",
      "INSERT INTO PedigreeSources (PedigreeSourceID, PedigreeID, SourceKind, SourceID, "
      "OtherSourceID) VALUES (77007, %1, 2, (SELECT InternalIndividualID FROM Individuals WHERE "
      "PedigreeID=%1 AND IDNum='3'), 821)"}},
};

/**
 * The markers and tests of the showcase family "10" named otherwise on one side: each typing and
 * result must name its own marker and test, found by name, on both sides.
 */
struct TNamedListCase
{
    const char *name;
    std::vector<const char *> atClinic; // before the check-out (%1: the clinic's id of the family)
    std::vector<const char *> onLaptop; // the laptop's lists before the check-out
    std::vector<const char *> laptopEdit; // after the check-out (%1: the laptop's id)
    // Typings and results the check-out leaves out, each the start of its row (namedRows).
    std::vector<const char *> leftOut;
    std::vector<const char *> checkOutSays; // lines of the check-out's message
    std::vector<const char *> checkInSays;
    bool checkInRefused = false;
};

inline void PrintTo(const TNamedListCase &c, std::ostream *out)
{
    *out << c.name;
}

inline const TNamedListCase kNamedListCases[] = {
    // The laptop keeps the family's markers under other keys, and another marker under one of
    // the clinic's.
    {"markerKeysDiffer",
     {},
     {"UPDATE GeneticMarkers SET MarkerID=MarkerID+5000 WHERE MarkerID IN (601, 602)",
      "INSERT INTO GeneticMarkers (MarkerID, MarkerName, Chromosome, Rank, NumAlleles) VALUES "
      "(601, 'D2S123', '2', 1, 4)"},
     {},
     {},
     {},
     {}},
    // The laptop lacks a marker, and another has its key: it travels with the family.
    {"markerMissingOnLaptop",
     {},
     {"DELETE FROM GeneticMarkers WHERE MarkerID=602",
      "INSERT INTO GeneticMarkers (MarkerID, MarkerName, Chromosome, Rank, NumAlleles) VALUES "
      "(602, 'D9S999', '9', 3, 2)"},
     {},
     {},
     {},
     {}},
    // The laptop lists a marker and a test in other letter cases and under other keys.
    {"namesInAnotherCaseOnLaptop",
     {},
     {"UPDATE GeneticMarkers SET MarkerID=7601, MarkerName='d17s250' WHERE MarkerID=601",
      "UPDATE Tests SET TestID=7701, Name='brca1 SCREEN' WHERE TestID=701"},
     {},
     {},
     {"marker \"D17S250\" as \"d17s250\"", "test \"BRCA1 screen\" as \"brca1 SCREEN\""},
     {"marker \"d17s250\" as \"D17S250\"", "test \"brca1 SCREEN\" as \"BRCA1 screen\""}},
    // The laptop lists a marker and a test whose names differ from the clinic's by an accent
    // only, under other keys.
    {"namesWithAnotherAccentOnLaptop",
     {"UPDATE GeneticMarkers SET MarkerName='KMe' WHERE MarkerID=601",
      "UPDATE Tests SET Name='He-case' WHERE TestID=701"},
     {"UPDATE GeneticMarkers SET MarkerID=7601, MarkerName='KM\xe9' WHERE MarkerID=601",
      "UPDATE Tests SET TestID=7701, Name='H\xe9-case' WHERE TestID=701"},
     {},
     {},
     {"marker \"KMe\" as \"KM\xc3\xa9\"", "test \"He-case\" as \"H\xc3\xa9-case\""},
     {"marker \"KM\xc3\xa9\" as \"KMe\"", "test \"H\xc3\xa9-case\" as \"He-case\""}},
    // The clinic's lists hold a marker and a test in two spellings, and the family is typed and
    // tested for both: one marker and one test on every engine, the first typing standing.
    {"twoSpellingsInTheFamily",
     {"INSERT INTO GeneticMarkers (MarkerID, MarkerName, Chromosome, Rank, NumAlleles) VALUES "
      "(603, 'd17s250', '17', 5, 12)",
      "UPDATE GeneticMarkers SET Provenance='Laboratory' WHERE MarkerID=603",
      "INSERT INTO IndAlleles (IndividualID, MarkerID, Allele1, Allele2) VALUES (10011, 603, 7, "
      "8)",
      "INSERT INTO IndAlleles (IndividualID, MarkerID, Allele1, Allele2) VALUES (10013, 603, 2, "
      "4)",
      "INSERT INTO Tests (TestID, Name, TestKind) VALUES (703, 'BRCA1 Screen', 1)",
      "INSERT INTO IndividualTestResults (IndividualTestID, Individual, Test, TestDate, "
      "TestResult) VALUES (913, 10013, 703, '2022-02-02 00:00:00', 1)"},
     {},
     {},
     {"IDNum=1|MarkerName=d17s250|Chromosome=17|NumAlleles=12|Provenance=Laboratory|Allele1=7"},
     {"marker \"d17s250\" as \"D17S250\"",
      ": a second typing of marker \"D17S250\" left out",
      "test \"BRCA1 Screen\" as \"BRCA1 screen\""},
     {}},
    // A marker added on the laptop is not in the clinic's list, which is the administrator's:
    // the family waits on the laptop.
    {"markerAddedOnLaptop",
     {},
     {},
     {"INSERT INTO GeneticMarkers (MarkerID, MarkerName, Chromosome, Rank, NumAlleles) VALUES "
      "(7001, 'D5S1', '5', 1, 4)",
      "INSERT INTO IndAlleles (IndividualID, MarkerID, Allele1, Allele2) VALUES "
      "(" COPYPAIRS_LAPTOP_ID("1") ", 7001, 2, 3)"},
     {},
     {},
     {"typings name markers the target's list of markers lacks: \"D5S1\""},
     true},
};

#undef COPYPAIRS_LAPTOP_ID

/**
 * The family's typings and results by the names of their markers and tests (by the key that
 * tells the names of a list apart, letter case and accents aside, as the engines cannot tell
 * such spellings apart), with the marker's row but its rank (which only orders the typings):
 * what a copy must keep whatever the keys of either side's lists.
 */
inline QStringList namedRows(const QSqlDatabase &db, const QString &number)
{
    const QString ofFamily =
        QStringLiteral(" JOIN Individuals i ON i.InternalIndividualID=%1 JOIN Pedigrees p ON "
                       "p.PedigreeID=i.PedigreeID WHERE p.UserPedigreeID='")
        + number + QLatin1Char('\'');
    const auto byNameKey = [](QStringList rows) {
        for (QString &row : rows) {
            QStringList fields = row.split(QLatin1Char('|'));
            for (QString &field : fields)
                for (const QLatin1String name :
                     {QLatin1String("MarkerName="), QLatin1String("TestName=")})
                    if (field.startsWith(name))
                        field = name + TSqlDialect::nameKey(field.mid(name.size()));
            row = fields.join(QLatin1Char('|'));
        }
        rows.sort();
        return rows;
    };
    return byNameKey(rowsOf(db,
                            QStringLiteral("SELECT i.IDNum, m.MarkerName, m.Chromosome, "
                                           "m.NumAlleles, m.Provenance, a.Allele1, a.Allele2, "
                                           "a.Allele3, a.Allele4, a.Colour1, a.Colour2, "
                                           "a.Colour3, a.Colour4, a.Origin1, a.Origin2, "
                                           "a.Origin3, a.Origin4 FROM IndAlleles a LEFT JOIN "
                                           "GeneticMarkers m ON m.MarkerID=a.MarkerID")
                                + ofFamily.arg(QStringLiteral("a.IndividualID")),
                            {},
                            {},
                            {}))
           + byNameKey(rowsOf(db,
                              QStringLiteral("SELECT i.IDNum, t.Name AS TestName, t.TestKind, "
                                             "r.TestDate, r.TestResult, r.DateResultReceived, "
                                             "r.ResultPlusMinus, r.Description FROM "
                                             "IndividualTestResults r LEFT JOIN Tests t ON "
                                             "t.TestID=r.Test")
                                  + ofFamily.arg(QStringLiteral("r.Individual")),
                              {},
                              {},
                              {}));
}

/** A route that writes over a family of the clinic or releases one. */
enum class eRightsRoute { checkOut, checkIn, copyToCentre, copyForm, ignore };

/** Who holds the clinic's "10" by its check-out mark. */
enum class eClinicHolder {
    thisUser,    // checked out by "tester"
    another,     // checked out by "holder"
    released,    // released after "holder"'s check-out: no mark, his name still there
    markCleared, // the mark cleared (as the pedigree details grid does): no mark, no name
    noColumn,    // a database whose Pedigrees keeps no CheckedOutBy
    // No mark, and the lock of another workstation ("holder"):
    openElsewhere,       // opened for writing there just now
    checkPointElsewhere, // at a check-point there, writing the family in its transaction
    lapsedLock,          // opened there long ago and never released: nobody holds it now
    openedWhileAsked,    // opened there while the route's question is on the screen
};

/** What the route comes to. */
enum class eRightsOutcome { done, refusedForGroups, refusedAsHeld, refusedAsLocked };

/**
 * A group editor in group 1 ("tester") checks his own family "99" out and renames the laptop's
 * copy "10": a copy checked out by him for a check-in or a release, a family of the laptop's own
 * for the copies. The clinic's "10" has the holder and the groups the case names. The route then
 * writes over the clinic's "10" or releases it, after the question the case names, or is refused
 * with its reason before a row of either pair is touched (after the question, where another
 * workstation takes the family while it is asked).
 */
struct TRightsCase
{
    const char *name;
    eRightsRoute route;
    eClinicHolder holder;
    bool groupsAdmit;
    eRightsOutcome outcome;
    const char *question = nullptr; // the question's instruction after "10 "; none: not asked
};

inline void PrintTo(const TRightsCase &c, std::ostream *out)
{
    *out << c.name;
}

/** The groups of the logged-on group editor: group 1 alone. */
inline constexpr int kEditorsGroups = 2;
/** Groups 0 and 2, which do not admit him. */
inline constexpr int kOtherGroups = 5;
/** When "holder" checked the clinic's "10" out. */
inline constexpr const char *kHoldersCheckOut = "2026-12-01 09:30:00";

inline constexpr const char *kChangedOrReleased =
    "was changed or released in the central database after it was checked out.";
inline constexpr const char *kInTheDatabase = "is in the database.";

inline const TRightsCase kRightsCases[] = {
    {"checkInOfOwnCheckOut",
     eRightsRoute::checkIn,
     eClinicHolder::thisUser,
     true,
     eRightsOutcome::done},
    {"checkInOverAnotherUsersCheckOut",
     eRightsRoute::checkIn,
     eClinicHolder::another,
     true,
     eRightsOutcome::refusedAsHeld},
    {"checkInOverAFamilyReleased",
     eRightsRoute::checkIn,
     eClinicHolder::released,
     true,
     eRightsOutcome::done,
     kChangedOrReleased},
    {"checkInOverAClearedMark",
     eRightsRoute::checkIn,
     eClinicHolder::markCleared,
     true,
     eRightsOutcome::done,
     kChangedOrReleased},
    {"checkInWithoutCheckOutColumns",
     eRightsRoute::checkIn,
     eClinicHolder::noColumn,
     true,
     eRightsOutcome::done,
     kChangedOrReleased},
    {"checkInOverOtherGroups",
     eRightsRoute::checkIn,
     eClinicHolder::thisUser,
     false,
     eRightsOutcome::refusedForGroups},
    {"checkInOverAnotherUsersCheckOutOfOtherGroups",
     eRightsRoute::checkIn,
     eClinicHolder::another,
     false,
     eRightsOutcome::refusedForGroups},
    {"checkInOverAClearedMarkOfOtherGroups",
     eRightsRoute::checkIn,
     eClinicHolder::markCleared,
     false,
     eRightsOutcome::refusedForGroups},
    {"copyToCentreOverOwnCheckOut",
     eRightsRoute::copyToCentre,
     eClinicHolder::thisUser,
     true,
     eRightsOutcome::done,
     kInTheDatabase},
    {"copyToCentreOverAnotherUsersCheckOut",
     eRightsRoute::copyToCentre,
     eClinicHolder::another,
     true,
     eRightsOutcome::refusedAsHeld},
    {"copyToCentreOverAClearedMark",
     eRightsRoute::copyToCentre,
     eClinicHolder::markCleared,
     true,
     eRightsOutcome::done,
     kInTheDatabase},
    {"copyToCentreWithoutCheckOutColumns",
     eRightsRoute::copyToCentre,
     eClinicHolder::noColumn,
     true,
     eRightsOutcome::done,
     kInTheDatabase},
    {"copyToCentreOverOtherGroups",
     eRightsRoute::copyToCentre,
     eClinicHolder::markCleared,
     false,
     eRightsOutcome::refusedForGroups},
    {"copyFormOverAnotherUsersCheckOut",
     eRightsRoute::copyForm,
     eClinicHolder::another,
     true,
     eRightsOutcome::refusedAsHeld},
    {"copyFormOverAFamilyReleased",
     eRightsRoute::copyForm,
     eClinicHolder::released,
     true,
     eRightsOutcome::done,
     kInTheDatabase},
    {"copyFormOverOtherGroups",
     eRightsRoute::copyForm,
     eClinicHolder::markCleared,
     false,
     eRightsOutcome::refusedForGroups},
    {"checkInOverAFamilyOpenElsewhere",
     eRightsRoute::checkIn,
     eClinicHolder::openElsewhere,
     true,
     eRightsOutcome::refusedAsLocked},
    {"checkInOverACheckPointElsewhere",
     eRightsRoute::checkIn,
     eClinicHolder::checkPointElsewhere,
     true,
     eRightsOutcome::refusedAsLocked},
    {"checkInOverALapsedLock",
     eRightsRoute::checkIn,
     eClinicHolder::lapsedLock,
     true,
     eRightsOutcome::done,
     kChangedOrReleased},
    {"copyToCentreOverAFamilyOpenElsewhere",
     eRightsRoute::copyToCentre,
     eClinicHolder::openElsewhere,
     true,
     eRightsOutcome::refusedAsLocked},
    {"copyToCentreOverACheckPointElsewhere",
     eRightsRoute::copyToCentre,
     eClinicHolder::checkPointElsewhere,
     true,
     eRightsOutcome::refusedAsLocked},
    {"copyFormOverAFamilyOpenElsewhere",
     eRightsRoute::copyForm,
     eClinicHolder::openElsewhere,
     true,
     eRightsOutcome::refusedAsLocked},
    {"copyFormOverACheckPointElsewhere",
     eRightsRoute::copyForm,
     eClinicHolder::checkPointElsewhere,
     true,
     eRightsOutcome::refusedAsLocked},
    {"checkInOverAFamilyOpenedWhileAsked",
     eRightsRoute::checkIn,
     eClinicHolder::openedWhileAsked,
     true,
     eRightsOutcome::refusedAsLocked,
     kChangedOrReleased},
    {"copyToCentreOverAFamilyOpenedWhileAsked",
     eRightsRoute::copyToCentre,
     eClinicHolder::openedWhileAsked,
     true,
     eRightsOutcome::refusedAsLocked,
     kInTheDatabase},
    {"copyFormOverAFamilyOpenedWhileAsked",
     eRightsRoute::copyForm,
     eClinicHolder::openedWhileAsked,
     true,
     eRightsOutcome::refusedAsLocked,
     kInTheDatabase},
    {"copyFormOverOtherGroupsOpenElsewhere",
     eRightsRoute::copyForm,
     eClinicHolder::openElsewhere,
     false,
     eRightsOutcome::refusedForGroups},
    {"ignoreOwnCheckOut",
     eRightsRoute::ignore,
     eClinicHolder::thisUser,
     true,
     eRightsOutcome::done},
    {"ignoreAnotherUsersCheckOut",
     eRightsRoute::ignore,
     eClinicHolder::another,
     true,
     eRightsOutcome::refusedAsHeld},
    {"ignoreOverAClearedMark",
     eRightsRoute::ignore,
     eClinicHolder::markCleared,
     true,
     eRightsOutcome::done},
    {"ignoreWithoutCheckOutColumns",
     eRightsRoute::ignore,
     eClinicHolder::noColumn,
     true,
     eRightsOutcome::done},
    {"ignoreOwnCheckOutOfOtherGroups",
     eRightsRoute::ignore,
     eClinicHolder::thisUser,
     false,
     eRightsOutcome::refusedForGroups},
};

/** Every row of every table of the database, the lock columns left out. */
inline std::map<QString, QStringList> databaseDump(const QSqlDatabase &db)
{
    std::map<QString, QStringList> dump;
    const QStringList lockColumns{QStringLiteral("IsInUse"),
                                  QStringLiteral("LockedBy"),
                                  QStringLiteral("LockDateTime"),
                                  QStringLiteral("LockSession")};
    for (const QString &table : db.tables(QSql::Tables)) {
        dump[table] = rowsOf(db,
                             QStringLiteral("SELECT * FROM ")
                                 + db.driver()->escapeIdentifier(table, QSqlDriver::TableName),
                             table.compare(QLatin1String("Pedigrees"), Qt::CaseInsensitive) == 0
                                 ? lockColumns
                                 : QStringList(),
                             {},
                             {});
    }
    return dump;
}

/**
 * Another workstation's check-point on the family of the number (none for an empty number): on a
 * connection of its own, a transaction that has written the family's row and stays open until
 * the object goes, when it is taken back.
 */
class TCheckPointElsewhere
{
public:
    TCheckPointElsewhere(const QSqlDatabase &db, const QString &number)
    {
        if (number.isEmpty())
            return;
        fDb = QSqlDatabase::cloneDatabase(db, QStringLiteral("checkPointElsewhere"));
        EXPECT_TRUE(fDb.open()) << fDb.lastError().text().toStdString();
        EXPECT_TRUE(fDb.transaction()) << fDb.lastError().text().toStdString();
        QSqlQuery write(fDb);
        write.prepare(QStringLiteral("UPDATE Pedigrees SET PedigreeName='changed at the "
                                     "checkpoint' WHERE UserPedigreeID=?"));
        write.addBindValue(number);
        EXPECT_TRUE(write.exec()) << write.lastError().text().toStdString();
    }
    ~TCheckPointElsewhere()
    {
        if (!fDb.isValid())
            return;
        fDb.rollback();
        fDb.close();
        fDb = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("checkPointElsewhere"));
    }
    TCheckPointElsewhere(const TCheckPointElsewhere &) = delete;
    TCheckPointElsewhere &operator=(const TCheckPointElsewhere &) = delete;

private:
    QSqlDatabase fDb;
};

} // namespace copypairs

/**
 * The clinic's pair (the data module's, holding the fixture families) and an empty laptop pair.
 * Both user databases have the tables `Findings` and `Visits`; the clinic's also `Private`,
 * which the laptop lacks, and the look-up list `LISTColour`, which is never copied.
 */
class CopyPairsTest : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        if (HasFatalFailure())
            return;
        const QString laptopFile = fDir.filePath(QStringLiteral("LaptopPedigree.mdb"));
        const QString laptopUserFile = fDir.filePath(QStringLiteral("LaptopUser.mdb"));
        ASSERT_TRUE(createEmbeddedDatabase(laptopFile, eSchemaDatabase::sdPedigree));
        ASSERT_TRUE(createEmbeddedDatabase(laptopUserFile, eSchemaDatabase::sdUser));
        laptop().setConnectionString(jet(laptopFile));
        ASSERT_TRUE(laptop().Open());
        // The laptop has the clinic's reference rows, as its set-up program gives it; its
        // information sources stay empty.
        exec(QStringLiteral("ATTACH DATABASE '")
                 + fDir.filePath(QStringLiteral("PedigreeDatabase.mdb"))
                 + QStringLiteral("' AS clinic"),
             laptop().database());
        for (const char *table : {"Manifestations",
                                  "ManifestationAnalyses",
                                  "GeneticMarkers",
                                  "MarkerSets",
                                  "GeneticMarkersSets",
                                  "TestKinds",
                                  "Tests",
                                  "Ethnicities",
                                  "Users"}) {
            exec(QStringLiteral("DELETE FROM ") + QLatin1String(table), laptop().database());
            exec(QStringLiteral("INSERT INTO %1 SELECT * FROM clinic.%1").arg(QLatin1String(table)),
                 laptop().database());
        }
        exec(QStringLiteral("DETACH DATABASE clinic"), laptop().database());
        fLaptopUser.setConnectionString(jet(laptopUserFile));
        ASSERT_TRUE(fLaptopUser.Open());
        for (const char *sql : {"CREATE TABLE Findings (AccessionNo INTEGER, PedigreeID INTEGER, "
                                "Note TEXT, Weight REAL)",
                                "CREATE TABLE Visits (AccessionNo INTEGER, PedigreeID INTEGER, "
                                "Seen TEXT)"}) {
            exec(QString::fromLatin1(sql), userDB());
            exec(QString::fromLatin1(sql), fLaptopUser.database());
        }
        exec(QStringLiteral("CREATE TABLE Private (AccessionNo INTEGER, PedigreeID INTEGER, "
                            "Secret TEXT)"),
             userDB());
        exec(QStringLiteral("CREATE TABLE LISTColour (AccessionNo INTEGER, PedigreeID INTEGER)"),
             userDB());
        // The laptop's table has a column the clinic's lacks and lacks one it has.
        exec(QStringLiteral("ALTER TABLE Findings ADD COLUMN LaptopOnly TEXT"),
             fLaptopUser.database());
        fServices.rebuildLayout = copyWindowServices().rebuildLayout;
        fServices.saveDrawing = [this](TPedigree &) { ++fDrawings; };
    }
    void TearDown() override
    {
        fLaptopUser.Close();
        laptop().Close();
        TSQLiteSourceTest::TearDown();
    }

    TDataConnection &central() { return fModule->PedigreeDBConnection; }
    TDataConnection &centralUser() { return fModule->UserDataConnection; }
    TDataConnection &laptop() { return fModule->extDBConnection; }
    TDataConnection &laptopUser() { return fLaptopUser; }

    static TCopyEntryList entries(const QStringList &texts)
    {
        TCopyEntryList list;
        for (const QString &text : texts)
            list.entries.push_back({text, true, false});
        return list;
    }
    TCopyOutcome checkOut(const QStringList &numbers)
    {
        TCopyEntryList list = entries(numbers);
        return copyCheckedPedigrees(
            list, central(), laptop(), centralUser(), laptopUser(), ckCheckOut, uaCheckedOut);
    }
    /** The clinic's families copied to the laptop as they are, unmarked. */
    TCopyOutcome copyOut(const QStringList &numbers)
    {
        TCopyEntryList list = entries(numbers);
        return copyCheckedPedigrees(
            list, central(), laptop(), centralUser(), laptopUser(), ckJustCopy, uaCopiedOut);
    }
    TCopyOutcome checkIn(const QStringList &numbers)
    {
        TCopyEntryList list = entries(numbers);
        return copyCheckedPedigrees(
            list, laptop(), central(), laptopUser(), centralUser(), ckCheckIn, uaCheckedIn);
    }
    TCopyOutcome copyToCentre(const QStringList &numbers)
    {
        TCopyEntryList list = entries(numbers);
        return copyCheckedPedigrees(
            list, laptop(), central(), laptopUser(), centralUser(), ckCopyAndDelete, uaCopiedIn);
    }
    /** "Ignore checked out pedigree" for the entries of the check-in list. */
    void release(const QStringList &texts)
    {
        TCopyEntryList list = entries(texts);
        ignoreCheckedOutPedigrees(list, laptop(), central(), centralUser(), laptopUser());
    }
    /**
     * The family taken by the route (the laptop's ticked entry for a check-in or "Ignore"), Yes
     * to every question; how many families it copied.
     */
    int copiedBy(copypairs::eRightsRoute route, const QString &number)
    {
        using copypairs::eRightsRoute;
        for (int i = 0; i < 4; ++i)
            ui().answerMessage(mrYes);
        const QString entry = QStringLiteral("[x] ") + number;
        switch (route) {
        case eRightsRoute::checkOut:
            return checkOut({number}).copied;
        case eRightsRoute::checkIn:
            return checkIn({entry}).copied;
        case eRightsRoute::copyToCentre:
            return copyToCentre({number}).copied;
        case eRightsRoute::copyForm: {
            TCopyEntryList list = entries({number});
            return copyCheckedPedigrees(list,
                                        laptop(),
                                        central(),
                                        laptopUser(),
                                        centralUser(),
                                        ckJustCopy,
                                        uaCopiedIn)
                .copied;
        }
        case eRightsRoute::ignore:
            release({entry});
            return 0;
        }
        return 0;
    }
    /** The family copied to the laptop and erased at the clinic: "Copy to centre" lists it. */
    void onlyTheLaptopHolds(const QString &number)
    {
        ui().answerMessage(mrOk);
        ASSERT_EQ(copyOut({number}).copied, 1);
        fSource->EraseFamily(number, false);
    }
    /** Every table of the four databases, the families' locks aside. */
    std::vector<std::map<QString, QStringList>> everyTable()
    {
        return {copypairs::databaseDump(pedigreeDB()),
                copypairs::databaseDump(userDB()),
                copypairs::databaseDump(laptop().database()),
                copypairs::databaseDump(laptopUser().database())};
    }
    void expectEveryTableAsBefore(const std::vector<std::map<QString, QStringList>> &before)
    {
        const auto after = everyTable();
        for (std::size_t db = 0; db < before.size(); ++db)
            EXPECT_EQ(copypairs::asText(after[db]), copypairs::asText(before[db])) << db;
    }
    /** One user row of each individual of the showcase family, and one of a stranger. */
    void addUserRows(const QString &number)
    {
        const int id = copypairs::pedigreeID(pedigreeDB(), number);
        QSqlQuery q(pedigreeDB());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT InternalIndividualID FROM Individuals WHERE "
                                          "PedigreeID=")
                           + QString::number(id)));
        int n = 0;
        while (q.next()) {
            const QString ind = q.value(0).toString();
            exec(QStringLiteral("INSERT INTO Findings VALUES (%1, %2, 'note %3 O''Neil', %3.5)")
                     .arg(ind)
                     .arg(id)
                     .arg(++n),
                 userDB());
            exec(QStringLiteral("INSERT INTO Visits VALUES (%1, %2, 'seen %3')")
                     .arg(ind)
                     .arg(id)
                     .arg(n),
                 userDB());
        }
        exec(QStringLiteral("INSERT INTO Findings VALUES (999999, %1, 'a stranger', 0)").arg(id),
             userDB());
        exec(QStringLiteral("INSERT INTO Private VALUES (1, %1, 'kept at the clinic')").arg(id),
             userDB());
    }
    /**
     * Stores under the number a family the program wrote, with every kind of row the save pass
     * writes, and beside it the rows it does not: stored results, the marker box, a snapshot,
     * the update history and two information sources (one an individual, one a source of its
     * own); the pedigree row's review and groups; user rows of its individuals and a stranger.
     */
    void storeRichFamily(const QString &number)
    {
        {
            TPedigree built;
            roundtrip::buildFamily(built);
            built.setPedigreeNumber(number);
            EXPECT_EQ(fSource->createPedigreeInDB(built, true, true, nullptr, false), cpOK);
            EXPECT_TRUE(fSource->savePedigree(built, false));
            fSource->storeCalcResults(built,
                                      QStringLiteral("Risk model"),
                                      {QStringLiteral("10%"), QStringLiteral("1 in 8")},
                                      3);
            fSource->clearPedigreeLock(built.DBPedigreeID());
            fSource->setBasePedigree(nullptr);
        }
        const int id = copypairs::pedigreeID(pedigreeDB(), number);
        const QString informant =
            scalar(QStringLiteral(
                       "SELECT MIN(InternalIndividualID) FROM Individuals WHERE PedigreeID=")
                   + QString::number(id))
                .toString();
        for (const QString &sql :
             {QStringLiteral(
                  "INSERT INTO PedigreeObjects (ObjectID, PedigreeID, objectType, x0, y0, "
                  "x1, y1, pX, pY) VALUES (880001, %1, 4, 10, 20, 30, 40, 5, 6)"),
              QStringLiteral("INSERT INTO pedigreeSnapshots VALUES (880002, 'tester', %1, "
                             "'2026-01-02 03:04:05', 'first look', X'0102FF')"),
              QStringLiteral(
                  "INSERT INTO PedigreeUpdates VALUES (880003, %1, '2026-01-03 00:00:00', "
                  "'tester')"),
              QStringLiteral("INSERT INTO InformationSources (InformationSourceID, Name) VALUES "
                             "(880004, 'Dr O''Neil''s surgery')"),
              QStringLiteral(
                  "INSERT INTO PedigreeSources VALUES (880005, %1, '2026-01-04 00:00:00', 1, ")
                  + informant + QStringLiteral(", 0, 'told by her')"),
              QStringLiteral("INSERT INTO PedigreeSources VALUES (880006, %1, NULL, 2, 0, 880004, "
                             "'letter')"),
              QStringLiteral("UPDATE Pedigrees SET GroupMembership=5, ReviewReason='yearly', "
                             "ReviewBy='tester', ReviewDate='20270101' WHERE PedigreeID=%1")})
            exec(sql.contains(QLatin1String("%1")) ? sql.arg(id) : sql);
        addUserRows(number);
        exec(QStringLiteral("INSERT INTO LISTColour VALUES (%1, %2)").arg(informant).arg(id),
             userDB());
    }

    /**
     * Copies family "99" as the case says (the laptop side made first where it needs one) and
     * expects the marks on both sides, the drawing, the erase and the one logged action.
     */
    void expectKind(const copypairs::TKindCase &c)
    {
        using copypairs::ePrepare;
        using copypairs::pedigreeID;
        const QString number = QStringLiteral("99");
        // The laptop side first, where the case needs one; the clinic's user tables it lacks are
        // named once per run.
        if (c.prepare != ePrepare::none) {
            ui().answerMessage(mrOk);
            TCopyEntryList list = entries({number});
            const eCopyKinds first = c.prepare == ePrepare::checkedOut ? ckCheckOut : ckJustCopy;
            ASSERT_EQ(
                copyCheckedPedigrees(
                    list, central(), laptop(), centralUser(), laptopUser(), first, uaCopiedOut)
                    .copied,
                1);
            if (c.prepare == ePrepare::onLaptopOnly)
                fSource->EraseFamily(number, false);
            fDrawings = 0;
        }
        exec(QStringLiteral("DELETE FROM UserActionLog"));
        const int centreBefore = pedigreeID(pedigreeDB(), number);
        if (c.asksCopyAnyway)
            ui().answerMessage([](const TMessageRequest &request) {
                EXPECT_EQ(request.instruction, QStringLiteral("99 is in the database."));
                EXPECT_TRUE(request.content.startsWith(QStringLiteral("Copy anyway? ")));
                EXPECT_TRUE(request.content.contains(QStringLiteral("Replaced pedigrees")));
                return int(mrYes);
            });
        if (c.fromCentre)
            ui().answerMessage(mrOk); // the clinic's table the laptop lacks

        TCopyEntryList list =
            entries({c.fromCentre ? number : QStringLiteral("[2026-12-01 10:00] ") + number});
        const TCopyOutcome outcome =
            c.fromCentre
                ? copyCheckedPedigrees(
                    list, central(), laptop(), centralUser(), laptopUser(), c.kind, c.action)
                : copyCheckedPedigrees(
                    list, laptop(), central(), laptopUser(), centralUser(), c.kind, c.action);
        EXPECT_EQ(outcome.copied, 1);
        EXPECT_EQ(outcome.notCopied, 0);
        EXPECT_EQ(list.entries[0].text.endsWith(number), true);
        EXPECT_FALSE(list.entries[0].selected);

        const QSqlDatabase source = c.fromCentre ? pedigreeDB() : laptop().database();
        const QSqlDatabase target = c.fromCentre ? laptop().database() : pedigreeDB();
        EXPECT_EQ(checkedOut(source, number), c.sourceState);
        EXPECT_EQ(checkedOut(target, number), c.targetState);
        EXPECT_EQ(fDrawings, c.drawings);
        // Logged once, in the clinic's database, under the clinic's family.
        const int centreNow = pedigreeID(pedigreeDB(), number);
        const int logged = c.fromCentre ? centreBefore : centreNow;
        EXPECT_EQ(loggedCopies(pedigreeDB()),
                  (std::vector<std::pair<int, int>>{{logged, int(c.action)}}));
        EXPECT_TRUE(loggedCopies(laptop().database()).empty());
        // Both rows free once the copy is done.
        for (const QSqlDatabase &db : {source, target}) {
            const QVariant inUse = scalar(db,
                                          QStringLiteral("SELECT IsInUse FROM Pedigrees WHERE "
                                                         "UserPedigreeID='99'"));
            if (inUse.isValid()) {
                EXPECT_EQ(inUse.toInt(), 0);
            }
        }
        // The mark names both databases and no password.
        const QString connection =
            scalar(target,
                   QStringLiteral(
                       "SELECT CheckedOutConnection FROM Pedigrees WHERE UserPedigreeID='99'"))
                .toString();
        EXPECT_TRUE(connection.contains(QStringLiteral("\u00ac\u00ac")))
            << connection.toStdString();
        EXPECT_EQ(ui().pending(), 0u);
    }

    /**
     * Checks the showcase family "10" out, makes the edit on the laptop (and at the clinic) and
     * checks the family back in: what the clinic holds goes out as it was, and what the laptop
     * holds comes back as it was, every row of the family field by field. A family the check-in
     * replaces comes back as the clinic held it from the file it was saved as.
     */
    void expectLaptopRoundTrip(const copypairs::TLaptopEdit &edit)
    {
        using copypairs::pedigreeID;
        const QString number = QStringLiteral("10");
        const auto rowsIn = [&number](const QSqlDatabase &db) {
            return copypairs::familyDump(db, db, number, {});
        };
        const auto atClinic = rowsIn(pedigreeDB());
        ASSERT_EQ(atClinic.size(), copypairs::familyTables().size());
        ASSERT_EQ(atClinic.at(QStringLiteral("Relationships")).size(), 3);
        ASSERT_EQ(atClinic.at(QStringLiteral("IndividualTestResults")).size(), 2);

        ui().answerMessage(mrOk); // the clinic's user table the laptop lacks
        ASSERT_EQ(checkOut({number}).copied, 1);
        copypairs::expectSameFamily(atClinic, rowsIn(laptop().database()), false);

        const int laptopID = pedigreeID(laptop().database(), number);
        for (const char *statement : edit.statements)
            exec(QString::fromLatin1(statement).arg(laptopID), laptop().database());
        const auto onLaptop = rowsIn(laptop().database());
        if (!edit.statements.empty()) {
            ASSERT_NE(onLaptop, atClinic) << "the edit changed nothing";
        }
        for (const char *statement : edit.atClinic)
            exec(QString::fromLatin1(statement).arg(pedigreeID(pedigreeDB(), number)));
        const auto clinicBefore = rowsIn(pedigreeDB());
        if (!edit.atClinic.empty()) {
            ASSERT_NE(clinicBefore, atClinic) << "the clinic's edit changed nothing";
            ui().answerMessage(mrYes); // replace the clinic's family, saved first
        }

        ASSERT_EQ(checkIn({QStringLiteral("[x]") + number}).copied, 1);
        copypairs::expectSameFamily(onLaptop, rowsIn(pedigreeDB()), false);
        EXPECT_EQ(pedigreeID(laptop().database(), number), -1);
        EXPECT_EQ(ui().pending(), 0u);

        ASSERT_EQ(QFile::exists(replacedFile(number)), !edit.atClinic.empty());
        if (!edit.atClinic.empty())
            expectSavedFamilyGivesBack(number, clinicBefore);
    }

    /**
     * The file a route saves the clinic's family of the number as, before replacing it: the
     * number's `nth` copy kept.
     */
    static QString replacedFile(const QString &number, int nth = 1)
    {
        return folders::perUserDataFolder() + QStringLiteral("Replaced pedigrees/") + number
               + (nth == 1 ? QString() : QStringLiteral(" (%1)").arg(nth))
               + QStringLiteral(".sql");
    }

    /** The number's `nth` saved file, run where the family was, gives that family back. */
    void expectSavedFamilyGivesBack(const QString &number,
                                    const std::map<QString, QStringList> &clinicBefore,
                                    int nth = 1)
    {
        SCOPED_TRACE(replacedFile(number, nth).toStdString());
        QFile file(replacedFile(number, nth));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QStringList statements = scriptStatements(QString::fromUtf8(file.readAll()));
        fSource->EraseFamily(number, false);
        ASSERT_EQ(copypairs::pedigreeID(pedigreeDB(), number), -1);
        for (const QString &statement : statements)
            exec(statement);
        copypairs::expectSameFamily(
            clinicBefore, copypairs::familyDump(pedigreeDB(), pedigreeDB(), number, {}), false);
    }

    /**
     * Checks the showcase family "10" out and back in with its markers and tests named as the
     * case has them: each side's typings and results name their own markers and tests, what was
     * taken as one is told, and a family the clinic's lists cannot take stays where it is.
     */
    void expectNamedListsTravel(const copypairs::TNamedListCase &c)
    {
        using copypairs::familyDump;
        using copypairs::namedRows;
        using copypairs::pedigreeID;
        const QString number = QStringLiteral("10");
        const auto withID = [](const char *statement, int id) {
            const QString sql = QString::fromLatin1(statement);
            return sql.contains(QLatin1String("%1")) ? sql.arg(id) : sql;
        };
        for (const char *statement : c.atClinic)
            exec(withID(statement, pedigreeID(pedigreeDB(), number)));
        for (const char *statement : c.onLaptop)
            exec(QString::fromLatin1(statement), laptop().database());
        const auto clinicBefore = familyDump(pedigreeDB(), pedigreeDB(), number, {});
        QStringList expected = namedRows(pedigreeDB(), number);
        ASSERT_GE(expected.size(), 5) << copypairs::asText(expected);
        for (const char *row : c.leftOut)
            ASSERT_EQ(expected.removeIf([row](const QString &named) {
                return named.startsWith(QLatin1String(row));
            }),
                      1)
                << row;

        QStringList told;
        const auto tell = [&told](const TMessageRequest &request) {
            told << request.instruction + QLatin1Char('\n') + request.content;
            return int(mrOk);
        };
        const auto expectTold = [&told](const std::vector<const char *> &lines) {
            const QString all = told.join(QLatin1Char('\n'));
            for (const char *line : lines)
                EXPECT_TRUE(all.contains(QString::fromUtf8(line))) << line << "\n"
                                                                   << all.toStdString();
            if (lines.empty()) {
                EXPECT_FALSE(all.contains(QStringLiteral("taken as one"))) << all.toStdString();
            }
        };
        for (int i = 0; i < 3; ++i)
            ui().answerMessage(tell);
        ASSERT_EQ(checkOut({number}).copied, 1);
        ui().reset();
        expectTold(c.checkOutSays);
        EXPECT_EQ(copypairs::asText(namedRows(laptop().database(), number)),
                  copypairs::asText(expected));

        const int laptopID = pedigreeID(laptop().database(), number);
        for (const char *statement : c.laptopEdit)
            exec(withID(statement, laptopID), laptop().database());
        const auto onLaptop = familyDump(laptop().database(), laptop().database(), number, {});
        const QStringList laptopRows = namedRows(laptop().database(), number);
        const auto clinicLists = copypairs::databaseDump(pedigreeDB());

        told.clear();
        for (int i = 0; i < 3; ++i)
            ui().answerMessage(tell);
        const TCopyOutcome in = checkIn({QStringLiteral("[x]") + number});
        ui().reset();
        expectTold(c.checkInSays);
        if (c.checkInRefused) {
            EXPECT_EQ(in.copied, 0);
            EXPECT_EQ(copypairs::asText(copypairs::databaseDump(pedigreeDB())),
                      copypairs::asText(clinicLists));
            EXPECT_EQ(familyDump(laptop().database(), laptop().database(), number, {}), onLaptop);
            return;
        }
        ASSERT_EQ(in.copied, 1);
        EXPECT_EQ(copypairs::asText(namedRows(pedigreeDB(), number)),
                  copypairs::asText(laptopRows));
        // Nothing was taken as one: the clinic's family comes back row for row.
        if (c.leftOut.empty() && c.atClinic.empty())
            copypairs::expectSameFamily(
                clinicBefore, familyDump(pedigreeDB(), pedigreeDB(), number, {}), false);
    }

    /**
     * Runs the case's route for a group editor of group 1 over the clinic's "10" as the case
     * sets it: refused, every table of both pairs stays as it was and the one message gives the
     * reason in the window's words; done, after the case's question (answered Yes), the clinic
     * holds the laptop's family field by field, read again on a connection of its own, and a
     * family the route replaced is saved as a file that gives it back, apart from the file of
     * the next replacement of that number; a release drops the laptop's copy and clears only the
     * user's own mark.
     */
    void expectRightsKept(const copypairs::TRightsCase &c)
    {
        using copypairs::eClinicHolder;
        using copypairs::eRightsOutcome;
        using copypairs::eRightsRoute;
        using copypairs::pedigreeID;
        TUserRow editor;
        editor.userID = QStringLiteral("tester");
        editor.permissions.include(TUserDetails::kGroupEditor);
        editor.groupMembership = bitset::fromMask(copypairs::kEditorsGroups);
        editor.isValid = true;
        UserDetails().fillFromLogOn(editor);

        const QString number = QStringLiteral("10");
        exec(QStringLiteral("UPDATE Pedigrees SET GroupMembership=%1 WHERE UserPedigreeID='99'")
                 .arg(copypairs::kEditorsGroups));
        ui().answerMessage(mrOk); // the clinic's user table the laptop lacks
        ASSERT_EQ(checkOut({QStringLiteral("99")}).copied, 1);
        ui().reset();
        const bool copies =
            c.route == eRightsRoute::copyToCentre || c.route == eRightsRoute::copyForm;
        QSqlQuery onLaptop(laptop().database());
        onLaptop.prepare(QStringLiteral("UPDATE Pedigrees SET UserPedigreeID=?, CheckedOut=? "
                                        "WHERE UserPedigreeID='99'"));
        onLaptop.addBindValue(number);
        onLaptop.addBindValue(copies ? 0 : 2);
        ASSERT_TRUE(onLaptop.exec()) << onLaptop.lastError().text().toStdString();

        const bool held = c.holder == eClinicHolder::thisUser || c.holder == eClinicHolder::another;
        QVariant holder;
        if (c.holder == eClinicHolder::thisUser)
            holder = QStringLiteral("tester");
        else if (c.holder == eClinicHolder::another || c.holder == eClinicHolder::released)
            holder = QStringLiteral("holder");
        QSqlQuery atClinic(pedigreeDB());
        atClinic.prepare(QStringLiteral("UPDATE Pedigrees SET GroupMembership=?, CheckedOut=?, "
                                        "CheckedOutBy=?, CheckedOutDate=? WHERE "
                                        "UserPedigreeID=?"));
        atClinic.addBindValue(c.groupsAdmit ? copypairs::kEditorsGroups : copypairs::kOtherGroups);
        atClinic.addBindValue(held ? 1 : 0);
        atClinic.addBindValue(holder);
        atClinic.addBindValue(holder.isNull()
                                  ? QVariant()
                                  : QVariant(QString::fromLatin1(copypairs::kHoldersCheckOut)));
        atClinic.addBindValue(number);
        ASSERT_TRUE(atClinic.exec()) << atClinic.lastError().text().toStdString();
        if (c.holder == eClinicHolder::noColumn) {
            // A database of before the check-out's holder was kept.
            fSettings.setDBVersion(QStringLiteral("1.21"));
            for (const char *column : {"CheckedOutBy", "CheckedOutDate", "CheckedOutConnection"})
                exec(QStringLiteral("ALTER TABLE Pedigrees DROP COLUMN ") + QLatin1String(column));
        }
        // Another workstation's lock, as its opening writes it, at the database's time.
        const QDateTime now = TSqlDialect::databaseNow(pedigreeDB());
        ASSERT_TRUE(now.isValid());
        const QString lockTime =
            lockTimeText(c.holder == eClinicHolder::lapsedLock ? now.addDays(-2) : now);
        const auto lockElsewhere = [&] {
            QSqlQuery lock(pedigreeDB());
            lock.prepare(QStringLiteral("UPDATE Pedigrees SET IsInUse=?, LockedBy='holder', "
                                        "LockDateTime=? WHERE UserPedigreeID=?"));
            lock.addBindValue(c.holder == eClinicHolder::checkPointElsewhere ? ltCheckPointed
                                                                              : ltOrdinary);
            lock.addBindValue(lockTime);
            lock.addBindValue(number);
            EXPECT_TRUE(lock.exec()) << lock.lastError().text().toStdString();
        };
        if (c.holder == eClinicHolder::openElsewhere
            || c.holder == eClinicHolder::checkPointElsewhere
            || c.holder == eClinicHolder::lapsedLock)
            lockElsewhere();
        if (c.holder == eClinicHolder::openedWhileAsked)
            ui().answerMessage([&](const TMessageRequest &) {
                lockElsewhere();
                return int(mrYes);
            });
        // The check-point's workstation writes the family in its open transaction.
        copypairs::TCheckPointElsewhere checkPoint(pedigreeDB(),
                                        c.holder == eClinicHolder::checkPointElsewhere ? number
                                                                                      : QString());

        const auto before = everyTable();
        const auto rowsIn = [&number](const QSqlDatabase &db) {
            return copypairs::familyDump(db, db, number, {});
        };
        const auto clinicBefore = rowsIn(pedigreeDB());
        const auto laptopBefore = rowsIn(laptop().database());
        const int clinicRows = countOf(pedigreeDB(), number);
        ASSERT_GT(clinicRows, 1);
        ASSERT_NE(clinicBefore, laptopBefore);

        const int copied = copiedBy(c.route, number);
        const std::vector<TMessageRequest> told = ui().messages;
        ui().reset();

        if (c.outcome != eRightsOutcome::done) {
            EXPECT_EQ(copied, 0);
            // The one refusal, after the case's question where the family is taken meanwhile;
            // the copy saved on Yes goes with it.
            ASSERT_EQ(told.size(), c.question ? 2u : 1u);
            if (c.question) {
                EXPECT_EQ(told[0].instruction,
                          number + QLatin1Char(' ') + QString::fromLatin1(c.question));
                EXPECT_FALSE(QFile::exists(replacedFile(number)));
            }
            const TMessageRequest &refusal = told.back();
            if (c.outcome == eRightsOutcome::refusedForGroups) {
                EXPECT_EQ(refusal.instruction,
                          QStringLiteral("No pedigree number \"10\"\r\nor author is invalid"));
                EXPECT_EQ(refusal.icon, tiError);
            } else {
                EXPECT_EQ(refusal.instruction,
                          c.outcome == eRightsOutcome::refusedAsLocked
                              ? lockedWording(QStringLiteral("holder"), lockTime)
                              : checkedOutWording(QStringLiteral("holder"),
                                                  QString::fromLatin1(copypairs::kHoldersCheckOut)));
                EXPECT_TRUE(refusal.instruction.contains(QStringLiteral(" on ")));
                EXPECT_TRUE(refusal.content.startsWith(QStringLiteral("Pedigree \"10\" was not ")))
                    << refusal.content.toStdString();
                EXPECT_EQ(refusal.icon, tiWarning);
            }
            expectEveryTableAsBefore(before);
            return;
        }

        QStringList asked;
        for (const TMessageRequest &request : told)
            asked << request.instruction;
        EXPECT_EQ(asked,
                  c.question
                      ? QStringList{number + QLatin1Char(' ') + QString::fromLatin1(c.question)}
                      : QStringList());
        // Every family replaced is saved; a check-in of one's own check-out replaces nothing.
        const bool saved = c.question != nullptr;
        EXPECT_EQ(QFile::exists(replacedFile(number)), saved);
        EXPECT_EQ(pedigreeID(laptop().database(), number) < 0, c.route != eRightsRoute::copyForm);
        if (c.route == eRightsRoute::ignore) {
            EXPECT_EQ(copied, 0);
            if (held) {
                EXPECT_EQ(checkedOut(pedigreeDB(), number), 0);
                EXPECT_EQ(countOf(pedigreeDB(), number), clinicRows);
            } else {
                // Nobody held it: the clinic's family is not touched.
                EXPECT_EQ(copypairs::asText(copypairs::databaseDump(pedigreeDB())),
                          copypairs::asText(before[0]));
            }
            return;
        }
        EXPECT_EQ(copied, 1);
        {
            // The clinic's family as another workstation reads it now.
            QSqlDatabase again =
                QSqlDatabase::cloneDatabase(pedigreeDB(), QStringLiteral("readAgain"));
            ASSERT_TRUE(again.open()) << again.lastError().text().toStdString();
            copypairs::expectSameFamily(laptopBefore, rowsIn(again), false);
            again.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("readAgain"));
        if (!saved)
            return;
        // The same route replaces the number again, from the laptop's family as the clinic
        // holds it now and renamed there: the first saved copy stays as it was.
        const auto clinicBetween = rowsIn(pedigreeDB());
        if (pedigreeID(laptop().database(), number) < 0) {
            ui().answerMessage(mrOk); // the clinic's user table the laptop lacks
            ASSERT_EQ(copyOut({number}).copied, 1);
            ui().reset();
        }
        QSqlQuery again(laptop().database());
        again.prepare(QStringLiteral("UPDATE Pedigrees SET PedigreeName='replaced again', "
                                     "CheckedOut=?, CheckedOutBy='tester' WHERE UserPedigreeID=?"));
        again.addBindValue(copies ? 0 : 2);
        again.addBindValue(number);
        ASSERT_TRUE(again.exec()) << again.lastError().text().toStdString();
        const auto laptopAgain = rowsIn(laptop().database());
        ASSERT_EQ(copiedBy(c.route, number), 1);
        ui().reset();
        copypairs::expectSameFamily(laptopAgain, rowsIn(pedigreeDB()), false);
        expectSavedFamilyGivesBack(number, clinicBetween, 2);
        expectSavedFamilyGivesBack(number, clinicBefore, 1);
        EXPECT_FALSE(QFile::exists(replacedFile(number, 3)));
    }

    /** How many individuals the family of the number has. */
    static int countOf(const QSqlDatabase &db, const QString &number)
    {
        return scalar(db,
                      QStringLiteral("SELECT COUNT(*) FROM Individuals WHERE PedigreeID=")
                          + QString::number(copypairs::pedigreeID(db, number)))
            .toInt();
    }

    /**
     * After a copy, check-in, check-out or release: the clinic's connection and the kind the
     * module was told are as before, the window's source opens the showcase family "10" at the
     * clinic and stores a new family there, and a source bound to the laptop does the same with
     * the laptop's family `laptopNumber`.
     */
    void expectOpensAndStoresAtBothPlaces(const QString &step,
                                          eDBTypes toldKind,
                                          const QString &laptopNumber)
    {
        SCOPED_TRACE(step.toStdString());
        EXPECT_EQ(fModule->pedigreeDBType, toldKind);
        ASSERT_NE(central().dialect(), nullptr);
        EXPECT_EQ(&fModule->pedigreeDialect(), &TSqlDialect::ofKind(toldKind));
        EXPECT_EQ(fSource->pedigreeConnection(), &central());
        openAndStore(*fSource, QStringLiteral("10"), QStringLiteral("C-") + step);
        {
            const TPedigreeDataModule::TToldKindKept kept(fModule.get());
            QObject owner;
            TPedigreeDBSource atLaptop(&owner, fModule.get());
            atLaptop.SetPedigreeConnection(laptop());
            openAndStore(atLaptop, laptopNumber, QStringLiteral("L-") + step);
        }
        EXPECT_EQ(fModule->pedigreeDBType, toldKind);
    }

    static void openAndStore(TPedigreeDBSource &source, const QString &number, const QString &made)
    {
        TPedigree opened;
        opened.setPedigreeNumber(number);
        QString info = number;
        bool boxSet = false;
        ASSERT_EQ(source.getPedigree(601, opened, info, {}, boxSet, false), 0)
            << number.toStdString();
        EXPECT_GT(opened.numSymbols(), 1);
        source.clearPedigreeLock(opened.DBPedigreeID());

        TPedigree built;
        roundtrip::buildFamily(built);
        built.setPedigreeNumber(made);
        ASSERT_EQ(source.createPedigreeInDB(built, true, true, nullptr, false), cpOK);
        ASSERT_TRUE(source.savePedigree(built, false));
        source.clearPedigreeLock(built.DBPedigreeID());
        TPedigree stored;
        stored.setPedigreeNumber(made);
        info = made;
        ASSERT_EQ(source.getPedigree(601, stored, info, {}, boxSet, false), 0);
        source.clearPedigreeLock(stored.DBPedigreeID());
        const QStringList differences = roundtrip::differences(built, stored);
        EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();
    }

    /**
     * Checks "99" out and back in, checks it out and releases it, and copies a laptop family to
     * the centre: after each the next family opens and stores at both places.
     */
    void expectEachActionLeavesBothPlacesWorking()
    {
        const eDBTypes toldKind = fModule->pedigreeDBType;
        // The laptop's own family, "10" as it left the clinic.
        const QString atLaptop = QStringLiteral("10");
        for (int i = 0; i < 3; ++i)
            ui().answerMessage(mrOk);
        ASSERT_EQ(copyOut({atLaptop}).copied, 1);
        ui().reset();
        expectOpensAndStoresAtBothPlaces(QStringLiteral("copyOut"), toldKind, atLaptop);

        const QString number = QStringLiteral("99");
        for (int i = 0; i < 3; ++i)
            ui().answerMessage(mrOk);
        ASSERT_EQ(checkOut({number}).copied, 1);
        ui().reset();
        expectOpensAndStoresAtBothPlaces(QStringLiteral("checkOut"), toldKind, atLaptop);

        ASSERT_EQ(checkIn({QStringLiteral("[x] ") + number}).copied, 1);
        ui().reset();
        expectOpensAndStoresAtBothPlaces(QStringLiteral("checkIn"), toldKind, atLaptop);

        for (int i = 0; i < 3; ++i)
            ui().answerMessage(mrOk);
        ASSERT_EQ(checkOut({number}).copied, 1);
        ui().reset();
        release({QStringLiteral("[x] ") + number});
        ASSERT_EQ(copypairs::pedigreeID(laptop().database(), number), -1);
        expectOpensAndStoresAtBothPlaces(QStringLiteral("release"), toldKind, atLaptop);

        // A family made on the laptop goes to the centre.
        const QString made = QStringLiteral("L-release");
        ASSERT_EQ(copyToCentre({made}).copied, 1);
        ui().reset();
        ASSERT_EQ(copypairs::pedigreeID(laptop().database(), made), -1);
        expectOpensAndStoresAtBothPlaces(QStringLiteral("copyToCentre"), toldKind, atLaptop);
        EXPECT_EQ(ui().pending(), 0u);
    }

    /** The `CheckedOut` state of the number's row; -1 without a row. */
    static int checkedOut(const QSqlDatabase &db, const QString &number)
    {
        const QVariant state =
            scalar(db,
                   QStringLiteral("SELECT CheckedOut FROM Pedigrees WHERE UserPedigreeID='")
                       + number + QLatin1Char('\''));
        return state.isValid() ? state.toInt() : -1;
    }
    /** The copies logged in a database: pedigree id and action. */
    static std::vector<std::pair<int, int>> loggedCopies(const QSqlDatabase &db)
    {
        std::vector<std::pair<int, int>> actions;
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT PedigreeID, PedigreeAction FROM UserActionLog WHERE "
                              "PedigreeAction IN (%1, %2, %3, %4)")
                   .arg(int(uaCheckedOut))
                   .arg(int(uaCheckedIn))
                   .arg(int(uaCopiedOut))
                   .arg(int(uaCopiedIn)));
        while (q.next())
            actions.emplace_back(q.value(0).toInt(), q.value(1).toInt());
        return actions;
    }

    TDataConnection fLaptopUser{QStringLiteral("laptopUserConnection")};
    TCopyWindowServices fServices;
    TScopedInstance<TCopyWindowServices> fServicesInPlace{fServices};
    int fDrawings = 0;
};
