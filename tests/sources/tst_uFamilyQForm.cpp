/*
 * Drives the family questionnaire through its own widgets, from the consultand's boxes and the
 * grid to the record form that walks the rows and the finished drawing. One fixture shows the form
 * on an empty pedigree with private settings and a fixed date; the other shows it over a Rezuz
 * database and reads what was filled in. Answers to messages and modal dialogs are queued before
 * the action that needs them. The record form moves on through queued events, so the tests let
 * these run between a click and the checks that follow.
 */
#include "TPrivateSettings.h"
#include "TRezuzSourceTest.h"
#include "TScriptedPresenter.h"
#include "admin/uDiseaseListFile.h"
#include "admin/uUserDetails.h"
#include "foundation/uClock.h"
#include "foundation/uFolders.h"
#include "foundation/uRezuzDate.h"
#include "foundation/uScopedInstance.h"
#include "foundation/uUserRow.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "sources/forms/uFamilyQForm.h"
#include "sources/forms/uQuestionnaireRecord.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QTableWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Finds a widget by its object name. A name that is not found records a failure with that name,
// and the caller still gets the null pointer.
template <typename W> W *child(QWidget &form, const char *name)
{
    W *found = form.findChild<W *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

void setText(QWidget &form, const char *name, const QString &text)
{
    // Uses findChild directly because a missing line edit is a normal answer here: it means that
    // the box is a combo box. Going through child() would record a failure.
    if (auto *edit = form.findChild<QLineEdit *>(QLatin1String(name)))
        edit->setText(text);
    else
        child<QComboBox>(form, name)->setCurrentText(text);
}

void click(QWidget &form, const char *name)
{
    // Qt ignores click() on a disabled button, so a button wrongly disabled shows up in the checks
    // after the click and not here.
    child<QPushButton>(form, name)->click();
}

/** Lets the queued record steps run. */
void settle()
{
    // A step may post further events while it runs; the later passes give them their turn.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

/** The questionnaire on a new pedigree, with the settings and data folders of its own. */
class FamilyQForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ui().reset();
        Manifestations().clearAll();
        pedigree.setPedigreeNumber(QStringLiteral("77"));
        writeList(QStringLiteral("default.dsl"),
                  {QStringLiteral("No cancer"), QStringLiteral("Breast cancer")});
        // The default list is named by its full path, while a user's list is a bare file name in
        // the common data folder.
        setDefaultDiseaseList(
            QDir(folders::commonDataFolder()).filePath(QStringLiteral("default.dsl")));
        // With no list of the user's own, the form starts from the default list.
        useDiseaseList(QString());
        // The form gets its pedigree before FormShow, and the default list above is already on
        // disk by then.
        form.basePedigree = &pedigree;
        form.FormShow();
    }
    void TearDown() override
    {
        // A test may end with the record form still open, as the first one does on row 4.
        form.recordForm().hide();
        // The default list, the logged-on user and the manifestations are shared by the whole
        // program, so they are emptied again for the tests that follow.
        setDefaultDiseaseList(QString());
        UserDetails().fillFromLogOn(TUserRow{});
        Manifestations().clearAll();
        // Fails when a scripted answer was not used, that is, when an expected message or dialog
        // did not appear.
        EXPECT_EQ(ui().pending(), 0u);
    }
    static TScriptedPresenter &ui() { return scriptedPresenter(); }
    /** Logs a user on whose own disease list is `name`. */
    static void useDiseaseList(const QString &name)
    {
        TUserRow row;
        row.userID = QStringLiteral("tester");
        row.diseaseList = name;
        UserDetails().fillFromLogOn(row);
    }
    static void writeList(const QString &name, const QStringList &lines)
    {
        // A failed ASSERT leaves this helper only; the calling test runs on with the failure
        // recorded.
        ASSERT_TRUE(QDir().mkpath(folders::commonDataFolder()));
        TDiseaseList list = TDiseaseList::fromLines(lines);
        ASSERT_TRUE(list.write(QDir(folders::commonDataFolder()).filePath(name)));
    }

    /** Sets the consultand and counts, then lays the grid out (the record form as `detail`). */
    static void setUp(QWidget &dialog, int daughters, bool detail)
    {
        setText(dialog, "SurnameEB", QStringLiteral("Smith"));
        setText(dialog, "FirstNamesEB", QStringLiteral("Ann"));
        setText(dialog, "SexCB", QStringLiteral("Female"));
        // With one daughter and the other counts untouched, the grid has nine people: the
        // consultand in row 1, the mother in 3, her parents in 5 and 6, and the partner in 9.
        child<QSpinBox>(dialog, "NDauEB")->setValue(daughters);
        // Ticked before the set-up click, because that click decides whether the record form opens
        // by itself.
        child<QCheckBox>(dialog, "DetailCB")->setChecked(detail);
        click(dialog, "SetupBtn");
        settle();
    }
    TQuestionnaireRecordForm &record() { return form.recordForm(); }
    QString shownRelationship() { return child<QLabel>(record(), "RelationshipLabel")->text(); }

    // Members are destroyed in reverse order, so the form, declared last, goes while its pedigree,
    // the clock and the settings still exist. A new member that the form uses belongs above it.
    TPrivateSettings settings;
    TScopedInstance<TSettingsFiles> filesInPlace{*settings.files};
    TDateFormatGuard format{QStringLiteral("DD/MM/YYYY"), QLatin1Char('/')};
    // Ages of living people are counted up to this day, so the expected ages hold whenever the
    // tests run.
    TFixedClock clock{QDate(2026, 6, 1)};
    TPedigree pedigree;
    TFamilyQForm form{nullptr, false};
};

} // namespace

