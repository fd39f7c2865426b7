/*
 * Runs the import's look-up against a live MariaDB database: its table is dropped, made again from
 * the statement that reports it missing, then filled and read through separate TDataLookUp
 * objects. Those objects share only the connection and the table, so what the last one finds has
 * come back from the server.
 */
#include "TMariaDbFixtureDatabase.h"
#include "database/uDataLookUp.h"
#include "database/uDatabaseSchema.h"
#include "database/uPedigreeDataModule.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// On the server the table a database lacks is made at opening as on the embedded files, and
// the import's look-up finds texts in any case, letters beyond ASCII included, whatever the
// server's collation would say.
TEST(DataLookUpMariaDb, theTableIsAddedWhenMissingAndTextsAreFoundInAnyCase)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    ASSERT_TRUE(makeFixtureDatabase(server, QStringLiteral("dataLookUp")));
    TMariaDbInstallation installation(server);
    ASSERT_TRUE(installation.ready());
    TDataConnection connection(QStringLiteral("PedigreeDBConnection"));
    connection.setConnectionString(mariaDbConnectionString(server));
    ASSERT_TRUE(connection.Open());
    QSqlQuery setup(connection.database());
    ASSERT_TRUE(setup.exec(QStringLiteral("DROP TABLE DataLookUp")));

    // The drop above leaves one table absent, so one statement is expected. Running it must empty
    // the list, which shows that it makes the very table the check looks for.
    const QStringList missing = missingTableStatements(
        *connection.dialect(), connection.database(), eSchemaDatabase::sdPedigree);
    ASSERT_EQ(missing.size(), 1);
    ASSERT_TRUE(connection.run(missing[0]).ok());
    EXPECT_TRUE(missingTableStatements(
                    *connection.dialect(), connection.database(), eSchemaDatabase::sdPedigree)
                    .isEmpty());

    TDataLookUp lookUp(connection, QStringLiteral("Ethnicities"));
    lookUp.append(QStringLiteral("Écossais"), 5, QStringLiteral("Scots"));
    lookUp.append(QStringLiteral("it's Ålander"), 12, QStringLiteral("Ålander"));
    TDataLookUp other(connection, QStringLiteral("Manifestations"));
    other.append(QStringLiteral("écossais"), 701, QStringLiteral("Zeta syndrome"));

    // Two of the three appended rows are expected, because the Manifestations row belongs to
    // another table name; otherwise écossais could resolve to 701 instead of 5.
    TDataLookUp again(connection, QStringLiteral("Ethnicities"));
    again.read();
    EXPECT_EQ(again.rows().size(), 2u);
    struct Case
    {
        QString text;
        int id;
    };
    // The last case lacks the accent and must not match: case is folded but accents count, even
    // where a server collation treats both spellings as equal.
    const Case cases[] = {{QStringLiteral("ÉCOSSAIS"), 5},
                          {QStringLiteral("IT'S ålander"), 12},
                          {QStringLiteral("ecossais"), -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const TDataLookUp::TRow *row = again.find(c.text);
        // find gives a null pointer when no text matches, and -1 stands for that here.
        EXPECT_EQ(row ? row->ValueID : -1, c.id);
    }
    EXPECT_EQ(tableRows(connection,
                        "SELECT InputValue, ValueID, TableValue, TableName FROM DataLookUp "
                        "WHERE ValueID = 12"),
              (QStringList{QStringLiteral("it's Ålander|12|Ålander|Ethnicities")}));
}

} // namespace
