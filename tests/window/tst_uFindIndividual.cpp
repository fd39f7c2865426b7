/*
 * Drives the two dialogs that pick individuals from a pedigree, one tree for finding a person and
 * a pair of trees for matching two pedigrees, against a small fixed family. Each test fills the
 * fixture's pedigrees, lets a form build its tree from them and compares the individual indexes
 * held by the nodes. The sort type lives in the fixture's settings, which both forms read and
 * write, so it must be set before the form is shown. Messages and modal dialogs go to the scripted
 * presenter, whose answers have to be queued before the click or call that triggers them.
 */
#include "TRecordingWriter.h"
#include "TScriptedPresenter.h"
#include "foundation/uAttributes.h"
#include "foundation/uPresenter.h"
#include "foundation/uRezuzDate.h"
#include "model/uHideMatchForms.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "window/forms/uFindIndividual.h"
#include "window/forms/uMatchGenerations.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDate>
#include <QGroupBox>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Appends one symbol, so the order of the calls fixes each person's index. An empty name or id is
// still set, as an empty text, whereas an invalid date sets no date of birth at all; that
// difference is what the date sort is tested on. The symbol takes over the date object.
void person(TPedigree &pedigree,
            const char *first,
            const char *last,
            QDate born,
            const char *id,
            eAdoptionStatus adoption = Not_Adopted)
{
    TSymbol *sym = pedigree.addSymbol();
    sym->setFirstName(QString::fromLatin1(first));
    sym->setLastName(QString::fromLatin1(last));
    sym->setIndividualID(QString::fromLatin1(id));
    sym->setAdoptionStatus(adoption);
    if (born.isValid()) {
        auto dob = std::make_unique<TRezuzDate>();
        dob->setAsDateTime(born);
        sym->setDOB(std::move(dob));
    }
}

/**
 *   0 George Ash 3/10/1950 "AB12"   4 Ed Ash, adopted into the family
 *   1 Gwen Ash 1/2/1950 "AB34"      5 Ida Ash, deleted
 *   2 Tom, no last name             6 Gwen Oak "ZZ9"
 *   3 Birch, no first name 6/5/1970 7 Zed ash, a lower-case surname
 */
void buildFamily(TPedigree &pedigree)
{
    person(pedigree, "George", "Ash", QDate(1950, 10, 3), "AB12");
    person(pedigree, "Gwen", "Ash", QDate(1950, 2, 1), "AB34");
    person(pedigree, "Tom", "", QDate(), "");
    person(pedigree, "", "Birch", QDate(1970, 5, 6), "");
    person(pedigree, "Ed", "Ash", QDate(1960, 1, 1), "AB56", Into_Family);
    person(pedigree, "Ida", "Ash", QDate(1961, 1, 1), "AB78");
    // Index 5 is Ida only because she was the sixth person appended. Inserting someone above this
    // line would delete the wrong individual and shift the indexes in every expected shape.
    pedigree.getSymbol(5)->setDeleteSymbol(1);
    person(pedigree, "Gwen", "Oak", QDate(), "ZZ9");
    person(pedigree, "Zed", "ash", QDate(), "");
}

/** Each top-level node's individual with its children's. */
using TShape = std::vector<std::pair<int, std::vector<int>>>;

// Reads two levels only, since the expected trees are a node and its direct children; anything
// deeper would go unnoticed. Nodes are reduced to indexes so that the comparison covers grouping
// and order without the entry texts.
TShape shapeOf(const QTreeWidget &tree)
{
    TShape shape;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        const QTreeWidgetItem *node = tree.topLevelItem(i);
        std::vector<int> children;
        for (int k = 0; k < node->childCount(); ++k)
            children.push_back(TFindIndividualForm::indexOfNode(node->child(k)));
        shape.emplace_back(TFindIndividualForm::indexOfNode(node), children);
    }
    return shape;
}

struct SortCase
{
    const char *name;
    int type;
    TShape shape;
};

// Each shape lists the top-level nodes in order, with the individuals grouped beneath. By surname,
// 0 and 1 share the node of "Ash", and by first name, 1 and 6 share that of "Gwen". Individuals 4
// and 5, adopted in and deleted, appear in none. Later tests pick rows by position, [1] for first
// names and [2] for dates of birth, so the order of the rows matters.
const SortCase kSortCases[] = {
    // No last name is passed over; "ash" sorts among the "Ash" without joining their node.
    {"surnames", 0, {{0, {1}}, {7, {}}, {3, {}}, {6, {}}}},
    {"firstNames", 1, {{0, {}}, {1, {6}}, {2, {}}, {7, {}}}},
    // As texts, October ("10") comes before February ("2"); no date, no entry.
    {"datesOfBirth", 2, {{0, {1}}, {3, {}}}},
    // Without an id the entry begins " {", and those group together.
    {"individualID", 3, {{2, {3, 7}}, {0, {1}}, {6, {}}}},
};

} // namespace

