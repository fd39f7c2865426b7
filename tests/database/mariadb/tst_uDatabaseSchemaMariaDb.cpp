/*
 * Checks on a live MariaDB server that real tables agree with the schema description, for new
 * databases, for ones lacking indexes or test kinds, and for one made at version 1.34 and then
 * raised. Each test loads the server settings, makes a database through TOwnDatabase, builds its
 * tables with createSchema or createStatements, and reads the outcome back through SQL or the
 * schemacheck helpers. The opening tests let TPedigreeDataModule work on a connection of its own
 * while the test looks on through another. Agreement shows as an empty text of differences.
 */
#include "../TFixtureFamilies.h"
#include "../TSchemaCheck.h"
#include "TMariaDbConnection.h"
#include "TMariaDbServer.h"
#include "TScriptedPresenter.h"
#include "database/uDBConnections.h"
#include "database/uDatabaseSchema.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"
#include "foundation/uAttributes.h"
#include "model/uManifestations.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kNewVersion = QString::fromLatin1(kNewDatabaseVersion);

// Makes one text of the differences, so that a failed comparison with an empty QString prints them
// all, one to a line.
QString joined(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

// Returns the first column of the first row, or an invalid QVariant when there is no row. A failed
// statement is reported but does not stop the test. An invalid value turns into 0 or an empty
// text, so the checks against 0 use COUNT(*), which yields a row even when nothing matches.
QVariant scalar(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return q.next() ? q.value(0) : QVariant();
}

// A database of its own on the loopback server, made empty for the test and
// dropped after it, opened under a connection of the same name.
class TOwnDatabase
{
public:
    // The drop comes first because a database left by an interrupted run would make CREATE
    // DATABASE fail. The connection is opened last, once the database it names exists.
    TOwnDatabase(const TMariaDbServer &server, const QString &name)
        : fServer(server)
    {
        fServer.database = name;
        run(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
        run(QStringLiteral("CREATE DATABASE `%1`").arg(name));
        QString error;
        fOpen = fServer.open(name, &error);
        EXPECT_TRUE(fOpen) << error.toStdString();
    }
    // The connection goes before the database. Handles and queries taken from db() have to be gone
    // by now, or Qt warns that the connection is still in use; locals declared after this object
    // are destroyed before it, which gives that order.
    ~TOwnDatabase()
    {
        QSqlDatabase::database(fServer.database, false).close();
        QSqlDatabase::removeDatabase(fServer.database);
        run(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(fServer.database));
    }
    bool isOpen() const { return fOpen; }
    // The false keeps Qt from trying to open the connection during a mere look-up, so after a
    // failed opening the handle comes back closed.
    QSqlDatabase db() const { return QSqlDatabase::database(fServer.database, false); }
    const TMariaDbServer &server() const { return fServer; }

private:
    // Runs one statement on a short-lived connection with no database selected, since the one
    // named in fServer may not exist yet or is about to go. The method has to return void because
    // ASSERT_TRUE leaves it without a value, and that ends only this method, not the test.
    void run(const QString &sql)
    {
        TMariaDbServer admin = fServer;
        admin.database.clear();
        const QString name = QStringLiteral("schema-admin");
        {
            ASSERT_TRUE(admin.open(name));
            QSqlQuery q(QSqlDatabase::database(name));
            EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        }
        // The query and its handle ended with the block above; removeDatabase needs that, as a
        // connection must have no users left when it is removed.
        QSqlDatabase::removeDatabase(name);
    }

    // Held by value, so giving it a database name leaves the caller's server settings as they
    // were.
    TMariaDbServer fServer;
    bool fOpen = false;
};

// An ADO value in double quotes, its own double quotes doubled.
TEST(MariaDbSchema, newDatabasesAreAsDescribed)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    for (eSchemaDatabase which : {eSchemaDatabase::sdPedigree, eSchemaDatabase::sdUser}) {
        TOwnDatabase own(server,
                         which == eSchemaDatabase::sdPedigree
                             ? QStringLiteral("lineacor_schema_pedigree")
                             : QStringLiteral("lineacor_schema_user"));
        ASSERT_TRUE(own.isOpen());
        QSqlDatabase db = own.db();
        QString error;
        ASSERT_TRUE(createSchema(db, which, &error)) << error.toStdString();
        // The last argument is true for a new database, where column order has to agree as well;
        // the upgrade test passes false, since raised tables differ in that order.
        EXPECT_EQ(joined(schemacheck::schemaDifferences(db, which, kNewVersion, true)), QString());
        // Counts the tables that break either rule. InnoDB is what gives transactions that can be
        // rolled back, and utf8mb4 holds characters that need four bytes in UTF-8.
        EXPECT_EQ(scalar(db,
                         QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                                        "TABLE_SCHEMA = DATABASE() AND (ENGINE <> 'InnoDB' OR "
                                        "TABLE_COLLATION NOT LIKE 'utf8mb4%')"))
                      .toInt(),
                  0);
        // Zero means that no table declares a foreign key, so the server itself neither refuses a
        // row whose parent is absent nor stops a deletion that leaves dependent rows behind.
        EXPECT_EQ(scalar(db,
                         QStringLiteral("SELECT COUNT(*) FROM information_schema."
                                        "REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = "
                                        "DATABASE()"))
                      .toInt(),
                  0);
    }
}

