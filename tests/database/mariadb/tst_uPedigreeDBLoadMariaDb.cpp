/*
 * Loads one fixture family, asked for by its number 10, from a MariaDB database that is built for
 * the purpose, and checks the result code, the model and the lock left in the Pedigrees row. Each
 * test makes the database first, then an installation on it, then a data module whose named
 * connection feeds a TPedigreeDBSource; getPedigree fills a TPedigree and returns 0 on success or
 * -2 on failure. Messages go to the scripted presenter, which all the tests share, so it is reset
 * before a count matters. The databases have different names and are dropped again at the end.
 */
#include "TMariaDbFixtureDatabase.h"
#include "TMariaDbServer.h"
#include "TScriptedPresenter.h"
#include "admin/uUserDetails.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "model/uPedigree.h"

#include <QObject>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

TEST(PedigreeLoadMariaDb, theShowcaseOpensByNumberWithItsLock)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    ASSERT_TRUE(makeFixtureDatabase(server, QStringLiteral("lineacor_load")));

    TMariaDbInstallation installation(
        server, QStringLiteral("adm1"), {TUserDetails::kEditor, TUserDetails::kAdministrator});
    ASSERT_TRUE(installation.ready());
    // No version in the settings: the loader reads it from the database.
    installation.settings.setDBVersion(QString());
    {
        // The inner block ends the query, the source and the data module before the database
        // beneath them is dropped.
        TPedigreeDataModule dm;
        ASSERT_TRUE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
        QObject owner;
        // The owner is declared before the source and so outlives it, as locals are destroyed in
        // reverse order.
        TPedigreeDBSource source(&owner, &dm);
        TPedigree pedigree;
        QString info = QStringLiteral("10");
        bool boxSet = false;
        ASSERT_EQ(source.getPedigree(601, pedigree, info, TCheckDBPedigree(), boxSet, false), 0);
        EXPECT_TRUE(scriptedPresenter().messages.empty());
        QStringList ids;
        for (int i = 0; i < pedigree.numSymbols(); ++i)
            ids << pedigree.getSymbol(i)->getDBID(PedigreeDB);
        // Joining the IDs checks number and order at once: seven symbols, with 10015 third, so the
        // order is not simply ascending by ID.
        EXPECT_EQ(ids.join(','), QStringLiteral("10011,10012,10015,10013,10014,10016,10017"));
        EXPECT_EQ(pedigree.Comment(), QStringLiteral("Taken at clinic"));
        EXPECT_EQ(pedigree.famAttributes().number(), 3);
        EXPECT_EQ(pedigree.numAnnotations(), 1);
        EXPECT_EQ(pedigree.getSymbol(0)->numManifestations(), 1);
        EXPECT_EQ(pedigree.numUpdates(), 2);
        QSqlQuery q(dm.PedigreeDBConnection.database());
        // The family asked for as number 10 is the row with PedigreeID 1001; the two are different
        // keys.
        ASSERT_TRUE(q.exec(QStringLiteral(
                        "SELECT IsInUse, LockedBy FROM Pedigrees WHERE PedigreeID = 1001"))
                    && q.next());
        // A held family reads 1 with the user's ID, here the "adm1" the installation was given. A
        // free one reads 0 and "Nil".
        EXPECT_EQ(q.value(0).toInt(), 1);
        EXPECT_EQ(q.value(1).toString(), QStringLiteral("adm1"));
        source.disableLocking();
    }
    EXPECT_TRUE(onMariaDbServer(server, QStringLiteral("DROP DATABASE IF EXISTS lineacor_load")));
}

