/*
 * Runs the list of tests inside a scripted modal dialog on a fixture database and checks both the
 * questions it asks and what the Tests table holds afterwards. inList carries nearly all of it: it
 * builds the form, scripts the answers, lets the test act while the dialog is open and then
 * presses OK. Permissions are checked by watching the SQL statements, and one test goes on to the
 * result dialog to see a changed kind take effect there. Row counts rest on three starting tests,
 * two from the fixture and one added in SetUp.
 */
#include "TSQLiteSource.h"
#include "database/uBoundQueryModel.h"
#include "database/uDatabaseSchema.h"
#include "dataentry/forms/uTestAdministrationForm.h"
#include "dataentry/forms/uTestResultForm.h"

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>

// The list of tests on the fixture database: adding (with a name given or asked), the kind
// chosen in place, descriptions asked again, deleting only what no result uses, and a user who
// may not change the list.

namespace {

class TestList : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        // The base comes first: the insert below needs the database it prepares.
        TSQLiteSourceTest::SetUp();
        // Drops questions and answers left by an earlier test, since the tests index the recorded
        // ones from 0.
        ui().reset();
        // A test nobody has a result of, beside the fixture's two that are used.
        exec(QStringLiteral("INSERT INTO Tests (TestID, Name, TestKind, Description) VALUES "
                            "(703, 'Panel', 2, 'Gene panel')"));
    }

    /**
     * Shows the list and acts inside it, the answers to what it asks there scripted by
     * `answers`; the form's modal result.
     */
    int inList(const std::function<void(TTestAdministrationForm &)> &act,
               const std::function<void()> &answers = {},
               const QString &newTest = QString())
    {
        TTestAdministrationForm form(fModule->PedigreeDBConnection, nullptr);
        // Set before execute, which adds the named test on its own before `act` runs.
        form.NewTestID = newTest;
        // The form is captured by reference, which holds because it lives on this stack frame
        // until execute has returned. OK is pressed here, so `act` must leave the dialog open.
        ui().answerModal([&form, act](QDialog &) {
            act(form);
            form.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
            return form.result();
        });
        // What the form asks is answered while execute runs, so the answers have to be scripted
        // before it.
        if (answers)
            answers();
        return form.execute();
    }
    // Looks the row up by name at the moment of use, so a test does not depend on the order in
    // which the list shows its rows.
    static int rowOf(TTestAdministrationForm &form, const char *name)
    {
        return form.model()->findRow(QStringLiteral("Name"), QLatin1String(name));
    }
    // Reads one column straight from the table, past the form's model. The column name becomes
    // part of the statement's text, so it has to be a name from the schema.
    QVariant testField(const char *field, int testID)
    {
        return scalar(QStringLiteral("SELECT %1 FROM Tests WHERE TestID=%2")
                          .arg(QLatin1String(field))
                          .arg(testID));
    }
    // Makes the row current and sends Ctrl+Delete to the grid. sendEvent delivers the key before
    // it returns, so the outcome can be checked on the next line.
    static void ctrlDelete(TTestAdministrationForm &form, int row)
    {
        form.grid()->setCurrentIndex(form.model()->index(row, 2));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
        QCoreApplication::sendEvent(form.grid(), &press);
    }
};

} // namespace

// A name handed over in advance leaves a single question, the description, with the name as its
// suggested text.
TEST_F(TestList, aGivenNameAsksOnlyForTheDescription)
{
    ui().answerInput(QStringLiteral("Partner and localiser of BRCA2"));
    int shownRows = 0;
    EXPECT_EQ(inList([&](TTestAdministrationForm &form) { shownRows = form.model()->rowCount(); },
                     {},
                     QStringLiteral("PALB2")),
              int(QDialog::Accepted));
    ASSERT_EQ(ui().inputs.size(), 1u);
    EXPECT_EQ(ui().inputs[0].title, QStringLiteral("Description"));
    EXPECT_EQ(ui().inputs[0].instruction, QStringLiteral("Please enter a description of the test"));
    EXPECT_EQ(ui().inputs[0].initialText, QStringLiteral("PALB2"));
    // Counted inside the dialog: the three tests from SetUp and the new one, so the list already
    // shows it when it opens.
    EXPECT_EQ(shownRows, 4);
    // The test does not choose the new number, so it is found by name.
    const int id = scalar(QStringLiteral("SELECT TestID FROM Tests WHERE Name='PALB2'")).toInt();
    // Kind 1 and the two rates of 0.9 were never asked for; they are what a new test starts with.
    EXPECT_EQ(testField("TestKind", id).toInt(), 1);
    EXPECT_EQ(testField("Description", id).toString(),
              QStringLiteral("Partner and localiser of BRCA2"));
    EXPECT_DOUBLE_EQ(testField("Sensitivity", id).toDouble(), 0.9);
    EXPECT_DOUBLE_EQ(testField("Specificity", id).toDouble(), 0.9);
}

