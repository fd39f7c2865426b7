/*
 * Reads a family from a clinic's embedded SQLite file into a pedigree database on a MariaDB server
 * and checks that a load that fails leaves the server as it was. The fixture makes both databases
 * and points the external connection at the clinic file. Each test writes a link file with its own
 * queries, queues the answers to the prompts, loads, and compares the server's rows. Failures are
 * provoked on both sides: by a query on a table the clinic does not have, and by a trigger that
 * makes the server refuse an insert.
 */
#include "TMariaDbFixtureDatabase.h"
#include "TScriptedPresenter.h"
#include "TStoredRows.h"
#include "TTestFiles.h"
#include "database/uLibraryDBSource.h"
#include "database/uPedigreeDB.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "sources/uExternalDB.h"

#include <QObject>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Gives -1 when the query fails, so a failure cannot pass for an empty table.
int count(TDataConnection &connection, const QString &sql)
{
    QSqlQuery q(connection.database());
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

/**
 * A pedigree database on the loopback server, and the clinic's own database, an embedded file,
 * with the family "X-9": a father, a mother and their daughter, who has one diagnosis.
 */
class ExternalDBMariaDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fServer.load()) << "the MariaDB fixture did not run";
        ASSERT_TRUE(makeFixtureDatabase(fServer, QStringLiteral("lineacor_extdb")));
        fInstallation.emplace(fServer);
        ASSERT_TRUE(fInstallation->ready());
        ASSERT_TRUE(fModule.openNamedConnection(fModule.PedigreeDBConnection,
                                                QStringLiteral("PedigreeDB")));
        fDB.emplace(&fOwner, &fModule);
        fDBInPlace.emplace(*fDB);
        ASSERT_TRUE(fDir.isValid());
        const QString clinic = fDir.filePath(QStringLiteral("clinic.db"));
        {
            // The handle and its query live in this block only: Qt wants every copy of a
            // connection gone before removeDatabase() is called for its name.
            QSqlDatabase file =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("clinicSetup"));
            file.setDatabaseName(clinic);
            ASSERT_TRUE(file.open());
            QSqlQuery q(file);
            // The family number X-9 leads to FamID 90, by which people and diagnoses are found.
            // Person 3 has father 1 and mother 2.
            for (const char *sql :
                 {"CREATE TABLE Families (FamNo TEXT, FamID INTEGER)",
                  "INSERT INTO Families VALUES ('X-9', 90)",
                  "CREATE TABLE People (PersonID INTEGER, FamID INTEGER, Father, Mother, Gender)",
                  "INSERT INTO People VALUES (1, 90, NULL, NULL, 'M'), (2, 90, NULL, NULL, 'F'), "
                  "(3, 90, 1, 2, 'F')",
                  "CREATE TABLE Diagnoses (PersonID INTEGER, FamID INTEGER, Disease TEXT, Age)",
                  "INSERT INTO Diagnoses VALUES (3, 90, 'Breast cancer', 41)"})
                ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << sql;
        }
        QSqlDatabase::removeDatabase(QStringLiteral("clinicSetup"));
        // The string has the Jet form, yet its data source is the SQLite file made above.
        DBConnections().Connections[std::size_t(ExternalDB)].connectionStr =
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + clinic;
    }
    // The clinic file is closed here because fDir, declared last, is destroyed before fModule and
    // removes the folder with the file. The scoped instance goes before the source it refers to.
    void TearDown() override
    {
        fModule.ExternalPedigreeConnection.Close();
        fDBInPlace.reset();
        fDB.reset();
    }

    /** The link file: the family's query, then the queries given. */
    void writeLinkFile(const QByteArray &queries)
    {
        // The family's query turns the chosen number into pedigreeDBID, and the queries given
        // select by it as :pedID: "X-9" becomes 90.
        const QString linkFile = fDir.filePath(QStringLiteral("clinic.sql"));
        writeFile(linkFile,
                  "Clinic\nextPedigrees\n"
                  "SELECT FamNo AS pedigreeNumber, FamID AS pedigreeDBID\n"
                  "FROM Families WHERE FamNo = :famID\nORDER BY FamNo;\nend\n"
                      + queries);
        fInstallation->settings.setExtDBQueryFileName(linkFile);
        // Closed so that no connection opened under the previous link file is carried into the
        // next load.
        fModule.ExternalPedigreeConnection.Close();
    }
    /** "X-9" read through the source, chosen on its find form. */
    int load(TPedigree &pedigree)
    {
        // The callback stands in for the find form and answers X-9 whatever list it is offered.
        // The source is made anew for each load, so nothing it holds passes from one case to the
        // next.
        TExternalSource source(
            &fOwner, &fModule, {[](QObject *, const QStringList &, TDataConnection &) {
                return std::optional<QString>(QStringLiteral("X-9"));
            }});
        QString info;
        bool boxSet = false;
        return source.getPedigree(577, pedigree, info, {}, boxSet, false);
    }
    int count(const QString &sql) { return ::count(fModule.PedigreeDBConnection, sql); }

    TMariaDbServer fServer;
    std::optional<TMariaDbInstallation> fInstallation;
    TPedigreeDataModule fModule;
    QObject fOwner;
    std::optional<TPedigreeDBSource> fDB;
    std::optional<TScopedInstance<TPedigreeDBSource>> fDBInPlace;
    QTemporaryDir fDir;
};

