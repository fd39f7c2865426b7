#include "TCopyPairs.h"
#include "TEditorLogOn.h"
#include "TFamilyConsistency.h"
#include "TLayoutFixture.h"
#include "TLibraryFixture.h"
#include "TLineUpFirst.h"
#include "TPlacedFamilyWindow.h"
#include "TReadsInsideCheckPoint.h"
#include "TScriptedPresenter.h"
#include "TWindowFixture.h"
#include "TWritesBesideCheckPoint.h"
#include "admin/forms/uDBDiseasesEditForm.h"
#include "admin/forms/uEditPedsForm.h"
#include "admin/forms/uUserDetailsForms.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"
#include "dataentry/forms/uTestAdministrationForm.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uCanvas.h"
#include "model/TRecordingWriter.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "window/forms/uLimitViewForm.h"
#include "window/forms/uPedigreeForm.h"
#include "window/forms/uStirpexExports.h"
#include "window/uPedigreeObject.h"
#include "window/uUndoManager.h"

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

/**
 * The pedigree window on the Birch family, grid units of 10 pixels:
 *
 *   row 10  Gran (0, f) = Gramps (1, m)          Nan (6, f) = Pop (7, m)
 *   row 30  Aunt (4, f)   Mum (2, f) = Dad (3, m), Dad being Nan and Pop's
 *   row 50  Kid (5, m): Mum and Dad's
 *
 * Mum and Aunt are Gran and Gramps's daughters.
 */
class PedigreeFormViews : public PlacedFamilyWindowFixture
{
protected:
    static constexpr int kGran = 0, kGramps = 1, kMum = 2, kDad = 3, kAunt = 4, kKid = 5, kNan = 6,
                         kPop = 7;


    /** The family afresh, laid out where it stands, with an empty history. */
    void build() override
    {
        object().FreeObjects();
        addPlacedPeople(pedigree(),
                        {{female, -1, -1, 20, 10},
                         {male, -1, -1, 40, 10},
                         {female, kGran, kGramps, 40, 30},
                         {male, kNan, kPop, 60, 30},
                         {female, kGran, kGramps, 20, 30},
                         {male, kMum, kDad, 50, 50},
                         {female, -1, -1, 60, 10},
                         {male, -1, -1, 80, 10}});
        layOutAsPlaced();
        for (int i = 0; i < pedigree().numSymbols(); ++i)
            person(i).setScreenPosition();
        startHistory();
        fWriter.clear();
        scriptedPresenter().reset();
    }

    /** The indexes of the individuals shown, in order. */
    std::vector<int> shown()
    {
        std::vector<int> out;
        for (int i = 0; i < pedigree().numSymbols(); ++i)
            if (person(i).visible())
                out.push_back(i);
        return out;
    }
    std::vector<int> selected()
    {
        std::vector<int> out;
        for (int i = 0; i < pedigree().numSymbols(); ++i)
            if (person(i).isSelected() != notSelected)
                out.push_back(i);
        return out;
    }
    static TUndoRedoManager &history() { return *undoManager(); }
    /** An edit made before any view, recorded as one step. */
    TUndoRedoGroupPtr recordUnrelatedEdit()
    {
        history().ExecCommand(std::make_shared<TMoveUndoRec>(&pedigree()));
        return history().undoList().back();
    }

    /** The lasso round the individual, answered Yes: only it is shown. */
    void lassoAround(int idx)
    {
        const TRect r = person(idx).objectRect();
        const std::vector<TPoint> outline{
            {r.Right + 5, r.Top - 5}, {r.Right + 5, r.Bottom + 5}, {r.Left - 5, r.Bottom + 5}};
        scriptedPresenter().answerMessage(mrYes);
        object().MouseDown(Qt::LeftButton, Qt::ControlModifier, r.Left - 5, r.Top - 5);
        for (const TPoint &p : outline)
            object().MouseMove(Qt::ControlModifier, p.X, p.Y, nullptr);
        Qt::MouseButton button = Qt::LeftButton;
        object().MouseUp(button, Qt::ControlModifier, outline.back().X, outline.back().Y);
    }
    /** The limit-view dialog for the individual, answered OK with the window's limits. */
    void dialogViewOf(int idx, int degrees, eSideOfPedigree side)
    {
        select({idx});
        fForm->numGenerations = degrees;
        fForm->sideOfPedigree = side;
        scriptedPresenter().answerModal(int(mrOk));
        fForm->LimitViewActionExecute();
    }

    TEditorLogOn fEditor;
};

} // namespace