// The family read again after its database was dropped, or after the server ended the
// connection: the database's report says why, and the family is never called unknown.
TEST(PedigreeLoadMariaDb, reopeningWithTheServerLostIsReportedNeverAsAnUnknownFamily)
{
    // Each pass builds the database, the installation and the connection anew, as the pass before
    // it has destroyed one of them.
    for (const bool dropped : {true, false}) {
        SCOPED_TRACE(dropped ? "database dropped" : "connection killed");
        TMariaDbServer server;
        ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
        ASSERT_TRUE(makeFixtureDatabase(server, QStringLiteral("lineacor_load_lost")));
        TMariaDbInstallation installation(server);
        ASSERT_TRUE(installation.ready());
        TPedigreeDataModule dm;
        ASSERT_TRUE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
        QObject owner;
        TPedigreeDBSource source(&owner, &dm);
        TPedigree opened;
        QString info = QStringLiteral("10");
        bool boxSet = false;
        // The first load has to succeed, or the failure below could come from the fixture and not
        // from the lost server.
        ASSERT_EQ(source.getPedigree(601, opened, info, TCheckDBPedigree(), boxSet, false), 0);
        source.disableLocking();
        if (dropped) {
            ASSERT_TRUE(
                onMariaDbServer(server, QStringLiteral("DROP DATABASE lineacor_load_lost")));
        } else {
            // The ID is asked for over the module's own connection, so the KILL, sent from
            // elsewhere, ends just that session: an ID of 57 gives "KILL 57".
            QSqlQuery id(dm.PedigreeDBConnection.database());
            ASSERT_TRUE(id.exec(QStringLiteral("SELECT CONNECTION_ID()")) && id.next());
            ASSERT_TRUE(onMariaDbServer(server, QStringLiteral("KILL ") + id.value(0).toString()));
        }

        scriptedPresenter().reset();
        // Eight answers are queued because the number of messages is left open; the test asks only
        // for at least one.
        for (int i = 0; i < 8; ++i)
            scriptedPresenter().answerMessage(mrOk);
        // A new object is used because `opened` still holds the symbols of the first load, and the
        // count of 0 below must show that nothing was read.
        TPedigree reopened;
        info = QStringLiteral("10");
        EXPECT_EQ(source.getPedigree(601, reopened, info, TCheckDBPedigree(), boxSet, false), -2);
        EXPECT_EQ(reopened.numSymbols(), 0);
        ASSERT_FALSE(scriptedPresenter().messages.empty());
        for (const TMessageRequest &message : scriptedPresenter().messages) {
            EXPECT_TRUE(message.instruction.startsWith(QStringLiteral("An error occurred")))
                << message.instruction.toStdString();
            EXPECT_FALSE(message.instruction.contains(QStringLiteral("invalid")));
        }
        source.disableLocking();
        // IF EXISTS is needed for the first pass, where the database has gone already.
        EXPECT_TRUE(
            onMariaDbServer(server, QStringLiteral("DROP DATABASE IF EXISTS lineacor_load_lost")));
    }
}

// A load that fails once it has taken the family's lock (here the update history is gone)
// gives the lock back: the row names nobody and another user opens the family writable.
TEST(PedigreeLoadMariaDb, aLoadThatFailsAfterTakingTheLockGivesItBack)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    ASSERT_TRUE(makeFixtureDatabase(server, QStringLiteral("lineacor_load_unlock")));
    TMariaDbInstallation installation(
        server, QStringLiteral("adm1"), {TUserDetails::kEditor, TUserDetails::kAdministrator});
    ASSERT_TRUE(installation.ready());
    {
        TPedigreeDataModule dm;
        ASSERT_TRUE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
        QSqlQuery q(dm.PedigreeDBConnection.database());
        // The table is renamed and not dropped, so that its content can be put back for the second
        // user's load.
        ASSERT_TRUE(q.exec(QStringLiteral("ALTER TABLE PedigreeUpdates RENAME TO Gone")));
        QObject owner;
        TPedigreeDBSource source(&owner, &dm);
        scriptedPresenter().reset();
        scriptedPresenter().answerMessage([](const TMessageRequest &) { return int(mrOk); });
        TPedigree failed;
        QString info = QStringLiteral("10");
        bool boxSet = false;
        EXPECT_EQ(source.getPedigree(601, failed, info, TCheckDBPedigree(), boxSet, false), -2);
        // The table has to be back before the second load, which would otherwise fail in the same
        // way as the first.
        ASSERT_TRUE(q.exec(QStringLiteral("ALTER TABLE Gone RENAME TO PedigreeUpdates")));
        ASSERT_TRUE(q.exec(QStringLiteral(
                        "SELECT IsInUse, LockedBy FROM Pedigrees WHERE PedigreeID = 1001"))
                    && q.next());
        EXPECT_EQ(q.value(0).toInt(), 0);
        EXPECT_EQ(q.value(1).toString(), QStringLiteral("Nil"));
        // Lets go of the result on the connection that the second source is about to use.
        q.finish();
        // Stops the test here on a null timer, which the next line would dereference.
        ASSERT_NE(source.LockTimer(), nullptr);
        EXPECT_FALSE(source.LockTimer()->isActive()) << "nothing refreshes the lock";

        TUserRow other;
        other.userID = QStringLiteral("ed2");
        other.fullName = QStringLiteral("ed2");
        other.permissions += TUserDetails::kEditor;
        other.isValid = true;
        // The logged-on user is shared by the whole process, so "ed2" has to be set before the
        // second source loads.
        UserDetails().fillFromLogOn(other);
        scriptedPresenter().reset();
        // Both sources share one data module; the user is what changes, so a lock still in the
        // name of "adm1" would show up as a message or a read-only family.
        TPedigreeDBSource otherSource(&owner, &dm);
        TPedigree opened;
        info = QStringLiteral("10");
        ASSERT_EQ(otherSource.getPedigree(601, opened, info, TCheckDBPedigree(), boxSet, false),
                  0);
        EXPECT_FALSE(opened.IsReadOnlyPedigree());
        EXPECT_TRUE(scriptedPresenter().messages.empty()) << "nobody is told of a lock";
        otherSource.clearPedigreeLock(opened.DBPedigreeID());
    }
    EXPECT_TRUE(
        onMariaDbServer(server, QStringLiteral("DROP DATABASE IF EXISTS lineacor_load_unlock")));
}

} // namespace
