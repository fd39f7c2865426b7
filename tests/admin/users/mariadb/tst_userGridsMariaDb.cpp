#include "../TEditWizardStandIn.h"
#include "TMariaDbFixtureDatabase.h"
#include "TMariaDbServer.h"
#include "TScriptedPresenter.h"
#include "admin/forms/uEditPedsForm.h"
#include "admin/uUserDetails.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "database/uUserTables.h"

#include <QObject>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// The short name is taken by this helper, so the test calls its query object sql.
QString q(const char *text)
{
    return QString::fromUtf8(text);
}

/** The grid's wizard as a stand-in that lists every family by its number. */
TPedigreeEditWizardFactory everyFamilyByNumber()
{
    return TPedigreeEditWizardFactory{[](QWidget *owner) {
        return std::make_unique<TEditWizardStandIn>(
            owner, QStringList{editRunSelectAll(), q("ORDER BY UserPedigreeID;")}, QStringList{});
    }};
}

// On the server: the logs compare their stamps with the bound UTC bounds of local days, and the
// grid stores its changed cells and refuses a taken number without a trace.
TEST(UserGridsMariaDb, logsAndPedigreeDetailsOnTheServer)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    ASSERT_TRUE(makeFixtureDatabase(server, QStringLiteral("lineacor_user_grids")));
    TMariaDbInstallation installation(server);
    ASSERT_TRUE(installation.ready());
    TPedigreeDataModule dm;
    ASSERT_TRUE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
    QObject owner;
    TPedigreeDBSource source(&owner, &dm);
    QSqlQuery sql(dm.PedigreeDBConnection.database());
    // Both logons fall on the 13th in UTC. Two hours to the east 23:30 is 01:30 on the 14th, while
    // 21:00 is 23:00 on the 13th, so the log for the 14th may hold "ann" only.
    ASSERT_TRUE(
        sql.exec(q("INSERT INTO UserSessionLog (UserSessionID, UserID, Logon) VALUES "
                   "(71, 'ann', '2026-12-13 23:30:00'), (72, 'bob', '2026-12-13 21:00:00')")));
    ASSERT_TRUE(sql.exec(q("INSERT INTO UserActionLog (UserActionID, UserSessionID, PedigreeID, "
                           "PedigreeAction) VALUES (710, 71, 1001, 3), (720, 72, 1001, 3)")));

    // Two hours ahead of UTC, the 14th began at 22:00 UTC on the 13th.
    TUserLogSpan day;
    day.choice = lsInterval;
    day.today = QDate(2026, 12, 14);
    // Both ends name the same date, so the interval has to cover that whole day and not an empty
    // span.
    day.from = day.to = day.today;
    day.zone = QTimeZone(2 * 3600);
    const auto rows = readUserLogs(dm.PedigreeDBConnection, 0, day, std::nullopt);
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->at(0).userID, q("ann"));
    EXPECT_EQ(rows->at(0).pedigreeNumber, q("10"));
    const auto bobs = readUserLogs(dm.PedigreeDBConnection, 0, day, q("bob"));
    ASSERT_TRUE(bobs.has_value());
    // The answer is present but empty: "bob" has a logon, yet it lies outside the day.
    EXPECT_TRUE(bobs->empty());

    TUserRow administrator;
    administrator.userID = q("adm1");
    administrator.permissions.include(TUserDetails::kAdministrator);
    UserDetails().fillFromLogOn(administrator);
    {
        TFreshInstance<TPedigreeEditWizardFactory> factory(everyFamilyByNumber());
        TEditPedsForm form(nullptr, &source);
        // Queued before FormShow, because the answer is needed while FormShow runs.
        scriptedPresenter().answerModal(mrOk);
        ASSERT_TRUE(form.FormShow());
        const int showcase = form.model().rowCount() > 0 ? 0 : -1;
        ASSERT_EQ(form.model().value(showcase, 0).toString(), q("10"));
        const int other = 1;
        ASSERT_TRUE(form.model().setData(form.model().index(showcase, 1), q("D'Arcy \\ lab")));
        // Makes a conflict: row 1 takes the number 10 that row 0 already has, beside the harmless
        // change of name in row 0.
        ASSERT_TRUE(form.model().setData(form.model().index(other, 0), q("10")));
        scriptedPresenter().answerMessage(mrOk);
        form.OKBtnClick();
        // The form stays open, and the name in row 0 is not stored either: one refused row holds
        // back the whole write.
        EXPECT_EQ(form.result(), 0);
        ASSERT_TRUE(sql.exec(q("SELECT PedigreeName FROM Pedigrees WHERE PedigreeID = 1001")));
        ASSERT_TRUE(sql.next());
        EXPECT_NE(sql.value(0).toString(), q("D'Arcy \\ lab"));

        // With the loaded number back in row 1 the conflict is gone, and the new name in row 0 is
        // what the next OK has to store.
        ASSERT_TRUE(
            form.model().setData(form.model().index(other, 0), form.model().loadedNumber(other)));
        // Another workstation stored the same name meanwhile: an update that changes nothing on
        // the server still stores the row.
        ASSERT_TRUE(
            sql.prepare(q("UPDATE Pedigrees SET PedigreeName = ? WHERE PedigreeID = 1001")));
        sql.addBindValue(q("D'Arcy \\ lab"));
        ASSERT_TRUE(sql.exec());
        form.OKBtnClick();
        EXPECT_EQ(form.result(), int(mrOk));
        ASSERT_TRUE(sql.exec(q("SELECT PedigreeName FROM Pedigrees WHERE PedigreeID = 1001")));
        ASSERT_TRUE(sql.next());
        EXPECT_EQ(sql.value(0).toString(), q("D'Arcy \\ lab"));
    }
    {
        // Another workstation opens the family between the grid's reading of its lock and the
        // grid's writing: the row keeps what that workstation found.
        TFreshInstance<TPedigreeEditWizardFactory> factory(everyFamilyByNumber());
        TEditPedsForm form(nullptr, &source);
        scriptedPresenter().answerModal(mrOk);
        ASSERT_TRUE(form.FormShow());
        ASSERT_EQ(form.model().value(0, 0).toString(), q("10"));
        ASSERT_TRUE(form.model().setData(form.model().index(0, 1), q("Renamed meanwhile")));
        const QString workstation = q("otherWorkstation");
        {
            // The inner block ends the life of this handle before removeDatabase() is called; Qt
            // warns about a connection that is still in use.
            QSqlDatabase other =
                QSqlDatabase::cloneDatabase(dm.PedigreeDBConnection.database(), workstation);
            ASSERT_TRUE(other.open());
            bool taken = false;
            std::optional<TFreshInstance<TStatementRecorder>> recording(
                std::in_place, [&](const QString &statement, const QVariantList &) {
                    // Acts when the grid's own UPDATE comes by, that is after the grid has read
                    // the lock as free. The flag limits this to one successful opening, and
                    // returning true lets the grid's statement go on.
                    if (!taken && statement.startsWith(q("UPDATE Pedigrees SET PedigreeName"))) {
                        QSqlQuery opening(other);
                        taken = opening.exec(
                            q("UPDATE Pedigrees SET IsInUse = 1, LockedBy = 'ed2', LockDateTime = "
                              "UTC_TIMESTAMP() WHERE PedigreeID = 1001"));
                    }
                    return true;
                });
            scriptedPresenter().answerMessage(mrOk);
            form.OKBtnClick();
            // The recorder goes before the connection is closed, since its callback uses that
            // connection.
            recording.reset();
            EXPECT_TRUE(taken);
            other.close();
        }
        QSqlDatabase::removeDatabase(workstation);
        // OK did not close the form, the name from the block before is still there, and the lock
        // of "ed2" was not overwritten.
        EXPECT_EQ(form.result(), 0);
        ASSERT_TRUE(sql.exec(q("SELECT PedigreeName, LockedBy FROM Pedigrees WHERE "
                               "PedigreeID = 1001")));
        ASSERT_TRUE(sql.next());
        EXPECT_EQ(sql.value(0).toString(), q("D'Arcy \\ lab"));
        EXPECT_EQ(sql.value(1).toString(), q("ed2"));
    }
    // UserDetails() is shared by the whole process, so the administrator must not stay logged on
    // for later tests.
    UserDetails().fillFromLogOn(TUserRow{});
}

} // namespace