TEST_F(FamilyQForm, theRecordFormStepsOnOKAndCancelAndStaysOnAWrongDate)
{
    // With details on, the set-up opens the record form on row 1, already holding the consultand's
    // surname.
    setUp(form, 1, true);
    ASSERT_TRUE(record().isVisible());
    EXPECT_EQ(record().currentRow(), 1);
    EXPECT_EQ(shownRelationship(), QStringLiteral("Consultand"));
    EXPECT_EQ(child<QComboBox>(record(), "SurnameCB")->currentText(), QStringLiteral("Smith"));

    // Typed in lower case and expected back as "Anna". The year alone is accepted and stored as
    // "?/?/1960", with day and month marked as the uncertain parts.
    setText(record(), "FirstEB", QStringLiteral("anna"));
    setText(record(), "DOBEB", QStringLiteral("1960"));
    click(record(), "OKBtn");
    settle();
    EXPECT_EQ(form.grid().cell(1, qcFirstNames), QStringLiteral("Anna"));
    EXPECT_EQ(form.grid().cell(1, qcBirth), QStringLiteral("?/?/1960"));
    // The extra brackets keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(form.grid().certaintiesOf(1).first, (TDateCertainties{dcDay, dcMonth}));
    EXPECT_EQ(record().currentRow(), 2);

    // Cancel leaves the row as it was and goes on.
    setText(record(), "FirstEB", QStringLiteral("Zed"));
    click(record(), "CancelBtn");
    settle();
    EXPECT_EQ(form.grid().cell(2, qcFirstNames), QString());
    EXPECT_EQ(record().currentRow(), 3);
    EXPECT_EQ(shownRelationship(), QStringLiteral("Mother"));

    // A wrong date keeps the form and its typing on the row.
    ui().answerMessage(mrCancel); // the date check's own message
    // Answers are used in the order they are queued, so this one is for the "Closing form"
    // message, read below as messages[1].
    ui().answerMessage(mrOk);
    setText(record(), "FirstEB", QStringLiteral("Mary"));
    setText(record(), "DOBEB", QStringLiteral("31/02/1935"));
    click(record(), "OKBtn");
    settle();
    ASSERT_EQ(ui().messages.size(), 2u);
    EXPECT_EQ(ui().messages[1].title, QStringLiteral("Closing form"));
    EXPECT_EQ(ui().messages[1].instruction, QStringLiteral("Date of birth incorrect."));
    EXPECT_EQ(record().currentRow(), 3);
    EXPECT_TRUE(record().isVisible());
    // The first name was valid, yet it is not stored either: a wrong date holds back the whole
    // row.
    EXPECT_EQ(form.grid().cell(3, qcFirstNames), QString());
    EXPECT_EQ(child<QLineEdit>(record(), "FirstEB")->text(), QStringLiteral("Mary"));

    // Only the date is typed again. "Mary" reaches the grid from what the form kept.
    setText(record(), "DOBEB", QStringLiteral("28/02/1935"));
    click(record(), "OKBtn");
    settle();
    EXPECT_EQ(form.grid().cell(3, qcFirstNames), QStringLiteral("Mary"));
    EXPECT_EQ(form.grid().cell(3, qcBirth), QStringLiteral("28/02/1935"));
    EXPECT_EQ(record().currentRow(), 4);
}

