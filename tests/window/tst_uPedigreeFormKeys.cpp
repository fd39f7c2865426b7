#include "TScriptedPresenter.h"
#include "TWindowFixture.h"
#include "foundation/uAnalysisData.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "model/TRecordingWriter.h"
#include "model/uModelForms.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uPedigreeObject.h"
#include "window/uStructureUtils.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolBox>

#include <gtest/gtest.h>

#include <functional>

namespace {

/** The individual data form, remembering the pages it was opened at. */
class TPageForms : public IModelForms
{
public:
    // Answers Cancel, so a key that opens the form leaves just the page number behind as evidence.
    int showIndividualDataForm(TSymbol &, int tabToShow, bool) override
    {
        pages.push_back(tabToShow);
        return mrCancel;
    }
    // Cancels without recording anything; a key that opened this form would not show up in
    // `pages`.
    int showDiagnosisDetailsForm(const QString &, TManifestationStatuses &) override
    {
        return mrCancel;
    }
    // One entry per opening, in order. The size has to be checked before the value, because page 0
    // is a real page.
    std::vector<int> pages;
};

/** What the host's routine was handed, and the id it gives back. */
struct THostCall
{
    int calls = 0;
    // Written to the id the caller passed in; 0 stands for a host that created no individual.
    int idToGive = 0;
    QString number, firstName, lastName;
    QByteArray dateOfBirth, dateOfDeath;
    bool notAlive = false;
    // Starting values that a real call does not produce for the parents: -1 already means "no
    // parent" in the family, so -2 shows that nothing was handed over.
    int sex = -1, father = -2, mother = -2;
    bool isProband = false;
};
// Global because the host routine is a plain function without a context argument. It outlives a
// single test, so `SetUp` and the host test reset it.
THostCall gHost;

// Copies what it was given into `gHost`, so the test can look at the values after the call has
// returned, when the caller's text buffers may be gone.
void hostRoutine(int *newId,
                 const char16_t *number,
                 const char16_t *firstName,
                 const char16_t *lastName,
                 const char *dateOfBirth,
                 const char *dateOfDeath,
                 bool notAlive,
                 int sex,
                 int father,
                 int mother,
                 bool isProband)
{
    // Counted rather than flagged, so a second call for the same key would be noticed.
    ++gHost.calls;
    gHost.number = QString::fromUtf16(number);
    gHost.firstName = QString::fromUtf16(firstName);
    gHost.lastName = QString::fromUtf16(lastName);
    // Assigning a `const char *` makes the byte array take its own copy of the text up to the
    // terminating zero.
    gHost.dateOfBirth = dateOfBirth;
    gHost.dateOfDeath = dateOfDeath;
    gHost.notAlive = notAlive;
    gHost.sex = sex;
    gHost.father = father;
    gHost.mother = mother;
    gHost.isProband = isProband;
    *newId = gHost.idToGive;
}

/** A key going down and coming up on the widget, as the keyboard would send it. */
void release(QWidget *widget, int key)
{
    // The press has to come first: the window ignores a release whose press it did not see.
    // `sendEvent` delivers at once, so the events can live on the stack and the effect is there
    // when this returns.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers kShiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShiftAlt = Qt::ShiftModifier | Qt::AltModifier;
constexpr Qt::KeyboardModifiers kCtrlAlt = Qt::ControlModifier | Qt::AltModifier;

// Fixture with the window, the family and the recorders. The members are constructed before
// `SetUp` makes the window, so the settings, forms and host entry are already in place when it is
// built.
class PedigreeFormKeys : public WindowFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base set-up returns from here, instead of building a window on a
        // half-made fixture.
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        makeForm();
        // Counts the requests for the quick disease list instead of showing it; the C key is
        // recognised by this counter.
        fQuickDiseases.emplace(
            TViewAttributes::TQuickDiseaseHook{[this](TViewAttributes &) { ++fQuickLists; }});
        setDrawingOrigin(0, 0);
        gHost = THostCall();
        buildFamily();
    }
    void TearDown() override
    {
        // The hook, which captures `this`, and the family go while the window still exists. The
        // base fixture is torn down last, as its set-up ran first.
        fQuickDiseases.reset();
        object().FreeObjects();
        fForm.reset();
        WindowFixture::TearDown();
    }

