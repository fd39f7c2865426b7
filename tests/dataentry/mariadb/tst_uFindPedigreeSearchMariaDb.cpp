/*
 * Runs the find-pedigree search on a MariaDB server, from the SQL built out of the criteria to the
 * dialog that shows the rows. For each test the fixture makes the database lineacor_find, opens it
 * through a data module, fills it and drops it at the end. A test sets only the criteria it is
 * about, in a lambda: statement() turns them into SQL with parameters, and search() runs that and
 * returns one column, sorted. What a search lists also depends on the user held in UserDetails(),
 * so the order of searches and log-ons within a test matters.
 */
#include "../TFindFamilies.h"
#include "TMariaDbFixtureDatabase.h"
#include "TMariaDbServer.h"
#include "TScriptedPresenter.h"
#include "admin/uUserDetails.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"
#include "dataentry/forms/uFindPedigreeForm.h"
#include "dataentry/uFindPedigreeSearch.h"
#include "foundation/uAttributes.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QDate kToday(2026, 12, 13);

// The fixture families, the find searches' own and enough others that the server's planner
// weighs an index against reading the table through.
class FindPedigreeMariaDb : public ::testing::Test
{
protected:
    // Each step needs the one before it: the database is made before the installation on that
    // server, and the module's connection is opened once the installation is ready. An ASSERT that
    // fails here leaves SetUp() at once; gtest then skips the test body but still calls
    // TearDown().
    void SetUp() override
    {
        ASSERT_TRUE(fServer.load()) << "the MariaDB fixture did not run";
        ASSERT_TRUE(makeFixtureDatabase(fServer, QStringLiteral("lineacor_find")));
        fInstallation = std::make_unique<TMariaDbInstallation>(
            fServer, QStringLiteral("tester"), std::initializer_list<int>{TUserDetails::kAdministrator});
        ASSERT_TRUE(fInstallation->ready());
        fModule = std::make_unique<TPedigreeDataModule>();
        ASSERT_TRUE(fModule->openNamedConnection(fModule->PedigreeDBConnection,
                                                 QStringLiteral("PedigreeDB")));
        QSqlDatabase db = fModule->PedigreeDBConnection.database();
        QString error;
        ASSERT_TRUE(findfixtures::insertFindFamilies(db, &error)) << error.toStdString();
        ASSERT_TRUE(db.transaction());
        QSqlQuery q(db);
        ASSERT_TRUE(q.prepare(QStringLiteral(
            "INSERT INTO Individuals (InternalIndividualID, PedigreeID, IDNum, Surname, Forenames, "
            "BirthDate, HealthNumber, UserIndividualID) VALUES (?, 1001, ?, ?, ?, ?, ?, ?)")));
        for (int i = 0; i < 3000; ++i) {
            q.addBindValue(20000 + i);
            q.addBindValue(QString::number(100 + i));
            q.addBindValue(QStringLiteral("Filler%1").arg(i, 4, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("F%1").arg(i));
            // A birth date every 13 days, bound as text: 19000101, 19000114 and so on to 20060929
            // for the last, 2999 * 13 = 38987 days after the first.
            q.addBindValue(QDate(1900, 1, 1).addDays(i * 13).toString(QStringLiteral("yyyyMMdd")));
            q.addBindValue(QStringLiteral("ZZ%1").arg(i));
            q.addBindValue(QStringLiteral("ZU%1").arg(i));
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        ASSERT_TRUE(db.commit());
        // Refreshes the key statistics the server plans with, once the rows are committed; the
        // plan test below depends on them.
        for (const char *table : {"Individuals", "Pedigrees", "IndividualManifestations"})
            QSqlQuery(db).exec(QStringLiteral("ANALYZE TABLE ") + QLatin1String(table));
    }
    // Undoes SetUp() in reverse, with the database dropped last. Left to the destructors, the
    // module and the installation would still exist when the DROP runs. After a SetUp() that
    // stopped early, resetting an empty pointer does nothing.
    void TearDown() override
    {
        fModule.reset();
        fInstallation.reset();
        onMariaDbServer(fServer, QStringLiteral("DROP DATABASE IF EXISTS lineacor_find"));
    }

    // Sets the defaults first and calls fill last, so a test's own values win. A birth date left
    // at today does not narrow a search: the surname search for qza lists Qzabc, who is also found
    // by the window around January 1980.
    TFindStatement statement(const std::function<void(TFindCriteria &)> &fill) const
    {
        TFindCriteria c;
        c.today = kToday;
        c.birthDate = kToday;
        fill(c);
        TFindTarget t;
        t.dialect = fModule->PedigreeDBConnection.dialect();
        t.indexedEngine = fModule->PedigreeDBConnection.dialect()->makesTables();
        return buildFindStatement(c, t);
    }
    // Sorts without regard to case, so the expected lists do not depend on the order of the
    // server's rows. The run is checked with EXPECT because gtest's ASSERT macros do not compile
    // in a function that returns a value.
    QStringList search(const std::function<void(TFindCriteria &)> &fill, const QString &field)
    {
        const TFindStatement s = statement(fill);
        TFindResultsModel model;
        EXPECT_TRUE(model.run(fModule->PedigreeDBConnection, s.lines, s.params))
            << model.lastError().text().toStdString();
        QStringList values;
        for (int row = 0; row < model.rowCount(); ++row)
            values << model.value(row, field).toString();
        values.sort(Qt::CaseInsensitive);
        return values;
    }

    TMariaDbServer fServer;
    std::unique_ptr<TMariaDbInstallation> fInstallation;
    std::unique_ptr<TPedigreeDataModule> fModule;
};

TEST_F(FindPedigreeMariaDb, searchesFindByPrefixWindowAndDiagnosisAndFilterByGroup)
{
    EXPECT_EQ(search([](TFindCriteria &c) { c.surname = QStringLiteral("qza"); },
                     QStringLiteral("Surname")),
              QStringList({QStringLiteral("Qzabc"), QStringLiteral("QZABD")}));
    // Filler 2249 is born on 19 January 1980, 2249 * 13 = 29237 days after 1 January 1900 and four
    // days from the date asked for. The family number keeps such individuals out, as the fillers
    // belong to family 1001.
    EXPECT_EQ(search(
                  [](TFindCriteria &c) {
                      c.pedigreeNumber = QStringLiteral("fq");
                      c.birthDate = QDate(1980, 1, 15);
                      c.tolerance = 31;
                  },
                  QStringLiteral("Surname")),
              QStringList({QStringLiteral("Other"), QStringLiteral("Qzabc"),
                           QStringLiteral("QZABD")}));
    EXPECT_EQ(search(
                  [](TFindCriteria &c) {
                      c.diagnosisText = QStringLiteral("Qz syndrome");
                      c.diagnosisID = 9201;
                  },
                  QStringLiteral("Surname")),
              QStringList({QStringLiteral("Qzabc"), QStringLiteral("qzx")}));

    // The same user logged on again as a reader in one group. This comes last because the searches
    // above need the administrator's view: the prefix fq lists three individuals there, where the
    // reader gets a single row.
    TUserRow reader;
    reader.userID = QStringLiteral("tester");
    reader.permissions.include(ICurrentUser::kGroupReader);
    reader.groupMembership = bitset{1};
    reader.isValid = true;
    UserDetails().fillFromLogOn(reader);
    EXPECT_EQ(search([](TFindCriteria &c) { c.pedigreeNumber = QStringLiteral("FQ"); },
                     QStringLiteral("UserPedigreeID")),
              QStringList{QStringLiteral("fq2")});
}

TEST_F(FindPedigreeMariaDb, aKeptStatementRunsInAReadOnlyTransaction)
{
    TFindResultsModel model;
    // The UPDATE must fail and also leave no trace: the name is read back on the same connection,
    // where even an uncommitted change would show.
    EXPECT_FALSE(model.run(fModule->PedigreeDBConnection,
                           {QStringLiteral("UPDATE Pedigrees SET PedigreeName = 'x';")}, {}, true));
    QSqlQuery q(fModule->PedigreeDBConnection.database());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT PedigreeName FROM Pedigrees WHERE PedigreeID = 9001"))
                && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Family FQ1"));
    ASSERT_TRUE(model.run(fModule->PedigreeDBConnection,
                          {QStringLiteral("SELECT GroupMembership FROM Pedigrees;")}, {}, true));
    EXPECT_GT(model.rowCount(), 0);
}

// The server's plan: no prefix search reads the individuals through.
TEST_F(FindPedigreeMariaDb, noPrefixSearchScansTheIndividuals)
{
    for (const auto &fill : findfixtures::indexedSearches()) {
        const TFindStatement s = statement(fill);
        const QString sql = QStringLiteral("EXPLAIN ") + s.lines.join(u'\n');
        SCOPED_TRACE(s.lines.join(u' ').toStdString());
        TStatementResult plan =
            fModule->PedigreeDBConnection.run(sql, boundFindValues(sql, s.params));
        ASSERT_TRUE(plan.ok()) << plan.error.text().toStdString();
        QStringList steps;
        while (plan.query.next()) {
            const QSqlRecord r = plan.query.record();
            // A row of the plan is kept as table:type:key, so a step that reads part of an index
            // looks like Individuals:range: followed by the index name.
            steps << r.value(QStringLiteral("table")).toString() + QLatin1Char(':')
                         + r.value(QStringLiteral("type")).toString() + QLatin1Char(':')
                         + r.value(QStringLiteral("key")).toString();
        }
        ASSERT_FALSE(steps.isEmpty());
        for (const QString &step : steps) {
            const QString table = step.section(QLatin1Char(':'), 0, 0);
            const QString type = step.section(QLatin1Char(':'), 1, 1);
            if (table.compare(QStringLiteral("Individuals"), Qt::CaseInsensitive) == 0
                || table.compare(QStringLiteral("Pedigrees"), Qt::CaseInsensitive) == 0) {
                // ALL reads every row of the table and index reads every entry of an index, so the
                // cost of both grows with the table. Steps on other tables are not judged.
                EXPECT_TRUE(type != QStringLiteral("ALL") && type != QStringLiteral("index"))
                    << steps.join(QStringLiteral(" / ")).toStdString();
            }
        }
    }
}

// The dialog on the server: a search listed, and a family another user holds opens read only by
// the server's clock.
TEST_F(FindPedigreeMariaDb, theDialogListsASearchAndOpensAFamilyHeldElsewhereReadOnly)
{
    TViewAttributes settings{nullptr};
    const TScopedInstance<TViewAttributes> settingsInPlace(settings);
    settings.setDBVersion(QStringLiteral("1.42"));
    settings.setDateTolerance(31);
    const TFreshInstance<TPreviousFindSearch> previous;
    QObject owner;
    TPedigreeDBSource source(&owner, fModule.get());
    ASSERT_TRUE(source.checkPedigreeConnection(false));
    // The lock belongs to ed2, not to the logged-on tester, and is dated by the server's clock, so
    // it is fresh whatever the clock of this machine says.
    ASSERT_TRUE(onMariaDbServer(
        fServer,
        QStringLiteral("UPDATE lineacor_find.Pedigrees SET IsInUse = 1, LockedBy = 'ed2', "
                       "LockDateTime = UTC_TIMESTAMP() WHERE UserPedigreeID = 'fq2'")));

    TFindPedigreeForm form;
    form.setSource(&source);
    form.FormShow();
    form.findChild<QLineEdit *>(QStringLiteral("NameEB"))->setText(QStringLiteral("qza"));
    form.findChild<QPushButton *>(QStringLiteral("FindBtn"))->click();
    ASSERT_EQ(form.results().rowCount(), 2);
    EXPECT_EQ(form.numCol(), 16);
    auto *grid = form.findChild<QTableView *>(QStringLiteral("PedigreeGrid"));
    for (int row = 0; row < 2; ++row) {
        if (form.results().value(row, QStringLiteral("UserPedigreeID")).toString()
            == QStringLiteral("fq2"))
            grid->setCurrentIndex(form.results().index(row, 0));
    }
    // Queued before the click: the button's handler runs inside click() and shows the lock message
    // there, so the answer has to be waiting.
    scriptedPresenter().answerMessage(mrOk);
    form.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
    EXPECT_EQ(form.result(), int(mrOk));
    EXPECT_EQ(form.pedigreeNumber, QStringLiteral("fq2"));
    EXPECT_TRUE(form.readonly);
    EXPECT_EQ(form.selectedInd, 2);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_TRUE(scriptedPresenter().messages[0].instruction.startsWith(
        QStringLiteral("This pedigree is locked by ed2 on ")));
}

} // namespace
