/*
 * Runs a table of SQL statements against an open connection and judges them by comparing complete
 * text pictures of the database. The caller prepares the fixture families and calls
 * addRowsBesideTheFamily once; expectTheRuleOfTheTable then opens a check-point for each entry of
 * ruleCases, runs the statement and compares the pictures from before, inside and after. What the
 * user was told is read from the scripted presenter, whose messages are shared by the whole
 * program. expectReadsRunInsideACheckPoint does the same for the statements in kReads, in a single
 * check-point. Both end their check-points with a rollback, so the stored rows must be the same
 * afterwards.
 */
#pragma once

// The rule of a check-point at the connection, as one table run on either engine: while the
// family "10" (fixtures::kShowcaseID) is check-pointed, the writes of its own rows on every
// table that holds them, of the rows of an individual made or deleted in the check-point, and of
// new list rows (and later changes of those) go in; the writes of another family's rows, of list
// rows that existed before, of the installation's rows, and statements the connection cannot
// read are refused before any row changes, told once. Each case is a check-point of its own,
// cleared afterwards; every table is read on the connection inside it and on a second connection
// (another workstation), which sees nothing of it.

#include "TFixtureFamilies.h"
#include "TScriptedPresenter.h"
#include "database/uConnectionTransaction.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uMessageDialog.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace checkpointrule {

using fixtures::kNumbersID;
using fixtures::kShowcaseID;

/** Every row of every table, table by table, each table's rows sorted. */
inline std::string tablesOf(const QSqlDatabase &db)
{
    // The result is one text, so two states can be compared with a single ==, and a failure prints
    // where they differ. A table appears as "== tests" followed by its rows, with the cells
    // divided by bars.
    std::string text;
    QStringList names = db.tables(QSql::Tables);
    // Engines may list tables in different orders and letter cases. Sorting without regard to
    // case, with the names lowered in the headings, keeps the picture steady.
    names.sort(Qt::CaseInsensitive);
    for (const QString &table : std::as_const(names)) {
        QSqlQuery query(db);
        // Escaped by the driver, because the quoting of names differs between the engines.
        EXPECT_TRUE(query.exec(QStringLiteral("SELECT * FROM ")
                               + db.driver()->escapeIdentifier(table, QSqlDriver::TableName)))
            << table.toStdString();
        QStringList rows;
        while (query.next()) {
            QStringList cells;
            // Null is spelled out, since toString() would turn both a null and an empty text into
            // nothing and a change from one to the other would go unseen.
            for (int i = 0; i < query.record().count(); ++i)
                cells << (query.isNull(i) ? QStringLiteral("NULL") : query.value(i).toString());
            rows << cells.join(QLatin1Char('|'));
        }
        // A SELECT without ORDER BY promises no order, so the same rows could otherwise come back
        // in a different sequence and look like a change.
        rows.sort();
        text += "== " + table.toLower().toStdString() + "\n"
                + rows.join(QLatin1Char('\n')).toStdString() + "\n";
    }
    return text;
}

/** Every table as a second connection to the same database reads it. */
inline std::string tablesElsewhere(const QSqlDatabase &db)
{
    const QString name = QStringLiteral("checkPointRuleElsewhere");
    std::string tables;
    {
        // The clone has the same settings but is a connection of its own, so it stands outside the
        // check-point's transaction and sees what has been committed.
        QSqlDatabase other = QSqlDatabase::cloneDatabase(db, name);
        EXPECT_TRUE(other.open());
        // Read inside the inner block, so that the handle is gone when removeDatabase is called;
        // Qt warns about a connection that is still in use at that point.
        tables = tablesOf(other);
    }
    QSqlDatabase::removeDatabase(name);
    return tables;
}

/**
 * Rows of family "A-17" (fixtures::kNumbersID, its individual 10021) below the family, beside
 * those of "10", and an ethnicity, so that a write can touch another family's rows on each kind
 * of table and a list row that the check-point did not make.
 */
