/*
 * Checks the undo history at three depths. Scripts of short steps drive the manager with commands
 * that only log their calls, which shows grouping, order, refusals and the transaction level. Move
 * and deletion records then work on a pedigree in memory, with a recording writer showing which
 * fields are saved. Last, deletions run against the pedigree database and the stored rows are read
 * back. A record is built before the change it covers, because it reads the state to return to,
 * and is handed to the manager afterwards.
 */
#include "TEditingInDatabase.h"
#include "TScriptedPresenter.h"
#include "database/uPedigreeDBWriter.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "model/TRecordingWriter.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "window/uPedigreeObject.h"
#include "window/uStructureUtils.h"
#include "window/uUndoManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// ---- the manager ----

/** A command that notes each call in a shared log as "<name>.<call>". */
class TLoggedCommand : public IUndoRedoCommand
{
public:
    // The log is kept by reference and must outlive the last call on the command. Commands that
    // share one log show their order relative to each other.
    TLoggedCommand(std::vector<std::string> &log, std::string name, bool failing = false)
        : fLog(log)
        , fName(std::move(name))
        , fFailing(failing)
    {}
    void Execute() override
    {
        // Logged before the throw, so a failed Execute still leaves its entry and a script can
        // show that the command did start.
        fLog.push_back(fName + ".Execute");
        if (fFailing)
            throw std::runtime_error("the edit failed");
    }
    void Redo() override { fLog.push_back(fName + ".Redo"); }
    void Undo() override { fLog.push_back(fName + ".Undo"); }
    // The caption is the bare name, which lets a case tell from the manager's caption which
    // command named the group.
    QString Caption() const override { return QString::fromStdString(fName); }

private:
    std::vector<std::string> &fLog;
    std::string fName;
    bool fFailing;
};

/**
 * One step of a script: "B" BeginTransaction, "E" EndTransaction, "X<name>" executes a logged
 * command (name "fail" throws from Execute), "U<n>" Undo(n), "R<n>" Redo(n).
 */
void runStep(TUndoRedoManager &manager, const std::string &step, std::vector<std::string> &log)
{
    // The text after the letter is a name or a count: "U-1" gives -1 and "Xfail" gives the name
    // "fail", which also makes the command throw. A step needs at least its letter, since
    // substr(1) throws on an empty string.
    const std::string rest = step.substr(1);
    switch (step[0]) {
    case 'B':
        manager.BeginTransaction();
        break;
    case 'E':
        manager.EndTransaction();
        break;
    case 'X':
        manager.ExecCommand(std::make_shared<TLoggedCommand>(log, rest, rest == "fail"));
        break;
    case 'U':
        manager.Undo(std::stoi(rest));
        break;
    case 'R':
        manager.Redo(std::stoi(rest));
        break;
    default:
        FAIL() << "unknown step " << step;
    }
}

// The counts, caption and level are those after the last step. The counts are of groups, not
// commands, and the caption is "Undo" when nothing is left to undo.
struct ManagerCase
{
    const char *name;
    std::vector<std::string> steps;
    std::vector<std::string> log;    // the commands' calls, in order
    std::vector<std::string> errors; // the texts of the exceptions met, in order
    int canUndo;
    int canRedo;
    const char *caption;
    int level;
};

// Defined ahead of the table that copies it: objects in one source file are initialised in order,
// so below the table it would still be unconstructed.
const std::string kUnmatched = "Unmatched TUndoRedoManager.BeginTransaction and EndTransaction";

