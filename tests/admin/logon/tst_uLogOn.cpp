/*
 * Drives logOnUser and its dialogs against an SQLite database with scripted answers, and checks
 * the reply, the user left in UserDetails(), the rows in Users and UserSessionLog, and which SQL
 * ran. The LogOn fixture puts its own source, workstation names, clock and iteration count in
 * place, and listens to the statements so that a test can count them or refuse one. Many tests
 * walk a table of cases: reset the presenter, queue the answers in the order the log-on will ask,
 * log on, check, and log off so that no open session reaches the next case.
 */
#include "../../database/TSQLiteSource.h"
#include "TLogOnScript.h"
#include "admin/forms/uChangePasswordForm.h"
#include "admin/forms/uLogOn.h"
#include "admin/forms/uMessageMemoForm.h"
#include "admin/forms/uPassWrdForm.h"
#include "database/uDatabaseSchema.h"
#include "database/uLibraryDBSource.h"
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "foundation/uFolders.h"
#include "foundation/uIniFile.h"
#include "foundation/uSaveOptions.h"
#include "foundation/uSettingsFiles.h"

#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimeZone>

#include <functional>
#include <optional>

using namespace logontest;

namespace {

// The time that fClock reports; the ages of planted sessions are counted back from it.
const QDateTime kNow(QDate(2026, 5, 4), QTime(10, 0, 0), QTimeZone::utc());

class LogOn : public TSQLiteSourceTest
{
protected:
    // An ASSERT in the base SetUp returns from that function only, so its failure is looked for
    // here before fSource is used. Recording starts last, which keeps the inserts of the fixture
    // users out of fStatements.
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        if (HasFatalFailure())
            return;
        ui().reset();
        fSourceInPlace.emplace(*fSource);
        ASSERT_TRUE(insertUsers(pedigreeDB()));
        // The current user outlives a test, so an empty row clears whoever the test before left
        // behind.
        UserDetails().fillFromLogOn(TUserRow{});
        // A statement is noted before fRefuse is asked, so refused ones are listed too. Returning
        // false makes the statement fail.
        fRecording.emplace([this](const QString &sql, const QVariantList &) {
            fStatements << sql;
            return !fRefuse || !fRefuse(sql);
        });
    }
    // Undone in the reverse order of SetUp: the recorder captures this fixture and fSourceInPlace
    // refers to fSource, so both go before the base TearDown. The unused answers are counted
    // before reset() clears them.
    void TearDown() override
    {
        fRecording.reset();
        fSourceInPlace.reset();
        EXPECT_EQ(ui().pending(), 0u) << "scripted answers left unused";
        ui().reset();
        TSQLiteSourceTest::TearDown();
    }

    // What logOnUser hands back. admin is its return value and the others are its reference
    // arguments, so admin being false says nothing about whether the user got in; valid does.
    struct TResult
    {
        bool admin = false;
        bool valid = false;
        bool cancelled = false;
        QString name;
    };
    // logOnUser reads the name from result.name and writes the name it settled on back there, so
    // the given text goes in first. Under lrName a text such as "jsmith|secret1" carries its
    // password, while "jsmith" alone brings up the dialog.
    TResult logOn(const QString &name, TLogOnRoute route = TLogOnRoute::lrName)
    {
        TResult result;
        result.name = name;
        result.admin = logOnUser(result.valid, result.name, result.cancelled, route);
        return result;
    }
    // A session counts as open while its Logoff is null; loggingOff fills that column in.
    int openSessions(const QString &user)
    {
        return scalar(pedigreeDB(),
                      QStringLiteral("SELECT COUNT(*) FROM UserSessionLog WHERE UserID='%1' AND "
                                     "Logoff IS NULL")
                          .arg(user))
            .toInt();
    }
    // Plants a session with Logoff left null, as if an earlier log-on had written it. The key is
    // static, so the ids start at 901 and do not repeat between tests of one run.
    void addSession(const QString &user, const QString &computer, const QDateTime &logon)
    {
        static int key = 900;
        QSqlQuery q(pedigreeDB());
        q.prepare(QStringLiteral("INSERT INTO UserSessionLog (UserSessionID, UserID, Logon, "
                                 "ComputerName, WindowsUserName) VALUES (?, ?, ?, ?, 'x')"));
        q.addBindValue(++key);
        q.addBindValue(user);
        q.addBindValue(lockTimeText(logon));
        q.addBindValue(computer);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    // Tells a name that was looked up from one turned away beforehand. It covers what was recorded
    // since fStatements was last cleared, so a test with several log-ons must clear the list
    // between them.
    bool ranUsersQuery() const
    {
        return fStatements.filter(QStringLiteral("FROM Users WHERE")).size() > 0;
    }
    QStringList fStatements;
    // Given the SQL text, returns true for a statement that is to fail. While it is empty, as it
    // is by default, nothing is refused.
    std::function<bool(const QString &)> fRefuse;
    /** The fixture's source as the open library's, which writes the session rows. */
    std::optional<TScopedInstance<TPedigreeDBSource>> fSourceInPlace;
    TWorkstationNames fNames{QStringLiteral("WS1"), QStringLiteral("alice")};
    TFixedClock fClock{kNow};
    TFreshInstance<TPasswordIterations> fIterations{kLowIterations};
    // The log-on writes the close options of the database into SaveOptions(), so each test gets an
    // instance of its own and leaves nothing behind for the next.
    TFreshInstance<TSaveOptions> fSaveOptions;
};

const QString kInvalidCharacters = QStringLiteral("Validating user name and password");

} // namespace

