/*
 * Tests the disease list editor against real files in a temporary folder. Helpers write and read
 * lists through TDiseaseList and pick items in the tree, while the tests call the form's button
 * handlers directly and compare the list in memory, the choice box, the item box and the saved
 * file. Answers to questions and name prompts are queued in scriptedPresenter() before the handler
 * that asks for them, in the order in which they will be asked. In the expected lines, each
 * leading tab puts an item one level deeper.
 */
#include "TScriptedPresenter.h"
#include "admin/forms/uDiseaseList.h"
#include "admin/uDiseaseListFile.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The editor over a common data folder of its own, with the lists the test writes there.
class DiseaseListEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fRoot.isValid());
        // The trailing slash matters because file names are appended to fCommon directly. The
        // folder lies one level below the root, so a name such as "../outside" still lands inside
        // the temporary directory, where a test can look for it.
        fCommon = fRoot.filePath(QStringLiteral("common/"));
        ASSERT_TRUE(QDir().mkpath(fCommon));
    }
    void writeList(const QString &name, const QStringList &lines)
    {
        TDiseaseList list = TDiseaseList::fromLines(lines);
        // ASSERT ends this helper alone, not the calling test, though the test is still marked as
        // failed.
        ASSERT_TRUE(list.write(fCommon + name));
    }
    QStringList readList(const QString &name)
    {
        TDiseaseList list;
        // ASSERT cannot be used in a function that returns a value, so a failed read gives a
        // marker line that shows up in the caller's comparison.
        if (!list.read(fCommon + name))
            return {QStringLiteral("<unreadable>")};
        return list.lines();
    }
    static QStringList choice(TDiseaseListForm &form)
    {
        auto *box = form.findChild<QComboBox *>(QStringLiteral("DiseaseListCB"));
        QStringList names;
        // Copies the texts out, so the result can be compared as a whole, order included.
        for (int i = 0; i < box->count(); ++i)
            names << box->itemText(i);
        return names;
    }
    static QComboBox &choiceBox(TDiseaseListForm &form)
    {
        return *form.findChild<QComboBox *>(QStringLiteral("DiseaseListCB"));
    }
    static QLineEdit &itemBox(TDiseaseListForm &form)
    {
        return *form.findChild<QLineEdit *>(QStringLiteral("ItemEB"));
    }
    static TDiseaseListTree &tree(TDiseaseListForm &form)
    {
        return *form.findChild<TDiseaseListTree *>(QStringLiteral("DiseaseList"));
    }
    static void select(TDiseaseListForm &form, const QString &text)
    {
        // Takes the first match in pre-order, so the texts a test selects by should be unique in
        // its list.
        for (TDiseaseListItem *item : form.diseaseList().preOrder())
            if (item->text == text) {
                tree(form).selectListItem(item);
                // Selecting by code is not a click, so the click handler is called as well to go
                // through what a user's click does.
                form.DiseaseListClick();
                return;
            }
        // Marks the test as failed but does not stop it; the steps that follow run with the
        // previous selection.
        ADD_FAILURE() << "no item " << text.toStdString();
    }
    /** The user types the text into the item box, as keystrokes would change it. */
    static void type(TDiseaseListForm &form, const QString &text) { itemBox(form).setText(text); }

    // Deletes the folder and its contents when the fixture is destroyed, so each test starts with
    // no lists.
    QTemporaryDir fRoot;
    QString fCommon;
};

TEST_F(DiseaseListEditor, anEmptyFolderGivesAnEmptyChoiceAndTree)
{
    // With no file to load, the constructor has to leave the choice, the list and the tree empty.
    TDiseaseListForm form(nullptr, fCommon);
    EXPECT_TRUE(choice(form).isEmpty());
    EXPECT_TRUE(form.diseaseList().isEmpty());
    EXPECT_EQ(tree(form).topLevelItemCount(), 0);
}

