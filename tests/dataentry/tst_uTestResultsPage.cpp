/*
 * Drives the individual data form and the result dialog through their own widgets and then checks
 * three places: the widgets, the SQL statements that were recorded, and the rows in the database.
 * A modal call does not return until its window closes, so each test hands ui() a callback or a
 * message answer first and then makes the call that opens the window; a dialog opened from the
 * form is prepared inside the form's own callback. One fixture keeps the writes to the results
 * table so tests can count and inspect them, the other opens the dialog without the form around
 * it. Tables of cases share one body, so state left by one case is cleared or deliberately counted
 * by the next.
 */
#include "TStoredFamilyForm.h"
#include "database/uBoundQueryModel.h"
#include "database/uUserDatabase.h"
#include "dataentry/forms/uTestResultForm.h"
#include "dataentry/forms/uTestResultsPage.h"
#include "dataentry/forms/uUserDBPage.h"
#include "dataentry/uIndMarkersPage.h"
#include "foundation/uClock.h"
#include "foundation/uDateDisplay.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableView>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

// The page "Test results" and the result dialog on the fixture family read from the pedigree
// database: results written at once with every value bound, the dialog's refusals keeping what
// was typed, and the individual's results read again when the form closes.

namespace {

/** The workstation's locale for one test. */
class TLocaleInPlace
{
public:
    // The member fFormer is built before this body runs, and a default-constructed QLocale takes
    // the default of that moment. It therefore holds the former locale, not the one set here.
    explicit TLocaleInPlace(const char *name) { QLocale::setDefault(QLocale(QLatin1String(name))); }
    // Restoring in the destructor also covers a test that leaves early through a failed ASSERT.
    ~TLocaleInPlace() { QLocale::setDefault(fFormer); }

private:
    QLocale fFormer;
};

/** What the result dialog is given: the test by name and what is typed or ticked. */
struct TEntry
{
    // The cases fill this struct by position, so the order of the fields matters: {"Mammogram",
    // "8", false, "annual"} leaves received false and both dates at their defaults.
    const char *test = nullptr; // none chosen when null
    const char *value = "";
    bool positive = false;
    const char *description = "";
    bool received = false;
    // The insert cases expect this default as the bound text 2024-02-10 00:00:00, so a change here
    // must be made there too.
    QDate testDate = QDate(2024, 2, 10);
    QDate receivedDate = QDate(2024, 3, 1);
};

// Finds a widget by its type and object name at any depth below the parent. The names are those
// set in the forms, so renaming a widget there breaks the tests that look for it.
template <typename W> W &child(QWidget &parent, const char *name)
{
    W *found = parent.findChild<W *>(QLatin1String(name));
    EXPECT_TRUE(found) << name;
    return *found;
}

// Enters the test first because the dialog shows and hides its other controls by the chosen test.
// The remaining fields are set whether or not they are visible, so an entry can also carry values
// that its test does not use.
void fill(TTestResultForm &form, const TEntry &entry)
{
    if (entry.test) {
        auto &tests = child<QComboBox>(form, "TestCB");
        const int index = tests.findText(QLatin1String(entry.test));
        // A fatal failure leaves only this function; the caller goes on and still presses OK.
        ASSERT_GE(index, 0) << entry.test;
        tests.setCurrentIndex(index);
        // QComboBox sends activated only for a choice made by the user, not for setCurrentIndex,
        // so the signal is sent by hand. Without it the dialog would not learn of the choice the
        // way it does in use.
        Q_EMIT tests.activated(index);
    }
    child<QDateEdit>(form, "TestDatePicker").setDate(entry.testDate);
    child<QDateEdit>(form, "ReceivedDatePicker").setDate(entry.receivedDate);
    child<QCheckBox>(form, "ReceivedCheck").setChecked(entry.received);
    child<QLineEdit>(form, "ValueEdit").setText(QString::fromUtf8(entry.value));
    child<QCheckBox>(form, "PositiveCheck").setChecked(entry.positive);
    // Set last, so an empty description clears whatever the earlier steps may have put in the
    // field. A description that is there after OK with an empty entry was supplied by the dialog
    // itself.
    child<QLineEdit>(form, "DescriptionEdit").setText(QString::fromUtf8(entry.description));
}

// Puts the form on the stored family and records what is written to the results table while a test
// acts. fWife, with database id 10012, starts without results; fTested, with id 10013, has one.
class TestResultsPage : public TStoredFamilyForm
{
protected:
    void SetUp() override
    {
        // The base comes first: the form, the source and the pedigree used below are its members.
        TStoredFamilyForm::SetUp();
        // The window passes its source to the form it shows.
        fForm->databaseSource = fSource.get();
        for (int i = 0; i < fPedigree.numSymbols(); ++i)
            if (fPedigree.getSymbol(i)->getDBID(PedigreeDB) == QLatin1String("10013"))
                fTested = fPedigree.getSymbol(i);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can dereference
        // fTested without a check.
        ASSERT_TRUE(fTested);
        // Keeps each statement that names the results table and does not begin with SELECT,
        // together with its bound values. Both comparisons ignore case. It returns true for every
        // statement, and the rows the tests count afterwards show that the writes still take
        // place.
        fRecording.emplace([this](const QString &sql, const QVariantList &values) {
            if (sql.contains(QLatin1String("IndividualTestResults"), Qt::CaseInsensitive)
                && !sql.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
                fWrites.push_back({sql, values});
            return true;
        });
    }
    void TearDown() override { TStoredFamilyForm::TearDown(); }

    // Looked up anew on each call and meaningful only while fForm has the page as a child; the
    // tests call it from inside the form's callback.
    TTestResultsPage &page() { return *fForm->findChild<TTestResultsPage *>(); }
    QPushButton &button(const char *name) { return child<QPushButton>(page(), name); }

    /** Shows the form on the individual's test page, acts there, and ends it with `end`. */
    void onPage(TSymbol &sym,
                const std::function<void()> &act,
                const char *end = "OKBtn",
                bool readOnly = false)
    {
        // The callback is registered before the form is shown, since showing blocks until the form
        // ends. It copies act, but only the pointer of end, which must therefore outlive the call;
        // the callers pass string literals.
        ui().answerModal([act, end](QDialog &form) {
            act();
            child<QPushButton>(form, end).click();
            return form.result();
        });
        // By the time this returns, act has run, the form has closed and the results in memory
        // have been dealt with, so callers can check the database and the symbol right after it.
        fForm->showIndividualDataForm(sym, TIndDataForm::pgTestResults, readOnly);
    }
    /** The result dialog's answer: the entry given, then OK. */
    void answerDialog(const TEntry &entry)
    {
        // The entry is captured by value because the callback runs after this function has
        // returned. The cast holds only if the next modal window is the result dialog, so the
        // button that opens it has to be clicked directly afterwards.
        ui().answerModal([entry](QDialog &dialog) {
            fill(static_cast<TTestResultForm &>(dialog), entry);
            child<QPushButton>(dialog, "OKBtn").click();
            return dialog.result();
        });
    }
    void selectRow(int row) { page().grid()->selectRow(row); }
    QString shown(int row, int column)
    {
        // Reads the model's display text, which is what the user sees. Column 1 is the test, 2 the
        // result, 3 the description, 4 the test date and 5 the date received.
        return page().grid()->model()->index(row, column).data().toString();
    }

    // One recorded statement with its values kept apart from the SQL text, so a test can tell a
    // bound value from one written into the statement.
    struct TWrite
    {
        QString sql;
        QVariantList values;
    };
    std::vector<TWrite> fWrites;
    TSymbol *fTested = nullptr;
};

} // namespace

TEST_F(TestResultsPage, listsTheStoredResultsOfTheIndividual)
{
    TLocaleInPlace locale("en_GB");
    onPage(*fTested, [this] {
        // The lambda returns here on failure, so the cell checks below do not run on an empty
        // grid; the form is still closed by onPage.
        ASSERT_EQ(page().grid()->model()->rowCount(), 1);
        EXPECT_EQ(shown(0, 1), QStringLiteral("BRCA1 screen"));
        // 12.5, received: only 1 is positive, as the drawing reads it.
        EXPECT_EQ(shown(0, 2), QStringLiteral("-ve"));
        EXPECT_EQ(shown(0, 3), QStringLiteral("c.68_69del"));
        EXPECT_EQ(shown(0, 4), shownDateText(QDate(2019, 3, 1)));
        EXPECT_EQ(shown(0, 5), shownDateText(QDate(2019, 4, 15)));
        // The test has selected no row itself: with a result listed, editing is offered as soon as
        // the page opens.
        EXPECT_TRUE(button("EditResultBtn").isEnabled());
        // isVisibleTo asks whether the label would show if the page did, so the answer does not
        // depend on the window really being on screen.
        EXPECT_FALSE(page().note()->isVisibleTo(&page()));
        // What the page changes is stored at once, apart from the form's Cancel: it says so.
        const auto *atOnce = page().findChild<QLabel *>(QStringLiteral("StoredAtOnceLabel"));
        ASSERT_TRUE(atOnce);
        EXPECT_TRUE(atOnce->isVisibleTo(&page()));
        EXPECT_TRUE(atOnce->text().contains(QStringLiteral("Cancel on this form does not take")));
    });
    // Nobody has results: the grid is empty and there is nothing to edit.
    onPage(*fWife, [this] {
        EXPECT_EQ(page().grid()->model()->rowCount(), 0);
        EXPECT_FALSE(button("EditResultBtn").isEnabled());
        EXPECT_TRUE(button("AddResultBtn").isEnabled());
    });
    // Covers both showings: listing one result and listing none each leave the table alone.
    EXPECT_TRUE(fWrites.empty());
}

// Each case adds one result to the same individual and checks the values bound to its INSERT. The
// rows are left in place, so their number at the end must equal the number of cases.
TEST_F(TestResultsPage, addedResultsAreBoundAsTheDialogGivesThem)
{
    struct Case
    {
        const char *name;
        const char *locale;
        TEntry entry;
        // Expected at index 4 of the bound values. Yes/no tests store 1 or 0, measured ones the
        // number typed, and a measured test without a value stores NULL.
        QVariant value;
        QVariant description;
        QVariant received; // the stored text, or null
    };
    // A QVariant built from a QMetaType alone is null but keeps its type: here a missing number,
    // below a missing text.
    const QVariant null = QVariant(QMetaType::fromType<double>());
    const QVariant noText = QVariant(QMetaType::fromType<QString>());
    // Two cases worth tracing: "12,5" under de_DE is bound as the number 12.5, not as text. A
    // received date of 5 January 2024 for a test of 10 February 2024 lies before the test, so
    // 2024-02-10 is bound instead.
    const Case cases[] = {
        {"yes/no ticked takes the kind's description",
         "en_GB",
         {"BRCA1 screen", "", true},
         1.0,
         QStringLiteral("Mutation"),
         noText},
        {"yes/no unticked",
         "en_GB",
         {"BRCA1 screen", "", false, "no change found"},
         0.0,
         QStringLiteral("no change found"),
         noText},
        {"measured without a value stores NULL",
         "en_GB",
         {"Mammogram", "", false, "awaited"},
         null,
         QStringLiteral("awaited"),
         noText},
        {"decimal comma", "de_DE", {"Mammogram", "12,5", false, ""}, 12.5, noText, noText},
        {"apostrophes are values",
         "en_GB",
         {"Mammogram", "3", false, "O'Brien's '); DROP TABLE Tests; --"},
         3.0,
         QStringLiteral("O'Brien's '); DROP TABLE Tests; --"),
         noText},
        {"received after the test",
         "en_GB",
         {"Mammogram", "1", false, "", true},
         1.0,
         noText,
         QStringLiteral("2024-03-01 00:00:00")},
        {"received before the test is raised to it",
         "en_GB",
         {"Mammogram", "1", false, "", true, QDate(2024, 2, 10), QDate(2024, 1, 5)},
         1.0,
         noText,
         QStringLiteral("2024-02-10 00:00:00")},
    };
    for (const Case &c : cases) {
        TLocaleInPlace locale(c.locale);
        // Earlier cases have left their INSERT here; without this the count of one would fail from
        // the second case on.
        fWrites.clear();
        onPage(*fWife, [this, &c] {
            // Prepared before the click, because the click opens the dialog and comes back only
            // after it has closed.
            answerDialog(c.entry);
            button("AddResultBtn").click();
        });
        // Must be fatal, since the next line takes the first element.
        ASSERT_EQ(fWrites.size(), 1u) << c.name;
        const TWrite &insert = fWrites[0];
        EXPECT_TRUE(insert.sql.startsWith(QLatin1String("INSERT INTO IndividualTestResults")))
            << c.name;
        // The positions checked below are the individual at 1, the test date at 3, the result at
        // 4, the description at 5 and the date received at 6.
        ASSERT_EQ(insert.values.size(), 7) << c.name;
        EXPECT_EQ(insert.values[1].toString(), QStringLiteral("10012")) << c.name;
        EXPECT_EQ(insert.values[3].toString(), QStringLiteral("2024-02-10 00:00:00")) << c.name;
        // Null is compared before the number, because a null QVariant converts to 0.0 and would
        // pass for the 0 of an unticked yes/no result.
        EXPECT_EQ(insert.values[4].isNull(), c.value.isNull()) << c.name;
        if (!c.value.isNull()) {
            EXPECT_DOUBLE_EQ(insert.values[4].toDouble(), c.value.toDouble()) << c.name;
        }
        EXPECT_EQ(insert.values[5], c.description) << c.name;
        EXPECT_EQ(insert.values[6].isNull(), c.received.isNull()) << c.name;
        if (!c.received.isNull()) {
            EXPECT_EQ(insert.values[6].toString(), c.received.toString()) << c.name;
        }
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IndividualTestResults WHERE "
                                    "Individual=10012"))
                  .toInt(),
              int(std::size(cases)));
    // The Tests table still has both its rows, so the DROP TABLE text in the apostrophe case was
    // stored as a description and not run.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Tests")).toInt(), 2);
    // No prepared answer is left over, so each case really opened its dialog.
    EXPECT_EQ(ui().pending(), 0u);
}