// In the nested case the level runs 1, 2, 1, 0, so a, b and c form one group named after a, its
// first command. An unmatched "E" is reported and still lowers the level to -1, where commands,
// Undo and Redo are refused; one "B" brings it to 0, and the next command runs as a group of its
// own. A command whose Execute throws is kept in the history, so "U1" after "Xfail" calls its
// Undo.
const ManagerCase kManagerCases[] = {
    {"undoOfNothing", {"U1"}, {}, {}, 0, 0, "Undo", 0},
    {"eachCommandAGroupNewestNamed",
     {"Xa", "Xb"},
     {"a.Execute", "b.Execute"},
     {},
     2,
     0,
     "b",
     0},
    {"threeInATransactionUndoneAsOneInReverse",
     {"B", "Xa", "Xb", "Xc", "E", "U1"},
     {"a.Execute", "b.Execute", "c.Execute", "c.Undo", "b.Undo", "a.Undo"},
     {},
     0,
     1,
     "Undo",
     0},
    {"nestedTransactionsOnlyCount",
     {"B", "Xa", "B", "Xb", "E", "Xc", "E"},
     {"a.Execute", "b.Execute", "c.Execute"},
     {},
     1,
     0,
     "a",
     0},
    {"anEmptyTransactionKeepsTheRedoList",
     {"Xa", "U1", "B", "E"},
     {"a.Execute", "a.Undo"},
     {},
     0,
     1,
     "Undo",
     0},
    {"aNewGroupEmptiesTheRedoList",
     {"Xa", "U1", "Xb"},
     {"a.Execute", "a.Undo", "b.Execute"},
     {},
     1,
     0,
     "b",
     0},
    {"redoTakesTheNewestUndone",
     {"Xa", "Xb", "U2", "R1"},
     {"a.Execute", "b.Execute", "b.Undo", "a.Undo", "a.Redo"},
     {},
     1,
     1,
     "a",
     0},
    {"countsBeyondTheListsStopAtTheirEnds",
     {"Xa", "Xb", "U5", "R9"},
     {"a.Execute", "b.Execute", "b.Undo", "a.Undo", "a.Redo", "b.Redo"},
     {},
     2,
     0,
     "b",
     0},
    {"countsOfZeroOrLessDoNothing", {"Xa", "U0", "U-1"}, {"a.Execute"}, {}, 1, 0, "a", 0},
    {"undoIsRefusedInATransaction",
     {"Xa", "B", "U1"},
     {"a.Execute"},
     {"Cannot undo while in Transaction"},
     1,
     0,
     "a",
     1},
    {"redoIsRefusedInATransaction",
     {"Xa", "U1", "B", "R1"},
     {"a.Execute", "a.Undo"},
     {"Cannot Redo while in Transaction"},
     0,
     1,
     "Undo",
     1},
    {"anUnmatchedEndLeavesTheLevelBelowZero",
     {"Xa", "E", "U1", "R1"},
     {"a.Execute"},
     {kUnmatched, "Cannot undo while in Transaction", "Cannot Redo while in Transaction"},
     1,
     0,
     "a",
     -1},
    {"belowZeroACommandIsRefusedBeforeItRuns",
     {"E", "Xa"},
     {},
     {kUnmatched, kUnmatched},
     0,
     0,
     "Undo",
     -1},
    {"aBeginBringsTheLevelBack",
     {"E", "B", "Xa", "U1"},
     {"a.Execute", "a.Undo"},
     {kUnmatched},
     0,
     1,
     "Undo",
     0},
    {"aFailedExecuteIsKeptAndPassedOn",
     {"Xfail", "U1"},
     {"fail.Execute", "fail.Undo"},
     {"the edit failed"},
     0,
     1,
     "Undo",
     0},
};

// Adds nothing to the base; it exists to give the table of cases a suite to run in.
class UndoManagerScripts : public ::testing::TestWithParam<ManagerCase>
{};

TEST_P(UndoManagerScripts, ListsLevelCaptionAndRefusalsFollowTheScript)
{
    const ManagerCase &c = GetParam();
    TUndoRedoManager manager;
    std::vector<std::string> log;
    std::vector<std::string> errors;
    for (const std::string &step : c.steps) {
        // Caught step by step, so the script goes on after a refusal. "E", "Xa" meets two errors
        // this way, and an empty log shows that a was refused before it ran.
        try {
            runStep(manager, step, log);
        } catch (const std::exception &e) {
            errors.push_back(e.what());
        }
    }
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(errors, c.errors);
    EXPECT_EQ(manager.CanUndo(), c.canUndo);
    EXPECT_EQ(manager.CanRedo(), c.canRedo);
    EXPECT_EQ(manager.Caption(), QString::fromLatin1(c.caption));
    EXPECT_EQ(manager.transactLevel(), c.level);
}