// Each way of showing part of the family is dropped by "Unhide all symbols" with the history
// of edits as the view found it: only a degree view opens a transaction, and only what was done
// inside it is taken back, as one step. Nothing older is undone and nothing is told.
TEST_F(PedigreeFormViews, UnhideAllEndsEachViewTakingBackOnlyWhatTheViewOpened)
{
    enum TView { lasso, dialog, degrees };
    struct Case
    {
        const char *name;
        TView view;
        bool editInView;
        int stepsAfter; // the unrelated edit, and an edit no transaction took in
        bool kidBackInPlace;
    };
    const Case cases[] = {
        {"lasso, nothing done", lasso, false, 1, true},
        {"lasso, moved meanwhile", lasso, true, 2, false},
        {"dialog, nothing done", dialog, false, 1, true},
        {"dialog, moved meanwhile", dialog, true, 2, false},
        {"degrees, nothing done", degrees, false, 1, true},
        {"degrees, moved meanwhile", degrees, true, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        build();
        const TUndoRedoGroupPtr unrelated = recordUnrelatedEdit();
        const int kidCol = person(kKid).col();
        switch (c.view) {
        case lasso:
            lassoAround(kKid);
            break;
        case dialog:
            dialogViewOf(kKid, 1, spBoth);
            break;
        case degrees:
            select({kKid});
            fForm->limitViewToDegrees(1, spBoth);
            break;
        }
        ASSERT_TRUE(pedigree().IsPartialPedigree());
        ASSERT_LT(shown().size(), std::size_t(8));
        EXPECT_EQ(history().transactLevel(), c.view == degrees ? 1 : 0);
        if (c.editInView) {
            fForm->ActionMoveToOriginExecute();
            ASSERT_NE(person(kKid).col(), kidCol);
        }
        const std::size_t asked = scriptedPresenter().messages.size();

        fForm->ShowAllActionExecute();

        EXPECT_EQ(scriptedPresenter().messages.size(), asked) << "nothing is told";
        EXPECT_FALSE(pedigree().IsPartialPedigree());
        EXPECT_EQ(shown().size(), std::size_t(8));
        EXPECT_EQ(history().transactLevel(), 0);
        ASSERT_EQ(history().CanUndo(), c.stepsAfter);
        EXPECT_EQ(history().undoList().front(), unrelated) << "the older edit stays";
        EXPECT_EQ(person(kKid).col() == kidCol, c.kidBackInPlace);
    }
}

// Every path that drops a degree view ends its transaction: "Limit view..." (even when its
// dialog is cancelled), another degree entry, and "Subset of pedigree".
TEST_F(PedigreeFormViews, EveryPathDroppingADegreeViewEndsItsTransaction)
{
    struct Case
    {
        const char *name;
        std::function<void(TPedigreeForm &)> drop;
        int levelAfter; // another degree view opens its own
        bool partialAfter;
    };
    const Case cases[] = {
        {"Limit view, cancelled",
         [](TPedigreeForm &form) {
             scriptedPresenter().answerModal(int(mrCancel));
             form.LimitViewActionExecute();
         },
         0,
         false},
        {"Limit view, OK",
         [](TPedigreeForm &form) {
             scriptedPresenter().answerModal(int(mrOk));
             form.LimitViewActionExecute();
         },
         0,
         true},
        {"another degree entry",
         [](TPedigreeForm &form) { form.limitViewToDegrees(2, spMaternal); },
         1,
         true},
        {"Subset of pedigree", [](TPedigreeForm &form) { form.SubsetsActionExecute(); }, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        build();
        recordUnrelatedEdit();
        const int kidCol = person(kKid).col();
        select({kKid});
        fForm->limitViewToDegrees(1, spBoth);
        fForm->ActionMoveToOriginExecute();
        ASSERT_NE(person(kKid).col(), kidCol);

        c.drop(*fForm);

        EXPECT_TRUE(scriptedPresenter().messages.empty());
        EXPECT_EQ(history().transactLevel(), c.levelAfter);
        EXPECT_EQ(history().CanUndo(), 1) << "the view's step is taken back, the older kept";
        EXPECT_EQ(person(kKid).col(), kidCol);
        EXPECT_EQ(pedigree().IsPartialPedigree(), c.partialAfter);
        // Undo works again once no view holds a transaction.
        if (c.levelAfter == 0) {
            fForm->UndoActionExecute();
            EXPECT_TRUE(scriptedPresenter().messages.empty());
            EXPECT_EQ(history().CanUndo(), 0);
        }
        fForm->ShowAllActionExecute();
    }
}

// A degree view keeps the chosen individual and its relatives within the degrees on that side;
// the dialog's view does the same with the limits chosen there.
TEST_F(PedigreeFormViews, AViewShowsTheRelativesWithinItsLimitsAndSelectsTheChosenAlone)
{
    struct Case
    {
        int chosen;
        int degrees;
        eSideOfPedigree side;
        std::vector<int> shownAfter;
    };
    const Case cases[] = {
        {kKid, 1, spBoth, {kMum, kDad, kKid}},
        {kKid, 2, spBoth, {kGran, kGramps, kMum, kDad, kAunt, kKid, kNan, kPop}},
        {kKid, 2, spMaternal, {kGran, kGramps, kMum, kDad, kAunt, kKid}},
        {kKid, 2, spPaternal, {kMum, kDad, kKid, kNan, kPop}},
        {kAunt, 1, spBoth, {kGran, kGramps, kMum, kAunt}},
    };
    for (const bool viaDialog : {false, true})
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << (viaDialog ? "dialog " : "degrees ") << c.chosen
                                            << " " << c.degrees << " " << int(c.side));
            build();
            if (viaDialog) {
                dialogViewOf(c.chosen, c.degrees, c.side);
            } else {
                select({c.chosen});
                fForm->limitViewToDegrees(c.degrees, c.side);
            }
            EXPECT_TRUE(scriptedPresenter().messages.empty());
            EXPECT_TRUE(pedigree().IsPartialPedigree());
            EXPECT_EQ(shown(), c.shownAfter);
            EXPECT_EQ(selected(), std::vector<int>{c.chosen});
            if (viaDialog) {
                EXPECT_EQ(scriptedPresenter().modals.size(), 1u);
            }
            fForm->ShowAllActionExecute();
        }
}

// Without a chosen individual neither the dialog nor a degree entry limits anything: the user
// is told, and a view shown before is dropped all the same.
TEST_F(PedigreeFormViews, WithoutASelectedIndividualAViewIsRefusedWithTheMessage)
{
    for (const bool viaDialog : {false, true}) {
        SCOPED_TRACE(viaDialog ? "dialog" : "degrees");
        select({kKid});
        fForm->limitViewToDegrees(1, spBoth);
        pedigree().clearSelections();
        scriptedPresenter().answerMessage(mrOk);
        if (viaDialog)
            fForm->LimitViewActionExecute();
        else
            fForm->limitViewToDegrees(2, spPaternal);
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        const TMessageRequest &told = scriptedPresenter().messages[0];
        EXPECT_EQ(told.title, QStringLiteral("Limiting view of pedigree"));
        EXPECT_EQ(told.instruction, QStringLiteral("No symbols are selected"));
        EXPECT_EQ(told.content,
                  QStringLiteral("Please select the symbol that this view relates to."));
        EXPECT_EQ(told.icon, tiInformation);
        EXPECT_TRUE(scriptedPresenter().modals.empty());
        EXPECT_FALSE(pedigree().IsPartialPedigree());
        EXPECT_EQ(shown().size(), std::size_t(8));
        EXPECT_EQ(history().transactLevel(), 0);
        scriptedPresenter().reset();
    }
}