// Every route against the fixture users: who gets in, with which reply, and whether the
// users' table was asked at all.
TEST_F(LogOn, decisionTableOverTheRoutes)
{
    struct Case
    {
        const char *label;
        TLogOnRoute route;
        const char *given;
        std::function<void()> script; // the dialog's answers and the messages expected
        bool valid;
        // True where the dialog was left by Cancel. A refusal on a route that shows no dialog
        // leaves both valid and cancelled false.
        bool cancelled;
        const char *userID; // the name handed back
        bool admin;
        // False where the name or password is turned away before the lookup, where the dialog is
        // cancelled at once, and for the batch user, who has no row to read.
        bool queried;
        const char *firstMessage; // title of the first message, or nullptr
    };
    // Holds for the whole table. Without it the lrOpen cases would bring up a dialog for which no
    // answer is queued.
    const TOpenRouteSwitch openRouteAllowed;
    const auto noScript = [] {};
    // Answers the one message that a malformed name or password brings up; the cases using it
    // expect no query on Users.
    const auto invalidChars = [] { scriptedPresenter().answerMessage(mrOk); };
    // The administrator reply follows the permissions of the fixture rows: boss16 holds 16 (bit 4)
    // and boss32 holds 32 (bit 5), and either bit is enough, while jsmith holds 12, which is 8 +
    // 4, and gets false. The name handed back is the one stored for a user who is found, so
    // "JSmith" returns as "jsmith"; an unknown name returns as given.
    const Case cases[] = {
        {"name and password",
         TLogOnRoute::lrName,
         "jsmith|secret1",
         noScript,
         true,
         false,
         "jsmith",
         false,
         true,
         nullptr},
        {"id in other letters",
         TLogOnRoute::lrName,
         "JSmith|secret1",
         noScript,
         true,
         false,
         "jsmith",
         false,
         true,
         nullptr},
        {"wrong password",
         TLogOnRoute::lrName,
         "jsmith|secret2",
         noScript,
         false,
         false,
         "jsmith",
         false,
         true,
         nullptr},
        {"unknown user",
         TLogOnRoute::lrName,
         "nobody|secret1",
         noScript,
         false,
         false,
         "nobody",
         false,
         true,
         nullptr},
        {"removed user with its password",
         TLogOnRoute::lrName,
         "gone|secret1",
         noScript,
         false,
         false,
         "gone",
         false,
         true,
         nullptr},
        {"blank in the name",
         TLogOnRoute::lrName,
         "j smith|secret1",
         invalidChars,
         false,
         false,
         "j smith",
         false,
         false,
         "Validating user name and password"},
        {"empty password",
         TLogOnRoute::lrName,
         "jsmith|",
         invalidChars,
         false,
         false,
         "jsmith",
         false,
         false,
         "Validating user name and password"},
        {"administrator reply from bit 4",
         TLogOnRoute::lrName,
         "boss16|secret1",
         noScript,
         true,
         false,
         "boss16",
         true,
         true,
         nullptr},
        {"administrator reply from bit 5",
         TLogOnRoute::lrName,
         "boss32|secret1",
         noScript,
         true,
         false,
         "boss32",
         true,
         true,
         nullptr},
        {"open route without a password",
         TLogOnRoute::lrOpen,
         "jsmith",
         noScript,
         true,
         false,
         "jsmith",
         false,
         true,
         nullptr},
        {"open route, removed user",
         TLogOnRoute::lrOpen,
         "gone",
         noScript,
         false,
         false,
         "gone",
         false,
         true,
         nullptr},
        {"open route, unknown user",
         TLogOnRoute::lrOpen,
         "nobody",
         noScript,
         false,
         false,
         "nobody",
         false,
         true,
         nullptr},
        {"open route, batch marker is no name",
         TLogOnRoute::lrOpen,
         "@FAMREC@",
         invalidChars,
         false,
         false,
         "@FAMREC@",
         false,
         false,
         "Validating user name and password"},
        {"open route, empty name",
         TLogOnRoute::lrOpen,
         "",
         invalidChars,
         false,
         false,
         "",
         false,
         false,
         "Validating user name and password"},
        {"batch route",
         TLogOnRoute::lrBatch,
         "@FAMREC@)",
         noScript,
         true,
         false,
         "GEDCOMuser",
         false,
         false,
         nullptr},
        {"plain name: the dialog checks the password",
         TLogOnRoute::lrName,
         "jsmith",
         [] { typeLogOn(QStringLiteral("jsmith"), QStringLiteral("secret1")); },
         true,
         false,
         "jsmith",
         false,
         true,
         nullptr},
        {"empty name: the dialog",
         TLogOnRoute::lrName,
         "",
         [] { typeLogOn(QStringLiteral("boss32"), QStringLiteral("secret1")); },
         true,
         false,
         "boss32",
         true,
         true,
         nullptr},
        {"dialog cancelled",
         TLogOnRoute::lrName,
         "jsmith",
         cancelForm,
         false,
         true,
         "jsmith",
         false,
         false,
         nullptr},
        {"the open marker typed as a password",
         TLogOnRoute::lrName,
         "jsmith",
         [] {
             // Typed into the box, the marker is checked as an ordinary password and fails, which
             // is why queried is true. The dialog then opens again, and the second answer cancels
             // it.
             typeLogOn(QStringLiteral("jsmith"), QStringLiteral("PeekModeGuestVisits"));
             cancelForm();
         },
         false,
         true,
         "jsmith",
         false,
         true,
         nullptr},
        {"the batch marker typed as a name",
         TLogOnRoute::lrName,
         "",
         [] {
             // The marker is found inside a longer name as well, so this one is refused with a
             // message and without a query. The dialog then returns and is cancelled, and the name
             // typed last is handed back.
             typeLogOn(QStringLiteral("x@FAMREC@)"), QStringLiteral("secret1"));
             scriptedPresenter().answerMessage(mrOk);
             cancelForm();
         },
         false,
         true,
         "x@FAMREC@)",
         false,
         false,
         "Validating user name and password"},
        {"a stored name holding the batch marker goes to the dialog",
         TLogOnRoute::lrName,
         "@FAMREC@)",
         cancelForm,
         false,
         true,
         "@FAMREC@)",
         false,
         false,
         nullptr},
        {"wrong password then right in the dialog",
         TLogOnRoute::lrName,
         "jsmith",
         [] {
             // Two answers are needed because a wrong password reopens the dialog. No message
             // comes between them, so firstMessage is null for this case.
             typeLogOn(QStringLiteral("jsmith"), QStringLiteral("wrong1"));
             typeLogOn(QStringLiteral("jsmith"), QStringLiteral("secret1"));
         },
         true,
         false,
         "jsmith",
         false,
         true,
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Messages, statements or a valid user left from the case before would otherwise count in
        // the checks below.
        ui().reset();
        fStatements.clear();
        UserDetails().fillFromLogOn(TUserRow{});
        c.script();
        const TResult r = logOn(QString::fromLatin1(c.given), c.route);
        EXPECT_EQ(r.valid, c.valid);
        EXPECT_EQ(r.cancelled, c.cancelled);
        EXPECT_EQ(r.name, QString::fromLatin1(c.userID));
        EXPECT_EQ(r.admin, c.admin);
        EXPECT_EQ(UserDetails().isValid(), c.valid);
        // r.name holds a name after a refusal too, but the current user is asked for its id only
        // once it is valid.
        if (c.valid) {
            EXPECT_EQ(UserDetails().userID(), QString::fromLatin1(c.userID));
        }
        EXPECT_EQ(ranUsersQuery(), c.queried);
        if (c.firstMessage) {
            ASSERT_FALSE(ui().messages.empty());
            EXPECT_EQ(ui().messages[0].title, QLatin1String(c.firstMessage));
        } else {
            EXPECT_TRUE(ui().messages.empty());
        }
        // An answer left over means that an expected dialog or message did not come up.
        EXPECT_EQ(ui().pending(), 0u);
        // The batch user opens no session; every other valid user does.
        const QString id = QString::fromLatin1(c.userID);
        // The log-off is needed for the later cases as well: with jsmith's session left open, the
        // next case for jsmith would count 2 instead of 1.
        if (c.valid && c.route != TLogOnRoute::lrBatch) {
            EXPECT_EQ(openSessions(id), 1);
            loggingOff(UserDetails());
            EXPECT_EQ(openSessions(id), 0);
        }
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM UserSessionLog WHERE UserID = "
                                    "'GEDCOMuser'"))
                  .toInt(),
              0);
}