    /** Mother (0), father (1), their son (2) and a daughter (3), in one row each generation. */
    void buildFamily()
    {
        TPedigree &p = pedigree();
        // Returns the new symbol so that a caller can go on setting it, as the son's first name
        // is. A parent index of -1 means none.
        const auto add = [&p](eSexes sex, int mum, int dad, int col, int row) {
            TSymbol *symbol = p.addSymbol();
            symbol->setSex(sex);
            symbol->setMumID(mum);
            symbol->setDadID(dad);
            symbol->setCol(col);
            symbol->setRow(row);
            return symbol;
        };
        // The order of these calls fixes the indexes used throughout: the children name their
        // parents as 0 and 1, and the tests select the son as 2. His column 10 and row 30 matter
        // too, since the scroll check relies on their sum of 40.
        add(female, -1, -1, 10, 10);
        add(male, -1, -1, 30, 10);
        add(male, 0, 1, 10, 30)->setFirstName(QStringLiteral("Tomás"));
        add(female, 0, 1, 30, 30);
    }
    int panel() const { return fForm->SymbolsBar()->currentIndex(); }
    void select(std::initializer_list<int> indexes)
    {
        // Selecting adds to what is already selected, so the earlier selection has to be cleared
        // first.
        pedigree().clearSelections();
        for (int idx : indexes)
            pedigree().selectSymbol(idx, true);
    }
    /** Everything a key could change, as one text. */
    QString state()
    {
        // Each `arg()` fills the lowest marker still left, so the calls must stay in the order of
        // the numbers. The selected son of the fresh family starts as "2:* s" and holds "c10 r30
        // m0". A key with a new kind of effect needs its value added here, or the rows that expect
        // nothing to happen will not notice it.
        QString text;
        TPedigree &p = pedigree();
        for (int i = 0; i < p.numSymbols(); ++i) {
            const TSymbol *s = p.getSymbol(i);
            text += QStringLiteral("%1:%2%3 s%4 n%5 i%6 p%7 c%8 r%9 m%10 z%11;")
                        .arg(i)
                        .arg(s->isSelected() != notSelected ? QStringLiteral("*") : QString())
                        .arg(s->getDBID(RezuzDB))
                        .arg(int(s->sex()))
                        .arg(s->numIndsRepresented())
                        .arg(s->NoIssue())
                        .arg(int(s->probandStatus()))
                        .arg(s->col())
                        .arg(s->row())
                        .arg(s->numManifestations())
                        .arg(int(s->IndState()));
        }
        text += QStringLiteral("panel%1 origin%2,%3 ")
                    .arg(panel())
                    .arg(drawingOrigin().X)
                    .arg(drawingOrigin().Y);
        // Counts from the recorders belong to the snapshot as well: a message, a write or an
        // opened form is a difference even when the family itself stays the same.
        text += QStringLiteral("qe%1 pop%2 lists%3 msgs%4 writes%5 pages%6 host%7")
                    .arg(fSettings.QuickEdit())
                    .arg(fSettings.UsePopup())
                    .arg(fQuickLists)
                    .arg(scriptedPresenter().messages.size())
                    .arg(fWriter.calls().size())
                    .arg(fForms.pages.size())
                    .arg(gHost.calls);
        return text;
    }

    // Declared before its scoped wrapper, as with the other pairs below, so that it is constructed
    // first and destroyed after it.
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TFreshInstance<TIndRelsList> fRels;
    TPageForms fForms;
    TScopedInstance<IModelForms> fFormsInPlace{fForms};
    // The host test swaps this callback while the entry is in place; null means that the host
    // offers no routine.
    TPedigreeForm::TNewIndividualHost fHost{&hostRoutine};
    TScopedInstance<TPedigreeForm::TNewIndividualHost> fHostInPlace{fHost};
    TRecordingWriter fWriter;
    int fQuickLists = 0;
    // Optional because the hook is set up in `SetUp` and has to be ended in `TearDown`, before the
    // window goes.
    std::optional<TFreshInstance<TViewAttributes::TQuickDiseaseHook>> fQuickDiseases;
};

} // namespace