TEST_F(DiseaseListEditor, theFirstListIsLoadedAndPickingAnotherLoadsIt)
{
    // Written in the opposite order to the expected one, so the choice cannot simply follow the
    // order of creation.
    writeList(QStringLiteral("b.dsl"), {QStringLiteral("B")});
    writeList(QStringLiteral("A.dsl"), {QStringLiteral("A"), QStringLiteral("\tA1")});
    TDiseaseListForm form(nullptr, fCommon);
    EXPECT_EQ(choice(form), QStringList({"A.dsl", "b.dsl"}));
    EXPECT_EQ(form.diseaseList().lines(), QStringList({"A", "\tA1"}));
    EXPECT_EQ(form.currentFilename, fCommon + QStringLiteral("A.dsl"));

    select(form, QStringLiteral("A1"));
    EXPECT_EQ(itemBox(form).text(), QStringLiteral("A1"));
    choiceBox(form).setCurrentIndex(1);
    form.DiseaseListCBSelectionChange(1);
    EXPECT_EQ(form.diseaseList().lines(), QStringList{"B"});
    // The box still held "A1" from the old list; loading another list has to clear it, as that
    // item is gone.
    EXPECT_TRUE(itemBox(form).text().isEmpty());
}

TEST_F(DiseaseListEditor, showingClearsTheFlagsAndShowsTheDefault)
{
    TDiseaseListForm form(nullptr, fCommon);
    form.DefaultDSL = QStringLiteral("Clinic.dsl");
    // Both flags start as true, so finding them false afterwards is the work of FormShow.
    form.DSLChanged = true;
    form.fChangingItems = true;
    form.FormShow();
    EXPECT_FALSE(form.DSLChanged);
    EXPECT_FALSE(form.fChangingItems);
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("DefaultLabel"))->text(),
              QStringLiteral("Default .dsl = Clinic.dsl"));
    // The folder is empty, so there is no item that could be moved up.
    EXPECT_FALSE(form.findChild<QToolButton *>(QStringLiteral("UpBtn"))->isEnabled());
}

