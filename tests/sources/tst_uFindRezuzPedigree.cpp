/*
 * Checks a family search from the text of its statement up to the dialog that runs it. The
 * statement tests build criteria with a fixed current day and compare the lines and bound values
 * without a database. The tests on TRezuzSourceTest first assert that the connection is available,
 * then run the same statements and count rows. In the dialog tests the order of calls matters:
 * FormShow, then a search, then title clicks that reorder the found rows, then OK, which answers
 * with the current row.
 */
#include "TRezuzSourceTest.h"
#include "database/uSqlDialect.h"
#include "foundation/uHistory.h"
#include "sources/forms/uFindRezuzPedigree.h"
#include "sources/uRezuzFind.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// Stands in for the current day in the criteria. A birth date equal to it counts as not entered,
// so with the real date the results could change from one day to the next.
const QDate kToday(2024, 6, 1);

// Without its last two arguments the criteria hold no birth date, since born then equals today.
// The tolerance is in days on both sides of the birth date.
TRezuzFindCriteria criteria(const QString &number,
                            const QString &surname,
                            const QString &forename = QString(),
                            const QDate &born = kToday,
                            int tolerance = 31)
{
    TRezuzFindCriteria c;
    c.pedigreeNumber = number;
    c.surname = surname;
    c.forename = forename;
    c.birthDate = born;
    c.today = kToday;
    c.tolerance = tolerance;
    return c;
}

} // namespace

// Each search as every engine is sent it: values bound, never written in, and the null tests
// that can be true.
TEST(RezuzFindStatement, theSearchesOfTheCriteriaOnEveryEngine)
{
    // Here patients tells whether the statement must join the Patient table, and holds lists
    // fragments looked for in the lines joined without a separator. The values must come in the
    // order of their placeholders.
    struct Case
    {
        const char *what;
        TRezuzFindCriteria criteria;
        bool patients;
        QVariantList values;
        QStringList holds;
    };
    const QDate born(1970, 5, 1);
    // Input is trimmed and a wildcard added, so " 52 " is bound as "52%". A tolerance of 10 around
    // 1 May 1970 binds 21 April and 11 May; a tolerance of 0 binds the same day twice. In the last
    // case the dates come before the number and the names, because their line stands first.
    const std::vector<Case> cases{
        {"nothing: every family", criteria(QString(), QString()), false, {}, {}},
        {"a number: families by prefix",
         criteria(QStringLiteral(" 52 "), QString()),
         false,
         {QStringLiteral("52%")},
         {QStringLiteral("WHERE (Pedigree.PedNo LIKE ?)")}},
        {"a surname: patients",
         criteria(QString(), QStringLiteral(" O'Brien ")),
         true,
         {QStringLiteral("O'Brien%")},
         {QStringLiteral("AND (Patient.Lastname LIKE ?)")}},
        {"a birth date today is no birth date",
         criteria(QString(), QString(), QString(), kToday),
         false,
         {},
         {}},
        {"a birth date: its window, as dates",
         criteria(QString(), QString(), QString(), born, 10),
         true,
         {born.addDays(-10), born.addDays(10)},
         {QStringLiteral("(DOB Between ? And ?)")}},
        {"everything, in the order of the lines",
         criteria(QStringLiteral("5"), QStringLiteral("Jo"), QStringLiteral("An"), born, 0),
         true,
         {born, born, QStringLiteral("5%"), QStringLiteral("Jo%"), QStringLiteral("An%")},
         {QStringLiteral("AND (Pedigree.PedNo LIKE ?)"),
          QStringLiteral("AND (Patient.Firstname LIKE ?)")}},
    };
    // The label is what a failure prints; the kind picks the dialect. The kind dbtMSAccess runs
    // under the label SQLite.
    const std::pair<const char *, eDBTypes> engines[] = {
        {"SQLite", dbtMSAccess}, {"MariaDB", dbtMySql}, {"SQL Server", dbtSQLServer}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TRezuzFindStatement statement = rezuzFindStatement(c.criteria);
        EXPECT_EQ(statement.values, c.values);
        // The order has to be the last line, because sorting by a title replaces that line.
        EXPECT_EQ(statement.lines.last(), QStringLiteral("ORDER BY Pedigree.PedNo"));
        EXPECT_EQ(statement.lines.first().contains(QStringLiteral("Patient")), false);
        EXPECT_EQ(statement.sql().contains(QStringLiteral("FROM (Patient")), c.patients);
        for (const QString &line : c.holds)
            EXPECT_TRUE(statement.lines.join(QString()).contains(line)) << line.toStdString();
        for (const auto &[engine, kind] : engines) {
            SCOPED_TRACE(engine);
            const QString sent = TSqlDialect::ofKind(kind).statementText(statement.sql());
            // Values are bound by position, so the dialect's rewriting must keep exactly one
            // placeholder for each value. The quote check after it would catch O'Brien written
            // into the text.
            EXPECT_EQ(sent.count(QLatin1Char('?')), statement.values.size());
            EXPECT_FALSE(sent.contains(QLatin1Char('\'')));
            // In SQL a comparison with NULL by <> is not true for any row, so such a condition
            // would silently empty the result. Both spellings are looked for.
            EXPECT_FALSE(sent.contains(QStringLiteral("<> NULL"), Qt::CaseInsensitive));
            EXPECT_FALSE(sent.contains(QStringLiteral("<>NULL"), Qt::CaseInsensitive));
            EXPECT_EQ(sent.contains(QStringLiteral("(Patient.Lastname IS NOT NULL)")), c.patients);
        }
    }
}