// Runs each row on a fresh family with the son selected. A row with a check looks for one
// particular effect, while a row without one demands an unchanged snapshot, which is how wrong
// modifiers are shown to be ignored.
TEST_F(PedigreeFormKeys, EachKeyActsOnlyWithItsExactModifiers)
{
    struct Case
    {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool quickEdit;
        std::function<void()> check; // empty: the key does nothing at all
    };
    // Held across all rows and captured by their checks although the family is rebuilt for each
    // one, so this relies on `FreeObjects` emptying the pedigree and keeping the object.
    TPedigree &p = pedigree();
    // Demands exactly one message. The `ASSERT` leaves just this lambda, which guards the access
    // to the first entry; the rest of the row's check still runs.
    const auto messageWas = [](const char *instruction) {
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_EQ(scriptedPresenter().messages[0].instruction, QString::fromUtf8(instruction));
    };
    const auto movedAndWritten = [this, &p] {
        // Serves both directions: the son starts at column 10 and row 30, so a shift of either one
        // moves the sum away from 40.
        EXPECT_NE(p.getSymbol(2)->col() + p.getSymbol(2)->row(), 40);
        // A scroll stores the places it moved just after it.
        QCoreApplication::sendPostedEvents(fForm.get());
        // The number of writes is left open, as a scroll may move several symbols. Without
        // delivering the posted events first, the count could still be 0.
        EXPECT_GT(fWriter.count(QStringLiteral("saveIndDetail")), 0);
    };
    // Checks that one form was opened before reading its page, so that "no form" is not confused
    // with page 0.
    const auto pageWas = [this](int page) {
        ASSERT_EQ(fForms.pages.size(), 1u);
        EXPECT_EQ(fForms.pages[0], page);
    };
    // F3 finds no graph program in an empty folder.
    QTemporaryDir noPrograms;
    // Points the search for dot at the empty folder, so the F3 row gives the same message whether
    // or not the machine has GraphViz. The folder is deleted with `noPrograms`, which therefore
    // has to live as long as the loop.
    fSettings.getAnalysis(eaDot).setLocation(noPrograms.path() + QLatin1Char('/'));
    const Case cases[] = {
        {"Home", Qt::Key_Home, kShiftAlt, false, [&p] { EXPECT_EQ(p.selectedSymbol(), 0); }},
        {"Shift+Ctrl+Right shifts",
         Qt::Key_Right,
         kShiftCtrl,
         false,
         [&p] { EXPECT_EQ(p.getSymbol(2)->col(), 11); }},
        {"Shift+Ctrl+Up shifts",
         Qt::Key_Up,
         kShiftCtrl,
         false,
         [&p] { EXPECT_EQ(p.getSymbol(2)->row(), 29); }},
        // At the left and top edges a line back makes room for the drawing, which is written.
        {"Ctrl+Left scrolls", Qt::Key_Left, kCtrl, false, [&] { movedAndWritten(); }},
        {"Ctrl+Up scrolls", Qt::Key_Up, kCtrl, false, [&] { movedAndWritten(); }},
        {"Alt+M", Qt::Key_M, kAlt, false, [this] { EXPECT_EQ(panel(), 1); }},
        {"Alt+S", Qt::Key_S, kAlt, false, [this] { EXPECT_EQ(panel(), 2); }},
        {"Ctrl+3",
         Qt::Key_3,
         kCtrl,
         false,
         [&p] { EXPECT_EQ(p.getSymbol(2)->numIndsRepresented(), 3); }},
        {"QE 2 adds the quick disease",
         Qt::Key_2,
         kNone,
         true,
         [&p] { EXPECT_EQ(p.getSymbol(2)->numManifestations(), 1); }},
        {"QE Alt+2 adds it too",
         Qt::Key_2,
         kAlt,
         true,
         [&p] { EXPECT_EQ(p.getSymbol(2)->numManifestations(), 1); }},
        {"Ctrl+A", Qt::Key_A, kCtrl, false, [&p] { EXPECT_EQ(p.numSymbolsSelected(), 4); }},
        {"C", Qt::Key_C, kNone, false, [this] { EXPECT_EQ(fQuickLists, 1); }},
        {"E", Qt::Key_E, kNone, false, [&p] { EXPECT_EQ(p.getSymbol(2)->IndState(), Deceased); }},
        {"Ctrl+E",
         Qt::Key_E,
         kCtrl,
         false,
         [&] {
             // The message comes although the son is selected. His state is checked too, because E
             // without Ctrl would have made him deceased.
             messageWas("A symbol should be selected");
             EXPECT_EQ(p.getSymbol(2)->IndState(), Alive);
         }},
        {"Shift+Alt+F",
         Qt::Key_F,
         kShiftAlt,
         false,
         [&] { messageWas("Change sex from Male to Female?"); }},
        {"Shift+Alt+M",
         Qt::Key_M,
         kShiftAlt,
         false,
         [&] { messageWas("The sex of the symbol is already Male."); }},
        {"Shift+Alt+U",
         Qt::Key_U,
         kShiftAlt,
         false,
         [&] { messageWas("Change sex from Male to Unknown?"); }},
        {"Ctrl+N", Qt::Key_N, kCtrl, false, [&p] { EXPECT_TRUE(p.getSymbol(2)->NoIssue()); }},
        {"Q", Qt::Key_Q, kNone, false, [this] { EXPECT_TRUE(fSettings.QuickEdit()); }},
        {"Ctrl+R",
         Qt::Key_R,
         kCtrl,
         false,
         [&p] { EXPECT_EQ(p.getSymbol(2)->probandStatus(), consultand); }},
        {"Ctrl+Alt+R",
         Qt::Key_R,
         kCtrlAlt,
         false,
         [&p] { EXPECT_EQ(p.getSymbol(2)->probandStatus(), proband); }},
        {"Shift+Ctrl+R",
         Qt::Key_R,
         kShiftCtrl,
         false,
         [&p] { EXPECT_EQ(p.getSymbol(2)->probandStatus(), consultand); }},
        {"F5", Qt::Key_F5, kCtrl, false, [this] { EXPECT_TRUE(fSettings.UsePopup()); }},
        {"F6", Qt::Key_F6, kNone, false, [&] { pageWas(0); }},
        {"Shift+F6", Qt::Key_F6, kShift, false, [&] { pageWas(6); }},
        {"F7", Qt::Key_F7, kNone, false, [&] { pageWas(1); }},
        {"Ctrl+F7", Qt::Key_F7, kCtrl, false, [&] { pageWas(4); }},
        {"Shift+F7", Qt::Key_F7, kShift, false, [&] { pageWas(5); }},
        {"Ctrl+F8", Qt::Key_F8, kCtrl, false, [&] { pageWas(8); }},
        {"F8", Qt::Key_F8, kNone, false, [&] { pageWas(2); }},
        {"Alt+F8", Qt::Key_F8, kAlt, false, [&] { pageWas(2); }},
        // Modifiers that are not the table's, and the actions' shortcuts, which act when the
        // key goes down (A, quick-edit I, Alt+X and Ctrl+F4 are the actions' own tests).
        {"Right alone", Qt::Key_Right, kNone, false, {}},
        {"Shift+Right", Qt::Key_Right, kShift, false, {}},
        {"Delete asks first",
         Qt::Key_Delete,
         kNone,
         false,
         [&] {
             // The scripted answer is Cancel, so the question must appear and the son must survive
             // it.
             messageWas("Do you want to delete the selected symbols?");
             EXPECT_FALSE(p.getSymbol(2)->isDeleted());
         }},
        {"3 outside quick edit", Qt::Key_3, kNone, false, {}},
        {"Shift+Ctrl+3", Qt::Key_3, kShiftCtrl, false, {}},
        {"Alt+A", Qt::Key_A, kAlt, false, {}},
        {"Shift+Ctrl+A", Qt::Key_A, kShiftCtrl, false, {}},
        {"B outside quick edit", Qt::Key_B, kNone, false, {}},
        {"Ctrl+C", Qt::Key_C, kCtrl, false, {}},
        {"D outside quick edit", Qt::Key_D, kNone, false, {}},
        {"Ctrl+F", Qt::Key_F, kCtrl, false, {}},
        {"Alt+F", Qt::Key_F, kAlt, false, {}},
        {"Ctrl+Alt+F", Qt::Key_F, kCtrlAlt, false, {}},
        {"H outside quick edit", Qt::Key_H, kNone, false, {}},
        {"L outside quick edit", Qt::Key_L, kNone, false, {}},
        {"Shift+M", Qt::Key_M, kShift, false, {}},
        {"M outside quick edit", Qt::Key_M, kNone, false, {}},
        {"N", Qt::Key_N, kNone, false, {}},
        {"Shift+Ctrl+N", Qt::Key_N, kShiftCtrl, false, {}},
        {"O outside quick edit", Qt::Key_O, kNone, false, {}},
        {"P outside quick edit", Qt::Key_P, kNone, false, {}},
        {"Shift+Q", Qt::Key_Q, kShift, false, {}},
        {"Ctrl+Q", Qt::Key_Q, kCtrl, false, {}},
        {"R", Qt::Key_R, kNone, false, {}},
        {"S outside quick edit", Qt::Key_S, kNone, false, {}},
        {"T outside quick edit", Qt::Key_T, kNone, false, {}},
        {"U outside quick edit", Qt::Key_U, kNone, false, {}},
        {"Alt+U", Qt::Key_U, kAlt, false, {}},
        {"Ctrl+Y", Qt::Key_Y, kCtrl, false, {}},
        {"Ctrl+Z with nothing to take back", Qt::Key_Z, kCtrl, false, {}},
        {"F1", Qt::Key_F1, kNone, false, {}},
        {"F3 without dot",
         Qt::Key_F3,
         kNone,
         false,
         [&] { messageWas("GraphViz has not been installed or dot is missing."); }},
        {"Ctrl+F3", Qt::Key_F3, kCtrl, false, {}},
        {"F4", Qt::Key_F4, kNone, false, {}},
        {"Ctrl+F6", Qt::Key_F6, kCtrl, false, {}},
        {"Alt+F7", Qt::Key_F7, kAlt, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rows shift, mark and change the symbols, so the family is built anew; otherwise a row
        // would start from what the one before it left.
        fForm->PedigreeObject().FreeObjects();
        buildFamily();
        select({2});
        // The Q and F5 rows switch these settings, so both are set again for each row.
        fSettings.setQuickEdit(c.quickEdit);
        fSettings.setUsePopup(false);
        fForm->SymbolsBar()->setCurrentIndex(0);
        // The scroll rows need the drawing at its left and top edges: that is where a line back
        // moves the symbols.
        setDrawingOrigin(0, 0);
        // Slot 2 is the one filled because the quick-edit rows press the digit 2.
        fSettings.setQDiseases(2, QStringLiteral("Asthma"));
        fSettings.SetQDiseasesAge(2, false);
        fQuickLists = 0;
        fForms.pages.clear();
        // Cleared after the family is built and the settings are made, so that writes from the
        // preparation are not taken for the key's own.
        fWriter.clear();
        scriptedPresenter().reset();
        // Scripted for every row, whether it asks or not. For the sex and delete rows the Cancel
        // keeps the symbol as it was, and the next reset drops an unused answer.
        scriptedPresenter().answerMessage(mrCancel);
        // Taken after the last reset and right before the key, so any difference comes from the
        // key.
        const QString before = state();
        fForm->FormKeyUp(c.key, c.modifiers);
        if (c.check)
            c.check();
        else
            EXPECT_EQ(state(), before);
    }
    // Each case scripted a Cancel for a question that most keys never ask.
    scriptedPresenter().reset();
}

// With nobody selected, a key either tells the user so under its own title or leaves the whole
// snapshot unchanged. No row alters the family, so it is not rebuilt between rows.
TEST_F(PedigreeFormKeys, KeysNeedingASelectionTellOrDoNothingWithoutOne)
{
    struct Case
    {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool quickEdit;
        QString title; // empty: nothing at all happens
    };
    const Case cases[] = {
        {"QE digit", Qt::Key_4, kNone, true, QStringLiteral("Adding a diagnosis")},
        {"Ctrl+I", Qt::Key_I, kCtrl, false, QStringLiteral("Edit individual details")},
        {"Shift+Ctrl+Left", Qt::Key_Left, kShiftCtrl, false, QString()},
        {"Right", Qt::Key_Right, kNone, false, QString()},
        {"E", Qt::Key_E, kNone, false, QStringLiteral("Altering live status")},
        {"Ctrl+N", Qt::Key_N, kCtrl, false, QString()},
        {"Shift+Ctrl+R", Qt::Key_R, kShiftCtrl, false, QString()},
        {"Shift+Alt+F", Qt::Key_F, kShiftAlt, false, QString()},
        {"F6", Qt::Key_F6, kNone, false, QString()},
        {"Ctrl+F8", Qt::Key_F8, kCtrl, false, QString()},
    };
    // Gives the family a marked proband who is not selected. A key that fell back on him for lack
    // of a selection would change his status, which the end of each row with a message checks and
    // the snapshot covers for the silent rows.
    pedigree().getSymbol(1)->setProbandStatus(proband);
    pedigree().addProband(pedigree().getSymbol(1));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pedigree().clearSelections();
        fSettings.setQuickEdit(c.quickEdit);
        scriptedPresenter().reset();
        // An answer is scripted just for the rows that expect a message.
        if (!c.title.isEmpty())
            scriptedPresenter().answerMessage(mrOk);
        const QString before = state();
        fForm->FormKeyUp(c.key, c.modifiers);
        // The snapshot was taken after the presenter's reset and counts messages, so being equal
        // also proves that nothing was told.
        if (c.title.isEmpty()) {
            EXPECT_EQ(state(), before);
            continue;
        }
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_EQ(scriptedPresenter().messages[0].title, c.title);
        EXPECT_EQ(scriptedPresenter().messages[0].instruction,
                  QStringLiteral("A symbol should be selected"));
        EXPECT_EQ(pedigree().getSymbol(1)->probandStatus(), proband);
    }
}

