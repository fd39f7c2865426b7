/*
 * Holds the hand-written column tables for individuals and diagnoses against the schema, and
 * checks how dates are stored as text. The column tests compare three things that must agree: the
 * bindings, the schema's description, and the columns of a database really created at a given
 * version. The date tests write a date under one of the database's date orders and read it back
 * under the same order, while the workstation's display format varies. That format is shared
 * state, so each date test changes it through a guard that lasts for a scope.
 */
#include "TDateOrderFamily.h"
#include "database/uDatabaseSchema.h"
#include "database/uDiagnosisColumns.h"
#include "database/uIndividualColumns.h"
#include "database/uInsertCommand.h"
#include "database/uSqlDialect.h"
#include "foundation/uDateDisplay.h"
#include "foundation/uRezuzDate.h"

#include <QLocale>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace {

// The versions the loader meets: older databases it still reads, the ones around the versions
// that brought columns, and the current one; empty stands for a database without a version row.
const QStringList kVersions = {QString(),
                               QStringLiteral("1.12"),
                               QStringLiteral("1.13"),
                               QStringLiteral("1.20"),
                               QStringLiteral("1.21"),
                               QStringLiteral("1.22"),
                               QStringLiteral("1.34"),
                               QStringLiteral("1.35"),
                               QString::fromLatin1(kNewDatabaseVersion)};

// Stops the tests from repeating the lookup; the returned reference points into the schema's own
// table and is not a copy.
const TTableDef &individualsTable()
{
    const TTableDef *table = schemaTable(QStringLiteral("Individuals"));
    EXPECT_NE(table, nullptr);
    return *table;
}

