/*
 * Fills a pedigree database with fixed rows and then asks the database what it holds. The loading
 * function passes each row to one insert helper through a small lambda that stops at the first
 * failure, so the order of the calls is the order in which rows appear. Reference rows go in first
 * because the families name their ids. The two query functions at the end share no state with the
 * loader except the database, so they mean something only after a load that returned true. The
 * caller brings an open connection to a database that already has the tables.
 */
#pragma once

// Small families written into a fresh pedigree database (SQLite or MariaDB),
// covering between them every column the loader reads:
//   "10"        the showcase: diagnoses with three statuses and a source with a
//               hospital, decorations, tests, markers with the haplotype bar,
//               risk rows (one individual with two), a no-issue couple, a line
//               of unknown parents to a hidden partner, comments with and
//               without a colour suffix, an annotation and an empty one, the
//               marker box beside a stored result, symbol meanings, updates,
//               a source, disease colours, a generation block behind the
//               leading marker, numbers whose text and numeric orders differ,
//               a hidden proband;
//   "A-17"      a number that is no number, spacings and a disease key out of
//               bounds, a comment with an unclosed block;
//   "99"        the highest numeric number;
//   "Template_Breast" a template family, and "TemplateX" that only a wildcard
//               would take for one.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <utility>

namespace fixtures {

// Individual ids are built on these: ten times the pedigree id plus a running number, so 1001 owns
// 10011 to 10017 and 1002 owns 10021. Keep to that when adding rows, because couples, diagnoses
// and results refer to the individuals by plain numbers.
inline constexpr int kShowcaseID = 1001;
inline constexpr int kNumbersID = 1002;
inline constexpr int kHighestID = 1003;
inline constexpr int kTemplateID = 1004;
inline constexpr int kNotTemplateID = 1005;

using TValues = std::initializer_list<std::pair<const char *, QVariant>>;

/** Inserts one row with bound values; false with the error in `error`. */
inline bool insertRow(QSqlDatabase &db, const char *table, TValues values, QString *error)
{
    // Names and place marks grow in the same pass, so their counts cannot differ. The pairs
    // TestKindID and TestDescription for TestKinds give "INSERT INTO TestKinds (TestKindID,
    // TestDescription) VALUES (?, ?)".
    QStringList columns;
    QStringList marks;
    for (const auto &value : values) {
        columns << QString::fromLatin1(value.first);
        marks << QStringLiteral("?");
    }
    // Table and column names are written into the statement because SQL takes place marks for
    // values only. They must therefore be plain literals from the calling code. The values are
    // bound, so the apostrophe in "O'Brien" needs no quoting.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(QString::fromLatin1(table),
                       columns.join(QStringLiteral(", ")),
                       marks.join(QStringLiteral(", "))));
    // Binding is by position, so this pass must visit the pairs in the same order as the one that
    // listed the columns.
    for (const auto &value : values)
        q.addBindValue(value.second);
    if (q.exec())
        return true;
    // A caller may pass null when the text is of no interest. The table name goes in front so that
    // one failure among many similar inserts can be placed.
    if (error)
        *error = QString::fromLatin1(table) + QStringLiteral(": ") + q.lastError().text();
    return false;
}

// Wraps plain text in a minimal RTF document. The text goes in unescaped, so a brace or backslash
// in it would be read as RTF markup. The space after \fs20 ends that control word and does not
// become part of the text.
inline QString rtf(const char *text)
{
    return QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 %1\\par}")
        .arg(QString::fromLatin1(text));
}