// Some titles differ from the field they order by: PedID becomes UserPedigreeID and Lock_Time
// becomes LockDateTime, while PedNo stays. The order line has no placeholder, so the bound values
// must stay untouched.
TEST(RezuzFindStatement, aTitleClickOrdersByItsFieldInPlaceOfTheLastLine)
{
    const TRezuzFindStatement found = rezuzFindStatement(criteria(QStringLiteral("5"), QString()));
    const std::tuple<const char *, bool, const char *> cases[] = {
        {"PedNo", false, "ORDER BY PedNo ASC;"},
        {"Lastname", true, "ORDER BY Lastname DESC;"},
        {"PedID", false, "ORDER BY UserPedigreeID ASC;"},
        {"Lock_Time", false, "ORDER BY LockDateTime ASC;"},
        {"Locked", true, "ORDER BY IsLocked DESC;"},
    };
    for (const auto &[field, descending, order] : cases) {
        const TRezuzFindStatement sorted =
            rezuzSortedStatement(found, QLatin1String(field), descending);
        EXPECT_EQ(sorted.lines.size(), found.lines.size());
        EXPECT_EQ(sorted.lines.last(), QLatin1String(order));
        EXPECT_EQ(sorted.values, found.values);
    }
    // The argument is the number of columns wanted; the birth date is the sixth.
    EXPECT_EQ(rezuzFindColumns(3).size(), 3);
    EXPECT_EQ(rezuzFindColumns(6).last(),
              (QPair<QString, int>{QStringLiteral("Date of birth"), 76}));
}

// The searches run on the Rezuz file: names by prefix regardless of case, birth dates within
// the window.
TEST_F(TRezuzSourceTest, theSearchesFindTheFamilyByItsPatients)
{
    ASSERT_TRUE(fRezuz->connectionIsAvailable(true));
    struct Case
    {
        TRezuzFindCriteria criteria;
        int rows;
    };
    // Rows are patients, not families, so one family can give four. The two date cases fix the
    // edge of the window: 1 to 5 May finds a row and 2 to 6 May does not, so the match lies on 1
    // May and the first day counts. In the last case the number would match, but the surname must
    // match too.
    const Case cases[] = {
        {criteria(QString(), QStringLiteral("jo")), 4},
        {criteria(QString(), QStringLiteral("Jo"), QStringLiteral("pe")), 1},
        {criteria(QString(), QString(), QString(), QDate(1970, 5, 3), 2), 1},
        {criteria(QString(), QString(), QString(), QDate(1970, 5, 4), 2), 0},
        {criteria(QStringLiteral("5"), QString()), 1},
        {criteria(QStringLiteral("6"), QString()), 0},
        {criteria(QStringLiteral("52"), QStringLiteral("Smith")), 0},
    };
    for (const Case &c : cases) {
        const TRezuzFindStatement statement = rezuzFindStatement(c.criteria);
        TStatementResult found = fRezuz->RezuzConnection().run(statement.sql(), statement.values);
        ASSERT_TRUE(found.ok()) << found.error.text().toStdString();
        int rows = 0;
        while (found.query.next()) {
            EXPECT_EQ(found.query.value(0).toString(), QStringLiteral("52"));
            ++rows;
        }
        EXPECT_EQ(rows, c.rows) << statement.sql().toStdString();
    }
}

