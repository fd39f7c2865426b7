/*
 * Checks on a MariaDB server that the users' tables have the needed column types and that names,
 * passwords, groups, permission names and the login memo survive a round trip. The fixture opens
 * the database with "ed2" logged on and puts the table hooks in place, through which getUserName()
 * and setDiseaseList() reach the database without being handed a connection. The group, permission
 * and memo functions get the connection as an argument. The hooks are in place before SetUp opens
 * the module, and the tests use them only after that.
 */
#include "../TFirstAdministrator.h"
#include "TMariaDbFixtureDatabase.h"
#include "admin/forms/uUserDetailsForms.h"
#include "database/uPedigreeDataModule.h"
#include "database/uUserTables.h"
#include "foundation/uPasswordHash.h"

#include <QSqlRecord>

namespace {

// An error is reported with the statement and the server's text, and the test goes on with an
// invalid QVariant, as it does when no row comes.
QVariant scalar(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return q.next() ? q.value(0) : QVariant();
}

// The fixture families' database on the loopback server, opened by a data module as the
// installation's pedigree database, with "ed2" logged on.
class UsersTableMariaDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fServer.load()) << "the MariaDB fixture did not run";
        ASSERT_TRUE(makeFixtureDatabase(fServer, QStringLiteral("lineacor_users")));
        fInstallation = std::make_unique<TMariaDbInstallation>(fServer, QStringLiteral("ed2"));
        ASSERT_TRUE(fInstallation->ready());
        fModule = std::make_unique<TPedigreeDataModule>();
        ASSERT_TRUE(fModule->openNamedConnection(fModule->PedigreeDBConnection,
                                                 QStringLiteral("PedigreeDB")));
    }
    void TearDown() override
    {
        // The module is released first, while the installation it was opened under still stands.
        fModule.reset();
        fInstallation.reset();
    }
    QSqlDatabase db() { return fModule->PedigreeDBConnection.database(); }

    TMariaDbServer fServer;
    std::unique_ptr<TMariaDbInstallation> fInstallation;
    std::unique_ptr<TPedigreeDataModule> fModule;
    // Must stay above fHooksInPlace: members are initialised in the order of their declaration,
    // and the next one takes this one.
    TUserTableHooks fHooks = userTableHooksOfTheDatabase();
    TScopedInstance<TUserTableHooks> fHooksInPlace{fHooks};
};

TEST_F(UsersTableMariaDb, columnsHoldWhatTheUsersNeed)
{
    // With the value 1 the server keeps table names in lower case and compares them without regard
    // to case, so Users and users are the same table in these statements.
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT @@lower_case_table_names")).toInt(), 1);
    EXPECT_EQ(declaredTextWidth(db(), QStringLiteral("users"), QStringLiteral("Password")), 255);
    // The yes/no columns are signed smallint because yes is stored as -1, as the test of the
    // groups shows.
    const struct
    {
        const char *table;
        const char *column;
        const char *type;
    } cases[] = {{"users", "deleted", "smallint"},
                 {"users", "permissions", "int"},
                 {"users", "groupmembership", "int"},
                 {"usergroups", "exclusive", "smallint"},
                 {"usersessionlog", "logon", "datetime"},
                 {"usersessionlog", "logoff", "datetime"}};
    for (const auto &c : cases) {
        QSqlQuery q(db());
        // DATA_TYPE is the bare type without a length. Both names are lowered in the query, so the
        // spelling in the schema does not matter.
        q.prepare(QStringLiteral("SELECT DATA_TYPE FROM information_schema.COLUMNS WHERE "
                                 "TABLE_SCHEMA = DATABASE() AND LOWER(TABLE_NAME) = ? AND "
                                 "LOWER(COLUMN_NAME) = ?"));
        q.addBindValue(QString::fromLatin1(c.table));
        q.addBindValue(QString::fromLatin1(c.column));
        ASSERT_TRUE(q.exec() && q.next()) << c.table << "." << c.column;
        EXPECT_EQ(q.value(0).toString().toLower(), QString::fromLatin1(c.type))
            << c.table << "." << c.column;
    }
    // A hash fits whole.
    const QString hash = passwords::hashPassword(QStringLiteral("abc123"));
    QSqlQuery q(db());
    q.prepare(QStringLiteral("UPDATE Users SET Users.Password = ? WHERE Users.UserID = 'ed2'"));
    q.addBindValue(hash);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    // The row is written as 'ed2' and read as 'ED2': ids compare without regard to case, while the
    // hash has to come back letter for letter.
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT password FROM users WHERE userid = 'ED2'")),
              hash);
}

