/*
 * Runs statements through TDataConnection on a freshly made embedded database and checks what
 * comes back: rows, a failure as a value, or a refusal by the statement recorder. The second half
 * drives runUpgradeSteps with small made-up steps, whose statements pass through a callback to the
 * same connection. The recorder and the scripted presenter are shared by the whole process, so the
 * recorder is set for a scope and the presenter is reset before a test begins.
 */
#include "TScriptedPresenter.h"
#include "database/uDatabaseUpgrades.h"
#include "database/uNewInstallation.h"
#include "database/uPedigreeDataModule.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

// A new embedded pedigree database, opened through a data connection.
class StatementRunner : public ::testing::Test
{
protected:
    // The order matters: the file must exist before the connection opens it, and the presenter is
    // reset last so that messages from the set-up do not count in a test. ASSERT macros cannot
    // stand in a constructor, so after a failure here the test body still runs and fails in its
    // turn.
    StatementRunner()
    {
        const QString file = fDir.filePath(q("PedigreeDatabase.mdb"));
        QString error;
        EXPECT_TRUE(createEmbeddedDatabase(file, eSchemaDatabase::sdPedigree, &error))
            << error.toStdString();
        fConnection.setConnectionString(q("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file);
        EXPECT_TRUE(fConnection.Open());
        scriptedPresenter().reset();
    }
    // Gives the first value of the first row, or an invalid QVariant when the statement fails or
    // finds no row. Such a value turns into 0 or an empty text, so an expected 0 would not tell a
    // failure from a real zero.
    QVariant scalar(const char *sql)
    {
        TStatementResult result = fConnection.run(q(sql));
        return result.ok() && result.query.next() ? result.query.value(0) : QVariant();
    }

    // Members are destroyed in reverse order, so the connection goes before the directory that
    // holds its file.
    QTemporaryDir fDir;
    TDataConnection fConnection{q("RunnerConnection")};
};

// The test inserts nothing itself, so row 9 has to come from the creation of the database. The
// list binds its first value to :param0.
TEST_F(StatementRunner, answersTheRowsOfAStatementWithItsValuesBound)
{
    TStatementResult result = fConnection.run(
        q("SELECT Description FROM UserPedigreeActions WHERE PedigreeActionID = :param0"), {9});
    ASSERT_TRUE(result.ok()) << result.error.text().toStdString();
    ASSERT_TRUE(result.query.next());
    EXPECT_EQ(result.query.value(0).toString(), q("Created pedigree"));
}

TEST_F(StatementRunner, answersAFailureAsAValueAndKeepsItForTheReportWithoutShowingIt)
{
    // The three cases differ in their use as well, so a failure is checked for statements run
    // once, kept ones and forward-only ones.
    const struct
    {
        const char *name;
        const char *sql;
        eStatementUse use;
    } cases[] = {
        {"unknownTable", "SELECT * FROM NoSuchTable", eStatementUse::suOnce},
        {"unknownTableKept", "DELETE FROM NoSuchTable WHERE a = ?", eStatementUse::suKept},
        {"brokenStatement", "SELEKT 1", eStatementUse::suForwardOnly},
    };
    for (const auto &c : cases) {
        // Without this the errors of earlier cases would still be in the list and the count of 1
        // below would fail from the second case on.
        fConnection.connection().clearErrors();
        const TStatementResult result = fConnection.run(q(c.sql), {1}, c.use);
        EXPECT_FALSE(result.ok()) << c.name;
        EXPECT_FALSE(bool(result)) << c.name;
        EXPECT_FALSE(result.error.text().isEmpty()) << c.name;
        ASSERT_EQ(fConnection.connection().errors().size(), 1) << c.name;
        EXPECT_EQ(fConnection.connection().errors().constFirst().description, result.error.text())
            << c.name;
    }
    // Failures reach the caller and the error list but no message box, so showing them is left to
    // the caller.
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

TEST_F(StatementRunner, theRecorderSeesEveryStatementAndMayRefuseOne)
{
    QStringList seen;
    // The recorder is in force while this object lives. It gets the text and values before the
    // statement runs, and its answer decides whether it may run.
    const TFreshInstance<TStatementRecorder> recording(
        [&](const QString &sql, const QVariantList &values) {
            // QVariantList::value gives an invalid QVariant for a missing index, so a statement
            // without values ends in a bare "|".
            seen << sql + QLatin1Char('|') + values.value(0).toString();
            return !sql.contains(q("refused"));
        });
    EXPECT_TRUE(fConnection.run(q("SELECT :param0"), {q("first")}).ok());
    const TStatementResult refused = fConnection.run(q("SELECT 'refused'"), {});
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.error.text(),
              q("Refused by the statement recorder. The statement was refused."));
    // The refused statement is in the list too, because the recorder notes it before answering.
    EXPECT_EQ(seen, (QStringList{q("SELECT :param0|first"), q("SELECT 'refused'|")}));
}

TEST_F(StatementRunner, aKeptStatementRunsAgainWithNewValuesUntilTheConnectionCloses)
{
    // The text stays the same through the whole test, and only the bound values change. The
    // numbers start at 101 so that the counts above 100 leave out rows the new database came with.
    const QString insert =
        q("INSERT INTO TestKinds (TestKindID, TestDescription) VALUES (:param0, :param1)");
    for (int id = 101; id <= 103; ++id) {
        const TStatementResult result =
            fConnection.run(insert, {id, q("kind %1").arg(id)}, eStatementUse::suKept);
        ASSERT_TRUE(result.ok()) << result.error.text().toStdString();
        EXPECT_EQ(result.rowsAffected, 1);
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TestKinds WHERE TestKindID > 100").toInt(), 3);

    // A failing run is prepared afresh and the next one works.
    std::optional<TFreshInstance<TStatementRecorder>> recording(
        std::in_place, [](const QString &, const QVariantList &values) {
            // Value 1 is the description. The recorder refuses one run by it and lets others pass.
            return values.value(1) != q("refused");
        });
    EXPECT_FALSE(fConnection.run(insert, {104, q("refused")}, eStatementUse::suKept).ok());
    // Ending the recorder first leaves the next run with nothing that could refuse it.
    recording.reset();
    // The number 104 is used again, and the count at the end shows that the refused run left no
    // row behind.
    EXPECT_TRUE(fConnection.run(insert, {104, q("kind 104")}, eStatementUse::suKept).ok());

    // A prepared statement belongs to the open connection. Running the same text after reopening
    // would fail if the old one were still used.
    fConnection.Close();
    ASSERT_TRUE(fConnection.Open());
    EXPECT_TRUE(fConnection.run(insert, {105, q("kind 105")}, eStatementUse::suKept).ok());
    // The rows are 101 to 105, with 104 counted once.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TestKinds WHERE TestKindID > 100").toInt(), 5);
}

TEST_F(StatementRunner, aDatabaseBeingMadeRunsStatementsOutsideTheRecorder)
{
    bool recorded = false;
    // This recorder would refuse anything it was asked about, so a result of 42 proves that
    // runStatement, which takes the bare database handle, does not ask it.
    const TFreshInstance<TStatementRecorder> recording([&](const QString &, const QVariantList &) {
        recorded = true;
        return false;
    });
    TStatementResult result = runStatement(fConnection.database(), q("SELECT ? + 1"), {41});
    ASSERT_TRUE(result.ok());
    ASSERT_TRUE(result.query.next());
    EXPECT_EQ(result.query.value(0).toInt(), 42);
    EXPECT_FALSE(recorded);
    EXPECT_FALSE(runStatement(fConnection.database(), q("SELECT * FROM NoSuchTable")).ok());
}

// ---- Numbered upgrades ----

class UpgradeSteps : public StatementRunner
{
protected:
    // The base constructor has already opened the database. Setting the stored version back to
    // 1.50 gives the steps below something to upgrade from.
    UpgradeSteps()
    {
        EXPECT_TRUE(fConnection.run(q("UPDATE DatabaseInformation SET DBVersion = '1.50'")).ok());
    }
    // The callback notes a statement before running it, so a failing one is listed as well. Its
    // bool tells runUpgradeSteps whether the step may go on.
    QString upgrade(const std::vector<TUpgradeStep> &steps, const QString &from)
    {
        return runUpgradeSteps(fConnection.database(), steps, from, [this](const QString &sql) {
            ran << sql;
            return fConnection.run(sql).ok();
        });
    }
    bool tableExists(const char *name)
    {
        return fConnection.database().tables().contains(q(name), Qt::CaseInsensitive);
    }

    QStringList ran;
};

TEST_F(UpgradeSteps, runsEachNewerStepInOrderAndStoresItsVersionLast)
{
    const std::vector<TUpgradeStep> steps = {
        {1, q("1.50"), {q("CREATE TABLE Skipped (a INTEGER)")}},
        {2, q("1.51"), {q("CREATE TABLE First (a INTEGER)")}},
        {3, q("1.52"), {q("CREATE TABLE Second (a INTEGER)"), q("INSERT INTO Second VALUES (1)")}},
    };
    // The step for 1.50 is not newer than the starting version and is skipped. The result is the
    // version reached, not the number of steps run.
    EXPECT_EQ(upgrade(steps, q("1.50")), q("1.52"));
    // The version statement follows a step's own statements. Were it first, a step broken off
    // midway could count as done.
    EXPECT_EQ(ran,
              (QStringList{q("CREATE TABLE First (a INTEGER)"),
                           versionStatement(q("1.51")),
                           q("CREATE TABLE Second (a INTEGER)"),
                           q("INSERT INTO Second VALUES (1)"),
                           versionStatement(q("1.52"))}));
    EXPECT_FALSE(tableExists("Skipped"));
    EXPECT_EQ(scalar("SELECT DBVersion FROM DatabaseInformation").toString(), q("1.52"));
    // A database at the newest version runs nothing.
    ran.clear();
    EXPECT_EQ(upgrade(steps, q("1.52")), q("1.52"));
    EXPECT_TRUE(ran.isEmpty());
}

TEST_F(UpgradeSteps, aFailingStepIsUndoneWholeAndLeavesThePreviousVersion)
{
    const std::vector<TUpgradeStep> steps = {
        {1, q("1.51"), {q("CREATE TABLE First (a INTEGER)")}},
        {2,
         q("1.52"),
         {q("CREATE TABLE Second (a INTEGER)"), q("INSERT INTO NoSuchTable VALUES (1)")}},
        {3, q("1.53"), {q("CREATE TABLE Third (a INTEGER)")}},
    };
    // Step 2 makes its table and then fails at the INSERT. SQLite can roll back a CREATE TABLE, so
    // Second disappears again, First stays, and step 3 is not tried.
    EXPECT_EQ(upgrade(steps, q("1.50")), q("1.51"));
    EXPECT_TRUE(tableExists("First"));
    EXPECT_FALSE(tableExists("Second"));
    EXPECT_FALSE(tableExists("Third"));
    EXPECT_EQ(scalar("SELECT DBVersion FROM DatabaseInformation").toString(), q("1.51"));
}

TEST(ServerUpgradeSteps, areNumberedInOrderWithRisingVersions)
{
    const std::vector<TUpgradeStep> &steps = serverUpgradeSteps();
    ASSERT_FALSE(steps.empty());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].number, int(i) + 1);
        EXPECT_FALSE(steps[i].statements.isEmpty());
        if (i > 0) {
            // Equal versions fail here too: a step whose version is already stored would be
            // skipped and its statements would never run.
            EXPECT_LT(steps[i - 1].version, steps[i].version);
        }
    }
    // A new last step and kRequiredDBVersion have to change together, or an upgraded database
    // would end at a version other than the required one.
    EXPECT_EQ(steps.back().version, TPedigreeDataModule::kRequiredDBVersion);
}

} // namespace
