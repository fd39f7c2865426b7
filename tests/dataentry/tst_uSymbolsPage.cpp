/*
 * Drives the symbols page of an individual's data form inside a scripted modal dialog, then
 * compares the grid, the recorded write calls and the individual in memory. A test first gives the
 * individual its marks with carry, then usually hands onPage a callback that works the page and
 * presses OK or Cancel, and finally checks what is left once the form has closed. Two moments of
 * writing are kept apart: adding or removing a mark reaches the writer at once, while ages and
 * boxes wait for OK. The tag table and the presenter live outside the fixture, so it puts them
 * back after each test.
 */
#include "TRecordingWriter.h"
#include "TScriptedPresenter.h"
#include "TSymbolsPageSteps.h"
#include "dataentry/forms/uIndDataForm.h"
#include "dataentry/forms/uSymbolsPage.h"
#include "foundation/uAgeCodes.h"
#include "foundation/uAttributes.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

// The page "Symbols" of the data form, on a family in memory: the marks associated with
// diseases, added and removed at once, their ages written at OK.

namespace {

/** What a grid row shows: meaning, the two ages and boxes, the mark and the change flag. */
struct TRow
{
    QString meaning;
    QString age1;
    bool confirmed1;
    QString age2;
    bool confirmed2;
    // Parsed from the cell's text with toInt, so a cell without a number would read as 0.
    int mark;
    // Kept as the cell's own text: "0" for an untouched row, "1" for one that was edited or has
    // just been added.
    QString changed;
};

// GoogleTest prints a row with this when a comparison fails. Boxes come out as 0 or 1 and an empty
// age leaves nothing between its bars, so the Carrier row of the first test reads
// Carrier|41|1||0|10|0.
std::ostream &operator<<(std::ostream &out, const TRow &row)
{
    return out << qPrintable(row.meaning) << '|' << qPrintable(row.age1) << '|' << row.confirmed1
               << '|' << qPrintable(row.age2) << '|' << row.confirmed2 << '|' << row.mark << '|'
               << qPrintable(row.changed);
}

// Lets EXPECT_EQ compare single rows and whole vectors of them. A field added to TRow has to be
// added here too, or a difference in it would go unnoticed.
bool operator==(const TRow &a, const TRow &b)
{
    return a.meaning == b.meaning && a.age1 == b.age1 && a.confirmed1 == b.confirmed1
           && a.age2 == b.age2 && a.confirmed2 == b.confirmed2 && a.mark == b.mark
           && a.changed == b.changed;
}

// Reads the grid cell by cell into plain values, top to bottom. Every cell it touches must hold an
// item, because item() returns null for a cell without one and the lambdas use the result
// directly.
std::vector<TRow> rowsOf(const QTableWidget &grid)
{
    std::vector<TRow> rows;
    for (int r = 0; r < grid.rowCount(); ++r) {
        const auto text = [&](int c) { return grid.item(r, c)->text(); };
        const auto checked = [&](int c) { return grid.item(r, c)->checkState() == Qt::Checked; };
        // The braces fill TRow by position, so this order has to match the order of its fields.
        rows.push_back({text(TSymbolsPage::colSymbol),
                        text(TSymbolsPage::colAge1),
                        checked(TSymbolsPage::colConfirmed1),
                        text(TSymbolsPage::colAge2),
                        checked(TSymbolsPage::colConfirmed2),
                        text(TSymbolsPage::colMark).toInt(),
                        text(TSymbolsPage::colChanged)});
    }
    return rows;
}

// Builds a record from its four values in the order of the grid's columns. An age of 0 is shown as
// an empty cell, as the first test expects.
TSymDiagnosis diagnosis(int age1, bool confirmed1, int age2, bool confirmed2)
{
    TSymDiagnosis record;
    record.AgeOfOnset1 = age1;
    record.Confirmed1 = confirmed1;
    record.AgeOfOnset2 = age2;
    record.Confirmed2 = confirmed2;
    return record;
}

// A stored man whose family gives the marks their meanings; four marks are associated with
// diseases.
class SymbolsPage : public ::testing::Test
{
protected:
    SymbolsPage()
    {
        scriptedPresenter().reset();
        // The tag table is reached by reference and outlives the fixture, so its contents are
        // copied before they are changed; the destructor writes the copy back.
        fFormerTags = symbolAnalysisTags();
        // Cleared first, so that exactly the four marks tagged next count as disease marks,
        // whatever the table held before.
        symbolAnalysisTags().fill(0);
        for (eSymbolTypes mark : {eCarrier, eQuery, eSideBar, stAffected})
            symbolAnalysisTags()[std::size_t(mark)] = 1;
        // Without this setting the form hides the tab, which the last test checks.
        fSettings.setUseSymbolAssociations(true);
        fMan = fPedigree.addSymbol();
        fMan->setDBID(PedigreeDB, QStringLiteral("7"));
        fPedigree.setSymbolMeaning(eCarrier, QStringLiteral("Carrier"));
        fPedigree.setSymbolMeaning(eQuery, QStringLiteral("Query"));
        fPedigree.setSymbolMeaning(eSideBar, QStringLiteral("Side bar"));
        fPedigree.setSymbolMeaning(stAffected, QStringLiteral("Affected"));
        // The plus gets a meaning but no tag. A page that listed marks by meaning alone would show
        // it and fail the first test.
        fPedigree.setSymbolMeaning(ePlus, QStringLiteral("Plus"));
        fForm.basePedigree = &fPedigree;
    }
    ~SymbolsPage() override
    {
        symbolAnalysisTags() = fFormerTags;
        scriptedPresenter().reset();
    }