/** Writes the reference rows and the five families; false at the first failing row. */
inline bool loadFixtureFamilies(QSqlDatabase &db, QString *error = nullptr)
{
    // A QVariant without a value is bound as SQL NULL. Rows use it where the column must be NULL
    // explicitly; a column left out of a row gets the schema's default instead.
    const QVariant null;
    // Works as a latch: once false, the && in the lambda and in the DELETE steps skips everything
    // that follows, so the error text stays that of the first failing insert. Rows written before
    // it remain, since nothing is rolled back here.
    bool ok = true;
    auto row = [&](const char *table, TValues values) {
        ok = ok && insertRow(db, table, values, error);
    };

    // ---- Reference rows ----
    row("Users",
        {{"UserID", QStringLiteral("adm1")},
         {"Name", QStringLiteral("Ada Admin")},
         {"Permissions", 65535},
         {"Role", QStringLiteral("Admin")}});
    // The apostrophe in the name is a test value for code that puts a user's name into SQL text.
    // This user is also the one named by ReviewBy and CheckedOutBy in the showcase.
    row("Users",
        {{"UserID", QStringLiteral("ed2")},
         {"Name", QStringLiteral("Ed O'Neill")},
         {"Permissions", 12},
         {"Role", QStringLiteral("Editor")}});
    row("Manifestations",
        {{"ManifestationID", 501},
         {"Name", QStringLiteral("Breast cancer")},
         {"Colour", 255},
         {"Pattern", 0},
         {"NumTimesCanBeAffected", 2},
         {"McKusick_Code", QStringLiteral("114480")},
         {"ICD10_Code", QStringLiteral("C50")},
         {"SNOMED_Code", QStringLiteral("254837009")},
         {"Other_Code", QStringLiteral("BC1")},
         {"Other_Code_Name", QStringLiteral("Local")},
         {"areMalesAffected", -1},
         {"areFemalesAffected", -1},
         {"Description", QStringLiteral("Carcinoma of the breast")},
         {"Comments", QStringLiteral("Line one\r\nLine two\r\n")}});
    // Colour 65280 and pattern 3 differ from the 32768 and 4 that the showcase stores for the same
    // diagnosis under PedigreeManifestations, so a test can tell which of the two was used. The
    // columns left out here are filled by the row before.
    row("Manifestations",
        {{"ManifestationID", 502},
         {"Name", QStringLiteral("Ovarian cancer")},
         {"Colour", 65280},
         {"Pattern", 3},
         {"NumTimesCanBeAffected", 1},
         {"ICD10_Code", QStringLiteral("C56")},
         {"areMalesAffected", 0},
         {"areFemalesAffected", -1}});
    // Both rows name manifestations inserted just above, so they have to stay after them.
    row("ManifestationAnalyses", {{"ManifestationID", 501}, {"AnalysisID", 1}});
    row("ManifestationAnalyses", {{"ManifestationID", 502}, {"AnalysisID", 2}});
    row("GeneticMarkers",
        {{"MarkerID", 601},
         {"MarkerName", QStringLiteral("D17S250")},
         {"Chromosome", QStringLiteral("17")},
         {"Rank", 1},
         {"NumAlleles", 12},
         {"Provenance", QStringLiteral("Laboratory")}});
    // Provenance is left out, which gives the loader one marker with it and one without.
    row("GeneticMarkers",
        {{"MarkerID", 602},
         {"MarkerName", QStringLiteral("D13S260")},
         {"Chromosome", QStringLiteral("13")},
         {"Rank", 2},
         {"NumAlleles", 8}});
    // The bar marker: a new database has it already, a bare schema not.
    ok = ok && QSqlQuery(db).exec(QStringLiteral("DELETE FROM GeneticMarkers WHERE MarkerID = -2"));
    // The id must stay -2, because the allele row of individual 10013 refers to it. With the
    // DELETE before it, the table ends up with this one row for the marker whether or not the
    // database came with its own.
    row("GeneticMarkers",
        {{"MarkerID", -2},
         {"MarkerName", QStringLiteral("HapBar")},
         {"Chromosome", QStringLiteral("0")},
         {"Rank", 0},
         {"NumAlleles", 0}});
    // Kinds 1 and 2 under the fixture's own names; a new database lists 3 and 4 as well.
    ok = ok
         && QSqlQuery(db).exec(QStringLiteral("DELETE FROM TestKinds WHERE TestKindID IN (1, 2)"));
    // The kinds come before the tests, whose TestKind column holds these ids.
    row("TestKinds", {{"TestKindID", 1}, {"TestDescription", QStringLiteral("Mutation")}});
    row("TestKinds", {{"TestKindID", 2}, {"TestDescription", QStringLiteral("Screening")}});
    row("Tests",
        {{"TestID", 701},
         {"Name", QStringLiteral("BRCA1 screen")},
         {"TestKind", 1},
         {"Description", QStringLiteral("Full gene screen")},
         {"Units", QStringLiteral("variants")},
         {"Sensitivity", 0.9},
         {"Specificity", 0.95}});
    // Has no units, sensitivity or specificity, unlike test 701, so a reader meets both a full and
    // a sparse test.
    row("Tests", {{"TestID", 702}, {"Name", QStringLiteral("Mammogram")}, {"TestKind", 2}});

    // ---- "10": the showcase ----
    row("Pedigrees",
        {{"PedigreeID", kShowcaseID},
         {"UserPedigreeID", QStringLiteral("10")},
         {"PedigreeName", QStringLiteral("O'Brien")},
         {"NumberSystem", 0},
         {"DateCreated", QStringLiteral("20200115")},
         {"DateSaved", QStringLiteral("202002")},
         {"DateTaken", QStringLiteral("2019")},
         {"Author", QStringLiteral("adm1")},
         {"ReviewReason", QStringLiteral("New diagnosis")},
         {"ReviewDate", QStringLiteral("20300101")},
         {"ReviewBy", QStringLiteral("ed2")},
         {"Comments", QStringLiteral("\u00ac\u00a7Taken at clinic\u00ac[10013;-1;10014;2;]\u00ac")},
         {"GroupMembership", 5},
         {"manifestationsBoxLeft", 4200},
         {"manifestationsBoxTop", 150},
         {"ManifLockToSymbol", 10011},
         {"ManifLockXDev", 12},
         {"ManifLockYDev", -8},
         {"PedigreeSize", 7},
         {"currentSymbol", 2},
         {"DeletedIndex", 3},
         {"ConsanguinityChecked", 1},
         {"Reports", QStringLiteral("Report one\r\nReport two\r\n")},
         {"InternalInt1", 11},
         {"InternalInt2", 12},
         {"InternalText1", QStringLiteral("spare one")},
         {"InternalText2", QStringLiteral("spare two")},
         {"pedigreeTop", 40 + 1024 * 60},
         {"IsInUse", 0},
         {"LockedBy", QStringLiteral("Nil")},
         {"LockDateTime", QStringLiteral("2020-02-01 10:00:00")},
         {"CheckedOut", 0},
         {"CheckedOutBy", QStringLiteral("ed2")},
         {"CheckedOutDate", QStringLiteral("2020-01-20 09:30:00")},
         {"CheckedOutConnection", QStringLiteral("Data Source=a.mdb|Data Source=b.mdb")},
         {"isLocked", 0},
         // The session of the lock released last (another computer's).
         {"LockSession", QStringLiteral("WS-OLD|4711|3")}});
    // The two updates have different users and rising dates, so their order and authors can be
    // checked. The second, at 09:59, lies one minute before the pedigree's LockDateTime of 10:00
    // on the same day.
    row("PedigreeUpdates",
        {{"PedigreeUpdateID", 801},
         {"PedigreeID", kShowcaseID},
         {"PedigreeUpdateDate", QStringLiteral("2020-01-16 08:00:00")},
         {"UpdateUserName", QStringLiteral("adm1")}});
    row("PedigreeUpdates",
        {{"PedigreeUpdateID", 802},
         {"PedigreeID", kShowcaseID},
         {"PedigreeUpdateDate", QStringLiteral("2020-02-01 09:59:00")},
         {"UpdateUserName", QStringLiteral("ed2")}});
    // SourceID 10011 is the number of an individual inserted further down, so this row is written
    // before the one it matches.
    row("PedigreeSources",
        {{"PedigreeSourceID", 811},
         {"PedigreeID", kShowcaseID},
         {"UpdateDate", QStringLiteral("2020-01-15 00:00:00")},
         {"SourceKind", 2},
         {"SourceID", 10011},
         {"OtherSourceID", 0},
         {"Comment", QStringLiteral("Telephone call")}});
    // Carries no pedigree id: it belongs to the database as a whole and not to the showcase,
    // although it is written here.
    row("InformationSources",
        {{"InformationSourceID", 821},
         {"Name", QStringLiteral("Regional registry")},
         {"Address", QStringLiteral("1 High Street\r\nTown\r\n")},
         {"Comments", QStringLiteral("Monthly extract")}});

    // Individuals: numbers 1, 2, 3, 10, 11, 12, 20 (as text 10 comes before 2).
    row("Individuals",
        {{"InternalIndividualID", 10011},
         {"PedigreeID", kShowcaseID},
         {"IDNum", QStringLiteral("1")},
         {"UserIndividualID", QStringLiteral("P-0001")},
         {"RezuzDatabaseID", QStringLiteral("RZ77")},
         {"OtherDatabaseID", QStringLiteral("EXT-9")},
         {"IndividualGender", 0},
         {"IndividualState", 1},
         {"AccessionNumber", 0},
         {"NumIndividualsRepresented", 1},
         {"BirthDate", QStringLiteral("19400312")},
         {"DeathDate", QStringLiteral("2001")},
         {"Age", 61},
         {"DadID", -1},
         {"MumID", -1},
         {"Forenames", QStringLiteral("Sean Patrick")},
         {"Surname", QStringLiteral("O'Brien")},
         {"OtherNames", QStringLiteral("Paddy")},
         {"MaidenName", QStringLiteral("")},
         {"OtherNameKnownAs", QStringLiteral("Pat")},
         {"SymbolSet", 8},
         {"Proband", 0},
         {"ProbandPos", 0},
         {"Visible", -1},
         {"HideInfo", 0},
         {"DeletionNum", -1},
         {"pX", 10},
         {"pY", 1},
         {"AdditionalInfo", QStringLiteral("Farmer\r\n")},
         {"PopupInfo", QStringLiteral("Grandfather\r\n")},
         {"Comments", QStringLiteral("Smoker\r\n")},
         {"AddressLine1", QStringLiteral("2 Mill Lane")},
         {"AddressLine2", QStringLiteral("Upper End")},
         {"City", QStringLiteral("Cork")},
         {"County", QStringLiteral("Cork")},
         {"Country", QStringLiteral("Ireland")},
         {"Zip", QStringLiteral("T12")},
         {"Ethnicity", 3},
         {"PregnancyType", 0},
         {"AdoptionStatus", 0},
         {"PregnancyNumber", -1},
         {"TwinID", -1},
         {"NoIssue", 0},
         {"NoIssueReason", QStringLiteral("")},
         {"TestStatus", 2},
         {"HealthNumber", QStringLiteral("9434765919")},
         {"HealthNumVerified", -1},
         {"HealthNumFormat", 1},
         {"InternalInt1", 1},
         {"InternalInt2", 2},
         {"InternalText1", QStringLiteral("a")},
         {"InternalText2", QStringLiteral("b")},
         {"lockToSymbol", -1},
         {"lockXDev", 0},
         {"lockYDev", 0}});
    // The age has the bit 0x400 set on top of it: 1024 + 78 is stored as 1102, and a reader has to
    // take the bit off to get 78. The birth date has six digits, year and month, beside the
    // eight-digit and four-digit dates of individual 1. The explicit NULLs are in columns that
    // individual 1 fills.
    row("Individuals",
        {{"InternalIndividualID", 10012},
         {"PedigreeID", kShowcaseID},
         {"IDNum", QStringLiteral("2")},
         {"IndividualGender", 1},
         {"IndividualState", 0},
         {"Surname", QStringLiteral("O'Brien")},
         {"MaidenName", QStringLiteral("Kelly")},
         {"BirthDate", QStringLiteral("194206")},
         {"Age", 0x400 | 78},
         {"DadID", -1},
         {"MumID", -1},
         {"Visible", -1},
         {"pX", 12},
         {"pY", 1},
         {"Ethnicity", null},
         {"RezuzDatabaseID", null},
         {"HealthNumFormat", null}});
    // DadID and MumID are not internal ids. They are places counted from zero in the numeric order
    // of IDNum, with -1 for no parent: 0 is individual 1 and 1 is individual 2. Sorted as text the
    // order would be 1, 10, 11, 12, 2, 20, 3, and place 1 would be this individual herself. Adding
    // an individual with a number between the existing ones moves the places after it.
    row("Individuals",
        {{"InternalIndividualID", 10013},
         {"PedigreeID", kShowcaseID},
         {"IDNum", QStringLiteral("10")},
         {"IndividualGender", 1},
         {"DadID", 0},
         {"MumID", 1},
         {"Proband", 1},
         {"ProbandPos", 2},
         {"Visible", -1},
         {"pX", 10},
         {"pY", 2},
         {"PregnancyType", 1},
         {"PregnancyNumber", 1},
         {"TwinID", 1},
         {"AccessionNumber", 2}});
    // Shares PregnancyType, PregnancyNumber and TwinID with individual 10, as well as both
    // parents. Change these values in both rows or the two no longer belong together.
    row("Individuals",
        {{"InternalIndividualID", 10014},
         {"PedigreeID", kShowcaseID},
         {"IDNum", QStringLiteral("11")},
         {"IndividualGender", 0},
         {"DadID", 0},
         {"MumID", 1},
         {"Visible", -1},
         {"pX", 12},
         {"pY", 2},
         {"PregnancyType", 1},
         {"PregnancyNumber", 1},
         {"TwinID", 1},
         {"AdoptionStatus", 2},
         {"NumIndividualsRepresented", 1}});
    // The hidden partner at the end of a line of unknown parents.
    row("Individuals",
        {{"InternalIndividualID", 10015},
         {"PedigreeID", kShowcaseID},
         {"IDNum", QStringLiteral("3")},
         {"IndividualGender", 1},
         {"DadID", -1},
         {"MumID", -1},
         {"Visible", 0},
         {"pX", 14},
         {"pY", 2}});
    // A hidden proband.
    row("Individuals",
        {{"InternalIndividualID", 10016},
         {"PedigreeID", kShowcaseID},
         {"IDNum", QStringLiteral("12")},
         {"IndividualGender", 2},
         {"DadID", 0},
         {"MumID", 1},
         {"Proband", 2},
         {"ProbandPos", 1},
         {"Visible", 0},
         {"HideInfo", -1},
         {"DeletionNum", 1},
         {"pX", 16},
         {"pY", 2}});
    // The reason here, "Infertility", differs on purpose of comparison from the "By choice" of the
    // couple this individual belongs to, so the individual's value and the couple's cannot be
    // mistaken for each other. The number 20 comes last numerically but falls between 2 and 3 as
    // text.
    row("Individuals",
        {{"InternalIndividualID", 10017},
         {"PedigreeID", kShowcaseID},
         {"IDNum", QStringLiteral("20")},
         {"IndividualGender", 0},
         {"DadID", -1},
         {"MumID", -1},
         {"Visible", -1},
         {"pX", 8},
         {"pY", 2},
         {"NoIssue", -1},
         {"NoIssueReason", QStringLiteral("Infertility")}});

    // Diagnoses: three entries with the three confirmation statuses.
    row("IndividualManifestations",
        {{"IndividualManiestationsfID", 901},
         {"InternalIndividualID", 10011},
         {"ManifestationID", 501},
         {"AgeOfOnset1", 41},
         {"AgeOfOnset2", 0x400 | 45},
         {"AgeOfOnset3", 50},
         {"Confirmation1", 0},
         {"Confirmation2", 1},
         {"Confirmation3", 2},
         {"DateDiagnosed1", QStringLiteral("19810512")},
         {"DateDiagnosed2", QStringLiteral("198506")},
         {"DateDiagnosed3", QStringLiteral("1990")},
         {"ConfirmationSource1", QStringLiteral("Family\u00ac")},
         {"ConfirmationSource2", QStringLiteral("Clinic letter\u00acSt Mary's Hospital")},
         {"ConfirmationSource3", QStringLiteral("Pathology\u00acUniversity Hospital")},
         {"Comments", QStringLiteral("Male breast cancer")},
         {"DateOfDiagnosis1", QStringLiteral("1981-05-12 00:00:00")},
         {"DateOfDiagnosis2", null},
         {"DateOfDiagnosis3", null}});
    row("IndividualManifestations",
        {{"IndividualManiestationsfID", 902},
         {"InternalIndividualID", 10012},
         {"ManifestationID", 502},
         {"AgeOfOnset1", 55},
         {"Confirmation1", 2},
         {"DateDiagnosed1", QStringLiteral("1997")},
         {"ConfirmationSource1", QStringLiteral("Death certificate\u00ac")}});
    // Neither a date nor a source is given, so the loader meets a diagnosis with just an age and a
    // confirmation. It uses the same manifestation as individual 1, which puts one diagnosis on
    // two people.
    row("IndividualManifestations",
        {{"IndividualManiestationsfID", 903},
         {"InternalIndividualID", 10013},
         {"ManifestationID", 501},
         {"AgeOfOnset1", 38},
         {"Confirmation1", 1}});

    // IndividualID takes the internal id, 10011, and not the IDNum. SymbolID 3 has its text for
    // this pedigree under SymbolMeanings below.
    row("individualSymbols",
        {{"IndividualID", 10011},
         {"SymbolID", 3},
         {"AgeOfOnset1", 30},
         {"AgeOfOnset2", 35},
         {"Confirmation1", -1},
         {"Confirmation2", 0}});
    // The ages and confirmations are stored zeros, not NULLs, so the row checks that a symbol
    // without ages is still loaded.
    row("individualSymbols",
        {{"IndividualID", 10013},
         {"SymbolID", 24},
         {"AgeOfOnset1", 0},
         {"AgeOfOnset2", 0},
         {"Confirmation1", 0},
         {"Confirmation2", 0}});

    // The result has a fraction, 12.5, which would be lost if it passed through an integer. Both
    // dates are given and lie about six weeks apart, so swapping them would show.
    row("IndividualTestResults",
        {{"IndividualTestID", 911},
         {"Individual", 10013},
         {"Test", 701},
         {"TestDate", QStringLiteral("2019-03-01 00:00:00")},
         {"DateResultReceived", QStringLiteral("2019-04-15 00:00:00")},
         {"TestResult", 12.5},
         {"ResultPlusMinus", -1},
         {"Description", QStringLiteral("c.68_69del")}});
    // A result of 0.0 is a stored value and must not be taken for a missing one.
    // DateResultReceived is left out, and the individual is the hidden proband, so results of
    // someone not drawn are covered too.
    row("IndividualTestResults",
        {{"IndividualTestID", 912},
         {"Individual", 10016},
         {"Test", 702},
         {"TestDate", QStringLiteral("2020-01-10 00:00:00")},
         {"TestResult", 0.0},
         {"ResultPlusMinus", 0},
         {"Description", QStringLiteral("Normal")}});

    // Each allele slot has its own colour and origin under the same number. The unused slots three
    // and four are written as zeros here, whereas the next row leaves them out.
    row("IndAlleles",
        {{"IndividualID", 10011},
         {"MarkerID", 601},
         {"Allele1", 3},
         {"Allele2", 5},
         {"Allele3", 0},
         {"Allele4", 0},
         {"Colour1", 255},
         {"Colour2", 65280},
         {"Colour3", 0},
         {"Colour4", 0},
         {"Origin1", 1},
         {"Origin2", 2},
         {"Origin3", 0},
         {"Origin4", 0}});
    // Both alleles are 1, and each is stored in its own slot with its own origin. No colours are
    // given, unlike the row before.
    row("IndAlleles",
        {{"IndividualID", 10011},
         {"MarkerID", 602},
         {"Allele1", 1},
         {"Allele2", 1},
         {"Origin1", 15},
         {"Origin2", 135}});
    // On the bar marker -2 the alleles are zero and the two colours carry the information, so a
    // reader that skips rows with zero alleles would lose the bar.
    row("IndAlleles",
        {{"IndividualID", 10013},
         {"MarkerID", -2},
         {"Allele1", 0},
         {"Allele2", 0},
         {"Colour1", 16711680},
         {"Colour2", 255}});

    // Risk rows: one for the mother, two for the daughter (neither is read).
    row("CalcRiskInfo",
        {{"RiskInfoID", 921},
         {"IndividualsID", 10012},
         {"BRCAGeneTest", 1},
         {"BRCAGeneTestResult", 2},
         {"ER", 1},
         {"PR", 2},
         {"HER2", 1 + 1024 * 3},
         {"CK14", 1},
         {"CK56", 2},
         {"CDKN2A", 1},
         {"Oophorectomy", -1},
         {"OophorectomyAge", 48},
         {"MLH1", 1},
         {"MSH2", 2},
         {"MSH6", 1},
         {"MSI", 2},
         {"CRClocation", 1},
         {"ExtraColonic", -1},
         {"MenarcheAge", 12},
         {"MenopauseStatus", 2},
         {"MenopauseAge", 50},
         {"Hyperplasia", -2},
         {"Atypical", -1},
         {"LCIS", 0},
         {"HRTUse", 1},
         {"HRTLength", 5},
         {"HRTType", 2},
         {"HRTAgo", 3},
         {"Height", 1.65},
         {"Weight", 61.5}});
    // The two rows for individual 10013 differ in ER, 1 against 2, so a reader that took either of
    // them would give itself away by the value.
    row("CalcRiskInfo", {{"RiskInfoID", 922}, {"IndividualsID", 10013}, {"ER", 1}});
    row("CalcRiskInfo", {{"RiskInfoID", 923}, {"IndividualsID", 10013}, {"ER", 2}});

    // Spouse1 is the woman and Spouse2 the man, both by internal id, unlike the parent places in
    // Individuals. They are the parents of individuals 10, 11 and 12. The comment ends in "||255",
    // a text followed by its colour suffix.
    row("Relationships",
        {{"RelationshipID", 931},
         {"pedigreeID", kShowcaseID},
         {"relationshipType", 0},
         {"Spouse1", 10012},
         {"Spouse2", 10011},
         {"MarriageType", 1},
         {"XShift", 5},
         {"YShift", -3},
         {"PRSRelID", 77},
         {"NoIssue", 0},
         {"Informal", 0},
         {"Consanguineous", -1},
         {"NoIssueReason", QStringLiteral("")},
         {"UserMarriageID", QStringLiteral("First marriage")},
         {"Comments", QStringLiteral("Met at school||255")}});
    // What follows the bars in "a||b" is no number, so it is not a colour and the whole text is
    // the comment. NoIssue is set with a reason of its own, and PRSRelID is NULL where the first
    // couple has 77.
    row("Relationships",
        {{"RelationshipID", 932},
         {"pedigreeID", kShowcaseID},
         {"relationshipType", 0},
         {"Spouse1", 10013},
         {"Spouse2", 10017},
         {"MarriageType", 10001},
         {"NoIssue", -1},
         {"Informal", -1},
         {"Consanguineous", 0},
         {"NoIssueReason", QStringLiteral("By choice")},
         {"PRSRelID", null},
         {"Comments", QStringLiteral("a||b")}});
    // The bars occur twice in the comment. Split at the last pair it gives the text "Note||with
    // bars" and the colour 16711680; split at the first, the rest would be "with bars||16711680",
    // which is no number.
    row("Relationships",
        {{"RelationshipID", 933},
         {"pedigreeID", kShowcaseID},
         {"relationshipType", 6},
         {"Spouse1", 10015},
         {"Spouse2", 10014},
         {"MarriageType", 2},
         {"NoIssue", 0},
         {"Comments", QStringLiteral("Note||with bars||16711680")}});

    // The frame runs from 100,50 to 300,120, and pX and pY repeat its first corner. The lock names
    // individual 10011 by internal id, with an offset of 20 and -10.
    row("PedigreeObjects",
        {{"ObjectID", 941},
         {"PedigreeID", kShowcaseID},
         {"objectType", 2},
         {"x0", 100},
         {"y0", 50},
         {"x1", 300},
         {"y1", 120},
         {"pX", 100},
         {"pY", 50},
         {"lockToSymbol", 10011},
         {"lockXDev", 20},
         {"lockYDev", -10},
         {"content", rtf("Seen in clinic")}});
    // The empty annotation: its content is an empty string, not NULL, and its frame is all zeros
    // although pX and pY give a position. The lock columns are left out, so the loader also meets
    // them without a value from the fixture.
    row("PedigreeObjects",
        {{"ObjectID", 942},
         {"PedigreeID", kShowcaseID},
         {"objectType", 2},
         {"x0", 0},
         {"y0", 0},
         {"x1", 0},
         {"y1", 0},
         {"pX", 400},
         {"pY", 60},
         {"content", QStringLiteral("")}});
    // The marker box. Its content is NULL, and the lock is written out as -1 for no symbol, where
    // the annotation above leaves the column away.
    row("PedigreeObjects",
        {{"ObjectID", 943},
         {"PedigreeID", kShowcaseID},
         {"objectType", 4},
         {"x0", 500},
         {"y0", 10},
         {"x1", 620},
         {"y1", 90},
         {"pX", 500},
         {"pY", 10},
         {"lockToSymbol", -1},
         {"lockXDev", 0},
         {"lockYDev", 0},
         {"content", null}});
    // Has the same objectType 4 as the marker box, so the type alone does not tell them apart.
    // This one has text, and values such as 5000000 in pY are not positions like those of the box.
    // Treating it as a second box would place it far off the drawing.
    row("PedigreeObjects",
        {{"ObjectID", 944},
         {"PedigreeID", kShowcaseID},
         {"objectType", 4},
         {"x0", 1500},
         {"x1", 43831},
         {"pY", 5000000},
         {"content", QStringLiteral("Manchester--Score 15\r\nBRCA1 8\r\n")}});

    row("PedigreeManifestations",
        {{"PedigreeID", kShowcaseID}, {"ManifestationID", 501}, {"colour", 255}, {"Pattern", 0}});
    // Colour and pattern differ from the reference row of manifestation 502, while those of 501
    // agree with theirs. The pedigree's own values can thus be seen to apply.
    row("PedigreeManifestations",
        {{"PedigreeID", kShowcaseID}, {"ManifestationID", 502}, {"colour", 32768}, {"Pattern", 4}});

    // Symbols 3 and 24 are the ones individuals of this pedigree carry, so their meanings can be
    // followed from the person to the text.
    row("SymbolMeanings",
        {{"SymbolID", 3},
         {"PedigreeID", kShowcaseID},
         {"SymbolMeaning", QStringLiteral("Colonoscopy")}});
    // An empty meaning on a symbol that no individual here carries: the row exists but has no text
    // to show.
    row("SymbolMeanings",
        {{"SymbolID", 6}, {"PedigreeID", kShowcaseID}, {"SymbolMeaning", QStringLiteral("")}});
    row("SymbolMeanings",
        {{"SymbolID", 24},
         {"PedigreeID", kShowcaseID},
         {"SymbolMeaning", QStringLiteral("Affected by report")}});

    // ---- "A-17": a number that is no number, values out of bounds ----
    row("Pedigrees",
        {{"PedigreeID", kNumbersID},
         {"UserPedigreeID", QStringLiteral("A-17")},
         {"PedigreeName", QStringLiteral("Numbers")},
         {"Author", QStringLiteral("nobody")},
         {"Comments", QStringLiteral("Plain comment \u00ac[ without end")},
         {"manifestationsBoxLeft", 6000},
         {"manifestationsBoxTop", -1},
         {"pedigreeTop", 0},
         {"IsInUse", 0},
         {"LockedBy", QStringLiteral("nil")},
         {"CheckedOut", 0}});
    // Gives little more than the keys, so the rest of the individual comes from the schema's
    // defaults or NULL. IDNum 1 occurs in other families too; it identifies someone only together
    // with the pedigree.
    row("Individuals",
        {{"InternalIndividualID", 10021},
         {"PedigreeID", kNumbersID},
         {"IDNum", QStringLiteral("1")},
         {"Visible", -1}});

    // ---- "99": the highest numeric number ----
    row("Pedigrees",
        {{"PedigreeID", kHighestID},
         {"UserPedigreeID", QStringLiteral("99")},
         {"PedigreeName", QStringLiteral("Highest")},
         {"IsInUse", 0},
         {"LockedBy", QStringLiteral("nil")},
         {"CheckedOut", 0}});
    // One individual is enough here, since the family exists for its number: 99 is above 10, and
    // "A-17" and the template names do not count as numbers.
    row("Individuals",
        {{"InternalIndividualID", 10031},
         {"PedigreeID", kHighestID},
         {"IDNum", QStringLiteral("1")},
         {"Visible", -1}});

    // ---- Templates ----
    row("Pedigrees",
        {{"PedigreeID", kTemplateID},
         {"UserPedigreeID", QStringLiteral("Template_Breast")},
         {"PedigreeName", QStringLiteral("Breast template")},
         {"IsInUse", 0},
         {"LockedBy", QStringLiteral("nil")},
         {"CheckedOut", 0}});
    // Of the template's two individuals only this one is a proband, so a copy of the template can
    // be checked for keeping the mark on the right person.
    row("Individuals",
        {{"InternalIndividualID", 10041},
         {"PedigreeID", kTemplateID},
         {"IDNum", QStringLiteral("1")},
         {"Visible", -1},
         {"Proband", 1}});
    row("Individuals",
        {{"InternalIndividualID", 10042},
         {"PedigreeID", kTemplateID},
         {"IDNum", QStringLiteral("2")},
         {"Visible", -1}});
    // In an SQL LIKE pattern the underscore stands for any one character, so 'Template_%' matches
    // "TemplateX" as well unless the underscore is escaped. The family has no individuals, as its
    // name is all that is tested.
    row("Pedigrees",
        {{"PedigreeID", kNotTemplateID},
         {"UserPedigreeID", QStringLiteral("TemplateX")},
         {"PedigreeName", QStringLiteral("Not a template")},
         {"IsInUse", 0},
         {"LockedBy", QStringLiteral("nil")},
         {"CheckedOut", 0}});
    // True means that all inserts and both DELETE steps succeeded. The error text is set by the
    // insert helper alone, so a failing DELETE returns false and leaves it untouched.
    return ok;
}