// Follows one row with the fixed id 930 through an edit closed with OK and a deletion closed with
// Cancel, checking the statement and the stored row after each.
TEST_F(TestResultsPage, editingRewritesTheRowAndDeletingAsksNothing)
{
    // Under de_DE the stored 4.75 must appear as 4,75, and the typed 5,25 must come back as the
    // number 5.25. An English locale would not show a mix-up of the two forms.
    TLocaleInPlace locale("de_DE");
    exec(QStringLiteral("INSERT INTO IndividualTestResults (IndividualTestID, Individual, Test, "
                        "TestDate, TestResult, Description) VALUES (930, 10012, 702, "
                        "'2022-06-01 00:00:00', 4.75, 'first reading')"));
    // The dialog shows the stored number in the workstation's form and the received box unticked.
    QString valueShown;
    // Starts as true so that the check for false below fails if the dialog was never opened.
    bool receivedShown = true;
    onPage(*fWife, [&] {
        ui().answerModal([&](QDialog &dialog) {
            valueShown = child<QLineEdit>(dialog, "ValueEdit").text();
            receivedShown = child<QCheckBox>(dialog, "ReceivedCheck").isChecked();
            child<QLineEdit>(dialog, "ValueEdit").setText(QStringLiteral("5,25"));
            child<QLineEdit>(dialog, "DescriptionEdit").setText(QStringLiteral("second reading"));
            child<QPushButton>(dialog, "OKBtn").click();
            return dialog.result();
        });
        // Edit works on the selected row, so the selection comes before the click.
        selectRow(0);
        button("EditResultBtn").click();
        // Read while the form is still open: the grid already shows the new value when the dialog
        // has closed.
        EXPECT_EQ(shown(0, 2), QStringLiteral("5,25"));
    });
    EXPECT_EQ(valueShown, QStringLiteral("4,75"));
    EXPECT_FALSE(receivedShown);
    // Only the page's own UPDATE is counted; the row inserted by the test itself is not among the
    // recorded writes.
    ASSERT_EQ(fWrites.size(), 1u);
    EXPECT_TRUE(fWrites[0].sql.startsWith(QLatin1String("UPDATE IndividualTestResults")));
    // The row's id is bound last, after the values that are set. It ties the UPDATE to the row
    // that was selected.
    EXPECT_EQ(fWrites[0].values.last().toInt(), 930);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT TestResult FROM IndividualTestResults WHERE "
                                           "IndividualTestID=930"))
                         .toDouble(),
                     5.25);
    // The dialog's dates were not touched, so the test date has to survive the edit unchanged.
    EXPECT_EQ(scalar(QStringLiteral("SELECT TestDate FROM IndividualTestResults WHERE "
                                    "IndividualTestID=930"))
                  .toString(),
              QStringLiteral("2022-06-01 00:00:00"));

    // Deleting is at once, without a question, and Cancel of the form does not bring it back.
    fWrites.clear();
    onPage(
        *fWife,
        [this] {
            selectRow(0);
            button("DeleteResultBtn").click();
            EXPECT_EQ(page().grid()->model()->rowCount(), 0);
            EXPECT_FALSE(button("EditResultBtn").isEnabled());
        },
        "CancelBtn");
    ASSERT_EQ(fWrites.size(), 1u);
    EXPECT_TRUE(fWrites[0].sql.startsWith(QLatin1String("DELETE FROM IndividualTestResults")));
    // A question before deleting would have been recorded as a message.
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IndividualTestResults WHERE "
                                    "IndividualTestID=930"))
                  .toInt(),
              0);
}