TEST_F(DiseaseListEditor, aNewListIsBuiltMovedSavedAndReadBackTheSame)
{
    TDiseaseListForm form(nullptr, fCommon);
    // Two answers in the order they are needed: No to saving the current list, then the name, to
    // which the form adds ".dsl".
    scriptedPresenter().answerMessage(mrNo);
    scriptedPresenter().answerInput(QStringLiteral("Clinic"));
    form.NewListBtnClick();
    EXPECT_TRUE(form.isNewList);
    EXPECT_EQ(choice(form), QStringList{"Clinic.dsl"});
    // A new list exists only in the form and in its choice until it is saved.
    EXPECT_FALSE(QFileInfo::exists(fCommon + QStringLiteral("Clinic.dsl")));

    // New adds an item after the selected one on the same level, and New Sub adds one below it.
    // Each new item becomes the selected one, so Breast follows Bowel under Cancer instead of
    // going to the top level.
    form.NewBtnClick();
    type(form, QStringLiteral("Heart"));
    form.NewBtnClick();
    type(form, QStringLiteral("Cancer"));
    form.NewSubBtnClick();
    type(form, QStringLiteral("Bowel"));
    form.NewBtnClick();
    type(form, QStringLiteral("Breast"));
    EXPECT_EQ(form.diseaseList().lines(), QStringList({"Heart", "Cancer", "\tBowel", "\tBreast"}));

    select(form, QStringLiteral("Breast"));
    // Moves happen among siblings: Breast passes Bowel, and Heart then passes Cancer together with
    // its two children.
    form.UpBtnClick();
    select(form, QStringLiteral("Heart"));
    form.DownBtnClick();
    EXPECT_EQ(form.diseaseList().lines(), QStringList({"Cancer", "\tBreast", "\tBowel", "Heart"}));

    // A drag of Heart onto Breast, then of Bowel onto empty space, then Cancer into its own
    // subtree (nothing).
    // The drag selects Heart on the press; no click reaches the tree.
    for (TDiseaseListItem *item : form.diseaseList().preOrder())
        if (item->text == QLatin1String("Heart"))
            tree(form).selectListItem(item);
    EXPECT_EQ(itemBox(form).text(), QStringLiteral("Heart"));
    // The order is now Cancer, Breast, Bowel, Heart, so index 1 is Breast and Heart becomes its
    // child at depth two.
    form.DiseaseListDragDrop(form.diseaseList().preOrder().at(1), TDiseaseList::dpOnItem);
    EXPECT_EQ(itemBox(form).text(), QStringLiteral("Heart"));
    select(form, QStringLiteral("Bowel"));
    // Without a target item, the dragged one goes to the end of the top level.
    form.DiseaseListDragDrop(nullptr, TDiseaseList::dpEmptySpace);
    select(form, QStringLiteral("Cancer"));
    // The order is now Cancer, Breast, Heart, Bowel, so index 2 is Heart, which lies inside
    // Cancer. Carrying out this move would make Cancer its own descendant.
    form.DiseaseListDragDrop(form.diseaseList().preOrder().at(2), TDiseaseList::dpOnItem);
    const QStringList built = {"Cancer", "\tBreast", "\t\tHeart", "Bowel"};
    EXPECT_EQ(form.diseaseList().lines(), built);
    EXPECT_EQ(itemBox(form).text(), QStringLiteral("Cancer"));
    // Cancer and Bowel. The tree widget is checked besides the list, since both have to follow the
    // same moves.
    EXPECT_EQ(tree(form).topLevelItemCount(), 2);

    form.btnSaveClick();
    EXPECT_FALSE(form.isNewList);
    EXPECT_EQ(readList(QStringLiteral("Clinic.dsl")), built);

    // Saved, it stays in the choice when another list is picked.
    writeList(QStringLiteral("Other.dsl"), {QStringLiteral("X")});
    // The file was written after the form had filled its choice, so the entry is added by hand.
    choiceBox(form).addItem(QStringLiteral("Other.dsl"));
    form.DiseaseListCBSelectionChange(1);
    EXPECT_EQ(choice(form), QStringList({"Clinic.dsl", "Other.dsl"}));
}

TEST_F(DiseaseListEditor, anUnsavedNewListLeavesTheChoiceWhenAnotherIsPicked)
{
    writeList(QStringLiteral("A.dsl"), {QStringLiteral("A")});
    TDiseaseListForm form(nullptr, fCommon);
    scriptedPresenter().answerMessage(mrNo);
    scriptedPresenter().answerInput(QStringLiteral("Draft"));
    form.NewListBtnClick();
    // The draft is offered next to the stored list although no file exists for it yet.
    EXPECT_EQ(choice(form), QStringList({"A.dsl", "Draft.dsl"}));
    EXPECT_TRUE(form.diseaseList().isEmpty());
    form.NewBtnClick();
    type(form, QStringLiteral("Kept"));
    form.DiseaseListCBSelectionChange(1); // the new list itself, picked again
    EXPECT_TRUE(form.isNewList);
    EXPECT_EQ(form.diseaseList().lines(), QStringList{"Kept"});
    // The one message is the question asked when the list was created, so picking the current list
    // again asked nothing and did not reload it.
    EXPECT_TRUE(scriptedPresenter().pending() == 0 && scriptedPresenter().messages.size() == 1);
    // Leaving the unsaved list takes its entry out of the choice, as there is no file from which
    // it could be loaded again.
    form.DiseaseListCBSelectionChange(0);
    EXPECT_EQ(choice(form), QStringList{"A.dsl"});
    EXPECT_FALSE(form.isNewList);
    EXPECT_EQ(form.diseaseList().lines(), QStringList{"A"});
}