    // Gives the individual the listed marks with their ages. The records are stored one by one,
    // while the set is collected first and handed over once at the end.
    void carry(std::initializer_list<std::pair<eSymbolTypes, TSymDiagnosis>> marks)
    {
        TSymbolSets set;
        for (const auto &[mark, record] : marks) {
            set.include(mark);
            fMan->setSymbolDiagnoses(mark, record);
        }
        fMan->setSymbolSet(set);
    }
    /** Shows the form at the page; `act` works on the page and ends the form (OK or Cancel). */
    void onPage(const std::function<void(TIndDataForm &, TSymbolsPage &)> &act,
                bool readOnly = false)
    {
        // The answer has to be in place before the form is shown, because the callback runs while
        // showIndividualDataForm is still busy with its dialog.
        scriptedPresenter().answerModal([&](QDialog &dialog) {
            // The cast is unchecked, so the dialog answered here must be the data form itself.
            auto &form = static_cast<TIndDataForm &>(dialog);
            auto *page = form.findChild<TSymbolsPage *>();
            EXPECT_NE(page, nullptr);
            // Forgets calls recorded before the page is worked on, so the counts in a test cover
            // only what its callback and the closing of the form cause.
            fWriter.clear();
            // A missing page has already failed the expectation above; the callback is skipped
            // rather than given a null reference.
            if (page)
                act(form, *page);
            // The result is whatever the button pressed in the callback left in the form.
            return form.result();
        });
        fForm.showIndividualDataForm(*fMan, TIndDataForm::pgSymbols, readOnly);
    }

    std::array<int, enumCount<eSymbolTypes>> fFormerTags{};
    TViewAttributes fSettings{nullptr};
    // Built from fSettings and therefore declared after it; members are destroyed in reverse
    // order, so it is gone before the settings it refers to.
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TRecordingWriter fWriter;
    TPedigree fPedigree;
    TSymbol *fMan = nullptr;
    // Declared before fForm, which is constructed with its address. Reverse destruction then ends
    // the form before its owner.
    QWidget fOwner;
    TIndDataForm fForm{&fOwner};
};

} // namespace