// Bit 7: the settings the administrator left beside the library replace the user's own at the
// log-on; without them the user is told and the log-on goes on.
TEST_F(LogOn, aUserWhoMayNotEditSettingsTakesTheAdministratorsSettings)
{
    QTemporaryDir library;
    ASSERT_TRUE(library.isValid());
    // The library folder is set for the whole process, so the former one is kept and put back by
    // the last line.
    const QString formerLibrary = folders::libraryFolder();
    folders::setLibraryFolder(library.path());
    // attributes is built on files, and settingsInPlace on attributes, so they are declared in
    // this order and go away in the reverse one.
    TSettingsFiles files;
    TViewAttributes attributes(&files);
    attributes.loadAttributes(true);
    const TScopedInstance<TViewAttributes> settingsInPlace(attributes);

    // The library folder holds no settings file yet, so the log-on reports that and waits for one
    // answer. Cancel closes the message but does not stop the log-on.
    scriptedPresenter().answerMessage(mrCancel);
    // The permissions of fixed are 140, which is 128 + 8 + 4, so bit 7 is set; jsmith's 12 lacks
    // it.
    TResult r = logOn(QStringLiteral("fixed|secret1"));
    EXPECT_TRUE(r.valid);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].title, QStringLiteral("Updating stored settings"));
    loggingOff(UserDetails());

    // The administrator's file has the same file name as the user's own settings file but lies in
    // the library folder.
    TMemIniFile server(library.filePath(QFileInfo(files.userSettings().FileName()).fileName()));
    server.WriteString(
        QStringLiteral("Text"), QStringLiteral("Heading"), QStringLiteral("Imposed"));
    // The string written above is still held in memory; UpdateFile puts it on disk, where the
    // log-on can find it.
    ASSERT_TRUE(server.UpdateFile());
    ui().reset();
    // jsmith has to come before fixed. Once fixed has logged on, the heading is already "Imposed",
    // and the check that bit 7 is what imposes it would fail.
    r = logOn(QStringLiteral("jsmith|secret1"));
    EXPECT_TRUE(r.valid);
    EXPECT_NE(attributes.heading(), QStringLiteral("Imposed")) << "bit 7 alone imposes them";
    loggingOff(UserDetails());
    r = logOn(QStringLiteral("fixed|secret1"));
    EXPECT_TRUE(r.valid);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(attributes.heading(), QStringLiteral("Imposed"));
    loggingOff(UserDetails());
    folders::setLibraryFolder(formerLibrary);
}

TEST_F(LogOn, batchUserHasTheFixedValuesAndIsNeverLoggedOff)
{
    // The batch user is made up of fixed values. Its permissions of 12 are 8 + 4, the same as
    // jsmith's, so it is an editor without the administrator reply.
    const TResult r = logOn(QStringLiteral("@FAMREC@)"), TLogOnRoute::lrBatch);
    ASSERT_TRUE(r.valid);
    const TUserDetails &user = UserDetails();
    EXPECT_EQ(user.userID(), QStringLiteral("GEDCOMuser"));
    EXPECT_EQ(user.Name(), QStringLiteral("GEDCOM user"));
    EXPECT_EQ(user.permissionsMask(), 12u);
    EXPECT_EQ(user.role(), QStringLiteral("Editor"));
    EXPECT_EQ(user.groupMembershipMask(), 0u);
    // Counted between the log-on and the log-off, so that a row added by loggingOff would show up
    // as a difference.
    const int rows = scalar(QStringLiteral("SELECT COUNT(*) FROM UserSessionLog")).toInt();
    loggingOff(UserDetails());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM UserSessionLog")).toInt(), rows);
    // Not one statement was recorded for the log-on or the log-off, so the values above cannot
    // have come from Users.
    EXPECT_TRUE(fStatements.isEmpty());
}

TEST_F(LogOn, permissionsSixteenGiveTheReplyWithoutAdministratorRights)
{
    // Bit 4 (16) and bit 5 (32) both give the administrator reply, but of the two only bit 5 makes
    // isAdministrator() true. Code that needs administrator rights must therefore ask the user and
    // not rely on the reply.
    for (const char *given : {"boss16|secret1", "boss32|secret1"}) {
        const TResult r = logOn(QString::fromLatin1(given));
        ASSERT_TRUE(r.valid) << given;
        EXPECT_TRUE(r.admin) << given;
        EXPECT_EQ(UserDetails().isAdministrator(), QByteArray(given).startsWith("boss32"));
        loggingOff(UserDetails());
    }
}

