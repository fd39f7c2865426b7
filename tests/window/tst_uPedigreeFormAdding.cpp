/*
 * Runs the form's routines for adding relatives on a small laid-out family and compares the
 * outcome with tables of expected changes. The fixture builds the form once per test, while the
 * loops rebuild the family for each case, so cases do not build on one another. A case then
 * selects individuals, queues an answer if a message is due, and triggers the action through a
 * panel button, a key or a direct call. The results are read from the pedigree, the presenter's
 * messages, the recorded writes and the undo manager. Newcomers are told from the old family by
 * index: those at fFormer and above are new.
 */
#include "TLayoutFixture.h"
#include "TScriptedPresenter.h"
#include "TWindowFixture.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "model/TRecordingWriter.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uPedigreeObject.h"
#include "window/uStructureUtils.h"
#include "window/uUndoManager.h"

#include <QAbstractButton>
#include <QStringList>
#include <QToolBox>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// The window's "Add relatives" routines, reached from the panel's items and the quick-edit
// keys: each runs its sequence with the modifiers it reads, or says what the action needs.

namespace {

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers kShiftAlt = Qt::ShiftModifier | Qt::AltModifier;

/** Where a newcomer stands beside the individual it was added to. */
enum TSide { sAny, sLeft, sRight };

// Holds the form's surroundings for these tests: settings, relationship list, recording writer and
// the size of the starting family. The helpers depend on buildFamily() having run last, because
// both changes() and expectSide() measure against the four individuals it creates.
class PedigreeFormAdding : public WindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        useTenPixelGrid(fSettings);
        fSettings.setUseSimplePositioning(false);
        // Kept off for the layout checks; the centring test turns it on for itself.
        fSettings.setCentrePedigreeInWindow(false);
        makeForm();
        setDrawingOrigin(0, 0);
        buildFamily();
    }
    void TearDown() override
    {
        // Undoes SetUp() in reverse: the drawn objects go while the form still exists, and the
        // form goes before the base fixture is torn down.
        object().FreeObjects();
        fForm.reset();
        WindowFixture::TearDown();
    }

    /** Mother (0) and father (1), partners, with their son (2) and daughter (3), laid out. */
    void buildFamily()
    {
        // Emptying the pedigree first makes the next symbols start at index 0 again, which the
        // parent numbers and the selections in the tables rely on.
        object().FreeObjects();
        TPedigree &p = pedigree();
        // A parent number is the parent's index in the pedigree, and -1 stands for no parent. The
        // son, added with 0 and 1, therefore has the first two symbols as mother and father.
        const auto add = [&p](eSexes sex, int mum, int dad) {
            TSymbol *symbol = p.addSymbol();
            symbol->setSex(sex);
            symbol->setIndState(Alive);
            symbol->setMumID(mum);
            symbol->setDadID(dad);
            return symbol;
        };
        // The order of these four calls fixes the indexes 0 to 3 used throughout the tests; a
        // symbol inserted between them would shift every selection after it.
        TSymbol *mum = add(female, -1, -1);
        TSymbol *dad = add(male, -1, -1);
        TSymbol *son = add(male, 0, 1);
        TSymbol *daughter = add(female, 0, 1);
        // The family link is kept twice, as parent numbers on the children and as this
        // relationship, and the two have to agree. The children are added before the move, after
        // which couple no longer owns anything.
        auto couple = std::make_unique<TRelationship>();
        couple->setMum(mum);
        couple->setDad(dad);
        couple->addChild(son);
        couple->addChild(daughter);
        p.addRelationship(std::move(couple));
        bool useGraphWiz = false;
        // Gives the symbols their rows and columns, without which expectSide() would have no
        // former position to compare a newcomer with.
        object().resetStructuredPedigree(true, useGraphWiz);
        // Taken after the layout, and followed by clearing the writer, the undo manager and the
        // presenter, so that only what the tested action does is counted. With four symbols added,
        // the first newcomer gets index 4.
        fFormer = p.numSymbols();
        fWriter.clear();
        undoManager()->startAgain();
        scriptedPresenter().reset();
    }
    void select(const std::vector<int> &indexes)
    {
        // Clearing first makes the selection exactly the given list; an empty list leaves nobody
        // selected, which the refusal cases use.
        pedigree().clearSelections();
        for (int idx : indexes)
            pedigree().selectSymbol(idx, true);
    }
    /**
     * The newcomers, each as its sex (F, M, U), "+", mother and father, then "x" when it is
     * deleted, "*" for a miscarriage, "~" and the kind of a donor; then the old individuals'
     * changed links and pregnancies as "i:mum+dad" and "i:pN".
     */
    QString changes()
    {
        // Adding parents to the mother appends a woman at 4 and a man at 5, both without parents,
        // and links her to them. The text becomes "F-1+-1 M-1+-1 0:4+5". An action that changes
        // nothing gives an empty string.
        QStringList out;
        TPedigree &p = pedigree();
        // Relies on newcomers being appended, so that their order in the text is the order in
        // which they were added. Deleted ones are still listed, with their mark.
        for (int i = fFormer; i < p.numSymbols(); ++i) {
            const TSymbol *s = p.getSymbol(i);
            QString text = s->sex() == female ? QStringLiteral("F")
                           : s->sex() == male ? QStringLiteral("M")
                                              : QStringLiteral("U");
            text += QStringLiteral("%1+%2").arg(s->MumID()).arg(s->DadID());
            if (s->isDeleted())
                text += QLatin1Char('x');
            if (s->IndState() == Miscarriage)
                text += QLatin1Char('*');
            if (s->SurrogateOrDonor() != sdNone)
                text += QStringLiteral("~%1").arg(int(s->SurrogateOrDonor()));
            out << text;
        }
        // Mirrors the parent numbers given in buildFamily() and is indexed up to fFormer, so a
        // change to that family has to be made here as well.
        const int oldLinks[][2] = {{-1, -1}, {-1, -1}, {0, 1}, {0, 1}};
        for (int i = 0; i < fFormer; ++i) {
            const TSymbol *s = p.getSymbol(i);
            if (s->MumID() != oldLinks[i][0] || s->DadID() != oldLinks[i][1])
                out << QStringLiteral("%1:%2+%3").arg(i).arg(s->MumID()).arg(s->DadID());
            // A pregnancy number of -1 means the individual belongs to no pregnancy. Only the type
            // is written, not the number: dizygotic twins read "2:p2 3:p2".
            if (s->PregnancyNum() != -1)
                out << QStringLiteral("%1:p%2").arg(i).arg(int(s->PregnancyType()));
        }
        return out.join(QLatin1Char(' '));
    }
    /** The first newcomer stands on that side of the individual at idx, in its row. */
    void expectSide(TSide side, int idx)
    {
        // Returns without a failure when no side is asked for or nobody was added, so a missing
        // newcomer has to be caught by the comparison with changes().
        if (side == sAny || pedigree().numSymbols() <= fFormer)
            return;
        // Only the first newcomer is looked at; where an action adds a partner and then a child,
        // that would be the partner.
        const TSymbol *newcomer = pedigree().getSymbol(fFormer);
        const TSymbol *beside = pedigree().getSymbol(idx);
        EXPECT_EQ(newcomer->row(), beside->row());
        if (side == sLeft)
            EXPECT_LT(newcomer->col(), beside->col());
        else
            EXPECT_GT(newcomer->col(), beside->col());
    }
    QString messageTitles() const
    {
        // Joining every title means a second, unexpected message also fails a comparison with a
        // single title, since the text would then contain a bar.
        QStringList titles;
        for (const TMessageRequest &m : scriptedPresenter().messages)
            titles << m.title;
        return titles.join(QLatin1Char('|'));
    }
    QAbstractButton *panelItem(int tag)
    {
        // The name prefix is needed beside the tag: a button without a tag property reads as 0,
        // which is also the tag of the item that adds parents. The result is null when nothing
        // matches.
        for (QAbstractButton *button : fForm->findChildren<QAbstractButton *>())
            if (button->objectName().startsWith(QLatin1String("AddRelativesItem"))
                && button->property("tag").toInt() == tag)
                return button;
        return nullptr;
    }

    TViewAttributes fSettings{nullptr};
    // Declared after fSettings because it refers to it; members are destroyed in reverse order, so
    // the installed reference ends before the settings do.
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TFreshInstance<TIndRelsList> fRels;
    TRecordingWriter fWriter;
    // Number of individuals before the action, and so the index of the first newcomer.
    int fFormer = 0;
};