// Opens the page on three carried marks, one of them untagged, and presses OK without an edit: two
// rows appear and nothing is written.
TEST_F(SymbolsPage, showingListsTheAssociatedMarksAndARowForEachTheIndividualCarries)
{
    carry({{eCarrier, diagnosis(41, true, 0, false)},
           {ePlus, diagnosis(12, false, 0, false)},
           {stAffected, diagnosis(0, false, 55, true)}});
    onPage([](TIndDataForm &form, TSymbolsPage &page) {
        EXPECT_EQ(form.findChild<QTabWidget *>()->currentIndex(), int(TIndDataForm::pgSymbols));
        const QTreeWidget &list = *page.markList();
        const std::pair<const char *, int> entries[] = {
            {"Carrier", 10}, {"Query", 11}, {"Side bar", 12}, {"Affected", 17}};
        // Asserted rather than expected, since topLevelItem returns null past the end and the loop
        // would use it.
        ASSERT_EQ(list.topLevelItemCount(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(list.topLevelItem(i)->text(0), QLatin1String(entries[i].first));
            // The second column shows the mark's own number, not its place in the list: "Affected"
            // is the fourth entry but shows 17.
            EXPECT_EQ(list.topLevelItem(i)->text(1), QString::number(entries[i].second));
            EXPECT_TRUE(list.topLevelItem(i)->textAlignment(1) & Qt::AlignRight);
        }
        // The plus is no disease mark: the individual keeps it, the page does not show it.
        const std::vector<TRow> expected = {
            {QStringLiteral("Carrier"), QStringLiteral("41"), true, QString(), false, 10, "0"},
            {QStringLiteral("Affected"), QString(), false, QStringLiteral("55"), true, 17, "0"},
        };
        EXPECT_EQ(rowsOf(*page.grid()), expected);
        pressButton(form, "OKBtn");
    });
    // OK on an untouched page neither reports the set as changed nor saves a row.
    EXPECT_FALSE(fForm.changeMask().contains(siSymSet));
    EXPECT_EQ(fWriter.count(QStringLiteral("saveIndividualSymbolDetail")), 0);
    EXPECT_EQ(fWriter.count(QStringLiteral("saveIndDetail")), 0);
}

// Follows one added mark through the writer, the individual, the change mask and the grid, then
// tries the same mark again and another by double-click before cancelling.
TEST_F(SymbolsPage, addingAMarkWritesItsRowAndTheSetAtOnceAndCancelKeepsBoth)
{
    carry({{eCarrier, diagnosis(41, true, 0, false)}});
    // Ages left over from an earlier removal are not what the new row shows.
    fMan->setSymbolDiagnoses(eQuery, diagnosis(30, true, 31, true));
    onPage([&](TIndDataForm &form, TSymbolsPage &page) {
        chooseMark(page, eQuery);
        pressButton(form, "AddSymbolBtn");

        const auto calls = fWriter.calls();
        // Exactly two writes, in this order: first the mark's own row, then the individual's
        // details limited to the set of marks.
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].operation, QStringLiteral("saveIndividualSymbolDetail"));
        EXPECT_EQ(calls[0].index, int(eQuery));
        EXPECT_EQ(calls[1].operation, QStringLiteral("saveIndDetail"));
        EXPECT_EQ(calls[1].symFields, setSymInfo{siSymSet});
        EXPECT_TRUE(fMan->SymbolSet().contains(eQuery));
        EXPECT_TRUE(form.changeMask().contains(siSymSet));
        // The leftover ages 30 and 31 were cleared by the adding itself, before any OK.
        EXPECT_EQ(fMan->getSymbolDiagnoses(eQuery).AgeOfOnset1, 0);
        EXPECT_FALSE(fMan->getSymbolDiagnoses(eQuery).Confirmed2);
        // The new row shows "-1" in both age cells although the individual holds 0, and it is
        // flagged as changed from the start.
        const TRow added{QStringLiteral("Query"), "-1", false, "-1", false, 11, "1"};
        ASSERT_EQ(page.grid()->rowCount(), 2);
        EXPECT_EQ(rowsOf(*page.grid())[1], added);
        // The current cell then moves to column 1 of the row above the new one.
        EXPECT_EQ(page.grid()->currentRow(), 0);
        EXPECT_EQ(page.grid()->currentColumn(), int(TSymbolsPage::colAge1));

        // The same mark again, by a double-click this time: nothing.
        fWriter.clear();
        chooseMark(page, eQuery);
        // The signal is emitted directly, so no mouse event or shown window is needed; the current
        // item is the one chooseMark has just selected.
        Q_EMIT page.markList()->itemDoubleClicked(page.markList()->currentItem(), 0);
        EXPECT_EQ(page.grid()->rowCount(), 2);
        EXPECT_TRUE(fWriter.calls().empty());

        // A double-click on another mark adds it.
        chooseMark(page, stAffected);
        Q_EMIT page.markList()->itemDoubleClicked(page.markList()->currentItem(), 0);
        EXPECT_EQ(page.grid()->rowCount(), 3);
        // The affected mark has written its own calls by now. Clearing them makes the check after
        // the form closes speak of Cancel alone.
        fWriter.clear();
        pressButton(form, "CancelBtn");
    });
    // Cancel writes nothing more, and the individual keeps what was written.
    EXPECT_TRUE(fWriter.calls().empty());
    EXPECT_TRUE(fMan->SymbolSet().contains(eQuery));
    EXPECT_TRUE(fMan->SymbolSet().contains(stAffected));
}