TEST(MariaDbSchema, rowsOfANewDatabaseKeepWhatTheyAreGiven)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    TOwnDatabase own(server, QStringLiteral("lineacor_schema_rows"));
    ASSERT_TRUE(own.isOpen());
    QSqlDatabase db = own.db();
    ASSERT_TRUE(createSchema(db, eSchemaDatabase::sdPedigree));

    // createSchema writes starting rows as well as tables; the version, the date format and the
    // row counts below come from it alone, as nothing has been inserted yet.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT DBVersion FROM DatabaseInformation")).toString(),
              QStringLiteral("1.42"));
    EXPECT_EQ(
        scalar(db, QStringLiteral("SELECT OriginalDateFormat FROM DatabaseInformation")).toInt(),
        4);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM UserPedigreeActions")).toInt(), 19);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM SymbolNames")).toInt(), 25);
    // Looked up by key 0 on purpose: by default MariaDB swaps a 0 given to an AUTO_INCREMENT
    // column for the next number, and the row would then not be found here.
    EXPECT_EQ(scalar(db,
                     QStringLiteral("SELECT Name FROM InformationSources WHERE "
                                    "InformationSourceID = 0"))
                  .toString(),
              QStringLiteral("Individual Records only"));

    // Flags are signed; long comments and pictures are kept whole.
    const QString longComment = QString(70000, QLatin1Char('x')) + QStringLiteral("¬[1;2;]¬");
    // Both values exceed the 65,535 bytes that plain TEXT and BLOB columns hold: the comment takes
    // 70,010 bytes in UTF-8 and the picture 3,145,728. The marks at the comment's end show whether
    // its tail has survived.
    const QByteArray picture(3 * 1024 * 1024, '\x7f');
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO Pedigrees (PedigreeID, UserPedigreeID, Comments, "
                             "isLocked) VALUES (?, ?, ?, ?)"));
    for (const QVariant &v :
         {QVariant(7), QVariant(QStringLiteral("100")), QVariant(longComment), QVariant(-1)})
        q.addBindValue(v);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    q.prepare(QStringLiteral(
        "INSERT INTO pedigreeSnapshots (pedigreeSnapshotID, pedigreeID, EMF) VALUES (1, 7, ?)"));
    q.addBindValue(picture);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    EXPECT_EQ(
        declaredTextWidth(db, QStringLiteral("SymbolMeanings"), QStringLiteral("SymbolMeaning")),
        50);
    // A column without a declared limit reports -1, so a caller must not take the result as a
    // length before checking for that.
    EXPECT_EQ(declaredTextWidth(db, QStringLiteral("Pedigrees"), QStringLiteral("Comments")), -1);
    // An unsigned column would refuse the -1 or store 0 in its place, depending on the server's
    // SQL mode.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT isLocked FROM Pedigrees")).toInt(), -1);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT Comments FROM Pedigrees")).toString(), longComment);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT EMF FROM pedigreeSnapshots")).toByteArray(),
              picture);
    // Key 8 is free, but the number 100 already belongs to pedigree 7, so the refusal rests on
    // UserPedigreeID having to be unique.
    EXPECT_FALSE(q.exec(
        QStringLiteral("INSERT INTO Pedigrees (PedigreeID, UserPedigreeID) VALUES (8, '100')")));
}

