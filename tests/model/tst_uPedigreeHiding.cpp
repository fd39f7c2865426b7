/*
 * Exercises the pedigree's operations for hiding and showing individuals and their texts. A
 * typical test sets visibility or selection on the fixture family, runs one operation, then
 * compares the flags, the proband list and the writes captured by the recording writer. The
 * hide-and-show form is replaced by a scripted one, which changes the pedigree during the call
 * just as a user would. Which operations write matters as much as what they hide: hiding the
 * selected individuals is recorded, while hiding the unselected ones is not.
 */
#include "TSelectionFixture.h"
#include "foundation/uPresenter.h"
#include "model/uHideMatchForms.h"
#include "model/uProbands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

/** A hide-and-show form that runs the test's change and answers as scripted. */
class TScriptedHideUnhide final : public IHideUnhideForm
{
public:
    int showHideUnhide(TPedigree &pedigree) override
    {
        ++shown;
        if (change)
            change(pedigree);
        return answer;
    }
    int answer = mrOk;
    int shown = 0;
    std::function<void(TPedigree &)> change;
};

} // namespace

// Starts each test with two probands, Mary then Jill. That order matters, since probandIndexes()
// returns the list in sequence and the tests compare it exactly.
class PedigreeHiding : public SelectionFixture
{
protected:
    PedigreeHiding()
    {
        fPedigree.addProband(sym(fFamily.mary));
        fPedigree.addProband(sym(fFamily.jill));
    }

    /** The indexes written, in order, each with the one field set expected. */
    std::vector<int> writtenWith(const setSymInfo &fields) const
    {
        std::vector<int> indexes;
        for (const TWriterCall &call : fWriter.calls()) {
            // These checks are non-fatal because the ASSERT macros need a function returning void.
            // A mismatching write still adds its index, so the caller's comparison sees every
            // call.
            EXPECT_EQ(call.operation, QStringLiteral("saveIndividual"));
            EXPECT_TRUE(call.symFields == fields);
            indexes.push_back(call.index);
        }
        return indexes;
    }

    // Translates the proband list into symbol indexes, keeping its order, so a test can compare it
    // with plain numbers.
    std::vector<int> probandIndexes() const
    {
        std::vector<int> indexes;
        for (int i = 0; i < fPedigree.numProbands(); ++i)
            indexes.push_back(fPedigree.indexOfSymbol(fPedigree.probands(i)));
        return indexes;
    }
};

TEST_F(PedigreeHiding, ShowAllBringsBackTheHiddenButNotTheDeleted)
{
    sym(fFamily.tom)->setVisible(false);
    sym(fFamily.lily)->setVisible(false);
    // Ann is marked deleted rather than hidden, so she must stay invisible and be absent from the
    // writes checked below.
    sym(fFamily.ann)->setDeleteSymbol(1);
    fPedigree.setIsPartialPedigree(true);

    fPedigree.ShowAll();

    EXPECT_TRUE(sym(fFamily.tom)->visible());
    EXPECT_TRUE(sym(fFamily.lily)->visible());
    EXPECT_FALSE(sym(fFamily.ann)->visible());
    EXPECT_FALSE(fPedigree.IsPartialPedigree());
    EXPECT_EQ(writtenWith(setSymInfo{siHidden}), (std::vector<int>{fFamily.tom, fFamily.lily}))
        << "only the individuals shown again are written";
}

TEST_F(PedigreeHiding, HidingTheSelectedTakesAwayTheirProbandStatusAndRecords)
{
    fPedigree.selectSymbol(fFamily.jill, false);
    // Passing true adds Tom to the selection that already holds Jill. Only Jill is a proband, so
    // the loop below covers both a proband and an ordinary individual.
    fPedigree.selectSymbol(fFamily.tom, true);

    fPedigree.HideSelectedSymbols();

    for (int i : {fFamily.jill, fFamily.tom}) {
        EXPECT_FALSE(sym(i)->visible());
        EXPECT_EQ(sym(i)->probandStatus(), noProband);
        EXPECT_EQ(fPedigree.indIsProband(i), nullptr);
    }
    EXPECT_EQ(probandIndexes(), std::vector<int>{fFamily.mary});
    std::vector<int> written = writtenWith(setSymInfo{siHidden});
    // Sorting makes the check independent of the order in which the two were written.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<int>{fFamily.tom, fFamily.jill}));
}

