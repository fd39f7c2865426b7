/*
 * Starts a MariaDB fixture server and checks over a named Qt connection that it folds table names
 * to lower case.
 */
#include "TMariaDbServer.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

TEST(MariaDbServer, answersOnLoopbackWithCaseFoldedTableNames)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    EXPECT_EQ(server.host, QStringLiteral("127.0.0.1"));
    {
        QString error;
        ASSERT_TRUE(server.open(QStringLiteral("smoke"), &error)) << error.toStdString();
        QSqlQuery query(QSqlDatabase::database(QStringLiteral("smoke")));
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT @@lower_case_table_names")));
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toInt(), 1);
    }
    // Only after the block has destroyed the query and its database handle, since Qt warns about
    // removing a connection still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("smoke"));
}