// Walks through the points where adding can stop. Only the last case gives both answers, and only
// it leaves a row.
TEST_F(TestList, addingAsksTheNameAndStopsOnCancel)
{
    struct Case
    {
        const char *name;
        // No value means the question was cancelled; an empty string means it was confirmed with
        // nothing typed. Both have to stop the adding.
        std::optional<QString> testName;
        std::optional<QString> description; // asked only after a name
        bool added;
    };
    const Case cases[] = {
        {"cancelled name", std::nullopt, std::nullopt, false},
        {"empty name", QString(), std::nullopt, false},
        {"cancelled description", QStringLiteral("CHEK2"), std::nullopt, false},
        {"added", QStringLiteral("O'Neill's test"), QStringLiteral("with an apostrophe"), true},
    };
    for (const Case &c : cases) {
        // Each case looks at inputs[0], so the questions of the case before have to go.
        ui().reset();
        inList(
            [](TTestAdministrationForm &form) {
                form.findChild<QPushButton *>(QStringLiteral("AddBtn"))->click();
            },
            [this, &c] {
                ui().answerInput(c.testName);
                // The description is scripted only where it will be asked; an unused answer would
                // remain pending and fail the check below.
                if (c.testName && !c.testName->isEmpty())
                    ui().answerInput(c.description);
            });
        EXPECT_EQ(ui().inputs[0].title, QStringLiteral("Test name")) << c.name;
        EXPECT_EQ(ui().inputs[0].instruction, QStringLiteral("Please input the test name"))
            << c.name;
        EXPECT_EQ(ui().pending(), 0u) << c.name;
    }
    // The cases share one database, so the total is taken once at the end: three tests at the
    // start plus the one added.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Tests")).toInt(), 4);
    // Inside the SQL text an apostrophe is written twice; the name looked for has single ones, so
    // it was stored as typed.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Description FROM Tests WHERE Name='O''Neill''s test'"))
                  .toString(),
              QStringLiteral("with an apostrophe"));
}

// Checks both the stored text and the number of UPDATE statements, because an unneeded write of
// the same text could not be seen in the table.
TEST_F(TestList, aDescriptionChangesOnlyWithANewAnswer)
{
    struct Case
    {
        const char *name;
        std::optional<QString> answer;
        const char *stored;
    };
    // The cases build on each other: the first two leave "Gene panel" in place, the third replaces
    // it, and the fourth empties what the third stored.
    const Case cases[] = {
        {"cancel keeps it", std::nullopt, "Gene panel"},
        {"the same answer writes nothing", QStringLiteral("Gene panel"), "Gene panel"},
        {"a new one is stored",
         QStringLiteral("Hereditary cancer panel"),
         "Hereditary cancer panel"},
        {"an empty answer empties it", QString(), ""},
    };
    for (const Case &c : cases) {
        ui().reset();
        int updates = 0;
        // Held in an optional so that the recording can be ended by hand, before the table is read
        // for the checks.
        std::optional<TFreshInstance<TStatementRecorder>> recording(
            std::in_place, [&updates](const QString &sql, const QVariantList &) {
                // The comparison adds 1 for a statement that changes the Tests table and 0 for any
                // other.
                updates += sql.startsWith(QLatin1String("UPDATE Tests"));
                return true;
            });
        inList([](TTestAdministrationForm &form) { form.editDescription(rowOf(form, "Panel")); },
               [this, &c] { ui().answerInput(c.answer); });
        recording.reset();
        ASSERT_EQ(ui().inputs.size(), 1u) << c.name;
        EXPECT_EQ(ui().inputs[0].instruction, QStringLiteral("Please enter the new description"));
        EXPECT_EQ(testField("Description", 703).toString(), QLatin1String(c.stored)) << c.name;
        // The two cases that write answer something other than "Gene panel", so one fixed
        // comparison is enough: the expected counts are 0, 0, 1 and 1.
        const bool changed = c.answer && *c.answer != QLatin1String("Gene panel");
        EXPECT_EQ(updates, changed ? 1 : 0) << c.name;
    }
}