// "Subset of pedigree" does nothing while the whole family is shown.
TEST_F(PedigreeFormViews, SubsetOfPedigreeLeavesTheWholeFamilyAlone)
{
    const TUndoRedoGroupPtr unrelated = recordUnrelatedEdit();
    person(kAunt).setVisible(false);
    fForm->SubsetsActionExecute();
    EXPECT_FALSE(person(kAunt).visible()) << "hidden before any view: not a view's to show";
    EXPECT_EQ(history().CanUndo(), 1);
}

// The kinship coefficient of the two selected, with their general ids; self 1/2, parent and
// child 1/4.
TEST_F(PedigreeFormViews, KinshipTellsTheCoefficientOfTheTwoSelected)
{
    struct Case
    {
        int first;
        int second;
        const char *kinship;
    };
    const Case cases[] = {
        {kMum, kKid, "0.25"},
        {kGran, kKid, "0.125"},
        {kAunt, kKid, "0.125"},
        {kAunt, kMum, "0.25"},
        {kMum, kDad, "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kinship);
        select({c.first, c.second});
        scriptedPresenter().answerMessage(mrOk);
        fForm->KinshipActionExecute();
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        const TMessageRequest &told = scriptedPresenter().messages[0];
        EXPECT_EQ(told.title, QStringLiteral("Kinship calculation"));
        EXPECT_EQ(told.instruction, QStringLiteral("Kinship = ") + QLatin1String(c.kinship));
        QString firstName;
        QString secondName;
        pedigree().CalcKinship(firstName, secondName);
        EXPECT_EQ(told.content,
                  QStringLiteral("Between ") + firstName + QStringLiteral(" and ") + secondName);
        EXPECT_EQ(told.commonButtons, TCommonButtons(cbOK));
        EXPECT_EQ(told.icon, tiInformation);
        scriptedPresenter().reset();
    }
    // Anything but two selected: no message.
    for (const std::initializer_list<int> selection :
         {std::initializer_list<int>{}, {kKid}, {kKid, kMum, kDad}}) {
        select(selection);
        fForm->KinshipActionExecute();
        EXPECT_TRUE(scriptedPresenter().messages.empty());
    }
}

// The layout commands record the positions as one step first; those ending in "Adjust symbol
// positions" do so once. A family without anyone shown is left alone.
TEST_F(PedigreeFormViews, LayoutCommandsRecordOneStepEach)
{
    struct Case
    {
        const char *name;
        std::function<void(TPedigreeForm &)> run;
    };
    const Case cases[] = {
        {"Adjust symbol positions", [](TPedigreeForm &form) { form.SetPositionsActionExecute(); }},
        {"Layout again", [](TPedigreeForm &form) { form.actResetPlainExecute(); }},
        {"Reset generations", [](TPedigreeForm &form) { form.ResetGenerationsActionExecute(); }},
        {"Move to origin", [](TPedigreeForm &form) { form.ActionMoveToOriginExecute(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        build();
        c.run(*fForm);
        EXPECT_EQ(history().CanUndo(), 1);
        EXPECT_EQ(history().undoList().back()->Caption(), QStringLiteral("Previous position"));
        EXPECT_TRUE(scriptedPresenter().messages.empty());
        EXPECT_TRUE(layoutInconsistencies(pedigree(), *object().StructuredPedigree()).isEmpty());

        // Without anyone to place nothing is recorded.
        for (int i = 0; i < pedigree().numSymbols(); ++i)
            person(i).setVisible(false);
        c.run(*fForm);
        EXPECT_EQ(history().CanUndo(), 1);
        EXPECT_TRUE(scriptedPresenter().messages.empty());
    }
}

// "Adjust symbol positions" uses the overlap the window allows once, then allows it again, and
// asks for centring when the settings centre the family.
TEST_F(PedigreeFormViews, AdjustingPositionsAllowsOverlapAgainAndCentresAsSet)
{
    for (const bool centre : {false, true}) {
        SCOPED_TRACE(centre);
        fSettings.setCentrePedigreeInWindow(centre);
        fForm->fAllowGenerationOverlap = false;
        fForm->fCheckCentrePositions = false;
        fForm->SetPositionsActionExecute();
        EXPECT_TRUE(fForm->fAllowGenerationOverlap);
        EXPECT_EQ(fForm->fCheckCentrePositions, centre);
    }
}

// "Reset generations" forgets every generation move and stores the family comment that keeps
// them; "Remove anchors" frees every anchored individual.
TEST_F(PedigreeFormViews, ResetGenerationsAndRemoveAnchorsStoreWhatTheyCleared)
{
    pedigree().GenerationDeviationPairs().push_back(
        std::make_unique<TGenerationDeviationPair>(kAunt, 2));
    fForm->ResetGenerationsActionExecute();
    EXPECT_TRUE(pedigree().GenerationDeviationPairs().empty());
    EXPECT_EQ(fWriter.count(QStringLiteral("refreshPedigreeData")), 1);

    person(kKid).setAnchorToSymbol(kMum);
    person(kAunt).setAnchorToSymbol(kGran);
    fForm->RemoveAnchorsActionExecute();
    for (int i = 0; i < pedigree().numSymbols(); ++i)
        EXPECT_EQ(person(i).anchorToSymbol(), -1) << i;
}

// "Move to origin" puts the drawing's top left corner at the origin, writes what moved, and one
// Undo puts everyone back where they stood.
TEST_F(PedigreeFormViews, MoveToOriginStoresTheMoveAndUndoTakesItBack)
{
    const auto origin = [this] {
        QImage probe(1, 1, QImage::Format_RGB32);
        TPainterCanvas canvas(&probe);
        int oX = 0, oY = 0, width = 0, height = 0;
        object().getDimensions(canvas, pedigree(), oX, oY, width, height);
        return TPoint{oX, oY};
    };
    const TPoint before = origin();
    ASSERT_GT(before.X, 10);
    ASSERT_GT(before.Y, 10);
    std::vector<std::pair<int, int>> places;
    for (int i = 0; i < pedigree().numSymbols(); ++i)
        places.emplace_back(person(i).col(), person(i).row());

    fForm->ActionMoveToOriginExecute();

    const TPoint after = origin();
    EXPECT_LT(std::abs(after.X), 10);
    EXPECT_LT(std::abs(after.Y), 10);
    EXPECT_EQ(fWriter.count(QStringLiteral("saveIndDetail")), pedigree().numSymbols());
    EXPECT_EQ(person(kKid).col() - places[kKid].first, person(kGran).col() - places[kGran].first)
        << "everyone moves alike";

    fForm->UndoActionExecute();
    for (int i = 0; i < pedigree().numSymbols(); ++i)
        EXPECT_EQ(std::make_pair(person(i).col(), person(i).row()), places[std::size_t(i)]) << i;
}

// "Make read only" marks the family on screen alone; "Reset RO status" of a family the
// pedigree database does not hold just makes it writable again, nothing else reloaded.
TEST_F(PedigreeFormViews, ReadOnlyStatusOfAFamilyOutsideTheDatabase)
{
    recordUnrelatedEdit();
    fForm->ROActionExecute();
    EXPECT_TRUE(pedigree().IsTemporarilyReadOnly());
    fForm->ResetROActionExecute();
    EXPECT_FALSE(pedigree().IsTemporarilyReadOnly());
    EXPECT_EQ(pedigree().numSymbols(), 8);
    EXPECT_EQ(history().CanUndo(), 1);
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

// ---- on the pedigree database ----

namespace {

/** The load progress while the family is read again: it should hear nothing. */
class TListeningProgress : public ILoadProgress
{
public:
    void setLabel(const QString &) override { ++calls; }
    void setPercent(int) override { ++calls; }
    int calls = 0;
};

/** Fixture family "10" of a new SQLite installation on screen, with an empty history. */
class CheckPointActions : public LibraryFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LibraryFixture::SetUp());
        scriptedPresenter().reset();
        ASSERT_NO_FATAL_FAILURE(open());
        ASSERT_TRUE(window().loadPedigree(QStringLiteral("10"), QString(), 601, QString()));
        ASSERT_GT(family().numSymbols(), 0);
        fPedigreeID = family().DBPedigreeID();
        undoManager()->startAgain();
        fFormerProgress = setLoadProgress(&fProgress);
    }
    void TearDown() override
    {
        setLoadProgress(fFormerProgress);
        LibraryFixture::TearDown();
        scriptedPresenter().reset();
    }

    static TPedigreeDBSource &source() { return *stirpex::pedigreeDBSource(); }
    int isInUse() const
    {
        return scalar(QStringLiteral("SELECT IsInUse FROM Pedigrees WHERE PedigreeID=%1")
                          .arg(fPedigreeID))
            .toInt();
    }
    /** A row written inside the check-point; whether it is there. */
    void writeMark()
    {
        QSqlQuery q(database());
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO pedigreeSnapshots (pedigreeSnapshotID, "
                                          "userID, pedigreeID, Comment) VALUES (9100, 'tester', "
                                          "%1, 'made in the check-point')")
                               .arg(fPedigreeID)));
    }
    static bool markStored()
    {
        return scalar(QStringLiteral(
                          "SELECT COUNT(*) FROM pedigreeSnapshots WHERE pedigreeSnapshotID=9100"))
                   .toInt()
               == 1;
    }
    void createCheckPoint()
    {
        scriptedPresenter().answerMessage(mrOk);
        window().CheckPointStartActionExecute();
        ASSERT_TRUE(source().PedigreeIsCheckPointed());
        ASSERT_EQ(isInUse(), int(ltCheckPointed));
        scriptedPresenter().reset();
    }
    /** An edit the history holds: the positions adjusted. */
    static void editWithHistory()
    {
        window().SetPositionsActionExecute();
        ASSERT_EQ(undoManager()->CanUndo(), 1);
    }
    /** The family opened again as the find dialog opens it: asked for under no number. */
    void openFromTheFindDialog()
    {
        bool loaded = false;
        {
            TFreshInstance<TFindPedigreePrompt> prompt(
                TFindPedigreePrompt{[](QObject *) -> std::optional<TFindPedigreeAnswer> {
                    return TFindPedigreeAnswer{QStringLiteral("10"), false, -1};
                }});
            loaded = window().loadPedigree(QString(), QStringLiteral("0"), 617, QString());
        }
        ASSERT_TRUE(loaded);
        ASSERT_EQ(family().DBPedigreeID(), fPedigreeID);
        ASSERT_TRUE(window().PedNum.isEmpty());
        undoManager()->startAgain();
        fProgress.calls = 0;
    }
    /** What a reload leaves: the family again, nothing to undo, the flags as they were. */
    void expectReloaded()
    {
        EXPECT_FALSE(window().closingDown) << "the window stays open";
        EXPECT_EQ(family().PedigreeNumber(), QStringLiteral("10"));
        EXPECT_EQ(family().DBPedigreeID(), fPedigreeID);
        EXPECT_GT(family().numSymbols(), 0);
        EXPECT_FALSE(family().IsTemporarilyReadOnly());
        EXPECT_FALSE(family().IsReadOnlyPedigree());
        ASSERT_NE(undoManager(), nullptr);
        EXPECT_EQ(undoManager()->CanUndo(), 0);
        EXPECT_EQ(undoManager()->transactLevel(), 0);
        EXPECT_FALSE(loadingWithoutWindow()) << "the flag is put back";
        EXPECT_EQ(fProgress.calls, 0) << "the reload shows no progress";
        EXPECT_EQ(setLoadProgress(&fProgress), &fProgress) << "the progress is put back";
        EXPECT_EQ(isInUse(), int(ltOrdinary)) << "locked for us again";
    }

    TListeningProgress fProgress;
    ILoadProgress *fFormerProgress = nullptr;
    int fPedigreeID = -1;
};

} // namespace