TEST_F(FamilyQForm, aDoubleClickOpensMidGridAndTheMothersSideKeepsItsSurnameToTheLastRow)
{
    // One daughter: Mother's mother is row 5, Mother's father 6, the partner the last, row 9.
    setUp(form, 1, false);
    EXPECT_FALSE(record().isVisible());
    // Opens the record form on the given row even though the details box is not ticked.
    form.FamilyGridDblClick(5);
    settle();
    EXPECT_TRUE(form.clickedOnGrid);
    EXPECT_EQ(shownRelationship(), QStringLiteral("Mother's mother"));
    setText(record(), "FirstEB", QStringLiteral("Edith"));
    // The surname is stored with a capital, kept as that of the mother's side and offered on the
    // next row, the mother's father.
    setText(record(), "SurnameCB", QStringLiteral("brown"));
    click(record(), "OKBtn");
    settle();
    EXPECT_EQ(form.grid().cell(5, qcSurname), QStringLiteral("Brown"));
    EXPECT_EQ(record().matSurname(), QStringLiteral("Brown"));
    EXPECT_EQ(shownRelationship(), QStringLiteral("Mother's father"));
    EXPECT_EQ(child<QComboBox>(record(), "SurnameCB")->currentText(), QStringLiteral("Brown"));
    // findText gives -1 for a missing entry, so this checks that the name joined the drop-down
    // list and is not just shown in the box.
    EXPECT_GE(child<QComboBox>(record(), "SurnameCB")->findText(QStringLiteral("Brown")), 0);

    // Row 9 is the last one, so OK has no row to move on to and the record form hides.
    form.FamilyGridDblClick(9);
    settle();
    EXPECT_EQ(shownRelationship(), QStringLiteral("partner"));
    setText(record(), "FirstEB", QStringLiteral("Tom"));
    click(record(), "OKBtn");
    settle();
    EXPECT_EQ(form.grid().cell(9, qcFirstNames), QStringLiteral("Tom"));
    EXPECT_FALSE(record().isVisible());

    // A new set-up empties the surname list; the mother's side keeps its surname.
    click(form, "SetupBtn");
    settle();
    EXPECT_EQ(child<QComboBox>(record(), "SurnameCB")->count(), 0);
    EXPECT_EQ(record().matSurname(), QStringLiteral("Brown"));
}