// Removes row 0 of three and checks that texts, boxes, mark numbers and change flags all move up
// together, and that OK then still saves the right mark.
TEST_F(SymbolsPage, removingTheFirstOfThreeMovesTheOtherRowsUpWhole)
{
    carry({{eCarrier, diagnosis(41, true, 0, false)},
           {eQuery, diagnosis(50, false, 60, true)},
           {stAffected, diagnosis(30, true, 35, false)}});
    onPage([&](TIndDataForm &form, TSymbolsPage &page) {
        QTableWidget &grid = *page.grid();
        // The last row is edited, so its change flag has to travel with it.
        grid.item(2, TSymbolsPage::colConfirmed2)->setCheckState(Qt::Checked);
        // The removal acts on the row of the current cell, so the choice has to be made before the
        // button is pressed.
        grid.setCurrentCell(0, TSymbolsPage::colSymbol);
        pressButton(form, "RemoveSymbolBtn");

        // The edited row was third and is now second: its second box went from unticked to ticked
        // and its flag is "1", while the Query row keeps "0".
        const std::vector<TRow> expected = {
            {QStringLiteral("Query"), "50", false, "60", true, 11, "0"},
            {QStringLiteral("Affected"), "30", true, "35", true, 17, "1"},
        };
        EXPECT_EQ(rowsOf(grid), expected);
        const auto calls = fWriter.calls();
        // Removal mirrors adding: the mark's row is deleted first, then the set is saved.
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].operation, QStringLiteral("deleteIndividualSymbol"));
        EXPECT_EQ(calls[0].index, int(eCarrier));
        EXPECT_EQ(calls[1].operation, QStringLiteral("saveIndDetail"));
        EXPECT_EQ(calls[1].symFields, setSymInfo{siSymSet});
        EXPECT_FALSE(fMan->SymbolSet().contains(eCarrier));
        EXPECT_TRUE(form.changeMask().contains(siSymSet));
        // The two calls of the removal are checked, so what is recorded from here on belongs to
        // OK.
        fWriter.clear();
        pressButton(form, "OKBtn");
    });
    // OK writes the one changed row, and the set once more with the form's other changes.
    const auto saved = fWriter.callsTo(QStringLiteral("saveIndividualSymbolDetail"));
    ASSERT_EQ(saved.size(), 1u);
    // The edited row now stands at index 1, yet the call carries the mark's number. A save that
    // went by the row's former place would show up here.
    EXPECT_EQ(saved[0].index, int(stAffected));
    EXPECT_TRUE(fMan->getSymbolDiagnoses(stAffected).Confirmed2);
    const auto details = fWriter.callsTo(QStringLiteral("saveIndDetail"));
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0].symFields, setSymInfo{siSymSet});
}

// Edits one of two rows and checks that OK saves that row alone and leaves the other mark's age at
// 41.
TEST_F(SymbolsPage, okWritesTheAgesAndBoxesOfChangedRowsOnly)
{
    carry(
        {{eCarrier, diagnosis(41, true, 0, false)}, {stAffected, diagnosis(30, false, 0, false)}});
    onPage([&](TIndDataForm &form, TSymbolsPage &page) {
        QTableWidget &grid = *page.grid();
        grid.item(1, TSymbolsPage::colAge1)->setText(QStringLiteral("c45"));
        grid.item(1, TSymbolsPage::colAge2)->setText(QStringLiteral("50-55"));
        grid.item(1, TSymbolsPage::colConfirmed1)->setCheckState(Qt::Checked);
        // The flag is set by the cell edits themselves, without any button, and only on the row
        // they touch.
        EXPECT_EQ(grid.item(1, TSymbolsPage::colChanged)->text(), QStringLiteral("1"));
        EXPECT_EQ(grid.item(0, TSymbolsPage::colChanged)->text(), QStringLiteral("0"));
        // Editing ages writes nothing until OK, and the set is no change.
        EXPECT_TRUE(fWriter.calls().empty());
        EXPECT_FALSE(form.changeMask().contains(siSymSet));
        pressButton(form, "OKBtn");
    });
    const auto saved = fWriter.callsTo(QStringLiteral("saveIndividualSymbolDetail"));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].index, int(stAffected));
    const TSymDiagnosis affected = fMan->getSymbolDiagnoses(stAffected);
    // Compared through textToAgeCode, so the test depends on the text being converted and not on a
    // particular code number.
    EXPECT_EQ(affected.AgeOfOnset1, textToAgeCode(QStringLiteral("c45")));
    EXPECT_EQ(affected.AgeOfOnset2, textToAgeCode(QStringLiteral("50-55")));
    EXPECT_TRUE(affected.Confirmed1);
    EXPECT_FALSE(affected.Confirmed2);
    EXPECT_EQ(fMan->getSymbolDiagnoses(eCarrier).AgeOfOnset1, 41);
    // Ages belong to the rows of the marks; with the set unchanged there is no reason to save the
    // individual's details.
    EXPECT_EQ(fWriter.count(QStringLiteral("saveIndDetail")), 0);
}

