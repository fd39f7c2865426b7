/*
 * Calls the functions that read and write users, sessions, groups and database settings on a
 * SQLite fixture database, and checks both the SQL they issue and what they return. A recorder
 * installed before each test keeps every statement it is handed with its bound values, then lets
 * it run or refuses it. Tests set up rows with plain SQL, call the functions, then compare
 * results, stored values and the messages shown to the user. A refused statement stands in for a
 * database error, so failure paths need no damaged database.
 */
#include "TSQLiteSource.h"
#include "database/uUserTables.h"
#include "foundation/uSaveOptions.h"

#include <QFile>
#include <QTimeZone>

#include <functional>
#include <optional>

namespace {

// The statements of the users' tables on the fixture database, which holds the users "adm1"
// (Ada Admin, permissions 65535) and "ed2" (Ed O'Neill, permissions 12).
class UserTables : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // checked for here before anything is built on the module.
        TSQLiteSourceTest::SetUp();
        if (HasFatalFailure())
            return;
        ui().reset();
        // The recorder holds this fixture by pointer and writes to its members, so it must not
        // outlive them; TearDown therefore drops it first.
        fRecording.emplace([this](const QString &sql, const QVariantList &values) {
            // Recorded before the verdict, so a refused statement is listed as well.
            fRan.push_back({sql, values});
            // Every string contains the empty string, so without the isEmpty test a fixture that
            // refuses nothing would refuse every statement.
            return fRefused.isEmpty() || !sql.contains(fRefused);
        });
    }
    void TearDown() override
    {
        fRecording.reset();
        ui().reset();
        TSQLiteSourceTest::TearDown();
    }
    TDataConnection &connection() { return fModule->PedigreeDBConnection; }

    struct TRan
    {
        QString sql;
        QVariantList values;
    };
    // Statements in the order they were issued. It grows through the whole test unless cleared, so
    // clear it before counting.
    std::vector<TRan> fRan;
    /** A statement holding this text fails. */
    QString fRefused;
};

} // namespace