// The columns of Individuals in a database made as it stood at `version`.
QStringList createdColumns(const QString &version)
{
    // The connection's name contains the version, so the databases made for different versions
    // never share a connection.
    const QString name = QStringLiteral("columns-") + version;
    QStringList columns;
    {
        // This block ends the handle, the query and the record before removeDatabase, which
        // expects the connection to be out of use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        // The statements are run in the order given, and each must succeed, because a failed one
        // would show up later only as a puzzling difference in columns.
        for (const QString &sql :
             createStatements(TSqliteDialect(), eSchemaDatabase::sdPedigree, version)) {
            EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << q.lastError().text().toStdString();
        }
        const QSqlRecord record = db.record(QStringLiteral("Individuals"));
        for (int i = 0; i < record.count(); ++i)
            columns << record.fieldName(i);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return columns;
}

// Three checks together prove a one-to-one match: no column is bound twice, each schema column is
// bound, and both tables have the same size. A column added to the schema without a binding fails
// here, and so does a binding without a schema column.
TEST(IndividualColumns, everyColumnOfTheSchemaIsBoundOnceWithItsNameAndType)
{
    const std::vector<TIndividualColumn> &table = individualColumns();
    QSet<QString> bound;
    for (const TIndividualColumn &column : table) {
        SCOPED_TRACE(column.column);
        ASSERT_NE(column.schema, nullptr);
        EXPECT_STREQ(column.schema->name, column.column);
        EXPECT_EQ(column.schema->type, column.type);
        EXPECT_NE(column.get, nullptr);
        EXPECT_FALSE(bound.contains(QString::fromLatin1(column.column)));
        bound.insert(QString::fromLatin1(column.column));
        // Other spellings differ only in case, and may stand in a statement.
        for (const QString &spelt : {column.insertColumn(), column.updateColumn()}) {
            EXPECT_EQ(spelt.compare(QString::fromLatin1(column.column), Qt::CaseInsensitive), 0);
            EXPECT_TRUE(isSqlIdentifier(spelt)) << spelt.toStdString();
        }
    }
    for (const TColumnDef &column : individualsTable().columns)
        EXPECT_TRUE(bound.contains(QString::fromLatin1(column.name))) << column.name;
    EXPECT_EQ(table.size(), individualsTable().columns.size());
}

// Compares what the bindings claim for a version with what a database created at that version
// contains. A wrong version on a column would otherwise show only when an old file is opened.
TEST(IndividualColumns, theColumnsOfEachVersionAreThoseADatabaseOfThatVersionHas)
{
    for (const QString &version : kVersions) {
        SCOPED_TRACE(version.toStdString());
        QStringList bound;
        for (const TIndividualColumn &column : individualColumns()) {
            if (column.existsAt(version))
                bound << QString::fromLatin1(column.column);
        }
        QStringList created = createdColumns(version);
        // Both lists are sorted because only the set of columns matters here, not the order in
        // which the table or the bindings give them.
        bound.sort();
        created.sort();
        EXPECT_EQ(bound, created);
    }
}

TEST(IndividualColumns, aColumnExistsFromTheVersionThatBroughtItOn)
{
    // Each column, once there, stays; the anchors came with the versions above 1.21.
    for (const TIndividualColumn &column : individualColumns()) {
        SCOPED_TRACE(column.column);
        // Becomes true at the first version that has the column and stays so. Absent, absent,
        // present, present passes; a later absence fails, since exists is then false while seen is
        // true. This relies on kVersions being in ascending order.
        bool seen = false;
        // The first entry, the database without a version, has no place in that ascending order
        // and is skipped.
        for (const QString &version : kVersions.mid(1)) {
            const bool exists = column.existsAt(version);
            EXPECT_TRUE(exists || !seen) << version.toStdString();
            seen = seen || exists;
        }
        EXPECT_TRUE(column.existsAt(QString::fromLatin1(kNewDatabaseVersion)));
    }
    struct Case
    {
        const char *version;
        bool anchors;
    };
    // 1.21.1 is the telling case: it lies between two listed versions, and the anchors must
    // already exist there. A test for "1.22 or later" would pass all the other cases and fail this
    // one.
    for (const Case &c : {Case{"", false},
                          Case{"1.12", false},
                          Case{"1.21", false},
                          Case{"1.21.1", true},
                          Case{"1.22", true},
                          Case{"1.42", true}}) {
        SCOPED_TRACE(c.version);
        for (const TIndividualColumn *column : individualColumnsOf(siAnchors))
            EXPECT_EQ(column->existsAt(QString::fromLatin1(c.version)), c.anchors)
                << column->column;
        // The related columns of Pedigrees and PedigreeObjects must appear at the same point as
        // the anchors of an individual.
        for (const char *pedigreeColumn : {"ManifLockToSymbol", "CheckedOutBy"})
            EXPECT_EQ(columnPresentAt("Pedigrees", pedigreeColumn, QString::fromLatin1(c.version)),
                      c.anchors);
        EXPECT_EQ(columnPresentAt("PedigreeObjects", "lockToSymbol", QString::fromLatin1(c.version)),
                  c.anchors);
    }
    // CheckedOut came one step earlier than CheckedOutBy: it is present at 1.21 itself, where the
    // other is still absent.
    EXPECT_FALSE(columnPresentAt("Pedigrees", "CheckedOut", QStringLiteral("1.20")));
    EXPECT_TRUE(columnPresentAt("Pedigrees", "CheckedOut", QStringLiteral("1.21")));
    // An unknown name counts as absent, even at the newest version tried here.
    EXPECT_FALSE(columnPresentAt("Pedigrees", "NoSuchColumn", QStringLiteral("1.42")));
}

// Asks each member of the field set for its columns. The result must be empty exactly for the four
// members listed, so a new member without columns fails until it is either bound or added to that
// list.
TEST(IndividualColumns, everyMemberOfTheFieldSetWritesItsColumnsAndOnlyTheRowMembersNone)
{
    // These members write rows of other tables.
    const setSymInfo elsewhere{siRiskInfo, siHapBar, siPaBar, siMaBar};
    // The cast from a number needs the enumerators to run from zero without gaps.
    for (int m = 0; m < enumCount<eSymInfo>; ++m) {
        SCOPED_TRACE(m);
        const auto member = eSymInfo(m);
        EXPECT_EQ(individualColumnsOf(member).empty(), elsewhere.contains(member));
    }
    ASSERT_EQ(individualColumnsOf(siHideInfo).size(), 1u);
    // Two members share one column. The lists hold pointers, so equality means the same binding
    // and not just the same name.
    EXPECT_EQ(individualColumnsOf(siHideInfo), individualColumnsOf(siDetailsHidden));
    EXPECT_EQ(individualColumnsOf(siAnchors).size(), 3u);
}

// The counterpart for diagnoses, with one difference: some schema columns are left unbound on
// purpose, and the test names them one by one so that no other can join them unnoticed.
TEST(DiagnosisColumns, everyColumnADiagnosisKeepsIsBoundOnceAsTheSchemaDescribesIt)
{
    const TTableDef *table = schemaTable(QStringLiteral("IndividualManifestations"));
    ASSERT_NE(table, nullptr);
    QSet<QString> bound;
    for (const TDiagnosisColumn &column : diagnosisColumns()) {
        SCOPED_TRACE(column.column);
        ASSERT_NE(column.schema, nullptr);
        EXPECT_STREQ(column.schema->name, column.column);
        EXPECT_EQ(column.schema->type, column.type);
        EXPECT_FALSE(bound.contains(QString::fromLatin1(column.column)));
        // A column has a setter exactly when it takes part in updates; one without the other is an
        // error in the table.
        bound.insert(QString::fromLatin1(column.column));
        // The row's ids are neither updated nor read back through the table.
        EXPECT_EQ(column.updated, column.set != nullptr);
        // The slot is nonzero exactly for names that end in 1, 2 or 3, so a numbered column cannot
        // be bound without its slot, nor a plain one with one.
        EXPECT_EQ(column.slot != 0, QByteArray(column.column).back() >= '1'
                                        && QByteArray(column.column).back() <= '3');
        // Unlike the columns of Individuals, these exist at every version in the list, the empty
        // one included.
        for (const QString &version : kVersions)
            EXPECT_TRUE(columnPresentAt(*column.schema, version)) << version.toStdString();
    }
    // Only the later date-time copies of the diagnosis dates are kept by nobody.
    QStringList unbound;
    for (const TColumnDef &column : table->columns) {
        if (!bound.contains(QString::fromLatin1(column.name)))
            unbound << QString::fromLatin1(column.name);
    }
    EXPECT_EQ(unbound,
              QStringList({QStringLiteral("DateOfDiagnosis1"),
                           QStringLiteral("DateOfDiagnosis2"),
                           QStringLiteral("DateOfDiagnosis3")}));
}

// Every date the writer stores reads back to the same value and certainty under each of the
// database's date orders, whatever the workstation's own format.
TEST(StoredDates, readBackUnderEveryDateOrder)
{
    // Each format comes with its own separator, and the part order varies as well, so text that
    // leaned on the display format would fail to read back in at least some combinations.
    const std::pair<const char *, char> formats[] = {
        {"DD/MM/YYYY", '/'}, {"M-D-YYYY", '-'}, {"YYYY.MM.DD", '.'}, {"DD MM YYYY", ' '}};
    for (const auto &[format, separator] : formats) {
        const TDateFormatGuard guard(QString::fromLatin1(format), QLatin1Char(separator));
        for (const auto &[number, orderName] : dateorders::kOrders) {
            // The numbers in kOrders start at one and the enumerators at zero, hence the
            // subtraction.
            const eDateTypes order = eDateTypes(number - 1);
            for (const dateorders::TDateCase &c : dateorders::kCases) {
                const std::unique_ptr<TRezuzDate> date = dateorders::caseDate(c, 1960);
                const QString text = storedDateText(*date, order);
                const std::unique_ptr<TRezuzDate> read = storedPartialDate(text, order);
                // Both dates are compared through their descriptions, which keeps the certainty
                // marks in the comparison and makes a failure readable.
                EXPECT_EQ(dateorders::describe(*read), dateorders::describe(*date))
                    << format << " " << orderName << " " << c.name << ": \"" << text.toStdString()
                    << "\"";
                // Writing and reading under another order must leave the shared display format as
                // the guard set it.
                EXPECT_EQ(shortDateFormat(), QString::fromLatin1(format)) << "the format is back";
            }
        }
    }
}

// A workstation whose short format parts dates by no separator (the C locale) shows dates as
// ISO 8601, and stores them exactly as it did when it showed them in that format.
TEST(StoredDates, storedFormStaysWhenTheWorkstationShowsIso)
{
    const QString cPattern = QLocale::c().dateFormat(QLocale::ShortFormat);
    for (const auto &[number, orderName] : dateorders::kOrders) {
        const eDateTypes order = eDateTypes(number - 1);
        for (const dateorders::TDateCase &c : dateorders::kCases) {
            // One day with a single digit and one with two, since padding could differ. The 14th
            // also cannot be mistaken for a month.
            for (const int day : {5, 14}) {
                // Declared outside the inner block because the date and its first stored form are
                // needed again after the first guard has ended.
                std::unique_ptr<TRezuzDate> date;
                QString before;
                {
                    const TDateFormatGuard guard(dateFormatFromQtPattern(cPattern),
                                                 dateSeparatorFromQtPattern(cPattern));
                    date = dateorders::caseDate(c, 1960);
                    // A case without a day keeps its own date, since giving it a day would
                    // contradict its marks.
                    if (!c.marks.contains(dcNoDay)) {
                        date->setAsDateTime(QDate(1960, 6, day));
                        // The marks are set again after the date, so the case's certainty holds
                        // whatever the new value did to it.
                        date->setCertainty(c.marks);
                    }
                    before = storedDateText(*date, order);
                }
                // The second guard keeps the settings made on the next line from reaching later
                // tests.
                const TDateFormatGuard guard;
                setDateFormatSettings(workstationDateFormat(QLocale::c()));
                // The same date object is stored again; only the display format has changed since
                // the first time, so any difference in the text comes from that.
                EXPECT_EQ(storedDateText(*date, order), before)
                    << orderName << " " << c.name << " " << day;
                const std::unique_ptr<TRezuzDate> read = storedPartialDate(before, order);
                EXPECT_EQ(dateorders::describe(*read), dateorders::describe(*date))
                    << orderName << " " << c.name << " " << day;
                EXPECT_TRUE(showsIsoDates()) << "the shown form is back";
                // The date that was read shows its year first, which confirms that the ISO form is
                // in use for display while the stored text is not affected by it.
                EXPECT_TRUE(read->AsString().startsWith(QStringLiteral("1960")))
                    << read->AsString().toStdString();
            }
        }
    }
}

// The forms that the month-first and year-first orders give a date without its day or month.
TEST(StoredDates, partialDatesTakeAFormTheirOrderReads)
{
    // Fixed to a day-first format, so the year-first and month-first texts below can only come
    // from the order passed in.
    const TDateFormatGuard guard(QStringLiteral("D/M/YYYY"), QLatin1Char('/'));
    // All dates lie in June 1960, the complete ones on the 14th. In dtUSA a question mark follows
    // each uncertain part, so an uncertain month and year give 1960?/6?. In the packed forms the
    // marks stand in braces after the digits, the second place for the month and the third for the
    // year: 196006{_?_} has an uncertain month, 1960{__?} an uncertain year.
    const struct
    {
        eDateTypes order;
        TDateCertainties marks;
        const char *text;
    } cases[] = {
        {dtUSA, {dcNoDay}, "1960/6"},
        {dtUSA, {dcNoDay, dcMonth, dcYear}, "1960?/6?"},
        {dtUSA, {dcNoMonth, dcNoDay, dcYear}, "1960?"},
        {dtUSA, {}, "6/14/1960"},
        {dtUK, {dcNoDay}, "6/1960"},
        {dtEuropean, {dcNoDay}, "196006"},
        {dtEuropean, {dcNoMonth, dcNoDay, dcYear}, "1960{__?}"},
        {dtEuropean, {dcDay}, "1960/6/14?"},
        {dtStandard, {dcNoDay, dcMonth}, "196006{_?_}"},
    };
    for (const auto &c : cases) {
        const std::unique_ptr<TRezuzDate> date = dateorders::caseDate({"", c.marks}, 1960);
        EXPECT_EQ(storedDateText(*date, c.order), QString::fromLatin1(c.text)) << c.text;
    }
}

} // namespace