TEST(MariaDbSchema, fixtureFamiliesLoadAndCoverWhatTheLoaderReads)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    TOwnDatabase own(server, QStringLiteral("lineacor_schema_fixtures"));
    ASSERT_TRUE(own.isOpen());
    QSqlDatabase db = own.db();
    ASSERT_TRUE(createSchema(db, eSchemaDatabase::sdPedigree));
    QString error;
    ASSERT_TRUE(fixtures::loadFixtureFamilies(db, &error)) << error.toStdString();
    EXPECT_EQ(joined(fixtures::uncoveredColumns(db)), QString());
    // IDNum is text and sorts character by character, which puts 10, 11 and 12 before 2. The cast
    // in the next check sorts the same numbers by value, so 20 moves to the end.
    EXPECT_EQ(fixtures::showcaseNumbers(db, QStringLiteral("IDNum")),
              QStringLiteral("1,10,11,12,2,20,3"));
    EXPECT_EQ(
        fixtures::showcaseNumbers(db, QStringLiteral("CAST(Individuals.IDNum AS SIGNED INTEGER)")),
        QStringLiteral("1,2,3,10,11,12,20"));
    // The comment's marks survive the round trip.
    EXPECT_TRUE(scalar(db, QStringLiteral("SELECT Comments FROM Pedigrees WHERE PedigreeID = 1001"))
                    .toString()
                    .startsWith(QStringLiteral("\u00ac\u00a7Taken")));
}

// A database made before the partners' indexes were defined gets them when it is opened; its
// columns stay as they were, and a second opening changes nothing.
TEST(MariaDbSchema, anOpeningAddsTheIndexesADatabaseLacks)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    TOwnDatabase own(server, QStringLiteral("lineacor_schema_indexes"));
    ASSERT_TRUE(own.isOpen());
    QSqlDatabase db = own.db();
    ASSERT_TRUE(createSchema(db, eSchemaDatabase::sdPedigree));
    // Asks the server again at each call, over the test's own connection, and so sees the indexes
    // that the data module's connection has added.
    const auto partnerIndexes = [&db] {
        return schemacheck::indexedColumns(
            db, QStringLiteral("Relationships"), false, QStringLiteral("Spouse"));
    };
    const QStringList both{QStringLiteral("Spouse1"), QStringLiteral("Spouse2")};
    // Checked before the drop, so that the empty list further down shows the indexes gone and not
    // a helper that finds nothing.
    EXPECT_EQ(partnerIndexes(), both);
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("DROP INDEX ix_Relationships_Spouse1 ON Relationships")));
        ASSERT_TRUE(q.exec(QStringLiteral("DROP INDEX ix_Relationships_Spouse2 ON Relationships")));
    }
    ASSERT_TRUE(partnerIndexes().isEmpty());
    // Read while the indexes are missing and compared after both openings, since adding an index
    // must leave the column types alone.
    const auto types = schemacheck::readTypes(db, QStringLiteral("Relationships"), false);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TFreshInstance<TDBConnections> connections;
    TFreshInstance<TManifestations> key;
    const QString cst = dir.filePath(QStringLiteral("Stirpex.cst"));
    // openNamedConnection finds the server through the shared connections object, so the test puts
    // a fresh one in place and points it at a file in its own temporary folder. The file has to be
    // written before the first opening.
    DBConnections().cstFile = cst;
    ASSERT_TRUE(writeMariaDbConnectionsFile(cst, own.server()));
    // The first pass has to add the indexes. The second meets them already there and must report
    // no error, which creating an index of the same name again would cause. Each pass has its own
    // data module, so both are complete openings.
    for (int opening = 0; opening < 2; ++opening) {
        TPedigreeDataModule dm;
        ASSERT_TRUE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
        EXPECT_TRUE(dm.PedigreeDBConnection.connection().errors().isEmpty());
        EXPECT_EQ(partnerIndexes(), both) << opening;
    }
    EXPECT_EQ(schemacheck::readTypes(db, QStringLiteral("Relationships"), false), types);
    EXPECT_EQ(
        joined(schemacheck::schemaDifferences(db, eSchemaDatabase::sdPedigree, kNewVersion, true)),
        QString());
}