TEST_F(UsersTableMariaDb, aNewDatabaseHoldsTheFirstAdministratorWithTheHashedDefault)
{
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT * FROM users WHERE userid = 'ADMIN'")));
    ASSERT_TRUE(q.next());
    const QSqlRecord admin = q.record();
    // A second row would mean that the default administrator was added twice.
    EXPECT_FALSE(q.next());
    const QString stored = expectFirstAdministrator(admin);
    EXPECT_TRUE(passwords::isHashed(stored));
    // The hash cannot be compared with the default password as text, so it goes through
    // verifyPassword().
    EXPECT_TRUE(passwords::verifyPassword(passwords::defaultPassword(), stored));
}

TEST_F(UsersTableMariaDb, namesAndDiseaseListsGoThroughThePedigreeDatabase)
{
    EXPECT_EQ(getUserName(QStringLiteral("ADM1")), QStringLiteral("Ada Admin"));
    // An id that no user has is answered with the id itself.
    EXPECT_EQ(getUserName(QStringLiteral("nobody")), QStringLiteral("nobody"));
    UserDetails().setDiseaseList(QStringLiteral("Cardiac's.dsl"));
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT diseaseList FROM Users WHERE UserID = 'ed2'")),
              QStringLiteral("Cardiac's.dsl"));
    // A count of 1 shows that the list was stored for the logged-on user and not for the whole
    // table.
    EXPECT_EQ(scalar(db(),
                     QStringLiteral("SELECT COUNT(*) FROM Users WHERE diseaseList IS NOT "
                                    "NULL"))
                  .toInt(),
              1);
}

TEST_F(UsersTableMariaDb, groupsPermissionNamesAndTheMemoKeepTheirTexts)
{
    TDataConnection &connection = fModule->PedigreeDBConnection;
    QSqlQuery clear(db());
    // Starts from an empty table, so that the first pass of the loop finds no row for group 7.
    ASSERT_TRUE(clear.exec(QStringLiteral("DELETE FROM UserGroups")));
    // The first write of a group inserts its row, the second updates it.
    for (const bool exclusive : {true, false})
        ASSERT_TRUE(storeUserGroup(
            connection, {7, QStringLiteral("O'Neill"), exclusive, QStringLiteral("'kin' \\ co")}));
    const std::optional<QList<TUserGroupRow>> groups = readUserGroups(connection);
    ASSERT_TRUE(groups.has_value());
    // Still one row after two writes with the same id, and it carries the second write's value,
    // false.
    ASSERT_EQ(groups->size(), 1);
    EXPECT_EQ(groups->at(0).groupID, 7);
    EXPECT_EQ(groups->at(0).name, QStringLiteral("O'Neill"));
    EXPECT_FALSE(groups->at(0).exclusive);
    EXPECT_EQ(groups->at(0).description, QStringLiteral("'kin' \\ co"));
    ASSERT_TRUE(storeUserGroup(connection, {7, QStringLiteral("O'Neill"), true, QString()}));
    EXPECT_EQ(
        scalar(db(), QStringLiteral("SELECT Exclusive FROM UserGroups WHERE GroupID = 7")).toInt(),
        -1);

    const std::optional<QList<TPermissionName>> names = readPermissionNames(connection);
    ASSERT_TRUE(names.has_value());
    // Strictly rising ids mean that the names come sorted and without duplicates.
    for (qsizetype i = 1; i < names->size(); ++i)
        EXPECT_LT(names->at(i - 1).permissionsID, names->at(i).permissionsID);

    // The backslashes, the quotes and the bar must come back byte for byte.
    const QByteArray memo = "2026-06-01T09:00:00Z|{\\rtf1 caf\\'e9 O'Neill}";
    ASSERT_TRUE(storeLoginMemo(connection, memo));
    EXPECT_EQ(readStoredLoginMemo(connection), memo);
    // Storing an empty memo replaces the former text and does not leave it standing.
    ASSERT_TRUE(storeLoginMemo(connection, QByteArray()));
    EXPECT_EQ(readStoredLoginMemo(connection), QByteArray());
}

} // namespace