// On a server a load's writes go in one transaction: a load that fails part way leaves no row
// of the family, and one that succeeds leaves all of them.
TEST_F(ExternalDBMariaDb, aFailedLoadLeavesNoRowAndAGoodOneStoresTheFamily)
{
    struct Case
    {
        const char *name;
        const char *table;
        int result;
        int individuals;
    };
    // The table name is put into the individuals' query. "Nobody" does not exist, so the load
    // fails after the family itself was found. The failing case must come first: both cases are
    // measured against the same count taken before the loop, giving +0 and then +1.
    const Case cases[] = {{"the individuals' query fails", "Nobody", -2, 0},
                          {"a good load", "People", 0, 3}};
    const int pedigreesBefore = count(QStringLiteral("SELECT COUNT(*) FROM Pedigrees"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeLinkFile("extIndividuals\nSELECT PersonID AS IndDBID, Father AS FatherID, "
                      "Mother AS MotherID, Gender AS Sex FROM "
                      + QByteArray(c.table) + " WHERE FamID = :pedID\nend\n");
        scriptedPresenter().reset();
        scriptedPresenter().answerMessage(c.result == 0 ? mrOk : mrCancel);
        TPedigree pedigree;
        EXPECT_EQ(load(pedigree), c.result);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Pedigrees")),
                  pedigreesBefore + (c.result == 0 ? 1 : 0));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Individuals i JOIN Pedigrees p ON "
                                       "p.PedigreeID = i.PedigreeID WHERE p.UserPedigreeID = "
                                       "'X-9'")),
                  c.individuals);
        if (c.result == 0) {
            ASSERT_EQ(pedigree.numSymbols(), 3);
            // MumID is a position in the pedigree, counted from 0, not the clinic's PersonID: the
            // daughter's mother is person 2 and stands at index 1.
            EXPECT_EQ(pedigree.getSymbol(2)->MumID(), 1);
        }
    }
}

// The ethnicity the user lets be added as the individuals are read goes with a store the server
// refuses at any step: every table is as it was and the list does not offer it.
TEST_F(ExternalDBMariaDb, aStoreThatFailsTakesBackTheEthnicityAddedAsTheIndividualsWereRead)
{
    // The constant column gives all three people an ethnicity that is not in the list. The
    // diagnosis query is needed for the second round: without the daughter's diagnosis nothing
    // would be inserted into IndividualManifestations and its trigger would not fire.
    writeLinkFile("extIndividuals\nSELECT PersonID AS IndDBID, Father AS FatherID, Mother AS "
                  "MotherID, Gender AS Sex, 'Cornish' AS Ethnicity FROM People WHERE FamID = "
                  ":pedID\nend\n"
                  "extDiseaseStatus\nSELECT PersonID AS indDBID, Disease AS DiseaseName, Age AS "
                  "AgeDiag FROM Diagnoses WHERE FamID = :pedID\nend\n");
    QSqlDatabase db = fModule.PedigreeDBConnection.database();
    for (const char *refused : {"Individuals", "IndividualManifestations"}) {
        SCOPED_TRACE(refused);
        // The trigger raises an error on any insert into the table, so the refusal comes from the
        // server in the middle of the store. It is made before the rows are recorded.
        ASSERT_TRUE(QSqlQuery(db).exec(
            QStringLiteral("CREATE TRIGGER refused BEFORE INSERT ON %1 FOR EACH ROW SIGNAL "
                           "SQLSTATE '45000' SET MESSAGE_TEXT='refused'")
                .arg(QLatin1String(refused))));
        const QStringList before = storedrows::everyRow(db);
        TScriptedPresenter &ui = scriptedPresenter();
        ui.reset();
        // The first message has to be the question about Cornish; Yes lets it be added, which
        // leads to the two inputs queued below.
        ui.answerMessage([](const TMessageRequest &asked) {
            EXPECT_EQ(asked.instruction,
                      QStringLiteral("Cornish is not in the list of ethnicities."));
            return int(mrYes);
        });
        ui.answerInput(QStringLiteral("UK"));
        ui.answerInput(QStringLiteral("C1"));
        // More answers than the load needs, as the number of messages after the refusal is not
        // what is tested. The reset after the load drops those left.
        for (int i = 0; i < 10; ++i)
            ui.answerMessage(mrOk);
        TPedigree pedigree;
        EXPECT_NE(load(pedigree), 0);
        // Two inputs in all, though three rows carry Cornish: the questions come once and not for
        // each person.
        EXPECT_EQ(ui.inputs.size(), 2u) << "the ethnicity was added as the father was read";
        ui.reset();
        // The next round makes a trigger of the same name. Dropping one also commits implicitly on
        // MariaDB, so rows left in an open transaction would show up in the comparison that
        // follows.
        ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("DROP TRIGGER refused")));
        EXPECT_EQ(storedrows::rowDifferences(storedrows::everyRow(db), before), "");
        // The module keeps its own list in memory, which a rollback on the server does not touch,
        // so it is checked apart from the tables.
        for (const TPedigreeDataModule::TEthnicity &listed : fModule.ethnicities())
            EXPECT_NE(listed.description, QStringLiteral("Cornish"));
    }
}

} // namespace
