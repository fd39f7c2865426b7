/*
 * Keeps one engine-neutral list of table definitions and derives from it what is needed to make,
 * script or extend a database. The list is built once, on first use, and then only read, so
 * pointers into it can be handed out freely. A TSqlDialect supplies the engine's quoting, types
 * and collations, while this code decides which tables, columns and indexes apply. createSchema
 * runs the CREATE statements, then binds the seed rows, then may add the first administrator. The
 * script functions take the same statements and rows but write the values as literals, so both
 * ways must keep describing the same database.
 */
#include "uDatabaseSchema.h"

#include "database/uSqlDialect.h"
#include "database/uStatementRunner.h"
#include "foundation/uEnumerations.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uPasswordHash.h"
#include "model/uManifestations.h" // symbolTypeName

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <iterator>

namespace {

using T = eColumnType;

// Used as `addedIn`, which includes the version itself: a database at exactly 1.35 has these
// columns.
constexpr const char *k135 = "1.35";
// Columns of the versions above these two.
constexpr const char *kAbove120 = "1.20";
// Used as `addedAfter`, which excludes the version itself: a database at exactly 1.21 lacks these
// columns, although it has those marked with kAbove120.
constexpr const char *kAbove121 = "1.21";

// Record keys are whole numbers drawn at random; only the users' key is a text.
TColumnDef key(const char *name)
{
    // The fourth member marks the key. createTable turns it into NOT NULL and a PRIMARY KEY
    // clause, and writes every other column as NULL.
    return {name, T::ctInteger, 0, true};
}
TColumnDef integer(const char *name)
{
    return {name, T::ctInteger};
}
TColumnDef flag(const char *name)
{
    return {name, T::ctFlag};
}
// A width of 0 means that the definition names none; keptTextWidth then answers kDefaultTextWidth,
// unless the database itself declares a width.
TColumnDef text(const char *name, int width = 0)
{
    return {name, T::ctText, width};
}
// A long text carries no width here. keptTextWidth answers kLongTextWidth for it when the database
// declares none.
TColumnDef memo(const char *name)
{
    return {name, T::ctMemo};
}
TColumnDef real(const char *name)
{
    return {name, T::ctReal};
}
TColumnDef dateTime(const char *name)
{
    return {name, T::ctDateTime};
}
// A date kept as text has its own type, so keptTextWidth does not use the width given here: it
// answers -1 unless the database declares one.
TColumnDef dateText(const char *name, int width = 0)
{
    return {name, T::ctDateText, width};
}
TColumnDef blob(const char *name)
{
    return {name, T::ctBlob};
}
// The empty fifth member leaves `addedIn` unset, so the version given is tested only as a lower
// bound that is itself excluded.
TColumnDef integerAbove(const char *name, const char *version)
{
    return {name, T::ctInteger, 0, false, "", version};
}

// Free texts that may grow past a short text (comments with their appended
// blocks, connection strings) are long texts, so nothing is ever cut.
std::vector<TTableDef> makeTables()
{
    using D = eSchemaDatabase;
    using R = eRowsOf;
    // Each entry gives the name, the database, the columns and the indexes, then optionally whose
    // rows they are and the column leading to that owner. The order here is also the order of the
    // CREATE statements. An index entry reads column, unique, prefix search, with the last two
    // false when left out.
    std::vector<TTableDef> t;

    // seedRows fills only DBVersion and OriginalDateFormat; the other columns of that first row
    // start as NULL.
    t.push_back({"DatabaseInformation",
                 D::sdPedigree,
                 {text("DBVersion", 10),
                  integer("OriginalDateFormat"),
                  text("DefaultDSL"),
                  memo("Settings"),
                  integer("OnClosePedNumOrName"),
                  text("OnCloseSpacer"),
                  text("OnCloseDateFormat"),
                  integer("OnCloseFileType"),
                  text("OnCloseLocation"),
                  integer("OnCloseOption")},
                 {}});

    // UserPedigreeID is indexed twice: once to keep it unique and once for prefix searches. The
    // second gets a name ending in "_prefix" and is made only where the dialect has a collation
    // for such searches, as it would otherwise repeat the first.
    t.push_back({"Pedigrees",
                 D::sdPedigree,
                 {key("PedigreeID"),
                  text("UserPedigreeID", 50),
                  text("PedigreeName"),
                  integer("NumberSystem"),
                  dateText("DateCreated", 50),
                  dateText("DateSaved", 50),
                  {"DateTaken", T::ctDateText, 20, false, k135},
                  text("Author"),
                  text("ReviewReason"),
                  text("ReviewDate"),
                  text("ReviewBy"),
                  memo("Comments"),
                  integer("GroupMembership"),
                  integer("manifestationsBoxLeft"),
                  integer("manifestationsBoxTop"),
                  integerAbove("ManifLockToSymbol", kAbove121),
                  integerAbove("ManifLockXDev", kAbove121),
                  integerAbove("ManifLockYDev", kAbove121),
                  integer("PedigreeSize"),
                  integer("currentSymbol"),
                  integer("DeletedIndex"),
                  integer("ConsanguinityChecked"),
                  memo("Reports"),
                  integer("InternalInt1"),
                  integer("InternalInt2"),
                  text("InternalText1"),
                  text("InternalText2"),
                  integer("pedigreeTop"),
                  integer("IsInUse"),
                  text("LockedBy"),
                  dateTime("LockDateTime"),
                  integerAbove("CheckedOut", kAbove120),
                  {"CheckedOutBy", T::ctText, 0, false, "", kAbove121},
                  {"CheckedOutDate", T::ctDateTime, 0, false, "", kAbove121},
                  {"CheckedOutConnection", T::ctMemo, 0, false, "", kAbove121},
                  flag("isLocked"),
                  // The session a lock belongs to: computer, process and session row.
                  text("LockSession")},
                 {{"UserPedigreeID", true}, {"UserPedigreeID", false, true}},
                 R::roFamily,
                 "PedigreeID"});

    // The last entry names the column that ties a row to its family. The same pair of tables and
    // columns stands in schemaLinks, so renaming the column means changing both places.
    t.push_back({"PedigreeUpdates",
                 D::sdPedigree,
                 {key("PedigreeUpdateID"),
                  integer("PedigreeID"),
                  dateTime("PedigreeUpdateDate"),
                  text("UpdateUserName")},
                 {{"PedigreeID"}},
                 R::roFamily,
                 "PedigreeID"});

    t.push_back({"PedigreeSources",
                 D::sdPedigree,
                 {key("PedigreeSourceID"),
                  integer("PedigreeID"),
                  dateTime("UpdateDate"),
                  integer("SourceKind"),
                  integer("SourceID"),
                  integer("OtherSourceID"),
                  memo("Comment")},
                 {{"PedigreeID"}},
                 R::roFamily,
                 "PedigreeID"});

    t.push_back({"InformationSources",
                 D::sdPedigree,
                 {key("InformationSourceID"), text("Name", 120), memo("Address"), memo("Comments")},
                 {},
                 R::roList});

    // The searched name and number columns have one index each, marked for prefix search. Because
    // no other index covers them, they are made even on a dialect without a prefix collation, as
    // ordinary indexes with no "_prefix" in their names.
    t.push_back({"Individuals",
                 D::sdPedigree,
                 {key("InternalIndividualID"),
                  integer("PedigreeID"),
                  text("IDNum", 20),
                  text("UserIndividualID", 20),
                  text("RezuzDatabaseID"),
                  text("OtherDatabaseID"),
                  integer("IndividualGender"),
                  integer("IndividualState"),
                  integer("AccessionNumber"),
                  integer("NumIndividualsRepresented"),
                  dateText("BirthDate", 50),
                  dateText("DeathDate", 50),
                  integer("Age"),
                  integer("DadID"),
                  integer("MumID"),
                  text("Forenames"),
                  text("Surname"),
                  text("OtherNames"),
                  text("MaidenName"),
                  text("OtherNameKnownAs"),
                  integer("SymbolSet"),
                  integer("Proband"),
                  integer("ProbandPos"),
                  flag("Visible"),
                  flag("HideInfo"),
                  integer("DeletionNum"),
                  integer("pX"),
                  integer("pY"),
                  memo("AdditionalInfo"),
                  memo("PopupInfo"),
                  memo("Comments"),
                  text("AddressLine1"),
                  text("AddressLine2"),
                  text("City"),
                  text("County"),
                  text("Country"),
                  text("Zip"),
                  integer("Ethnicity"),
                  integer("PregnancyType"),
                  integer("AdoptionStatus"),
                  integer("PregnancyNumber"),
                  integer("TwinID"),
                  flag("NoIssue"),
                  text("NoIssueReason"),
                  integer("TestStatus"),
                  text("HealthNumber"),
                  flag("HealthNumVerified"),
                  integer("HealthNumFormat"),
                  integer("InternalInt1"),
                  integer("InternalInt2"),
                  text("InternalText1"),
                  text("InternalText2"),
                  integerAbove("lockToSymbol", kAbove121),
                  integerAbove("lockXDev", kAbove121),
                  integerAbove("lockYDev", kAbove121)},
                 {{"PedigreeID"},
                  {"Surname", false, true},
                  {"Forenames", false, true},
                  {"HealthNumber", false, true},
                  {"UserIndividualID", false, true},
                  {"BirthDate"}},
                 R::roFamily,
                 "PedigreeID"});

    // The DateDiagnosed columns hold dates as text, at all versions, while the DateOfDiagnosis
    // columns hold real date-times and exist only from 1.35 on. Code that serves older databases
    // must ask columnPresentAt before naming the latter. The key's spelling is the column's name
    // in the database, so statements must repeat it exactly.
    t.push_back({"IndividualManifestations",
                 D::sdPedigree,
                 {key("IndividualManiestationsfID"),
                  integer("InternalIndividualID"),
                  integer("ManifestationID"),
                  integer("AgeOfOnset1"),
                  integer("AgeOfOnset2"),
                  integer("AgeOfOnset3"),
                  integer("Confirmation1"),
                  integer("Confirmation2"),
                  integer("Confirmation3"),
                  dateText("DateDiagnosed1", 50),
                  dateText("DateDiagnosed2", 50),
                  dateText("DateDiagnosed3", 50),
                  text("ConfirmationSource1"),
                  text("ConfirmationSource2"),
                  text("ConfirmationSource3"),
                  memo("Comments"),
                  {"DateOfDiagnosis1", T::ctDateTime, 0, false, k135},
                  {"DateOfDiagnosis2", T::ctDateTime, 0, false, k135},
                  {"DateOfDiagnosis3", T::ctDateTime, 0, false, k135}},
                 {{"InternalIndividualID"}, {"ManifestationID"}},
                 R::roIndividual,
                 "InternalIndividualID"});

    // No column is marked as key, so createTable writes no PRIMARY KEY and all columns may be
    // NULL. Rows are reached through IndividualID.
    t.push_back({"individualSymbols",
                 D::sdPedigree,
                 {integer("IndividualID"),
                  integer("SymbolID"),
                  integer("AgeOfOnset1"),
                  integer("AgeOfOnset2"),
                  flag("Confirmation1"),
                  flag("Confirmation2")},
                 {{"IndividualID"}},
                 R::roIndividual,
                 "IndividualID"});

    // The owner's column is called Individual here, without an ID suffix; schemaLinks joins it to
    // InternalIndividualID of Individuals.
    t.push_back({"IndividualTestResults",
                 D::sdPedigree,
                 {key("IndividualTestID"),
                  integer("Individual"),
                  integer("Test"),
                  dateTime("TestDate"),
                  dateTime("DateResultReceived"),
                  real("TestResult"),
                  flag("ResultPlusMinus"),
                  text("Description")},
                 {{"Individual"}},
                 R::roIndividual,
                 "Individual"});

    t.push_back({"IndAlleles",
                 D::sdPedigree,
                 {integer("IndividualID"),
                  integer("MarkerID"),
                  integer("Allele1"),
                  integer("Allele2"),
                  integer("Allele3"),
                  integer("Allele4"),
                  integer("Colour1"),
                  integer("Colour2"),
                  integer("Colour3"),
                  integer("Colour4"),
                  integer("Origin1"),
                  integer("Origin2"),
                  integer("Origin3"),
                  integer("Origin4")},
                 {{"IndividualID"}},
                 R::roIndividual,
                 "IndividualID"});

    t.push_back({"CalcRiskInfo",
                 D::sdPedigree,
                 {key("RiskInfoID"),       integer("IndividualsID"),
                  integer("BRCAGeneTest"), integer("BRCAGeneTestResult"),
                  integer("ER"),           integer("PR"),
                  integer("HER2"),         integer("CK14"),
                  integer("CK56"),         integer("CDKN2A"),
                  flag("Oophorectomy"),    integer("OophorectomyAge"),
                  integer("MLH1"),         integer("MSH2"),
                  integer("MSH6"),         integer("MSI"),
                  integer("CRClocation"),  flag("ExtraColonic"),
                  integer("MenarcheAge"),  integer("MenopauseStatus"),
                  integer("MenopauseAge"), integer("Hyperplasia"),
                  flag("Atypical"),        flag("LCIS"),
                  integer("HRTUse"),       integer("HRTLength"),
                  integer("HRTType"),      integer("HRTAgo"),
                  real("Height"),          real("Weight")},
                 {{"IndividualsID"}},
                 R::roIndividual,
                 "IndividualsID"});

    // A row belongs to its family through pedigreeID, yet it also points to Individuals twice,
    // once for each partner, which is why schemaLinks lists this table three times.
    t.push_back({"Relationships",
                 D::sdPedigree,
                 {key("RelationshipID"),
                  integer("pedigreeID"),
                  integer("relationshipType"),
                  integer("Spouse1"),
                  integer("Spouse2"),
                  integer("MarriageType"),
                  integer("XShift"),
                  integer("YShift"),
                  integer("PRSRelID"),
                  flag("NoIssue"),
                  flag("Informal"),
                  flag("Consanguineous"),
                  text("NoIssueReason"),
                  text("UserMarriageID"),
                  memo("Comments")},
                 // A partnership is looked up by either partner while a family is saved.
                 {{"pedigreeID"}, {"Spouse1"}, {"Spouse2"}},
                 R::roFamily,
                 "pedigreeID"});

    t.push_back({"PedigreeObjects",
                 D::sdPedigree,
                 {key("ObjectID"),
                  integer("PedigreeID"),
                  integer("objectType"),
                  integer("x0"),
                  integer("y0"),
                  integer("x1"),
                  integer("y1"),
                  integer("pX"),
                  integer("pY"),
                  integerAbove("lockToSymbol", kAbove121),
                  integerAbove("lockXDev", kAbove121),
                  integerAbove("lockYDev", kAbove121),
                  memo("content")},
                 {{"PedigreeID"}},
                 R::roFamily,
                 "PedigreeID"});

    // With neither a key nor a unique index, the engine accepts the same pair of pedigree and
    // manifestation twice; avoiding repeats is left to the code that writes the rows.
    t.push_back(
        {"PedigreeManifestations",
         D::sdPedigree,
         {integer("PedigreeID"), integer("ManifestationID"), integer("colour"), integer("Pattern")},
         {{"PedigreeID"}},
         R::roFamily,
         "PedigreeID"});

    // The writer appends rows by position: these three columns come first, in this order.
    t.push_back({"SymbolMeanings",
                 D::sdPedigree,
                 {integer("SymbolID"), integer("PedigreeID"), text("SymbolMeaning", 50)},
                 {{"PedigreeID"}},
                 R::roFamily,
                 "PedigreeID"});

    // userID is a text because it refers to Users.UserID, the one key that is a text.
    t.push_back({"pedigreeSnapshots",
                 D::sdPedigree,
                 {key("pedigreeSnapshotID"),
                  text("userID"),
                  integer("pedigreeID"),
                  dateTime("snapshotDate"),
                  memo("Comment"),
                  blob("EMF")},
                 {{"pedigreeID"}},
                 R::roFamily,
                 "pedigreeID"});

    t.push_back({"Manifestations",
                 D::sdPedigree,
                 {key("ManifestationID"),
                  text("Name", 250),
                  integer("Colour"),
                  integer("Pattern"),
                  integer("NumTimesCanBeAffected"),
                  text("McKusick_Code", 25),
                  text("ICD10_Code", 25),
                  text("SNOMED_Code", 25),
                  text("Other_Code", 30),
                  text("Other_Code_Name", 30),
                  flag("areMalesAffected"),
                  flag("areFemalesAffected"),
                  memo("Description"),
                  memo("Comments")},
                 // The search wizard starts its diagnosis counts from the disease's name.
                 {{"Name"}},
                 R::roList});

    t.push_back({"ManifestationAnalyses",
                 D::sdPedigree,
                 {integer("ManifestationID"), integer("AnalysisID")},
                 {{"ManifestationID"}}});

    t.push_back({"GeneticMarkers",
                 D::sdPedigree,
                 {key("MarkerID"),
                  text("MarkerName"),
                  text("Chromosome"),
                  integer("Rank"),
                  integer("NumAlleles"),
                  text("Provenance")},
                 {},
                 R::roList});

    t.push_back({"MarkerSets",
                 D::sdPedigree,
                 {key("MarkerSetID"), text("Name"), text("Description"), text("Chromosome")},
                 {}});

    t.push_back({"GeneticMarkersSets",
                 D::sdPedigree,
                 {key("MarkerAndSetID"), integer("MarkerID"), integer("SetID")},
                 {}});

    // Description, Units, Sensitivity and Specificity are also listed in missingColumnStatements,
    // which takes their types from here. Removing or renaming one must be done in both places.
    t.push_back({"Tests",
                 D::sdPedigree,
                 {key("TestID"),
                  text("Name"),
                  integer("TestKind"),
                  text("Description"),
                  text("Units"),
                  real("Sensitivity"),
                  real("Specificity")},
                 {},
                 R::roList});

    // TestKindID is an ordinary column, not a key, although Tests.TestKind refers to it. Its rows
    // come from testKindRows.
    t.push_back(
        {"TestKinds", D::sdPedigree, {integer("TestKindID"), text("TestDescription", 32)}, {}});

    t.push_back({"Ethnicities",
                 D::sdPedigree,
                 {key("EthnicitiesID"),
                  text("EthnicityDescription"),
                  text("Provenance"),
                  text("ExternalCode")},
                 {},
                 R::roList});

    // The names met in imported files, each with the reference row it was matched to.
    t.push_back({"DataLookUp",
                 D::sdPedigree,
                 {text("InputValue", 255),
                  integer("ValueID"),
                  text("TableValue", 255),
                  text("TableName", 50)},
                 {},
                 R::roList});

    t.push_back({"Symbols",
                 D::sdPedigree,
                 {key("ID"),
                  integer("symbolType"),
                  text("Description"),
                  blob("maleSymbol"),
                  blob("femaleSymbol"),
                  blob("unknownSexSymbols")},
                 {}});

    // seedRows writes one row for each eSymbolTypes value, with that value as SymbolID.
    t.push_back({"SymbolNames",
                 D::sdPedigree,
                 {integer("SymbolID"), text("SymbolName"), integer("analysisTag")},
                 {},
                 R::roList});

    // The key is written out in full because key() makes integer keys only. Texts elsewhere that
    // refer to a user, such as Pedigrees.Author, are matched against it.
    t.push_back({"Users",
                 D::sdPedigree,
                 {{"UserID", T::ctText, 0, true},
                  text("Name"),
                  text("Password"),
                  text("Role"),
                  integer("Permissions"),
                  integer("GroupMembership"),
                  memo("Description"),
                  text("diseaseList"),
                  flag("Deleted"),
                  text("WindowsUserName"),
                  text("ComputerName"),
                  memo("CheckInOutConnection"),
                  memo("CheckInOutDBConnectionString"),
                  memo("CheckInOutUserConnectionString")},
                 {}});

    t.push_back({"UserGroups",
                 D::sdPedigree,
                 {{"GroupID", T::ctInteger, 0, true},
                  text("Name", 10),
                  flag("Exclusive"),
                  text("GroupDescription", 50)},
                 {}});

    // The seed rows store in Permissions a sum of the bits that userPermissions lists one by one;
    // userReferenceRows writes both tables.
    t.push_back({"UserRoles",
                 D::sdPedigree,
                 {text("RoleID", 50), integer("Permissions"), text("RoleDescription", 50)},
                 {}});

    t.push_back(
        {"userPermissions", D::sdPedigree, {integer("PermissionsID"), text("Description")}, {}});

    t.push_back({"UserSessionLog",
                 D::sdPedigree,
                 {key("UserSessionID"),
                  text("UserID"),
                  dateTime("Logon"),
                  text("ComputerName"),
                  text("WindowsUserName"),
                  dateTime("Logoff")},
                 {{"UserID"}, {"Logon"}}});

    t.push_back({"UserActionLog",
                 D::sdPedigree,
                 {key("UserActionID"),
                  integer("UserSessionID"),
                  integer("PedigreeID"),
                  integer("PedigreeAction")},
                 {{"UserSessionID"}}});

    t.push_back({"UserPedigreeActions",
                 D::sdPedigree,
                 {integer("PedigreeActionID"), text("Description")},
                 {}});

    // A user's own statements of the search wizard, kept with the report layout they print in.
    t.push_back({"UserQueries",
                 D::sdPedigree,
                 {key("QueryID"),
                  text("UserID", 8),
                  text("QueryName", 50),
                  text("QueryDescription", 255),
                  memo("Query"),
                  flag("reportLandscape"),
                  flag("reportShowSQL"),
                  memo("reportFieldPositions")},
                 {}});

    // The user database: the tables the database layer itself reads and writes.
    t.push_back({"Tumours",
                 D::sdUser,
                 {integer("AccessionNo"),
                  integer("PedigreeID"),
                  integer("BrCaGrade"),
                  flag("ERDone"),
                  flag("PRDone"),
                  flag("ERResult"),
                  flag("PRResult")},
                 {}});
    t.push_back({"extMenu", D::sdUser, {integer("ID"), text("MacroName")}, {}});
    t.push_back({"extLetterData", D::sdUser, {integer("firstID")}, {}});
    return t;
}

// Writes one CREATE TABLE statement with the columns that exist at `version`. Only one key column
// is supported: a second one would replace the first in the PRIMARY KEY clause. Without a key the
// clause is left out.
QString createTable(const TTableDef &table, const TSqlDialect &dialect, const QString &version)
{
    QStringList parts;
    QString primary;
    for (const TColumnDef &column : table.columns) {
        if (!columnPresentAt(column, version))
            continue;
        // The type and the options are joined without a blank, so an option text has to bring its
        // own leading space. The order is type, options, then NULL or NOT NULL.
        QString part = dialect.quoted(QString::fromLatin1(column.name)) + QLatin1Char(' ')
                       + dialect.columnType(column) + dialect.columnOptions(column);
        if (column.key) {
            part += QStringLiteral(" NOT NULL");
            primary = dialect.quoted(QString::fromLatin1(column.name));
        } else {
            // Nullability is spelled out because it is not the same by default everywhere: on SQL
            // Server it can depend on the settings of the session.
            part += QStringLiteral(" NULL");
        }
        parts << part;
    }
    if (!primary.isEmpty())
        parts << QStringLiteral("PRIMARY KEY (%1)").arg(primary);
    // Both texts go in through one arg call, which replaces the markers in a single pass; a
    // percent sign with a digit inside the column list is therefore left alone.
    QString sql = QStringLiteral("CREATE TABLE %1 (\n  %2\n)")
                      .arg(dialect.quoted(QString::fromLatin1(table.name)),
                           parts.join(QStringLiteral(",\n  ")));
    return sql + dialect.tableOptions();
}

// Whether the table has another index on the index's column.
bool columnIndexedOtherwise(const TTableDef &table, const TIndexDef &index)
{
    // The index is told apart by its address, so the caller must pass the element of
    // `table.indexes` itself. A copy would meet its own original in the loop and be taken for a
    // second index on the column.
    for (const TIndexDef &other : table.indexes)
        if (&other != &index && qstrcmp(other.column, index.column) == 0)
            return true;
    return false;
}

// For example, Pedigrees gets ix_Pedigrees_UserPedigreeID and ix_Pedigrees_UserPedigreeID_prefix,
// while Individuals gets plain ix_Individuals_Surname, since nothing else indexes that column.
// Both createStatements and missingIndexStatements use these names; changing the pattern would
// make an existing index look missing under its new name.
QString indexName(const TTableDef &table, const TIndexDef &index)
{
    const QString name = QStringLiteral("ix_%1_%2")
                             .arg(QString::fromLatin1(table.name), QString::fromLatin1(index.column));
    return index.prefixSearch && columnIndexedOtherwise(table, index)
               ? name + QStringLiteral("_prefix")
               : name;
}

// Empty for an ordinary index and for a dialect without a prefix collation. The text is appended
// straight after the column name, with no blank added in between.
QString indexCollation(const TIndexDef &index, const TSqlDialect &dialect)
{
    return index.prefixSearch ? dialect.prefixSearchCollation() : QString();
}

// For the unique index of Pedigrees this gives CREATE UNIQUE INDEX on UserPedigreeID with no
// collation; its prefix twin has no UNIQUE and carries the dialect's collation after the column.
QString createIndex(const TTableDef &table, const TIndexDef &index, const TSqlDialect &dialect)
{
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4%5)")
        .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(),
             dialect.quoted(indexName(table, index)),
             dialect.quoted(QString::fromLatin1(table.name)),
             dialect.quoted(QString::fromLatin1(index.column)),
             indexCollation(index, dialect));
}

