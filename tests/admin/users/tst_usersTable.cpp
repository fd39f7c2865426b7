/*
 * Checks what the program reads from and writes to the Users table: names by id, the disease list,
 * ids compared without regard to case, and the replacement of plain passwords by hashes. The first
 * fixture works on an open pedigree database with the user table hooks in place, through which
 * getUserName and the user details reach it. The second creates whole installations in a temporary
 * folder and opens the finished file on a connection of its own to look at the one user inside. A
 * last test reads the server scripts as text and needs no database.
 */
#include "TFirstAdministrator.h"
#include "TSQLiteSource.h"
#include "admin/forms/uUserDetailsForms.h"
#include "database/uUserTables.h"
#include "foundation/uPasswordHash.h"
#include "foundation/uSettingsFiles.h"

#include <QSqlRecord>

#include <optional>
#include <stdexcept>

namespace {

// The fixture's pedigree database holds the users "adm1" (Ada Admin) and "ed2" (Ed O'Neill).
class UsersTable : public TSQLiteSourceTest
{
protected:
    // Must be declared before fHooksInPlace, which is built from it and, as members are destroyed
    // in reverse order, is gone before it.
    TUserTableHooks fHooks = userTableHooksOfTheDatabase();
    TScopedInstance<TUserTableHooks> fHooksInPlace{fHooks};
};

TEST_F(UsersTable, userNamesAreFoundWithoutRegardToCase)
{
    // An id that is not found comes back unchanged. The last case shows that the id is compared as
    // a value: if it were read as part of the statement, its condition would hold for every row
    // and a user's name would be returned.
    const struct
    {
        const char *id;
        const char *name;
    } cases[] = {{"adm1", "Ada Admin"},
                 {"ADM1", "Ada Admin"},
                 {"Ed2", "Ed O'Neill"},
                 {"nobody", "nobody"},
                 {"ed2' OR '1'='1", "ed2' OR '1'='1"}};
    for (const auto &c : cases)
        EXPECT_EQ(getUserName(QString::fromLatin1(c.id)), QString::fromLatin1(c.name)) << c.id;
}

TEST_F(UsersTable, aClosedDatabaseLeavesOnlyTheOwnName)
{
    // "adm1" is in the table and would give "Ada Admin" on an open connection, so getting the id
    // back shows the fallback and not a failed search.
    fModule->PedigreeDBConnection.Close();
    EXPECT_EQ(getUserName(QStringLiteral("adm1")), QStringLiteral("adm1"));
}

TEST_F(UsersTable, theDiseaseListIsWrittenWithTheIdBound)
{
    // The doubled quote is SQL's way of writing one, so the stored id is o'x, the same as the id
    // given to the user row below.
    exec(
        QStringLiteral("INSERT INTO Users (UserID, Name, Permissions) VALUES ('o''x', 'O X', 12)"));
    TUserRow row;
    row.userID = QStringLiteral("o'x");
    row.isValid = true;
    UserDetails().fillFromLogOn(row);

    UserDetails().setDiseaseList(QString());
    UserDetails().setDiseaseList(QStringLiteral("Cardiac.dsl"));
    EXPECT_EQ(UserDetails().diseaseList(), QStringLiteral("Cardiac.dsl"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT diseaseList FROM Users WHERE UserID = 'o''x'")),
              QStringLiteral("Cardiac.dsl"));
    // Exactly one row with a list means that the write was limited to this user and left the
    // fixture's users alone.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM Users WHERE diseaseList IS NOT NULL")).toInt(),
        1);
}

TEST_F(UsersTable, aFailedDiseaseListWriteIsReportedAndThrown)
{
    TUserRow row;
    row.userID = QStringLiteral("ed2");
    UserDetails().fillFromLogOn(row);
    // Without its table the write cannot succeed, which brings about the database error that the
    // test needs.
    exec(QStringLiteral("DROP TABLE Users"));
    // Queued before the write, because the message is shown while setDiseaseList is still running,
    // before its exception gets here.
    ui().answerMessage(mrOk);
    EXPECT_THROW(UserDetails().setDiseaseList(QStringLiteral("Eye.dsl")), TDatabaseError);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages.front().icon, tiError);
}