// The results are kept in the database and also in the symbol's memory. A result added on the page
// is stored at once, so memory has to follow even when the form is cancelled.
TEST_F(TestResultsPage, closingReadsTheResultsAgainAfterCancelToo)
{
    // The checks below rely on this start: the one result found later can only come from the page.
    ASSERT_TRUE(fWife->testResults().empty());
    onPage(
        *fWife,
        [this] {
            answerDialog({"Mammogram", "8", false, "annual"});
            button("AddResultBtn").click();
        },
        "CancelBtn");
    ASSERT_EQ(fWife->testResults().size(), 1u);
    EXPECT_EQ(fWife->testResults()[0]->ttTest, QStringLiteral("Mammogram"));
    EXPECT_DOUBLE_EQ(fWife->testResults()[0]->ttResult, 8.0);

    // A showing that wrote nothing leaves the results in memory as they are.
    fWife->testResults().clear();
    // The Mammogram row is still in the database, so reading again would bring one result back.
    // The emptied list staying empty shows that a showing without writes does not read.
    onPage(*fWife, [] {});
    EXPECT_TRUE(fWife->testResults().empty());
}

// A yes/no result added with nothing ticked has not come: the page lists it as awaited and the
// drawing reads it so once the form closes. Ticked as received with "Outcome +ve" unticked, it
// is negative.
TEST_F(TestResultsPage, aYesNoResultNotReceivedIsListedAndDrawnAsAwaited)
{
    // Both results are negative as far as the tick goes; what separates them is the date received.
    // Without one the result is listed as awaited, with one as -ve.
    QStringList listed;
    onPage(*fWife, [this, &listed] {
        answerDialog({"BRCA1 screen"});
        button("AddResultBtn").click();
        answerDialog({"BRCA1 screen", "", false, "", true});
        button("AddResultBtn").click();
        for (int row = 0; row < page().grid()->model()->rowCount(); ++row)
            listed << shown(row, 2);
    });
    // Sorting frees the check from the order of the rows; "-ve" comes before "awaited" because the
    // hyphen sorts before letters.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("-ve"), QStringLiteral("awaited")}));
    QStringList drawn;
    for (const auto &result : fWife->testResults())
        drawn << result->ttResultOutput.section(u' ', 0, 2);
    drawn.sort();
    EXPECT_EQ(
        drawn,
        (QStringList{QStringLiteral("BRCA1 screen -ve"), QStringLiteral("BRCA1 screen awaited")}));
}