// "Clear checkpoint" rolls back what was written since the check-point and reads the family
// again without progress: the history of edits on the family replaced is gone.
TEST_F(CheckPointActions, ClearingACheckPointRollsBackAndReloadsWithAnEmptyHistory)
{
    createCheckPoint();
    writeMark();
    editWithHistory();
    window().CheckPointClearActionExecute();
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    EXPECT_FALSE(source().PedigreeIsCheckPointed());
    EXPECT_FALSE(markStored());
    expectReloaded();
}

// "Post changes" commits: the history stays, the lock is ordinary again.
TEST_F(CheckPointActions, PostingACheckPointKeepsWhatWasWritten)
{
    createCheckPoint();
    writeMark();
    editWithHistory();
    window().CheckPointPostActionExecute();
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    EXPECT_FALSE(source().PedigreeIsCheckPointed());
    EXPECT_TRUE(markStored());
    EXPECT_EQ(undoManager()->CanUndo(), 1);
    EXPECT_EQ(isInUse(), int(ltOrdinary));
}

// Once another user has been at the family, "Post changes" clears the check-point instead.
TEST_F(CheckPointActions, PostingAfterAnotherUserCameClearsInstead)
{
    createCheckPoint();
    {
        // Another workstation takes the check-point lock over, then ours checks it.
        QSqlDatabase other = QSqlDatabase::cloneDatabase(database(), QStringLiteral("other"));
        ASSERT_TRUE(other.open());
        QSqlQuery q(other);
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE Pedigrees SET LockedBy='ed2' WHERE "
                                          "PedigreeID=%1")
                               .arg(fPedigreeID)));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    scriptedPresenter().answerMessage(mrOk);
    scriptedPresenter().answerMessage(mrOk);
    source().lockTimerFired();
    ASSERT_TRUE(source().PedigreeHasBeenLocked());
    scriptedPresenter().reset();

    window().CheckPointPostActionExecute();

    EXPECT_FALSE(source().PedigreeIsCheckPointed());
    EXPECT_EQ(family().DBPedigreeID(), fPedigreeID);
    EXPECT_EQ(undoManager()->CanUndo(), 0);
    EXPECT_FALSE(loadingWithoutWindow());
    for (const TMessageRequest &told : scriptedPresenter().messages)
        ADD_FAILURE() << told.title.toStdString() << ": " << told.instruction.toStdString();
    EXPECT_TRUE(family().IsReadOnlyPedigree()) << "the other user holds the family now";
}