// Runs one statement of a database being made; false with the error and the statement.
bool run(const QSqlDatabase &db, const QString &sql, const QVariantList &values, QString *error)
{
    // The values are bound, so the SQL text that is added to an error holds only placeholders for
    // them.
    const TStatementResult result = runStatement(db, sql, values);
    if (result.ok())
        return true;
    // `error` may be null. It is written on failure only, so after a success it still holds what
    // the caller put there, which createSchema relies on when a commit fails.
    if (error)
        *error = result.error.text() + QStringLiteral(" in: ") + sql;
    return false;
}

} // namespace

// An index is skipped in one case only: it is meant for prefix searches, the dialect has no
// collation for them, and the table already indexes the same column. It would then be an exact
// repeat. So on such a dialect Pedigrees keeps just its unique index, while Individuals.Surname is
// still indexed.
bool indexMadeOn(const TTableDef &table, const TIndexDef &index, const TSqlDialect &dialect)
{
    return !index.prefixSearch || !dialect.prefixSearchCollation().isEmpty()
           || !columnIndexedOtherwise(table, index);
}

// An empty bound does not restrict. At "1.21" CheckedOut is present, since "1.21" is greater than
// "1.20", but CheckedOutBy is not, since it needs more than "1.21", and DateTaken is not, since
// "1.21" is less than "1.35". Versions are compared as text, character by character, which gives
// the numeric order as long as they have the same number of digits.
bool columnPresentAt(const TColumnDef &column, const QString &version)
{
    const QLatin1String added(column.addedIn);
    const QLatin1String after(column.addedAfter);
    return (added.isEmpty() || !(version < added)) && (after.isEmpty() || version > after);
}