TEST_F(TRezuzSourceTest, theFindDialogListsSortsAndAnswersTheChosenFamily)
{
    ASSERT_TRUE(fRezuz->connectionIsAvailable(true));
    QClipboard *clipboard = QGuiApplication::clipboard();
    ASSERT_NE(clipboard, nullptr);
    // A marker text, compared at the end: a dialog that wrote to the clipboard would replace it.
    clipboard->setText(QStringLiteral("left alone"));

    TFindRezuzPedigreeForm form(fRezuz->RezuzConnection());
    form.FormShow();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Find Rezuz Pedigree Form"));
    form.findChild<QLineEdit *>(QStringLiteral("NameEB"))->setText(QStringLiteral("Jones"));
    form.FindBtnClick();
    // The reference is kept across the title clicks, so the checks below see the model after each
    // new sort.
    QStandardItemModel &rows = form.rows();
    ASSERT_EQ(rows.rowCount(), 4);
    EXPECT_EQ(rows.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Family Number"));
    EXPECT_EQ(rows.headerData(4, Qt::Horizontal).toString(), QStringLiteral("Firstname"));
    EXPECT_TRUE(form.findChild<QPushButton *>(QStringLiteral("OKBtn"))->isEnabled());

    // Ascending, then descending on the same column.
    form.PedigreeGridTitleClick(4);
    // The field as the engine names it.
    EXPECT_EQ(form.statement().lines.last().toUpper(), QStringLiteral("ORDER BY FIRSTNAME ASC;"));
    EXPECT_EQ(rows.item(0, 4)->text(), QStringLiteral("Ann"));
    // A second click on the same column turns the direction round, so the last first name moves to
    // the top.
    form.PedigreeGridTitleClick(4);
    EXPECT_EQ(form.statement().lines.last().toUpper(), QStringLiteral("ORDER BY FIRSTNAME DESC;"));
    EXPECT_EQ(rows.item(0, 4)->text(), QStringLiteral("Peter"));
    EXPECT_EQ(rows.rowCount(), 4);

    auto *grid = form.findChild<QTableView *>(QStringLiteral("PedigreeGrid"));
    // OK answers with the family of the current row, so a row has to be made current first.
    grid->setCurrentIndex(rows.index(1, 0));
    form.OKBtnClick();
    EXPECT_EQ(form.pedigreeNumber, QStringLiteral("52"));
    EXPECT_EQ(form.result(), int(mrOk));
    EXPECT_TRUE(
        History().GetHistoryList(QStringLiteral("RezuzNumber")).contains(QStringLiteral("52")));
    EXPECT_EQ(clipboard->text(), QStringLiteral("left alone"));
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(TRezuzSourceTest, aFindDialogWithoutAChosenRowAnswersNoFamily)
{
    ASSERT_TRUE(fRezuz->connectionIsAvailable(true));
    // Even a dialog closed with OK must give an empty answer when no row was chosen.
    ui().answerModal(mrOk);
    EXPECT_TRUE(findRezuzFamily(nullptr, fRezuz->RezuzConnection()).isEmpty());

    // A search that fails is reported and lists nothing.
    rezuzExec(QStringLiteral("DROP TABLE PEDIGREE"));
    TFindRezuzPedigreeForm form(fRezuz->RezuzConnection());
    form.FormShow();
    // The answers are scripted before the click because the report comes up while the click is
    // still being handled.
    answerUpTo(4, okToAll); // the database's report
    form.FindBtnClick();
    EXPECT_FALSE(takeMessages().empty());
    EXPECT_EQ(form.rows().rowCount(), 0);
}