// Each hide or show is one edit of the window: a failed write ends the loop and reaches the
// window, which takes the whole edit back and names the write that failed.
TEST_F(PedigreeHiding, AFailedWriteEndsTheLoopAndIsPassedOn)
{
    struct Case
    {
        const char *name;
        bool hidden; // Mary and Tom hidden from the drawing first; else both selected
        std::function<void(TPedigree &)> run;
    };
    const Case cases[] = {
        {"show all", true, [](TPedigree &p) { p.ShowAll(); }},
        {"hide the selected", false, [](TPedigree &p) { p.HideSelectedSymbols(); }},
        {"hide the texts", false, [](TPedigree &p) { p.HideSymbolInformation(); }},
        {"show the texts", false, [](TPedigree &p) { p.UnhideSymbolInformation(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Failure is switched off during setup, so the previous case's predicate cannot throw
        // outside EXPECT_THROW.
        fWriter.failWhen = nullptr;
        fWriter.clear();
        fPedigree.clearSelections();
        // Every routine has two individuals to write: Mary and Tom.
        for (int i : {fFamily.mary, fFamily.tom}) {
            sym(i)->setVisible(!c.hidden);
            // Both texts start hidden so that showing them has something to change for each
            // individual.
            sym(i)->setHideInfo(true);
        }
        if (!c.hidden) {
            fPedigree.selectSymbol(fFamily.mary, false);
            fPedigree.selectSymbol(fFamily.tom, true);
            ASSERT_EQ(fPedigree.numSymbolsSelected(), 2);
        }
        fWriter.failWhen = [](const TWriterCall &) { return true; };

        EXPECT_THROW(c.run(fPedigree), std::runtime_error);

        // The recorder counts the failing call too. One call therefore means Tom was never
        // attempted after Mary's or the other way round; a loop that swallowed the error would
        // leave two.
        EXPECT_EQ(fWriter.calls().size(), 1u) << "the loop ended at the failure";
    }
}

TEST_F(PedigreeHiding, HidingTheUnselectedLeavesOnlyTheSelectionAndWritesNothing)
{
    fPedigree.selectSymbol(fFamily.mary, false);
    fPedigree.selectSymbol(fFamily.peter, true);

    fPedigree.HideUnselectedSymbols();

    for (int i = 0; i < fPedigree.numSymbols(); ++i)
        EXPECT_EQ(sym(i)->visible(), i == fFamily.mary || i == fFamily.peter) << i;
    EXPECT_TRUE(fWriter.calls().empty());
}

TEST_F(PedigreeHiding, SymbolInformationTogglesOrIsShownAndIsWritten)
{
    struct Case
    {
        const char *name;
        std::vector<bool> hiddenBefore; // of the two selected: Mary, Tom
        int hideCalls;                  // HideSymbolInformation runs; -1: UnhideSymbolInformation
        std::vector<bool> hiddenAfter;
    };
    const Case cases[] = {
        {"hide once inverts each", {false, true}, 1, {true, false}},
        {"hide twice restores", {false, true}, 2, {false, true}},
        {"unhide clears each", {true, false}, -1, {false, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fWriter.clear();
        sym(fFamily.mary)->setHideInfo(c.hiddenBefore[0]);
        sym(fFamily.tom)->setHideInfo(c.hiddenBefore[1]);
        fPedigree.selectSymbol(fFamily.mary, false);
        fPedigree.selectSymbol(fFamily.tom, true);
        // A count of -1 takes this branch and then skips the loop below, so each case runs only
        // one kind of operation.
        if (c.hideCalls < 0)
            fPedigree.UnhideSymbolInformation();
        for (int i = 0; i < c.hideCalls; ++i)
            fPedigree.HideSymbolInformation();
        EXPECT_EQ(sym(fFamily.mary)->HideInfo(), c.hiddenAfter[0]);
        EXPECT_EQ(sym(fFamily.tom)->HideInfo(), c.hiddenAfter[1]);
        // Two individuals are written per run: one hide gives 2 writes, two hides give 4, and the
        // -1 case is raised to 1 and gives 2.
        EXPECT_EQ(int(writtenWith(setSymInfo{siHideInfo}).size()), 2 * std::max(c.hideCalls, 1));
    }
}

TEST_F(PedigreeHiding, OnlyTheWholeFamilyAsksForAReload)
{
    struct Case
    {
        eDegreesOfRelationship degree;
        eSubsets subset;
        bool reload;
    };
    const Case cases[] = {
        {drAll, ssAll, true},
        {drFirst, ssAll, false},
        {drAll, ssDesc, false},
        {drThird, ssPatMat, false},
    };
    for (const Case &c : cases) {
        // Starts as the opposite of the expected result, so the check fails if showSubset leaves
        // its output argument untouched.
        bool reload = !c.reload;
        fPedigree.showSubset(c.degree, c.subset, true, true, reload);
        EXPECT_EQ(reload, c.reload) << int(c.degree) << "/" << int(c.subset);
    }
    EXPECT_TRUE(fWriter.calls().empty());
}

TEST_F(PedigreeHiding, WithoutAWindowTheHideAndShowFormAnswersCancelAndNothingChanges)
{
    // No scripted form is installed here, so the call must return false and leave the probands and
    // visibility alone.
    EXPECT_FALSE(fPedigree.HideUnhideSymbols());
    EXPECT_EQ(probandIndexes(), (std::vector<int>{fFamily.mary, fFamily.jill}));
    for (int i = 0; i < fPedigree.numSymbols(); ++i)
        EXPECT_TRUE(sym(i)->visible());
    EXPECT_TRUE(fWriter.calls().empty());
}

TEST_F(PedigreeHiding, TheHideAndShowFormRebuildsTheProbandsFromTheVisibleOnOkOnly)
{
    struct Case
    {
        const char *name;
        int answer;
        bool confirmed;
        std::vector<int> probands;
    };
    const TFixtureFamily f = fFamily;
    const Case cases[] = {
        {"OK: the hidden proband drops out", mrOk, true, {f.jill}},
        {"Cancel: the records stay", mrCancel, false, {f.mary, f.jill}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cases share one pedigree, so the proband list, both statuses and Mary's visibility are
        // restored each time. Without this, the OK case would leave Mary hidden for the Cancel
        // case.
        fPedigree.clearProbands(false);
        sym(f.mary)->setProbandStatus(proband);
        sym(f.jill)->setProbandStatus(consultand);
        sym(f.mary)->setVisible(true);
        fPedigree.addProband(sym(f.mary));
        fPedigree.addProband(sym(f.jill));
        // A new form for each case starts its shown counter at zero, which lets the check below
        // expect exactly 1.
        TFreshInstance<TScriptedHideUnhide, IHideUnhideForm> form;
        form->answer = c.answer;
        // A form hides only on OK; the rebuild must read what it left either way.
        form->change = [&](TPedigree &pedigree) {
            if (c.answer == mrOk)
                pedigree.getSymbol(f.mary)->setVisible(false);
        };
        EXPECT_EQ(fPedigree.HideUnhideSymbols(), c.confirmed);
        EXPECT_EQ(form->shown, 1);
        // After OK, Mary is hidden and only Jill remains listed; after Cancel, both remain in
        // their original order.
        EXPECT_EQ(probandIndexes(), c.probands);
        // Mary leaves the list but keeps her status, unlike HideSelectedSymbols, which resets it
        // to noProband.
        EXPECT_EQ(sym(f.mary)->probandStatus(), proband) << "hiding keeps the status";
    }
}