TEST_F(FamilyQForm, generateDrawingAndCancelGiveTheModalResults)
{
    TWindowFamilyQuestionnaire questionnaire;
    // The function runs on the dialog that showFor opens, and what it returns is the modal result.
    // It has to be queued first, since showFor does not return until the dialog is answered.
    ui().answerModal([](QDialog &dialog) {
        // Works on the dialog passed in and not on the fixture's own form, which is why setUp is
        // static and takes the widget.
        setUp(dialog, 1, false);
        // A cell typed into the grid is drawn as typed.
        child<QTableWidget>(dialog, "FamilyGrid")
            ->item(1, qcFirstNames)
            ->setText(QStringLiteral("Beth"));
        click(dialog, "OKBtn");
        return dialog.result();
    });
    EXPECT_EQ(questionnaire.showFor(pedigree, 201), TFamilyQForm::kDrawn);
    // One symbol for each person of the grid; symbol 1 is the consultand of row 1.
    ASSERT_EQ(pedigree.numSymbols(), 9);
    EXPECT_EQ(pedigree.getSymbol(1)->FirstName(), QStringLiteral("Beth"));
    EXPECT_EQ(pedigree.getSymbol(1)->MumID(), 0);
    EXPECT_EQ(pedigree.name(), QStringLiteral("Smith"));
    // The default passed is true, so false can only come from a value that the dialog stored.
    EXPECT_FALSE(settings.files->userSettings().ReadBool(
        QStringLiteral("Questionnaire details"), QStringLiteral("Use form"), true));

    TPedigree second;
    ui().answerModal([](QDialog &dialog) {
        // The setting read back, a fresh grid, and Cancel.
        EXPECT_FALSE(child<QCheckBox>(dialog, "DetailCB")->isChecked());
        EXPECT_EQ(child<QTableWidget>(dialog, "FamilyGrid")->rowCount(), 1);
        // The refused close must leave the dialog open for the click on AbortBtn that follows,
        // which gives the cancelled result.
        dialog.close(); // refused: only Cancel or a drawing close the form
        click(dialog, "AbortBtn");
        return dialog.result();
    });
    EXPECT_EQ(questionnaire.showFor(second, 201), TFamilyQForm::kCancelled);
    EXPECT_EQ(second.numSymbols(), 0);
}