// Checks the guards twice: the buttons are disabled, and the page's methods, called directly past
// the buttons, also do nothing.
TEST_F(TestResultsPage, withoutAnIdOrReadOnlyNothingIsWritten)
{
    // No pedigree-database id: the page is off and says why; the form opens the first page.
    fWife->setDBID(PedigreeDB, QString());
    // No answer is prepared for a result dialog here, as addResult below must return without
    // opening one.
    ui().answerModal([this](QDialog &form) {
        EXPECT_TRUE(page().note()->isVisibleTo(&page()));
        EXPECT_FALSE(
            page().findChild<QLabel *>(QStringLiteral("StoredAtOnceLabel"))->isVisibleTo(&page()));
        EXPECT_FALSE(button("AddResultBtn").isEnabled());
        EXPECT_FALSE(page().grid()->isEnabled());
        page().addResult();
        child<QPushButton>(form, "OKBtn").click();
        return form.result();
    });
    fForm->showIndividualDataForm(*fWife, TIndDataForm::pgTestResults, false);
    fWife->setDBID(PedigreeDB, QStringLiteral("10012"));

    // Read only: the results are listed, and neither the buttons nor the calls write.
    onPage(
        *fTested,
        [this] {
            EXPECT_EQ(page().grid()->model()->rowCount(), 1);
            EXPECT_FALSE(button("AddResultBtn").isEnabled());
            EXPECT_FALSE(button("EditResultBtn").isEnabled());
            EXPECT_FALSE(button("DeleteResultBtn").isEnabled());
            // With a row selected, editing and deleting have something to act on, so it is the
            // read-only state that stops them and not a missing selection.
            selectRow(0);
            page().addResult();
            page().editResult();
            page().deleteResult();
        },
        "OKBtn",
        true);
    EXPECT_TRUE(fWrites.empty());
    // The two modals are the two showings of the individual data form. A result dialog opened by
    // any of the direct calls would raise the number.
    EXPECT_EQ(ui().modals.size(), 2u);
}

