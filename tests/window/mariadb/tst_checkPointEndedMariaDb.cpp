#include "../TLibraryFixture.h"
#include "TMariaDbFixtureDatabase.h"
#include "TMessagesTold.h"
#include "TScriptedPresenter.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"
#include "window/uUndoManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <thread>

// The library opened on a database of the loopback server made from the fixture, as a clinic's
// workstation opens it, and family "10" shown in its window as the program shows it, while the
// server ends the window's check-point: a deadlock chooses it as its victim, or the server ends
// the window's connection.

namespace {

const QString kDatabase = QStringLiteral("lineacor_checkpoint_ended");

TPedigree &shownFamily()
{
    return stirpex::pedigreeForm()->PedigreeObject().Pedigree();
}

/** The individuals of the stored ids selected in the window, in that order. */
void select(std::initializer_list<const char *> ids)
{
    TPedigree &shown = shownFamily();
    shown.clearSelections();
    bool add = false;
    for (const char *id : ids)
        for (int i = 0; i < shown.numSymbols(); ++i)
            if (shown.getSymbol(i)->getDBID(PedigreeDB) == QLatin1String(id)) {
                shown.selectSymbol(i, add);
                add = true;
            }
}

class CheckPointEndedOnServer : public LibraryFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LibraryFixture::SetUp());
        ASSERT_TRUE(fServer.load()) << "the MariaDB fixture did not run";
        ASSERT_TRUE(makeFixtureDatabase(fServer, kDatabase));
        ASSERT_TRUE(QDir().mkpath(folders::commonDataFolder()));
        ASSERT_TRUE(writeMariaDbConnectionsFile(
            folders::commonDataFolder() + QStringLiteral("Stirpex.cst"), fServer));
        std::string buffer = "/opt/lineacor/Famyra" + std::string(508, ' ');
        TStirpexRoutine none = nullptr;
        ASSERT_TRUE(openDll(0, buffer.data(), &none, &none));
        ASSERT_TRUE(PedigreeDataModule()->PedigreeDBConnection.Connected());
        ASSERT_EQ(PedigreeDataModule()->PedigreeDBConnection.dialect()->kind(), dbtMySql);
        logOn({TUserDetails::kEditor});
        scriptedPresenter().reset();
    }
    void TearDown() override
    {
        // Over a connection the server has ended, the log-off at the library's close fails and
        // its report is answered here.
        scriptedPresenter().reset();
        scriptedPresenter().answerMessage(mrOk);
        LibraryFixture::TearDown();
        scriptedPresenter().reset();
    }

    /** Family "10" shown in the window, modal, as the program shows it; `work` runs in it. */
    static void inTheWindow(const std::function<void()> &work)
    {
        bool shown = false;
        scriptedPresenter().answerModal([&](QDialog &) {
            shown = true;
            work();
            return int(mrOk);
        });
        int32_t type = 601;
        ::showFamily(&type, "10", "", "", "", nullptr);
        EXPECT_TRUE(shown);
    }
    static TPedigreeDBSource &source() { return *stirpex::pedigreeDBSource(); }
    /** The first value the query reads on a connection of its own, as everyone else reads it. */
    QVariant storedValue(const QString &sql)
    {
        QVariant value;
        TMariaDbServer reader = fServer;
        const QString name = QStringLiteral("checkpoint-reader");
        if (reader.open(name)) {
            QSqlQuery q(QSqlDatabase::database(name));
            if (q.exec(sql) && q.next())
                value = q.value(0);
        }
        QSqlDatabase::removeDatabase(name);
        return value;
    }
    QVariant storedHideInfo(const char *id)
    {
        return storedValue(
            QStringLiteral("SELECT HideInfo FROM Individuals WHERE InternalIndividualID=%1")
                .arg(QLatin1String(id)));
    }
    QString storedName()
    {
        return storedValue(
                   QStringLiteral("SELECT PedigreeName FROM Pedigrees WHERE UserPedigreeID='10'"))
            .toString();
    }
    static void createCheckPoint()
    {
        scriptedPresenter().answerMessage(mrOk);
        window().CheckPointStartActionExecute();
        ASSERT_TRUE(source().PedigreeIsCheckPointed());
        scriptedPresenter().reset();
    }
    /** The messages told, one a line. */
    static QString told() { return messagesTold(); }
    static int toldWith(const QString &instruction)
    {
        int count = 0;
        for (const TMessageRequest &message : scriptedPresenter().messages)
            count += message.instruction == instruction;
        return count;
    }

    TMariaDbServer fServer;
};

} // namespace