// "Make read only" and "Reset RO status": the reload brings the family back writable, with an
// empty history.
TEST_F(CheckPointActions, ResettingTheReadOnlyStatusReloadsTheFamily)
{
    window().ROActionExecute();
    EXPECT_TRUE(family().IsTemporarilyReadOnly());
    EXPECT_EQ(isInUse(), int(ltOrdinary));
    editWithHistory();
    window().ResetROActionExecute();
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    expectReloaded();
}

// A family chosen in the find dialog was asked for under no number: both commands read it
// again by its own number and leave the window open on it.
TEST_F(CheckPointActions, AFamilyChosenInTheFindDialogIsReloadedByItsNumber)
{
    struct Case
    {
        const char *name;
        std::function<void()> prepare;
        void (TPedigreeForm::*command)();
    };
    const Case cases[] = {
        {"Clear checkpoint",
         [this] { createCheckPoint(); },
         &TPedigreeForm::CheckPointClearActionExecute},
        {"Reset RO status",
         [] { window().ROActionExecute(); },
         &TPedigreeForm::ResetROActionExecute},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(openFromTheFindDialog());
        ASSERT_NO_FATAL_FAILURE(c.prepare());
        editWithHistory();
        const int individuals = family().numSymbols();

        (window().*c.command)();

        for (const TMessageRequest &told : scriptedPresenter().messages)
            ADD_FAILURE() << told.title.toStdString() << ": " << told.instruction.toStdString();
        scriptedPresenter().reset();
        EXPECT_EQ(family().numSymbols(), individuals);
        EXPECT_EQ(window().PedNum, QStringLiteral("10")) << "asked for by its number now";
        expectReloaded();
    }
}

// While the window holds a check-point every row written on the pedigree connection joins its
// transaction, and "Clear checkpoint" takes it back: a host that asks for a row then is refused
// and told, for the window's family, for another one and for a new family, and is handed no id
// or number. Once the check-point is cleared the host is served, and what it gets stands.
TEST_F(CheckPointActions, AHostGetsNoRowWhileTheWindowHoldsACheckPoint)
{
    const auto individuals = [](int pedigreeID) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM Individuals WHERE PedigreeID=%1")
                          .arg(pedigreeID))
            .toInt();
    };
    const int held = individuals(fPedigreeID);
    const int beside = individuals(fixtures::kHighestID);
    const int shown = family().numSymbols();
    createCheckPoint();
    int32_t number = -7;
    struct Case
    {
        const char *name;
        const char *title;
        std::function<int32_t()> create;
    };
    const Case cases[] = {
        {"an individual of the window's family",
         "Creating individual",
         [&] {
             int32_t id = fPedigreeID;
             return createIndividual(&id, &number);
         }},
        {"an individual of another family",
         "Creating individual",
         [&] {
             int32_t id = fixtures::kHighestID;
             return createIndividual(&id, &number);
         }},
        {"a family", "Creating pedigree", [] { return createPedigree("CP-1"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scriptedPresenter().reset();
        scriptedPresenter().answerMessage(mrOk);
        EXPECT_EQ(c.create(), -1);
        EXPECT_EQ(number, -7);
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_EQ(scriptedPresenter().messages[0].title, QString::fromLatin1(c.title));
        EXPECT_EQ(scriptedPresenter().messages[0].instruction,
                  QStringLiteral("The pedigree window holds a checkpoint, so nothing else can "
                                 "be written to the database now."));
    }
    EXPECT_EQ(family().numSymbols(), shown);
    scriptedPresenter().reset();
    window().CheckPointClearActionExecute();
    EXPECT_EQ(individuals(fPedigreeID), held);
    EXPECT_EQ(individuals(fixtures::kHighestID), beside);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Pedigrees WHERE UserPedigreeID='CP-1'"))
                  .toInt(),
              0);

    // Without the check-point the host's individual joins the window's family and is stored.
    int32_t id = fPedigreeID;
    const int32_t added = createIndividual(&id, &number);
    ASSERT_GT(added, 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT IDNum FROM Individuals WHERE InternalIndividualID=%1")
                         .arg(added))
                  .toInt(),
              number);
    EXPECT_EQ(family().numSymbols(), shown + 1);
    EXPECT_EQ(family().getSymbol(family().numSymbols() - 1)->PtNo().toInt(), number);
    for (int i = 0; i + 1 < family().numSymbols(); ++i)
        EXPECT_NE(family().getSymbol(i)->PtNo().toInt(), number) << "no one else has his number";
}