// Works the grid's delegate by hand through the steps of an edit: create the editor, load it,
// choose, write back.
TEST_F(TestList, theKindIsChosenFromTheTestKinds)
{
    inList([](TTestAdministrationForm &form) {
        const QModelIndex kind = form.model()->index(rowOf(form, "Panel"), 1);
        QAbstractItemDelegate *delegate = form.grid()->itemDelegate();
        // The model holds the kind's number, 2, while the editor below shows its name,
        // "Screening".
        EXPECT_EQ(form.grid()->model()->data(kind).toInt(), 2);
        QWidget *editor = delegate->createEditor(form.grid()->viewport(), {}, kind);
        auto *list = qobject_cast<QComboBox *>(editor);
        ASSERT_TRUE(list);
        ASSERT_EQ(list->count(), 4);
        EXPECT_EQ(list->itemText(0), QStringLiteral("Mutation"));
        delegate->setEditorData(list, kind);
        EXPECT_EQ(list->currentText(), QStringLiteral("Screening"));
        // The first entry is "Mutation"; writing it back turns the stored 2 into the 1 checked at
        // the end.
        list->setCurrentIndex(0);
        delegate->setModelData(list, form.model(), kind);
        // Created by calling the delegate directly, so no view closes this editor and it is
        // deleted here.
        delete editor;
        // The description column is never edited in place.
        EXPECT_EQ(delegate->createEditor(form.grid()->viewport(), {}, form.model()->index(0, 3)),
                  nullptr);
    });
    EXPECT_EQ(testField("TestKind", 703).toInt(), 1);
}

// The list as it opens shows each test's whole name; the numbers' columns take only what they
// need, whatever the descriptions' lengths.
TEST_F(TestList, theNameColumnShowsWholeNames)
{
    // One short and one long name, so that a width suited to only one of them fails.
    exec(QStringLiteral("INSERT INTO Tests (TestID, Name, TestKind, Description) VALUES "
                        "(704, 'CA125', 2, 'Cancer antigen 125 in the blood serum'), "
                        "(705, 'BRCA1/BRCA2 full gene screen', 1, 'Both genes')"));
    inList([this](TTestAdministrationForm &form) {
        // Shown for real and given its pending events, so that the columns have their final widths
        // before they are measured.
        form.show();
        QCoreApplication::processEvents();
        const QTableView &grid = *form.grid();
        const auto namesWhole = [&](const char *when) {
            SCOPED_TRACE(when);
            for (int row = 0; row < form.model()->rowCount(); ++row) {
                const QModelIndex name = form.model()->index(row, 2);
                SCOPED_TRACE(name.data().toString().toStdString());
                // The hint is the width the cell asks for to show its text uncut. A wider column
                // is fine, a narrower one fails.
                EXPECT_GE(grid.columnWidth(2), grid.sizeHintForIndex(name).width());
            }
        };
        namesWhole("as the list opens");
        // A test added reads the list again.
        ui().answerInput(QStringLiteral("CHEK2 and PALB2 moderate-risk panel"));
        ui().answerInput(QStringLiteral("Two genes"));
        form.findChild<QPushButton *>(QStringLiteral("AddBtn"))->click();
        QCoreApplication::processEvents();
        namesWhole("after a test was added");
        // Hidden again before inList presses OK.
        form.hide();
    });
}