// A server installation whose test kinds were never written gets the four kinds at opening, and
// the data module lists them; one with kinds of its own keeps them as they are.
TEST(MariaDbSchema, anOpeningFillsAnEmptyListOfTestKindsOnly)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    TOwnDatabase own(server, QStringLiteral("lineacor_schema_test_kinds"));
    ASSERT_TRUE(own.isOpen());
    QSqlDatabase db = own.db();
    ASSERT_TRUE(createSchema(db, eSchemaDatabase::sdPedigree));
    const auto kindRows = [&db] {
        QStringList found;
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT CONCAT(TestKindID, '|', TestDescription) FROM "
                                          "TestKinds ORDER BY TestKindID")));
        while (q.next())
            found << q.value(0).toString();
        return found;
    };
    const QStringList listed{QStringLiteral("Positive or negative"),
                             QStringLiteral("Numeric value"),
                             QStringLiteral("Described outcome"),
                             QStringLiteral("Other positive or negative")};
    // Kind numbers start at 1 while the list starts at 0, so listed[0] is expected as 1|Positive
    // or negative and listed[3] as number 4.
    QStringList seeded;
    for (int kind = 0; kind < listed.size(); ++kind)
        seeded << QString::number(kind + 1) + QLatin1Char('|') + listed[kind];
    EXPECT_EQ(kindRows(), seeded) << "a new database";
    // Only the rows go and the table stays, so the kinds that come back cannot be a by-product of
    // making a missing table.
    ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("DELETE FROM TestKinds")));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TFreshInstance<TDBConnections> connections;
    TFreshInstance<TManifestations> key;
    const QString cst = dir.filePath(QStringLiteral("Stirpex.cst"));
    DBConnections().cstFile = cst;
    ASSERT_TRUE(writeMariaDbConnectionsFile(cst, own.server()));
    // The data module lives only as long as the call, which makes each call one complete opening.
    // A failed ASSERT_TRUE leaves the lambda only, and the caller goes on to its next check.
    const auto openOnce = [](const QStringList &expectedList) {
        TPedigreeDataModule dm;
        ASSERT_TRUE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
        EXPECT_TRUE(dm.PedigreeDBConnection.connection().errors().isEmpty());
        EXPECT_EQ(dm.TestKinds, expectedList);
    };
    // The first pass fills the empty list; the second finds four rows and must leave them alone
    // rather than add them again.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        openOnce(listed);
        EXPECT_EQ(kindRows(), seeded);
    }
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM TestKinds")));
        // A single row is enough to count as a list of the installation's own. Numbers 1 to 4 are
        // free, yet the standard kinds must not be added beside it.
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO TestKinds VALUES (7, 'Karyotype')")));
    }
    openOnce({QStringLiteral("Karyotype")});
    EXPECT_EQ(kindRows(), QStringList{QStringLiteral("7|Karyotype")});
}

// A server database older than 1.35 is raised by the version check to the
// description's columns; then it differs from a new one only in column order.
TEST(MariaDbSchema, versionCheckRaisesAnOlderDatabase)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    TOwnDatabase own(server, QStringLiteral("lineacor_schema_upgrade"));
    ASSERT_TRUE(own.isOpen());
    {
        QSqlQuery q(own.db());
        // The statements are asked for as of version 1.34, so the tables match the version row
        // that is inserted by hand after them; createSchema would build the newest form instead.
        for (const QString &sql : createStatements(
                 TMariaDbDialect(), eSchemaDatabase::sdPedigree, QStringLiteral("1.34")))
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
        ASSERT_TRUE(
            q.exec(QStringLiteral("INSERT INTO DatabaseInformation (DBVersion) VALUES ('1.34')")));
    }
    // The version is held twice, in these settings and in the DatabaseInformation row. Both start
    // at 1.34 and both must end at 1.35. The settings are declared before the scoped instance that
    // refers to them, so they outlive it.
    TViewAttributes settings(nullptr);
    const TScopedInstance<TViewAttributes> settingsInPlace(settings);
    settings.setDBVersion(QStringLiteral("1.34"));
    {
        TPedigreeDataModule dm;
        dm.PedigreeDBConnection.setConnectionString(mariaDbConnectionString(own.server()));
        ASSERT_TRUE(dm.PedigreeDBConnection.Open());
        // The connection string is set directly here rather than through openNamedConnection, so
        // the test states the server type itself before the version check runs.
        dm.pedigreeDBType = dbtMySql;
        dm.CheckDBVersions();
        EXPECT_TRUE(scriptedPresenter().messages.empty());
        const QSqlDatabase db = dm.PedigreeDBConnection.database();
        // The number stops at 1.35, below the 1.42 of a new database, yet the columns are compared
        // with the newest description and must match it apart from their order.
        EXPECT_EQ(
            scalar(db, QStringLiteral("SELECT DBVersion FROM DatabaseInformation")).toString(),
            QStringLiteral("1.35"));
        EXPECT_EQ(joined(schemacheck::schemaDifferences(
                      db, eSchemaDatabase::sdPedigree, kNewVersion, false)),
                  QString());
    }
    EXPECT_EQ(settings.DBVersion(), QStringLiteral("1.35"));
}

} // namespace