// The server chooses the window's check-point as a deadlock's victim: the user is told once that
// nothing since the check-point was kept, and at the next turn of the window's event loop the
// window, still open, shows the family as the server holds it, locked for us again; the edit
// made next is stored at once.
TEST_F(CheckPointEndedOnServer, ACheckPointChosenAsADeadlocksVictimIsShownAsStoredAtOnce)
{
    const QVariant before = storedHideInfo("10014");
    const QString name = storedName();
    // Rows of a table of its own make the second connection's transaction the heavier one.
    QStringList rows;
    for (int i = 1; i <= 200; ++i)
        rows << QStringLiteral("(%1)").arg(i);
    ASSERT_TRUE(onMariaDbServer(
        fServer, QStringLiteral("CREATE TABLE %1.Heavy (id INT PRIMARY KEY)").arg(kDatabase)));
    ASSERT_TRUE(onMariaDbServer(
        fServer, QStringLiteral("INSERT INTO %1.Heavy VALUES ").arg(kDatabase) + rows.join(u',')));
    inTheWindow([&] {
        ASSERT_NO_FATAL_FAILURE(createCheckPoint());
        // The family's own row written inside the check-point, which holds it now.
        source().writeStatement(
            QStringLiteral("UPDATE Pedigrees SET PedigreeName='In the checkpoint' WHERE "
                           "PedigreeID=%1")
                .arg(family().DBPedigreeID()));
        ASSERT_TRUE(scriptedPresenter().messages.empty()) << told().toStdString();

        // A second connection, heavier in rows, holds the individuals and waits for the
        // family's row.
        const TMariaDbServer server = fServer;
        std::thread second([server] {
            const QString name = QStringLiteral("crosswise");
            {
                TMariaDbServer other = server;
                if (other.open(name)) {
                    QSqlQuery q(QSqlDatabase::database(name));
                    q.exec(QStringLiteral("START TRANSACTION"));
                    q.exec(QStringLiteral("UPDATE Heavy SET id = id + 1000"));
                    q.exec(QStringLiteral("UPDATE Individuals SET Comments = 'held'"));
                    q.exec(QStringLiteral("UPDATE Pedigrees SET Comments = 'held' WHERE "
                                          "UserPedigreeID = '10'"));
                    q.exec(QStringLiteral("ROLLBACK"));
                }
            }
            QSqlDatabase::removeDatabase(name);
        });
        const auto waiting = [this] {
            TMariaDbServer admin = fServer;
            const QString name = QStringLiteral("checkpoint-watch");
            bool found = false;
            if (admin.open(name)) {
                QSqlQuery q(QSqlDatabase::database(name));
                // Its statement on the family's row is under way: it waits for the check-point's
                // lock (the server lists its own user's sessions to everyone).
                found = q.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                              "WHERE INFO LIKE 'UPDATE Pedigrees SET Comments = "
                                              "''held''%'"))
                        && q.next() && q.value(0).toInt() > 0;
            }
            QSqlDatabase::removeDatabase(name);
            return found;
        };
        const auto began = std::chrono::steady_clock::now();
        while (!waiting() && std::chrono::steady_clock::now() - began < std::chrono::minutes(1))
            QThread::msleep(20);
        if (!waiting()) {
            second.join();
            FAIL() << "the second connection never waited";
        }

        // The window's next edit wants 10014, which the second connection holds.
        for (int i = 0; i < 8; ++i)
            scriptedPresenter().answerMessage(mrOk);
        select({"10014"});
        window().HideInfoActionExecute();
        second.join();

        EXPECT_EQ(toldWith(QStringLiteral("The database ended the checkpoint: nothing since the "
                                          "checkpoint was kept.")),
                  1)
            << told().toStdString();
        EXPECT_TRUE(told().contains(QStringLiteral("eadlock"))) << told().toStdString();
        EXPECT_FALSE(source().PedigreeIsCheckPointed());
        EXPECT_EQ(storedName(), name) << "nothing since the check-point was kept";
        scriptedPresenter().reset();

        // At the next turn of the window's event loop the family is shown as stored.
        QCoreApplication::sendPostedEvents();
        EXPECT_FALSE(family().IsReadOnlyPedigree());
        EXPECT_EQ(undoManager()->CanUndo(), 0);
        EXPECT_TRUE(scriptedPresenter().messages.empty()) << told().toStdString();
        for (int i = 0; i < family().numSymbols(); ++i)
            if (family().getSymbol(i)->getDBID(PedigreeDB) == QLatin1String("10014")) {
                EXPECT_EQ(bool(family().getSymbol(i)->HideInfo()), before.toInt() != 0);
            }
        EXPECT_EQ(source().heldLockID(), family().DBPedigreeID()) << "locked for us again";

        // The edit made now is stored at once.
        select({"10014"});
        window().HideInfoActionExecute();
        EXPECT_TRUE(scriptedPresenter().messages.empty()) << told().toStdString();
        EXPECT_NE(storedHideInfo("10014"), before);
    });
    EXPECT_TRUE(scriptedPresenter().messages.empty()) << told().toStdString();
}