// Names each test after its case, so the names in the table must be unique and hold only letters,
// digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Scripts,
                         UndoManagerScripts,
                         ::testing::ValuesIn(kManagerCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A step undone or redone, or a new step, that could not be stored is taken back by putting
// the history back where it stood: the groups are in their lists and undone or not as before,
// so the same step runs again, and a redo list the new step emptied is whole.
TEST(UndoManagerHistory, AHistoryPutBackRunsTheSameStepAgain)
{
    struct Case
    {
        const char *name;
        const char *before; // steps of the script (runStep) before the point is taken
        const char *taken;  // the step that is taken back
        const char *again;  // then run again
        std::vector<std::string> log;
        int undoSteps;
        int redoSteps;
    };
    // In "a new step", a is waiting for Redo when the point is taken. "Xb" empties the redo list,
    // and after the history is put back "R1" finds a there again. In "undo", the second "U1" would
    // be refused as already called if the group's undone state were not put back along with the
    // lists.
    const Case cases[] = {
        {"undo", "Xa", "U1", "U1", {"a.Execute", "a.Undo", "a.Undo"}, 0, 1},
        {"redo", "Xa U1", "R1", "R1", {"a.Execute", "a.Undo", "a.Redo", "a.Redo"}, 1, 0},
        {"a new step", "Xa U1", "Xb", "R1", {"a.Execute", "a.Undo", "b.Execute", "a.Redo"}, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        TUndoRedoManager manager;
        for (const QString &step : QString::fromLatin1(c.before).split(u' '))
            runStep(manager, step.toStdString(), log);
        const TUndoRedoManager::THistoryPoint point = manager.historyPoint();
        runStep(manager, c.taken, log);
        // Calls no command: the expected logs hold nothing between the step taken back and its
        // repetition. Reversing the effects of the commands is left to the caller.
        manager.restoreHistory(point);
        EXPECT_NO_THROW(runStep(manager, c.again, log));
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(manager.CanUndo(), c.undoSteps);
        EXPECT_EQ(manager.CanRedo(), c.redoSteps);
    }
}

TEST(UndoGroup, UndoAndRedoMustAlternateAndAnEmptyGroupIsCalledUndo)
{
    std::vector<std::string> log;
    // Commands added to a group count as done, without Execute being called here. That is why the
    // first Redo below is refused.
    TUndoRedoCommandGroup group;
    EXPECT_EQ(group.Caption(), QStringLiteral("Undo"));
    group.add(std::make_shared<TLoggedCommand>(log, "first"));
    group.add(std::make_shared<TLoggedCommand>(log, "second"));
    EXPECT_EQ(group.Caption(), QStringLiteral("first"));

    struct Step
    {
        const char *call;
        // The refusals are compared by their whole text, and an accepted call must leave the error
        // empty.
        const char *error; // nullptr: accepted
    };
    const Step steps[] = {
        {"Redo", "Must call TUndoRedoCommandGroup.Undo before calling Redo."},
        {"Undo", nullptr},
        {"Undo", "TUndoRedoCommandGroup.Undo already called"},
        {"Redo", nullptr},
        {"Redo", "Must call TUndoRedoCommandGroup.Undo before calling Redo."},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.call);
        std::string error;
        try {
            if (std::string(step.call) == "Undo")
                group.Undo();
            else
                group.Redo();
        } catch (const EUndoRedoError &e) {
            error = e.what();
        }
        EXPECT_EQ(error, step.error ? step.error : "");
    }
    // Five calls leave four entries: the one accepted Undo runs backwards, the one accepted Redo
    // forwards, and the three refused calls reach no command.
    EXPECT_EQ(log,
              (std::vector<std::string>{"second.Undo", "first.Undo", "first.Redo", "second.Redo"}));
}

// ---- moves and deletions ----

class UndoRecords : public ::testing::Test
{
protected:
    // The members are already built, so the settings are in place as the program's instance. Fixed
    // resolution, scaling, units and origin make the drawn positions the same on every machine.
    UndoRecords()
    {
        fSettings.setResolution(254, 254);
        fSettings.setScaling(1.0f);
        fSettings.setSeparationUnits(100);
        setDrawingOrigin(0, 0);
        scriptedPresenter().reset();
    }
    ~UndoRecords() override
    {
        fPedigree.FreeObjects();
        scriptedPresenter().reset();
    }

    // Parents are given by index, with -1 for none, so they have to be added before their
    // children. The returned index is how the tests refer to the person from then on.
    int person(eSexes sex, int mum = -1, int dad = -1, int col = 0, int row = 0)
    {
        TSymbol *symbol = fPedigree.addSymbol();
        symbol->setSex(sex);
        symbol->setMumID(mum);
        symbol->setDadID(dad);
        symbol->setCol(col);
        symbol->setRow(row);
        return fPedigree.indexOfSymbol(symbol);
    }
    TSymbol *sym(int i) const { return fPedigree.getSymbol(i); }
    /** Selects the two and makes them twins of that kind (Triplets_Etc: one joins the other's). */
    bool makeTwins(int a, int b, ePregnancyType kind)
    {
        // The first call replaces the selection and the second, with true, adds to it. setTwins
        // works on what is selected, so a leftover selection would join the wrong people.
        fPedigree.clearSelections();
        fPedigree.selectSymbol(a, false);
        fPedigree.selectSymbol(b, true);
        return fPedigree.setTwins(kind);
    }
    // Packs a position into one number: column 10, row 20 becomes 10020. Dividing by 1000 gives
    // the column back as long as rows stay between 0 and 999.
    std::vector<int> cols() const
    {
        std::vector<int> result;
        for (int i = 0; i < fPedigree.numSymbols(); ++i)
            result.push_back(sym(i)->col() * 1000 + sym(i)->row());
        return result;
    }
    /**
     * Deletes as the window does: the records are read first, then executed one by one in the
     * order of the deletion, each a step of its own. Answers that order.
     */
    std::vector<int> deleteAsTheWindowDoes(const std::vector<int> &indexes)
    {
        // Built while the individuals are still linked. After the deletion the parent and twin
        // links a record has to remember are already gone.
        std::vector<std::shared_ptr<TDelUndoRec>> records;
        fPedigree.clearSelections();
        for (const int i : indexes) {
            records.push_back(std::make_shared<TDelUndoRec>(&fPedigree, i));
            fPedigree.selectSymbol(i, true);
        }
        // The order of deletion can differ from the order of selection, so the records are matched
        // by delID. Undo then meets the last one deleted first.
        const std::vector<int> deleted = fPedigree.DeleteSelectedSymbols();
        for (const int i : deleted)
            for (const auto &record : records)
                if (record->delID() == i)
                    fManager.ExecCommand(record);
        return deleted;
    }

    // The settings come before the scoped instance that refers to them, so they are built earlier
    // and destroyed later.
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TRecordingWriter fWriter;
    TPedigree fPedigree;
    TUndoRedoManager fManager;
};

TEST_F(UndoRecords, AMoveIsUndoneAndRedoneAndNewcomersKeepTheirPlaces)
{
    person(female, -1, -1, 10, 20);
    person(male, -1, -1, 30, 20);
    const std::vector<int> before = cols();
    // The record is executed before anyone moves and still returns to the later places on Redo, so
    // those are read no earlier than at Undo.
    fManager.ExecCommand(std::make_shared<TMoveUndoRec>(&fPedigree));
    sym(0)->setCol(15);
    sym(1)->setRow(25);
    const int newcomer = person(female, 0, 1, 20, 40);
    const std::vector<int> moved = cols();
    EXPECT_EQ(fManager.Caption(), QStringLiteral("Previous position"));

    // The second round shows that an Undo and a Redo leave the record fit for use again, with the
    // same two sets of positions.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        fManager.Undo(1);
        // Before the move the two stand at 10020 and 30020, after it at 15020 and 30025. The
        // newcomer's 20040 is expected unchanged, because the record did not know it.
        std::vector<int> expected = before;
        expected.push_back(moved[std::size_t(newcomer)]);
        EXPECT_EQ(cols(), expected);
        // A loose symbol given the same column shows which x the setter works out. Restoring the
        // column alone, without its drawn position, would fail here.
        TSymbol placed;
        placed.setCol(before[0] / 1000);
        EXPECT_EQ(sym(0)->pX(), placed.pX()) << "placed through the column setter";
        fManager.Redo(1);
        EXPECT_EQ(cols(), moved);
    }
    EXPECT_TRUE(fWriter.calls().empty()) << "the caller stores the positions after laying out";
}