// Every writer of a family's rows goes through the one writer that checks the family's lock:
// once another workstation has taken the family, none writes anything, and the user is told
// once that the family is now read only.
TEST_F(TestResultsPage, noWriterOfTheFamilysRowsWritesOnceAnotherWorkstationHasTakenIt)
{
    constexpr int kID = fixtures::kShowcaseID;
    // The same instant is written below as the other workstation's lock time, so the outcome does
    // not depend on the day the test runs.
    const QDateTime now(QDate(2026, 3, 14), QTime(9, 30), QTimeZone::utc());
    const TFixedClock clock(now);
    // Gives the edit and delete cases a row to work on. It serves both, because neither of them
    // may succeed.
    exec(QStringLiteral(
        "INSERT INTO IndividualTestResults (IndividualTestID, Individual, Test, "
        "TestDate, TestResult) VALUES (930, 10012, 702, '2022-06-01 00:00:00', 4.75)"));
    // The family's own data in the user database.
    exec(QStringLiteral("CREATE TABLE Findings (AccessionNo INTEGER, PedigreeID INTEGER, "
                        "BodyWeight REAL)"),
         userDB());
    exec(QStringLiteral("INSERT INTO Findings VALUES (10011, %1, 70.5)").arg(kID), userDB());
    TUserDatabase userData(*fModule);
    // For tables that carry an individual's id but no PedigreeID: the family is reached through
    // Individuals.
    const QString ofFamily =
        QStringLiteral(" IN (SELECT InternalIndividualID FROM Individuals WHERE PedigreeID=%1)")
            .arg(kID);
    // Every row of the family, as text.
    const auto familyRows = [&] {
        const std::pair<const char *, QString> tables[] = {
            {"Pedigrees", QStringLiteral("PedigreeID=%1").arg(kID)},
            {"Individuals", QStringLiteral("PedigreeID=%1").arg(kID)},
            {"Relationships", QStringLiteral("PedigreeID=%1").arg(kID)},
            {"PedigreeObjects", QStringLiteral("PedigreeID=%1").arg(kID)},
            {"IndividualTestResults", QStringLiteral("Individual") + ofFamily},
            {"IndAlleles", QStringLiteral("IndividualID") + ofFamily},
            {"IndividualManifestations", QStringLiteral("InternalIndividualID") + ofFamily},
            {"individualSymbols", QStringLiteral("IndividualID") + ofFamily},
        };
        QStringList rows;
        for (const auto &[table, where] : tables) {
            QSqlQuery q(pedigreeDB());
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY 1")
                                   .arg(QLatin1String(table), where)))
                << table;
            while (q.next()) {
                QStringList values{QLatin1String(table)};
                for (int i = 0; i < q.record().count(); ++i)
                    values << q.value(i).toString();
                rows << values.join(QLatin1Char('|'));
            }
        }
        QSqlQuery q(userDB());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM Findings ORDER BY 1")));
        while (q.next())
            rows << QStringLiteral("Findings|%1|%2|%3")
                        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        return rows;
    };
    // Runs an action on the test page and then requires the page to have switched its buttons off
    // while the form is still open. It leaves with Cancel, so the form's own OK adds no further
    // attempt to save.
    const auto onPageOf = [this](TSymbol &sym, const std::function<void()> &act) {
        onPage(
            sym,
            [this, act] {
                act();
                // Nothing more is offered to write.
                EXPECT_FALSE(button("AddResultBtn").isEnabled());
                EXPECT_FALSE(button("EditResultBtn").isEnabled());
                EXPECT_FALSE(button("DeleteResultBtn").isEnabled());
            },
            "CancelBtn");
    };
    struct Case
    {
        const char *name;
        std::function<void()> write;
        // Set for the cases that prepare the message's answer themselves; for the others the loop
        // does it.
        bool onPage = false;
    };
    // The lambdas are only stored here and run in the loop below, once the lock has been taken and
    // lost. They share the fixture and the locals of this test by reference.
    const Case cases[] = {
        {"a test result added",
         [&] {
             onPageOf(*fWife, [this] {
                 answerDialog({"Mammogram", "8", false, "annual"});
                 // Prepared after the dialog's entry and before the click: the click opens the
                 // dialog, and the message follows when the write is refused.
                 ui().answerMessage(mrOk);
                 button("AddResultBtn").click();
             });
         },
         true},
        {"a test result edited",
         [&] {
             onPageOf(*fWife, [this] {
                 ui().answerModal([](QDialog &dialog) {
                     child<QLineEdit>(dialog, "ValueEdit").setText(QStringLiteral("5.25"));
                     child<QPushButton>(dialog, "OKBtn").click();
                     return dialog.result();
                 });
                 ui().answerMessage(mrOk);
                 selectRow(0);
                 button("EditResultBtn").click();
             });
         },
         true},
        {"a test result deleted",
         [&] {
             onPageOf(*fWife, [this] {
                 ui().answerMessage(mrOk);
                 selectRow(0);
                 button("DeleteResultBtn").click();
             });
         },
         true},
        {"an individual created for an outside host",
         [&] {
             int idNum = 0;
             // Calls made directly on the source report the lost lock by throwing, while saving
             // the whole family reports it by returning false.
             EXPECT_THROW(fSource->createNewIndividual(fPedigree, kID, idNum), TLockLostError);
         }},
        {"a marker removed",
         [&] {
             EXPECT_THROW(indmarkers::TIndMarkerStatements(*fSource).removeMarker(
                              QStringLiteral("10011"), 601),
                          TLockLostError);
         }},
        {"the family saved again", [&] { EXPECT_FALSE(fSource->updatePedigree(fPedigree)); }},
        {"a new individual stored",
         [&] {
             // The symbol is added to the pedigree in memory and stays there after the refusal.
             // This case stands after the one that saves the family, so that save does not include
             // it.
             TSymbol &added = *fPedigree.addSymbol();
             const int index = fPedigree.numSymbols() - 1;
             EXPECT_THROW(fSource->saveIndividual(setSymInfo{}, added, index, fPedigree, nullptr),
                          TLockLostError);
             // A refused store must not leave an id behind, or the symbol would look as if it had
             // a row in the database.
             EXPECT_TRUE(added.getDBID(PedigreeDB).isEmpty());
         }},
        {"an individual's user data",
         [&] {
             TUserDBPage userPage;
             userPage.setUserDatabase(&userData);
             userPage.showIndividual(QStringLiteral("10011"), kID, true, fSource.get());
             // The page has a fixed number of buttons, so the table is found by its caption.
             // isHidden is used because this page is never shown, and isVisible would be false for
             // all of its buttons.
             for (int i = 0; i < TUserDatabase::kMaxButtons; ++i)
                 if (!userPage.button(i)->isHidden()
                     && userPage.button(i)->text() == QLatin1String("Findings"))
                     userPage.chooseTable(i);
             auto *weight =
                 qobject_cast<QLineEdit *>(userPage.fieldControl(QStringLiteral("BodyWeight")));
             ASSERT_NE(weight, nullptr);
             // Differs from the stored 70.5, so there is a change to post.
             weight->setText(QStringLiteral("71"));
             // Here the refusal comes back as false, and the page turns read only by itself.
             EXPECT_FALSE(userPage.post());
             EXPECT_TRUE(userPage.isReadOnly());
         }},
    };
    // Set for the whole loop and taken back after it. Each case then expects this pedigree to be
    // marked read only.
    fSource->setBasePedigree(&fPedigree);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The family is this workstation's ...
        fSource->clearPedigreeLock(kID);
        exec(QStringLiteral("UPDATE Pedigrees SET IsInUse=0, LockedBy='Nil' WHERE PedigreeID=%1")
                 .arg(kID));
        // Fatal, because a case that never held the lock could not show that it was lost.
        ASSERT_TRUE(fSource->updatePedigreeLock(kID, ltOrdinary));
        fPedigree.setIsReadOnlyPedigree(false);
        // ... until another workstation takes it over.
        exec(QStringLiteral("UPDATE Pedigrees SET IsInUse=1, LockedBy='ed2', LockDateTime='%1', "
                            "LockSession='WS-B|4711|9' WHERE PedigreeID=%2")
                 .arg(lockTimeText(now))
                 .arg(kID));
        // Taken after the takeover, because the Pedigrees row with its lock columns is part of the
        // snapshot. A writer that changed the other workstation's lock would therefore be caught
        // too.
        const QStringList before = familyRows();
        // Drops the messages of the case before, so the single message expected below belongs to
        // this one.
        ui().reset();
        // The pages' cases answer the message where it comes, inside the individual data form.
        if (!c.onPage)
            ui().answerMessage(mrOk);
        c.write();
        EXPECT_EQ(familyRows(), before);
        // Fails both when the user is not told and when the user is told twice.
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].instruction,
                  QStringLiteral("Another workstation has taken this pedigree."));
        EXPECT_TRUE(fSource->lockLost());
        EXPECT_TRUE(fPedigree.IsReadOnlyPedigree());
    }
    fSource->setBasePedigree(nullptr);
    EXPECT_TRUE(fWrites.empty());
}