inline ::testing::AssertionResult addRowsBesideTheFamily(QSqlDatabase &db)
{
    QString error;
    // The chain stops at the first insert that fails, so the error text belongs to that one.
    // Several of these rows are targets in ruleCases: couple 939, test result 919 and ethnicity
    // 551 must each be refused. The colour row for disease 501 and the allele of marker 601 have
    // another purpose: they make a statement that names just the disease or the marker reach
    // beyond the family "10".
    const bool ok =
        fixtures::insertRow(
            db,
            "PedigreeManifestations",
            {{"PedigreeID", kNumbersID}, {"ManifestationID", 501}, {"colour", 1}, {"Pattern", 0}},
            &error)
        && fixtures::insertRow(db,
                               "Relationships",
                               {{"RelationshipID", 939},
                                {"pedigreeID", kNumbersID},
                                {"Spouse1", 10021},
                                {"Spouse2", -1}},
                               &error)
        && fixtures::insertRow(
            db,
            "IndividualTestResults",
            {{"IndividualTestID", 919}, {"Individual", 10021}, {"Test", 701}, {"TestResult", 0.0}},
            &error)
        && fixtures::insertRow(
            db, "IndAlleles", {{"IndividualID", 10021}, {"MarkerID", 601}, {"Allele1", 4}}, &error)
        && fixtures::insertRow(
            db,
            "Ethnicities",
            {{"EthnicitiesID", 551}, {"EthnicityDescription", QStringLiteral("Scots")}},
            &error);
    if (ok)
        return ::testing::AssertionSuccess();
    // The database's error is carried along, so a test that asserts this result shows why the rows
    // could not be added.
    return ::testing::AssertionFailure() << error.toStdString();
}

// A statement with the values for its places, in the order in which the places occur. Both
// spellings are used in the cases, :param0 and ?, so the rule is tried on either.
struct TStatement
{
    const char *sql;
    // The empty default lets a statement without places be written as its text alone.
    QVariantList values = {};
};

// Selects the checks that expectTheRuleOfTheTable makes after the statement has run. Refused and
// failed both leave the rows alone; they differ in whether the user gets a message and in whose
// error comes back.
enum class eOutcome {
    admitted, // it runs inside the check-point
    refused,  // refused before it runs, told once
    failed    // the rows it would touch could not be read: the database's error, not a refusal
};

// A complete scene for one check-point: what happened earlier in it, the statement on trial and
// how that must end. Cases do not build on each other, because the rows of one are rolled back
// before the next begins.
struct TRuleCase
{
    // Shown by SCOPED_TRACE with any failure, so it is the way to find the case in the table.
    const char *name;
    // Needed because the rule depends on what the check-point has already done. Results of
    // individual 10013 may still be deleted after 10013 itself, when no row is left to name the
    // family. An allele may be added for individual 20001, who exists only inside the check-point.
    // These statements pass through the same connection and must be admitted themselves.
    std::vector<TStatement> before; // run first, inside the check-point, and admitted
    // For an admitted case it has to change something that is really there: an UPDATE that sets
    // the value already stored, or a DELETE that finds no row, succeeds without changing the
    // picture and fails the check.
    TStatement statement;
    eOutcome outcome;
};

// Shared by the case that adds an individual and the case that needs one made beforehand; its text
// also serves with kNumbersID in place of the family, which must be refused. The id 20001 can be
// used again and again because every check-point is rolled back. Both parents are -1.
inline const TStatement kNewIndividual{
    "INSERT INTO Individuals (InternalIndividualID, PedigreeID, IDNum, DadID, MumID) VALUES "
    "(:param0, :param1, :param2, -1, -1);",
    {20001, kShowcaseID, QStringLiteral("20001")}};
// Its id 552 is the counterpart of 551, which addRowsBesideTheFamily stores before any
// check-point. The same kind of change is admitted for 552 after this insert and refused for 551,
// so the difference must come from when the row was made and not from its table.
inline const TStatement kNewEthnicity{
    "INSERT INTO Ethnicities (EthnicitiesID, EthnicityDescription, Provenance, ExternalCode) "
    "VALUES (?, ?, ?, ?)",
    {552, QStringLiteral("White British"), QStringLiteral("NHS"), QStringLiteral("A")}};