namespace {

/** Every table of both databases as another workstation reads it, the families' locks aside. */
std::vector<std::map<QString, QStringList>> everyTableSeenElsewhere()
{
    std::vector<std::map<QString, QStringList>> tables;
    for (TDataConnection *connection :
         {&PedigreeDataModule()->PedigreeDBConnection, &PedigreeDataModule()->UserDataConnection}) {
        const QString name = QStringLiteral("elsewhere");
        {
            QSqlDatabase other = QSqlDatabase::cloneDatabase(connection->database(), name);
            if (other.open())
                tables.push_back(copypairs::databaseDump(other));
        }
        QSqlDatabase::removeDatabase(name);
    }
    return tables;
}

/** Every table of both databases as the window's connections read them, the locks aside. */
std::vector<std::map<QString, QStringList>> everyTableSeenHere()
{
    return {copypairs::databaseDump(PedigreeDataModule()->PedigreeDBConnection.database()),
            copypairs::databaseDump(PedigreeDataModule()->UserDataConnection.database())};
}

std::string asText(const std::vector<std::map<QString, QStringList>> &tables)
{
    std::string text;
    for (const auto &database : tables)
        text += copypairs::asText(database) + "====\n";
    return text;
}

/** The tables with the action log left out: what the user did is kept however a check-point
 * ends. */
std::vector<std::map<QString, QStringList>>
withoutTheActionLog(std::vector<std::map<QString, QStringList>> tables)
{
    for (auto &database : tables)
        database.erase(QStringLiteral("UserActionLog"));
    return tables;
}

constexpr const char *kHeldByTheCheckPoint =
    "The pedigree window holds a checkpoint, so nothing else can be written to the database now.";

} // namespace

// While the window holds a check-point, each tool that writes lists (or families) on the pedigree
// connection is refused before it shows, and changes no row. The check-point is as it was:
// "Post changes" stores what was written in it, "Clear checkpoint" takes it back, and either way
// the connection holds no transaction after it, so a family made next is seen by every
// workstation.
TEST_F(CheckPointActions, AListToolBesideACheckPointIsRefusedAndThePostOrClearStillHolds)
{
    logOn({TUserDetails::kEditor, TUserDetails::kAdministrator});
    struct Case
    {
        const char *title;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"User administration", [] { UserAdministration(); }},
        {"Edit database diseases", [] { editDatabaseDiseases(&window()); }},
        {"Edit pedigree details", [] { editPedigreeDetails(&window()); }},
        {"Test descriptions and types",
         [] {
             TTestAdministrationForm form(&window());
             form.execute();
         }},
    };
    int made = 0;
    for (const Case &c : cases) {
        for (const bool post : {true, false}) {
            SCOPED_TRACE(std::string(c.title) + (post ? ", posted" : ", cleared"));
            const std::string stored = asText(everyTableSeenElsewhere());
            undoManager()->startAgain();
            ASSERT_NO_FATAL_FAILURE(createCheckPoint());
            writeMark();
            editWithHistory();
            const std::string inTheCheckPoint = asText(everyTableSeenHere());

            scriptedPresenter().answerMessage(mrOk);
            c.open();
            ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
            EXPECT_EQ(scriptedPresenter().messages[0].title, QString::fromLatin1(c.title));
            EXPECT_EQ(scriptedPresenter().messages[0].instruction,
                      QString::fromLatin1(kHeldByTheCheckPoint));
            EXPECT_TRUE(scriptedPresenter().modals.empty()) << "no form is shown";
            scriptedPresenter().reset();
            EXPECT_EQ(asText(everyTableSeenHere()), inTheCheckPoint);
            ASSERT_TRUE(source().PedigreeIsCheckPointed());

            if (post)
                window().CheckPointPostActionExecute();
            else
                window().CheckPointClearActionExecute();
            for (const TMessageRequest &told : scriptedPresenter().messages)
                ADD_FAILURE() << told.title.toStdString() << ": " << told.instruction.toStdString();
            scriptedPresenter().reset();
            EXPECT_FALSE(source().PedigreeIsCheckPointed());
            EXPECT_FALSE(PedigreeDataModule()->PedigreeDBConnection.transactionOpen());
            EXPECT_EQ(asText(everyTableSeenElsewhere()), post ? inTheCheckPoint : stored);
            EXPECT_EQ(markStored(), post);
            if (markStored()) {
                QSqlQuery q(database());
                ASSERT_TRUE(q.exec(
                    QStringLiteral("DELETE FROM pedigreeSnapshots WHERE pedigreeSnapshotID=9100")));
            }

            // The next family is stored at once, for every workstation to see.
            const QString number = QStringLiteral("NEXT-%1").arg(++made);
            ASSERT_GT(createPedigree(number.toLatin1().constData()), 0);
            const std::string seen = asText(everyTableSeenElsewhere());
            EXPECT_NE(seen.find("=" + number.toStdString()), std::string::npos)
                << "the new family's row is seen elsewhere";
        }
    }
}

