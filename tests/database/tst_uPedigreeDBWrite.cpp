/*
 * Runs the write side of a pedigree source against a live database and compares both the SQL text
 * it makes and the rows it stores. Tests reach the source through fSource and its connection
 * through fModule, write to Ethnicities and read back with scalar. An update is built in order:
 * beginUpdate, addUpdateStrings per column, trimUpdateComma, then runUpdate with the WHERE clause.
 * Nested transactions share the connection's one transaction, and the outermost decides what is
 * stored. The closing suite needs no database and checks the text of numbers and dates.
 */
#include "TSQLiteSource.h"
#include "database/uConnectionTransaction.h"

#include <QLocale>

namespace {

class PedigreeDBWrite : public TSQLiteSourceTest
{
};

// The value at index N of the list replaces :paramN, and question marks take values by position.
// In the third case the first value is itself a question mark; once written as '?' it is not
// scanned again, so the second marker still gets true.
TEST_F(PedigreeDBWrite, statementTextWritesEachValueAsALiteralOfTheDialect)
{
    // Holds the default locale so it can be put back. German writes 2.5 as 2,5, and that comma
    // would split one SQL value into two.
    const QLocale former;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Case
    {
        const char *sql;
        QVariantList values;
        const char *expected;
    };
    // Expected forms: a quote inside text is doubled, true is written as -1, and a byte array
    // becomes a hex literal, so the two bytes 01 and ff give X'01ff'.
    const Case cases[] = {
        {"UPDATE t SET a=:param0, b=:param1 WHERE c=:param2;",
         {QStringLiteral("O'Brien"), 2.5, 7},
         "UPDATE t SET a='O''Brien', b=2.5 WHERE c=7;"},
        // Markers inside quoted text stay; a null value is NULL; ":param10" is not ":param1".
        {"INSERT INTO t VALUES (':param0', :param0, :param1, ?)",
         {QVariant(), QStringLiteral("x")},
         "INSERT INTO t VALUES (':param0', NULL, 'x', NULL)"},
        {"SELECT ? , ?", {QStringLiteral("?"), true}, "SELECT '?' , -1"},
        {"UPDATE t SET b=:param0", {QByteArray("\x01\xff", 2)}, "UPDATE t SET b=X'01ff'"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fSource->statementText(QString::fromUtf8(c.sql), c.values),
                  QString::fromUtf8(c.expected))
            << c.sql;
    // The default locale is process-wide; left German, it would reach the tests that run after
    // this one.
    QLocale::setDefault(former);
}

TEST_F(PedigreeDBWrite, writeStatementRunsCollectsAndReportsFailures)
{
    QStringList seen;
    // The recorder is called with each statement before it runs and can refuse it by returning
    // false. It is in place for the rest of this test.
    const TFreshInstance<TStatementRecorder> recording(
        [&](const QString &sql, const QVariantList &) {
            seen << sql;
            return !sql.contains(QLatin1String("'refuse'"));
        });
    const QString insert =
        QStringLiteral("INSERT INTO Ethnicities (EthnicitiesID, EthnicityDescription) "
                       "VALUES (:param0, :param1);");
    // The result 1 is the number of rows written. The text carries a backslash and quotes, to show
    // that a bound value arrives unchanged.
    EXPECT_EQ(fSource->writeStatement(insert, {90001, QStringLiteral("a\\b 'c'")}), 1);
    // The same text again reuses the prepared statement.
    EXPECT_EQ(fSource->writeStatement(insert, {90002, QStringLiteral("d")}), 1);
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT EthnicityDescription FROM Ethnicities WHERE EthnicitiesID=90001"))
                  .toString(),
              QStringLiteral("a\\b 'c'"));

    // Given a list, writeStatement appends the finished statement text to it, runs nothing and
    // answers -1.
    QStringList list;
    EXPECT_EQ(fSource->writeStatement(insert, {90003, QStringLiteral("e")}, &list), -1);
    EXPECT_EQ(
        list,
        QStringList{QStringLiteral(
            "INSERT INTO Ethnicities (EthnicitiesID, EthnicityDescription) VALUES (90003, 'e');")});
    // A query without a row gives an invalid QVariant, which proves that 90003 was collected but
    // not stored.
    EXPECT_FALSE(
        scalar(QStringLiteral("SELECT 1 FROM Ethnicities WHERE EthnicitiesID=90003")).isValid());

    // A refused statement and a failing one are reported once each and thrown.
    ui().answerMessage(mrOk);
    ui().answerMessage(mrOk);
    // The text contains 'refuse', so the recorder returns false and the statement ends in an
    // exception.
    EXPECT_THROW(fSource->writeStatement(QStringLiteral("DELETE FROM Ethnicities WHERE "
                                                        "EthnicityDescription='refuse';")),
                 TDatabaseError);
    // Key 90001 was stored above, so this time the database itself rejects the insert.
    EXPECT_THROW(fSource->writeStatement(insert, {90001, QStringLiteral("duplicate key")}),
                 TDatabaseError);
    EXPECT_EQ(ui().messages.size(), 2);

    // After the connection was reopened the statement is prepared again and still runs.
    fModule->PedigreeDBConnection.Close();
    ASSERT_TRUE(fModule->PedigreeDBConnection.Open());
    EXPECT_EQ(fSource->writeStatement(insert, {90004, QStringLiteral("f")}), 1);
    // The five are 90001, 90002, the refused DELETE, the duplicate 90001 and 90004. The collected
    // 90003 never reached the recorder.
    EXPECT_EQ(seen.size(), 5);
}

TEST_F(PedigreeDBWrite, theUpdateBuilderBindsTextsAndAddsNothingForAReader)
{
    fSource->beginUpdate(QStringLiteral("UPDATE Ethnicities SET "));
    // With false the argument is a text value: a non-empty one is bound as a parameter, an empty
    // one is written in place as ''. With true it is SQL and goes in unquoted, as NULL does below.
    fSource->addUpdateStrings(
        QStringLiteral("EthnicityDescription"), QStringLiteral("it's"), false);
    fSource->addUpdateStrings(QStringLiteral("Provenance"), QString(), false);
    fSource->addUpdateStrings(QStringLiteral("ExternalCode"), QStringLiteral("NULL"), true);
    // Takes off the comma left after the last column, which would otherwise stand before WHERE.
    fSource->trimUpdateComma();
    EXPECT_EQ(fSource->updateCommandText(),
              QStringLiteral("UPDATE Ethnicities SET EthnicityDescription=:param0, Provenance='', "
                             "ExternalCode=NULL"));
    // One bound text for three columns, since neither the empty text nor the raw NULL takes a
    // parameter number.
    EXPECT_EQ(fSource->fUpdateStrings, QStringList{QStringLiteral("it's")});
    QStringList list;
    fSource->runUpdate(QStringLiteral(" WHERE EthnicitiesID=3;"), &list);
    EXPECT_EQ(list.value(0),
              QStringLiteral("UPDATE Ethnicities SET EthnicityDescription='it''s', Provenance='', "
                             "ExternalCode=NULL WHERE EthnicitiesID=3;"));

    // From here the source counts as a reader: adding a column leaves the count at 0, and
    // runUpdate answers 0 without throwing.
    logOnReadOnly();
    fSource->beginUpdate(QStringLiteral("UPDATE Ethnicities SET "));
    fSource->addUpdateStrings(QStringLiteral("EthnicityDescription"), QStringLiteral("x"), false);
    EXPECT_EQ(fSource->fNumStringsAdded, 0);
    EXPECT_EQ(fSource->runUpdate(QStringLiteral(" WHERE EthnicitiesID=3;")), 0);
}

TEST_F(PedigreeDBWrite, aWriterTransactionJoinsAnOpenOneAndRollsBackOnlyItsOwn)
{
    const QString insert =
        QStringLiteral("INSERT INTO Ethnicities (EthnicitiesID, EthnicityDescription) "
                       "VALUES (:param0, 'x');");
    {
        // No transaction is open yet, so this one begins its own, and its destructor rolls back
        // because commit is not called.
        TWriteTransaction transaction(*fSource);
        EXPECT_TRUE(transaction.began());
        fSource->writeStatement(insert, {91001});
    } // not committed: gone
    EXPECT_FALSE(
        scalar(QStringLiteral("SELECT 1 FROM Ethnicities WHERE EthnicitiesID=91001")).isValid());

    TWriteTransaction outer(*fSource);
    {
        // Joins the outer transaction, so began is false. Leaving the block without a commit does
        // not spoil the outer one, and row 91002 is stored by the outer commit.
        TWriteTransaction inner(*fSource);
        EXPECT_FALSE(inner.began());
        fSource->writeStatement(insert, {91002});
    } // the inner one leaves the outer's work alone
    EXPECT_TRUE(outer.commit());
    EXPECT_TRUE(
        scalar(QStringLiteral("SELECT 1 FROM Ethnicities WHERE EthnicitiesID=91002")).isValid());
}

// A transaction of a list (the tests a family brings) begun inside a store joins the store's:
// only the store's commit commits, and a part rolled back has the whole store fail. A writer
// inside a list's transaction joins it too.
TEST_F(PedigreeDBWrite, aConnectionTransactionInsideAStoreJoinsItAndItsFailureFailsTheStore)
{
    const QString insert =
        QStringLiteral("INSERT INTO Ethnicities (EthnicitiesID, EthnicityDescription) "
                       "VALUES (:param0, 'x');");
    // Reads through the same connection, so it is called after the outer transaction has ended;
    // before that it would also see uncommitted rows.
    const auto stored = [this](int id) {
        return scalar(QStringLiteral("SELECT 1 FROM Ethnicities WHERE EthnicitiesID=%1").arg(id))
            .isValid();
    };
    TDataConnection &connection = fModule->PedigreeDBConnection;
    struct TCase
    {
        const char *name;
        bool innerCommits;
        bool writerOutside; // the store is a writer's; else the list's own, with a writer inside
    };
    const TCase cases[] = {{"inner part committed", true, true},
                           {"inner part rolled back", false, true},
                           {"a writer inside a list's transaction", true, false}};
    // Every case takes two new keys, 91101 and 91102 for the first, so rows stored by one case
    // cannot collide with those of the next.
    int id = 91100;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        const int outerRow = ++id;
        const int innerRow = ++id;
        bool committed = false;
        if (c.writerOutside) {
            TWriteTransaction outer(*fSource);
            ASSERT_TRUE(outer.began());
            fSource->writeStatement(insert, {outerRow});
            {
                TConnectionTransaction inner(connection);
                EXPECT_TRUE(connection.transactionOpen());
                ASSERT_TRUE(connection.run(insert, {innerRow}).ok());
                // Without this commit the inner destructor marks its part as rolled back, and the
                // outer commit further down must then fail.
                if (c.innerCommits) {
                    EXPECT_TRUE(inner.commit());
                }
            }
            EXPECT_TRUE(connection.transactionOpen()) << "the inner end ends nothing";
            committed = outer.commit();
        } else {
            TConnectionTransaction outer(connection);
            connection.run(insert, {outerRow});
            {
                TWriteTransaction inner(*fSource);
                EXPECT_FALSE(inner.began());
                fSource->writeStatement(insert, {innerRow});
                if (c.innerCommits) {
                    EXPECT_TRUE(inner.commit());
                }
            }
            committed = outer.commit();
        }
        // Empties the error list, so that nothing noted during this case is carried into the next.
        connection.connection().clearErrors();
        EXPECT_FALSE(connection.transactionOpen());
        // One flag predicts all three results. In the second case it is false, so even row 91103,
        // written by the outer transaction itself, must be gone.
        EXPECT_EQ(committed, c.innerCommits);
        EXPECT_EQ(stored(outerRow), c.innerCommits);
        EXPECT_EQ(stored(innerRow), c.innerCommits);
    }
}

TEST(PedigreeDBWriteTexts, datesAndNumbersKeepOneFormWhateverTheLocale)
{
    const QLocale former;
    // French uses a decimal comma and groups thousands, so 1234.5 would look quite different if
    // the locale had a say.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(TPedigreeDBSource::dbNumberText(1234.5), QStringLiteral("1234.5"));
    EXPECT_EQ(TPedigreeDBSource::dbNumberText(-0.25), QStringLiteral("-0.25"));
    // 10:30 on 5 March 2024, and a fraction a hair short of a whole second.
    const double day = qDateToDateTime(QDate(2024, 3, 5));
    // The fraction 0.4375 of a day is 10.5 hours, hence 10:30.
    EXPECT_EQ(TPedigreeDBSource::dbDateTimeText(day + 0.4375),
              QStringLiteral("2024-03-05 10:30:00"));
    // A billionth of a day is about 86 microseconds. Cutting off the fraction would give 10:29:59,
    // so the time has to be rounded to the second.
    EXPECT_EQ(TPedigreeDBSource::dbDateTimeText(day + 0.4375 - 1e-9),
              QStringLiteral("2024-03-05 10:30:00"));
    QLocale::setDefault(former);
}

} // namespace
