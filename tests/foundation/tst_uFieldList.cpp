/*
 * Checks column lookup by name on a field list built from a live SQL query. The fixture fills an
 * in-memory SQLite table and runs one SELECT over it, and its tests build their lists from that
 * query, so column indexes follow the SELECT. Fields stay tied to the query: moving it to another
 * row changes what they return. The last test calls the comparison alone, without a database.
 */
#include "foundation/uFieldList.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// An in-memory table of synthetic people, read through one query.
class FieldList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        {
            // This handle and the setup query end with the block, but the table stays, since an
            // in-memory SQLite database lasts as long as its open connection.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
            db.setDatabaseName(QStringLiteral(":memory:"));
            ASSERT_TRUE(db.open());
            QSqlQuery setup(db);
            ASSERT_TRUE(setup.exec(QStringLiteral(
                "CREATE TABLE Individuals (PedigreeID INTEGER, Surname TEXT, _born TEXT,"
                " zeta INTEGER, Alpha INTEGER, \"[Bracket]\" TEXT)")));
            ASSERT_TRUE(setup.exec(QStringLiteral(
                "INSERT INTO Individuals VALUES (7, 'Testperson', '1950', 1, 10, 'a'),"
                " (8, 'Otherperson', NULL, 2, 20, 'b')")));
        }
        fQuery = std::make_unique<QSqlQuery>(QSqlDatabase::database(kConnection));
        // The order is fixed so that the row with 7 comes first. After exec the query stands
        // before the first row, so a test must call next() before reading values.
        ASSERT_TRUE(fQuery->exec(QStringLiteral("SELECT * FROM Individuals ORDER BY PedigreeID")))
            << fQuery->lastError().text().toStdString();
    }

    void TearDown() override
    {
        // The query has to go before removeDatabase, because Qt warns about a connection that is
        // removed while a query still uses it.
        fQuery.reset();
        QSqlDatabase::database(kConnection).close();
        QSqlDatabase::removeDatabase(kConnection);
    }

    static inline const QString kConnection = QStringLiteral("fieldListTest");
    std::unique_ptr<QSqlQuery> fQuery;
};

TEST_F(FieldList, findsEveryFieldWithoutRegardToCase)
{
    const auto list = createFieldList(*fQuery);
    struct Lookup
    {
        const char *asked;
        int column;
    };
    // "_" (0x5F) sorts between the upper- and lower-case letters by code, so it
    // only stays findable when letters are folded to upper case for sorting and searching.
    for (const Lookup &lookup : {Lookup{"pedigreeid", 0},
                                 Lookup{"PEDIGREEID", 0},
                                 Lookup{"surname", 1},
                                 Lookup{"_BORN", 2},
                                 Lookup{"Zeta", 3},
                                 Lookup{"alpha", 4},
                                 Lookup{"[bracket]", 5}}) {
        const TListedField *field = list->FindField(QString::fromLatin1(lookup.asked));
        ASSERT_NE(field, nullptr) << lookup.asked;
        EXPECT_EQ(field->index(), lookup.column) << lookup.asked;
    }
    // One character too few and one too many: neither a prefix nor a longer name may match.
    EXPECT_EQ(list->FindField(QStringLiteral("PedigreeI")), nullptr);
    EXPECT_EQ(list->FindField(QStringLiteral("PedigreeIDs")), nullptr);
    EXPECT_EQ(list->FindField(QString()), nullptr);
}

TEST_F(FieldList, fieldByNameNamesTheMissingField)
{
    const auto list = createFieldList(*fQuery);
    EXPECT_EQ(list->FieldByName(QStringLiteral("SURNAME")).name(), QStringLiteral("Surname"));
    try {
        list->FieldByName(QStringLiteral("Forename"));
        FAIL() << "no error for a missing field";
    } catch (const EDatabaseError &e) {
        EXPECT_STREQ(e.what(), "Field 'Forename' not found");
    }
}

TEST_F(FieldList, fieldsReadTheRowTheQueryStandsOn)
{
    const auto list = createFieldList(*fQuery);
    const TListedField &id = list->FieldByName(QStringLiteral("pedigreeid"));
    const TListedField &born = list->FieldByName(QStringLiteral("_born"));
    // Both fields were looked up before the first row was reached, and the same references serve
    // both rows.
    ASSERT_TRUE(fQuery->next());
    EXPECT_EQ(id.value().toInt(), 7);
    EXPECT_EQ(born.value().toString(), QStringLiteral("1950"));
    EXPECT_FALSE(born.isNull());
    ASSERT_TRUE(fQuery->next());
    EXPECT_EQ(id.value().toInt(), 8);
    EXPECT_TRUE(born.isNull());
}

TEST(FieldListCompare, foldsAsciiLettersOnly)
{
    EXPECT_EQ(TFieldList::CompareText(QStringLiteral("abc"), QStringLiteral("ABC")), 0);
    // Folded, "AB" is a prefix of "ABC" and sorts first; by plain codes 'a' (0x61) would come
    // after 'A' (0x41).
    EXPECT_LT(TFieldList::CompareText(QStringLiteral("ab"), QStringLiteral("ABC")), 0);
    EXPECT_GT(TFieldList::CompareText(QStringLiteral("_"), QStringLiteral("z")), 0);
    // Letters outside ASCII keep their case: é (E9) and É (C9) differ.
    EXPECT_NE(TFieldList::CompareText(QStringLiteral("\u00e9"), QStringLiteral("\u00c9")), 0);
}

} // namespace