TEST_F(UsersTable, userIdsCompareWithoutRegardToCase)
{
    // Stored as Ed2 and searched as ed2 below, so the comparison has to ignore case in the session
    // log as well as in Users.
    exec(QStringLiteral("INSERT INTO UserSessionLog (UserSessionID, UserID) VALUES (5, 'Ed2')"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Name FROM Users WHERE UserID = 'ADM1'")),
              QStringLiteral("Ada Admin"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT UserSessionID FROM UserSessionLog WHERE UserID = "
                                    "'ed2'"))
                  .toInt(),
              5);
    // One row per id, whatever its letter case.
    QSqlQuery q(pedigreeDB());
    // The fixture already has adm1, so ADM1 counts as a duplicate and the insert must fail.
    EXPECT_FALSE(q.exec(QStringLiteral("INSERT INTO Users (UserID, Name) VALUES ('ADM1', 'x')")));
}

// An earlier version's plain passwords, removed users' included, are replaced by their hashes in
// one transaction; hashed ones and rows without a password stay as they are.
TEST_F(UsersTable, plainPasswordsAreHashedAllOrNone)
{
    // The cost of a hash grows with its iterations; a small number keeps this test quick.
    constexpr int kIterations = 8;
    const QString hashed = passwords::hashPassword(QStringLiteral("own9"), kIterations);
    // Three rows are plain and must change, whether Deleted is 0, -1 or null. The other three must
    // not: one is hashed already, one holds an empty text and one a null. QString("") is empty but
    // not null, so the last two are stored differently and both kinds are covered.
    const struct
    {
        const char *id;
        QVariant deleted;
        QVariant password;
        bool plain;
    } rows[] = {{"pl1", 0, QStringLiteral("plain1"), true},
                {"gone", -1, QStringLiteral("gone22"), true},
                {"old", QVariant(), QStringLiteral("o'ld 3"), true},
                {"hsh", 0, hashed, false},
                {"emp", 0, QString(""), false},
                {"nopw", 0, QVariant(), false}};
    QSqlQuery insert(pedigreeDB());
    ASSERT_TRUE(insert.prepare(QStringLiteral(
        "INSERT INTO Users (UserID, Name, Deleted, Password) VALUES (?, 'Someone', ?, ?)")));
    for (const auto &row : rows) {
        insert.addBindValue(QString::fromLatin1(row.id));
        insert.addBindValue(row.deleted);
        insert.addBindValue(row.password);
        ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
    }
    // The id is placed directly into the statement, which suits the fixed ids above because none
    // contains a quote.
    const auto stored = [this](const char *id) {
        return scalar(QStringLiteral("SELECT Password FROM Users WHERE UserID = '%1'")
                          .arg(QLatin1String(id)));
    };
    // A null password reads back as a null of the column's type.
    const auto text = [](const QVariant &value) {
        return value.isNull() ? QStringLiteral("(null)") : value.toString();
    };

    // The second row refused: the first is not kept either.
    int updates = 0;
    // The recorder's function decides whether a statement may run. Other statements pass
    // uncounted, since the first condition is already true; the first UPDATE makes the counter 1
    // and passes, the second makes it 2 and is refused. A third would pass and be counted, so the
    // 2 expected below also shows that the work stopped at the refusal.
    std::optional<TFreshInstance<TStatementRecorder>> recording(
        std::in_place, [&updates](const QString &sql, const QVariantList &) {
            return !sql.startsWith(QLatin1String("UPDATE")) || ++updates != 2;
        });
    EXPECT_FALSE(hashPlainPasswords(fModule->PedigreeDBConnection, kIterations));
    EXPECT_EQ(updates, 2);
    for (const auto &row : rows)
        EXPECT_EQ(text(stored(row.id)), text(row.password)) << row.id;

    updates = 0;
    // emplace destroys the old recorder before it builds the new one, so the refusing function is
    // gone. This one lets everything run and adds 1 for each UPDATE.
    recording.emplace([&updates](const QString &sql, const QVariantList &) {
        updates += sql.startsWith(QLatin1String("UPDATE")) ? 1 : 0;
        return true;
    });
    EXPECT_TRUE(hashPlainPasswords(fModule->PedigreeDBConnection, kIterations));
    // One UPDATE for each plain row and none for the other three.
    EXPECT_EQ(updates, 3);
    for (const auto &row : rows) {
        const QVariant now = stored(row.id);
        if (row.plain) {
            EXPECT_TRUE(passwords::isHashed(now.toString())) << row.id;
            // Looking like a hash is not enough: the stored value must still accept the password
            // that the user had, including the one with a quote and a space in it.
            EXPECT_TRUE(passwords::verifyPassword(row.password.toString(), now.toString()))
                << row.id;
        } else {
            EXPECT_EQ(text(now), text(row.password)) << row.id;
        }
    }
    // Nothing plain is left: nothing is written.
    updates = 0;
    EXPECT_TRUE(hashPlainPasswords(fModule->PedigreeDBConnection, kIterations));
    EXPECT_EQ(updates, 0);
}