TEST_F(FamilyQForm, theDiseaseTreeComesFromTheUsersListElseTheDefault)
{
    // The leading tab puts "Colon cancer" under "Common"; the other two lines are top-level items.
    writeList(
        QStringLiteral("mine.dsl"),
        {QStringLiteral("Common"), QStringLiteral("\tColon cancer"), QStringLiteral("Melanoma")});
    const auto treeTexts = [this] {
        QStringList texts;
        QTreeWidget *tree = child<QTreeWidget>(record(), "CancerTreeView");
        // The iterator goes depth first, a parent before its children, so the texts come in file
        // order and do not show the nesting. The choices made further down do rely on it.
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            texts << (*it)->text(0);
        return texts;
    };
    const QStringList mine{
        QStringLiteral("Common"), QStringLiteral("Colon cancer"), QStringLiteral("Melanoma")};
    const QStringList fallback{QStringLiteral("No cancer"), QStringLiteral("Breast cancer")};
    // An absent file, a name with a path in it and an empty name all lead to the default list.
    const struct
    {
        QString userList;
        QStringList tree;
    } cases[] = {
        {QStringLiteral("mine.dsl"), mine},
        {QStringLiteral("absent.dsl"), fallback},
        {QStringLiteral("../mine.dsl"), fallback},
        {QString(), fallback},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.userList.toStdString());
        useDiseaseList(c.userList);
        record().loadDiseaseTree();
        EXPECT_EQ(treeTexts(), c.tree);
    }

    // Loaded again only when the user's list changes.
    useDiseaseList(QStringLiteral("mine.dsl"));
    record().loadDiseaseTree();
    // The file now has a single line, but the user's list still has the same name, so the tree
    // keeps its three old texts.
    writeList(QStringLiteral("mine.dsl"), {QStringLiteral("Sarcoma")});
    record().loadDiseaseTree();
    EXPECT_EQ(treeTexts(), mine);

    // Chosen diseases in the order chosen; "Common" empties the label.
    QTreeWidget *tree = child<QTreeWidget>(record(), "CancerTreeView");
    QLabel *label = child<QLabel>(record(), "CancerLabel");
    // Takes the index of a top-level item and of its child; -1 means the top-level item itself.
    // The Select flag adds to the selection, whereas a clearing one would drop the diseases chosen
    // before.
    const auto choose = [tree](int top, int sub) {
        QTreeWidgetItem *item = tree->topLevelItem(top);
        if (sub >= 0)
            item = item->child(sub);
        tree->setCurrentItem(item, 0, QItemSelectionModel::Select);
    };
    // "Melanoma" stands below "Colon cancer" in the tree but is chosen first, so it comes first in
    // the label.
    choose(1, -1);
    choose(0, 0);
    EXPECT_EQ(label->text(), QStringLiteral("Melanoma; Colon cancer"));
    choose(0, -1);
    EXPECT_EQ(label->text(), QString());

    // No default named (a new installation): the list shipped in the common data folder.
    setDefaultDiseaseList(QString());
    useDiseaseList(QString());
    writeList(QStringLiteral("RidozaRovoVudu.dsl"), {QStringLiteral("Glioma")});
    record().loadDiseaseTree();
    EXPECT_EQ(treeTexts(), QStringList{QStringLiteral("Glioma")});
    // Removed because the last check needs a folder without this list; otherwise it would be found
    // and no warning given.
    QFile::remove(QDir(folders::commonDataFolder()).filePath(QStringLiteral("RidozaRovoVudu.dsl")));

    // Neither list: a warning and an empty tree.
    useDiseaseList(QStringLiteral("absent.dsl"));
    // The user's list changes once more, from none to "absent.dsl", so the tree is loaded afresh
    // and ends up empty.
    ui().answerMessage(mrOk);
    record().loadDiseaseTree();
    // The message record was last emptied in SetUp, so a count of one also shows that the earlier
    // fallbacks gave no message.
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].instruction, QStringLiteral("There is no default disease list."));
    EXPECT_TRUE(treeTexts().isEmpty());
    EXPECT_EQ(record().diseaseList(), QString());
}

namespace {

/** The questionnaire with "/QSHIRE" over the Rezuz fixture, whose family 52 is registered. */
class FamilyQFormRezuz : public TRezuzSourceTest
{
protected:
    /** Shows the form for the number; the consultand's boxes. */
    QStringList show(const QString &number)
    {
        // A form of its own for each call, destroyed on return, so that lookUpOpen afterwards sees
        // what the form left behind.
        TFamilyQForm form(fModule.get(), true);
        TPedigree pedigree;
        // Set before FormShow, because the family is looked up by this number.
        pedigree.setPedigreeNumber(number);
        form.basePedigree = &pedigree;
        form.FormShow();
        QStringList boxes;
        // The case number comes first, so mid(1, 3) in the tests below picks surname, first names
        // and date of birth.
        for (const char *name : {"CaseNumEB", "SurnameEB", "FirstNamesEB", "DOBEB"})
            boxes << child<QLineEdit>(form, name)->text();
        boxes << child<QComboBox>(form, "SexCB")->currentText();
        return boxes;
    }
    static bool lookUpOpen()
    {
        // The false argument stops Qt from opening the connection just because it is asked for. A
        // connection already removed counts as not open too.
        return QSqlDatabase::database(QStringLiteral("QuestionnaireSMSDataConnection"), false)
            .isOpen();
    }
    TDateFormatGuard format{QStringLiteral("DD/MM/YYYY"), QLatin1Char('/')};
};

} // namespace

TEST_F(FamilyQFormRezuz, aRegisteredFamilyFillsTheConsultand)
{
    const QStringList boxes = show(QStringLiteral("52"));
    EXPECT_EQ(boxes,
              (QStringList{QStringLiteral("52"),
                           QStringLiteral("Jones"),
                           QStringLiteral("John"),
                           QStringLiteral("03/02/1940"),
                           QStringLiteral("M")}));
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_FALSE(lookUpOpen());
}