// The arrows move the selection to the neighbour the layout finds that way; with Shift the
// neighbour joins the selection. At the end of a generation the selection stays.
TEST_F(PedigreeFormKeys, ArrowsMoveTheSelectionToTheNeighbourThatWay)
{
    // The neighbours come from the structured layout, so it has to exist before an arrow is sent.
    // The key table above does not build it, and there Right on the same son changes nothing.
    bool useDot = false;
    object().resetStructuredPedigree(false, useDot);
    ASSERT_NE(object().StructuredPedigree(), nullptr);
    // Scans by index, so the result is in ascending order whatever order the symbols were selected
    // in.
    const auto selected = [this] {
        QList<int> indexes;
        for (int i = 0; i < pedigree().numSymbols(); ++i)
            if (pedigree().getSymbol(i)->isSelected() != notSelected)
                indexes += i;
        return indexes;
    };
    select({2});
    fForm->FormKeyUp(Qt::Key_Right, kNone);
    // From the son (2) to his sister (3), who replaces him in the selection because Shift is not
    // held.
    EXPECT_EQ(selected(), QList<int>{3});
    fForm->FormKeyUp(Qt::Key_Right, kNone);
    EXPECT_EQ(selected(), QList<int>{3}) << "the last of its generation stays";
    // The layout put the father left of the mother, as the children stand below them.
    fForm->FormKeyUp(Qt::Key_Up, kNone);
    // Starts from the daughter, who is still selected.
    EXPECT_EQ(selected(), QList<int>{0}) << "the parent standing above it";
    fForm->FormKeyUp(Qt::Key_Left, kShift);
    // Left finds the father although he was built to the right of the mother, at column 30 against
    // 10: the places of the layout count. With Shift the mother stays selected. The extra
    // parentheses keep the macro from splitting its arguments at the comma in the braces.
    EXPECT_EQ(selected(), (QList<int>{0, 1}));
}