TEST_F(UndoRecords, AnUndoneDeletionBringsTheIndividualBackLinkedToParentsAndChildren)
{
    const int grandma = person(female);
    const int grandpa = person(male);
    const int mum = person(female, grandma, grandpa);
    const int dad = person(male);
    const int son = person(male, mum, dad);
    const int hiddenDaughter = person(female, mum, dad);
    // One child is hidden to show that the link to the mother is restored for children that are
    // not visible too.
    sym(hiddenDaughter)->setVisible(false);
    // Makes the numbers predictable: the deletion takes 3 and the Redo takes 4, so Undo does not
    // hand a number back.
    fPedigree.setNextDeletionNum(3);
    fWriter.clear();

    deleteAsTheWindowDoes({mum});
    ASSERT_TRUE(sym(mum)->isDeleted());
    ASSERT_EQ(sym(son)->MumID(), -1);
    ASSERT_EQ(fPedigree.noIssueRelationshipList.getNumInList(), 1) << "her parents are childless";
    EXPECT_EQ(fManager.Caption(), QStringLiteral("Get symbol back"));
    fWriter.clear();

    fManager.Undo(1);
    EXPECT_FALSE(sym(mum)->isDeleted());
    EXPECT_TRUE(sym(mum)->visible());
    EXPECT_EQ(sym(mum)->MumID(), grandma);
    EXPECT_EQ(sym(mum)->DadID(), grandpa);
    EXPECT_EQ(sym(son)->MumID(), mum);
    EXPECT_EQ(sym(hiddenDaughter)->MumID(), mum);
    EXPECT_EQ(fPedigree.noIssueRelationshipList.getNumInList(), 0);
    // The individual is saved first, with the deletion mark, visibility and both parents; then
    // each child, with only the mother's link that changed.
    const auto saved = fWriter.callsTo(QStringLiteral("saveIndividual"));
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[0].index, mum);
    EXPECT_EQ(saved[0].symFields, (setSymInfo{siDelete, siHidden, siMum, siDad}));
    EXPECT_EQ(saved[1].index, son);
    EXPECT_EQ(saved[1].symFields, setSymInfo{siMum});
    EXPECT_EQ(saved[2].index, hiddenDaughter);
    EXPECT_EQ(saved[2].symFields, setSymInfo{siMum});

    fManager.Redo(1);
    EXPECT_TRUE(sym(mum)->isDeleted());
    EXPECT_EQ(sym(mum)->DeleteSymbol(), 4) << "deleted again under the next number";
    EXPECT_EQ(sym(son)->MumID(), -1);
    // The deletion made by Redo has to be reversible like the first, including the link from the
    // son.
    fManager.Undo(1);
    EXPECT_EQ(sym(son)->MumID(), mum);
}

