/*
 * Checks the command table of the pedigree window at three depths. The rows are first read as
 * plain data, then enabledActions() is asked what a hand-made window snapshot allows, and finally
 * a form on a four-person family is tested through its actions, menus, keys and tooltips. The form
 * tests change the model directly, so updateActions(), or a menu about to open, must follow before
 * an action's state is read. A TRunCounter in scope records which actions fire and keeps their
 * routines from running. Dialog answers are queued on the scripted presenter before the command
 * that needs them.
 */
#include "TScriptedPresenter.h"
#include "TWindowFixture.h"
#include "foundation/uAttributes.h"
#include "foundation/uHelp.h"
#include "foundation/uScopedInstance.h"
#include "model/TRecordingWriter.h"
#include "model/uPedigree.h"
#include "model/uPedigreeXMLExport.h"
#include "model/uSymbols.h"
#include "window/forms/uPedigreeActions.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uPedigreeObject.h"
#include "window/uStructureUtils.h"
#include "window/uQuickEditForms.h"
#include "window/uUndoManager.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

// The names are plain ASCII, so Latin-1 conversion keeps them exact. They are compared with the
// row names character by character.
QStringList names(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *name : list)
        result << QString::fromLatin1(name);
    return result;
}

/** Two full siblings with one selected, or both: the state most rules start from. */
TWindowSnapshot siblingsSelected(int selected)
{
    // The number selected is set apart from the two descriptions: first and second are filled in
    // even for a count of 0, 3 or more. The cases below start from this value and change single
    // fields, so a new default here shifts the meaning of many of them.
    TWindowSnapshot s;
    s.selected = selected;
    s.hasIndividuals = true;
    s.hasVisibleIndividuals = true;
    // Parents are given as symbol ids, where 0 is a real symbol. The cases below use -1 for a
    // missing parent.
    s.first.mother = 0;
    s.first.father = 1;
    s.first.sex = male;
    // The copy is taken after the parents are set, which is what makes the two full siblings. The
    // sex is changed afterwards, so they differ in sex unless a case makes them alike.
    s.second = s.first;
    s.second.sex = female;
    return s;
}

} // namespace

TEST(PedigreeActionTable, NamesAreUniqueAndEveryCaptionAndShortcutReads)
{
    QSet<QString> seen;
    for (const TPedigreeActionRow &row : pedigreeActionRows()) {
        const QString name = QString::fromLatin1(row.name);
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(seen.contains(name));
        seen.insert(name);
        EXPECT_FALSE(QString::fromUtf8(row.caption).isEmpty());
        // A row without a shortcut holds an empty string, not a null pointer, so the first
        // character can be tested directly. The check catches shortcut text that Qt cannot parse.
        if (*row.shortcut) {
            EXPECT_FALSE(QKeySequence(QString::fromLatin1(row.shortcut)).isEmpty());
        }
        // Addresses are compared, so the lookup must return the table's own row and not a copy of
        // it.
        EXPECT_EQ(pedigreeActionRow(name), &row);
    }
}

