/*
 * Compares the description of DataLookUp with a literal column list, then closes and opens a live
 * SQLite connection to see the table made when absent and left alone when present. The opening
 * test works through its states in order on one connection: plain SQL sets a state,
 * missingTableStatements tells what is due, and openNamedConnection is expected to carry it out.
 */
#include "TSQLiteSource.h"
#include "database/uDataLookUp.h"
#include "database/uDatabaseSchema.h"
#include "database/uSqlDialect.h"

#include <QSqlRecord>

#include <gtest/gtest.h>

// The import's mapping table: its columns in new databases, and the table a database made
// before it gets at opening.

TEST(DataLookUpSchema, newDatabasesHaveTheTableWithItsColumnsInOrder)
{
    const TTableDef *table = schemaTable(QStringLiteral("DataLookUp"));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->database, eSchemaDatabase::sdPedigree);
    struct Column
    {
        const char *name;
        eColumnType type;
        int width;
    };
    const Column expected[] = {{"InputValue", eColumnType::ctText, 255},
                               {"ValueID", eColumnType::ctInteger, 0},
                               {"TableValue", eColumnType::ctText, 255},
                               {"TableName", eColumnType::ctText, 50}};
    // The size is asserted first so that columns[i] stays inside the described columns. Columns
    // are compared by position, so two in the wrong order fail as well.
    ASSERT_EQ(table->columns.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_STREQ(table->columns[i].name, expected[i].name);
        EXPECT_EQ(table->columns[i].type, expected[i].type);
        EXPECT_EQ(table->columns[i].width, expected[i].width);
        EXPECT_TRUE(columnPresentAt(table->columns[i], QString::fromLatin1(kNewDatabaseVersion)));
    }
    const TMariaDbDialect mariaDb;
    EXPECT_TRUE(createStatements(mariaDb, eSchemaDatabase::sdPedigree)
                    .join(QLatin1Char('\n'))
                    .contains(QLatin1String("`InputValue` VARCHAR(255)")));
}

class DataLookUpOpening : public TSQLiteSourceTest
{
protected:
    TDataConnection &connection() { return fModule->PedigreeDBConnection; }
};

TEST_F(DataLookUpOpening, aDatabaseWithoutTheTableGetsItAtOpeningAndKeepsAnExistingOne)
{
    exec(QStringLiteral("INSERT INTO DataLookUp VALUES ('Pict', 3, 'Pictish', 'Ethnicities')"));
    EXPECT_TRUE(
        missingTableStatements(*connection().dialect(), pedigreeDB(), eSchemaDatabase::sdPedigree)
            .isEmpty());
    // Opening again leaves the rows of a database that has the table.
    connection().Close();
    ASSERT_TRUE(fModule->openNamedConnection(connection(), QStringLiteral("PedigreeDB")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM DataLookUp")).toInt(), 1);

    exec(QStringLiteral("DROP TABLE DataLookUp"));
    // One statement is due for the pedigree database, so the table comes without a separate index
    // statement. The same file checked as a user database misses nothing, since the table is
    // described for sdPedigree alone.
    EXPECT_EQ(
        missingTableStatements(*connection().dialect(), pedigreeDB(), eSchemaDatabase::sdPedigree)
            .size(),
        1);
    EXPECT_TRUE(
        missingTableStatements(*connection().dialect(), pedigreeDB(), eSchemaDatabase::sdUser)
            .isEmpty());
    connection().Close();
    ASSERT_TRUE(fModule->openNamedConnection(connection(), QStringLiteral("PedigreeDB")));
    const QSqlRecord record = pedigreeDB().record(QStringLiteral("DataLookUp"));
    // Asserted, because the names at positions 0 and 3 mean little if the count is wrong.
    ASSERT_EQ(record.count(), 4);
    EXPECT_EQ(record.fieldName(0), QStringLiteral("InputValue"));
    EXPECT_EQ(record.fieldName(3), QStringLiteral("TableName"));

    // And the table takes the import's rows at once.
    TDataLookUp lookUp(connection(), QStringLiteral("Ethnicities"));
    lookUp.append(QStringLiteral("Pict"), 3, QStringLiteral("Pictish"));
    lookUp.read();
    // The row went in as Pict and is asked for as PICT, so the look-up ignores case. The assertion
    // also guards the dereference below.
    ASSERT_TRUE(lookUp.find(QStringLiteral("PICT")));
    EXPECT_EQ(lookUp.find(QStringLiteral("PICT"))->ValueID, 3);
}