// ---- the result dialog ----

class TestResultDialog : public TStoredFamilyForm
{
protected:
    /**
     * The dialog adding, given `entry`; whether OK closed it. A refusal, when one is expected, is
     * answered with its only button.
     */
    bool okCloses(TTestResultForm &form, const TEntry &entry, bool refusal)
    {
        // Stays false if the callback never runs, so a dialog that did not open counts as not
        // closed by OK.
        bool closed = false;
        ui().answerModal([&](QDialog &dialog) {
            // The refusal appears during the click on OK, so its answer has to be there
            // beforehand.
            if (refusal)
                ui().answerMessage(mrOk);
            fill(form, entry);
            child<QPushButton>(dialog, "OKBtn").click();
            closed = dialog.result() == QDialog::Accepted;
            // What was typed is still there after a refusal.
            if (!closed) {
                EXPECT_EQ(child<QLineEdit>(dialog, "DescriptionEdit").text(),
                          QString::fromUtf8(entry.description));
            }
            // After a refusal the dialog is still open, and returning Rejected ends it. Without
            // that a refused entry would have no way out of execute.
            return closed ? dialog.result() : int(QDialog::Rejected);
        });
        // Runs the callback before it returns, which is why the callback may capture the locals by
        // reference.
        form.execute();
        return closed;
    }
};