TEST_F(FamilyQFormRezuz, anUnregisteredFamilyOrAFailingDatabaseIsToldAndFillsNothing)
{
    ui().answerMessage(mrOk);
    EXPECT_EQ(show(QStringLiteral("99")).mid(1, 3), (QStringList{QString(), QString(), QString()}));
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].instruction,
              QStringLiteral("Pedigree not registered in Rezuz database."));
    EXPECT_FALSE(lookUpOpen());
    // Drops the message already checked, so that the second half starts with an empty record.
    ui().reset();

    {
        // The inner block ends the life of this handle before removeDatabase; Qt warns when a
        // connection is removed while a handle to it still exists.
        QSqlDatabase rezuz =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dropping"));
        rezuz.setDatabaseName(fDataFile);
        ASSERT_TRUE(rezuz.open());
        // The file stays readable but lacks a table, so the form meets a failing query and not a
        // missing family.
        exec(QStringLiteral("DROP TABLE PATIENT"), rezuz);
        rezuz.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("dropping"));
    // The number of messages for a failing database is not fixed here, so answers for up to four
    // are provided.
    answerUpTo(4, okToAll);
    EXPECT_EQ(show(QStringLiteral("52")).mid(1, 3), (QStringList{QString(), QString(), QString()}));
    const std::vector<TMessageRequest> shown = takeMessages();
    EXPECT_FALSE(shown.empty());
    // A failed query must not be reported as an unregistered family, which would hide the real
    // trouble from the user.
    for (const TMessageRequest &message : shown)
        EXPECT_NE(message.instruction,
                  QStringLiteral("Pedigree not registered in Rezuz database."));
    EXPECT_FALSE(lookUpOpen());
}

TEST_F(FamilyQForm, enteringTheAgeWorksItOutFromTheDates)
{
    // From 1/1/1960 to 1/1/2000 is 14,610 days, exactly 40 years of 365.25 days. Without a death
    // date the age runs to the fixed clock, so 1980 gives 46 in 2026, for a year alone as well.
    // Someone not alive and without a death date gets no age. Reversed dates give a message and
    // still an age, but a wrong date gives a message and none.
    const struct
    {
        const char *birth;
        const char *death;
        const char *alive;
        const char *age;
        const char *message; // the instruction shown, empty for none
    } cases[] = {
        {"1/1/1960", "1/1/2000", "Yes", "40", ""},
        // 3,652 days: not quite ten years of 365.25 days.
        {"1/1/2000", "1/1/1990", "No", "9", "Date of death before date of birth?"},
        {"1/1/1980", "", "Yes", "46", ""},
        {"1980", "", "Yes", "46", ""},
        {"1/1/1980", "", "No", "", ""},
        {"31/02/1980", "", "Yes", "", "Error in date \"31/02/1980\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.birth);
        ui().reset();
        // Queued only where a message is expected, and before AgeEBEnter, which shows it.
        if (*c.message != '\0')
            ui().answerMessage(mrOk);
        TQuestionnaireRowLoad row;
        row.relationship = QStringLiteral("Sister 1");
        row.values.birth = QString::fromLatin1(c.birth);
        row.values.death = QString::fromLatin1(c.death);
        row.values.alive = QString::fromLatin1(c.alive);
        record().setValues(row);
        // Called directly in place of moving the focus into the age box; the values must be set
        // before it.
        record().AgeEBEnter();
        EXPECT_EQ(child<QLineEdit>(record(), "AgeEB")->text(), QString::fromLatin1(c.age));
        ASSERT_EQ(ui().messages.size(), *c.message != '\0' ? 1u : 0u);
        if (*c.message != '\0') {
            EXPECT_EQ(ui().messages[0].instruction, QString::fromLatin1(c.message));
        }
    }
}