// On the kinds a new installation lists, a test is made numeric in the list, and the result
// dialog then takes its result as a number.
TEST_F(TestList, onANewInstallationsKindsATestIsMadeNumericAndTakesANumber)
{
    // The fixture's own kinds are replaced with the schema's seed rows, so the choices are those
    // of a fresh database.
    exec(QStringLiteral("DELETE FROM TestKinds"));
    for (const TSeedRow &row : seedRows(eSchemaDatabase::sdPedigree)) {
        // The seed covers other tables as well; only the rows for the kinds are wanted here.
        if (QLatin1String(row.table) != QLatin1String("TestKinds"))
            continue;
        QSqlQuery insert(pedigreeDB());
        // Every row gets its own statement, and its values are bound in the order in which the row
        // lists them.
        ASSERT_TRUE(insert.prepare(insertStatement(row)));
        for (const QVariant &value : row.values)
            insert.addBindValue(value);
        ASSERT_TRUE(insert.exec());
    }
    exec(QStringLiteral("INSERT INTO Tests (TestID, Name, TestKind, Description) VALUES "
                        "(704, 'CA125', 1, 'CA125 level')"));
    // Collected inside the dialog and compared after it closes, so the whole list is shown if it
    // differs.
    QStringList offered;
    inList([&offered](TTestAdministrationForm &form) {
        const QModelIndex kind = form.model()->index(rowOf(form, "CA125"), 1);
        QAbstractItemDelegate *delegate = form.grid()->itemDelegate();
        QWidget *editor = delegate->createEditor(form.grid()->viewport(), {}, kind);
        auto *list = qobject_cast<QComboBox *>(editor);
        ASSERT_TRUE(list);
        for (int i = 0; i < list->count(); ++i)
            offered << list->itemText(i);
        // Chosen by its text. Were it missing, findText would give -1 and nothing would be
        // selected; the comparison of the offered names below would tell why.
        list->setCurrentIndex(list->findText(QStringLiteral("Numeric value")));
        delegate->setModelData(list, form.model(), kind);
        delete editor;
    });
    EXPECT_EQ(offered,
              (QStringList{QStringLiteral("Positive or negative"),
                           QStringLiteral("Numeric value"),
                           QStringLiteral("Described outcome"),
                           QStringLiteral("Other positive or negative")}));
    // CA125 was inserted with kind 1, so the 2 comes from the choice made in the list.
    EXPECT_EQ(testField("TestKind", 704).toInt(), 2);

    // A second form on the same connection: it learns of the new kind only through the database.
    TTestResultForm result(fModule->PedigreeDBConnection, nullptr);
    result.NewRecord = true;
    ui().answerModal([](QDialog &dialog) {
        auto *tests = dialog.findChild<QComboBox *>(QStringLiteral("TestCB"));
        const int index = tests->findText(QStringLiteral("CA125"));
        EXPECT_GE(index, 0);
        tests->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is sent by hand.
        Q_EMIT tests->activated(index);
        // isVisibleTo tells whether the box would show if the dialog did, so the check works
        // without the dialog being on screen.
        EXPECT_FALSE(
            dialog.findChild<QCheckBox *>(QStringLiteral("PositiveCheck"))->isVisibleTo(&dialog));
        dialog.findChild<QLineEdit *>(QStringLiteral("ValueEdit"))->setText(QStringLiteral("35"));
        dialog.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
        return dialog.result();
    });
    EXPECT_EQ(result.execute(), int(QDialog::Accepted));
    EXPECT_EQ(result.Value, QStringLiteral("35"));
    // No message means that "35" was accepted as a number at OK.
    EXPECT_TRUE(ui().messages.empty());
}

