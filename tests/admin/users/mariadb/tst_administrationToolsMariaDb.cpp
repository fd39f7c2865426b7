/*
 * Runs the erase tool against a real MariaDB server, first on a family that is in use and then on
 * the same family once it is free. The tool's dialogs are answered by a scripted presenter, whose
 * answers must be queued before each call, and the tables are then counted over a separate query.
 */
#include "TMariaDbFixtureDatabase.h"
#include "TMariaDbServer.h"
#include "TScriptedPresenter.h"
#include "admin/forms/uAdministrationTools.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

int count(QSqlQuery &q, const QString &sql)
{
    // A failed query gives -1, so it can't pass for a count of 0 in the checks at the end.
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

// On the server: a family under a live lock (stamped by the server's own clock) is refused;
// once free it goes with every row that named it.
TEST(AdministrationToolsMariaDb, eraseFamilyWaitsForTheLockAndLeavesNoRows)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    ASSERT_TRUE(makeFixtureDatabase(server, QStringLiteral("lineacor_admin_tools")));
    TMariaDbInstallation installation(
        server, QStringLiteral("adm1"), {TUserDetails::kAdministrator});
    ASSERT_TRUE(installation.ready());
    TPedigreeDataModule dm;
    ASSERT_TRUE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
    QSqlQuery q(dm.PedigreeDBConnection.database());
    const int id =
        count(q, QStringLiteral("SELECT PedigreeID FROM Pedigrees WHERE UserPedigreeID = '10'"));
    ASSERT_GT(id, 0);
    ASSERT_TRUE(
        q.exec(QStringLiteral("UPDATE Pedigrees SET IsInUse = 1, LockDateTime = UTC_TIMESTAMP() "
                              "WHERE PedigreeID = %1")
                   .arg(id)));
    TScriptedPresenter &ui = scriptedPresenter();
    ui.answerInput(QStringLiteral("10"));
    ui.answerMessage(mrOk);
    admintools::eraseFamily(nullptr);
    // A single message shows that the tool refused before asking for confirmation.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].instruction, QStringLiteral("Family \"10\" is in use."));
    EXPECT_EQ(
        count(q, QStringLiteral("SELECT COUNT(*) FROM Pedigrees WHERE PedigreeID = %1").arg(id)),
        1);

    // Only the flag is cleared and the fresh time stamp stays, so the flag alone must free the
    // family.
    ASSERT_TRUE(
        q.exec(QStringLiteral("UPDATE Pedigrees SET IsInUse = 0 WHERE PedigreeID = %1").arg(id)));
    ui.answerInput(QStringLiteral("10"));
    // Yes confirms the erasing, and OK closes the message that follows.
    ui.answerMessage(mrYes);
    ui.answerMessage(mrOk);
    admintools::eraseFamily(nullptr);
    for (const char *table : {"Pedigrees", "Individuals", "Relationships"})
        EXPECT_EQ(count(q,
                        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE PedigreeID = %2")
                            .arg(QLatin1String(table))
                            .arg(id)),
                  0)
            << table;
}

} // namespace