namespace {

struct TAfterTheLoss
{
    const char *name;
    std::function<void()> act;
    const char *title; // of the message that tells the loss
};

void PrintTo(const TAfterTheLoss &after, std::ostream *os)
{
    *os << after.name;
}

class ConnectionLostOnServer : public CheckPointEndedOnServer,
                               public ::testing::WithParamInterface<TAfterTheLoss>
{
protected:
    /** The server ends the window's connection, as when it stops under the open family. */
    static ::testing::AssertionResult killWindowConnection(const TMariaDbServer &server)
    {
        QSqlQuery id(PedigreeDataModule()->PedigreeDBConnection.database());
        if (!id.exec(QStringLiteral("SELECT CONNECTION_ID()")) || !id.next())
            return ::testing::AssertionFailure() << id.lastError().text().toStdString();
        return onMariaDbServer(server, QStringLiteral("KILL ") + id.value(0).toString());
    }
};

} // namespace

// Inside the window's check-point the server ends the window's connection. The next edit, or
// Post, is told once that the connection was lost and nothing since the check-point was kept,
// never that the check-point refuses it; the check-point ends and the family stays as shown,
// read only, as it cannot be read again. An edit tried then is refused in those words, and not
// drawn.
TEST_P(ConnectionLostOnServer, ALostConnectionIsToldAsLostOnce)
{
    const TAfterTheLoss &after = GetParam();
    inTheWindow([&] {
        ASSERT_NO_FATAL_FAILURE(createCheckPoint());
        select({"10014"});
        window().HideInfoActionExecute();
        ASSERT_TRUE(scriptedPresenter().messages.empty()) << told().toStdString();
        ASSERT_TRUE(killWindowConnection(fServer));
        const int shown = family().numSymbols();

        for (int i = 0; i < 8; ++i)
            scriptedPresenter().answerMessage(mrOk);
        after.act();

        EXPECT_EQ(toldWith(QStringLiteral("The connection to the database was lost: nothing "
                                          "since the checkpoint was kept.")),
                  1)
            << told().toStdString();
        ASSERT_FALSE(scriptedPresenter().messages.empty());
        EXPECT_EQ(scriptedPresenter().messages[0].title, QString::fromLatin1(after.title))
            << told().toStdString();
        EXPECT_FALSE(told().contains(QStringLiteral("holds a checkpoint"))) << told().toStdString();
        EXPECT_FALSE(told().contains(QStringLiteral("Post the changes"))) << told().toStdString();
        EXPECT_FALSE(source().PedigreeIsCheckPointed());
        EXPECT_TRUE(family().IsReadOnlyPedigree());
        scriptedPresenter().reset();
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(scriptedPresenter().messages.empty()) << told().toStdString();
        EXPECT_EQ(family().numSymbols(), shown) << "the window keeps what it showed";

        // An edit now is refused in those words, and not drawn.
        scriptedPresenter().answerMessage(mrOk);
        select({"10014"});
        window().AddSisRActionExecute();
        EXPECT_EQ(family().numSymbols(), shown);
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u) << told().toStdString();
        EXPECT_EQ(scriptedPresenter().messages[0].instruction,
                  QStringLiteral("The connection to the database was lost, so this change "
                                 "cannot be stored."));
        scriptedPresenter().reset();
    });
    // Closing the window over the lost connection tells nothing more.
    EXPECT_TRUE(scriptedPresenter().messages.empty()) << told().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    CheckPoint,
    ConnectionLostOnServer,
    ::testing::Values(TAfterTheLoss{"NextEdit",
                                    [] {
                                        select({"10011"});
                                        stirpex::pedigreeForm()->HideInfoActionExecute();
                                    },
                                    "Checkpoint ended"},
                      TAfterTheLoss{"Post",
                                    [] { stirpex::pedigreeForm()->CheckPointPostActionExecute(); },
                                    "Posting changes"}),
    [](const auto &info) { return std::string(info.param.name); });