// A Post the database refuses takes the check-point back and says so once; the window then
// shows the family as stored, and the connection holds no transaction. A close whose Post is
// refused does the same, and the family made next is seen by every workstation.
TEST_F(CheckPointActions, APostTheDatabaseRefusesShowsTheFamilyAsStoredFromTheButtonOrTheClose)
{
    const std::string stored = asText(withoutTheActionLog(everyTableSeenElsewhere()));
    QSqlQuery write(database());
    // A key checked only at the commit, broken inside the check-point: the database refuses
    // the commit, as it refuses one whose connection is lost.
    ASSERT_TRUE(write.exec(QStringLiteral("PRAGMA foreign_keys = ON")));
    // A check-point with a row and an edit in it, whose commit the database will refuse; then
    // the command, answered as given, which must tell the refusal once.
    const auto refusedPost = [this, &write, &stored](std::initializer_list<int> answers,
                                                     const std::function<void()> &command) {
        ASSERT_NO_FATAL_FAILURE(createCheckPoint());
        writeMark();
        editWithHistory();
        ASSERT_TRUE(write.exec(QStringLiteral(
            "CREATE TABLE CommitRefused (Ref INTEGER REFERENCES Pedigrees(PedigreeID) "
            "DEFERRABLE INITIALLY DEFERRED)")));
        ASSERT_TRUE(write.exec(QStringLiteral("INSERT INTO CommitRefused VALUES (-77)")));
        write.finish();
        for (const int answer : answers)
            scriptedPresenter().answerMessage(answer);
        command();
        int told = 0;
        for (const TMessageRequest &message : scriptedPresenter().messages)
            told += message.instruction
                    == QLatin1String("The changes could not be posted: nothing since the "
                                     "checkpoint was kept.");
        EXPECT_EQ(told, 1);
        EXPECT_EQ(scriptedPresenter().pending(), 0u);
        scriptedPresenter().reset();
        EXPECT_FALSE(PedigreeDataModule()->PedigreeDBConnection.transactionOpen());
        EXPECT_FALSE(markStored());
        EXPECT_EQ(asText(withoutTheActionLog(everyTableSeenElsewhere())), stored);
    };
    const auto updatesLogged = [this] {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM UserActionLog WHERE PedigreeID=%1 AND "
                                     "PedigreeAction=%2")
                          .arg(fPedigreeID)
                          .arg(int(uaUpdatePed)))
            .toInt();
    };

    // The database's report, then the refusal.
    refusedPost({mrOk, mrOk}, [] { window().CheckPointPostActionExecute(); });
    EXPECT_FALSE(source().PedigreeIsCheckPointed());
    expectReloaded();

    // "Yes" to saving the changes, then as above. The close logs the update, which the log
    // keeps: the user made it.
    const int updates = updatesLogged();
    refusedPost({mrYes, mrOk, mrOk}, [] { window().close(); });
    EXPECT_EQ(isInUse(), int(ltNone)) << "the family is released";
    EXPECT_EQ(updatesLogged(), updates + 1);

    ASSERT_GT(createPedigree("NEXT-1"), 0);
    EXPECT_NE(asText(everyTableSeenElsewhere()).find("=NEXT-1"), std::string::npos)
        << "the new family's row is seen elsewhere";
}

// While the window holds a check-point, every write on the pedigree connection but the family's
// own is refused before a row changes and told once, whatever route makes it; the action log is
// kept apart, posted or cleared.
TEST_F(CheckPointActions, EveryWriteButTheFamilysOwnIsRefusedAndTheLogIsKeptApart)
{
    // A user with a row of his own, who may administer, holds the family.
    source().clearPedigreeLock(fPedigreeID);
    besidecheckpoint::logOnAsAdministeringEditor();
    ASSERT_TRUE(window().loadPedigree(QStringLiteral("10"), QString(), 601, QString()));
    besidecheckpoint::expectWritesBesideRefusedAndTheLogKept(
        *PedigreeDataModule(), source(), family());
}

// While the window holds a check-point, what only reads the family is made as without one: the
// reports of "Pedigree reports...", a print, a picture, an export and a risk calculation; nothing
// is written but the log's rows, once the check-point ends.
TEST_F(CheckPointActions, ReportsPrintsPicturesExportsAndARiskCalculationAreMadeInsideIt)
{
    source().clearPedigreeLock(fPedigreeID);
    besidecheckpoint::logOnAsAdministeringEditor();
    ASSERT_TRUE(window().loadPedigree(QStringLiteral("10"), QString(), 601, QString()));
    readsinside::expectReadsMadeInsideACheckPoint(window(), source());
}