TEST_F(UndoRecords, EachIndividualOfADeletionIsAStepAndAChildWithANewParentKeepsIt)
{
    const int mum = person(female);
    const int dad = person(male);
    const int daughter = person(female, mum, dad);
    const int stepMum = person(female);
    const std::vector<int> deleted = deleteAsTheWindowDoes({mum, dad});
    ASSERT_EQ(deleted.size(), 2u);
    ASSERT_EQ(fManager.CanUndo(), 2);
    // The undo list runs from oldest to newest, so entry k belongs to the k-th individual deleted.
    // Each group holds exactly one command.
    for (std::size_t k = 0; k < deleted.size(); ++k) {
        const auto &commands = fManager.undoList()[k]->UndoRedoCommands();
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(dynamic_cast<const TDelUndoRec &>(*commands[0]).delID(), deleted[k]);
    }
    // Set after the deletion had cleared the link. Undo may fill only a link that is still empty:
    // the father returns as a parent, but the stepmother is not overwritten.
    sym(daughter)->setMumID(stepMum);

    fManager.Undo(1);
    EXPECT_FALSE(sym(deleted[1])->isDeleted());
    EXPECT_TRUE(sym(deleted[0])->isDeleted());
    fManager.Undo(1);
    EXPECT_FALSE(sym(mum)->isDeleted());
    EXPECT_FALSE(sym(dad)->isDeleted());
    EXPECT_EQ(sym(daughter)->MumID(), stepMum);
    EXPECT_EQ(sym(daughter)->DadID(), dad);
}

namespace pregnancy {

/** A member's twin fields: kind, pregnancy number and twin. */
struct TTwinFields
{
    // An individual outside a multiple pregnancy has Singleton, -1 and -1. Equality compares all
    // three fields, so a twin link left behind is noticed even when the kind is right.
    ePregnancyType type;
    int num;
    int twin;
    bool operator==(const TTwinFields &) const = default;
};

TTwinFields of(const TSymbol &symbol)
{
    return {symbol.PregnancyType(), symbol.PregnancyNum(), symbol.TwinID()};
}

} // namespace pregnancy