class FindIndividualForm : public ::testing::Test
{
protected:
    FindIndividualForm()
    {
        scriptedPresenter().reset();
        buildFamily(fPedigree);
    }
    // The symbols are released explicitly, in both pedigrees. A test may have moved the added
    // symbols into the first pedigree, in which case the second one is already empty here.
    ~FindIndividualForm() override
    {
        fPedigree.FreeObjects();
        fAdded.FreeObjects();
        scriptedPresenter().reset();
    }

    // Declared before the scoped instance that refers to it, so it is constructed first and
    // destroyed last. The forms then work on these settings, which lets a test preset the sort
    // type and read back what a form stored.
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TPedigree fPedigree;
    TPedigree fAdded;
};

class FindIndividualSorting : public FindIndividualForm,
                              public ::testing::WithParamInterface<SortCase>
{
};

TEST_P(FindIndividualSorting, eachSortTypeGroupsAndOrdersTheEntries)
{
    // Set before the form exists, so that the checked button and the tree must both come from the
    // stored setting and not from a click.
    fSettings.setDefFindIndType(GetParam().type);
    TFindIndividualForm form;
    form.setPedigree(&fPedigree);
    form.FormShow();
    EXPECT_EQ(form.SelectionRG()->checkedId(), GetParam().type);
    EXPECT_EQ(shapeOf(*form.IndsTV()), GetParam().shape);
}