// When the database itself ends the check-point's transaction (here the file is full) in the
// window as the program shows it, the user is told at once that nothing since it was kept, and
// the window, still open, shows the family as stored at the next turn of its event loop, as a
// second connection reads it, with no check-point, an empty history and the family locked for
// us again; nothing is stored outside a transaction meanwhile. The end is found by the append
// that fills the file, or by the next edit after a statement that filled it unseen: that edit
// is not stored. An edit tried before the family is shown as stored is refused with words and
// not drawn; one made after it is stored at once.
TEST_F(CheckPointActions, ACheckPointTheDatabaseEndsIsToldAndTheFamilyShownAsStored)
{
    TDataConnection &connection = PedigreeDataModule()->PedigreeDBConnection;
    const QString tooLong(40000, QLatin1Char('x'));
    {
        // Family "99" to append: its one individual's comment needs pages a full file has not.
        QSqlQuery q(database());
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE Individuals SET Comments='%1' WHERE "
                                          "PedigreeID=%2")
                               .arg(tooLong)
                               .arg(fixtures::kHighestID)));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE Padding (id INTEGER PRIMARY KEY, filler "
                                          "TEXT)")));
    }
    // The file takes no page more on the window's connection, or room again.
    const auto fileFull = [&connection](bool full) {
        QSqlQuery pragma(connection.database());
        ASSERT_TRUE(pragma.exec(QStringLiteral("PRAGMA page_count")) && pragma.next());
        const QString pages = full ? pragma.value(0).toString() : QStringLiteral("1073741823");
        ASSERT_TRUE(pragma.exec(QStringLiteral("PRAGMA max_page_count = ") + pages));
    };
    const auto individualsStored = [this] {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM Individuals WHERE PedigreeID=%1")
                          .arg(fPedigreeID))
            .toInt();
    };
    // A daughter of 10013 and her partner 10017, added from the window.
    const auto addDaughter = [] {
        TPedigree &shown = family();
        shown.clearSelections();
        bool add = false;
        for (int i = 0; i < shown.numSymbols(); ++i)
            if (const QString id = shown.getSymbol(i)->getDBID(PedigreeDB);
                id == QLatin1String("10013") || id == QLatin1String("10017")) {
                shown.selectSymbol(i, add);
                add = true;
            }
        window().AddDauActionExecute(Qt::NoModifier);
    };
    TFreshInstance<TLineUpFirst, IMatchGenerationsForm> lineUp;
    TFreshInstance<TFindPedigreePrompt> prompt(
        TFindPedigreePrompt{[](QObject *) -> std::optional<TFindPedigreeAnswer> {
            return TFindPedigreeAnswer{QStringLiteral("99"), false, -1};
        }});
    struct Case
    {
        const char *name;
        std::function<void()> endIt;
    };
    const Case cases[] = {
        {"an append the full file refuses",
         [] {
             window().setupAppendMenu();
             for (QAction *action : window().InsertMenu()->actions())
                 if (action->text() == QLatin1String("Append from Pedigree database"))
                     action->trigger();
         }},
        {"an edit after a statement that filled the file unseen",
         [&connection, &tooLong] {
             QSqlQuery beside(connection.database());
             EXPECT_FALSE(
                 beside.exec(QStringLiteral("INSERT INTO Padding VALUES (1, '%1')").arg(tooLong)));
             EXPECT_TRUE(source().PedigreeIsCheckPointed()) << "nothing seen yet";
             // Every proband mark turned: an edit that writes each individual's row.
             window().PedigreeObject().selectAll();
             window().ProbandActionExecute();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scriptedPresenter().reset();
        bool shown = false;
        const auto inTheWindow = [&] {
            shown = true;
            undoManager()->startAgain();
            const std::string stored = asText(withoutTheActionLog(everyTableSeenElsewhere()));
            const int people = individualsStored();
            // The family as the window shows it, with its places as read.
            std::map<QString, std::pair<int, int>> placesStored;
            for (int i = 0; i < family().numSymbols(); ++i)
                placesStored[family().getSymbol(i)->getDBID(PedigreeDB)] = {
                    family().getSymbol(i)->col(), family().getSymbol(i)->row()};
            EXPECT_EQ(std::size_t(people), placesStored.size());
            ASSERT_NO_FATAL_FAILURE(createCheckPoint());
            writeMark();
            editWithHistory();
            ASSERT_NO_FATAL_FAILURE(fileFull(true));
            for (int i = 0; i < 8; ++i)
                scriptedPresenter().answerMessage(mrOk);
            fProgress.calls = 0;

            c.endIt();

            int told = 0;
            for (const TMessageRequest &message : scriptedPresenter().messages)
                told += message.title == QLatin1String("Checkpoint ended")
                        && message.instruction
                               == QLatin1String("The database ended the checkpoint: nothing "
                                                "since the checkpoint was kept.");
            EXPECT_EQ(told, 1);
            EXPECT_FALSE(source().PedigreeIsCheckPointed());
            EXPECT_FALSE(connection.transactionOpen());
            EXPECT_EQ(connection.dialect()->transactionStands(connection.database()), false);
            EXPECT_TRUE(family().IsReadOnlyPedigree()) << "nothing more is written from it";
            EXPECT_EQ(asText(withoutTheActionLog(everyTableSeenElsewhere())), stored);
            EXPECT_FALSE(markStored());
            ASSERT_NO_FATAL_FAILURE(fileFull(false));
            scriptedPresenter().reset();

            // Before the window has shown the family as stored, an edit is refused with words.
            const int drawn = family().numSymbols();
            scriptedPresenter().answerMessage(mrOk);
            addDaughter();
            EXPECT_EQ(family().numSymbols(), drawn) << "nothing only drawn";
            ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
            EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Checkpoint ended"));
            EXPECT_EQ(scriptedPresenter().messages[0].instruction,
                      QStringLiteral("The pedigree is about to be shown as it is stored, so "
                                     "this change was not kept."));
            EXPECT_EQ(individualsStored(), people);
            scriptedPresenter().reset();

            // At the next turn of the window's event loop the family is shown as stored.
            QCoreApplication::sendPostedEvents();
            expectReloaded();
            EXPECT_TRUE(scriptedPresenter().messages.empty());
            // The places the check-point's edit gave are gone with it.
            EXPECT_EQ(std::size_t(family().numSymbols()), placesStored.size());
            for (int i = 0; i < family().numSymbols(); ++i) {
                const TSymbol *symbol = family().getSymbol(i);
                EXPECT_EQ(std::make_pair(symbol->col(), symbol->row()),
                          placesStored[symbol->getDBID(PedigreeDB)]);
            }

            // From now on an edit is stored as it is made.
            addDaughter();
            EXPECT_EQ(individualsStored(), people + 1);
            EXPECT_EQ(family().numSymbols(), people + 1);
            for (const TMessageRequest &message : scriptedPresenter().messages)
                ADD_FAILURE() << message.title.toStdString() << ": "
                              << message.instruction.toStdString();
            scriptedPresenter().reset();
        };
        scriptedPresenter().answerModal([&inTheWindow](QDialog &) {
            inTheWindow();
            return int(mrOk);
        });
        int32_t type = 601;
        ::showFamily(&type, "10", "", "", "", nullptr);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(scriptedPresenter().messages.empty());
        EXPECT_EQ(isInUse(), int(ltNone)) << "released as the window closed";
    }
}

// "Create checkpoint" on a family the user may only read opens nothing.
TEST_F(CheckPointActions, NoCheckPointOnAReadOnlyFamily)
{
    family().setIsReadOnlyPedigree(true);
    window().CheckPointStartActionExecute();
    EXPECT_FALSE(source().PedigreeIsCheckPointed());
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    family().setIsReadOnlyPedigree(false);
}