// Each case gives an entry to a new dialog and expects either one error message or the texts that
// the dialog hands back in Value and Desc.
TEST_F(TestResultDialog, okRefusesWhatCannotBeStoredAndStaysOpen)
{
    exec(QStringLiteral("INSERT INTO Tests (TestID, Name, TestKind) VALUES (703, 'Panel', 4)"));
    // Leaves the test 'Panel' with a kind that has no row, so there is no description to look up.
    // The last case expects "?" in its place.
    exec(QStringLiteral("DELETE FROM TestKinds WHERE TestKindID = 4"));
    struct Case
    {
        const char *name;
        const char *locale;
        TEntry entry;
        const char *message; // the refusal, or null when OK closes
        // What the form holds after OK, still as text: "12,5" stays as typed under de_DE, and a
        // yes/no test gives "1" or "0". Not compared for a refusal.
        const char *value;
        const char *description;
    };
    const Case cases[] = {
        {"no test", "en_GB", {nullptr, "1", false, "x"}, "No result or no test chosen!", "", ""},
        {"measured without value or description",
         "en_GB",
         {"Mammogram"},
         "No result or no test chosen!",
         "",
         ""},
        {"not a number",
         "en_GB",
         {"Mammogram", "12,5x"},
         "Invalid test result -\"12,5x\"\nmust be numeric!",
         "",
         ""},
        {"two decimal commas",
         "de_DE",
         {"Mammogram", "1,5,2"},
         "Invalid test result -\"1,5,2\"\nmust be numeric!",
         "",
         ""},
        {"decimal comma", "de_DE", {"Mammogram", "12,5"}, nullptr, "12,5", ""},
        {"description alone", "en_GB", {"Mammogram", "", false, "awaited"}, nullptr, "", "awaited"},
        {"yes/no positive", "en_GB", {"BRCA1 screen", "", true}, nullptr, "1", "Mutation"},
        {"yes/no of a kind without a row", "en_GB", {"Panel", "", false}, nullptr, "0", "?"},
    };
    for (const Case &c : cases) {
        // Set before the form is built, so the form lives wholly under the case's locale.
        TLocaleInPlace locale(c.locale);
        ui().reset();
        TTestResultForm form(fModule->PedigreeDBConnection, &fOwner);
        form.NewRecord = true;
        const bool closed = okCloses(form, c.entry, c.message != nullptr);
        EXPECT_EQ(closed, c.message == nullptr) << c.name;
        if (c.message) {
            ASSERT_EQ(ui().messages.size(), 1u) << c.name;
            EXPECT_EQ(ui().messages[0].title, QStringLiteral("Test results")) << c.name;
            EXPECT_EQ(ui().messages[0].instruction, QString::fromUtf8(c.message)) << c.name;
            EXPECT_EQ(ui().messages[0].icon, int(tiError)) << c.name;
            continue;
        }
        EXPECT_TRUE(ui().messages.empty()) << c.name;
        EXPECT_EQ(form.Value, QString::fromUtf8(c.value)) << c.name;
        EXPECT_EQ(form.Desc, QString::fromUtf8(c.description)) << c.name;
    }
}