TEST_F(LogOn, doubledIdIsRefused)
{
    // An older table without a key can hold an id twice.
    exec(QStringLiteral("CREATE TABLE UsersCopy AS SELECT * FROM Users"));
    // CREATE TABLE AS copies the rows but not the primary key, so the renamed table accepts a
    // second jsmith beside the one SetUp inserted.
    exec(QStringLiteral("DROP TABLE Users"));
    exec(QStringLiteral("ALTER TABLE UsersCopy RENAME TO Users"));
    ASSERT_TRUE(insertUser(pedigreeDB(), {"jsmith", "secret1", 12}));
    const TOpenRouteSwitch openRouteAllowed;
    // The password is the right one and the open route asks for none, so the doubled id alone
    // causes the refusal on both routes.
    for (const TLogOnRoute route : {TLogOnRoute::lrName, TLogOnRoute::lrOpen}) {
        const TResult r = logOn(route == TLogOnRoute::lrName ? QStringLiteral("jsmith|secret1")
                                                             : QStringLiteral("jsmith"),
                                route);
        EXPECT_FALSE(r.valid);
        EXPECT_FALSE(UserDetails().isValid());
    }
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(LogOn, legacyPlainPasswordIsAcceptedOnceAndThenKeptAsItsHash)
{
    // The row of old1 is marked plain, so insertUser stored its password unhashed. The rest of the
    // test means something only from that starting point.
    ASSERT_EQ(storedPassword(pedigreeDB(), QStringLiteral("old1")), QStringLiteral("plain1"));
    TResult r = logOn(QStringLiteral("old1|plain1"));
    ASSERT_TRUE(r.valid);
    loggingOff(UserDetails());
    const QString stored = storedPassword(pedigreeDB(), QStringLiteral("old1"));
    EXPECT_TRUE(passwords::isHashed(stored)) << stored.toStdString();
    EXPECT_TRUE(passwords::verifyPassword(QStringLiteral("plain1"), stored));
    // One UPDATE of the password: the first log-on that matches the plain text replaces it with
    // its hash.
    EXPECT_EQ(fStatements.filter(QStringLiteral("SET [Password]")).size(), 1);

    // From now on the hash answers; a wrong password stays wrong.
    fStatements.clear();
    r = logOn(QStringLiteral("old1|plain1"));
    EXPECT_TRUE(r.valid);
    loggingOff(UserDetails());
    // With a hash in place nothing is left to convert, so a further log-on sends no statement that
    // mentions Password.
    EXPECT_TRUE(fStatements.filter(QStringLiteral("Password")).isEmpty());
    EXPECT_FALSE(logOn(QStringLiteral("old1|plain2")).valid);
    // The refused attempt must not touch the stored value, so the hash is compared with the very
    // text read after the first log-on.
    EXPECT_EQ(storedPassword(pedigreeDB(), QStringLiteral("old1")), stored);
}

TEST_F(LogOn, openRouteLeavesALegacyPasswordAsItIs)
{
    const TOpenRouteSwitch openRouteAllowed;
    // This route receives no password that could be matched with the stored one, so there is
    // nothing to turn into a hash and the plain text stays.
    EXPECT_TRUE(logOn(QStringLiteral("old1"), TLogOnRoute::lrOpen).valid);
    loggingOff(UserDetails());
    EXPECT_EQ(storedPassword(pedigreeDB(), QStringLiteral("old1")), QStringLiteral("plain1"));
}

// The open route logs on without a password only where the global settings file allows it; even
// then it gives no administration, lets no user with the default password on, and is recorded
// in the action log under a session that names this computer and OS user.
TEST_F(LogOn, openRouteFollowsTheGlobalSwitchAndNeverAdministers)
{
    struct Case
    {
        const char *label;
        const char *switchValue; // nullptr: no key in the global settings file
        const char *given;
        std::function<void()> script;
        bool valid;
        // Compared only when the user gets in; a refused case puts 0 here as a filler.
        unsigned permissions; // of the logged-on user
        const char *message;  // instruction of the one message, or nullptr
    };
    // The name box already holds the name given to logOn, so the script checks it and types only
    // the password.
    const auto dialogFilledIn = [] {
        scriptedPresenter().answerModal([](QDialog &form) {
            EXPECT_EQ(box(form, "UserNameEB")->text(), QStringLiteral("boss32"));
            box(form, "passWordEB")->setText(QStringLiteral("secret1"));
            form.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
            return form.result();
        });
    };
    // With no key, or with "False", the open route falls back to the dialog, and boss32 keeps its
    // 32 after typing the password. With "True" or "1" there is no dialog, and administration is
    // taken away: 32 and 16 both become 0, while jsmith's 12 stays 12.
    const Case cases[] = {
        {"no key: the dialog, filled in", nullptr, "boss32", dialogFilledIn, true, 32, nullptr},
        {"key off: the dialog, filled in", "False", "boss32", dialogFilledIn, true, 32, nullptr},
        {"key on: an administrator without administration",
         "True",
         "boss32",
         [] {},
         true,
         0,
         nullptr},
        {"key on: the reply bit goes too", "1", "boss16", [] {}, true, 0, nullptr},
        {"key on: an editor keeps editing", "True", "jsmith", [] {}, true, 12, nullptr},
        {"key on: the default password is refused",
         "True",
         "admin",
         [] { scriptedPresenter().answerMessage(mrOk); },
         false,
         0,
         "This user still has the default password."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ui().reset();
        // Both logs are emptied so that the zero counts after a refusal, and the action found
        // after a success, belong to this case alone.
        exec(QStringLiteral("DELETE FROM UserSessionLog"));
        exec(QStringLiteral("DELETE FROM UserActionLog"));
        UserDetails().fillFromLogOn(TUserRow{});
        // Left empty for the case without a key, which is not the same as a key set to "False".
        // When filled, it ends with this pass of the loop, so no switch carries over to the next
        // case.
        std::optional<TOpenRouteSwitch> openRoute;
        if (c.switchValue)
            openRoute.emplace(c.switchValue);
        c.script();
        const TResult r = logOn(QString::fromLatin1(c.given), TLogOnRoute::lrOpen);
        EXPECT_EQ(r.valid, c.valid);
        EXPECT_EQ(UserDetails().isValid(), c.valid);
        // True for no key and for "False", the two settings where the password is still asked for.
        const bool dialog = c.switchValue == nullptr || QByteArray(c.switchValue) == "False";
        EXPECT_EQ(ui().modals.size(), dialog ? 1u : 0u);
        if (c.message) {
            ASSERT_EQ(ui().messages.size(), 1u);
            EXPECT_EQ(ui().messages[0].instruction, QLatin1String(c.message));
        } else {
            EXPECT_TRUE(ui().messages.empty());
        }
        EXPECT_EQ(ui().pending(), 0u);
        // The default password is refused before anything is logged: no session is open and no
        // action is recorded.
        if (!c.valid) {
            EXPECT_EQ(openSessions(QString::fromLatin1(c.given)), 0);
            EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM UserActionLog")).toInt(), 0);
            continue;
        }
        // With the password the user is what the row says; without it, never an administrator.
        EXPECT_EQ(UserDetails().permissionsMask(), c.permissions);
        // 48 is 16 + 32, the two bits that give the administrator reply. After the dialog boss32
        // has 32 & 48 = 32, so the reply is true; on the open route it is false whatever the row
        // holds.
        EXPECT_EQ(r.admin, dialog && (c.permissions & 48u) != 0);
        const int session = UserDetails().sessionID();
        // Joins the action to its session, so that one text shows the computer, the OS user and
        // the action together. The action sought belongs to no pedigree, hence the null
        // PedigreeID. After a log-on through the dialog there is no such row, and the text is
        // empty.
        const QString recorded =
            scalar(QStringLiteral("SELECT s.ComputerName || '/' || s.WindowsUserName || '/' || "
                                  "a.PedigreeAction FROM UserActionLog a JOIN UserSessionLog s "
                                  "ON s.UserSessionID = a.UserSessionID WHERE a.UserSessionID = "
                                  "%1 AND a.PedigreeID IS NULL")
                       .arg(session))
                .toString();
        EXPECT_EQ(recorded,
                  dialog ? QString()
                         : QStringLiteral("WS1/alice/%1").arg(kOpenWithoutPasswordAction));
        loggingOff(UserDetails());
    }
}

// A refused password costs one hash whether the id exists or not, and so does an accepted one.
TEST_F(LogOn, everyPasswordCheckCostsOneHash)
{
    // The copy has no primary key, which lets the id "twice" go in two times below.
    exec(QStringLiteral("CREATE TABLE UsersCopy AS SELECT * FROM Users"));
    exec(QStringLiteral("DROP TABLE Users"));
    exec(QStringLiteral("ALTER TABLE UsersCopy RENAME TO Users"));
    ASSERT_TRUE(insertUser(pedigreeDB(), {"twice", "secret1", 12}));
    ASSERT_TRUE(insertUser(pedigreeDB(), {"twice", "secret1", 12}));
    struct Case
    {
        const char *given;
        bool valid;
    };
    // An accepted password, a wrong one, an unknown id, a removed user, a doubled id and a wrong
    // password against a plain one: all of them must take one derivation. A path that skipped it
    // would answer sooner and so show which ids exist.
    const Case cases[] = {
        {"jsmith|secret1", true},
        {"jsmith|wrong1", false},
        {"nobody|secret1", false},
        {"gone|secret1", false},
        {"twice|secret1", false},
        {"old1|wrong1", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given);
        // The counter runs on from case to case, so only the difference over this single log-on is
        // compared.
        const int before = passwords::derivationCount();
        const TResult r = logOn(QString::fromLatin1(c.given));
        EXPECT_EQ(r.valid, c.valid);
        EXPECT_EQ(passwords::derivationCount() - before, 1);
        if (r.valid)
            loggingOff(UserDetails());
    }
}

// The default password: the change cannot be skipped, and the default is no new password.
TEST_F(LogOn, forcedChangeCannotBeSkipped)
{
    // Queues one message answer that also checks the text. It has to be called once for each time
    // a case gets past the log-on with the default password.
    const auto forcedInfo = [] {
        scriptedPresenter().answerMessage([](const TMessageRequest &m) {
            EXPECT_EQ(m.title, QStringLiteral("Checking user permissions"));
            EXPECT_EQ(m.instruction,
                      QStringLiteral("You must change your password from the default before "
                                     "continuing."));
            EXPECT_EQ(m.icon, tiInformation);
            return int(mrOk);
        });
    };
    struct Case
    {
        const char *label;
        const char *given;
        std::function<void()> script;
        bool valid;
        // The object names of the dialogs in the order they open, which shows where a cancelled
        // change leads back to.
        std::vector<QString> modals;
    };
    const QString logOnForm = QStringLiteral("TPassWrdForm");
    const QString changeForm = QStringLiteral("TChangePasswordForm");
    const Case cases[] = {
        {"dialog, change cancelled: back at the dialog",
         "",
         [&] {
             // The first cancelForm answers the change dialog and the second the log-on dialog
             // that comes back after it.
             typeLogOn(QStringLiteral("admin"), QStringLiteral("tinkerel"));
             forcedInfo();
             cancelForm();
             cancelForm();
         },
         false,
         {logOnForm, changeForm, logOnForm}},
        {"name and default password, change cancelled: the dialog follows",
         "admin|tinkerel",
         [&] {
             // No log-on dialog was shown before, yet the cancelled change leads to one, so a
             // second cancelForm is needed to end the log-on.
             forcedInfo();
             cancelForm();
             cancelForm();
         },
         false,
         {changeForm, logOnForm}},
        {"dialog, the change box left clear still forces the change",
         "admin",
         [&] {
             // Cancelling the first change starts the whole round again: the dialog, the message
             // and the change. Each of these needs its answer a second time, and only the
             // completed change lets the user in.
             typeLogOn(QStringLiteral("admin"), QStringLiteral("tinkerel"), false);
             forcedInfo();
             cancelForm();
             typeLogOn(QStringLiteral("admin"), QStringLiteral("tinkerel"));
             forcedInfo();
             typeNewPassword(QStringLiteral("fresh12"), QStringLiteral("fresh12"));
         },
         true,
         {logOnForm, changeForm, logOnForm, changeForm}},
        {"name and default password, then a change",
         "admin|tinkerel",
         [&] {
             forcedInfo();
             typeNewPassword(QStringLiteral("fresh12"), QStringLiteral("fresh12"));
         },
         true,
         {changeForm}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ui().reset();
        exec(QStringLiteral("DELETE FROM UserSessionLog"));
        // A case that succeeds leaves "fresh12" stored, so the default password is written back
        // before every case.
        QSqlQuery reset(pedigreeDB());
        reset.prepare(QStringLiteral("UPDATE Users SET Password = ? WHERE UserID = 'admin'"));
        reset.addBindValue(passwords::hashPassword(QStringLiteral("tinkerel"), kLowIterations));
        ASSERT_TRUE(reset.exec());
        c.script();
        const TResult r = logOn(QString::fromLatin1(c.given));
        EXPECT_EQ(r.valid, c.valid);
        // A failure in this table always ends with the log-on dialog being cancelled, so cancelled
        // is the opposite of valid.
        EXPECT_EQ(r.cancelled, !c.valid);
        EXPECT_EQ(r.admin, c.valid);
        EXPECT_EQ(UserDetails().isValid(), c.valid);
        EXPECT_EQ(ui().modals, c.modals);
        EXPECT_EQ(openSessions(QStringLiteral("admin")), c.valid ? 1 : 0);
        const QString stored = storedPassword(pedigreeDB(), QStringLiteral("admin"));
        // Exactly one of the two passwords fits: the new one after a completed change, the default
        // one if the change was cancelled.
        EXPECT_EQ(passwords::verifyPassword(QStringLiteral("fresh12"), stored), c.valid);
        EXPECT_EQ(passwords::verifyPassword(QStringLiteral("tinkerel"), stored), !c.valid);
        if (c.valid)
            loggingOff(UserDetails());
    }
}

TEST_F(LogOn, changePasswordDialogRefusesWhatItCannotStore)
{
    // changePassword works on a logged-on user, so jsmith logs on once and stays logged on through
    // all the cases.
    ASSERT_TRUE(logOn(QStringLiteral("jsmith|secret1")).valid);
    struct Case
    {
        const char *first;
        const char *second;
        const char *title; // nullptr: accepted
        const char *instruction;
        bool boxesEmptied;
    };
    // "better9" comes last because it is the one that is stored; the refused passwords before it
    // must leave the log-on's password alone.
    const Case cases[] = {
        {"abc1", "abc2", "Changing password", "Passwords did not match", true},
        {"ab c1",
         "ab c1",
         "Validating user name and password",
         "The password contains invalid characters",
         false},
        {"",
         "",
         "Validating user name and password",
         "The password contains invalid characters",
         false},
        {"tinkerel",
         "tinkerel",
         "Changing password",
         "The new password may not be the default password",
         true},
        {"better9", "better9", nullptr, nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first);
        ui().reset();
        // Stays without a value if the dialog does not open, which then differs from both
        // "emptied" and "still filled".
        std::optional<bool> emptied;
        ui().answerModal([&](QDialog &form) {
            box(form, "Password1")->setText(QString::fromLatin1(c.first));
            box(form, "Password2")->setText(QString::fromLatin1(c.second));
            form.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
            // Read while the form still exists. A refusal message has been answered inside click()
            // by this time, so the boxes are in the state the user would find them in.
            emptied = box(form, "Password1")->text().isEmpty()
                      && box(form, "Password2")->text().isEmpty();
            // A refused password leaves the form open without an accepted result, so the script
            // answers Cancel on the user's behalf to end the dialog.
            return form.result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
        });
        // Queued for the refusals alone, since an accepted password shows no message. Capturing c
        // by reference holds because the answer is used within this pass of the loop.
        if (c.title)
            ui().answerMessage([&c](const TMessageRequest &m) {
                EXPECT_EQ(m.title, QLatin1String(c.title));
                EXPECT_EQ(m.instruction, QLatin1String(c.instruction));
                // Each refusal is acknowledged with OK; the form stays open to try again.
                EXPECT_EQ(m.commonButtons, TCommonButtons(cbOK));
                return int(mrOk);
            });
        EXPECT_EQ(changePassword(UserDetails()), c.title == nullptr);
        EXPECT_EQ(ui().messages.size(), c.title ? 1u : 0u);
        // Asserted only where the boxes must be emptied; for invalid characters nothing is
        // required of them here.
        if (c.boxesEmptied) {
            EXPECT_EQ(emptied, true);
        }
    }
    EXPECT_TRUE(passwords::verifyPassword(QStringLiteral("better9"),
                                          storedPassword(pedigreeDB(), QStringLiteral("jsmith"))));
    loggingOff(UserDetails());
}

TEST_F(LogOn, tickedChangeBoxOffersAChangeThatMayBeCancelled)
{
    // The last argument ticks the change box. The change dialog that follows is cancelled, and
    // unlike the forced change this leaves the log-on valid and the old password in place.
    typeLogOn(QStringLiteral("jsmith"), QStringLiteral("secret1"), true);
    cancelForm();
    const TResult r = logOn(QStringLiteral("jsmith"));
    EXPECT_TRUE(r.valid);
    EXPECT_EQ(ui().modals,
              (std::vector<QString>{QStringLiteral("TPassWrdForm"),
                                    QStringLiteral("TChangePasswordForm")}));
    EXPECT_TRUE(passwords::verifyPassword(QStringLiteral("secret1"),
                                          storedPassword(pedigreeDB(), QStringLiteral("jsmith"))));
    loggingOff(UserDetails());
}

// Steps 7 to 10 and 13 are told with their step names and the log-on goes on; a failure
// reading the user ends it with the step reached.
TEST_F(LogOn, stepErrorsAreToldByStepName)
{
    struct Case
    {
        // Part of the SQL text; a statement containing it is made to fail.
        const char *refused;
        const char *title; // the report's title ends with this
        bool valid;
    };
    // The fragments are long enough to keep the cases apart: "FROM Users WHERE" matches neither
    // "FROM UserSessionLog" nor "FROM UserGroups", so failing the lookup of the user does not fail
    // the other steps by accident.
    const Case cases[] = {
        {"SELECT DefaultDSL", "DefaultDS", true},
        {"FROM UserSessionLog", "SessionLog", true},
        {"FROM UserGroups", "UserGroups", true},
        {"SELECT * FROM DatabaseInformation", "CloseOptions", true},
        {"FROM Users WHERE", "Checking user name and password", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.refused);
        ui().reset();
        // Set for the log-on only and cleared right after it, so that the log-off below runs its
        // statements and the reference to c is not kept.
        fRefuse = [&c](const QString &sql) { return sql.contains(QLatin1String(c.refused)); };
        ui().answerMessage(mrOk);
        const TResult r = logOn(QStringLiteral("jsmith|secret1"));
        fRefuse = {};
        EXPECT_EQ(r.valid, c.valid);
        EXPECT_EQ(UserDetails().isValid(), c.valid);
        ASSERT_EQ(ui().messages.size(), 1u);
        // Only the end of the title is compared, since the step name is what differs from case to
        // case.
        EXPECT_TRUE(ui().messages[0].title.endsWith(QLatin1String(c.title)))
            << ui().messages[0].title.toStdString();
        if (!c.valid) {
            EXPECT_EQ(ui().messages[0].instruction,
                      QStringLiteral("Error in checking user - Opening Users"));
        }
        if (c.valid) {
            // A session is opened even in the case where reading UserSessionLog was refused, so
            // that failure does not keep the user out.
            EXPECT_EQ(openSessions(QStringLiteral("jsmith")), 1);
            loggingOff(UserDetails());
        }
    }
}

TEST_F(LogOn, missingTableEndsTheCheckWithTheStepReached)
{
    // Here the database itself rejects the query, where the test before had it refused by the
    // recorder; both have to end in the same message.
    exec(QStringLiteral("DROP TABLE Users"));
    const TOpenRouteSwitch openRouteAllowed;
    ui().answerMessage(mrOk);
    EXPECT_FALSE(logOn(QStringLiteral("jsmith"), TLogOnRoute::lrOpen).valid);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].title, QStringLiteral("Checking user name and password"));
    EXPECT_EQ(ui().messages[0].instruction,
              QStringLiteral("Error in checking user - Opening Users"));
}

TEST_F(LogOn, rowReadsGroupsDiseaseListAndCloseOptions)
{
    // Options never filled in keep their defaults.
    exec(
        QStringLiteral("UPDATE DatabaseInformation SET OnClosePedNumOrName = NULL, OnCloseSpacer = "
                       "NULL, OnCloseDateFormat = NULL, OnCloseOption = NULL"));
    ASSERT_TRUE(logOn(QStringLiteral("jsmith|secret1")).valid);
    loggingOff(UserDetails());
    EXPECT_EQ(SaveOptions().useNameOrNumber, soNumericNumber);
    EXPECT_EQ(SaveOptions().spacer, QStringLiteral("!"));
    EXPECT_EQ(SaveOptions().dateFormat, QStringLiteral("yyyymmddHHmmss"));

    // The check-in and check-out strings are filled for both passes below, so an empty result in
    // the first one comes from the version and not from missing data.
    exec(QStringLiteral("UPDATE Users SET GroupMembership = 6, CheckInOutDBConnectionString = "
                        "'db', CheckInOutUserConnectionString = 'ud' WHERE UserID = 'jsmith'"));
    // Group 2 is exclusive and group 3 is not, so both values of the column are checked.
    exec(QStringLiteral("INSERT INTO UserGroups (GroupID, Name, Exclusive) VALUES (2, 'two', 1), "
                        "(3, 'three', 0), (40, 'forty', 1)"));
    exec(QStringLiteral("UPDATE DatabaseInformation SET DefaultDSL = 'house.dsl', "
                        "OnClosePedNumOrName = 3, OnCloseSpacer = '_', OnCloseDateFormat = 'yyyy', "
                        "OnCloseFileType = 1, OnCloseLocation = '/drawings/', OnCloseOption = 1"));
    // The database version decides which columns are used. At 1.20 the check-in string and the
    // file location stay empty and the save option is soNever, although the columns are filled; at
    // 1.42 the values are taken. The groups and the disease list are read at both.
    for (const char *version : {"1.20", "1.42"}) {
        SCOPED_TRACE(version);
        // A new instance for each version, so that a value seen after the log-on was not left by
        // an earlier one.
        const TFreshInstance<TSaveOptions> saveOptions;
        fSettings.setDBVersion(QString::fromLatin1(version));
        ASSERT_TRUE(logOn(QStringLiteral("jsmith|secret1")).valid);
        const TUserDetails &user = UserDetails();
        const bool newer = QByteArray(version) == "1.42";
        EXPECT_EQ(user.groupMembershipMask(), 6u);
        EXPECT_TRUE(user.groupIsExclusive(2));
        EXPECT_FALSE(user.groupIsExclusive(3));
        EXPECT_EQ(user.diseaseList(), QStringLiteral("house.dsl"));
        EXPECT_EQ(user.CheckInOutDBConnectionStr(), newer ? QStringLiteral("db") : QString());
        EXPECT_EQ(SaveOptions().saveOption, newer ? soAlways : soNever);
        EXPECT_EQ(SaveOptions().fileLocation, newer ? QStringLiteral("/drawings/") : QString());
        loggingOff(UserDetails());
    }
}

// The one-hour rule on the open session with the latest log-on, with two computers.
TEST_F(LogOn, sessionHeldElsewhereWithinTheHourRefuses)
{
    struct Session
    {
        const char *computer;
        int minutesAgo;
    };
    struct Case
    {
        const char *label;
        std::vector<Session> open;
        bool valid;
    };
    // Traced by the latest log-on: WS2 at 10 minutes refuses although WS1 has a session from 20
    // minutes ago; WS1 at 10 minutes lets the user in although WS2 was there at 20; and WS2 at 70
    // minutes is too old to refuse, whatever lies behind it.
    const Case cases[] = {
        {"no open session", {}, true},
        {"other computer 30 minutes ago", {{"WS2", 30}}, false},
        {"other computer 61 minutes ago", {{"WS2", 61}}, true},
        {"other computer two hours ago", {{"WS2", 120}}, true},
        {"this computer 30 minutes ago", {{"WS1", 30}}, true},
        {"latest here, older elsewhere", {{"WS1", 10}, {"WS2", 20}}, true},
        {"latest elsewhere, older here", {{"WS2", 10}, {"WS1", 20}, {"WS1", 200}}, false},
        {"latest elsewhere but stale", {{"WS2", 70}, {"WS1", 200}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ui().reset();
        exec(QStringLiteral("DELETE FROM UserSessionLog"));
        // Counted back from the fixed clock, so ages are exact: 61 minutes before 10:00 gives a
        // log-on at 08:59, one minute past the hour.
        for (const Session &s : c.open)
            addSession(QStringLiteral("jsmith"),
                       QString::fromLatin1(s.computer),
                       kNow.addSecs(-60 * s.minutesAgo));
        if (!c.valid)
            ui().answerMessage([](const TMessageRequest &m) {
                EXPECT_EQ(m.title, QStringLiteral("Checking user name and password"));
                EXPECT_EQ(m.instruction,
                          QStringLiteral("This user code is already in use.\r\nOn the computer "
                                         "named: WS2"));
                EXPECT_EQ(m.content,
                          QStringLiteral("If there has been no activity for 1 hour, it can be "
                                         "used again."));
                return int(mrOk);
            });
        const TResult r = logOn(QStringLiteral("jsmith|secret1"));
        EXPECT_EQ(r.valid, c.valid);
        EXPECT_EQ(UserDetails().isValid(), c.valid);
        EXPECT_EQ(ui().messages.size(), c.valid ? 0u : 1u);
        // A new log-on does not close the sessions found open. The last case starts with two and
        // ends with three, while the refused case with three open sessions still has three.
        EXPECT_EQ(openSessions(QStringLiteral("jsmith")), int(c.open.size()) + (c.valid ? 1 : 0));
        if (c.valid)
            loggingOff(UserDetails());
    }
}

TEST_F(LogOn, refusedSessionInTheDialogAsksAgain)
{
    // 600 seconds is 10 minutes, well inside the hour, so WS2 still holds the user code.
    addSession(QStringLiteral("jsmith"), QStringLiteral("WS2"), kNow.addSecs(-600));
    typeLogOn(QStringLiteral("jsmith"), QStringLiteral("secret1"));
    // The password is right, but the session held by WS2 is reported in a message and the log-on
    // dialog opens again. Cancelling that second dialog is what ends the log-on, hence two modals
    // and cancelled true.
    ui().answerMessage(mrOk);
    cancelForm();
    const TResult r = logOn(QStringLiteral("jsmith"));
    EXPECT_FALSE(r.valid);
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(UserDetails().isValid());
    EXPECT_EQ(ui().modals.size(), 2u);
}

TEST_F(LogOn, logInWritesTheSessionAndTheNamesAndLoggingOffClosesIt)
{
    ASSERT_TRUE(logOn(QStringLiteral("jsmith|secret1")).valid);
    // Kept for the queries below, which go on reading this same row after the user has logged off.
    const int session = UserDetails().sessionID();
    // A column name cannot be bound as a value, so it is put into the SQL text; the callers pass
    // fixed names.
    const auto column = [&](const char *name) {
        return scalar(QStringLiteral("SELECT %1 FROM UserSessionLog WHERE UserSessionID = %2")
                          .arg(QLatin1String(name))
                          .arg(session));
    };
    EXPECT_EQ(column("UserID").toString(), QStringLiteral("jsmith"));
    EXPECT_EQ(column("ComputerName").toString(), QStringLiteral("WS1"));
    EXPECT_EQ(column("WindowsUserName").toString(), QStringLiteral("alice"));
    EXPECT_EQ(lockTimeFromField(column("Logon")), kNow);
    EXPECT_TRUE(column("Logoff").isNull());
    EXPECT_EQ(scalar(QStringLiteral("SELECT ComputerName || '/' || WindowsUserName FROM Users "
                                    "WHERE UserID = 'jsmith'"))
                  .toString(),
              QStringLiteral("WS1/alice"));

    // Takes the place of fClock until the end of the test, so the log-off falls one hour after the
    // log-on and the two times can be told apart.
    const TFixedClock later(kNow.addSecs(3600));
    loggingOff(UserDetails());
    EXPECT_EQ(lockTimeFromField(column("Logoff")), kNow.addSecs(3600));

    // A refused user has nothing to close.
    UserDetails().setIsValid(false);
    // Opens the row again by hand, so that a log-off which still wrote for the invalid user would
    // be seen.
    exec(QStringLiteral("UPDATE UserSessionLog SET Logoff = NULL"));
    loggingOff(UserDetails());
    EXPECT_TRUE(column("Logoff").isNull());
}

TEST_F(LogOn, computerAndUserNamesAreCutTo255Characters)
{
    // Both lengths are over the limit, the user name by a single character, so an error of one in
    // the cut would show.
    const TWorkstationNames longNames(QString(300, QLatin1Char('c')),
                                      QString(256, QLatin1Char('u')));
    EXPECT_EQ(identity::computerName().size(), 255);
    EXPECT_EQ(identity::osUserName().size(), 255);
}

namespace {

/** The names of the controls that Tab visits, from `first` on. */
QStringList tabOrder(QWidget *first, int count)
{
    QStringList names;
    // The focus chain is a ring that also holds widgets Tab passes over, so those without
    // Qt::TabFocus are left out and the walk ends once count names are found. The form needs at
    // least one Tab stop, or the loop would not end.
    for (QWidget *w = first; w && names.size() < count; w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus)
            names << w->objectName();
    return names;
}

} // namespace

TEST_F(LogOn, logOnDialogShowsItsFieldsAndTheErrorAfterAFailure)
{
    int shown = 0;
    // Run on both showings of the dialog, so everything in it has to hold before and after a
    // failed attempt, apart from the error label.
    const auto look = [&shown](QDialog &dialog) {
        auto &form = static_cast<TPassWrdForm &>(dialog);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Logon & Password"));
        EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("typeLabel"))->text(),
                  QStringLiteral("Confirm name and password"));
        EXPECT_EQ(box(form, "UserNameEB")->text(), QStringLiteral("jsmith"));
        EXPECT_TRUE(box(form, "passWordEB")->text().isEmpty());
        EXPECT_EQ(box(form, "passWordEB")->echoMode(), QLineEdit::Password);
        EXPECT_EQ(form.firstFocus(), box(form, "passWordEB"));
        // shown is 0 at the first dialog, where the label must be hidden, and 1 at the second,
        // where the failed attempt must have revealed it.
        EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("ErrorLabel"))->isHidden(), shown == 0);
        EXPECT_FALSE(form.findChild<QCheckBox *>(QStringLiteral("ChangeCB"))->isChecked());
        EXPECT_EQ(tabOrder(box(form, "UserNameEB"), 5),
                  (QStringList{QStringLiteral("UserNameEB"),
                               QStringLiteral("passWordEB"),
                               QStringLiteral("ChangeCB"),
                               QStringLiteral("OKBtn"),
                               QStringLiteral("BitBtn2")}));
        ++shown;
    };
    ui().answerModal([&](QDialog &form) {
        look(form);
        // The wrong password and the ticked box are there to be forgotten: the look at the second
        // dialog expects the password empty and the box clear, with the name kept.
        box(form, "passWordEB")->setText(QStringLiteral("wrong1"));
        form.findChild<QCheckBox *>(QStringLiteral("ChangeCB"))->setChecked(true);
        form.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
        return form.result();
    });
    ui().answerModal([&](QDialog &form) {
        look(form);
        return int(mrCancel);
    });
    const TResult r = logOn(QStringLiteral("jsmith"));
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(shown, 2);

    // Built directly, with no log-on behind it, since only its title, Tab order and window buttons
    // are checked.
    TChangePasswordForm change;
    EXPECT_EQ(change.windowTitle(), QStringLiteral("Change password form"));
    EXPECT_EQ(tabOrder(box(change, "Password1"), 4),
              (QStringList{QStringLiteral("Password1"),
                           QStringLiteral("Password2"),
                           QStringLiteral("OKBtn"),
                           QStringLiteral("CancelBtn")}));
    EXPECT_FALSE(change.windowFlags() & Qt::WindowMinMaxButtonsHint);
}