/** The showcase's individual numbers in the order of the clause, joined by ","; empty on failure.
 */
inline QString showcaseNumbers(const QSqlDatabase &db, const QString &orderBy)
{
    // The clause becomes part of the statement, as an ordering cannot be bound. It is put in last,
    // so a percent sign in it is not taken for a place mark. Sorting IDNum as text gives
    // "1,10,11,12,2,20,3", sorting it as a number "1,2,3,10,11,12,20".
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT IDNum FROM Individuals WHERE PedigreeID = %1 ORDER BY %2")
                    .arg(kShowcaseID)
                    .arg(orderBy)))
        return QString();
    // Hidden individuals are included, as the query does not look at Visible; the loaded showcase
    // gives seven numbers.
    QStringList numbers;
    while (q.next())
        numbers << q.value(0).toString();
    return numbers.join(QLatin1Char(','));
}

/**
 * The columns of the tables the loader reads that hold no value in any row:
 * "Table.Column" each; empty when the fixtures cover them all.
 */
inline QStringList uncoveredColumns(const QSqlDatabase &db)
{
    // Only tables listed here are checked. Users, ManifestationAnalyses and InformationSources get
    // rows above but are not in the list. A table the loader starts to read has to be added by
    // hand.
    static const char *const kTables[] = {"Pedigrees",
                                          "PedigreeUpdates",
                                          "PedigreeSources",
                                          "Individuals",
                                          "IndividualManifestations",
                                          "individualSymbols",
                                          "IndividualTestResults",
                                          "IndAlleles",
                                          "CalcRiskInfo",
                                          "Relationships",
                                          "PedigreeObjects",
                                          "PedigreeManifestations",
                                          "SymbolMeanings",
                                          "Manifestations",
                                          "GeneticMarkers",
                                          "Tests",
                                          "TestKinds"};
    // Written by the version upgrade only and read by nobody.
    static const char *const kNotRead[] = {"IndividualManifestations.DateOfDiagnosis2",
                                           "IndividualManifestations.DateOfDiagnosis3"};
    QStringList out;
    for (const char *table : kTables) {
        // The columns come from the live database, so a column new in the schema is reported until
        // some row fills it. A table the database does not know gives an empty record and adds
        // nothing to the result.
        const QSqlRecord record = db.record(QString::fromLatin1(table));
        for (int i = 0; i < record.count(); ++i) {
            // Built in the same "Table.Column" form as the exceptions. The comparison is
            // case-sensitive, so an exception must be spelled as the table list and the schema
            // spell it.
            const QString name =
                QString::fromLatin1(table) + QLatin1Char('.') + record.fieldName(i);
            bool skipped = false;
            for (const char *notRead : kNotRead)
                skipped = skipped || name == QLatin1String(notRead);
            if (skipped)
                continue;
            QSqlQuery q(db);
            // Counts anything that is not NULL, so a zero or an empty string covers a column, and
            // one row in any family is enough. Rows a new database brought with it count as well.
            q.exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IS NOT NULL")
                       .arg(QString::fromLatin1(table), record.fieldName(i)));
            // After a query that failed, next() returns false, so a column that could not be
            // counted is reported and not passed over.
            if (!q.next() || q.value(0).toInt() == 0)
                out << name;
        }
    }
    return out;
}

} // namespace fixtures
