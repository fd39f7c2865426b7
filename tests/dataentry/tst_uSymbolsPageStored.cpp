/*
 * Repeats adding, removing and OK on the symbols page against a stored family, and reads the
 * tables back with SQL. A mark is held in two places, a row of individualSymbols and a bit in the
 * individual's SymbolSet column, and the tests check that both agree with the individual in memory
 * after the form closes. Two of them end with Cancel, because the writes at the moment of adding
 * or removing must survive it.
 */
#include "TStoredFamilyForm.h"
#include "TSymbolsPageSteps.h"

#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>

// The page "Symbols" on a family read from the pedigree database: a mark added or removed is
// written at once with the individual's set of marks, so that Cancel leaves the two in step.

namespace {

class StoredSymbolsPage : public TStoredFamilyForm
{
protected:
    void SetUp() override
    {
        // The base sets up first, since the statement below needs its database.
        TStoredFamilyForm::SetUp();
        // The quarter mark and the affected mark stand for diseases.
        exec(QStringLiteral("UPDATE symbolNames SET analysisTag=1 WHERE SymbolID IN (3, 17);"));
        fSettings.setUseSymbolAssociations(true);
    }

    // Shows the form for the given individual at the page and lets `act` work on it. The answer is
    // registered before the form opens, and a page that is not found fails the test without
    // calling `act`.
    void onPage(TSymbol *sym, const std::function<void(QDialog &, TSymbolsPage &)> &act)
    {
        scriptedPresenter().answerModal([&](QDialog &form) {
            auto *page = form.findChild<TSymbolsPage *>();
            EXPECT_NE(page, nullptr);
            if (page)
                act(form, *page);
            return form.result();
        });
        fForm->showIndividualDataForm(*sym, TIndDataForm::pgSymbols, false);
    }
    // The whole set as one 64-bit number, to be compared with the mask of the set in memory or
    // turned back with fromMask.
    qint64 storedSymbolSet(int id)
    {
        return scalar(QStringLiteral("SELECT SymbolSet FROM Individuals WHERE "
                                     "InternalIndividualID=%1")
                          .arg(id))
            .toLongLong();
    }
    // A count rather than a yes or no, so a mark stored twice for one individual would show as 2.
    int markRows(int id, int mark)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM individualSymbols WHERE "
                                     "IndividualID=%1 AND SymbolID=%2")
                          .arg(id)
                          .arg(mark))
            .toInt();
    }
};

} // namespace

TEST_F(StoredSymbolsPage, aMarkAddedThenCancelledStaysInTheTableAndInTheSetColumn)
{
    // Makes sure the row found at the end was written by this test and not by the stored family.
    ASSERT_EQ(markRows(10012, stAffected), 0);
    onPage(fWife, [&](QDialog &form, TSymbolsPage &page) {
        chooseMark(page, stAffected);
        pressButton(form, "AddSymbolBtn");
        ASSERT_EQ(page.grid()->rowCount(), 1);
        pressButton(form, "CancelBtn");
    });
    EXPECT_EQ(markRows(10012, stAffected), 1);
    EXPECT_TRUE(fWife->SymbolSet().contains(stAffected));
    // Comparing the whole mask also catches another mark being lost or gained in the column, which
    // looking for stAffected alone would not.
    EXPECT_EQ(storedSymbolSet(10012), qint64(fWife->SymbolSet().mask()));
    EXPECT_TRUE(TSymbolSets::fromMask(std::uint64_t(storedSymbolSet(10012))).contains(stAffected));
}

TEST_F(StoredSymbolsPage, aMarkRemovedThenCancelledIsGoneFromTheTableAndTheSetColumn)
{
    // The stored family already gives the husband this mark, so there is a row to remove.
    ASSERT_EQ(markRows(10011, qLR), 1);
    onPage(fHusband, [&](QDialog &form, TSymbolsPage &page) {
        ASSERT_EQ(page.grid()->rowCount(), 1);
        EXPECT_EQ(page.grid()->item(0, TSymbolsPage::colAge1)->text(), QStringLiteral("30"));
        EXPECT_EQ(page.grid()->item(0, TSymbolsPage::colConfirmed1)->checkState(), Qt::Checked);
        // The removal takes the current row, so the only one is made current.
        page.grid()->setCurrentCell(0, 0);
        pressButton(form, "RemoveSymbolBtn");
        pressButton(form, "CancelBtn");
    });
    EXPECT_EQ(markRows(10011, qLR), 0);
    EXPECT_FALSE(fHusband->SymbolSet().contains(qLR));
    EXPECT_EQ(storedSymbolSet(10011), qint64(fHusband->SymbolSet().mask()));
}

// Adds a mark and fills in its row in the same session; the first age and the second box are set,
// the other box is left alone.
TEST_F(StoredSymbolsPage, okStoresTheAgesOfAnAddedMark)
{
    onPage(fWife, [&](QDialog &form, TSymbolsPage &page) {
        chooseMark(page, stAffected);
        pressButton(form, "AddSymbolBtn");
        page.grid()->item(0, TSymbolsPage::colAge1)->setText(QStringLiteral("44"));
        page.grid()->item(0, TSymbolsPage::colConfirmed2)->setCheckState(Qt::Checked);
        pressButton(form, "OKBtn");
    });
    const QString row = QStringLiteral(" FROM individualSymbols WHERE IndividualID=10012 AND "
                                       "SymbolID=17");
    EXPECT_EQ(scalar(QStringLiteral("SELECT AgeOfOnset1") + row).toInt(), 44);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Confirmation1") + row).toInt(), 0);
    // Any value but zero counts as ticked, so the check does not depend on how the database writes
    // true.
    EXPECT_NE(scalar(QStringLiteral("SELECT Confirmation2") + row).toInt(), 0);
    // The row was written when the mark was added and again at OK; one row shows that the second
    // write replaced the first.
    EXPECT_EQ(markRows(10012, stAffected), 1);
    EXPECT_EQ(storedSymbolSet(10012), qint64(fWife->SymbolSet().mask()));
}