// Types an age the page refuses, then one it accepts as empty, and checks what OK stores for both.
TEST_F(SymbolsPage, anUnreadableAgeIsToldAndTheCellGoesBack)
{
    carry({{eCarrier, diagnosis(41, true, 0, false)}});
    onPage([&](TIndDataForm &form, TSymbolsPage &page) {
        QTableWidget &grid = *page.grid();
        // Scripted before the cell changes, because the message is raised while setText is still
        // running.
        scriptedPresenter().answerMessage(mrOk);
        grid.item(0, TSymbolsPage::colAge1)->setText(QStringLiteral("300"));
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_EQ(scriptedPresenter().messages[0].title,
                  QStringLiteral("Editing age at last observation"));
        // The refused text leaves no trace: the cell shows 41 again and the row does not count as
        // changed.
        EXPECT_EQ(grid.item(0, TSymbolsPage::colAge1)->text(), QStringLiteral("41"));
        EXPECT_EQ(grid.item(0, TSymbolsPage::colChanged)->text(), QStringLiteral("0"));
        // "-1", which a new row shows, reads as no age.
        grid.item(0, TSymbolsPage::colAge2)->setText(QStringLiteral("-1"));
        // Still the one message from "300", so "-1" was taken without complaint.
        EXPECT_EQ(scriptedPresenter().messages.size(), 1u);
        pressButton(form, "OKBtn");
    });
    EXPECT_EQ(fMan->getSymbolDiagnoses(eCarrier).AgeOfOnset1, 41);
    EXPECT_EQ(fMan->getSymbolDiagnoses(eCarrier).AgeOfOnset2, kNoAge);
}

// An edited age lives only in the grid until OK; Cancel drops it, and the individual still has 41.
TEST_F(SymbolsPage, cancelWritesNoAges)
{
    carry({{eCarrier, diagnosis(41, true, 0, false)}});
    onPage([&](TIndDataForm &form, TSymbolsPage &page) {
        page.grid()->item(0, TSymbolsPage::colAge1)->setText(QStringLiteral("45"));
        pressButton(form, "CancelBtn");
    });
    EXPECT_TRUE(fWriter.calls().empty());
    EXPECT_EQ(fMan->getSymbolDiagnoses(eCarrier).AgeOfOnset1, 41);
}

// Checks the disabled buttons and then goes past them with a double-click and direct calls, so the
// page itself has to refuse a change.
TEST_F(SymbolsPage, readOnlyChangesNothing)
{
    carry({{eCarrier, diagnosis(41, true, 0, false)}});
    onPage(
        [&](TIndDataForm &form, TSymbolsPage &page) {
            EXPECT_FALSE(
                form.findChild<QPushButton *>(QStringLiteral("AddSymbolBtn"))->isEnabled());
            EXPECT_FALSE(
                form.findChild<QPushButton *>(QStringLiteral("RemoveSymbolBtn"))->isEnabled());
            chooseMark(page, eQuery);
            Q_EMIT page.markList()->itemDoubleClicked(page.markList()->currentItem(), 0);
            EXPECT_FALSE(page.addMark(eSideBar));
            // Gives the removal a row to act on; without a current cell, nothing happening would
            // prove little.
            page.grid()->setCurrentCell(0, 0);
            page.removeSelectedMark();
            EXPECT_EQ(page.grid()->rowCount(), 1);
            const QTableWidgetItem *age = page.grid()->item(0, TSymbolsPage::colAge1);
            const QTableWidgetItem *box = page.grid()->item(0, TSymbolsPage::colConfirmed1);
            // Ages and boxes are locked by different item flags, so each is checked on its own.
            EXPECT_FALSE(age->flags() & Qt::ItemIsEditable);
            EXPECT_FALSE(box->flags() & Qt::ItemIsUserCheckable);
            pressButton(form, "OKBtn");
        },
        true);
    EXPECT_TRUE(fWriter.calls().empty());
    EXPECT_EQ(fMan->SymbolSet(), TSymbolSets{eCarrier});
}

// With associations switched off the tab is not visible even though the form is asked to open at
// it, and OK writes nothing.
TEST_F(SymbolsPage, withoutAssociationsThePageIsHiddenAndOKLeavesTheMarks)
{
    carry({{eCarrier, diagnosis(41, true, 0, false)}});
    fSettings.setUseSymbolAssociations(false);
    scriptedPresenter().answerModal([](QDialog &form) {
        EXPECT_FALSE(form.findChild<QTabWidget *>()->isTabVisible(TIndDataForm::pgSymbols));
        form.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
        return form.result();
    });
    fForm.showIndividualDataForm(*fMan, TIndDataForm::pgSymbols, false);
    // The writer is not cleared here as onPage does, so this covers everything since the fixture
    // was built.
    EXPECT_TRUE(fWriter.calls().empty());
}