// The library's opening of the pedigree database hashes what an earlier version left plain.
TEST_F(UsersTable, openingThePedigreeDatabaseHashesPlainPasswords)
{
    exec(QStringLiteral("INSERT INTO Users (UserID, Name, Deleted, Password) VALUES ('gone', "
                        "'Gone', -1, 'gone22')"));
    // The row was added on a connection that was already open, so it takes a close and a new
    // opening for the library to come across it.
    fModule->PedigreeDBConnection.Close();
    ASSERT_TRUE(
        fModule->openNamedConnection(fModule->PedigreeDBConnection, QStringLiteral("PedigreeDB")));
    const QString stored =
        scalar(QStringLiteral("SELECT Password FROM Users WHERE UserID = 'gone'")).toString();
    EXPECT_TRUE(passwords::isHashed(stored)) << stored.toStdString();
    EXPECT_TRUE(passwords::verifyPassword(QStringLiteral("gone22"), stored));
}

// The first start makes the pedigree database with the first administrator in it.
class FirstAdministrator : public ::testing::Test
{
protected:
    // Registers the connection under kName, where it stays until TearDown. A test should call this
    // once, since adding the same name again replaces the earlier connection.
    QSqlDatabase open(const QString &file)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open());
        return db;
    }
    void TearDown() override
    {
        // The false asks for the connection without opening it. The handle is a temporary that
        // ends with this statement, as it must, because removeDatabase expects that nothing uses
        // the connection any more.
        QSqlDatabase::database(kName, false).close();
        QSqlDatabase::removeDatabase(kName);
    }
    // Returns the values of the single row. The record is copied out before the second next(),
    // which moves the query past that row and must find nothing more.
    static QSqlRecord onlyUser(const QSqlDatabase &db)
    {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM Users")));
        EXPECT_TRUE(q.next());
        QSqlRecord record = q.record();
        EXPECT_FALSE(q.next()) << "one user only";
        return record;
    }
    const QString kName = QStringLiteral("firstAdministrator");
    // The files in this folder are closed in TearDown, which runs before the members are
    // destroyed, so the folder can be removed with them.
    QTemporaryDir fDir;
};

