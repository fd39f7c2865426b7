/*
 * Reads a disease list from a MariaDB table whose names need quoting. The test makes the table on
 * a connection of its own, describes it in different letter case, and hands listFromDatabase a
 * TDataConnection that it has not opened itself; the same connection drops the table at the end.
 */
#include "TMariaDbConnection.h"
#include "TMariaDbServer.h"
#include "database/uExtDiseaseListSource.h"
#include "database/uPedigreeDataModule.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// The server's own names are quoted by its driver, whatever their case in the definition, and
// the other system's name reaches the server as a bound value.
TEST(ExtDiseaseListSourceMariaDb, theListTableIsReadWithItsOwnQuotedNames)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    {
        ASSERT_TRUE(server.open(QStringLiteral("listSetup")));
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("listSetup")));
        for (const char *sql :
             {"DROP TABLE IF EXISTS `Clinic List`",
              "CREATE TABLE `Clinic List` (`Disease Name` VARCHAR(80), `ICD-10` VARCHAR(10), "
              "`Order` VARCHAR(10))",
              "INSERT INTO `Clinic List` VALUES ('Wilson''s disease', 'E83.0', '905'), "
              "('Alport syndrome', NULL, '63')"}) {
            ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << sql;
        }
    }
    // Possible only now that the block has ended the query and the handle that used this
    // connection.
    QSqlDatabase::removeDatabase(QStringLiteral("listSetup"));

    TExtDiseaseListDefinition definition;
    definition.connectionString = mariaDbConnectionString(server);
    // Where the server's table names are case-sensitive, this spelling would not find the table,
    // so the server's own spelling has to be used. Unquoted, icd-10 would read as a subtraction
    // and ORDER as a keyword.
    definition.table = QStringLiteral("clinic list");
    definition.nameField = QStringLiteral("disease name");
    definition.icd10Field = QStringLiteral("icd-10");
    definition.otherNumField = QStringLiteral("ORDER");
    // The apostrophe, backslash and backticks would each upset a statement they were spliced into.
    // The text names no column; it comes back unchanged as the fourth value of both rows.
    definition.otherSysName = QStringLiteral("O'Rare \\ `x`");
    TDataConnection connection(QStringLiteral("extListMariaDb"));
    extdiseaselist::TListData list;
    QString error;
    ASSERT_TRUE(extdiseaselist::listFromDatabase(connection, definition, list, error))
        << error.toStdString();
    EXPECT_EQ(list.fieldNames,
              QStringList({QStringLiteral("Name"),
                           QStringLiteral("ICD10"),
                           QStringLiteral("OtherNum"),
                           QStringLiteral("OtherSys")}));
    // Alport syndrome was inserted second but is expected first, so the rows come ordered by name.
    // Its NULL code is kept as an empty value.
    const QList<QVariantList> expected = {
        {QStringLiteral("Alport syndrome"),
         QVariant(),
         QStringLiteral("63"),
         definition.otherSysName},
        {QStringLiteral("Wilson's disease"),
         QStringLiteral("E83.0"),
         QStringLiteral("905"),
         definition.otherSysName},
    };
    EXPECT_EQ(list.rows, expected);
    ASSERT_TRUE(connection.run(QStringLiteral("DROP TABLE `Clinic List`;")).ok());
}

} // namespace