// The groups go from the family's own rows, through rows that belong to it by way of an
// individual, to list rows, other families, the installation and statements that cannot be told.
// When a table or a kind of write is added, it wants a case on the admitted side and one on the
// refused side. Symbol names show why: a new one goes in, but a later change is refused even for
// number 40, which the same check-point made, while an ethnicity made there may be changed and
// deleted.
inline std::vector<TRuleCase> ruleCases()
{
    using O = eOutcome;
    // An invalid QVariant is bound as SQL null. It stands for the date of a new source and the
    // description of a new test.
    const QVariant none;
    // One foreign row is enough to refuse a statement: a surname set for 10011 passes, for 10021
    // it is refused, and for both together it is refused as a whole. The owner counts both before
    // and after: result 911 belongs to the family, yet giving it to individual 10021 is refused.
    // The family must also be readable from the statement: 1000 + 1 equals 1001 and is refused all
    // the same, while a plain 1001 or a bound text of that number is admitted. A WHERE clause may
    // be freer, as a subquery on the family's individuals passes.
    return {
        // The family's own rows.
        {"the family's own row",
         {},
         {"UPDATE Pedigrees SET PedigreeName = :param0 WHERE PedigreeID = :param1",
          {QStringLiteral("Renamed"), kShowcaseID}},
         O::admitted},
        {"a new individual of the family", {}, kNewIndividual, O::admitted},
        {"an individual of the family",
         {},
         {"UPDATE individuals SET Surname=:param0 WHERE InternalIndividualID=10011;",
          {QStringLiteral("Other")}},
         O::admitted},
        {"an individual of the family deleted",
         {},
         {"DELETE FROM Individuals WHERE InternalIndividualID = ?", {10017}},
         O::admitted},
        {"the places of several individuals in one statement",
         {},
         {"UPDATE individuals SET pX = CASE InternalIndividualID WHEN 10011 THEN 5 WHEN 10012 "
          "THEN 6 END, pY = CASE InternalIndividualID WHEN 10011 THEN 7 WHEN 10012 THEN 8 END "
          "WHERE InternalIndividualID IN (10011, 10012);"},
         O::admitted},
        {"a new couple of the family",
         {},
         {"INSERT INTO Relationships (RelationshipID, pedigreeID, Spouse1, Spouse2) VALUES "
          "(:param0, :param1, :param2, :param3)",
          {938, kShowcaseID, 10015, 10016}},
         O::admitted},
        {"a couple of the family",
         {},
         {"UPDATE Relationships SET Spouse1=:param0, Spouse2=:param1 WHERE RelationshipID=:param2;",
          {10011, 10012, 931}},
         O::admitted},
        {"every couple of the family deleted",
         {},
         {"DELETE FROM Relationships WHERE PedigreeID=:param0;", {kShowcaseID}},
         O::admitted},
        {"a new note",
         {},
         {"INSERT INTO PedigreeObjects (ObjectID, PedigreeID, objectType, x0, x1, py, content) "
          "VALUES(:param0, :param1, 4, :param2, :param3, :param4, :param5);",
          {949, kShowcaseID, 1, 2, 3, QStringLiteral("A note")}},
         O::admitted},
        {"a note stored again, naming its family",
         {},
         {"UPDATE pedigreeObjects SET pedigreeID=1001, objectType=2, x0=10 WHERE ObjectID=941"},
         O::admitted},
        {"a note deleted",
         {},
         {"DELETE FROM PedigreeObjects WHERE ObjectID=:param0 AND PedigreeID=:param1;",
          {941, kShowcaseID}},
         O::admitted},
        {"a new source of the family",
         {},
         {"INSERT INTO PedigreeSources (PedigreeSourceID, PedigreeID, UpdateDate, SourceKind, "
          "SourceID, OtherSourceID, Comment) VALUES (:param0, :param1, :param2, :param3, :param4, "
          "0, :param5);",
          {818, kShowcaseID, none, 1, 821, QStringLiteral("From the clinic")}},
         O::admitted},
        {"a source of the family deleted",
         {},
         {"DELETE FROM PedigreeSources WHERE PedigreeSourceID=:param0;", {811}},
         O::admitted},
        {"an update of the family, its keys bound as texts",
         {},
         {"INSERT INTO PedigreeUpdates (PedigreeupdateID, PedigreeID, PedigreeUpdateDate, "
          "UpdateUserName) VALUES (:param0, :param1, :param2, :param3);",
          {QStringLiteral("803"),
           QString::number(kShowcaseID),
           QStringLiteral("2026-03-14 09:30:00"),
           QStringLiteral("adm1")}},
         O::admitted},
        {"a disease's colour in the family",
         {},
         {"UPDATE PedigreeManifestations SET Colour=:param0 WHERE (ManifestationID=:param1) AND "
          "(PedigreeID=:param2);",
          {99, 501, kShowcaseID}},
         O::admitted},
        {"a new symbol meaning",
         {},
         {"INSERT INTO SymbolMeanings(SymbolID, PedigreeID, SymbolMeaning) VALUES(:param0, "
          ":param1, :param2);",
          {9, kShowcaseID, QStringLiteral("Carrier")}},
         O::admitted},
        {"a symbol meaning",
         {},
         {"UPDATE SymbolMeanings SET SymbolMeaning=:param0 WHERE PedigreeID=:param1 AND "
          "SymbolID=:param2;",
          {QStringLiteral("Screened"), kShowcaseID, 6}},
         O::admitted},
        {"a new snapshot",
         {},
         {"INSERT INTO pedigreeSnapshots (pedigreeSnapshotID, userID, pedigreeID, Comment) VALUES "
          "(?, ?, ?, ?)",
          {961, QStringLiteral("adm1"), kShowcaseID, QStringLiteral("Before")}},
         O::admitted},
        // Through an individual of the family.
        {"a new diagnosis",
         {},
         {"INSERT INTO IndividualManifestations (IndividualManiestationsfID, "
          "InternalIndividualID, ManifestationID, AgeOfOnset1) VALUES (?, ?, ?, ?)",
          {909, 10011, 502, 40}},
         O::admitted},
        {"every diagnosis of the family deleted",
         {},
         {"DELETE FROM IndividualManifestations WHERE InternalIndividualID IN (SELECT "
          "InternalIndividualID FROM Individuals WHERE PedigreeID = 1001);"},
         O::admitted},
        {"a new decoration",
         {},
         {"INSERT INTO individualSymbols (IndividualID, SymbolID, AgeOfOnset1, AgeOfOnset2, "
          "Confirmation1, Confirmation2) VALUES (:param0, :param1, :param2, :param3, :param4, "
          ":param5);",
          {10012, 3, 0, 0, 0, 0}},
         O::admitted},
        {"a decoration deleted",
         {},
         {"DELETE FROM individualSymbols WHERE (IndividualID=10011) AND (SymbolID=3);"},
         O::admitted},
        {"a test result",
         {},
         {"UPDATE IndividualTestResults SET TestResult = :param0 WHERE IndividualTestID = "
          ":param1;",
          {1, 911}},
         O::admitted},
        {"alleles of two markers in one statement",
         {},
         {"INSERT INTO IndAlleles (IndividualID, MarkerID, Allele1, Allele2) VALUES (10012, 601, "
          "1, 2), (10012, 602, 3, 4);"},
         O::admitted},
        {"a haplotype bar's colours",
         {},
         {"UPDATE IndAlleles SET Colour1 = :param0, Colour2 = :param1 WHERE (MarkerID=-2) AND "
          "(IndividualID=:param2);",
          {5, 6, 10013}},
         O::admitted},
        {"new risk details",
         {},
         {"INSERT INTO CalcRiskInfo (RiskInfoID, IndividualsID, ER) VALUES (929, 10011, 3)"},
         O::admitted},
        {"a result of an individual deleted in the check-point",
         {{"DELETE FROM Individuals WHERE InternalIndividualID = 10013"}},
         {"DELETE FROM IndividualTestResults WHERE Individual = :param0", {10013}},
         O::admitted},
        {"an allele of an individual made in the check-point",
         {kNewIndividual},
         {"INSERT INTO IndAlleles (IndividualID, MarkerID, Allele1) VALUES (:param0, :param1, "
          ":param2)",
          {20001, 601, 3}},
         O::admitted},
        // New list rows that an edit of the family needs, and later changes of them.
        {"a new disease",
         {},
         {"INSERT INTO Manifestations (Name, ManifestationID, Colour) VALUES (?, ?, ?)",
          {QStringLiteral("Lynch syndrome"), 509, 255}},
         O::admitted},
        {"a new test",
         {},
         {"INSERT INTO Tests (TestID, Name, TestKind, Description, Sensitivity, Specificity) "
          "VALUES (:param0, :param1, :param2, :param3, :param4, :param5);",
          {709, QStringLiteral("MLH1 screen"), 1, none, 0.9, 0.9}},
         O::admitted},
        {"a new ethnicity", {}, kNewEthnicity, O::admitted},
        {"a new marker",
         {},
         {"INSERT INTO GeneticMarkers (MarkerID, MarkerName, NumAlleles, Provenance, Chromosome, "
          "Rank) VALUES (:param0, :param1, :param2, :param3, :param4, :param5);",
          {609,
           QStringLiteral("D2S123"),
           QStringLiteral("10"),
           QString(),
           QStringLiteral("2"),
           QStringLiteral("1")}},
         O::admitted},
        {"a new symbol name",
         {},
         {"INSERT INTO SymbolNames (SymbolID, SymbolName) VALUES(:param0, :param1);",
          {40, QStringLiteral("Mark 40")}},
         O::admitted},
        {"a name an import matched",
         {},
         {"INSERT INTO DataLookUp (InputValue, ValueID, TableValue, TableName) VALUES (?, ?, ?, ?)",
          {QStringLiteral("W Brit"),
           552,
           QStringLiteral("White British"),
           QStringLiteral("Ethnicities")}},
         O::admitted},
        {"a new information source",
         {},
         {"INSERT INTO InformationSources (InformationSourceID, Name) VALUES (829, :param0);",
          {QStringLiteral("Family doctor")}},
         O::admitted},
        {"an ethnicity made in the check-point",
         {kNewEthnicity},
         {"UPDATE Ethnicities SET EthnicityDescription = ?, Provenance = ?, ExternalCode = ? "
          "WHERE EthnicitiesID = ?",
          {QStringLiteral("British"), QStringLiteral("NHS"), QStringLiteral("B"), 552}},
         O::admitted},
        {"an ethnicity made in the check-point taken out again",
         {kNewEthnicity},
         {"DELETE FROM Ethnicities WHERE EthnicitiesID = :param0;", {552}},
         O::admitted},
        // Another family's rows.
        {"another family's row",
         {},
         {"UPDATE Pedigrees SET PedigreeName = :param0 WHERE PedigreeID = :param1",
          {QStringLiteral("Renamed"), kNumbersID}},
         O::refused},
        {"a new family",
         {},
         {"INSERT INTO Pedigrees (PedigreeID, UserPedigreeID, LockedBy, GroupMembership) "
          "VALUES(1009, :param0, 'nil', 0)",
          {QStringLiteral("CP-NEW")}},
         O::refused},
        {"another family's individual",
         {},
         {"UPDATE Individuals SET Surname = ? WHERE InternalIndividualID = ?",
          {QStringLiteral("Other"), 10021}},
         O::refused},
        {"an individual given to another family",
         {},
         {"UPDATE Individuals SET PedigreeID = :param0 WHERE InternalIndividualID = :param1",
          {kNumbersID, 10011}},
         O::refused},
        {"a new individual of another family",
         {},
         {kNewIndividual.sql, {20001, kNumbersID, QStringLiteral("20001")}},
         O::refused},
        {"a new individual of no family",
         {},
         {"INSERT INTO Individuals (InternalIndividualID, IDNum) VALUES (20001, '20001')"},
         O::refused},
        {"individuals of both families in one statement",
         {},
         {"UPDATE Individuals SET Surname = 'Other' WHERE InternalIndividualID IN (10011, "
          "10021)"},
         O::refused},
        {"another family's couple",
         {},
         {"UPDATE Relationships SET Informal = -1 WHERE RelationshipID = 939"},
         O::refused},
        {"a disease's colour in every family",
         {},
         {"UPDATE PedigreeManifestations SET Colour=:param0 WHERE ManifestationID=:param1;",
          {7, 501}},
         O::refused},
        {"a result of another family's individual",
         {},
         {"UPDATE IndividualTestResults SET TestResult = 1 WHERE IndividualTestID = 919"},
         O::refused},
        {"a new result of another family's individual",
         {},
         {"INSERT INTO IndividualTestResults (IndividualTestID, Individual, Test) VALUES (918, "
          "10021, 701)"},
         O::refused},
        {"a result given to another family's individual",
         {},
         {"UPDATE IndividualTestResults SET Individual = 10021 WHERE IndividualTestID = 911"},
         O::refused},
        {"every allele of a marker",
         {},
         {"DELETE FROM IndAlleles WHERE MarkerID = 601"},
         O::refused},
        // List rows that existed before the check-point.
        {"a disease that existed before",
         {},
         {"UPDATE Manifestations SET Colour=:param0 WHERE Name=:param1;",
          {9, QStringLiteral("Breast cancer")}},
         O::refused},
        {"a test that existed before, deleted",
         {},
         {"DELETE FROM Tests WHERE TestID = :param0;", {702}},
         O::refused},
        {"an ethnicity that existed before",
         {},
         {"UPDATE Ethnicities SET ExternalCode = 'X' WHERE EthnicitiesID = 551"},
         O::refused},
        {"a marker that existed before",
         {},
         {"UPDATE GeneticMarkers SET Rank = 3 WHERE MarkerID = 601"},
         O::refused},
        {"a symbol name, which no key tells apart from one made in the check-point",
         {{"INSERT INTO SymbolNames (SymbolID, SymbolName) VALUES(40, 'Mark 40');"}},
         {"UPDATE SymbolNames SET analysisTag = ? WHERE SymbolID = ?;", {2, 40}},
         O::refused},
        // The installation's and the user's rows.
        {"a user's password",
         {},
         {"UPDATE Users SET Password = :param0 WHERE UserID = :param1",
          {QStringLiteral("hash"), QStringLiteral("ed2")}},
         O::refused},
        {"a saved query",
         {},
         {"INSERT INTO UserQueries (QueryID, UserID, QueryName) VALUES (:param0, :param1, "
          ":param2);",
          {1, QStringLiteral("ed2"), QStringLiteral("Families")}},
         O::refused},
        {"the close options",
         {},
         {"UPDATE DatabaseInformation SET OnCloseLocation = :param0", {QStringLiteral("/there")}},
         O::refused},
        {"a new set of symbols",
         {},
         {"INSERT INTO Symbols (ID, symbolType, Description) VALUES (:param0, :param1, :param2)",
          {77, 1, QStringLiteral("File")}},
         O::refused},
        {"a new test kind",
         {},
         {"INSERT INTO TestKinds (TestKindID, TestDescription) VALUES (:param0, :param1);",
          {5, QStringLiteral("Description")}},
         O::refused},
        {"a disease's analysis",
         {},
         {"INSERT INTO ManifestationAnalyses (ManifestationID, AnalysisID) VALUES (501, 3)"},
         O::refused},
        {"a marker set",
         {},
         {"INSERT INTO MarkerSets (MarkerSetID, Name, Description, Chromosome) VALUES(1, "
          ":param0, :param1, 17);",
          {QStringLiteral("Chromosome 17"), QString()}},
         O::refused},
        {"the session log written at once",
         {},
         {"UPDATE UserSessionLog SET Logoff = :param0 WHERE UserSessionID = 5",
          {QStringLiteral("2026-03-14 09:30:00")}},
         O::refused},
        // Statements whose rows the connection cannot tell.
        {"rows inserted from a read",
         {},
         {"INSERT INTO IndAlleles (IndividualID, MarkerID) SELECT InternalIndividualID, 602 FROM "
          "Individuals WHERE PedigreeID = 1001"},
         O::refused},
        {"a row inserted without its columns",
         {},
         {"INSERT INTO SymbolMeanings VALUES (9, 1001, 'Carrier')"},
         O::refused},
        {"a family named by an expression",
         {},
         {"INSERT INTO Individuals (InternalIndividualID, PedigreeID) VALUES (20001, 1000 + 1)"},
         O::refused},
        {"a family changed by an expression",
         {},
         {"UPDATE Individuals SET PedigreeID = PedigreeID + 1 WHERE InternalIndividualID = 10011"},
         O::refused},
        {"two statements in one",
         {},
         {"UPDATE Individuals SET Surname = 'Other' WHERE InternalIndividualID = 10011; DELETE "
          "FROM Users"},
         O::refused},
        {"values that do not fit the statement's places",
         {},
         {"UPDATE Individuals SET Surname = ? WHERE InternalIndividualID = ?",
          {QStringLiteral("Other")}},
         O::refused},
        {"a table named with its database",
         {},
         {"UPDATE other.Individuals SET Surname = 'Other' WHERE InternalIndividualID = 10011"},
         O::refused},
        {"a table the schema does not know",
         {},
         {"CREATE TABLE Extra (Value INTEGER)"},
         O::refused},
        {"a comment one engine runs", {}, {"/*! UPDATE Users SET Name = 'Other' */"}, O::refused},
        {"the transaction ended from inside", {}, {"COMMIT"}, O::refused},
        {"a setting the file keeps", {}, {"PRAGMA user_version = 7"}, O::refused},
        {"a condition the database cannot read",
         {},
         {"UPDATE Individuals SET Surname = 'Other' WHERE NoSuchColumn = 1"},
         O::failed},
    };
}