// Deleting a member of a multiple pregnancy takes it apart. Each Undo puts the individual back
// into it with the members shown again, as the pregnancy stood before that deletion, and writes
// the twin fields of each member it puts back.
TEST_F(UndoRecords, AnUndoneDeletionPutsTheIndividualBackIntoItsMultiplePregnancy)
{
    using pregnancy::TTwinFields;
    // Each member after the deletion and after each Undo: "=" as before the deletion, "s"
    // single, "x" deleted, "u" a twin of unknown kind of another member shown, in the same
    // pregnancy.
    struct Case
    {
        // The numbers in selected are positions among the children of the case, not pedigree
        // indexes. The first row of states is checked after the deletion and row k after the k-th
        // Undo.
        const char *name;
        int size;
        std::initializer_list<int> selected; // deleted from the last selected to the first
        std::vector<std::vector<std::string>> states;
    };
    // With two triplets selected as {0, 1}, 1 is deleted first and 0 second. The first Undo
    // therefore brings back 0, a twin of unknown kind with 2, and the second brings back 1 and the
    // original fields. With both twins, 0 comes back single first, because the pair was already
    // apart when 0 was deleted.
    const Case cases[] = {
        {"a twin", 2, {0}, {{"x", "s"}, {"=", "="}}},
        {"both twins", 2, {0, 1}, {{"x", "x"}, {"s", "x"}, {"=", "="}}},
        {"a triplet", 3, {1}, {{"u", "x", "u"}, {"=", "=", "="}}},
        {"two triplets", 3, {0, 1}, {{"x", "x", "s"}, {"u", "x", "u"}, {"=", "=", "="}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fPedigree.FreeObjects();
        // The old history refers to individuals by index, and the next case fills those indexes
        // with new people, so it starts with an empty manager.
        fManager = TUndoRedoManager();
        const int mum = person(female);
        const int dad = person(male);
        std::vector<int> kids;
        for (int m = 0; m < c.size; ++m)
            kids.push_back(person(male, mum, dad));
        ASSERT_TRUE(makeTwins(kids[0], kids[1], Identical_Twin));
        // The pair is made first and each further child then joins the pregnancy of the first,
        // which is how a triplet comes about here.
        for (std::size_t m = 2; m < kids.size(); ++m)
            ASSERT_TRUE(makeTwins(kids[0], kids[m], Triplets_Etc));
        std::vector<TTwinFields> before;
        for (const int kid : kids)
            before.push_back(pregnancy::of(*sym(kid)));
        // Guards the comparisons below: if no pregnancy had been made, "=" and "s" would mean the
        // same state.
        ASSERT_NE(before[0].num, -1);
        const auto states = [&] {
            std::vector<std::string> out;
            for (std::size_t m = 0; m < kids.size(); ++m) {
                const TSymbol &kid = *sym(kids[m]);
                const TTwinFields now = pregnancy::of(kid);
                // The search among the children comes before sym(), so a twin of -1 is not looked
                // up as an index. A link to the member itself or to a deleted one does not count.
                const bool twinShown = now.twin != kids[m]
                                       && std::find(kids.begin(), kids.end(), now.twin)
                                              != kids.end()
                                       && !sym(now.twin)->isDeleted();
                // Deletion is tested first, so a deleted member reads "x" whatever its twin fields
                // hold. A state that fits no letter is written out as kind, number and twin, which
                // makes a failure readable.
                if (kid.isDeleted())
                    out.emplace_back("x");
                else if (now == before[m])
                    out.emplace_back("=");
                else if (now == TTwinFields{Singleton, -1, -1})
                    out.emplace_back("s");
                else if (now.type == Twin_Type_Unknown && now.num == before[m].num && twinShown)
                    out.emplace_back("u");
                else
                    out.push_back("?" + std::to_string(now.type) + "/" + std::to_string(now.num)
                                  + "/" + std::to_string(now.twin));
            }
            return out;
        };
        std::vector<int> selected;
        for (const int m : c.selected)
            selected.push_back(kids[std::size_t(m)]);
        ASSERT_EQ(deleteAsTheWindowDoes(selected).size(), selected.size());
        ASSERT_EQ(fManager.CanUndo(), int(selected.size()));
        EXPECT_EQ(states(), c.states[0]) << "after the deletion";

        for (std::size_t step = 1; step < c.states.size(); ++step) {
            SCOPED_TRACE(step);
            // Cleared before each Undo, so that after the loop the writer holds only the calls of
            // the last one.
            fWriter.clear();
            fManager.Undo(1);
            EXPECT_EQ(states(), c.states[step]);
        }
        // The last Undo wrote every member's twin fields.
        for (const int kid : kids) {
            // The call must name exactly the three twin fields. The save that brings the
            // individual back, with its other fields, does not satisfy this.
            const auto saved = fWriter.callsTo(QStringLiteral("saveIndividual"));
            EXPECT_TRUE(std::any_of(saved.begin(), saved.end(), [kid](const TWriterCall &call) {
                return call.index == kid
                       && call.symFields == setSymInfo{siTwinID, siPregnancyNum, siPregnancyType};
            })) << kid;
        }
    }
}

// A member that has a pregnancy of its own since keeps it; the one brought back stays single.
TEST_F(UndoRecords, ATwinWhoseTwinHasAnotherTwinSinceComesBackSingle)
{
    const int mum = person(female);
    const int dad = person(male);
    const int first = person(male, mum, dad);
    const int second = person(male, mum, dad);
    const int third = person(male, mum, dad);
    ASSERT_TRUE(makeTwins(first, second, Identical_Twin));
    deleteAsTheWindowDoes({first});
    ASSERT_EQ(sym(second)->PregnancyNum(), -1);
    // The remaining twin became single through the deletion, so it is free to form a new pair.
    // Joining the first one to it again would break up that newer pregnancy.
    ASSERT_TRUE(makeTwins(second, third, Dizygous_Twin));
    const pregnancy::TTwinFields secondNow = pregnancy::of(*sym(second));
    const pregnancy::TTwinFields thirdNow = pregnancy::of(*sym(third));

    fManager.Undo(1);
    EXPECT_FALSE(sym(first)->isDeleted());
    EXPECT_EQ(pregnancy::of(*sym(first)), (pregnancy::TTwinFields{Singleton, -1, -1}));
    EXPECT_EQ(pregnancy::of(*sym(second)), secondNow);
    EXPECT_EQ(pregnancy::of(*sym(third)), thirdNow);
}

// ---- stored ----

class UndoInDatabase : public EditingInDatabase
{
protected:
    /** The family read again from the pedigree database, as the window reopens it. */
    void reopen()
    {
        // Frees the symbols before loading, so pointers and references to them from before the
        // call must not be used again. The ASSERT leaves only this helper, which is why the caller
        // checks for a fatal failure.
        fObject.FreeObjects();
        QString info = QStringLiteral("10");
        bool boxSet = false;
        ASSERT_EQ(fObject.loadPedigree(QString(), -1, 601, info, QString(), fSources, 0, boxSet),
                  0);
    }
    /** The individual's twin fields as stored. */
    pregnancy::TTwinFields stored(const TSymbol &symbol)
    {
        // Read from the individual's row rather than from the symbol, so it shows what was saved
        // and not what is in memory.
        return {ePregnancyType(column("PregnancyType", symbol).toInt()),
                column("PregnancyNumber", symbol).toInt(),
                column("TwinID", symbol).toInt()};
    }
    // Searches by the individual's ID in the pedigree database and gives -1 when nobody has it.
    // Callers check this before using it as an index.
    int indexOfID(const char *id)
    {
        TPedigree &pedigree = fObject.Pedigree();
        for (int i = 0; i < pedigree.numSymbols(); ++i)
            if (pedigree.getSymbol(i)->getDBID(PedigreeDB) == QLatin1String(id))
                return i;
        return -1;
    }
};

TEST_F(UndoInDatabase, AnUndoneDeletionIsStoredWithItsLinksAndARedoDeletesItAgain)
{
    loadFamily("10");
    TPedigree &pedigree = fObject.Pedigree();
    const int father = indexOfID("10011");
    const int daughter = indexOfID("10013");
    ASSERT_GE(father, 0);
    ASSERT_GE(daughter, 0);
    // These references stay usable through deletion, Undo and Redo, because a deleted individual
    // is only marked and keeps its place in the pedigree.
    TSymbol &him = *pedigree.getSymbol(father);
    TSymbol &her = *pedigree.getSymbol(daughter);
    ASSERT_EQ(her.DadID(), father);
    TUndoRedoManager manager;
    auto record = std::make_shared<TDelUndoRec>(&pedigree, father);
    pedigree.selectSymbol(father, false);
    ASSERT_EQ(pedigree.DeleteSelectedSymbols(), std::vector<int>{father});
    manager.ExecCommand(record);
    // Read after the record has run, so the stored number is compared with the one the individual
    // really carries.
    const int deletionNumber = him.DeleteSymbol();
    EXPECT_EQ(column("DeletionNum", him).toInt(), deletionNumber);
    EXPECT_EQ(column("DadID", her).toInt(), -1);

    manager.Undo(1);
    EXPECT_EQ(column("DeletionNum", him).toInt(), -1);
    EXPECT_TRUE(column("Visible", him).toBool());
    // The stored link holds the father's index in the pedigree, with -1 for no father, which is
    // what the deletion had left there.
    EXPECT_EQ(column("DadID", her).toInt(), father);

    manager.Redo(1);
    // Only checked to be a deletion, since Redo may take another number than the first time.
    EXPECT_NE(column("DeletionNum", him).toInt(), -1);
    EXPECT_EQ(column("DadID", her).toInt(), -1);
    // The pedigree's own row has to follow the counter as well; otherwise a family read again
    // could give out a number already in use.
    EXPECT_EQ(scalar(QStringLiteral("SELECT DeletedIndex FROM Pedigrees WHERE PedigreeID=%1")
                         .arg(pedigree.DBPedigreeID()))
                  .toInt(),
              pedigree.nextDeletionNum());
}

// Family "10" holds identical twins. One deleted and brought back by Undo is their twin again,
// in memory, in the stored rows and when the family is read again.
TEST_F(UndoInDatabase, AnUndoneTwinsDeletionKeepsBothTwinsStoredAndReadBack)
{
    loadFamily("10");
    const char *const twinIDs[] = {"10013", "10014"};
    // In memory and as stored: the rows may hold the links in a form of their own.
    std::vector<pregnancy::TTwinFields> before;
    std::vector<pregnancy::TTwinFields> storedBefore;
    for (const char *id : twinIDs) {
        const int idx = indexOfID(id);
        ASSERT_GE(idx, 0) << id;
        const TSymbol &twin = *fObject.Pedigree().getSymbol(idx);
        // Makes sure that the family really holds a pair; two single individuals would pass the
        // later comparisons without proving anything.
        ASSERT_NE(twin.PregnancyType(), Singleton) << id;
        before.push_back(pregnancy::of(twin));
        storedBefore.push_back(stored(twin));
    }
    TPedigree &pedigree = fObject.Pedigree();
    const int deleted = indexOfID(twinIDs[0]);
    const int other = indexOfID(twinIDs[1]);
    TUndoRedoManager manager;
    auto record = std::make_shared<TDelUndoRec>(&pedigree, deleted);
    pedigree.selectSymbol(deleted, false);
    ASSERT_EQ(pedigree.DeleteSelectedSymbols(), std::vector<int>{deleted});
    manager.ExecCommand(record);
    // Deleting one twin must also rewrite the row of the other, who was not selected.
    ASSERT_EQ(stored(*pedigree.getSymbol(other)).type, Singleton) << "the pair is taken apart";

    manager.Undo(1);
    // Each twin is compared twice, in memory and in its row, because the two forms are allowed to
    // differ from each other.
    for (std::size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(twinIDs[k]);
        const TSymbol &twin = *pedigree.getSymbol(indexOfID(twinIDs[k]));
        EXPECT_EQ(pregnancy::of(twin), before[k]);
        EXPECT_EQ(stored(twin), storedBefore[k]);
    }

    ASSERT_NO_FATAL_FAILURE(reopen());
    for (std::size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(twinIDs[k]);
        // Looked up again by ID, since reopening has replaced the symbols.
        const int idx = indexOfID(twinIDs[k]);
        ASSERT_GE(idx, 0);
        const TSymbol &twin = *fObject.Pedigree().getSymbol(idx);
        EXPECT_FALSE(twin.isDeleted());
        // Compared with the fields from memory before the deletion, so the links must survive both
        // the storing and the reading back.
        EXPECT_EQ(pregnancy::of(twin), before[k]);
    }
}

} // namespace
