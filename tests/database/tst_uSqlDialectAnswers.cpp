#include "database/uSqlDialect.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// The questions the search wizard, the import of user fields and the SQL files ask each engine,
// so that none of them tells the engines apart itself.
TEST(SqlDialectAnswers, eachEngineAnswersForItsOwnSpelling)
{
    struct Case
    {
        const char *driver;
        TStatementForm form;
        const char *outsideName;      // of My "x"
        const char *outsideColumn;    // of a`b; a column name with "]" stands only on MariaDB
        const char *stated;           // the column reported as "Description:1"
        bool sessionLine;             // a file of statements begins by setting the session
        bool oneWriter;               // a writing transaction holds the whole database
        const char *transactionAsked; // the engine asked whether a transaction is open
    };
    const Case cases[] = {
        {"QSQLITE",
         TStatementForm::SQLite,
         "\"My \"\"x\"\"\"",
         "[a`b]",
         "Description",
         false,
         true,
         ""}, // the handle answers, not a statement
        {"QMYSQL",
         TStatementForm::MariaDb,
         "`My \"x\"`",
         "`a``b`",
         "Description:1",
         true,
         false,
         "SELECT @@in_transaction"},
        {"QODBC",
         TStatementForm::SqlServer,
         "\"My \"\"x\"\"\"",
         "[a`b]",
         "Description:1",
         false,
         false,
         "SELECT @@TRANCOUNT"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.driver);
        const std::unique_ptr<TSqlDialect> dialect = TSqlDialect::forDriver(q(c.driver));
        ASSERT_NE(dialect, nullptr);
        EXPECT_EQ(dialect->statementForm(), c.form);
        EXPECT_EQ(dialect->quotedOutsideName(q("My \"x\"")), q(c.outsideName));
        EXPECT_EQ(dialect->quotedOutsideColumn(q("a`b")), q(c.outsideColumn));
        EXPECT_EQ(dialect->quotedOutsideColumn(q("a]b")).isEmpty(),
                  c.form != TStatementForm::MariaDb);
        EXPECT_EQ(dialect->statedColumnName(q("Description:1")), q(c.stated));
        EXPECT_EQ(dialect->writesOneAtATime(), c.oneWriter);
        EXPECT_EQ(dialect->transactionOpenStatement(), q(c.transactionAsked));
        const QStringList session = dialect->scriptSessionStatements();
        EXPECT_EQ(!session.isEmpty(), c.sessionLine);
        for (const QString &statement : session)
            EXPECT_TRUE(statement.contains(q("NO_BACKSLASH_ESCAPES"))) << statement.toStdString();
    }
}