TEST_F(DiseaseListEditor, yesToTheQuestionSavesTheCurrentListFirst)
{
    writeList(QStringLiteral("A.dsl"), {QStringLiteral("A")});
    TDiseaseListForm form(nullptr, fCommon);
    select(form, QStringLiteral("A"));
    type(form, QStringLiteral("Renamed"));
    scriptedPresenter().answerMessage(mrYes);
    // An empty name gives up the new list. The save that was agreed to has happened by then, so
    // the file holds the new text while the choice is unchanged.
    scriptedPresenter().answerInput(QString());
    form.NewListBtnClick();
    EXPECT_EQ(readList(QStringLiteral("A.dsl")), QStringList{"Renamed"});
    EXPECT_EQ(choice(form), QStringList{"A.dsl"});
    EXPECT_EQ(scriptedPresenter().messages.at(0).title,
              QStringLiteral("Creating new disease list"));
}

TEST_F(DiseaseListEditor, aCopyIsWrittenAtOnce)
{
    writeList(QStringLiteral("A.dsl"), {QStringLiteral("A"), QStringLiteral("\tB")});
    TDiseaseListForm form(nullptr, fCommon);
    // Copying asks the same two things as creating: whether to save first, then the name.
    scriptedPresenter().answerMessage(mrNo);
    scriptedPresenter().answerInput(QStringLiteral("Copy of A"));
    form.CopyListBtnClick();
    // Unlike a new list, the copy is on disk without a save, which is why isNewList stays false
    // below.
    EXPECT_EQ(readList(QStringLiteral("Copy of A.dsl")), QStringList({"A", "\tB"}));
    EXPECT_EQ(form.currentFilename, fCommon + QStringLiteral("Copy of A.dsl"));
    EXPECT_EQ(choice(form), QStringList({"A.dsl", "Copy of A.dsl"}));
    EXPECT_FALSE(form.isNewList);
}

// One refused name, tried through either New or Copy.
struct NameCase
{
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char *name;
    const char *typed;
    bool copy;
    const char *instruction; // of the refusal
};

// Adds the parameter to the editor's fixture, so the parameterized test can use the same helpers.
// It needs a class of its own because the other tests use the fixture without a parameter.
class DiseaseListNames : public DiseaseListEditor, public ::testing::WithParamInterface<NameCase>
{
};