TEST(PedigreeActionTable, ToolTipsAreTheCaptionWithTheShortcutAndTheWaitingLine)
{
    // A row with a shortcut gets it in brackets after the caption, as in "Redo (Ctrl+Alt+Z)"; a
    // row without one gets the caption alone, as in "Bitmap...". None of these rows has a second
    // line; the tests on the window cover those.
    const struct
    {
        const char *name;
        const char *tip;
    } cases[] = {
        {"FindIndividualAction", "Find individual... (Ctrl+F)"},
        {"RedoAction", "Redo (Ctrl+Alt+Z)"},
        {"HintsAction", "Hints & Tips"},
        {"ActionAddSiblingR", "Sibling ->"},
        {"DegreeBoth1", "First ° of relationship"},
        {"SubsetRestrictAction", "Restrict °s of relationship"},
        {"RedrawPositionsAction", "Layout using GraphViz"},
        {"PrintAction", "Print preview... (Ctrl+P)"},
        {"BitmapAction", "Bitmap..."},
        {"LettersAction", "Letters & reports"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TPedigreeActionRow *row = pedigreeActionRow(QString::fromLatin1(c.name));
        ASSERT_NE(row, nullptr);
        // The expected text goes through UTF-8 because of the degree sign, which takes two bytes
        // there.
        EXPECT_EQ(pedigreeActionToolTip(*row), QString::fromUtf8(c.tip));
    }
}

TEST(PedigreeActionEnabling, FollowsTheWindowStateAsOneTable)
{
    // Each case builds its own snapshot through a function, so changes in one cannot reach
    // another. The two lists name just the actions that the case is about; an action in neither
    // list is not checked.
    struct Case
    {
        const char *name;
        std::function<TWindowSnapshot()> state;
        QStringList enabled;
        QStringList disabled;
    };
    const Case cases[] = {
        {"nothing selected",
         [] { return siblingsSelected(0); },
         names({"ActionAddSiblingR", "ActionAddChildL", "RemoveAnchorAction", "IndEditAction",
                "SetPositionsAction", "EditCopyAction"}),
         names({"AddParentAction", "AddMotherAction", "AddSonAction", "AliveDeadAction",
                "KinshipAction", "SubsetsAction", "BreakPedigreeLinksAction", "UndoAction",
                "RedoAction"})},
        {"an empty family",
         [] {
             // Both flags are cleared, since a family without individuals has no visible ones
             // either. Copying needs no selection, but it does need a family: it is enabled in the
             // case above and disabled here.
             TWindowSnapshot s = siblingsSelected(0);
             s.hasIndividuals = s.hasVisibleIndividuals = false;
             return s;
         },
         QStringList(),
         names({"EditCopyAction"})},
        {"one with both parents",
         [] { return siblingsSelected(1); },
         names({"AddSonAction", "AddSisRAction", "SpermDonorAction", "AliveDeadAction",
                "BreakPedigreeLinksAction", "InfoSrcAction", "SubsetsAction",
                "SubsetPaternalAction", "LimitViewAction"}),
         names({"AddParentAction", "AddMotherAction", "AddFatherAction", "OvumDonorAction",
                "KinshipAction", "EditMarriageAction", "BreakPregnancyAction",
                "SubsetDescendantAction", "ShowDescendantsAction"})},
        // Each parent action tests its own parent.
        {"one with a mother only",
         [] {
             // The mother stays 0, so there is one parent left to add. For a single selection
             // AddParentAction needs both parents to be missing, which is why it is off here, off
             // for a father only and on when both are -1. With two or more selected it is on
             // although the first has both parents.
             TWindowSnapshot s = siblingsSelected(1);
             s.first.father = -1;
             return s;
         },
         names({"AddFatherAction"}),
         names({"AddMotherAction", "AddParentAction"})},
        {"one with a father only",
         [] {
             TWindowSnapshot s = siblingsSelected(1);
             s.first.mother = -1;
             return s;
         },
         names({"AddMotherAction"}),
         names({"AddFatherAction", "AddParentAction"})},
        {"one without parents",
         [] {
             TWindowSnapshot s = siblingsSelected(1);
             s.first.mother = s.first.father = -1;
             return s;
         },
         names({"AddParentAction", "AddMotherAction", "AddFatherAction"}),
         QStringList()},
        {"two selected",
         [] { return siblingsSelected(2); },
         names({"AddParentAction", "KinshipAction", "OvumDonorAction", "SurrogateAction",
                "DizygoticTwin", "QueryTwin", "AddPartnerRAction"}),
         names({"AddMotherAction", "MonozygoticTwin" /* sexes differ */, "AddToPregnancyAction",
                "SubsetsAction", "InfoSrcAction"})},
        {"two of one sex, already monozygotic",
         [] {
             // Both sexes are now male, so the difference in sex no longer rules out
             // MonozygoticTwin. It is off because the two are already identical twins, while the
             // other twin types are still offered as a change.
             TWindowSnapshot s = siblingsSelected(2);
             s.second.sex = male;
             s.first.pregnancy = s.second.pregnancy = Identical_Twin;
             return s;
         },
         names({"DizygoticTwin", "QueryTwin"}),
         names({"MonozygoticTwin", "AddToPregnancyAction"})},
        {"two of one sex, singletons",
         [] {
             // The same pair without a pregnancy type: this shows that the case above is refused
             // for the existing type and not for anything else the two have in common.
             TWindowSnapshot s = siblingsSelected(2);
             s.second.sex = male;
             return s;
         },
         names({"MonozygoticTwin"}),
         QStringList()},
        {"two of other pregnancies",
         [] {
             // The second was copied from the first, so both had the same pregnancy number up to
             // here. Symbols of different pregnancies cannot be made twins, even with the same
             // parents.
             TWindowSnapshot s = siblingsSelected(2);
             s.second.pregnancyNum = 3;
             return s;
         },
         QStringList(),
         names({"DizygoticTwin", "QueryTwin", "MonozygoticTwin"})},
        {"two who are not siblings",
         [] {
             // Mother 7 against mother 0, with father 1 in common: half siblings do not count. The
             // first is made a twin so that AddToPregnancyAction would be on if the two were full
             // siblings, as the next case shows.
             TWindowSnapshot s = siblingsSelected(2);
             s.second.mother = 7;
             s.first.pregnancy = Dizygous_Twin;
             return s;
         },
         QStringList(),
         names({"DizygoticTwin", "AddToPregnancyAction"})},
        {"one twin and a sibling",
         [] {
             // AddToPregnancyAction needs one twin and one singleton. With two singletons there is
             // no multiple pregnancy to join, and with two twins nobody is left to add.
             TWindowSnapshot s = siblingsSelected(2);
             s.first.pregnancy = Dizygous_Twin;
             return s;
         },
         names({"AddToPregnancyAction"}),
         QStringList()},
        {"one twin",
         [] {
             // Breaking a pregnancy takes a single selected symbol that belongs to one. The same
             // symbol without a pregnancy type has the action disabled in the case with both
             // parents.
             TWindowSnapshot s = siblingsSelected(1);
             s.first.pregnancy = Triplets_Etc;
             return s;
         },
         names({"BreakPregnancyAction"}),
         QStringList()},
        {"three selected",
         [] { return siblingsSelected(3); },
         names({"AddParentAction", "SpermDonorAction", "OvumDonorAction"}),
         names({"AddSonAction", "KinshipAction", "AddPartnerLAction"})},
        {"one partnership, anchored",
         [] {
             // The marriage commands act on the one partnership of the selected symbol. With none,
             // as in the case with both parents, or with two, as below, there is no single
             // marriage to choose and they are off.
             TWindowSnapshot s = siblingsSelected(1);
             s.first.partnerships = 1;
             s.first.anchored = true;
             return s;
         },
         names({"EditMarriageAction", "DeleteMarriageAction", "RemoveAnchorAction"}),
         QStringList()},
        {"two partnerships, not anchored",
         [] {
             // The anchored flag keeps its default here, which turns RemoveAnchorAction off for a
             // selected symbol. With nothing selected the same action is on, as the first case
             // shows.
             TWindowSnapshot s = siblingsSelected(1);
             s.first.partnerships = 2;
             return s;
         },
         QStringList(),
         names({"EditMarriageAction", "DeleteMarriageAction", "RemoveAnchorAction"})},
        // A partial view adds no one, whatever is selected; its subsets can be dropped.
        {"partial view",
         [] {
             // The parents are taken away so that the parent commands would be on in a full view.
             // Their being off can then be put down to the partial view alone.
             TWindowSnapshot s = siblingsSelected(1);
             s.first.mother = s.first.father = -1;
             s.partial = true;
             return s;
         },
         names({"AliveDeadAction", "ShowAllAction"}),
         names({"AddParentAction", "AddMotherAction", "AddSonAction", "ActionAddSiblingR",
                "ActionAddChildL", "MiscarriageAction", "SpermDonorAction"})},
        {"partial view, nothing selected",
         [] {
             // SubsetsAction is off with nothing selected in a full view. A partial view turns it
             // on, because there is then something to show again.
             TWindowSnapshot s = siblingsSelected(0);
             s.partial = true;
             return s;
         },
         names({"SubsetsAction"}),
         QStringList()},
        {"undo and redo",
         [] {
             TWindowSnapshot s = siblingsSelected(0);
             s.canUndo = s.canRedo = true;
             return s;
         },
         names({"UndoAction", "RedoAction"}),
         QStringList()},
        {"transaction open",
         [] {
             // Both steps are available, as in the case above; the open transaction alone has to
             // turn them off.
             TWindowSnapshot s = siblingsSelected(0);
             s.canUndo = s.canRedo = s.transactionOpen = true;
             return s;
         },
         QStringList(),
         names({"UndoAction", "RedoAction"})},
        {"no check-point",
         [] { return siblingsSelected(0); },
         names({"CheckPointStartAction", "ROAction"}),
         names({"CheckPointPostAction", "CheckPointClearAction", "ResetROAction"})},
        {"check-point open",
         [] {
             TWindowSnapshot s = siblingsSelected(0);
             s.checkPointOpen = true;
             return s;
         },
         names({"CheckPointPostAction", "CheckPointClearAction"}),
         names({"CheckPointStartAction", "ROAction"})},
        {"check-point, locked meanwhile",
         [] {
             // A lock taken in the meantime stops the check-point from being posted, but it can
             // still be cleared, so the user is not left without a way out.
             TWindowSnapshot s = siblingsSelected(0);
             s.checkPointOpen = s.lockedMeanwhile = true;
             return s;
         },
         names({"CheckPointClearAction"}),
         names({"CheckPointPostAction"})},
        {"read only",
         [] {
             // Both flags are set here: when the pedigree itself is read only, lifting the
             // temporary state is not offered. With the temporary flag alone, as in the next case,
             // ResetROAction is on.
             TWindowSnapshot s = siblingsSelected(0);
             s.readOnly = true;
             s.temporarilyReadOnly = true;
             return s;
         },
         QStringList(),
         names({"CheckPointStartAction", "ROAction", "ResetROAction"})},
        {"made read only",
         [] {
             TWindowSnapshot s = siblingsSelected(0);
             s.temporarilyReadOnly = true;
             return s;
         },
         names({"ResetROAction"}),
         names({"ROAction"})},
        {"no printers",
         [] { return siblingsSelected(0); },
         QStringList(),
         names({"PrinterSetupAction", "PrintAction"})},
        {"printers",
         [] {
             TWindowSnapshot s = siblingsSelected(0);
             s.printers = true;
             return s;
         },
         names({"PrinterSetupAction", "PrintAction"}),
         QStringList()},
        {"dot, generations moved, invisible family",
         [] {
             // The family has individuals but none that can be seen. SetPositionsAction needs a
             // visible one, while the two GraphViz commands follow the program's availability and
             // ResetGenerationsAction follows the moved generations.
             TWindowSnapshot s = siblingsSelected(0);
             s.dotAvailable = s.generationsMoved = true;
             s.hasVisibleIndividuals = false;
             return s;
         },
         names({"RedrawPositionsAction", "PedigreeGraphAction", "ResetGenerationsAction"}),
         names({"SetPositionsAction"})},
        {"no dot",
         [] { return siblingsSelected(0); },
         QStringList(),
         names({"RedrawPositionsAction", "PedigreeGraphAction", "ResetGenerationsAction"})},
        // "Edit risk results" follows the results file.
        {"risk results file",
         [] {
             TWindowSnapshot s = siblingsSelected(0);
             s.risksFilePresent = true;
             return s;
         },
         names({"EditRisksAction"}),
         QStringList()},
        {"no risk results file",
         [] { return siblingsSelected(0); },
         QStringList(),
         names({"EditRisksAction"})},
        {"own default symbol meanings",
         [] { return siblingsSelected(0); },
         names({"SymbolsMeaningAction", "DefMeaningsAction"}),
         QStringList()},
        {"disease symbol meanings in force",
         [] {
             // The disease's own meanings replace the default ones, so editing the defaults is off
             // while the list of meanings can still be opened.
             TWindowSnapshot s = siblingsSelected(0);
             s.useDiseaseSymbols = true;
             return s;
         },
         names({"SymbolsMeaningAction"}),
         names({"DefMeaningsAction"})},
        {"merlin",
         [] {
             // Just MerlinAction depends on the program. GenHapAction appears as enabled both here
             // and in the next case, since general haplotyping does without it.
             TWindowSnapshot s = siblingsSelected(0);
             s.merlinAvailable = true;
             return s;
         },
         names({"MerlinAction", "GenHapAction", "SwapAllelesAction", "HapErrorAction"}),
         QStringList()},
        {"no merlin",
         [] { return siblingsSelected(0); },
         names({"GenHapAction", "NoCrossOverAction", "ChooseColourAction"}),
         names({"MerlinAction"})},
        {"save drawing on command",
         [] {
             TWindowSnapshot s = siblingsSelected(0);
             s.saveOnCommand = true;
             return s;
         },
         names({"SaveDrawingAction", "BitmapAction", "JPEGAction", "PNGAction", "MetafileAction",
                "DocPedAction"}),
         QStringList()},
        {"save drawing not on command",
         [] { return siblingsSelected(0); },
         QStringList(),
         names({"SaveDrawingAction"})},
        {"never",
         [] {
             // One selected symbol and a partial view give these commands as much to act on as a
             // window can offer in this table, and they are still off.
             TWindowSnapshot s = siblingsSelected(1);
             s.partial = true;
             return s;
         },
         QStringList(),
         names({"SaveToDBAction", "UpdateDBAction", "ClearAnchorAction", "UserQueryAction",
                "PasteMrkrsAction", "IndAllelesAction", "ReportErrorAction",
                "ShowDescendantsAction", "SubsetDirectAction", "PlaceMarkerAction"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QSet<QString> enabled = enabledActions(c.state());
        for (const QString &name : c.enabled) {
            // The lookup comes before the check because a misspelt name would otherwise pass in
            // the disabled list: a name that no row has is never in the enabled set. The assertion
            // leaves the whole test, not just this case.
            ASSERT_NE(pedigreeActionRow(name), nullptr) << name.toStdString();
            EXPECT_TRUE(enabled.contains(name)) << name.toStdString();
        }
        for (const QString &name : c.disabled) {
            ASSERT_NE(pedigreeActionRow(name), nullptr) << name.toStdString();
            EXPECT_FALSE(enabled.contains(name)) << name.toStdString();
        }
    }
}

TEST(PedigreeActionEnabling, ShowsNothingInAnyState)
{
    // Cleared first, so that a message left by an earlier test is not counted against the enabling
    // rules.
    scriptedPresenter().reset();
    // The counts run past 2 because the snapshot describes two symbols at most; asking about 3 or
    // 4 must work without a word to the user as well.
    for (int selected = 0; selected <= 4; ++selected)
        for (bool partial : {false, true}) {
            TWindowSnapshot s = siblingsSelected(selected);
            s.partial = partial;
            (void)enabledActions(s);
        }
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

namespace {

/** The window on a small family: mother (0), father (1), son (2) with both, daughter (3). */
class PedigreeActions : public WindowFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp returns from that function alone. The macro makes this
        // one stop too, before a form is made on a half-built fixture.
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        makeForm();
        setDrawingOrigin(0, 0);
        buildFamily();
        // The symbols were added straight to the model after the form was made, so the actions
        // have to be worked out again.
        fForm->updateActions();
    }
    void TearDown() override
    {
        // The drawn objects are freed while the form exists, and the form goes before the base
        // fixture takes down what lies under it.
        object().FreeObjects();
        fForm.reset();
        WindowFixture::TearDown();
    }
    void buildFamily()
    {
        TPedigree &p = pedigree();
        // Adds one symbol and fills it in. The parents are given as ids of symbols added earlier,
        // or -1 for none.
        const auto add = [&p](eSexes sex, int mum, int dad, int col, int row) {
            TSymbol *symbol = p.addSymbol();
            symbol->setSex(sex);
            symbol->setMumID(mum);
            symbol->setDadID(dad);
            symbol->setCol(col);
            symbol->setRow(row);
            return symbol;
        };
        // The order is part of the fixture: the two parents get ids 0 and 1, which the children's
        // calls pass as mother and father. Tests refer to the symbols by these positions, so a new
        // person belongs at the end.
        add(female, -1, -1, 10, 10);
        add(male, -1, -1, 30, 10);
        add(male, 0, 1, 10, 30);
        add(female, 0, 1, 30, 30);
    }
    void select(std::initializer_list<int> indexes)
    {
        // Clearing first makes the selection exactly the given list, and an empty list selects
        // nobody. The actions are updated last, from the finished selection.
        pedigree().clearSelections();
        for (int idx : indexes)
            pedigree().selectSymbol(idx, true);
        fForm->updateActions();
    }
    bool enabled(const char *name)
    {
        // A missing action is recorded as a failure here. The false returned afterwards would
        // otherwise satisfy a test that expects the action to be disabled.
        QAction *item = fForm->action(QString::fromLatin1(name));
        EXPECT_NE(item, nullptr) << name;
        return item && item->isEnabled();
    }
    /** The captions of a menu's entries, "-" for a separator, "name >" for a submenu. */
    static QStringList entries(const QMenu &menu)
    {
        QStringList list;
        for (QAction *entry : menu.actions()) {
            // Hidden entries are left out, so the lists compared in the tests are what a user
            // would see.
            if (!entry->isVisible())
                continue;
            // Separators are actions too and are recognised before the text is read.
            if (entry->isSeparator())
                list << QStringLiteral("-");
            else if (entry->menu())
                list << entry->text() + QStringLiteral(" >");
            else
                list << entry->text();
        }
        return list;
    }
    static QMenu *submenu(const QMenu &menu, const QString &title)
    {
        // Looks at the direct entries and compares the whole caption, without the " >" that
        // entries() adds. A null result means that there is no such submenu.
        for (QAction *entry : menu.actions())
            if (entry->menu() && entry->text() == title)
                return entry->menu();
        return nullptr;
    }

    // The settings are declared before the object that puts them in place, so they outlive it.
    // Tests switch quick edit through this instance.
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TFreshInstance<TIndRelsList> fRels;
    TRecordingWriter fWriter;
};

/** Counts the actions run and keeps their routines from running. */
class TRunCounter
{
public:
    // From here until the counter is destroyed, actions are counted instead of carried out. A test
    // that wants an action's real effect must not have one in scope.
    TRunCounter()
        : fInPlace(fObserver)
    {}
    int runs(const QString &name) const
    {
        // Looked up with find(), so that asking about an action that has not run gives 0 and adds
        // no entry to the map.
        const auto found = fRuns.find(name);
        return found == fRuns.end() ? 0 : found->second;
    }
    int total() const
    {
        // Adds up all names, which lets a test notice that some other action ran beside the
        // expected one.
        int sum = 0;
        for (const auto &[name, count] : fRuns)
            sum += count;
        return sum;
    }
    void clear() { fRuns.clear(); }

private:
    std::map<QString, int> fRuns;
    // The false it returns is what holds back the action's routine; the run has been counted by
    // then. The lambda keeps a pointer to this counter, so the counter has to stay where it was
    // made.
    TPedigreeForm::TActionRunObserver fObserver{[this](const QString &name) {
        ++fRuns[name];
        return false;
    }};
    // Declared last and so destroyed first: the observer is taken out of use while it and the map
    // are still alive.
    TScopedInstance<TPedigreeForm::TActionRunObserver> fInPlace;
};

} // namespace

TEST_F(PedigreeActions, EveryRowIsAnActionOfTheWindowWithItsShortcutAndToolTip)
{
    for (const TPedigreeActionRow &row : pedigreeActionRows()) {
        SCOPED_TRACE(row.name);
        QAction *item = fForm->action(QString::fromLatin1(row.name));
        ASSERT_NE(item, nullptr);
        // A row without a shortcut gives an empty key sequence, which equals that of an action
        // without one, so the same comparison serves both kinds.
        EXPECT_EQ(item->shortcut(), QKeySequence(QString::fromLatin1(row.shortcut)));
        if (*row.shortcut) {
            EXPECT_EQ(item->shortcutContext(), Qt::WindowShortcut);
        }
        // The help topic travels with the action in its "tag" property.
        EXPECT_EQ(item->property("tag").toInt(), row.helpTopic);
        // A row that waits for something is disabled whatever the window's state, and the second
        // line of its tooltip says so.
        if (*row.waitsFor) {
            EXPECT_FALSE(item->isEnabled());
            EXPECT_TRUE(item->toolTip().endsWith(QStringLiteral("\nNot available yet.")));
        }
    }
    // The form's accessors must hand out the very actions made from the table. Were they separate
    // objects, enabling one would leave the other behind.
    EXPECT_EQ(fForm->PrintPreviewAction(), fForm->action(QStringLiteral("PrintAction")));
    EXPECT_EQ(fForm->PrintSetupAction(), fForm->action(QStringLiteral("PrinterSetupAction")));
    EXPECT_EQ(fForm->DefaultSymbolMeaningsAction(),
              fForm->action(QStringLiteral("DefMeaningsAction")));
    ASSERT_NE(fForm->InsertMenu(), nullptr);
    EXPECT_EQ(fForm->InsertMenu()->objectName(), QStringLiteral("InsertMenu"));
}

TEST_F(PedigreeActions, TheWindowEnablesFromItsFamily)
{
    // The son has both parents; the mother none.
    select({2});
    EXPECT_FALSE(enabled("AddMotherAction"));
    EXPECT_FALSE(enabled("AddFatherAction"));
    EXPECT_TRUE(enabled("AddSonAction"));
    // The model does not tell the form of this change, hence the call to updateActions() that
    // follows. The son keeps mother 0, so just the father can be added.
    pedigree().getSymbol(2)->setDadID(-1);
    fForm->updateActions();
    EXPECT_FALSE(enabled("AddMotherAction"));
    EXPECT_TRUE(enabled("AddFatherAction"));
    select({0});
    EXPECT_TRUE(enabled("AddParentAction"));
    EXPECT_TRUE(enabled("AddMotherAction"));
    // Mother and father both have -1 for each parent. These equal values must not make them
    // siblings, so twins are refused while kinship, which needs two symbols, is on.
    select({0, 1});
    EXPECT_TRUE(enabled("KinshipAction"));
    EXPECT_FALSE(enabled("DizygoticTwin")); // partners, not siblings
    select({2, 3});
    // The son's father was removed above. He gets father 1 back so that he and his sister share
    // both parents again; the update inside select() ran before this and has to be repeated.
    pedigree().getSymbol(2)->setDadID(1);
    fForm->updateActions();
    EXPECT_TRUE(enabled("DizygoticTwin"));
    EXPECT_FALSE(enabled("MonozygoticTwin"));

    // The same two siblings stay selected, so the change from on to off for the twin command comes
    // from the partial view.
    pedigree().setIsPartialPedigree(true);
    fForm->updateActions();
    EXPECT_FALSE(enabled("AddSonAction"));
    EXPECT_FALSE(enabled("DizygoticTwin"));
    EXPECT_TRUE(enabled("SubsetsAction"));
    pedigree().setIsPartialPedigree(false);

    // The fixture's window found no printer queue: it prints to a PDF file.
    EXPECT_TRUE(fForm->PrintSetupAction()->isEnabled());
    EXPECT_TRUE(fForm->PrintPreviewAction()->isEnabled());
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

TEST_F(PedigreeActions, UndoTakesTheManagersCaptionAndWaitsForAnOpenTransaction)
{
    TUndoRedoManager *manager = undoManager();
    ASSERT_NE(manager, nullptr);
    QAction *undo = fForm->action(QStringLiteral("UndoAction"));
    EXPECT_EQ(undo->text(), QStringLiteral("Undo"));
    EXPECT_FALSE(undo->isEnabled());
    // Running a command through the manager leaves one step to take back. Its caption then
    // replaces "Undo" in both the text and the tooltip, which keeps the shortcut in brackets.
    manager->ExecCommand(std::make_shared<TMoveUndoRec>(&pedigree()));
    fForm->updateActions();
    EXPECT_EQ(undo->text(), QStringLiteral("Previous position"));
    EXPECT_EQ(undo->toolTip(), QStringLiteral("Previous position (Ctrl+Z)"));
    EXPECT_TRUE(undo->isEnabled());
    // The step is still there during the transaction; the action is off until EndTransaction(),
    // because taking back half a transaction would split it.
    manager->BeginTransaction();
    fForm->updateActions();
    EXPECT_FALSE(undo->isEnabled());
    manager->EndTransaction();
    fForm->updateActions();
    EXPECT_TRUE(undo->isEnabled());
}

TEST_F(PedigreeActions, AMenuAboutToOpenTakesTheWindowAsItIsThen)
{
    select({});
    QMenu *menu = fForm->SubsetsMenu();
    ASSERT_NE(menu, nullptr);
    QMenu *paternal = submenu(*menu, QStringLiteral("Show paternal relatives"));
    ASSERT_NE(paternal, nullptr);
    EXPECT_FALSE(paternal->menuAction()->isEnabled());
    // Selected without the fixture's select(), so no update follows and the action stays greyed
    // until the menu announces itself.
    pedigree().selectSymbol(2, true);
    // Emitting the signal by hand gives the menu its chance to update without opening it on the
    // screen.
    Q_EMIT menu->aboutToShow();
    EXPECT_TRUE(paternal->menuAction()->isEnabled());
    EXPECT_TRUE(fForm->action(QStringLiteral("SubsetsAction"))->isEnabled());
}

TEST_F(PedigreeActions, SubsetsMenuOffersTheDegreesOfEachSide)
{
    QMenu *menu = fForm->SubsetsMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(entries(*menu),
              QStringList({QStringLiteral("Show all"),
                           QStringLiteral("Restrict °s of relationship >"),
                           QStringLiteral("Show paternal relatives >"),
                           QStringLiteral("Show maternal relatives >"),
                           QStringLiteral("Show descendants"),
                           QStringLiteral("Show direct connections")}));
    // The first degree is written as a word and the others as numbers; all three submenus must
    // show the same six captions.
    const QStringList degrees = {QStringLiteral("First ° of relationship"),
                                 QStringLiteral("2 °s of relationship"),
                                 QStringLiteral("3 °s of relationship"),
                                 QStringLiteral("4 °s of relationship"),
                                 QStringLiteral("5 °s of relationship"),
                                 QStringLiteral("6 °s of relationship")};
    const struct
    {
        const char *submenu;
        const char *side;
    } sides[] = {{"Restrict °s of relationship", "Both"},
                 {"Show paternal relatives", "Paternal"},
                 {"Show maternal relatives", "Maternal"}};
    for (const auto &side : sides) {
        SCOPED_TRACE(side.side);
        QMenu *sub = submenu(*menu, QString::fromUtf8(side.submenu));
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(entries(*sub), degrees);
        // Degrees count from 1 and entries from 0: for the paternal side and n = 3, entry 2 must
        // be named "DegreePaternal3". The captions are alike in all submenus, so the object name
        // is what tells the sides apart.
        for (int n = 1; n <= 6; ++n)
            EXPECT_EQ(sub->actions().at(n - 1)->objectName(),
                      QStringLiteral("Degree%1%2").arg(QLatin1String(side.side)).arg(n));
    }
    EXPECT_FALSE(fForm->action(QStringLiteral("SubsetDescendantAction"))->isEnabled());
    EXPECT_FALSE(fForm->action(QStringLiteral("SubsetDirectAction"))->isEnabled());
}

TEST_F(PedigreeActions, ARightReleaseChoosesItsMenuFromWhatIsSelected)
{
    using F = TPedigreeForm;
    // The rows fix an order of precedence: the disease key wins over selected individuals,
    // individuals over a line, and an allele over a line. A line alone gives no menu at all, and
    // the general menu is left for a release that meets nothing.
    const struct
    {
        const char *name;
        bool diseaseKey;
        int individuals;
        bool allele;
        bool line;
        F::ePopupMenu menu;
    } cases[] = {
        {"disease key", true, 0, false, false, F::pmManifestations},
        {"disease key and individuals", true, 2, false, false, F::pmManifestations},
        {"individuals", false, 1, false, true, F::pmIndividual},
        {"allele", false, 0, true, false, F::pmAllele},
        {"allele and line", false, 0, true, true, F::pmAllele},
        {"line", false, 0, false, true, F::pmNone},
        {"nothing", false, 0, false, false, F::pmGeneral},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(F::popupMenuFor(c.diseaseKey, c.individuals, c.allele, c.line), c.menu);
    }
}

TEST_F(PedigreeActions, EachPopupMenuHoldsItsEntriesAndSeparators)
{
    // Each "{}" ends one caption, so this text makes two entries. They are expected at the end of
    // the individual menu, after the information source.
    fForm->addToRMenu(QStringLiteral("Open in host{}Show record{}"));
    const QStringList individual = {QStringLiteral("Delete symbol"),
                                    QStringLiteral("Break pedigree links"),
                                    QStringLiteral("-"),
                                    QStringLiteral("Add relative >"),
                                    QStringLiteral("-"),
                                    QStringLiteral("Edit manifestations..."),
                                    QStringLiteral("Hide symbol"),
                                    QStringLiteral("Hide|Show information"),
                                    QStringLiteral("Unhide information"),
                                    QStringLiteral("Hide all but this branch"),
                                    QStringLiteral("-"),
                                    QStringLiteral("Edit marriage"),
                                    QStringLiteral("Delete marriage"),
                                    QStringLiteral("Remove anchor"),
                                    QStringLiteral("-"),
                                    QStringLiteral("Information source"),
                                    // "Letters & reports" shows only with letters to list.
                                    QStringLiteral("Open in host"),
                                    QStringLiteral("Show record")};
    // The menu is made after the selection is in place. The expected list holds entries whether
    // enabled or not, as entries() leaves out hidden ones only.
    select({2});
    QMenu *menu = fForm->popupMenu(TPedigreeForm::pmIndividual);
    EXPECT_EQ(entries(*menu), individual);
    QMenu *relatives = submenu(*menu, QStringLiteral("Add relative"));
    ASSERT_NE(relatives, nullptr);
    EXPECT_EQ(entries(*relatives),
              QStringList({QStringLiteral("Parents"),
                           QStringLiteral("Mother"),
                           QStringLiteral("Father"),
                           QStringLiteral("<-Sister"),
                           QStringLiteral("Sister->"),
                           QStringLiteral("<-Brother"),
                           QStringLiteral("Brother->"),
                           QStringLiteral("<-Partner"),
                           QStringLiteral("Partner->"),
                           QStringLiteral("Daughter"),
                           QStringLiteral("Son")}));
    // The entry carries a tick, so it must be checkable wherever it appears.
    EXPECT_TRUE(fForm->action(QStringLiteral("InfoSrcAction"))->isCheckable());

    // The selection is emptied because the general menu belongs to a release with nothing under it
    // or selected.
    select({});
    menu = fForm->popupMenu(TPedigreeForm::pmGeneral);
    EXPECT_EQ(entries(*menu),
              QStringList({QStringLiteral("Adjust symbol positions"),
                           QStringLiteral("Unhide all symbols"),
                           QStringLiteral("Output >"),
                           QStringLiteral("Edit >"),
                           QStringLiteral("Fit to screen"),
                           QStringLiteral("Scale drawing"),
                           QStringLiteral("Scale to 100%"),
                           QStringLiteral("Print setup"),
                           QStringLiteral("Print preview..."),
                           QStringLiteral("Help"),
                           QStringLiteral("Exit")}));
    EXPECT_EQ(entries(*submenu(*menu, QStringLiteral("Output"))),
              QStringList({QStringLiteral("Bitmap..."),
                           QStringLiteral("JPEG..."),
                           QStringLiteral("Metafile..."),
                           QStringLiteral("GEDCOM..."),
                           QStringLiteral("&Save"),
                           QStringLiteral("Update database")}));
    EXPECT_EQ(entries(*submenu(*menu, QStringLiteral("Edit"))),
              QStringList({QStringLiteral("Attributes..."),
                           QStringLiteral("Default symbol meanings..."),
                           QStringLiteral("Edit manifestation list"),
                           QStringLiteral("Pedigree Info...")}));

    menu = fForm->popupMenu(TPedigreeForm::pmManifestations);
    EXPECT_EQ(entries(*menu),
              QStringList({QStringLiteral("Edit manifestation colours..."),
                           QStringLiteral("Anchor to symbol"),
                           QStringLiteral("Clear anchor")}));

    menu = fForm->popupMenu(TPedigreeForm::pmAllele);
    EXPECT_EQ(entries(*menu),
              QStringList({QStringLiteral("Swap alleles"),
                           QStringLiteral("Change colours >"),
                           QStringLiteral("General haplotyping >"),
                           QStringLiteral("Merlin haplotyping")}));
    QMenu *colours = submenu(*menu, QStringLiteral("Change colours"));
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(entries(*colours),
              QStringList({QStringLiteral("Affected >"),
                           QStringLiteral("Normal >"),
                           QStringLiteral("Paternal"),
                           QStringLiteral("Maternal"),
                           QStringLiteral("Uninformative"),
                           QStringLiteral("Error"),
                           QStringLiteral("Select...")}));
    // Object names do not follow the captions here: "Paternal" is MatUninfAction and "Maternal" is
    // PatAction. Look these actions up by object name and leave the pairing alone when changing
    // the texts.
    EXPECT_EQ(colours->actions().at(2)->objectName(), QStringLiteral("MatUninfAction"));
    EXPECT_EQ(colours->actions().at(3)->objectName(), QStringLiteral("PatAction"));
    EXPECT_EQ(entries(*submenu(*colours, QStringLiteral("Normal"))),
              QStringList({QStringLiteral("Paternal unaffected"),
                           QStringLiteral("Maternal unaffected"),
                           QStringLiteral("Unknown normal paternal"),
                           QStringLiteral("Unknown normal maternal")}));

    // Made afresh: the host entries do not pile up.
    select({2});
    EXPECT_EQ(entries(*fForm->popupMenu(TPedigreeForm::pmIndividual)), individual);
}

TEST_F(PedigreeActions, ARightReleaseAwayFromEveryObjectPopsTheGeneralMenu)
{
    // The size is fixed so that the point (500, 350) lies inside the window and clear of the
    // family drawn near the origin.
    fForm->resize(600, 400);
    select({});
    fForm->DisplayBoxMouseUp(Qt::RightButton, Qt::NoModifier, 500, 350);
    EXPECT_EQ(fForm->lastPopupMenu(), TPedigreeForm::pmGeneral);
    // The menu is looked up by object name among the form's children, which shows that the form
    // owns the menu it opened. Opening does not block, so the test can go on while the menu is up.
    QMenu *menu = fForm->findChild<QMenu *>(QStringLiteral("PopupMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->actions().value(0)->objectName(), QStringLiteral("SetPositionsAction"));
    // An open popup would hold the mouse and keyboard for whatever comes next.
    menu->close();
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

TEST_F(PedigreeActions, ActionsAndMenuEntriesRunTheirRoutines)
{
    // Made before the first trigger, so that AddSonAction is counted and the family keeps its four
    // members.
    TRunCounter counter;
    select({2});
    fForm->popupMenu(TPedigreeForm::pmIndividual);
    fForm->action(QStringLiteral("AddSonAction"))->trigger();
    EXPECT_EQ(counter.runs(QStringLiteral("AddSonAction")), 1);
    // A disabled action does not run from its entry.
    fForm->action(QStringLiteral("KinshipAction"))->trigger();
    EXPECT_EQ(counter.runs(QStringLiteral("KinshipAction")), 0);
    // The general menu's other name for the manifestations form runs that action.
    select({});
    QMenu *general = fForm->popupMenu(TPedigreeForm::pmGeneral);
    QMenu *edit = submenu(*general, QStringLiteral("Edit"));
    ASSERT_NE(edit, nullptr);
    // Entry 2 of the "Edit" submenu is "Edit manifestation list". It needs a selected symbol, so
    // it is greyed with nobody selected.
    QAction *list = edit->actions().at(2);
    EXPECT_FALSE(list->isEnabled());
    // The subsets menu's degree entries.
    fForm->action(QStringLiteral("DegreePaternal3"))->trigger();
    EXPECT_EQ(counter.runs(QStringLiteral("DegreePaternal3")), 1);
}

// "Create XML File..." hands the family to the XML export, which writes no file and says so.
TEST_F(PedigreeActions, CreateXMLFileHandsTheFamilyOnAndSaysNoFileWasWritten)
{
    // Addresses are collected, not copies, so the comparison below proves that the window's own
    // family was handed over, and just once.
    std::vector<const TPedigree *> handed;
    // The false returned here means that no file was written, and that is what makes the window
    // show its message.
    TPedigreeXMLExport xmlExport{[&handed](TPedigree &family) {
        handed.push_back(&family);
        return false;
    }};
    // Declared after the export it refers to, so the earlier export is back in place before this
    // one is destroyed.
    const TScopedInstance<TPedigreeXMLExport> inPlace(xmlExport);
    scriptedPresenter().answerMessage(mrOk);

    fForm->action(QStringLiteral("CreateXMLAction"))->trigger();

    EXPECT_EQ(handed, std::vector<const TPedigree *>{&pedigree()});
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              QStringLiteral("No XML file has been written."));
}

namespace {

/** A quick individual form that counts its showings and changes nothing. */
class TCountingQuickForm : public IQuickIndividualForm
{
public:
    // Answers with cancel, so the caller has no changes to take over and the test can go by the
    // count alone.
    int showQuickIndividual(TSymbol &, TPedigree &) override
    {
        ++shown;
        return mrCancel;
    }
    int shown = 0;
};

} // namespace

namespace {

/** A key going down and coming up on the widget, as the keyboard sends it. */
void release(QWidget *widget, int key, Qt::KeyboardModifiers modifiers)
{
    // Events sent straight to a widget do not pass through Qt's shortcut handling, so a press sent
    // this way does not run an action's shortcut. What a release sets off is the work of the
    // form's own key table.
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent event(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

TEST_F(PedigreeActions, EachKeyRunsItsActionOnceAtThePressOrAtTheRelease)
{
    struct Case
    {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool quickEdit;
        std::function<void()> setUp;
        const char *action;
        int atPress; // the action's shortcut, enabled: Qt runs it when the key goes down
        int atRelease;
    };
    constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
    constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
    constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
    // Leaves one command to take back, which is what turns UndoAction on.
    const auto oneStep = [this] {
        undoManager()->ExecCommand(std::make_shared<TMoveUndoRec>(&pedigree()));
    };
    // Does a command and takes it back, so that there is one step to redo and none to undo.
    const auto oneStepBack = [this] {
        undoManager()->ExecCommand(std::make_shared<TMoveUndoRec>(&pedigree()));
        undoManager()->Undo();
    };
    // The last two numbers split the work. Ctrl+F belongs to a shortcut, so it counts at the press
    // and must not count again at the release; plain A has no shortcut and counts at the release.
    // Rows with 0 and 0 are disabled actions or modifiers that the table does not accept: Alt+X
    // leaves the window, X alone does nothing.
    const Case cases[] = {
        {"Ctrl+F", Qt::Key_F, kCtrl, false, {}, "FindIndividualAction", 1, 0},
        {"Alt+A", Qt::Key_A, kAlt, false, {}, "AnnotationAction", 1, 0},
        {"F4", Qt::Key_F4, kNone, false, {}, "SetPositionsAction", 1, 0},
        {"Ctrl+X", Qt::Key_X, kCtrl, false, {}, "ExitAction", 1, 0},
        {"Ctrl+Z after an edit", Qt::Key_Z, kCtrl, false, oneStep, "UndoAction", 1, 0},
        {"Ctrl+Z with nothing to take back", Qt::Key_Z, kCtrl, false, {}, "UndoAction", 0, 0},
        {"Ctrl+Alt+Z after an undo", Qt::Key_Z, kCtrl | kAlt, false, oneStepBack, "RedoAction", 1, 0},
        {"Ctrl+Z in quick edit", Qt::Key_Z, kCtrl, true, oneStep, "UndoAction", 1, 0},
        {"Ctrl+Y", Qt::Key_Y, kCtrl, false, {}, "CreateXMLAction", 1, 0},
        // Disabled or waiting: neither the press nor the release acts.
        {"F2", Qt::Key_F2, kNone, false, {}, "AttributesAction", 1, 0},
        {"Ctrl+Q, also without a printer queue (PDF)", Qt::Key_Q, kCtrl, false, {}, "PrinterSetupAction", 1, 0},
        {"Ctrl+S never", Qt::Key_S, kCtrl, false, {}, "SaveToDBAction", 0, 0},
        // Actions without a shortcut run from the key table when the key comes up.
        {"A", Qt::Key_A, kNone, false, {}, "AddAction", 0, 1},
        {"A in quick edit", Qt::Key_A, kNone, true, {}, "AddAction", 0, 1},
        {"Shift+A", Qt::Key_A, Qt::ShiftModifier, false, {}, "AddAction", 0, 0},
        {"Alt+X", Qt::Key_X, kAlt, false, {}, "ExitAction", 0, 1},
        {"X", Qt::Key_X, kNone, false, {}, "ExitAction", 0, 0},
        {"F3", Qt::Key_F3, kNone, false, {}, "RedrawPositionsAction", 0, 1},
        {"Ctrl+F3", Qt::Key_F3, kCtrl, false, {}, "RedrawPositionsAction", 0, 0},
        {"Ctrl+F4", Qt::Key_F4, kCtrl, false, {}, "RemoveAnchorsAction", 0, 1},
        {"Shift+F4", Qt::Key_F4, Qt::ShiftModifier, false, {}, "RemoveAnchorsAction", 0, 0},
    };
    TRunCounter counter;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The undo history is emptied before each case. Without this, the row with nothing to take
        // back would find the step of the row before it.
        undoManager()->startAgain();
        select({2});
        fSettings.setQuickEdit(c.quickEdit);
        // An empty function means that no preparation is needed; calling it would throw. The
        // update afterwards is necessary because a prepared undo or redo step changes what is
        // enabled.
        if (c.setUp)
            c.setUp();
        fForm->updateActions();
        // At the press: every enabled action of the window whose shortcut is the key.
        const QKeySequence pressed(QKeyCombination(c.modifiers, Qt::Key(c.key)));
        // The press is worked out from the actions themselves and not simulated. More than one
        // match would be an ambiguous shortcut in Qt, which runs neither action, so the count must
        // not go above 1.
        int atPress = 0;
        for (QAction *item : fForm->actions())
            if (item->shortcut() == pressed && item->isEnabled()) {
                EXPECT_EQ(item->objectName(), QString::fromLatin1(c.action));
                ++atPress;
            }
        EXPECT_EQ(atPress, c.atPress);
        // Cleared right before the key events, so that the counts belong to this case alone.
        counter.clear();
        release(fForm.get(), c.key, c.modifiers);
        EXPECT_EQ(counter.runs(QString::fromLatin1(c.action)), c.atRelease);
        // The total must equal the expected count as well: the key may run the named action but no
        // other beside it.
        EXPECT_EQ(counter.total(), c.atRelease);
    }
    fSettings.setQuickEdit(false);
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

TEST_F(PedigreeActions, NoShortcutActsWhileTheInPlaceEditorHasTheFocus)
{
    auto *editor = fForm->findChild<QLineEdit *>(QStringLiteral("InPlaceEdit"));
    ASSERT_NE(editor, nullptr);
    // Qt asks the focus widget first whether it takes the key: the editor takes them all.
    for (const auto &[key, modifiers] :
         {std::pair{Qt::Key_F4, Qt::KeyboardModifiers(Qt::NoModifier)},
          std::pair{Qt::Key_F, Qt::KeyboardModifiers(Qt::ControlModifier)},
          std::pair{Qt::Key_A, Qt::KeyboardModifiers(Qt::AltModifier)}}) {
        // Accepting this event tells Qt that the widget wants the key for itself, and no shortcut
        // is then looked for.
        QKeyEvent override(QEvent::ShortcutOverride, key, modifiers);
        // A new event starts out as accepted. Ignoring it first means that the acceptance checked
        // below came from the editor.
        override.ignore();
        QCoreApplication::sendEvent(editor, &override);
        EXPECT_TRUE(override.isAccepted()) << key;
    }
    // Nor does the key table act on what is typed there.
    TRunCounter counter;
    // A widget cannot take the focus in a window that is not shown, so the form is shown before
    // the editor.
    fForm->show();
    editor->show();
    editor->setFocus();
    // The key goes to the form and not to the editor, so it is the form's key handling that has to
    // hold back while the editor is in use. The same key counts once the editor is hidden again.
    release(fForm.get(), Qt::Key_A, Qt::NoModifier);
    EXPECT_EQ(counter.total(), 0);
    editor->hide();
    release(fForm.get(), Qt::Key_A, Qt::NoModifier);
    EXPECT_EQ(counter.runs(QStringLiteral("AddAction")), 1);
}

TEST_F(PedigreeActions, QuickEditIShowsTheQuickFormOrTellsThatASymbolShouldBeSelected)
{
    TCountingQuickForm form;
    // Replaces the quick form for this test; the counting form is declared before it and so
    // outlives it.
    TScopedInstance<IQuickIndividualForm> inPlace(form);
    fSettings.setQuickEdit(true);
    select({2});
    fForm->FormKeyUp(Qt::Key_I, Qt::NoModifier);
    EXPECT_EQ(form.shown, 1);
    fForm->FormKeyUp(Qt::Key_I, Qt::ShiftModifier);
    EXPECT_EQ(form.shown, 1);
    fSettings.setQuickEdit(false);
    fForm->FormKeyUp(Qt::Key_I, Qt::NoModifier);
    EXPECT_EQ(form.shown, 1);
    EXPECT_TRUE(scriptedPresenter().messages.empty());

    fSettings.setQuickEdit(true);
    select({});
    // With nobody selected there is nothing to edit, so a message takes the place of the form. Its
    // answer must be waiting before the key arrives.
    scriptedPresenter().answerMessage(mrOk);
    fForm->FormKeyUp(Qt::Key_I, Qt::NoModifier);
    EXPECT_EQ(form.shown, 1);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Edit individual details"));
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              QStringLiteral("A symbol should be selected"));
    fSettings.setQuickEdit(false);
}

TEST_F(PedigreeActions, TheKeyTablePassesOverEveryActionShortcut)
{
    // Not cleared between rounds: one stray run makes the check fail from that row onwards, and
    // the first failing trace names the row to look at.
    TRunCounter counter;
    for (const TPedigreeActionRow &row : pedigreeActionRows()) {
        if (!*row.shortcut)
            continue;
        SCOPED_TRACE(row.name);
        // These shortcuts are single key combinations, so the first element is the whole shortcut.
        // Rows without one were skipped above, as an empty sequence has no first element.
        const QKeyCombination combination = QKeySequence(QString::fromLatin1(row.shortcut))[0];
        for (bool quickEdit : {false, true}) {
            fSettings.setQuickEdit(quickEdit);
            // Selected anew for each round, so that a key which changed the selection cannot
            // influence the next one.
            select({2});
            // The count of selected symbols is compared too, since a key could change the
            // selection without running any action.
            const QString before = QString::number(pedigree().numSymbolsSelected());
            fForm->FormKeyUp(combination.key(), combination.keyboardModifiers());
            EXPECT_EQ(counter.total(), 0);
            EXPECT_EQ(QString::number(pedigree().numSymbolsSelected()), before);
        }
    }
    fSettings.setQuickEdit(false);
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

TEST_F(PedigreeActions, SonFromTheIndividualMenuAddsASonAndEnablingFollows)
{
    select({2});
    QMenu *menu = fForm->popupMenu(TPedigreeForm::pmIndividual);
    QMenu *relatives = submenu(*menu, QStringLiteral("Add relative"));
    ASSERT_NE(relatives, nullptr);
    // Found by caption among the submenu's entries, the way a user would choose it. It stays null
    // if the caption is absent, and the assertion then ends the test.
    QAction *son = nullptr;
    for (QAction *entry : relatives->actions())
        if (entry->text() == QStringLiteral("Son"))
            son = entry;
    ASSERT_NE(son, nullptr);
    ASSERT_TRUE(son->isEnabled());
    const int before = pedigree().numSymbols();
    // No counter is in scope here, so the routine itself runs and the family really grows.
    son->trigger();
    ASSERT_GT(pedigree().numSymbols(), before);
    // The son is expected to be the last symbol. The check above asks for growth and not for
    // exactly one more, so it leaves room for others added along with him.
    const TSymbol *child = pedigree().getSymbol(pedigree().numSymbols() - 1);
    EXPECT_EQ(child->sex(), male);
    // Symbol 2 is male, so he must become the father and not the mother of the new child.
    EXPECT_EQ(child->DadID(), 2);
    // The run enabled the actions again: the addition can be taken back.
    EXPECT_TRUE(fForm->action(QStringLiteral("UndoAction"))->isEnabled());
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

// Every command that cannot act says why once, in words: a message when it is run, or the
// tooltip of its greyed button or entry.
TEST_F(PedigreeActions, ACommandThatCannotActSaysWhy)
{
    // Removed at the start, so that the first case finds no help pages even if an earlier run left
    // some behind.
    const QString helpFolderPath = helpFolder();
    QDir(helpFolderPath).removeRecursively();
    // A handler without the slot it names: the desktop cannot open the page.
    QObject noBrowser;
    // The help page has to exist, or the message about missing pages would come first and hide the
    // one about the browser. An empty file is enough, as it is never read. The handler stays
    // registered until the loop removes it.
    const auto withoutBrowser = [&] {
        EXPECT_TRUE(QDir().mkpath(helpFolderPath));
        QFile index(helpFolderPath + QStringLiteral("index.html"));
        EXPECT_TRUE(index.open(QIODevice::WriteOnly));
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &noBrowser, "noSuchSlot");
    };
    // Runs a command that is expected to raise one message and joins its parts as "title:
    // instruction content". The reset makes the count that follows belong to this command alone.
    const auto told = [this](const char *action) {
        scriptedPresenter().reset();
        scriptedPresenter().answerMessage(mrOk);
        fForm->runAction(QString::fromLatin1(action));
        const auto &messages = scriptedPresenter().messages;
        EXPECT_EQ(messages.size(), 1u) << action;
        return messages.empty() ? QString()
                                : messages.back().title + QStringLiteral(": ")
                                      + messages.back().instruction + QLatin1Char(' ')
                                      + messages.back().content;
    };
    // For commands reached through a ribbon button: the button must be there and disabled, and its
    // tooltip gives the reason. A missing button fails the test and gives an empty text.
    const auto tip = [this](const char *ribbonButton) {
        auto *button = fForm->findChild<QToolButton *>(QString::fromLatin1(ribbonButton));
        EXPECT_NE(button, nullptr) << ribbonButton;
        EXPECT_TRUE(button && !button->isEnabled()) << ribbonButton;
        return button ? button->toolTip() : QString();
    };
    // The same for a command checked through its action: it must be disabled, and the reason is
    // the part of the tooltip after the caption's line.
    const auto greyed = [this](const char *action) {
        QAction *item = fForm->action(QString::fromLatin1(action));
        EXPECT_FALSE(item->isEnabled()) << action;
        return item->toolTip();
    };
    struct Case
    {
        const char *command;
        std::function<QString()> said;
        const char *expected; // the start of what the user reads
    };
    // The lambdas run later, inside the loop, and use the helpers above by reference. Entries
    // whose text breaks off before a path leave that path out of the comparison, because it
    // differs from one machine to the next.
    const Case cases[] = {
        {"Help, no help pages",
         [&] { return told("HelpAction"); },
         "Help functions: The help pages are not installed. They belong in the folder "},
        {"Hints & Tips, no browser",
         [&] {
             withoutBrowser();
             return told("HintsAction");
         },
         "Help functions: No web browser could be started to show the help. Open the file "},
        {"Problems, no browser",
         [&] {
             withoutBrowser();
             return told("ProblemHelpAction");
         },
         "Help functions: No web browser could be started to show the help. Open the file "},
        {"Update settings from server, none uploaded",
         [&] { return told("UpdateSettingsAction"); },
         "Update settings from server: There are no settings on the server to update from."},
        {"Remove anchors, none anchored",
         [&] { return told("RemoveAnchorsAction"); },
         "Remove anchors: No symbol is anchored to another."},
        {"Calculations..., no risk models",
         [&] { return tip("CalculationsMenuRibbonButton"); },
         "Calculations...\nNot available yet."},
        {"Demonstrations, no films",
         [&] { return tip("DemonstrationsMenuRibbonButton"); },
         "Demonstrations\nNo demonstration films are installed in "},
        {"Save drawing, not on command",
         [&] { return greyed("SaveDrawingAction"); },
         "Save drawing\nUsed when drawings are saved with \"Save on command button only\""},
        {"Paste markers",
         [&] { return greyed("PasteMrkrsAction"); },
         "Paste markers...\nMarkers are pasted on the Markers page of the individual data form."},
        {"Edit individual alleles",
         [&] { return greyed("IndAllelesAction"); },
         "Edit individual alleles\nAlleles are edited on the Markers page of the individual data "
         "form."},
        {"Hide all but this branch",
         [&] { return greyed("ShowDescendantsAction"); },
         "Hide all but this branch\nThis command is not available."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        const QString said = c.said();
        // Only the start is compared, since a folder, a file name or a closing space may follow
        // the expected words.
        EXPECT_TRUE(said.startsWith(QString::fromUtf8(c.expected))) << said.toStdString();
        // Undone after each case, so that the next one starts without a handler and without help
        // pages. It also has to happen before noBrowser goes out of scope, as the handler refers
        // to it.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QDir(helpFolderPath).removeRecursively();
    }
    scriptedPresenter().reset();
}