// The caret starts in the first box still to be typed in; with both filled, where `code` says.
TEST_F(LogOn, logOnDialogFocusesTheFirstEmptyBox)
{
    // Once both boxes are filled, code 2 puts the caret in the password box and code 0 in the name
    // box. Code 1 goes to the name box even when the name is filled in and the password is empty.
    const struct
    {
        const char *name;
        const char *password;
        int code;
        const char *focused;
    } cases[] = {{"", "", 2, "UserNameEB"},
                 {"", "secret1", 2, "UserNameEB"},
                 {"jsmith", "", 2, "passWordEB"},
                 {"jsmith", "", 0, "passWordEB"},
                 {"jsmith", "secret1", 2, "passWordEB"},
                 {"jsmith", "secret1", 0, "UserNameEB"},
                 {"", "", 1, "UserNameEB"},
                 {"jsmith", "", 1, "UserNameEB"}};
    for (const auto &c : cases) {
        TPassWrdForm form;
        form.UserName = QString::fromLatin1(c.name);
        form.password = QString::fromLatin1(c.password);
        form.code = c.code;
        // Called directly because the form is not run as a dialog here. The name, password and
        // code must be set first, since the focus depends on them.
        form.FormShow();
        EXPECT_EQ(form.firstFocus(), box(form, c.focused))
            << "name \"" << c.name << "\", password \"" << c.password << "\", code " << c.code;
    }
}