/**
 * Runs every case of the table on `connection`, open on a database with the fixture families
 * and the rows of addRowsBesideTheFamily, each in a check-point of the family "10" of its own.
 */
inline void expectTheRuleOfTheTable(TDataConnection &connection)
{
    const QSqlDatabase db = connection.database();
    // Taken once, before the first case, and compared after each one. A row that a case leaves
    // behind therefore fails that case and those that follow, so the first failure is the one to
    // look at.
    const std::string stored = tablesOf(db);
    TScriptedPresenter &ui = scriptedPresenter();
    for (const TRuleCase &c : ruleCases()) {
        SCOPED_TRACE(c.name);
        // The messages are counted for each case, so none from the case before may remain.
        ui.reset();
        // Fatal, since without a check-point the statement would be written to the database for
        // good and spoil the following cases.
        ASSERT_TRUE(connection.beginCheckPoint(kShowcaseID));
        // These must succeed for the case to mean anything; if one fails, the function stops and
        // prints its text.
        for (const TStatement &before : c.before)
            ASSERT_TRUE(connection.run(QString::fromUtf8(before.sql), before.values).ok())
                << before.sql;
        // Taken after the preparing statements, because a refused statement must keep their work.
        // In the case of symbol name 40 this picture already holds the new row, and the refused
        // update has to leave that row as it is.
        const std::string inside = tablesOf(db);
        // Just a refusal is expected to show a message, so the other two outcomes get no answer in
        // advance.
        if (c.outcome == eOutcome::refused)
            ui.answerMessage(mrOk);
        const TStatementResult result =
            connection.run(QString::fromUtf8(c.statement.sql), c.statement.values);
        switch (c.outcome) {
        case eOutcome::admitted:
            EXPECT_TRUE(result.ok()) << result.error.text().toStdString();
            EXPECT_TRUE(ui.messages.empty());
            // Success alone would also be reported for a statement that matches no row. A DELETE
            // of note 941 proves something only if that note was there.
            EXPECT_NE(tablesOf(db), inside) << "the statement changed nothing";
            break;
        case eOutcome::refused:
            EXPECT_FALSE(result.ok());
            // Fatal, because the next lines read messages[0].
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].title, QStringLiteral("Writing to the database"));
            EXPECT_EQ(ui.messages[0].instruction, checkPointRefusalText());
            // The caller gets the same text as the user, in the error of the result. text() puts
            // the driver's and the database's parts together, so blanks at the ends are left out
            // of the comparison.
            EXPECT_EQ(result.error.text().trimmed(), checkPointRefusalText());
            // No part of the statement may have taken effect. Where 10011 and 10021 are named
            // together, the family's own 10011 must be unchanged too.
            EXPECT_EQ(tablesOf(db), inside);
            break;
        case eOutcome::failed:
            EXPECT_FALSE(result.ok());
            EXPECT_TRUE(ui.messages.empty());
            // The column NoSuchColumn makes the search for the affected rows fail. The database's
            // own error has to come through, since the refusal text would send the reader looking
            // for a wrong family and not for a wrong column.
            EXPECT_FALSE(result.error.text().contains(checkPointRefusalText()));
            EXPECT_EQ(tablesOf(db), inside);
            break;
        }
        // Holds for all three outcomes: neither a refusal nor an error ends the check-point, and a
        // COMMIT sent as a statement must not end it either.
        EXPECT_TRUE(connection.checkPointOpen());
        // Compared with the stored picture and not the inside one, so a statement that was
        // committed on its way shows up here even when the connection itself looks right.
        EXPECT_EQ(tablesElsewhere(db), stored);
        connection.rollbackTransaction();
        // The rollback must bring back the rows from before the check-point, including those
        // touched by the preparing statements.
        EXPECT_EQ(tablesOf(db), stored);
    }
}