// The host is called when it offers a routine and exactly one individual is selected. An id it
// gives back is stored and written; a 0 leaves the individual without one and writes nothing.
TEST_F(PedigreeFormKeys, CtrlAltNHandsOneSelectedIndividualToTheHostAndKeepsItsId)
{
    TSymbol *son = pedigree().getSymbol(2);
    son->setLastName(QStringLiteral("Ørsted"));
    // Deceased and consultand make both flags true in the call, so neither can be mistaken for the
    // false that `gHost` starts with.
    son->setIndState(Deceased);
    son->setProbandStatus(consultand);
    fForm->PedNum = QStringLiteral("P-12");

    struct Case
    {
        const char *name;
        bool withRoutine;
        std::initializer_list<int> selected;
        int idToGive;
        int expectedCalls;
        QString storedId;
    };
    const Case cases[] = {
        {"no host routine", false, {2}, 55, 0, QString()},
        {"two selected", true, {2, 3}, 55, 0, QString()},
        {"none selected", true, {}, 55, 0, QString()},
        {"the host gives an id", true, {2}, 4321, 1, QStringLiteral("4321")},
        {"the host makes none", true, {2}, 0, 1, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the id of the row before: after the host gave 4321, the row where it makes none
        // could not otherwise expect an empty id.
        son->setDBID(RezuzDB, QString());
        gHost = THostCall();
        // Has to follow the reset above, which sets the id to give back to 0.
        gHost.idToGive = c.idToGive;
        fWriter.clear();
        fHost.callback = c.withRoutine ? &hostRoutine : nullptr;
        select(c.selected);
        fForm->FormKeyUp(Qt::Key_N, kCtrlAlt);
        EXPECT_EQ(gHost.calls, c.expectedCalls);
        EXPECT_EQ(son->getDBID(RezuzDB), c.storedId);
        const auto written = fWriter.callsTo(QStringLiteral("saveIndDetail"));
        // One write when an id was stored, none otherwise.
        ASSERT_EQ(written.size(), c.storedId.isEmpty() ? 0u : 1u);
        if (!written.empty()) {
            // The write names the id as the one changed field, not the whole individual.
            EXPECT_EQ(written[0].symFields, setSymInfo{siRezuzDB});
        }
        // The remaining checks read what the host was handed, which rows without a call do not
        // fill.
        if (c.expectedCalls == 0)
            continue;
        EXPECT_EQ(gHost.number, QStringLiteral("P-12"));
        EXPECT_EQ(gHost.firstName, QStringLiteral("Tomás"));
        EXPECT_EQ(gHost.lastName, QStringLiteral("Ørsted"));
        EXPECT_TRUE(gHost.notAlive);
        EXPECT_EQ(gHost.sex, int(male));
        // Parents are passed as indexes in the family, the father's (1) before the mother's (0).
        EXPECT_EQ(gHost.father, 1);
        EXPECT_EQ(gHost.mother, 0);
        // The son is a consultand, which the host is told as true here.
        EXPECT_TRUE(gHost.isProband);
    }
    // Ctrl+N alone, or with Shift as well, never calls the host.
    gHost = THostCall();
    // The last row left the routine in place, so the zero calls below are due to the extra Shift
    // and not to a missing host.
    select({2});
    fForm->FormKeyUp(Qt::Key_N, kShiftCtrl | Qt::AltModifier);
    EXPECT_EQ(gHost.calls, 0);
}

// Uses Q as the probe, since it switches quick edit. Each expectation builds on the one before:
// off at first, on after the scroll bar, still on after the text box, off after the drawing, and
// still off after the lone release.
TEST_F(PedigreeFormKeys, ReleasesReachTheTableFromTheControlsButNotFromATextBox)
{
    fForm->show();
    // Both controls are children of the drawing, which deletes them with itself.
    auto *bar = new QScrollBar(Qt::Horizontal, fForm->DisplayBox());
    auto *editor = new QLineEdit(fForm->DisplayBox());
    bar->show();
    editor->show();
    fSettings.setQuickEdit(false);

    // A release on a scroll bar acts; a held key acts once, at its last release.
    QKeyEvent repeated(QEvent::KeyRelease, Qt::Key_Q, Qt::NoModifier, QString(), true);
    // Sent by hand because the helper cannot mark an event as auto-repeat, as the last constructor
    // argument does here.
    QCoreApplication::sendEvent(bar, &repeated);
    EXPECT_FALSE(fSettings.QuickEdit());
    release(bar, Qt::Key_Q);
    EXPECT_TRUE(fSettings.QuickEdit());

    // Typed into the in-place editor, it is text.
    editor->setFocus();
    // Asks the window for its focus widget, which does not need the window to be the active one on
    // the desktop.
    ASSERT_EQ(fForm->focusWidget(), editor);
    release(editor, Qt::Key_Q);
    EXPECT_TRUE(fSettings.QuickEdit());
    editor->hide();
    release(fForm->DisplayBox(), Qt::Key_Q);
    EXPECT_FALSE(fSettings.QuickEdit());

    // A release whose press never reached the window ran a shortcut instead (a ribbon page's
    // Alt+letter, with Alt let go first): it is no command of its own.
    QKeyEvent alone(QEvent::KeyRelease, Qt::Key_Q, Qt::NoModifier);
    // Bypasses the helper, which would send the press as well. Had this release acted, quick edit
    // would be on again.
    QCoreApplication::sendEvent(fForm->DisplayBox(), &alone);
    EXPECT_FALSE(fSettings.QuickEdit());
}

// Ctrl+N marks the son and saves him, and the writer is made to fail on that save. Qt does not
// support exceptions leaving an event handler, so the failure has to end as an error message
// within `FormKeyUp`.
TEST_F(PedigreeFormKeys, AWriteThatFailsIsToldAndStaysInsideTheKeyHandler)
{
    select({2});
    fWriter.failWhen = [](const TWriterCall &call) {
        return call.operation == QStringLiteral("saveIndDetail");
    };
    // The error is told in a message, which needs an answer.
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_NO_THROW(fForm->FormKeyUp(Qt::Key_N, kCtrl));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Editing pedigree"));
    EXPECT_EQ(scriptedPresenter().messages[0].icon, tiError);
}

TEST_F(PedigreeFormKeys, AltOpensTheSidePanelsAndShiftWithAQuickDiseaseEditsItsColour)
{
    // Starts on another panel, because 0 is also the panel the other tests start from and would
    // prove nothing.
    fForm->SymbolsBar()->setCurrentIndex(2);
    fForm->FormKeyUp(Qt::Key_R, kAlt);
    EXPECT_EQ(panel(), 0);

    select({2});
    fSettings.setQuickEdit(true);
    fSettings.setQDiseases(5, QStringLiteral("Gout"));
    // Cancel closes the dialog without a choice.
    scriptedPresenter().answerModal(mrCancel);
    fForm->FormKeyUp(Qt::Key_5, kShiftAlt);
    EXPECT_EQ(scriptedPresenter().modals.size(), 1u) << "the colour dialog";
    // Alt with a digit adds the disease in the key table; with Shift held too, the son must get
    // none.
    EXPECT_EQ(pedigree().getSymbol(2)->numManifestations(), 0);
}

// Needs no window, as `tableKey` is static and works from its arguments alone. On X11 the keys 1
// to 9 of the top row have scan codes 10 to 18, so the place counts and not the character: code 18
// is 8 places after the first and gives 9, whatever the layout or Shift made of it. Code 19 lies
// past the range and keeps its key.
TEST(PedigreeFormKeyCodes, TopRowDigitsCountByTheirPlaceUnderX)
{
    struct Case
    {
        // The key as Qt reports it, already shaped by the layout and by Shift.
        int key;
        quint32 scanCode;
        bool fromX11;
        int expected;
    };
    const Case cases[] = {
        {Qt::Key_Exclam, 10, true, Qt::Key_1},              // Shift+1 on a US layout
        {Qt::Key_ParenLeft, 18, true, Qt::Key_9},           // Shift+9
        {Qt::Key_Ampersand, 10, true, Qt::Key_1},           // "1" on a French layout
        {Qt::Key_ParenRight, 19, true, Qt::Key_ParenRight}, // the "0" key is not in the table
        {Qt::Key_Q, 24, true, Qt::Key_Q},
        {Qt::Key_Exclam, 10, false, Qt::Key_Exclam}, // other platforms number keys otherwise
    };
    // The key is printed with a failure because the rows carry no name.
    for (const Case &c : cases)
        EXPECT_EQ(TPedigreeForm::tableKey(c.key, c.scanCode, c.fromX11), c.expected) << c.key;
}