TEST_F(UserTables, everyStatementBindsItsValues)
{
    // The row must exist before the cases run, or the updates would change nothing and the
    // read-back at the end would fail. The doubled quote is SQL escaping: the stored id is o'x,
    // the same text as the variable below.
    exec(QStringLiteral("INSERT INTO Users (UserID, Name) VALUES ('o''x', 'O X')"));
    const QString quoted = QStringLiteral("o'x");
    struct Case
    {
        const char *name;
        std::function<void()> run;
        const char *statement;
        QVariantList values;
    };
    // Each text value carries a single quote. Pasted into the SQL it would end the literal early
    // and change the statement, whereas a bound value leaves the expected text with its :paramN
    // marks intact.
    const Case cases[] = {
        {"readUser",
         [&] { readUser(connection(), quoted); },
         "SELECT * FROM Users WHERE (Users.UserID=:param0);",
         {quoted}},
        {"storePasswordHash",
         [&] { storePasswordHash(connection(), quoted, QStringLiteral("h'1")); },
         "UPDATE Users SET [Password] = :param0 WHERE (Users.UserID = :param1);",
         {QStringLiteral("h'1"), quoted}},
        {"latestOpenSession",
         [&] { latestOpenSession(connection(), quoted); },
         "SELECT * FROM UserSessionLog WHERE (UserID=:param0) AND (Logoff IS NULL);",
         {quoted}},
        {"recordUserComputer",
         [&] {
             // Placeholders are numbered by their place in the statement, not by argument order:
             // the id is passed second but bound last, as :param2.
             recordUserComputer(
                 connection(), quoted, QStringLiteral("os'u"), QStringLiteral("c'1"));
         },
         "UPDATE Users SET WindowsUserName = :param0, ComputerName = :param1 WHERE (UserID = "
         ":param2);",
         {QStringLiteral("os'u"), QStringLiteral("c'1"), quoted}},
        {"lookUpUserName",
         [&] { lookUpUserName(quoted); },
         "SELECT Name FROM Users WHERE UPPER(UserID) = UPPER(:param0);",
         {quoted}},
        {"storeDiseaseList",
         [&] { storeDiseaseList(quoted, QStringLiteral("a'b.dsl")); },
         "UPDATE users SET diseaseList = :param0 WHERE userID = :param1;",
         {QStringLiteral("a'b.dsl"), quoted}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing per case makes the size check below mean that this call issued exactly one
        // statement. That check is fatal because the next lines index the first entry.
        fRan.clear();
        c.run();
        ASSERT_EQ(fRan.size(), 1u);
        EXPECT_EQ(fRan[0].sql, QString::fromLatin1(c.statement));
        EXPECT_EQ(fRan[0].values, c.values);
    }
    EXPECT_TRUE(ui().messages.empty());

    // What the writes left on the row of the quoted id.
    const QString row = QStringLiteral(" FROM Users WHERE UserID = 'o''x'");
    // The three writing cases touched different columns of one row, so all their values can be
    // checked together. Each quote comes back single, so no escaping was stored.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Password") + row), QStringLiteral("h'1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT WindowsUserName") + row), QStringLiteral("os'u"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ComputerName") + row), QStringLiteral("c'1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT diseaseList") + row), QStringLiteral("a'b.dsl"));
    // The stored id is o'x. The statement applies UPPER to both sides, so O'X finds the same row.
    EXPECT_EQ(lookUpUserName(QStringLiteral("O'X")), QStringLiteral("O X"));
}

TEST_F(UserTables, aUserIsReadFromItsOneRowNotRemoved)
{
    // Gives each column under test a value that cannot be mistaken for a blank one. Membership 6
    // is 2 + 4, so two bits are set.
    exec(QStringLiteral("UPDATE Users SET Password = 'pw', GroupMembership = 6, diseaseList = "
                        "'ed.dsl', CheckInOutDBConnectionString = 'db', "
                        "CheckInOutUserConnectionString = 'ud' WHERE UserID = 'ed2'"));
    // The row exists with Deleted at -1, so only the reader's own handling of that column can make
    // the count below zero.
    exec(QStringLiteral("INSERT INTO Users (UserID, Name, Deleted) VALUES ('gone', 'Gone', -1)"));

    // The same row is read under both settings, so a difference in the result comes from the
    // version alone and not from the data.
    for (const char *version : {"1.20", "1.21"}) {
        SCOPED_TRACE(version);
        fSettings.setDBVersion(QString::fromLatin1(version));
        const std::optional<TStoredUser> ed = readUser(connection(), QStringLiteral("ed2"));
        ASSERT_TRUE(ed);
        EXPECT_EQ(ed->matches, 1);
        EXPECT_EQ(ed->password, QStringLiteral("pw"));
        EXPECT_EQ(ed->row.userID, QStringLiteral("ed2"));
        EXPECT_EQ(ed->row.fullName, QStringLiteral("Ed O'Neill"));
        EXPECT_EQ(ed->row.permissions.mask(), 12u);
        EXPECT_EQ(ed->row.groupMembership.mask(), 6u);
        EXPECT_EQ(ed->row.role, QStringLiteral("Editor"));
        EXPECT_EQ(ed->row.diseaseList, QStringLiteral("ed.dsl"));
        // The check-in and check-out columns are read from version 1.21 on.
        const bool newer = QByteArray(version) == "1.21";
        // At 1.20 the row already holds 'db', yet the field must stay blank: the version setting
        // decides, not whether the column has a value.
        EXPECT_EQ(ed->row.checkInOutDBConnectionStr, newer ? QStringLiteral("db") : QString());
        EXPECT_EQ(ed->row.checkInOutUserConnectionStr, newer ? QStringLiteral("ud") : QString());
        // The row read is all that comes back: the log-on adds the rest.
        EXPECT_FALSE(ed->row.isValid);
        EXPECT_TRUE(ed->row.computerName.isEmpty());
    }

    // A removed user and an unknown one look alike to the caller: a result is present, with zero
    // matches and a blank row. An absent result is kept for a failed statement.
    for (const char *id : {"gone", "nobody"}) {
        SCOPED_TRACE(id);
        const std::optional<TStoredUser> none = readUser(connection(), QString::fromLatin1(id));
        ASSERT_TRUE(none);
        EXPECT_EQ(none->matches, 0);
        EXPECT_TRUE(none->row.userID.isEmpty());
    }

    // A failing statement is left to the caller to tell.
    fRefused = QStringLiteral("FROM Users");
    EXPECT_FALSE(readUser(connection(), QStringLiteral("ed2")));
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(UserTables, theDefaultDiseaseListFallsBackToTheCommonDataFile)
{
    // The folder is passed with its trailing slash, and the expected path is simply folder plus
    // file name.
    const QString common = fDir.path() + QLatin1Char('/');
    const QString file = common + QStringLiteral("RidozaRovoVudu.dsl");

    // A stored name comes back as it stands, without the folder in front.
    exec(QStringLiteral("UPDATE DatabaseInformation SET DefaultDSL = 'house.dsl'"));
    EXPECT_EQ(readDefaultDiseaseList(connection(), common), QStringLiteral("house.dsl"));

    // With no row left the common file is next, but it does not exist yet, so the answer is blank.
    // Creating it below changes the answer, which shows that its existence is tested.
    exec(QStringLiteral("DELETE FROM DatabaseInformation"));
    EXPECT_EQ(readDefaultDiseaseList(connection(), common), QString());
    QFile list(file);
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // Opening for writing has created the file. It stays empty, so the fallback cannot depend on
    // its content.
    list.close();
    EXPECT_EQ(readDefaultDiseaseList(connection(), common), file);
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(UserTables, theLatestOpenSessionIsFoundAmongRowsInAnyOrder)
{
    EXPECT_FALSE(latestOpenSession(connection(), QStringLiteral("ed2")));

    // The expected row, 09:30, is neither first nor last among the open ones, so taking either end
    // would fail. Rows 5 and 6 have later times but are closed or belong to another user, and row
    // 2 has a time that cannot be compared.
    exec(QStringLiteral(
        "INSERT INTO UserSessionLog (UserSessionID, UserID, Logon, ComputerName, Logoff) VALUES "
        "(1, 'ed2', '2026-05-04 09:00:00', 'early', NULL), "
        "(2, 'ed2', 'no time', 'unreadable', NULL), "
        "(3, 'ed2', '2026-05-04 09:30:00', 'latest', NULL), "
        "(4, 'ed2', '2026-05-04 09:10:00', 'middle', NULL), "
        "(5, 'ed2', '2026-05-04 09:50:00', 'closed', '2026-05-04 09:55:00'), "
        "(6, 'adm1', '2026-05-04 09:59:00', 'other user', NULL)"));
    const std::optional<TOpenSession> latest =
        latestOpenSession(connection(), QStringLiteral("ed2"));
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->computerName, QStringLiteral("latest"));
    // The stored text names no zone; 09:30 is expected to be read as 09:30 UTC, whatever the zone
    // of the machine.
    EXPECT_EQ(latest->logon, QDateTime(QDate(2026, 5, 4), QTime(9, 30), QTimeZone::utc()));

    // A time that cannot be read comes back as it is, for the caller to judge.
    exec(QStringLiteral("DELETE FROM UserSessionLog WHERE UserSessionID <> 2"));
    const std::optional<TOpenSession> unreadable =
        latestOpenSession(connection(), QStringLiteral("ed2"));
    ASSERT_TRUE(unreadable);
    EXPECT_EQ(unreadable->computerName, QStringLiteral("unreadable"));
    EXPECT_FALSE(unreadable->logon.isValid());
}

TEST_F(UserTables, exclusiveGroupsAndCloseOptionsKeepWhatTheTablesDoNotSay)
{
    // Group 40 lies outside the 32 flags, whose indexes run from 0 to 31, and must be passed over.
    exec(QStringLiteral("INSERT INTO UserGroups (GroupID, Name, Exclusive) VALUES (2, 'two', 1), "
                        "(3, 'three', 0), (40, 'forty', 1)"));
    std::array<bool, 32> exclusive{};
    // Flag 3 starts set so that its row, with Exclusive 0, has something to clear. Flag 7 has no
    // row and must survive.
    exclusive[3] = true;
    exclusive[7] = true;
    readExclusiveGroups(connection(), exclusive);
    std::array<bool, 32> expected{};
    expected[2] = true;
    expected[7] = true;
    EXPECT_EQ(exclusive, expected);

    // Out of range and never filled in keep the option; an older database is not read.
    exec(QStringLiteral("UPDATE DatabaseInformation SET OnClosePedNumOrName = 99, OnCloseSpacer = "
                        "'_', OnCloseDateFormat = NULL, OnCloseFileType = 1, OnCloseLocation = "
                        "'/drawings/', OnCloseOption = -1"));
    for (const char *version : {"1.41", "1.42"}) {
        SCOPED_TRACE(version);
        fSettings.setDBVersion(QString::fromLatin1(version));
        // Made anew for each version, so nothing read in one pass can carry over to the next.
        TSaveOptions options;
        readCloseOptions(connection(), options);
        const bool read = QByteArray(version) == "1.42";
        // Expected for both versions: at 1.41 nothing is read, so this is the default, and at 1.42
        // the stored 99 must leave it alone. The -1 behind saveOption works the same way.
        EXPECT_EQ(options.useNameOrNumber, soNumericNumber);
        EXPECT_EQ(options.spacer, read ? QStringLiteral("_") : QStringLiteral("!"));
        EXPECT_EQ(options.dateFormat, QStringLiteral("yyyymmddHHmmss"));
        EXPECT_EQ(options.useFileType, read ? soJPG : soPNG);
        EXPECT_EQ(options.fileLocation, read ? QStringLiteral("/drawings/") : QString());
        EXPECT_EQ(options.saveOption, soNever);
    }
    EXPECT_TRUE(ui().messages.empty());
}

// A failing statement is told under its own name and changes nothing.
TEST_F(UserTables, failuresAreToldUnderTheStatementsName)
{
    struct Case
    {
        // Part of the SQL that picks the statement to refuse; it must occur in what the case runs.
        const char *refused;
        const char *title; // the report's title ends with this
        std::function<void()> run;
    };
    std::array<bool, 32> exclusive{};
    // One flag is set beforehand, so a failed read that cleared the array would show in the
    // comparison after the loop.
    exclusive[1] = true;
    TSaveOptions options;
    const Case cases[] = {
        {"SET [Password]",
         "Password",
         [&] { EXPECT_FALSE(storePasswordHash(connection(), "ed2", "h")); }},
        {"SELECT DefaultDSL",
         "DefaultDS",
         [&] { EXPECT_FALSE(readDefaultDiseaseList(connection(), fDir.path())); }},
        {"FROM UserSessionLog",
         "SessionLog",
         [&] { EXPECT_FALSE(latestOpenSession(connection(), "ed2")); }},
        {"FROM UserGroups", "UserGroups", [&] { readExclusiveGroups(connection(), exclusive); }},
        {"SELECT * FROM DatabaseInformation",
         "CloseOptions",
         [&] { readCloseOptions(connection(), options); }},
        {"SET OnClosePedNumOrName",
         "CloseOptions",
         [&] { EXPECT_FALSE(storeCloseOptions(connection(), options)); }},
        {"SET WindowsUserName",
         "LoginSession",
         [&] { recordUserComputer(connection(), "ed2", "os", "pc"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.refused);
        // Messages of the previous case must go first, or the count of one below would include
        // them.
        ui().reset();
        fRefused = QString::fromLatin1(c.refused);
        // The answer is scripted before the call because the message is raised while the call
        // runs.
        ui().answerMessage(mrOk);
        c.run();
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_TRUE(ui().messages[0].title.endsWith(QLatin1String(c.title)))
            << ui().messages[0].title.toStdString();
    }
    // Stops refusing before the database is queried again below.
    fRefused.clear();
    std::array<bool, 32> expected{};
    expected[1] = true;
    EXPECT_EQ(exclusive, expected);
    EXPECT_EQ(options.spacer, TSaveOptions().spacer);
    // Still NULL, so the refused password update left no trace on the row.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT Password FROM Users WHERE UserID = 'ed2'")).isNull());
}