/** A statement that changes no row, and the engines it is written for. */
struct TReadCase
{
    const char *sql;
    bool embedded; // on the embedded files
    bool server;   // on the server
};

inline const TReadCase kReads[] = {
    {"SELECT PedigreeName FROM Pedigrees WHERE PedigreeID = 1001", true, true},
    {"-- the family's name\nSELECT PedigreeName FROM Pedigrees", true, true},
    {"/* a report */ SELECT 1", true, true},
    {"WITH family AS (SELECT * FROM Individuals WHERE PedigreeID = 1001) SELECT COUNT(*) FROM "
     "family",
     true,
     true},
    {"SELECT 'DELETE FROM Users' AS Words", true, true},
    {"PRAGMA query_only = 1", true, false},
    {"PRAGMA query_only = 0", true, false},
    {"PRAGMA table_info(Individuals)", true, false},
    {"PRAGMA user_version", true, false},
    {"SET SESSION innodb_lock_wait_timeout = 5", false, true},
    {"SHOW TABLES", false, true},
};

/**
 * Runs the reads written for the connection's engine inside a check-point: each runs, nothing is
 * told, and no row changes.
 */
inline void expectReadsRunInsideACheckPoint(TDataConnection &connection, bool server)
{
    const QSqlDatabase db = connection.database();
    const std::string stored = tablesOf(db);
    scriptedPresenter().reset();
    ASSERT_TRUE(connection.beginCheckPoint(kShowcaseID));
    // A change is made first so that the check-point has something to lose. If a read ended the
    // transaction or undid the change, the picture taken next would no longer match at the end.
    ASSERT_TRUE(connection
                    .run(QStringLiteral("UPDATE Pedigrees SET PedigreeName = 'Inside' "
                                        "WHERE PedigreeID = 1001"))
                    .ok());
    const std::string inside = tablesOf(db);
    for (const TReadCase &read : kReads) {
        if (server ? !read.server : !read.embedded)
            continue;
        SCOPED_TRACE(read.sql);
        TStatementResult result = connection.run(QString::fromUtf8(read.sql));
        EXPECT_TRUE(result.ok()) << result.error.text().toStdString();
        // The rows are not fetched, so the query would remain active with its cursor open.
        // finish() releases it before the next statement and before the rollback.
        result.query.finish();
    }
    // Checked once for the whole loop, which is possible because the presenter was reset before
    // the check-point began.
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    // Must still hold the name 'Inside' and nothing else new, so it is compared with the picture
    // taken after the update.
    EXPECT_EQ(tablesOf(db), inside);
    connection.rollbackTransaction();
    // Shows that the reads, settings of the session among them, did not keep the rollback from
    // restoring the family's name.
    EXPECT_EQ(tablesOf(db), stored);
}

} // namespace checkpointrule