INSTANTIATE_TEST_SUITE_P(Types,
                         FindIndividualSorting,
                         ::testing::ValuesIn(kSortCases),
                         [](const ::testing::TestParamInfo<SortCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(FindIndividualForm, EntriesCarryTheNamesAndTheIndex)
{
    TFindIndividualForm form;
    form.setPedigree(&fPedigree);
    // The form has not been shown yet: setting the pedigree is enough to fill the tree. With the
    // default settings the order is by surname, which puts George first.
    const QTreeWidgetItem *george = form.IndsTV()->topLevelItem(0);
    ASSERT_NE(george, nullptr);
    EXPECT_TRUE(george->text(0).startsWith(QStringLiteral("Ash, George d.o.b. ")));
    EXPECT_TRUE(george->text(0).endsWith(QStringLiteral(" {0}")));

    // Changing the setting alone does not touch the open form; showing it again refills the tree.
    // The number in braces is the individual's index, and the date is written without padding, 3
    // October 1950 as "1950/10/3", which is why October sorts before February.
    fSettings.setDefFindIndType(TFindIndividualForm::fiDatesOfBirth);
    form.FormShow();
    EXPECT_EQ(form.IndsTV()->topLevelItem(0)->text(0), QStringLiteral("1950/10/3 George Ash {0}"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Search for an individual"));
}

TEST_F(FindIndividualForm, SelectWithoutANodeWarnsAndStaysOpenWithOneItGivesTheIndex)
{
    TFindIndividualForm form;
    form.setPedigree(&fPedigree);
    form.FormShow();
    // The answer is queued ahead of the click because the warning is raised, and answered, while
    // the click is being handled.
    scriptedPresenter().answerMessage(mrOk);
    form.SelectBtn()->click();
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Selection pedigree"));
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              QStringLiteral("No individual selected!"));
    EXPECT_EQ(form.result(), 0) << "the form stays open";
    EXPECT_EQ(form.selectedIndex, -1);

    // The first surname node is George, and its first child is Gwen Ash, so the expected index is
    // 1. Picking a child shows that grouped entries can be selected as well as the top-level ones.
    form.IndsTV()->setCurrentItem(form.IndsTV()->topLevelItem(0)->child(0));
    form.SelectBtn()->click();
    EXPECT_EQ(form.selectedIndex, 1);
    EXPECT_EQ(form.result(), int(mrYes));
}

TEST_F(FindIndividualForm, TheSortTypeChosenInEitherFormIsTheOneBothOpenWith)
{
    TFindIndividualForm find;
    find.setPedigree(&fPedigree);
    find.FormShow();
    // The button ids are the sort types themselves, so a button can be fetched by its type. The
    // click has to store the type and refill the tree without another call to show the form.
    find.SelectionRG()->button(TFindIndividualForm::fiFirstNames)->click();
    EXPECT_EQ(fSettings.DefFindIndType(), int(TFindIndividualForm::fiFirstNames));
    EXPECT_EQ(shapeOf(*find.IndsTV()), kSortCases[1].shape) << "the tree is filled again";

    // The added pedigree gets the same family, so one expected shape serves for both trees of the
    // match form.
    buildFamily(fAdded);
    TMatchGenerations match;
    match.setPedigrees(&fPedigree, &fAdded);
    match.FormShow();
    EXPECT_EQ(match.SelectionRG()->checkedId(), int(TFindIndividualForm::fiFirstNames));
    EXPECT_EQ(shapeOf(*match.IndsTV()), kSortCases[1].shape);
    EXPECT_EQ(shapeOf(*match.NewIndsTV()), kSortCases[1].shape);

    match.SelectionRG()->button(TFindIndividualForm::fiDatesOfBirth)->click();
    EXPECT_EQ(fSettings.DefFindIndType(), int(TFindIndividualForm::fiDatesOfBirth));
    EXPECT_EQ(shapeOf(*match.IndsTV()), kSortCases[2].shape);
    EXPECT_EQ(shapeOf(*match.NewIndsTV()), kSortCases[2].shape);
}

TEST_F(FindIndividualForm, TheMatchFormNeedsAnIndividualInEachTree)
{
    // Elm gets index 0 and Fir index 1, which is also their order by surname, so node number and
    // index agree in the added tree. In the base tree they differ.
    fAdded.addSymbol()->setLastName(QStringLiteral("Elm"));
    fAdded.addSymbol()->setLastName(QStringLiteral("Fir"));
    struct Case
    {
        const char *name;
        int baseNode; // top-level node picked, -1 none
        int addedNode;
        const char *warning; // nullptr: closes with OK
    };
    // With neither picked, the warning is about the original pedigree, so that tree is checked
    // first. In the last case base node 1 is individual 7, as the surname order is 0, 7, 3, 6.
    const Case cases[] = {
        {"only the added", -1, 0, "No individual has been selected in the original pedigree!"},
        {"only the base", 0, -1, "No individual has been selected in the added pedigree!"},
        {"neither", -1, -1, "No individual has been selected in the original pedigree!"},
        {"both", 1, 1, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the messages of the previous case; otherwise the count of one below would fail
        // from the second warning on.
        scriptedPresenter().reset();
        TMatchGenerations form;
        form.setPedigrees(&fPedigree, &fAdded);
        form.FormShow();
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Match generations"));
        EXPECT_EQ(form.findChild<QGroupBox *>(QStringLiteral("SelectionRG"))->title(),
                  QStringLiteral("Sort by ..."));
        if (c.baseNode >= 0)
            form.IndsTV()->setCurrentItem(form.IndsTV()->topLevelItem(c.baseNode));
        if (c.addedNode >= 0)
            form.NewIndsTV()->setCurrentItem(form.NewIndsTV()->topLevelItem(c.addedNode));
        if (c.warning)
            scriptedPresenter().answerMessage(mrOk);
        form.SelectBtn()->click();
        if (c.warning) {
            ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
            EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Selection pedigree"));
            EXPECT_EQ(scriptedPresenter().messages[0].instruction, QString::fromLatin1(c.warning));
            EXPECT_EQ(form.result(), 0);
            // Both indexes must stay at -1 even when one tree had a selection, so a refused choice
            // leaves no half-filled result behind.
            EXPECT_EQ(form.selectedBaseIndex, -1);
            EXPECT_EQ(form.selectedAddedIndex, -1);
        } else {
            EXPECT_EQ(form.result(), int(mrOk));
            EXPECT_EQ(form.selectedBaseIndex, 7) << "the second surname node is \"ash, Zed\"";
            EXPECT_EQ(form.selectedAddedIndex, 1);
        }
    }
}

TEST_F(FindIndividualForm, AppendingThroughTheWindowsMatchFormAppendsOnOkOnly)
{
    TFreshInstance<TWindowMatchGenerations, IMatchGenerationsForm> matchForm;
    TRecordingWriter writer;
    // Gives every base individual a known row, so that the row of the appended one can be checked
    // afterwards.
    for (int i = 0; i < fPedigree.numSymbols(); ++i)
        fPedigree.getSymbol(i)->setRow(10);
    fAdded.addSymbol()->setLastName(QStringLiteral("Elm"));

    // Appending opens the match form modally, so the user's part is scripted first and runs inside
    // the call below. Cancelling must leave both pedigrees as they were: eight symbols and one.
    scriptedPresenter().answerModal([](QDialog &dialog) {
        dialog.findChild<QPushButton *>(QStringLiteral("CancelBtn"))->click();
        return dialog.result();
    });
    fPedigree.appendPedigree(fAdded);
    EXPECT_EQ(fPedigree.numSymbols(), 8);
    EXPECT_EQ(fAdded.numSymbols(), 1);

    scriptedPresenter().answerModal([](QDialog &dialog) {
        // The reference cast throws if some other dialog is opened, so the test cannot go on with
        // the wrong form.
        auto &form = dynamic_cast<TMatchGenerations &>(dialog);
        form.IndsTV()->setCurrentItem(form.IndsTV()->topLevelItem(0));
        form.NewIndsTV()->setCurrentItem(form.NewIndsTV()->topLevelItem(0));
        form.SelectBtn()->click();
        return dialog.result();
    });
    fPedigree.appendPedigree(fAdded);
    ASSERT_EQ(fPedigree.numSymbols(), 9);
    EXPECT_EQ(fPedigree.getSymbol(8)->LastName(), QStringLiteral("Elm"));
    EXPECT_EQ(fPedigree.getSymbol(8)->row(), 10) << "placed in the chosen base individual's row";
    // The symbol has moved over and is not copied: it is now index 8 of the base pedigree and the
    // added one is empty.
    EXPECT_EQ(fAdded.numSymbols(), 0);
    // The writer has recorded both runs, so a count of one also shows that the cancelled run saved
    // nothing.
    EXPECT_EQ(writer.count(QStringLiteral("saveAppendedIndividuals")), 1);
}