// Walks one dialog through three states: nothing chosen, a yes/no test, then a measured one. Going
// from one to the other also shows that the controls of the former choice are taken away again.
TEST_F(TestResultDialog, addingOffersOnlyTheTestUntilOneIsChosen)
{
    TTestResultForm form(fModule->PedigreeDBConnection, &fOwner);
    form.NewRecord = true;
    ui().answerModal([](QDialog &dialog) {
        EXPECT_EQ(child<QComboBox>(dialog, "TestCB").currentIndex(), -1);
        EXPECT_FALSE(child<QDateEdit>(dialog, "TestDatePicker").isVisibleTo(&dialog));
        EXPECT_FALSE(child<QLineEdit>(dialog, "DescriptionEdit").isVisibleTo(&dialog));
        auto &tests = child<QComboBox>(dialog, "TestCB");
        const int yesNo = tests.findText(QStringLiteral("BRCA1 screen"));
        tests.setCurrentIndex(yesNo);
        Q_EMIT tests.activated(yesNo);
        EXPECT_TRUE(child<QDateEdit>(dialog, "TestDatePicker").isVisibleTo(&dialog));
        EXPECT_TRUE(child<QCheckBox>(dialog, "PositiveCheck").isVisibleTo(&dialog));
        EXPECT_FALSE(child<QLineEdit>(dialog, "ValueEdit").isVisibleTo(&dialog));
        const int measured = tests.findText(QStringLiteral("Mammogram"));
        tests.setCurrentIndex(measured);
        Q_EMIT tests.activated(measured);
        EXPECT_FALSE(child<QCheckBox>(dialog, "PositiveCheck").isVisibleTo(&dialog));
        EXPECT_TRUE(child<QLineEdit>(dialog, "ValueEdit").isVisibleTo(&dialog));
        // Ends the dialog without OK, as only visibility is of interest; execute hands the same
        // result back.
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(form.execute(), int(QDialog::Rejected));
}

// The note on entering a mutation screen belongs to yes/no tests: a measured test (a value, as a
// CA125 level) shows none, whether its result is edited or the test is chosen while adding.
TEST_F(TestResultDialog, theYesNoNoteShowsOnlyForAYesNoTest)
{
    // Inserted before the dialogs are built. It gives a second measured test beside Mammogram, so
    // the rule does not rest on a single name.
    exec(QStringLiteral("INSERT INTO Tests (TestID, Name, TestKind) VALUES (703, 'CA125', 2)"));
    const struct
    {
        const char *test;
        bool noted;
    } cases[] = {{"CA125", false}, {"Mammogram", false}, {"BRCA1 screen", true}};
    const auto noteShown = [](QDialog &dialog) {
        return child<QLabel>(dialog, "NoteLabel").isVisibleTo(&dialog);
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.test);
        const int testID =
            scalar(QStringLiteral("SELECT TestID FROM Tests WHERE Name='%1'").arg(c.test)).toInt();
        // An edited result.
        TTestResultForm edited(fModule->PedigreeDBConnection, &fOwner);
        // NewRecord is left alone here, so the form opens as an edit of the test with this id.
        edited.testID = testID;
        edited.Value = QStringLiteral("1");
        ui().answerModal([&](QDialog &dialog) {
            EXPECT_EQ(noteShown(dialog), c.noted) << "editing";
            return int(QDialog::Rejected);
        });
        edited.execute();
        // A result added: no note until a test is chosen.
        TTestResultForm added(fModule->PedigreeDBConnection, &fOwner);
        added.NewRecord = true;
        ui().answerModal([&](QDialog &dialog) {
            EXPECT_FALSE(noteShown(dialog)) << "no test chosen";
            auto &tests = child<QComboBox>(dialog, "TestCB");
            // The list entries carry the test's id as their data, so the choice can be made by id
            // instead of by name.
            const int chosen = tests.findData(testID);
            tests.setCurrentIndex(chosen);
            Q_EMIT tests.activated(chosen);
            EXPECT_EQ(noteShown(dialog), c.noted) << "chosen while adding";
            return int(QDialog::Rejected);
        });
        added.execute();
    }
}

TEST_F(TestResultDialog, anEmptyListOfTestsSaysWhereAnAdministratorAddsThem)
{
    // The order matters: the second pass deletes the tests, and nothing puts them back for a
    // further one.
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "no tests" : "tests");
        if (empty)
            exec(QStringLiteral("DELETE FROM Tests"));
        TTestResultForm form(fModule->PedigreeDBConnection, &fOwner);
        form.NewRecord = true;
        ui().answerModal([empty](QDialog &dialog) {
            EXPECT_EQ(child<QComboBox>(dialog, "TestCB").count() == 0, empty);
            const auto &hint = child<QLabel>(dialog, "EmptyTestListLabel");
            EXPECT_EQ(hint.isVisibleTo(&dialog), empty);
            // The wording is checked in both passes, as the label exists with its text even while
            // it is hidden.
            EXPECT_TRUE(hint.text().contains(QStringLiteral("The list of tests is empty")));
            EXPECT_TRUE(hint.text().contains(
                QStringLiteral("\"Administer database\", tab \"Edit...\", \"Edit list of "
                               "tests...\"")));
            return int(QDialog::Rejected);
        });
        EXPECT_EQ(form.execute(), int(QDialog::Rejected));
    }
}

TEST_F(TestResultDialog, theReceivedTickFollowsTheDates)
{
    struct Case
    {
        QDate received;
        QDate test;
        bool shown;
        // Never earlier than the test's date: 5 January 2024 for a test of 10 February 2024 is
        // stored as 10 February, while 1 March stays as picked.
        QDate stored; // what a ticked box stores for that picked date
    };
    const QDate test(2024, 2, 10);
    // A received date shows ticked whenever the drawing reads the result as received: also one
    // before the test's date, and never a day before 1900, which stands for none.
    const Case cases[] = {
        {QDate(2024, 3, 1), test, true, QDate(2024, 3, 1)},
        {test, test, true, test},
        {QDate(2024, 1, 5), test, true, test},
        {QDate(1899, 12, 31), test, false, test},
        {QDate(), test, false, QDate()},
    };
    for (const Case &c : cases) {
        const QDateTime received =
            c.received.isValid() ? QDateTime(c.received, QTime(0, 0)) : QDateTime();
        EXPECT_EQ(TTestResultForm::showsReceived(received), c.shown)
            << c.received.toString().toStdString();
        // Without a picked date there is nothing to raise to the test's date, so the invalid case
        // checks only the tick.
        if (c.received.isValid()) {
            EXPECT_EQ(TTestResultForm::receivedDate(c.received, c.test), c.stored);
        }
    }
    // Editing shows the stored tick; unticking it stores no date at all.
    TTestResultForm form(fModule->PedigreeDBConnection, &fOwner);
    form.testID = 701;
    // The form takes the sign as well as a number: "+ve" comes up as a ticked box and is handed
    // back as "1" after OK.
    form.Value = QStringLiteral("+ve");
    form.TestDate = QDateTime(QDate(2019, 3, 1), QTime(0, 0));
    form.DateReceived = QDateTime(QDate(2019, 4, 15), QTime(0, 0));
    ui().answerModal([](QDialog &dialog) {
        EXPECT_TRUE(child<QCheckBox>(dialog, "ReceivedCheck").isChecked());
        EXPECT_TRUE(child<QCheckBox>(dialog, "PositiveCheck").isChecked());
        // Only the tick is removed, the date in the picker stays; the form must still come back
        // with an invalid DateReceived.
        child<QCheckBox>(dialog, "ReceivedCheck").setChecked(false);
        child<QPushButton>(dialog, "OKBtn").click();
        return dialog.result();
    });
    ASSERT_EQ(form.execute(), int(QDialog::Accepted));
    EXPECT_FALSE(form.DateReceived.isValid());
    EXPECT_EQ(form.Value, QStringLiteral("1"));
}
