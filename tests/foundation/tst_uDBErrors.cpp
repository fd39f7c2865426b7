/*
 * Tests how database failures are reported: showDBErrors turns the errors gathered on a
 * TDBConnection into one message each, which a scripted presenter records for the tests to compare
 * with exact texts. The answer to each expected message is queued before the call. Further tests
 * cover how setLastError takes over a driver's error, what is told when the driver gives no words,
 * and that a connection string never reaches a message.
 */
#include "TScriptedPresenter.h"
#include "foundation/uDBErrors.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

class DBErrors : public ::testing::Test
{
protected:
    DBErrors()
        : fConnection(q("PedigreeConnection"), q("QSQLITE"), true)
    {
        // The path is only set here, not opened; it serves for the instruction text. Tests that
        // need a working database set :memory: instead.
        fConnection.database().setDatabaseName(q("/data/pedigrees.sqlite"));
    }

    TDBConnection fConnection;
};

TEST_F(DBErrors, noErrorsShowNothing)
{
    // No answer is queued, since without errors even a context and the try-again flag must bring
    // up no message.
    showDBErrors(fConnection, q("LoginSession"), true);
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

TEST_F(DBErrors, oneErrorMessageEachInOrder)
{
    fConnection.addError(q("QSQLITE"), q("first failure"));
    fConnection.addError(q("engine"), q("second failure"));
    // One answer for each of the two errors, queued first because the messages are answered while
    // showDBErrors runs.
    scriptedPresenter().answerMessage(mrOk);
    scriptedPresenter().answerMessage(mrOk);

    showDBErrors(fConnection);

    const auto &shown = scriptedPresenter().messages;
    ASSERT_EQ(shown.size(), 2u);
    // The title is the connection's name, a blank and the context; without a context the blank
    // stays at the end.
    EXPECT_EQ(shown[0].title, q("PedigreeConnection "));
    EXPECT_EQ(shown[0].instruction,
              q("An error occurred in the /data/pedigrees.sqlite database\r\n"));
    EXPECT_EQ(shown[0].content, q("Source: QSQLITE\r\nError: first failure"));
    EXPECT_EQ(shown[1].content, q("Source: engine\r\nError: second failure"));
    for (const TMessageRequest &request : shown) {
        EXPECT_EQ(request.icon, tiError);
        EXPECT_EQ(request.commonButtons, TCommonButtons(cbOK));
    }
}

TEST_F(DBErrors, contextAndTryAgain)
{
    fConnection.addError(q("QSQLITE"), q("disk I/O error"));
    scriptedPresenter().answerMessage(mrOk);

    showDBErrors(fConnection, q("CloseOptions"), true);

    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const TMessageRequest &shown = scriptedPresenter().messages[0];
    EXPECT_EQ(shown.title, q("PedigreeConnection CloseOptions"));
    // The third argument adds the closing sentence about trying again; the context goes into the
    // title and not into this text.
    EXPECT_EQ(shown.content,
              q("Source: QSQLITE\r\nError: disk I/O error\r\nThe program will try again once."));
}

TEST_F(DBErrors, lastFailingCallReplacesFormerErrors)
{
    QSqlDatabase db = fConnection.database();
    db.setDatabaseName(q(":memory:"));
    ASSERT_TRUE(db.open());
    // This entry must be gone afterwards: setLastError replaces the list, whereas addError appends
    // to it.
    fConnection.addError(q("old"), q("stale"));
    QSqlQuery query(db);
    ASSERT_FALSE(query.exec(q("SELECT * FROM missingTable")));

    fConnection.setLastError(query.lastError());

    ASSERT_EQ(fConnection.errors().size(), 1);
    EXPECT_EQ(fConnection.errors()[0].source, q("QSQLITE"));
    EXPECT_TRUE(fConnection.errors()[0].description.contains(q("no such table")));
}

// A driver says nothing of a statement on a connection that is not open; the report still says
// what failed, and it is one message.
TEST_F(DBErrors, aFailureTheDriverGivesNoWordsForIsToldWithWhatFailed)
{
    struct Case
    {
        const char *name;
        bool open;
        const char *told;
    };
    const Case cases[] = {
        {"connection closed", false, "The connection to the database is closed or was lost."},
        {"open", true, "The database refused the call without giving a reason."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QSqlDatabase db = fConnection.database();
        db.setDatabaseName(q(":memory:"));
        if (c.open) {
            ASSERT_TRUE(db.open());
            // A default QSqlError has no text, so it plays a driver that fails on an open
            // connection without a reason.
            fConnection.setLastError(QSqlError());
        } else {
            // With the connection closed, exec fails and lastError has no words to pass on. The
            // text expected then tells of the lost connection, not of a refused call.
            db.close();
            QSqlQuery query(db);
            ASSERT_FALSE(query.exec(q("SELECT 1")));
            fConnection.setLastError(query.lastError());
        }
        // Both rows share one presenter, so the former row's message is cleared for the count of 1
        // below to hold. The connection's errors need no clearing, as setLastError replaces them.
        scriptedPresenter().reset();
        scriptedPresenter().answerMessage(mrOk);
        showDBErrors(fConnection);
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_EQ(scriptedPresenter().messages[0].content,
                  q("Source: QSQLITE\r\nError: ") + q(c.told));
        db.close();
    }
}

struct SourceCase
{
    const char *name;
    const char *driver;
    const char *host;
    const char *database;
    const char *instruction;
};

void PrintTo(const SourceCase &c, std::ostream *os)
{
    *os << c.name;
}

// An ODBC "database name" can be a whole connection string. The rule holds for every server
// driver, so the rows use one that is always installed here.
const SourceCase kSources[] = {
    {"hostAndDatabase",
     "QMYSQL",
     "127.0.0.1",
     "pedigrees",
     "An error occurred in the 127.0.0.1/pedigrees database\r\n"},
    {"connectionStringNeverShown",
     "QMYSQL",
     "",
     "DRIVER={SQL Server};SERVER=db1;DATABASE=peds;UID=ann;PWD=secret",
     "An error occurred "},
    {"hostWithConnectionString",
     "QMYSQL",
     "db1",
     "DRIVER={SQL Server};SERVER=db1;UID=ann;PWD=secret",
     "An error occurred in the db1 database\r\n"},
    {"dataSourceName",
     "QMYSQL",
     "",
     "PedigreeDSN",
     "An error occurred in the PedigreeDSN database\r\n"},
    {"nothingKnown", "QMYSQL", "", "", "An error occurred "},
};

class DBErrorSource : public ::testing::TestWithParam<SourceCase>
{
};

TEST_P(DBErrorSource, namesTheDatabaseButNeverAConnectionString)
{
    const SourceCase &c = GetParam();
    TDBConnection connection(q("UserConnection"), q(c.driver), false);
    // Copies of a QSqlDatabase refer to the same connection, so what is set on db is what
    // showDBErrors finds through connection.
    QSqlDatabase db = connection.database();
    // Without the driver's plugin the connection is invalid and the settings below would have no
    // effect, so the test stops and names the driver.
    ASSERT_TRUE(db.isValid()) << "driver not installed: " << c.driver;
    db.setHostName(q(c.host));
    db.setDatabaseName(q(c.database));
    // The same word stands as PWD in the connection strings of the table, so the loop at the end
    // covers both ways in which a password could get into a message.
    db.setPassword(q("secret"));
    connection.addError(q("driver"), q("login failed"));
    scriptedPresenter().answerMessage(mrOk);

    showDBErrors(connection);

    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const TMessageRequest &shown = scriptedPresenter().messages[0];
    // Host and database are joined by a slash. A connection string is left out, which leaves the
    // host alone or, with no host, a sentence that ends after "occurred ".
    EXPECT_EQ(shown.instruction, q(c.instruction));
    for (const QString &text : {shown.title, shown.instruction, shown.content})
        EXPECT_FALSE(text.contains(q("secret")));
}

INSTANTIATE_TEST_SUITE_P(Connections,
                         DBErrorSource,
                         ::testing::ValuesIn(kSources),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