// The rule a new password must follow is shown beside the boxes before anything is typed.
TEST_F(LogOn, changePasswordDialogShowsThePasswordRule)
{
    TChangePasswordForm change;
    const auto *rule = change.findChild<QLabel *>(QStringLiteral("RuleLabel"));
    ASSERT_NE(rule, nullptr);
    // The form itself is not shown, so isVisible() would be false for the label in any case;
    // isVisibleTo asks whether it would appear together with the form.
    EXPECT_TRUE(rule->isVisibleTo(&change));
    EXPECT_TRUE(rule->text().contains(QLatin1String("Letters"))) << rule->text().toStdString();
    EXPECT_TRUE(rule->text().contains(QLatin1String("digits only"))) << rule->text().toStdString();
    EXPECT_TRUE(rule->text().contains(QLatin1String("not the default password")))
        << rule->text().toStdString();
}

TEST_F(LogOn, theAdministratorsMemoShowsOnceAfterASuccessfulLogOn)
{
    TSettingsFiles files{QString(), QString(), QString()};
    // The log-on stores the time the memo was shown in the user's settings, so the test puts its
    // own settings files in place and can read that entry back.
    const TScopedInstance<TSettingsFiles> filesInPlace(files);
    // The UPDATE below needs a row to write to, so one is added if the table is empty.
    if (scalar(QStringLiteral("SELECT COUNT(*) FROM DatabaseInformation")).toInt() == 0)
        exec(QStringLiteral("INSERT INTO DatabaseInformation (DBVersion) VALUES ('1.42')"));
    // The column holds a time, a bar and then the memo. The dialog receives what follows the bar,
    // as the comparison with shown confirms.
    exec(QStringLiteral("UPDATE DatabaseInformation SET Settings = "
                        "'2026-05-01T08:00:00Z|{\\rtf1\\ansi Welcome\\par}'"));

    // A wrong password shows nothing.
    EXPECT_FALSE(logOn(QStringLiteral("jsmith|wrong")).valid);
    EXPECT_TRUE(ui().modals.empty());

    QByteArray shown;
    ui().answerModal([&shown](QDialog &dialog) {
        // A cast to a reference throws if some other dialog opens, so it cannot be mistaken for
        // the memo.
        auto &memo = dynamic_cast<TMessageMemoForm &>(dialog);
        EXPECT_TRUE(memo.isUser);
        // Copied out because the dialog is only at hand while the log-on runs.
        shown = memo.memo;
        return int(mrCancel);
    });
    ASSERT_TRUE(logOn(QStringLiteral("jsmith|secret1")).valid);
    EXPECT_EQ(shown, QByteArray("{\\rtf1\\ansi Welcome\\par}"));
    // The time stored is that of the log-on, as kNow gives it, and not the one written in front of
    // the memo.
    EXPECT_EQ(files.userSettings().ReadString(
                  QStringLiteral("User memos"), QStringLiteral("date"), QString()),
              QStringLiteral("2026-05-04T10:00:00Z"));
    loggingOff(UserDetails());

    // No answer is queued this time: the stored date keeps the same memo from opening again.
    ui().reset();
    ASSERT_TRUE(logOn(QStringLiteral("jsmith|secret1")).valid);
    EXPECT_TRUE(ui().modals.empty());
    loggingOff(UserDetails());
}
