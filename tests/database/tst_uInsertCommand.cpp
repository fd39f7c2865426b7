/*
 * Checks the builder that collects fields and values for an INSERT, and the rules for what may
 * stand directly in the statement's text. Values are either bound as parameters or written inline;
 * names and inline values are checked, and a refused one stops the statement before it reaches the
 * runner. The builder keeps its state between calls: an insert empties the parameters only, and
 * resetStrings starts afresh. The fixture runs each statement on a real file and records what was
 * sent, so a test can compare the text, the bound values and the stored row.
 */
#include "database/uInsertCommand.h"
#include "database/uPedigreeDataModule.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

// The text after the slash in each test's name. GoogleTest accepts only letters, digits and
// underscores here, and the names must be unique.
auto caseName = [](const auto &info) { return std::string(info.param.name); };

// ---- INSERT builder ----

class InsertBuilder : public ::testing::Test
{
protected:
    // Makes the file through a temporary connection, then opens it the way the program does, by a
    // connection string. The ASSERT macros work here because SetUp returns void, and a failure in
    // it keeps the test body from running.
    void SetUp() override
    {
        const QString file = fDir.filePath(q("Insert.mdb"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(q("QSQLITE"), kMaker);
            db.setDatabaseName(file);
            ASSERT_TRUE(db.open());
            QSqlQuery create(db);
            ASSERT_TRUE(create.exec(q("CREATE TABLE T (A TEXT, B TEXT, C INTEGER, D TEXT)")));
            // W has the twelve columns c0 to c11, enough to give parameters with two-digit
            // numbers.
            QString wide = q("CREATE TABLE W (");
            for (int i = 0; i < 12; ++i)
                wide += (i ? q(", c") : q("c")) + QString::number(i) + q(" TEXT");
            ASSERT_TRUE(create.exec(wide + q(")")));
            db.close();
        }
        QSqlDatabase::removeDatabase(kMaker);
        fConnection.setConnectionString(q("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file);
        ASSERT_TRUE(fConnection.Open());
        fDb = fConnection.database();
        fCommand.resetStrings();
    }
    // Returns -1 when the count itself fails, so that a broken query cannot pass for an empty
    // table.
    int rowsIn(const char *table)
    {
        QSqlQuery count(fDb);
        if (!count.exec(q("SELECT COUNT(*) FROM ") + q(table)) || !count.next())
            return -1;
        return count.value(0).toInt();
    }
    /** Runs the builder's statement, recording what reached the runner. */
    TStatementResult insertInto(const char *table)
    {
        // Active for this one insert only. fRan collects the statements of all inserts in a test,
        // while fBound keeps just the values of the last. Returning true lets the statement go on
        // to the database.
        const TFreshInstance<TStatementRecorder> recording(
            [this](const QString &sql, const QVariantList &values) {
                fRan << sql;
                fBound = values;
                return true;
            });
        return fCommand.InsertCommand(q(table), fConnection);
    }

    const QString kMaker = q("insertBuilderMaker");
    // Declared before the connection and therefore destroyed after it, so the folder is still
    // there while the connection exists.
    QTemporaryDir fDir;
    TDataConnection fConnection{q("insertBuilderTest")};
    QSqlDatabase fDb;
    TDBCommand fCommand;
    QStringList fRan;
    QVariantList fBound;
};

// The third argument decides how a value travels: true binds it and puts a placeholder in the
// text, false writes it into the text as it is. That is why 'x' brings its own quotes and O'Neill
// does not.
TEST_F(InsertBuilder, writesInlineValuesAndBindsTheRest)
{
    fCommand.addStrings(q("A"), q("'x'"), false, false);
    fCommand.addStrings(q("B"), q("O'Neill"), true, true);
    fCommand.addStrings(q("C"), q("42"), false, false);
    EXPECT_EQ(fCommand.fieldStr(), q("A, B, C"));
    EXPECT_EQ(fCommand.valueStr(), q("'x', :param0, 42"));
    // The apostrophe the user typed is kept: the value is bound, never spliced.
    EXPECT_EQ(fCommand.parameters(), QStringList{q("O'Neill")});

    const TStatementResult insert = insertInto("T");
    ASSERT_TRUE(insert.ok()) << fCommand.errorString().toStdString();
    EXPECT_EQ(fRan, QStringList{q("INSERT INTO T (A, B, C) VALUES ('x', :param0, 42);")});
    EXPECT_EQ(fBound, QVariantList{q("O'Neill")});

    QSqlQuery read(fDb);
    ASSERT_TRUE(read.exec(q("SELECT A, B, C, D FROM T")) && read.next());
    EXPECT_EQ(read.value(0).toString(), q("x"));
    EXPECT_EQ(read.value(1).toString(), q("O'Neill"));
    EXPECT_EQ(read.value(2).toInt(), 42);
    // D was never added, so the statement does not mention it and the database leaves it null.
    EXPECT_TRUE(read.value(3).isNull());
}

// Twelve values give :param0 to :param11, and ":param1" is the beginning of two longer names. Each
// column must still receive the value with its own number.
TEST_F(InsertBuilder, parametersKeepTheirOrderPastTen)
{
    // ":param1" and ":param10" must not be confused.
    for (int i = 0; i < 12; ++i)
        fCommand.addStrings(q("c") + QString::number(i), q("v") + QString::number(i), true, false);
    const TStatementResult insert = insertInto("W");
    ASSERT_TRUE(insert.ok()) << insert.error.text().toStdString();

    QSqlQuery read(fDb);
    ASSERT_TRUE(read.exec(q("SELECT * FROM W")) && read.next());
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(read.value(i).toString(), q("v") + QString::number(i)) << "column " << i;
}

TEST_F(InsertBuilder, emptyValuesLeaveTheirColumnOut)
{
    fCommand.addStrings(q("A"), q("a"), true, false);
    fCommand.addStrings(q("B"), QString(), true, false);
    fCommand.addStrings(q("C"), QString(), false, false);
    fCommand.addStrings(q("D"), q("d"), true, false);
    EXPECT_EQ(fCommand.fieldStr(), q("A, D"));
    // Placeholders are numbered by the values kept and not by the calls made: D is the fourth call
    // but gets :param1.
    EXPECT_EQ(fCommand.valueStr(), q(":param0, :param1"));

    ASSERT_TRUE(insertInto("T").ok());
    QSqlQuery read(fDb);
    ASSERT_TRUE(read.exec(q("SELECT A, B, D FROM T")) && read.next());
    EXPECT_EQ(read.value(0).toString(), q("a"));
    EXPECT_TRUE(read.value(1).isNull());
    EXPECT_EQ(read.value(2).toString(), q("d"));
}

// Shows which state survives an insert. A caller that reuses the builder has to call resetStrings,
// or the old fields return without their values.
TEST_F(InsertBuilder, insertEmptiesOnlyTheParameters)
{
    fCommand.addStrings(q("A"), q("a"), true, false);
    ASSERT_TRUE(insertInto("T").ok());
    EXPECT_TRUE(fCommand.parameters().isEmpty());
    EXPECT_EQ(fCommand.fieldStr(), q("A"));

    // Without resetStrings the next statement carries the former fields along.
    fCommand.addStrings(q("C"), q("7"), false, false);
    EXPECT_EQ(fCommand.fieldStr(), q("A, C"));
    EXPECT_EQ(fCommand.valueStr(), q(":param0, 7"));
    fCommand.resetStrings();
    EXPECT_TRUE(fCommand.fieldStr().isEmpty());
    EXPECT_TRUE(fCommand.valueStr().isEmpty());
}

// An inline value that is more than a number or one literal blocks the whole statement, including
// the harmless field added before it.
TEST_F(InsertBuilder, refusedInjectionRunsNothing)
{
    fCommand.addStrings(q("A"), q("a"), true, false);
    fCommand.addStrings(q("C"), q("1); DROP TABLE T; --"), false, false);
    const TStatementResult insert = insertInto("T");
    EXPECT_FALSE(insert.ok());
    EXPECT_TRUE(fCommand.errorString().contains(q("DROP TABLE")));
    EXPECT_TRUE(fCommand.parameters().isEmpty());
    // The empty record shows that the statement was stopped before it ran and was not merely
    // rejected by the database.
    EXPECT_TRUE(fRan.isEmpty()) << "nothing reaches the runner";
    EXPECT_EQ(rowsIn("T"), 0);
    // Kept for the error report, as a failing statement's error is.
    ASSERT_FALSE(fConnection.connection().errors().isEmpty());
    EXPECT_TRUE(fConnection.connection().errors().front().description.contains(q("DROP TABLE")));

    // The refusal holds until the builder is reset.
    EXPECT_FALSE(insertInto("T").ok());
    EXPECT_FALSE(fCommand.statement(q("T")).has_value());
    fCommand.resetStrings();
    fCommand.addStrings(q("A"), q("a"), true, false);
    EXPECT_TRUE(insertInto("T").ok());
    EXPECT_EQ(rowsIn("T"), 1);
}

// Table and column names cannot be bound as parameters and become part of the text, so both are
// held to the form of an identifier. The first half tries a bad table name, the second a bad
// column name.
TEST_F(InsertBuilder, namesMustBeIdentifiers)
{
    fCommand.addStrings(q("A"), q("a"), true, false);
    EXPECT_FALSE(insertInto("T (A) VALUES ('z'); --").ok());
    EXPECT_EQ(rowsIn("T"), 0);

    fCommand.resetStrings();
    fCommand.addStrings(q("A) VALUES ('z'); --"), q("a"), true, false);
    EXPECT_FALSE(insertInto("T").ok());
    EXPECT_EQ(rowsIn("T"), 0);
}

struct InlineCase
{
    const char *name;
    const char *value;
    bool accepted;
};

// GoogleTest finds this overload by the argument's type and prints the case's name instead of the
// raw bytes of the struct.
void PrintTo(const InlineCase &c, std::ostream *os)
{
    *os << c.name;
}

// A literal must end exactly where the value ends. In 'O''Neill' the doubled apostrophe is part of
// the content, so the literal is whole; in 'x', 'y' the first one closes early and more text
// follows.
const InlineCase kInline[] = {
    {"integer", "12", true},
    {"negative", "-1", true},
    {"decimal", "1.5", true},
    {"quotedText", "'x'", true},
    {"doubledApostrophe", "'O''Neill'", true},
    {"emptyLiteral", "''", true},
    {"bareApostrophe", "O'Neill", false},
    {"unquotedWord", "abc", false},
    {"literalThenMore", "'x', 'y'", false},
    {"closedEarly", "'x'); DROP TABLE T; --'", false},
    {"numberThenCondition", "1 OR 1=1", false},
    {"commentAfterNumber", "1--", false},
    // An engine that reads a backslash as an escape would end these literals elsewhere.
    {"backslashBeforeClosingQuote", "'x\\'", false},
    {"backslashInside", "'a\\b'", false},
    {"backslashAlone", "'\\'", false},
};

class InlineValue : public ::testing::TestWithParam<InlineCase>
{
};

TEST_P(InlineValue, onlyNumbersAndOneCompleteLiteral)
{
    EXPECT_EQ(isSqlInlineValue(q(GetParam().value)), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(Values, InlineValue, ::testing::ValuesIn(kInline), caseName);

// Callers of dbCommand() share one object and so also its state: fields left in it stay for the
// next caller until resetStrings is called.
TEST(InsertBuilderGlobal, oneSharedInstance)
{
    EXPECT_EQ(&dbCommand(), &dbCommand());
}

} // namespace