// Answers nullptr for an unknown table as well as for an unknown column. The pointer leads into
// the static list and must not be deleted.
const TColumnDef *schemaColumn(const char *table, const char *column)
{
    const TTableDef *found = schemaTable(QString::fromLatin1(table));
    return found ? found->column(QString::fromLatin1(column)) : nullptr;
}

// A name that the schema does not know gives false, the same answer as a column the version lacks,
// so a misspelled name goes unnoticed here.
bool columnPresentAt(const char *table, const char *column, const QString &version)
{
    const TColumnDef *def = schemaColumn(table, column);
    return def && columnPresentAt(*def, version);
}

// Case is ignored because the tables themselves differ in it: the same link is PedigreeID in
// Individuals and pedigreeID in Relationships. The pointer stays valid as long as the table
// definition does.
const TColumnDef *TTableDef::column(const QString &columnName) const
{
    for (const TColumnDef &c : columns) {
        if (columnName.compare(QString::fromLatin1(c.name), Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

const std::vector<TTableDef> &schemaTables()
{
    // A local static is built at the first call, and the language guarantees that this happens
    // once even with several threads. Since the vector never changes afterwards, pointers to its
    // tables and columns stay valid.
    static const std::vector<TTableDef> tables = makeTables();
    return tables;
}

// A linear search that ignores case; nullptr means that the schema has no such table, and callers
// test for it.
const TTableDef *schemaTable(const QString &tableName)
{
    for (const TTableDef &t : schemaTables()) {
        if (tableName.compare(QString::fromLatin1(t.name), Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

// Gives the type alone. A caller that adds a column must append the dialect's column options and
// the nullability itself, as missingColumnStatements does.
QString columnTypeText(const TColumnDef &column, const TSqlDialect &dialect)
{
    return dialect.columnType(column);
}

// Each table is followed at once by its own indexes, so no index comes before its table. The
// version filters columns but not indexes: an indexed column must therefore exist at every version
// that is asked for, which means it cannot carry `addedIn` or `addedAfter` without a matching test
// here.
QStringList
createStatements(const TSqlDialect &dialect, eSchemaDatabase database, const QString &version)
{
    QStringList statements;
    for (const TTableDef &table : schemaTables()) {
        if (table.database != database)
            continue;
        statements << createTable(table, dialect, version);
        for (const TIndexDef &index : table.indexes)
            if (indexMadeOn(table, index, dialect))
                statements << createIndex(table, index, dialect);
    }
    return statements;
}

// Each entry reads parent table, parent column, child table, child column. The links describe how
// rows belong together; createTable writes no foreign keys from them, so the engine does not
// enforce them through these statements.
const std::vector<TSchemaLink> &schemaLinks()
{
    // The names are plain texts that nothing here compares with makeTables. A table may appear
    // several times as a child, as Relationships does with its family and its two partners.
    static const std::vector<TSchemaLink> links{
        {"Pedigrees", "PedigreeID", "Individuals", "PedigreeID"},
        {"Pedigrees", "PedigreeID", "PedigreeManifestations", "PedigreeID"},
        {"Pedigrees", "PedigreeID", "PedigreeObjects", "PedigreeID"},
        {"Pedigrees", "PedigreeID", "PedigreeSources", "PedigreeID"},
        {"Pedigrees", "PedigreeID", "pedigreeSnapshots", "pedigreeID"},
        {"Pedigrees", "PedigreeID", "PedigreeUpdates", "PedigreeID"},
        {"Pedigrees", "PedigreeID", "Relationships", "pedigreeID"},
        {"Pedigrees", "PedigreeID", "SymbolMeanings", "PedigreeID"},
        {"Individuals", "InternalIndividualID", "CalcRiskInfo", "IndividualsID"},
        {"Individuals", "InternalIndividualID", "IndAlleles", "IndividualID"},
        {"Individuals", "InternalIndividualID", "IndividualManifestations", "InternalIndividualID"},
        {"Individuals", "InternalIndividualID", "individualSymbols", "IndividualID"},
        {"Individuals", "InternalIndividualID", "IndividualTestResults", "Individual"},
        {"Individuals", "InternalIndividualID", "Relationships", "Spouse1"},
        {"Individuals", "InternalIndividualID", "Relationships", "Spouse2"},
        {"Manifestations", "ManifestationID", "IndividualManifestations", "ManifestationID"},
        {"Manifestations", "ManifestationID", "ManifestationAnalyses", "ManifestationID"},
        {"Manifestations", "ManifestationID", "PedigreeManifestations", "ManifestationID"},
        {"Tests", "TestID", "IndividualTestResults", "Test"},
        {"TestKinds", "TestKindID", "Tests", "TestKind"},
        {"GeneticMarkers", "MarkerID", "GeneticMarkersSets", "MarkerID"},
        {"GeneticMarkers", "MarkerID", "IndAlleles", "MarkerID"},
        {"MarkerSets", "MarkerSetID", "GeneticMarkersSets", "SetID"},
        {"Ethnicities", "EthnicitiesID", "Individuals", "Ethnicity"},
        {"Users", "UserID", "Pedigrees", "Author"},
        {"Users", "UserID", "pedigreeSnapshots", "userID"}};
    return links;
}

// The database is not looked at here: the statements cover all eligible indexes, and leaving
// existing ones alone is the task of the dialect's createIndexIfMissing. That works by the name
// from indexName, which must match the one used when the table was made.
QStringList missingIndexStatements(const TSqlDialect &dialect, eSchemaDatabase database)
{
    QStringList statements;
    for (const TTableDef &table : schemaTables()) {
        if (table.database != database)
            continue;
        // Unique indexes are left out, because making one fails on a table that already holds
        // repeated values. An older database therefore does not gain uniqueness through this
        // function.
        for (const TIndexDef &index : table.indexes)
            if (!index.unique && indexMadeOn(table, index, dialect))
                statements << dialect.createIndexIfMissing(indexName(table, index),
                                                           QString::fromLatin1(table.name),
                                                           QString::fromLatin1(index.column),
                                                           indexCollation(index, dialect));
    }
    return statements;
}

QStringList
missingTableStatements(const TSqlDialect &dialect, const QSqlDatabase &db, eSchemaDatabase database)
{
    // Tables that any database may take without a version step: nothing reads them but the
    // code that brought them.
    static const char *const kOptional[] = {"DataLookUp"};
    // The list is read once, before the loop, and the statements are only returned, not run. A
    // connection that is not open reports no tables, so each optional table of that database would
    // then be answered as missing.
    const QStringList present = db.tables();
    QStringList statements;
    for (const char *name : kOptional) {
        // A name is passed over when the schema lacks it, when it belongs to the other database,
        // or when the table exists. The last test ignores case, since a server such as MariaDB may
        // store table names in lower case.
        const TTableDef *table = schemaTable(QString::fromLatin1(name));
        if (!table || table->database != database
            || present.contains(QString::fromLatin1(name), Qt::CaseInsensitive))
            continue;
        // The table is made with all columns of the newest version, whatever the version of the
        // database it joins. Only the table is returned; if an optional table had indexes,
        // missingIndexStatements would have to follow once it exists.
        statements << createTable(*table, dialect, QString::fromLatin1(kNewDatabaseVersion));
    }
    return statements;
}

// ---- columns added at opening ----

QStringList missingColumnStatements(const TSqlDialect &dialect, const QSqlDatabase &db)
{
    // Databases made before the test list described its tests lack these, and those made before
    // locks named their session the last; they are optional data, so any database may take
    // them without a version step. Saved queries came with a table of keys alone.
    static const char *const kAdded[][2] = {{"Tests", "Description"},
                                            {"Tests", "Units"},
                                            {"Tests", "Sensitivity"},
                                            {"Tests", "Specificity"},
                                            {"Pedigrees", "LockSession"},
                                            {"UserQueries", "UserID"},
                                            {"UserQueries", "QueryName"},
                                            {"UserQueries", "QueryDescription"},
                                            {"UserQueries", "Query"},
                                            {"UserQueries", "reportLandscape"},
                                            {"UserQueries", "reportShowSQL"},
                                            {"UserQueries", "reportFieldPositions"}};
    QStringList statements;
    for (const auto &[table, column] : kAdded) {
        // An empty record means that the table is absent or could not be read; it is skipped,
        // since there is nothing to alter. The record is fetched anew for each pair, so a table
        // listed with several columns is asked about several times.
        const QSqlRecord record = db.record(QString::fromLatin1(table));
        if (record.isEmpty() || record.contains(QString::fromLatin1(column)))
            continue;
        // Each pair in kAdded must also stand in makeTables, because the definition is used below
        // without a null test. The columns are added as NULL, so existing rows need no default
        // value.
        const TColumnDef *def = schemaColumn(table, column);
        // With the column's options, so that an added owner compares as the users' ids do.
        statements << QStringLiteral("ALTER TABLE %1 ADD %2 %3%4 NULL;")
                          .arg(dialect.quoted(QString::fromLatin1(table)),
                               dialect.quoted(QString::fromLatin1(column)),
                               columnTypeText(*def, dialect),
                               dialect.columnOptions(*def));
    }
    return statements;
}

// ---- end of columns added at opening ----

namespace {

/** A seed value as a literal of the engine: texts quoted, integers as they are. */
QString scriptLiteral(const QVariant &value, const TSqlDialect &dialect)
{
    // This test has to come first: the administrator's GroupMembership is a null of type int,
    // which the number branch would write as 0 instead of NULL.
    if (value.isNull())
        return QStringLiteral("NULL");
    // Whatever is not a QString goes through toInt, so a seed value may only be a text or a whole
    // number. A real number would lose its fraction here.
    if (value.typeId() != QMetaType::QString)
        return QString::number(value.toInt());
    return dialect.scriptTextLiteral(value.toString());
}

/** The tables, indexes and first rows of one database, each statement ended by `end`. */
QString scriptOf(const TSqlDialect &dialect,
                 eSchemaDatabase database,
                 const QString &storedAdminPassword,
                 const QString &end)
{
    // Tables and indexes come before the rows, because an INSERT needs its table. `end` follows
    // the CREATE statements, whereas the INSERT lines bring their own semicolon.
    QString script;
    for (const QString &sql : createStatements(dialect, database))
        script += sql + end;
    // The administrator is added to this local copy and not in seedRows, so writeSeedRows never
    // inserts one; createSchema decides about that separately. For the user database the password
    // argument is not used.
    std::vector<TSeedRow> rows = seedRows(database);
    if (database == eSchemaDatabase::sdPedigree)
        rows.push_back(firstAdministratorRow(storedAdminPassword));
    for (const TSeedRow &row : rows) {
        QStringList columns;
        QStringList values;
        for (const char *column : row.columns)
            columns << dialect.quoted(QString::fromLatin1(column));
        for (const QVariant &value : row.values)
            values << scriptLiteral(value, dialect);
        // Names are quoted by the dialect and values are already literals, as a script has nothing
        // to bind. A single arg call keeps percent signs inside a value from being taken for
        // markers.
        script += QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);\n")
                      .arg(dialect.quoted(QString::fromLatin1(row.table)),
                           columns.join(QStringLiteral(", ")),
                           values.join(QStringLiteral(", ")));
    }
    return script;
}

// This note opens each of the three shipped files and is part of the text they are compared by, so
// changing a word here means writing the files again.
const QString kGeneratedNote =
    QStringLiteral("-- Written by lineacor-server-setup --sql-files from the program's schema "
                   "definition; a test\n-- fails when this file differs from it.\n");
// Used only for the scripts that contain the pedigree database, as the Users table and its first
// row exist only there.
const QString kAdministratorNote =
    QStringLiteral("-- The first administrator \"admin\" has the default password (its hash), "
                   "which must be\n-- changed at the first log-on.\n");

} // namespace

// GO is not SQL but a separator that SQL Server's client tools recognise on a line of its own, so
// the script has to be run through such a tool. The password is handed over for both databases,
// but scriptOf uses it only for the pedigree one.
QString sqlServerScript(const QString &storedAdminPassword)
{
    const TSqlServerDialect dialect;
    QString script;
    for (eSchemaDatabase database : {eSchemaDatabase::sdPedigree, eSchemaDatabase::sdUser}) {
        script += database == eSchemaDatabase::sdPedigree
                      ? QStringLiteral("-- The pedigree database\n")
                      : QStringLiteral("-- The user database\n");
        script += scriptOf(dialect, database, storedAdminPassword, QStringLiteral(";\nGO\n"));
    }
    return script;
}

// One script serves one database, with a plain semicolon after each statement. For the user
// database the password may be empty, as it is not used.
QString mariaDbScript(eSchemaDatabase database, const QString &storedAdminPassword)
{
    return scriptOf(TMariaDbDialect(), database, storedAdminPassword, QStringLiteral(";\n"));
}

std::vector<TShippedScript>
shippedScripts(const std::function<QString(const QString &fileName)> &storedPasswordOf)
{
    // A password hash contains a random salt, so hashing again would change the file although the
    // schema did not. A hash already kept for that file name is therefore used again, and a new
    // one is made only when there is none.
    const auto password = [&storedPasswordOf](const QString &fileName) {
        // Calling an empty std::function throws, so it is tested first; without one, each file
        // that needs a hash gets a new one.
        const QString kept = storedPasswordOf ? storedPasswordOf(fileName) : QString();
        return kept.isEmpty() ? passwords::hashPassword(QStringLiteral("tinkerel")) : kept;
    };
    std::vector<TShippedScript> scripts;
    const QString pedigree = QStringLiteral("mariadb-pedigree.sql");
    scripts.push_back({pedigree,
                       kGeneratedNote + kAdministratorNote
                           + QStringLiteral("-- MariaDB: the pedigree database; run it in that "
                                            "database.\n")
                           + mariaDbScript(eSchemaDatabase::sdPedigree, password(pedigree))});
    // This file creates no users, so it leaves out the administrator note and passes an empty
    // password.
    scripts.push_back({QStringLiteral("mariadb-user.sql"),
                       kGeneratedNote
                           + QStringLiteral("-- MariaDB: the user database; run it in that "
                                            "database.\n")
                           + mariaDbScript(eSchemaDatabase::sdUser, QString())});
    // The hash is asked for under this file's own name, so it may differ from the one in the
    // MariaDB script; both files can still be reproduced unchanged.
    const QString server = QStringLiteral("sqlserver.sql");
    scripts.push_back({server,
                       kGeneratedNote + kAdministratorNote
                           + QStringLiteral("-- SQL Server: both databases, each in its own "
                                            "section.\n")
                           + sqlServerScript(password(server))});
    return scripts;
}

// Finds the first text made of the scheme's name, a decimal number and two base64 fields,
// separated by dollar signs. Without a match captured(0) is an empty string, which shippedScripts
// takes to mean that no hash is kept.
QString storedPasswordIn(const QString &script)
{
    // Static, so the pattern is compiled only once. The dollar signs are escaped because a bare
    // one would match the end of the text.
    static const QRegularExpression hashed(
        QStringLiteral(R"(pbkdf2-sha256\$[0-9]+\$[A-Za-z0-9+/=]+\$[A-Za-z0-9+/=]+)"));
    return hashed.match(script).captured(0);
}

int declaredTextWidth(const QSqlDatabase &db, const QString &table, const QString &column)
{
    const std::unique_ptr<TSqlDialect> dialect = TSqlDialect::forDatabase(db);
    // A driver without a dialect still gets an answer, from the width its Qt record reports.
    return dialect ? dialect->declaredTextWidth(db, table, column)
                   : TSqlDialect::reportedTextWidth(db, table, column);
}

// The order of the questions matters: first what the database declares, then what the schema says.
// With nothing declared, DataLookUp.InputValue gives 255, Pedigrees.Author gives
// kDefaultTextWidth, Pedigrees.Comments gives kLongTextWidth and Pedigrees.DateCreated gives -1.
int keptTextWidth(const QSqlDatabase &db, const QString &table, const QString &column)
{
    // The database comes first because the widths of an existing column may differ from the
    // present definition, and it is the real column that has to hold the text.
    if (const int declared = declaredTextWidth(db, table, column); declared > 0)
        return declared;
    const TTableDef *definition = schemaTable(table);
    const TColumnDef *def = definition ? definition->column(column) : nullptr;
    if (def && def->type == eColumnType::ctMemo)
        return kLongTextWidth;
    // An unknown table or column gives -1 as well as a column that is no text. cutToColumn takes
    // any width of 0 or less as no limit and leaves the value whole.
    if (!def || def->type != eColumnType::ctText)
        return -1;
    return def->width > 0 ? def->width : kDefaultTextWidth;
}

QString cutFinding(const char *label, int width)
{
    // For the label "imported name" and a width of 255 this gives "imported name (to 255
    // characters)".
    return QStringLiteral("%1 (to %2 characters)").arg(QLatin1String(label)).arg(width);
}

// Shortens `value` in place and answers whether it did. With a width of 255, a text of 255
// characters stays as it is and answers false, while one of 256 is cut and answers true. Lengths
// are those of QString, counted in UTF-16 units.
bool cutToColumn(QString &value, int width, const char *label, QStringList &cut)
{
    if (width <= 0 || value.size() <= width)
        return false;
    value = cutToWidth(value, width);
    const QString finding = cutFinding(label, width);
    // The result tells that this value was cut, not that the list grew: a second cut with the same
    // label and width adds no entry but still answers true.
    if (!cut.contains(finding))
        cut.append(finding);
    return true;
}

QString userActionDescription(int kind)
{
    // The position of a text is the number of its action, so the order must follow
    // eUserActionKinds exactly. seedRows stores these numbers in the database, which means that a
    // new kind belongs at the end.
    static const char *const kNames[] = {"None",
                                         "Opened pedigree",
                                         "Saved metafile",
                                         "Saved JPEG",
                                         "Saved bitmap",
                                         "Copied pedigree",
                                         "Exported GEDCOM",
                                         "Updated pedigree",
                                         "Printed pedigree",
                                         "Created pedigree",
                                         "Checked out",
                                         "Checked in",
                                         "Copied out",
                                         "Copied in",
                                         "Exported anonymous GEDCOM",
                                         "E-mailed",
                                         "Enciphered",
                                         "Saved PNG"};
    // Stops the build when an action is added without a text, or the reverse. It compares only the
    // counts, so two texts in the wrong order would pass.
    static_assert(std::size(kNames) == std::size_t(enumCount<eUserActionKinds>));
    // A number outside the enumeration, for instance one read from a newer database, gives an
    // empty text instead of reading past the array.
    if (kind < 0 || kind >= enumCount<eUserActionKinds>)
        return QString();
    return QString::fromLatin1(kNames[kind]);
}

std::vector<TSeedRow> seedRows(eSchemaDatabase database)
{
    std::vector<TSeedRow> rows;
    // The user database starts with empty tables, so its callers simply loop over nothing.
    if (database != eSchemaDatabase::sdPedigree)
        return rows;
    rows.push_back({"DatabaseInformation",
                    {"DBVersion", "OriginalDateFormat"},
                    {QString::fromLatin1(kNewDatabaseVersion), int(dtStandard) + 1}});
    // This key is fixed at 0 and not drawn at random, so the entry has the same key in each
    // database made.
    rows.push_back({"InformationSources",
                    {"InformationSourceID", "Name"},
                    {0, QStringLiteral("Individual Records only")}});
    // Rows run from 0, "None", to the last kind, so an action number finds its text by
    // PedigreeActionID.
    for (int kind = 0; kind < enumCount<eUserActionKinds>; ++kind) {
        rows.push_back({"UserPedigreeActions",
                        {"PedigreeActionID", "Description"},
                        {kind, userActionDescription(kind)}});
    }
    // This action has no text in userActionDescription, so the loop above does not write it.
    rows.push_back({"UserPedigreeActions",
                    {"PedigreeActionID", "Description"},
                    {kOpenWithoutPasswordAction, QStringLiteral("Opened without password")}});
    for (int mark = 0; mark < enumCount<eSymbolTypes>; ++mark) {
        // 0: the mark counts in no analysis.
        rows.push_back({"SymbolNames",
                        {"SymbolID", "SymbolName", "analysisTag"},
                        {mark, symbolTypeName(eSymbolTypes(mark)), 0}});
    }
    // The vector returned by testKindRows lives until the loop ends, so its rows can be moved out
    // instead of copied.
    for (TSeedRow &row : testKindRows())
        rows.push_back(std::move(row));
    rows.push_back(barMarkerRow());
    for (TSeedRow &row : userReferenceRows())
        rows.push_back(std::move(row));
    return rows;
}

// Gives the roles first and then the single permissions their numbers are built from. Admin has
// 44, which is 32 + 8 + 4: Administrator, Editor and Reader. Editor has 12, or 8 + 4, and Group
// editor has 3, or 2 + 1.
std::vector<TSeedRow> userReferenceRows()
{
    std::vector<TSeedRow> rows;
    const struct
    {
        const char *role;
        int permissions;
        const char *description;
    } roles[] = {{"Admin", 44, "Administrator"},
                 {"Editor", 12, "Editor"},
                 {"Reader", 4, "Reader"},
                 {"Group editor", 3, "Group editor"},
                 {"Group reader", 1, "Group reader"}};
    for (const auto &role : roles)
        rows.push_back({"UserRoles",
                        {"RoleID", "Permissions", "RoleDescription"},
                        {QString::fromLatin1(role.role),
                         role.permissions,
                         QString::fromLatin1(role.description)}});
    // The position decides the bit, so an entry may be added at the end but not inserted or moved;
    // otherwise the stored role numbers would mean other permissions.
    const char *const permissions[] = {"Group reader",
                                       "Group editor",
                                       "Reader",
                                       "Editor",
                                       "Users list read only",
                                       "Administrator",
                                       "Check pedigrees in and out",
                                       "Settings imposed by the administrator"};
    // The shift uses the value before the increment: the first name gets 1, the second 2, the
    // third 4, and the eighth 128.
    int bit = 0;
    for (const char *name : permissions)
        rows.push_back({"userPermissions",
                        {"PermissionsID", "Description"},
                        {1 << bit++, QString::fromLatin1(name)}});
    return rows;
}

// Since TestKindID is not a key, inserting these rows twice would not fail but leave each kind
// doubled; a caller has to know that the table is still empty.
std::vector<TSeedRow> testKindRows()
{
    // The kinds of test the forms know: 1, 3 and 4 record positive or negative, 2 a number.
    const struct
    {
        int kind;
        const char *description;
    } kinds[] = {{1, "Positive or negative"},
                 {2, "Numeric value"},
                 {3, "Described outcome"},
                 {4, "Other positive or negative"}};
    std::vector<TSeedRow> rows;
    for (const auto &kind : kinds)
        rows.push_back({"TestKinds",
                        {"TestKindID", "TestDescription"},
                        {kind.kind, QString::fromLatin1(kind.description)}});
    return rows;
}

// The key is a fixed negative number, so the row can be named in code. NumAlleles and Provenance
// are not listed and stay NULL.
TSeedRow barMarkerRow()
{
    return {"GeneticMarkers",
            {"MarkerID", "MarkerName", "Chromosome", "Rank"},
            {-2, QStringLiteral("HapBar"), QStringLiteral("0"), 0}};
}

// For a test kind this gives INSERT INTO TestKinds (TestKindID, TestDescription) VALUES (?, ?).
// The values are bound by position, so a row must list them in the order of its columns and with
// the same count. Names are not quoted here, unlike in scriptOf, so they have to be valid without
// quotes on the engines used.
QString insertStatement(const TSeedRow &row)
{
    QStringList columns;
    QStringList marks;
    for (const char *column : row.columns) {
        columns << QString::fromLatin1(column);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(QString::fromLatin1(row.table),
             columns.join(QStringLiteral(", ")),
             marks.join(QStringLiteral(", ")));
}

// Stops at the first row that fails and leaves the earlier ones in place. It opens no transaction
// of its own; undoing them is up to the caller, as in createSchema.
bool writeSeedRows(QSqlDatabase &db, eSchemaDatabase database, QString *error)
{
    for (const TSeedRow &row : seedRows(database)) {
        const QVariantList values(row.values.begin(), row.values.end());
        if (!run(db, insertStatement(row), values, error))
            return false;
    }
    return true;
}

// Expects the password in its stored form, the hash, and passes it on unchanged. Permissions
// repeats the 44 of the Admin role in userReferenceRows, so the two must be changed together.
// GroupMembership is a typed null, which is bound as NULL and written as NULL in a script.
TSeedRow firstAdministratorRow(const QString &storedPassword)
{
    return {"Users",
            {"UserID", "Name", "Role", "Permissions", "GroupMembership", "Deleted", "Password"},
            {QStringLiteral("admin"),
             QStringLiteral("Administrator"),
             QStringLiteral("Admin"),
             44,
             QVariant(QMetaType(QMetaType::Int)),
             0,
             storedPassword}};
}

// UserID is the key of Users, so a second call on the same database fails when "admin" exists.
// Only the engine's message is reported, without the statement that run would add.
bool addFirstAdministrator(QSqlDatabase &db, const QString &storedPassword, QString *error)
{
    const TSeedRow row = firstAdministratorRow(storedPassword);
    const TStatementResult result =
        runStatement(db, insertStatement(row), QVariantList(row.values.begin(), row.values.end()));
    if (result.ok())
        return true;
    if (error)
        *error = result.error.text();
    return false;
}

namespace {

/**
 * The hash of the installation's default password, made once per process: the default is no
 * secret, so every database this process makes may share one salt, and a test run need not pay
 * for a fresh hash each time it makes a server database.
 */
QString defaultPasswordHash()
{
    static QString password;
    static QString hash;
    const QString current = passwords::defaultPassword();
    // The hash is made again when the default password has changed since the last call. A failed
    // attempt leaves it empty, so the next call tries again. The two statics have no lock, so
    // calls must not overlap between threads.
    if (hash.isEmpty() || current != password) {
        hash = passwords::hashPassword(current);
        password = current;
    }
    return hash;
}

} // namespace

// Expects a database without these tables: the statements are plain CREATE TABLE, which fails when
// the table exists. Tables come first, then seed rows, then the administrator, and the first
// failure ends the work.
bool createSchema(QSqlDatabase &db, eSchemaDatabase database, QString *error)
{
    const std::unique_ptr<TSqlDialect> dialect = TSqlDialect::forDatabase(db);
    // Refused before a transaction starts or any statement runs, so the database is left
    // untouched.
    if (!dialect || !dialect->makesTables()) {
        if (error)
            *error = QStringLiteral("Tables can only be made on SQLite or MariaDB, not through ")
                     + db.driverName();
        return false;
    }
    // SQLite undoes tables and rows alike on a failure; MariaDB commits each
    // table as it is made, so only the rows are undone there.
    const bool transaction = db.transaction();
    bool ok = true;
    for (const QString &sql : createStatements(*dialect, database)) {
        ok = run(db, sql, {}, error);
        if (!ok)
            break;
    }
    // The short circuit keeps a failed CREATE from being followed by inserts, whose errors would
    // hide the first one.
    ok = ok && writeSeedRows(db, database, error);
    // A server database is made by its administrator, as the shipped script would make it:
    // the first administrator, with the hash of the default password.
    if (ok && dialect->createsFirstAdministrator() && database == eSchemaDatabase::sdPedigree) {
        const QString hash = defaultPasswordHash();
        // An empty hash is never stored: the user is not added, and the result is a failure.
        ok = !hash.isEmpty() && addFirstAdministrator(db, hash, error);
        // addFirstAdministrator reports its own errors, so only the case in which it was never
        // called needs a message here.
        if (hash.isEmpty() && error)
            *error = QStringLiteral("The first administrator's password could not be hashed.");
    }
    // When no transaction could be started, each statement already stands by itself, and there is
    // nothing to commit or roll back.
    if (transaction) {
        if (ok)
            ok = db.commit();
        else
            db.rollback();
        // A failed statement has already left its message, which must not be replaced by the state
        // after the rollback. The text is empty mainly when the commit itself failed, provided
        // that the caller passed an empty string in.
        if (!ok && error && error->isEmpty())
            *error = db.lastError().text();
    }
    return ok;
}