TEST_F(FirstAdministrator, holdsTheHashOfTheDefaultPassword)
{
    const QString ped = fDir.filePath(QStringLiteral("PedigreeDatabase.mdb"));
    QString error;
    ASSERT_TRUE(createNewInstallation(ped, fDir.filePath(QStringLiteral("u.mdb")), &error))
        << error.toStdString();
    const QSqlRecord admin = onlyUser(open(ped));
    EXPECT_EQ(admin.value(QStringLiteral("UserID")), QStringLiteral("admin"));
    const QString stored = expectFirstAdministrator(admin);
    EXPECT_TRUE(passwords::isHashed(stored)) << stored.toStdString();
    // The stored text begins with the method and its number of iterations. 600000 is what a real
    // installation gets, unlike the 8 that other tests here pass in for speed.
    EXPECT_TRUE(stored.startsWith(QStringLiteral("pbkdf2-sha256$600000$")));
    EXPECT_TRUE(passwords::verifyPassword(QStringLiteral("tinkerel"), stored));
}

TEST_F(FirstAdministrator, takesTheInstallationsDefaultPassword)
{
    TSettingsFiles files(fDir.filePath(QStringLiteral("a.ini")),
                         fDir.filePath(QStringLiteral("b.ini")),
                         fDir.filePath(QStringLiteral("g.ini")));
    // Written before the files are put in place, so the installation's own password is there when
    // the first administrator is made.
    files.globalSettings().WriteString(
        QStringLiteral("Log-on"), QStringLiteral("Default password"), QStringLiteral("Start2026"));
    std::optional<TScopedInstance<TSettingsFiles>> filesInPlace(std::in_place, files);
    const QString ped = fDir.filePath(QStringLiteral("p.mdb"));
    const QString connection =
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + ped;
    // The result is kept and checked after the settings are taken back, so the replacement
    // settings are in force for this call alone.
    const bool made = createNewInstallationFor(connection, QString());
    filesInPlace.reset();
    ASSERT_TRUE(made);
    const QString stored = onlyUser(open(ped)).value(QStringLiteral("Password")).toString();
    EXPECT_TRUE(passwords::verifyPassword(QStringLiteral("Start2026"), stored));
    // The installation's password takes the place of the built-in one; it does not become a second
    // way in.
    EXPECT_FALSE(passwords::verifyPassword(QStringLiteral("tinkerel"), stored));
}

TEST(FirstAdministratorScript, theServerScriptsShipTheHashedDefault)
{
    // The scripts insert the hash as it is given, so one made with few iterations serves as well
    // as a costly one.
    const QString hash = passwords::hashPassword(QStringLiteral("tinkerel"), 8);
    // The expected line is compared letter by letter, so a change in the order of columns or in
    // the quoting of names shows up here. The two scripts differ in both quoting and text prefix:
    // brackets and N'...' in one, backquotes and plain quotes in the other.
    EXPECT_TRUE(sqlServerScript(hash).contains(
        QStringLiteral("INSERT INTO [Users] ([UserID], [Name], [Role], [Permissions], "
                       "[GroupMembership], [Deleted], [Password]) VALUES (N'admin', "
                       "N'Administrator', N'Admin', 44, NULL, 0, N'%1');")
            .arg(hash)));
    EXPECT_TRUE(mariaDbScript(eSchemaDatabase::sdPedigree, hash)
                    .contains(QStringLiteral("INSERT INTO `Users` (`UserID`, `Name`, `Role`, "
                                             "`Permissions`, `GroupMembership`, `Deleted`, "
                                             "`Password`) VALUES ('admin', 'Administrator', "
                                             "'Admin', 44, NULL, 0, '%1');")
                                  .arg(hash)));
    // The user database has no log-on table to fill, so its script must not mention the
    // administrator.
    EXPECT_FALSE(mariaDbScript(eSchemaDatabase::sdUser, hash).contains(QStringLiteral("admin")));
    for (const QString &script : {sqlServerScript(hash),
                                  mariaDbScript(eSchemaDatabase::sdPedigree, hash)}) {
        // Read back from the whole script, the password must be the hash, and the plain text may
        // not occur anywhere, not even in a comment.
        EXPECT_EQ(storedPasswordIn(script), hash);
        EXPECT_FALSE(script.contains(QStringLiteral("tinkerel")));
    }
}

} // namespace