TEST_P(DiseaseListNames, newAndCopyRefuseAndChangeNothing)
{
    const NameCase &c = GetParam();
    writeList(QStringLiteral("A.dsl"), {QStringLiteral("A")});
    writeList(QStringLiteral("B.dsl"), {QStringLiteral("B")});
    TDiseaseListForm form(nullptr, fCommon);
    // The third answer closes the refusal, which is a message of its own after the question and
    // the name prompt.
    scriptedPresenter().answerMessage(mrNo);
    scriptedPresenter().answerInput(QString::fromUtf8(c.typed));
    scriptedPresenter().answerMessage(mrOk);
    if (c.copy)
        form.CopyListBtnClick();
    else
        form.NewListBtnClick();
    ASSERT_EQ(scriptedPresenter().messages.size(), 2u);
    // Converted to std::string so that the text is compared, not a pointer, and a mismatch prints
    // readably.
    EXPECT_EQ(scriptedPresenter().messages.at(1).instruction.toStdString(), c.instruction);
    EXPECT_EQ(choice(form), QStringList({"A.dsl", "B.dsl"}));
    EXPECT_EQ(form.currentFilename, fCommon + QStringLiteral("A.dsl"));
    EXPECT_FALSE(form.isNewList);
    // B.dsl is the file that the two "existing" cases would overwrite.
    EXPECT_EQ(readList(QStringLiteral("B.dsl")), QStringList{"B"});
    EXPECT_FALSE(QFileInfo::exists(fRoot.filePath(QStringLiteral("outside.dsl"))));
    // Hidden files are listed too; without that flag a file made from ".x" could go unnoticed on
    // systems that hide names starting with a dot. The two files are A.dsl and B.dsl.
    EXPECT_EQ(QDir(fCommon).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// An existing name is found after the extension is added, so "B" collides with B.dsl and the
// message gives the file name. A name that leaves the folder or starts with a dot is refused as it
// was typed.
const NameCase kNameCases[] = {
    {"new_over_existing", "B", false, "The disease list \"B.dsl\" exists already."},
    {"copy_over_existing", "B", true, "The disease list \"B.dsl\" exists already."},
    {"new_outside_the_folder", "../outside", false, "\"../outside\" cannot name a disease list."},
    {"copy_outside_the_folder", "../outside", true, "\"../outside\" cannot name a disease list."},
    {"copy_hidden", ".x", true, "\".x\" cannot name a disease list."},
};

// The generator puts the case name at the end, as in
// Refused/DiseaseListNames.newAndCopyRefuseAndChangeNothing/copy_hidden.
INSTANTIATE_TEST_SUITE_P(Refused,
                         DiseaseListNames,
                         ::testing::ValuesIn(kNameCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A line edit signals a text change when code sets the text as well, so the form has to tell its
// own filling of the box from typing. Setting the same text again gives no signal, and a flag
// raised for it would stay up.
TEST_F(DiseaseListEditor, theItemBoxChangesTheItemOnlyWhenTheUserTypes)
{
    writeList(QStringLiteral("A.dsl"), {QStringLiteral("One"), QStringLiteral("Two")});
    TDiseaseListForm form(nullptr, fCommon);
    select(form, QStringLiteral("One"));
    EXPECT_FALSE(form.fChangingItems);
    // Picking the item with the same text again leaves no flag to swallow the next keystroke.
    select(form, QStringLiteral("One"));
    type(form, QStringLiteral("One!"));
    EXPECT_EQ(form.diseaseList().lines(), QStringList({"One!", "Two"}));
    EXPECT_EQ(tree(form).topLevelItem(0)->text(0), QStringLiteral("One!"));
    // Filling the box with "Two" must not be taken as typing, or it would rename an item.
    select(form, QStringLiteral("Two"));
    EXPECT_EQ(form.diseaseList().lines(), QStringList({"One!", "Two"}));
}

TEST_F(DiseaseListEditor, enterAfterTypingANewItemKeepsItAndTheEditorOpen)
{
    writeList(QStringLiteral("A.dsl"), {QStringLiteral("One")});
    TDiseaseListForm form(nullptr, fCommon);
    // The dialog has to be visible first, or the isVisible checks below could not show that it
    // stayed open.
    form.show();
    select(form, QStringLiteral("One"));
    form.NewBtnClick();
    type(form, QStringLiteral("Two"));
    // Return is the main key and Enter the one on the keypad. A key the line edit does not accept
    // passes on to the dialog, where it can press the default button.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&itemBox(form), &press);
        EXPECT_TRUE(form.isVisible()) << "Enter closed the editor";
        EXPECT_EQ(form.result(), 0);
    }
    EXPECT_EQ(form.diseaseList().lines(), QStringList({"One", "Two"}));
    EXPECT_EQ(tree(form).topLevelItem(1)->text(0), QStringLiteral("Two"));
    form.btnSaveClick();
    EXPECT_EQ(readList(QStringLiteral("A.dsl")), QStringList({"One", "Two"}));
}

TEST_F(DiseaseListEditor, deletingShowsTheItemSelectedAfterwards)
{
    writeList(QStringLiteral("A.dsl"),
              {QStringLiteral("One"), QStringLiteral("\tChild"), QStringLiteral("Two")});
    TDiseaseListForm form(nullptr, fCommon);
    // With no selection the button does nothing, so the three items remain.
    form.DelItemBtnClick(); // nothing selected
    EXPECT_EQ(form.diseaseList().lines().size(), 3);
    select(form, QStringLiteral("One"));
    form.DelItemBtnClick();
    // Child goes together with its parent.
    EXPECT_EQ(form.diseaseList().lines(), QStringList{"Two"});
    // The selection moves on to Two and the box has to follow; otherwise it would show the text of
    // a deleted item.
    EXPECT_EQ(itemBox(form).text(), QStringLiteral("Two"));
    EXPECT_EQ(tree(form).selectedListItem()->text, QStringLiteral("Two"));
}

TEST_F(DiseaseListEditor, makeDefaultNeedsAChosenList)
{
    TDiseaseListForm empty(nullptr, fCommon);
    scriptedPresenter().answerMessage(mrOk);
    empty.MakeDefaultBtnClick();
    EXPECT_FALSE(empty.DSLChanged);
    EXPECT_EQ(scriptedPresenter().messages.at(0).instruction,
              QStringLiteral("There is no disease list selected"));

    // Written after the first form was built, so that form had nothing to choose and this one has
    // A.dsl loaded.
    writeList(QStringLiteral("A.dsl"), {QStringLiteral("A")});
    TDiseaseListForm form(nullptr, fCommon);
    form.DefaultDSL = QStringLiteral("Old.dsl");
    form.FormShow();
    form.MakeDefaultBtnClick();
    EXPECT_TRUE(form.DSLChanged);
    // The default is kept as a bare file name without the folder, and the label changes at once.
    EXPECT_EQ(form.DefaultDSL, QStringLiteral("A.dsl"));
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("DefaultLabel"))->text(),
              QStringLiteral("Default .dsl = A.dsl"));
}

TEST_F(DiseaseListEditor, anItemWithoutTextIsNotSavedAndTheNewListWaits)
{
    writeList(QStringLiteral("A.dsl"), {QStringLiteral("Group"), QStringLiteral("\tChild")});
    TDiseaseListForm form(nullptr, fCommon);
    select(form, QStringLiteral("Group"));
    form.NewBtnClick(); // an empty top-level item after Group
    // Goes below the empty item, which makes four items: Group, Child, the empty one and this one.
    form.NewSubBtnClick();
    type(form, QStringLiteral("Under the empty one"));
    scriptedPresenter().answerMessage(mrOk);
    form.btnSaveClick();
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages.at(0).instruction,
              QStringLiteral("An item of the disease list has no text."));
    // The check comes before any writing, so the old file is intact.
    EXPECT_EQ(readList(QStringLiteral("A.dsl")), QStringList({"Group", "\tChild"}));
    // The refused save selects the item that lacks text, so what is typed next goes there.
    EXPECT_TRUE(tree(form).selectedListItem()->text.isEmpty());

    // Yes to saving before a new list, the save refused: the list stays on screen.
    scriptedPresenter().answerMessage(mrYes);
    scriptedPresenter().answerMessage(mrOk);
    form.NewListBtnClick();
    EXPECT_EQ(scriptedPresenter().inputs.size(), 0u);
    EXPECT_EQ(choice(form), QStringList{"A.dsl"});
    EXPECT_EQ(form.diseaseList().lines().size(), 4);

    // Fills the empty item selected by the second refusal, and after that the same list can be
    // saved.
    type(form, QStringLiteral("Named"));
    form.btnSaveClick();
    EXPECT_EQ(readList(QStringLiteral("A.dsl")),
              QStringList({"Group", "\tChild", "Named", "\tUnder the empty one"}));
}

TEST_F(DiseaseListEditor, aSaveThatFailsIsReported)
{
    writeList(QStringLiteral("A.dsl"), {QStringLiteral("A")});
    TDiseaseListForm form(nullptr, fCommon);
    // Points the form at a folder that does not exist, so that opening the file for writing fails.
    form.currentFilename = fRoot.filePath(QStringLiteral("missing/A.dsl"));
    scriptedPresenter().answerMessage(mrOk);
    form.btnSaveClick();
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages.at(0).instruction,
              QStringLiteral("The disease list could not be saved."));
}

} // namespace