/** One item, key or routine run on a selection, and what it is to change. */
struct TAddCase
{
    const char *name;
    std::vector<int> selection;
    QString changes; // as changes() tells them
    // With sAny the position is not checked and besideIdx has no effect. The default index 2 is
    // the son, next to whom most of the sided cases add someone.
    TSide side = sAny;
    int besideIdx = 2;
    // Expected value of CanUndo(). It is 0 for refused actions, and also for twin cases, which
    // change the pregnancy of existing individuals without adding anyone.
    int moveRecords = 1;
    // Null means that no message may appear, and also that no answer is queued for one.
    const char *message = nullptr; // the title of the one message told, if any
};

} // namespace

TEST_F(PedigreeFormAdding, EachPanelItemRunsItsActionOnTheSelection)
{
    struct Case
    {
        int tag;
        TAddCase expected;
    };
    // The number is the button's tag, so it ties each row to one panel item. For tag 1 the father
    // lands at index 4 and the mother's links turn from -1+-1 into -1+4, written "M-1+-1 0:-1+4".
    // Tag 101 adds both parents as deleted symbols, hence the x after each.
    const Case cases[] = {
        {0, {"Parents of two in one row", {2, 3}, QString(), sAny, 2, 0, "Adding parents"}},
        {0, {"Parents of the mother", {0}, QStringLiteral("F-1+-1 M-1+-1 0:4+5")}},
        {1, {"Father", {0}, QStringLiteral("M-1+-1 0:-1+4")}},
        {2, {"Mother", {1}, QStringLiteral("F-1+-1 1:4+-1")}},
        {3, {"Sister->", {2}, QStringLiteral("F0+1"), sRight}},
        {4, {"<-Sister", {2}, QStringLiteral("F0+1"), sLeft}},
        {5, {"Brother->", {3}, QStringLiteral("M0+1"), sRight, 3}},
        {6, {"<-Brother", {3}, QStringLiteral("M0+1"), sLeft, 3}},
        {7, {"Partner->", {2}, QStringLiteral("F-1+-1"), sRight}},
        {8, {"<-Partner", {2}, QStringLiteral("F-1+-1"), sLeft}},
        {9, {"Daughter", {0, 1}, QStringLiteral("F0+1")}},
        {10, {"Son", {0, 1}, QStringLiteral("M0+1")}},
        {11,
         {"Monozygotic of a son and a daughter",
          {2, 3},
          QString(),
          sAny,
          2,
          0,
          "Setting twinships"}},
        {12, {"Dizygotic", {2, 3}, QStringLiteral("2:p2 3:p2"), sAny, 2, 0}},
        {13, {"Twin ?type", {2, 3}, QStringLiteral("2:p3 3:p3"), sAny, 2, 0}},
        {14,
         {"Add to pregnancy without one", {2, 3}, QString(), sAny, 2, 0, "Extending pregnancy"}},
        {15, {"Break pregnancy without one", {2}, QString(), sAny, 2, 0}},
        {20, {"Miscarriage", {0, 1}, QStringLiteral("U0+1*")}},
        {21, {"Sibling->", {2}, QStringLiteral("U0+1"), sRight}},
        {22, {"<-Sibling", {2}, QStringLiteral("U0+1"), sLeft}},
        {23, {"Child->", {0, 1}, QStringLiteral("U0+1")}},
        {24, {"<-Child", {0, 1}, QStringLiteral("U0+1")}},
        {101, {"Parents unknown", {0}, QStringLiteral("F-1+-1x M-1+-1x 0:4+5")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.name);
        buildFamily();
        select(c.expected.selection);
        if (c.expected.message)
            scriptedPresenter().answerMessage(mrOk);
        QAbstractButton *item = panelItem(c.tag);
        // Fatal, because the next step would otherwise call through a null pointer.
        ASSERT_NE(item, nullptr);
        // Goes through the button's own signal, so the connection between item and routine is
        // tested as well as the routine.
        item->click();

        // A case without a message compares against an empty string, which is also what
        // messageTitles() returns when nothing was told.
        EXPECT_EQ(messageTitles(), QString::fromUtf8(c.expected.message ? c.expected.message : ""));
        EXPECT_EQ(changes(), c.expected.changes);
        expectSide(c.expected.side, c.expected.besideIdx);
        EXPECT_EQ(undoManager()->CanUndo(), c.expected.moveRecords);
    }
}

TEST_F(PedigreeFormAdding, DonorItemsBuildTheirArrangementAndLayTheFamilyOutAgain)
{
    struct Case
    {
        const char *name;
        int tag;
        std::vector<int> selection;
        eSurrogateOrDonor kind;
    };
    const Case cases[] = {
        {"sperm donor for the mother", 16, {0}, sdSpermDonor},
        {"ovum donor for the couple", 17, {0, 1}, sdOvumDonor},
        {"surrogate for the couple", 18, {0, 1}, sdSurrogate},
        {"surrogate ovum donor for the father", 19, {1}, sdSurrogateOvumDonor},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        buildFamily();
        select(c.selection);
        scriptedPresenter().answerMessage(mrOk);
        // Calls the form's dispatcher directly with the tag and no modifiers, where the previous
        // test clicks the button.
        fForm->addRelativesItem(c.tag, kNone);
        // Searches all newcomers, since an arrangement may add further symbols besides the donor
        // and their order is not part of this test. On failure the changes and message titles are
        // printed to show what happened instead.
        bool donorMade = false;
        for (int i = fFormer; i < pedigree().numSymbols(); ++i)
            donorMade = donorMade || pedigree().getSymbol(i)->SurrogateOrDonor() == c.kind;
        EXPECT_TRUE(donorMade) << changes().toStdString()
                               << " told: " << messageTitles().toStdString();
        EXPECT_EQ(undoManager()->CanUndo(), 1);
        // buildFamily() cleared the writer after its own layout, so any position stored here comes
        // from the donor action.
        EXPECT_GT(fWriter.count(QStringLiteral("savePosition")), 0) << "laid out and stored";
        scriptedPresenter().reset();
    }
}

TEST_F(PedigreeFormAdding, RoutinesTellWhatSelectionTheyNeedAndChangeNothing)
{
    struct Case
    {
        const char *name;
        // Lets one table hold calls to different methods; the form is passed in when the case
        // runs, because the table itself captures nothing.
        std::function<void(TPedigreeForm &)> run;
        std::vector<int> selection;
        const char *title;
        // Compared character for character, so the full stop that some of these texts have and
        // others lack matters.
        const char *instruction;
        const char *content;
    };
    const char *noParents = "The selected symbol should not have any parents";
    const Case cases[] = {
        {"Parents of nobody",
         [](TPedigreeForm &f) { f.AddParentActionExecute(); },
         {},
         "Adding parents",
         "At least one symbol should be selected",
         noParents},
        {"Parents of four",
         [](TPedigreeForm &f) { f.AddParentActionExecute(); },
         {0, 1, 2, 3},
         "Adding parents",
         "At least one symbol should be selected",
         noParents},
        {"Mother of nobody",
         [](TPedigreeForm &f) { f.AddMotherActionExecute(); },
         {},
         "Adding mother",
         "One symbol should be selected",
         noParents},
        {"Father of three",
         [](TPedigreeForm &f) { f.AddFatherActionExecute(); },
         {0, 2, 3},
         "Adding father",
         "One symbol or two should be selected",
         noParents},
        {"Partner of nobody",
         [](TPedigreeForm &f) { f.AddPartnerRActionExecute(); },
         {},
         "Adding a partner",
         "One or two symbols should be selected.",
         ""},
        {"Partner of three",
         [](TPedigreeForm &f) { f.AddPartnerLActionExecute(); },
         {0, 1, 2},
         "Adding a partner",
         "One or two symbols should be selected.",
         ""},
        {"Twins of one",
         [](TPedigreeForm &f) { f.MonozygoticTwinExecute(); },
         {2},
         "Creating twins",
         "Two symbols should be selected",
         ""},
        {"Twins of three",
         [](TPedigreeForm &f) { f.QueryTwinExecute(); },
         {1, 2, 3},
         "Creating twins",
         "Two symbols should be selected",
         ""},
        {"Pregnancy of one",
         [](TPedigreeForm &f) { f.AddToPregnancyActionExecute(); },
         {2},
         "Extending pregnancy",
         "Two symbols should be selected",
         ""},
        {"Breaking nobody's pregnancy",
         [](TPedigreeForm &f) { f.BreakPregnancyActionExecute(); },
         {},
         "Breaking pregnancy",
         "One or two symbols should be selected",
         ""},
        {"Sperm donor for three",
         [](TPedigreeForm &f) { f.SpermDonorActionExecute(); },
         {0, 1, 2},
         "Sperm donation",
         "One or two symbols should be selected",
         "If two symbols, one should be the mother \r\nand the other the child or the (male) "
         "donor."},
        {"Ovum donor for nobody",
         [](TPedigreeForm &f) { f.OvumDonorActionExecute(); },
         {},
         "Ovum donation",
         "One or two symbols should be selected",
         "If two symbols, they should be partners."},
        {"Surrogate for four",
         [](TPedigreeForm &f) { f.SurrogateActionExecute(); },
         {0, 1, 2, 3},
         "Surrogate pregnancy",
         "One or two symbols should be selected",
         "If two symbols, they should be partners."},
        {"Surrogate donor for three",
         [](TPedigreeForm &f) { f.SurrogateDonorActionExecute(); },
         {0, 1, 3},
         "Surrogate ovum donation",
         "One or two symbols should be selected",
         "If two symbols, they should be partners."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        buildFamily();
        select(c.selection);
        scriptedPresenter().answerMessage(mrOk);
        c.run(*fForm);
        // Fatal, as the checks below read the first message. Exactly one is allowed, so a routine
        // that tells its need and then carries on to a second complaint fails too.
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        const TMessageRequest &told = scriptedPresenter().messages[0];
        EXPECT_EQ(told.title, QString::fromUtf8(c.title));
        EXPECT_EQ(told.instruction, QString::fromUtf8(c.instruction));
        EXPECT_EQ(told.content, QString::fromUtf8(c.content));
        EXPECT_EQ(told.icon, tiInformation);
        EXPECT_EQ(pedigree().numSymbols(), fFormer);
        EXPECT_EQ(changes(), QString());
        // Stricter than comparing the family: a write that stores unchanged values would leave
        // changes() empty but is caught here.
        EXPECT_TRUE(fWriter.calls().empty());
        EXPECT_EQ(undoManager()->CanUndo(), 0);
    }
}

TEST_F(PedigreeFormAdding, ModifiersChooseTheSideTheSexAndTheOtherParent)
{
    struct Case
    {
        std::function<void(TPedigreeForm &)> run;
        TAddCase expected;
    };
    // Shift moves a child to the left, but for the sibling routines it makes the sex unknown and
    // leaves the side alone. Ctrl leaves out the other parent: from individual 3 the daughter
    // reads "F3+-1". Without Ctrl a partner is made first at index 4, so the son reads "M3+4"
    // after the partner's "M-1+-1".
    const Case cases[] = {
        {[](TPedigreeForm &f) { f.AddSonActionExecute(kShift); },
         {"Son with Shift goes left", {0, 1}, QStringLiteral("M0+1"), sLeft, 2}},
        {[](TPedigreeForm &f) { f.AddDauActionExecute(kNone); },
         {"Daughter goes right", {0, 1}, QStringLiteral("F0+1"), sRight, 3}},
        {[](TPedigreeForm &f) { f.AddDauActionExecute(kCtrl); },
         {"Daughter of one with Ctrl: no other parent", {3}, QStringLiteral("F3+-1")}},
        {[](TPedigreeForm &f) { f.AddSonActionExecute(kNone); },
         {"Son of one: a partner is made first", {3}, QStringLiteral("M-1+-1 M3+4")}},
        {[](TPedigreeForm &f) { f.AddSisRActionExecute(kShift); },
         {"Sister from a menu with Shift: sex unknown", {2}, QStringLiteral("U0+1"), sRight}},
        {[](TPedigreeForm &f) { f.AddBroLActionExecute(kShift); },
         {"<-Brother from a menu with Shift: sex unknown", {2}, QStringLiteral("U0+1"), sLeft}},
        {[](TPedigreeForm &f) { f.AddBroRActionExecute(); },
         {"Brother-> stays male", {2}, QStringLiteral("M0+1"), sRight}},
        {[](TPedigreeForm &f) { f.MiscarriageActionExecute(kShift | kCtrl); },
         {"Miscarriage of one with Ctrl, to the left", {3}, QStringLiteral("U3+-1*")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.name);
        buildFamily();
        select(c.expected.selection);
        c.run(*fForm);
        EXPECT_EQ(messageTitles(), QString());
        EXPECT_EQ(changes(), c.expected.changes);
        expectSide(c.expected.side, c.expected.besideIdx);
        // The value is the same 1 whether the action added one symbol or, as for the son of a
        // single parent, a partner and a child together.
        EXPECT_EQ(undoManager()->CanUndo(), 1);
    }
}

TEST_F(PedigreeFormAdding, QuickEditKeysRunTheirActions)
{
    struct Case
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool quickEdit;
        TAddCase expected;
    };
    // Here Shift chooses the left side for siblings as well, unlike in the routines called from a
    // menu. Shift+Alt with M or U leads to editing the sex instead, so those rows expect the
    // "Editing symbol" message and no newcomer.
    const Case cases[] = {
        {Qt::Key_O, kNone, true, {"O: son", {0, 1}, QStringLiteral("M0+1")}},
        {Qt::Key_D,
         kShift,
         true,
         {"Shift+D: daughter left", {0, 1}, QStringLiteral("F0+1"), sLeft, 2}},
        {Qt::Key_H, kNone, true, {"H: child", {0, 1}, QStringLiteral("U0+1"), sRight, 3}},
        {Qt::Key_H,
         kShift,
         true,
         {"Shift+H: child left", {0, 1}, QStringLiteral("U0+1"), sLeft, 2}},
        {Qt::Key_B, kNone, true, {"B: brother right", {3}, QStringLiteral("M0+1"), sRight, 3}},
        {Qt::Key_B, kShift, true, {"Shift+B: brother left", {3}, QStringLiteral("M0+1"), sLeft, 3}},
        {Qt::Key_S, kNone, true, {"S: sister right", {2}, QStringLiteral("F0+1"), sRight}},
        {Qt::Key_S, kShift, true, {"Shift+S: sister left", {2}, QStringLiteral("F0+1"), sLeft}},
        {Qt::Key_L, kNone, true, {"L: sibling right", {2}, QStringLiteral("U0+1"), sRight}},
        {Qt::Key_L, kShift, true, {"Shift+L: sibling left", {2}, QStringLiteral("U0+1"), sLeft}},
        {Qt::Key_T, kNone, true, {"T: dizygotic", {2, 3}, QStringLiteral("2:p2 3:p2"), sAny, 2, 0}},
        {Qt::Key_M, kNone, true, {"M: miscarriage", {0, 1}, QStringLiteral("U0+1*")}},
        {Qt::Key_M, kCtrl, true, {"Ctrl+M: miscarriage of one", {3}, QStringLiteral("U3+-1*")}},
        {Qt::Key_M,
         kShiftAlt,
         true,
         {"Shift+Alt+M still makes male", {3}, QString(), sAny, 2, 0, "Editing symbol"}},
        {Qt::Key_U,
         kNone,
         true,
         {"U: parents unknown", {0}, QStringLiteral("F-1+-1x M-1+-1x 0:4+5")}},
        {Qt::Key_U,
         kShiftAlt,
         true,
         {"Shift+Alt+U still makes sex unknown", {3}, QString(), sAny, 2, 0, "Editing symbol"}},
        {Qt::Key_P, kNone, true, {"P: parents", {0}, QStringLiteral("F-1+-1 M-1+-1 0:4+5")}},
        {Qt::Key_P,
         kNone,
         true,
         {"P with two parents", {2}, QString(), sAny, 2, 0, "Adding Parent"}},
        {Qt::Key_P,
         kNone,
         true,
         {"P with nobody selected", {}, QString(), sAny, 2, 0, "Creating parents"}},
        // Outside quick edit, and with modifiers the table does not give, nothing happens.
        {Qt::Key_O, kNone, false, {"O outside quick edit", {0, 1}, QString(), sAny, 2, 0}},
        {Qt::Key_S, kCtrl, true, {"Ctrl+S", {2}, QString(), sAny, 2, 0}},
        {Qt::Key_B, kAlt, true, {"Alt+B", {2}, QString(), sAny, 2, 0}},
        {Qt::Key_P, kShift, true, {"Shift+P", {0}, QString(), sAny, 2, 0}},
        {Qt::Key_U, kAlt, true, {"Alt+U", {0}, QString(), sAny, 2, 0}},
        // A and quick-edit I open their forms: the actions' tests show them.
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.name);
        buildFamily();
        // Set for every case, since the fixture's settings outlive the rebuilt family and one row
        // needs quick edit off.
        fSettings.setQuickEdit(c.quickEdit);
        select(c.expected.selection);
        if (c.expected.message)
            scriptedPresenter().answerMessage(mrCancel);
        // Hands the key straight to the form's handler, so the result does not depend on which
        // widget has the keyboard focus.
        fForm->FormKeyUp(c.key, c.modifiers);
        EXPECT_EQ(messageTitles(), QString::fromUtf8(c.expected.message ? c.expected.message : ""));
        EXPECT_EQ(changes(), c.expected.changes);
        expectSide(c.expected.side, c.expected.besideIdx);
        EXPECT_EQ(undoManager()->CanUndo(), c.expected.moveRecords);
    }
}

TEST_F(PedigreeFormAdding, QuickEditPTellsWhyAParentCannotBeAdded)
{
    struct Case
    {
        const char *name;
        int mum;
        int dad;
        const char *content;
    };
    const Case cases[] = {
        {"both parents", 0, 1, ""},
        {"only a mother",
         0,
         -1,
         "To add the other parent, add a partner to the parent. You will have to slip out of "
         "Quick Edit mode to do so."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        buildFamily();
        fSettings.setQuickEdit(true);
        // Overwrites the daughter's links after the family was built. In the second case she keeps
        // mother 0 and loses her father, while the couple's relationship still lists her as a
        // child.
        pedigree().getSymbol(3)->setMumID(c.mum);
        pedigree().getSymbol(3)->setDadID(c.dad);
        select({3});
        scriptedPresenter().answerMessage(mrOk);
        fForm->FormKeyUp(Qt::Key_P, kNone);
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Adding Parent"));
        EXPECT_EQ(scriptedPresenter().messages[0].instruction,
                  QStringLiteral("This individual already has at least one Parent"));
        // The advice about adding a partner appears only when one parent is missing; with both
        // present the content is empty.
        EXPECT_EQ(scriptedPresenter().messages[0].content, QString::fromUtf8(c.content));
        // Counts symbols where other tests use changes(), which would report the links altered
        // above, as "3:0+-1" in the second case.
        EXPECT_EQ(pedigree().numSymbols(), fFormer);
    }
}

TEST_F(PedigreeFormAdding, APartialFamilyRefusesEveryAdditionOnce)
{
    pedigree().setIsPartialPedigree(true);
    select({0, 1});
    scriptedPresenter().answerMessage(mrOk);
    fForm->AddSonActionExecute(kNone);
    // Two parents are selected, yet the refusal is told a single time.
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Adding symbols to pedigree"));
    EXPECT_EQ(pedigree().numSymbols(), fFormer);
    EXPECT_EQ(undoManager()->CanUndo(), 0);
    pedigree().setIsPartialPedigree(false);
}

TEST_F(PedigreeFormAdding, AFailedWriteIsToldAndStaysInsideTheRoutine)
{
    // Fails only the saving of an individual; other kinds of write still succeed, so the error
    // arises partway through the action.
    fWriter.failWhen = [](const TWriterCall &call) {
        return call.operation == QLatin1String("saveIndividual");
    };
    select({0, 1});
    scriptedPresenter().answerMessage(mrOk);
    // The routine has to catch the writer's failure itself and turn it into the one error message
    // checked below.
    EXPECT_NO_THROW(fForm->AddSonActionExecute(kNone));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Editing pedigree"));
    EXPECT_EQ(scriptedPresenter().messages[0].icon, tiError);
    EXPECT_EQ(undoManager()->CanUndo(), 0) << "nothing to undo after a failed write";
    // Emptied so that no later write, for instance while the fixture is torn down, is made to fail
    // as well.
    fWriter.failWhen = {};
}

TEST_F(PedigreeFormAdding, CentringIsAskedForWhereTheActionCentres)
{
    fSettings.setCentrePedigreeInWindow(true);
    const struct
    {
        const char *name;
        std::function<void(TPedigreeForm &)> run;
        std::vector<int> selection;
        // Whether the action is expected to raise fCheckCentrePositions. Adding a son or a partner
        // does; a miscarriage does not, although it too adds a symbol.
        bool centres;
    } cases[] = {
        {"Son", [](TPedigreeForm &f) { f.AddSonActionExecute(kNone); }, {0, 1}, true},
        {"Partner", [](TPedigreeForm &f) { f.AddPartnerRActionExecute(); }, {2}, true},
        {"Miscarriage", [](TPedigreeForm &f) { f.MiscarriageActionExecute(kNone); }, {0, 1}, false},
        {"Dizygotic", [](TPedigreeForm &f) { f.DizygoticTwinExecute(); }, {2, 3}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        buildFamily();
        // Cleared after the rebuild and right before the action. The partner case leaves the flag
        // set, and without this the miscarriage case would see that old value.
        fForm->fCheckCentrePositions = false;
        select(c.selection);
        c.run(*fForm);
        EXPECT_EQ(fForm->fCheckCentrePositions, c.centres);
    }
}