// Presses Ctrl+Delete on a test that is in use and on one that is not. The first is only told
// about, the second is asked about and goes only on Yes.
TEST_F(TestList, onlyATestWithoutResultsIsDeleted)
{
    struct Case
    {
        const char *name;
        const char *test;
        int answer; // to the question; 0 when none is asked
        bool gone;
    };
    // The order matters: No has to come before Yes, because after Yes there is no Panel left to
    // ask about.
    const Case cases[] = {
        {"used by a result", "BRCA1 screen", 0, false},
        {"No keeps it", "Panel", mrNo, false},
        {"Yes deletes it", "Panel", mrYes, true},
    };
    for (const Case &c : cases) {
        ui().reset();
        // Starts at a count no list can have, so a callback that never ran could not pass for a
        // result.
        int rowsAfter = -1;
        inList(
            [&](TTestAdministrationForm &form) {
                ctrlDelete(form, rowOf(form, c.test));
                rowsAfter = form.model()->rowCount();
            },
            [this, &c] { ui().answerMessage(c.answer ? c.answer : int(mrOk)); });
        ASSERT_EQ(ui().messages.size(), 1u) << c.name;
        EXPECT_EQ(ui().messages[0].title, QStringLiteral("Test descriptions and types"));
        EXPECT_EQ(ui().messages[0].instruction,
                  c.answer ? QStringLiteral("Delete the test Panel?")
                           : QStringLiteral("This test has results of individuals and cannot "
                                            "be deleted."))
            << c.name;
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Tests WHERE Name='%1'")
                             .arg(QLatin1String(c.test)))
                      .toInt(),
                  c.gone ? 0 : 1)
            << c.name;
        // Taken right after the key press, with the dialog still open: the list drops from 3 rows
        // to 2 without being opened again.
        EXPECT_EQ(rowsAfter, c.gone ? 2 : 3) << c.name;
    }
}

// Tries every way of changing the list as two users who may not, and lets only SELECT statements
// pass.
TEST_F(TestList, permissionFourAndReadersChangeNothing)
{
    // Permission 4 beside the right to edit, and a user who may only read.
    for (const bool editor : {true, false}) {
        TUserRow row;
        row.userID = QStringLiteral("tester");
        // The first user has the right to edit and permission 4 together, which still makes the
        // list read-only; the second gets neither.
        if (editor) {
            row.permissions.include(TUserDetails::kEditor);
            row.permissions.include(int(up4));
        }
        UserDetails().fillFromLogOn(row);
        ui().reset();
        // Watches each statement from the opening of the form to its closing, so a write that
        // failed or changed nothing would be noticed too.
        std::optional<TFreshInstance<TStatementRecorder>> recording(
            std::in_place, [](const QString &sql, const QVariantList &) {
                EXPECT_TRUE(sql.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
                    << sql.toStdString();
                return true;
            });
        inList(
            [](TTestAdministrationForm &form) {
                EXPECT_TRUE(form.isReadOnly());
                EXPECT_FALSE(
                    form.findChild<QPushButton *>(QStringLiteral("AddBtn"))->isVisibleTo(&form));
                const QModelIndex kind = form.model()->index(0, 1);
                EXPECT_FALSE(form.model()->flags(kind).testFlag(Qt::ItemIsEditable));
                // Called directly, past the flags that keep a view from editing, so the model has
                // to refuse by itself.
                EXPECT_FALSE(form.model()->setData(kind, QStringLiteral("2")));
                form.editDescription(0);
                ctrlDelete(form, 0);
                form.addTest();
            },
            {},
            QStringLiteral("Ignored"));
        recording.reset();
        // Nothing was asked either, although a name for a new test was handed over. The value
        // printed on failure tells which of the two users it was.
        EXPECT_TRUE(ui().inputs.empty()) << editor;
        EXPECT_TRUE(ui().messages.empty()) << editor;
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Tests")).toInt(), 3);
}

// Removes a table the form needs and checks that execute tells the user and gives up before any
// dialog is shown.
TEST_F(TestList, tablesThatCannotBeReadCloseTheForm)
{
    exec(QStringLiteral("DROP TABLE TestKinds"));
    ui().answerMessage(mrOk);
    // Built here rather than through inList, whose scripted dialog would never be reached.
    TTestAdministrationForm form(fModule->PedigreeDBConnection, nullptr);
    EXPECT_EQ(form.execute(), int(QDialog::Rejected));
    // The refusal comes before the dialog: a message was shown but no modal was opened.
    EXPECT_TRUE(ui().modals.empty());
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].title, QStringLiteral("Test administration"));
    EXPECT_EQ(ui().messages[0].instruction,
              QStringLiteral("A table has been opened exclusively by another user!"));
    EXPECT_EQ(ui().messages[0].icon, int(tiError));
}
