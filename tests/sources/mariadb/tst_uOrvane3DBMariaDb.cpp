/*
 * Stores rows of user-defined fields through orvane3::storeUserFields and reads the table and its
 * indexes back with plain SQL. The field list is first turned into a table description for the
 * MySQL dialect, and that one description serves both calls: the first makes the table and shows a
 * message, the second only adds a row. The scripted presenter is shared state, so it is reset
 * before and after, and its message count is what tells the two calls apart.
 */
#include "TMariaDbConnection.h"
#include "TMariaDbFixtureDatabase.h"
#include "TScriptedPresenter.h"
#include "database/uSqlDialect.h"
#include "sources/uOrvane3DB.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// The table of the earlier program's user fields on a user database on the loopback server:
// names in backquotes (a backquote in one doubled), the unique index of both keys, values bound.
TEST(Orvane3UserFieldsMariaDb, theTableIsMadeOnceAndTakesItsRowsBound)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    ASSERT_TRUE(makeMariaDbDatabase(server, QStringLiteral("orvane3_user"), {}));
    scriptedPresenter().reset();
    {
        TDataConnection user(QStringLiteral("orvane3-user"));
        user.setConnectionString(mariaDbConnectionString(server));
        ASSERT_TRUE(user.Open());
        // The values of every row below follow this order. The names are chosen for their quoting:
        // one has a space, another both a square bracket and a backquote.
        const std::vector<orvane3::TUserField> fields{
            {1, QStringLiteral("Notes"), QStringLiteral("0")},
            {2, QStringLiteral("Weight kg"), QStringLiteral("1")},
            {3, QStringLiteral("a]b`c"), QStringLiteral("2")},
            {4, QStringLiteral("Smoker"), QStringLiteral("3")},
            {5, QStringLiteral("Grade"), QStringLiteral("4")}};
        const orvane3::TUserFieldTable table = orvane3::userFieldTable(
            QStringLiteral("Old clinic"), fields, TSqlDialect::ofKind(dbtMySql));
        // A field lost from the description ends the test here, before rows of five values are
        // stored against it.
        ASSERT_EQ(table.fields.size(), 5u);

        // The title is checked while the message is being answered.
        scriptedPresenter().answerMessage([](const TMessageRequest &shown) {
            EXPECT_EQ(shown.title, QStringLiteral("Adding Orvane3 family"));
            return int(mrOk);
        });
        // A row is its accession number, its pedigree number and then one value for each field.
        // The first text holds a quote, a backslash and a semicolon, which come back unchanged
        // only if the value is bound and not written into the statement.
        EXPECT_TRUE(orvane3::storeUserFields(
            user,
            table,
            {{7,
              3,
              {QStringLiteral("O'Brien \\ said; DROP TABLE x"), 71.5, 2, 1, QStringLiteral("A")}},
             {8, 3, {QStringLiteral("none"), 60.0, 3, 0, QStringLiteral("B")}}}));
        EXPECT_EQ(scriptedPresenter().messages.size(), 1u);
        // Made already (the server keeps table names in lower case): the next family only adds
        // its rows.
        EXPECT_TRUE(orvane3::storeUserFields(
            user, table, {{9, 4, {QStringLiteral("x"), QVariant(), 1, 0, QStringLiteral("C")}}}));
        // The presenter was not reset between the calls, so a count still at 1 means the second
        // call showed nothing.
        EXPECT_EQ(scriptedPresenter().messages.size(), 1u);

        // Sorted by accession number, the rows come as 7, 8 and 9 whichever call stored them. The
        // backquote inside the third field's name is doubled here as well.
        QSqlQuery rows(user.database());
        ASSERT_TRUE(
            rows.exec(QStringLiteral("SELECT AccessionNo, PedigreeID, `Notes`, `Weight kg`, "
                                     "`a]b``c`, `Smoker`, `Grade` FROM `Old clinic` ORDER "
                                     "BY AccessionNo")));
        ASSERT_TRUE(rows.next());
        EXPECT_EQ(rows.value(0).toInt(), 7);
        EXPECT_EQ(rows.value(1).toInt(), 3);
        EXPECT_EQ(rows.value(2).toString(), QStringLiteral("O'Brien \\ said; DROP TABLE x"));
        EXPECT_DOUBLE_EQ(rows.value(3).toDouble(), 71.5);
        EXPECT_EQ(rows.value(4).toInt(), 2);
        EXPECT_EQ(rows.value(6).toString(), QStringLiteral("A"));
        // Two steps pass over row 8 and stop at row 9, whose weight was given as an empty QVariant
        // and has to be NULL, not 0.
        ASSERT_TRUE(rows.next());
        ASSERT_TRUE(rows.next());
        EXPECT_TRUE(rows.value(3).isNull());
        EXPECT_FALSE(rows.next());

        QSqlQuery indexes(user.database());
        // An index over several columns has one line for each of them in STATISTICS; SEQ_IN_INDEX
        // = 1 keeps one line for each index. The table name is compared in lower case because the
        // server may have changed its case.
        ASSERT_TRUE(indexes.exec(QStringLiteral(
            "SELECT INDEX_NAME, NON_UNIQUE FROM information_schema.STATISTICS WHERE TABLE_SCHEMA "
            "= DATABASE() AND LOWER(TABLE_NAME) = 'old clinic' AND SEQ_IN_INDEX = 1 ORDER BY "
            "INDEX_NAME")));
        QStringList found;
        while (indexes.next())
            found << indexes.value(0).toString() + u' ' + indexes.value(1).toString();
        // The digit at the end is NON_UNIQUE, so 0 marks the unique index and 1 the two that allow
        // duplicates.
        EXPECT_EQ(found,
                  (QStringList{QStringLiteral("idxID_Old clinic 1"),
                               QStringLiteral("idxPed_Old clinic 1"),
                               QStringLiteral("idxPrimary_Old clinic 0")}));
        user.Close();
    }
    scriptedPresenter().reset();
}

} // namespace
