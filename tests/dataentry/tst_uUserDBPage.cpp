/*
 * Drives the page that edits the user's own data tables and checks the outcome with SQL against
 * the fixture's user database. The usual path is showIndividual, which decides the buttons
 * offered, then chooseTable, which builds the controls for one table, then edits in those controls
 * and post, which writes them. Other tests reach the same writing step by a change of table, a
 * change of tab or the OK button of the data form. Message boxes and modal forms are answered by
 * scripted replies, which have to be set up before the call that opens them.
 */
#include "TUserDatabaseFixture.h"
#include "TRecordingWriter.h"
#include "dataentry/forms/uIndDataForm.h"
#include "dataentry/forms/uUserDBPage.h"
#include "TScriptedPresenter.h"
#include "foundation/uAttributes.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlTableModel>
#include <QTabWidget>

namespace {

// Gives a test a fresh page bound to the fixture's user database. The page gets a plain pointer
// from fUserDB.get(), so the fixture keeps ownership and the page has to go first.
class UserDBPage : public TUserDatabaseTest
{
protected:
    void SetUp() override
    {
        TUserDatabaseTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function. Without this check
        // the page would be built on a fixture that is only half set up.
        if (HasFatalFailure())
            return;
        fPage = std::make_unique<TUserDBPage>();
        fPage->setUserDatabase(fUserDB.get());
    }
    void TearDown() override
    {
        // The page goes before the base class tears down, so it does not outlive the database
        // whose pointer it was given.
        fPage.reset();
        TUserDatabaseTest::TearDown();
    }
    /** Shows individual 11 of family 7 and chooses the table captioned `caption`. */
    void showTable(const QString &caption, const QString &accessionNo = QStringLiteral("11"))
    {
        // The individual comes first because showing it decides which buttons carry a table. The
        // search asks isHidden and not isVisible: this page is never put on the screen, so
        // isVisible would be false for every button.
        fPage->showIndividual(accessionNo, 7, true);
        for (int i = 0; i < TUserDatabase::kMaxButtons; ++i)
            if (!fPage->button(i)->isHidden() && fPage->button(i)->text() == caption)
                return fPage->chooseTable(i);
        // FAIL returns from this helper only and the calling test runs on. That is one reason the
        // tests check a control for null before using it.
        FAIL() << "no button " << caption.toStdString();
    }
    // Finds a field's control by the field's own name. The cast gives null for a missing control
    // and also for one of another class, so a single null check proves both that the control
    // exists and that it has the expected type.
    template <typename W> W *control(const char *field)
    {
        return qobject_cast<W *>(fPage->fieldControl(QString::fromUtf8(field)));
    }
    QVariant stored(const QString &sql) { return scalar(userDB(), sql); }

    std::unique_ptr<TUserDBPage> fPage;
};

TEST_F(UserDBPage, anIndividualSavedInADatabaseFamilyGetsOneButtonPerDataTable)
{
    fPage->showIndividual(QStringLiteral("11"), 7, true);
    QStringList captions;
    for (int i = 0; i < TUserDatabase::kMaxButtons; ++i)
        if (!fPage->button(i)->isHidden())
            captions << fPage->button(i)->text();
    // The rule turns a name such as "Odd name-1" into "Odd  name -1": one blank goes in before the
    // blank that follows d, another before the minus that follows e. The 1 follows a minus, not a
    // small letter, and gets none.
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("Tumours"),
                           QStringLiteral("Findings"),
                           QStringLiteral("Odd  name -1")}))
        << "a blank before every character after a small letter that is not one itself";

    // Three reasons to offer no table: no accession number, one that is not a number, and an
    // individual not from the database. The buttons are showing from the call above, so the loop
    // also proves that they are hidden again.
    const struct
    {
        const char *accessionNo;
        bool fromDatabase;
    } hidden[] = {{"", true}, {"x", true}, {"11", false}};
    for (const auto &c : hidden) {
        fPage->showIndividual(QString::fromUtf8(c.accessionNo), 7, c.fromDatabase);
        for (int i = 0; i < TUserDatabase::kMaxButtons; ++i)
            EXPECT_TRUE(fPage->button(i)->isHidden()) << c.accessionNo << " button " << i;
    }
}

TEST_F(UserDBPage, controlsFollowTheDeclaredTypesAndLookupLists)
{
    showTable(QStringLiteral("Findings"));
    auto *colour = control<QComboBox>("Colour");
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->objectName(), QStringLiteral("DBLookupComboBoxColour"));
    EXPECT_EQ(colour->count(), 3);
    EXPECT_EQ(colour->itemText(0), QStringLiteral("Blue"));
    auto *grade = control<QComboBox>("Grade");
    ASSERT_NE(grade, nullptr);
    EXPECT_EQ(grade->objectName(), QStringLiteral("DBComboBoxGrade"));
    EXPECT_EQ(grade->count(), 2) << "the look-up table's hidden values are not offered";
    auto *notes = control<QPlainTextEdit>("Notes");
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->height(), 92);
    auto *seen = control<QCheckBox>("Seen");
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->text(), QStringLiteral("Yes/No"));
    EXPECT_FALSE(seen->isChecked());
    auto *visit = control<QDateEdit>("Visit");
    ASSERT_NE(visit, nullptr);
    // The order the box takes its date in stands beside it, inside the box's column.
    auto *order = fPage->panel()->findChild<QLabel *>(QStringLiteral("DBDateEditVisitOrderLbl"));
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->text(), QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(visit->displayFormat(), QStringLiteral("dd/MM/yyyy"));
    // The date box is narrower than other controls to make room for the label. The Colour box
    // supplies the full control width here, and date box and label together must not pass it.
    EXPECT_GT(order->geometry().left(), visit->geometry().right());
    EXPECT_LE(order->geometry().right(), visit->x() + colour->width());
    EXPECT_NE(control<QLineEdit>("BodyWeight"), nullptr);
    // This field belongs to the table but gets no control, so the lookup returns null. The two key
    // fields do get controls, but disabled ones, since they tie the record to its individual and
    // family.
    EXPECT_EQ(fPage->fieldControl(QStringLiteral("s_Secret")), nullptr);
    EXPECT_FALSE(fPage->fieldControl(QStringLiteral("AccessionNo"))->isEnabled());
    EXPECT_FALSE(fPage->fieldControl(QStringLiteral("PedigreeID"))->isEnabled());
    auto *title = fPage->panel()->findChild<QLabel *>(QStringLiteral("TableTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Data for table: Findings"));
    EXPECT_EQ(title->pos(), QPoint(87, 8));
}

TEST_F(UserDBPage, fieldsFillTheFirstColumnThenSwitchOnceCountingHiddenFields)
{
    showTable(QStringLiteral("Findings"));
    // Eight shown fields of nine: the switch follows field 3 (Notes, a memo 92 high).
    const struct
    {
        const char *field;
        int left;
        int top;
    } cases[] = {{"AccessionNo", 172, 40},
                 {"PedigreeID", 172, 64},
                 {"Colour", 172, 88},
                 {"Notes", 172, 112},
                 {"BodyWeight", 540, 40},
                 {"Seen", 540, 64},
                 {"Visit", 540, 88},
                 {"Grade", 540, 112}};
    // Rows step by 24 from 40, giving 40, 64, 88 and 112, and the second column starts again at
    // 40. Notes is the last field of the first column, so its height of 92 pushes no other control
    // down.
    for (const auto &c : cases) {
        QWidget *widget = fPage->fieldControl(QString::fromUtf8(c.field));
        ASSERT_NE(widget, nullptr) << c.field;
        EXPECT_EQ(widget->pos(), QPoint(c.left, c.top)) << c.field;
        auto *label = fPage->panel()->findChild<QLabel *>(QStringLiteral("Label")
                                                          + QString::fromUtf8(c.field));
        ASSERT_NE(label, nullptr) << c.field;
        // A label starts 160 to the left of its control in both columns: 172 - 12 and 540 - 380.
        EXPECT_EQ(label->x(), c.left == 172 ? 12 : 380) << c.field;
    }
    EXPECT_EQ(fPage->panel()->findChild<QLabel *>(QStringLiteral("LabelBodyWeight"))->text(),
              QStringLiteral("Body Weight"));
}

TEST_F(UserDBPage, oddFieldNamesGiveComponentNamesOfLettersDigitsAndUnderscores)
{
    showTable(QStringLiteral("Odd  name -1"));
    QWidget *blood = fPage->fieldControl(QStringLiteral("Blood group"));
    ASSERT_NE(blood, nullptr);
    EXPECT_EQ(blood->objectName(), QStringLiteral("DBEditBlood_group"));
    // Only unaccented letters count as letters here, so ö, ß and the slash each become one
    // underscore and "Größe/2" gives "Gr__e_2". The lookup by field name above still takes the
    // real name with its blank.
    EXPECT_EQ(TUserDBPage::componentName(QStringLiteral("DBEdit"), QStringLiteral("Größe/2")),
              QStringLiteral("DBEditGr__e_2"));
}

TEST_F(UserDBPage, aNewRecordGetsItsKeysAndIsWrittenOnlyWhenSomethingWasEntered)
{
    showTable(QStringLiteral("Findings"));
    EXPECT_EQ(control<QLineEdit>("AccessionNo")->text(), QStringLiteral("11"));
    EXPECT_EQ(control<QLineEdit>("PedigreeID")->text(), QStringLiteral("7"));
    EXPECT_EQ(control<QLineEdit>("BodyWeight")->text(), QString()) << "no value shows blank, not 0";
    // The keys were filled in by the page, not by the user, so they do not count as an entry.
    // Posting still succeeds, because having nothing to write is not an error.
    EXPECT_TRUE(fPage->post());
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM Findings")).toInt(), 0)
        << "an untouched new record is not written";

    control<QLineEdit>("BodyWeight")->setText(QStringLiteral("70.5"));
    // Item 0 shows "Blue", but the value stored below is 2: the box writes the key from the
    // look-up list, not the caption or the position.
    control<QComboBox>("Colour")->setCurrentIndex(0);
    EXPECT_TRUE(fPage->post());
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM Findings")).toInt(), 1);
    // Joining with || gives NULL as soon as one part is NULL, so this comparison also proves that
    // all five columns hold a value. Seen was not touched either, yet it is stored as 0, unlike
    // Notes and Visit below.
    EXPECT_EQ(stored(QStringLiteral("SELECT AccessionNo || '/' || PedigreeID || '/' || Colour || "
                                    "'/' || BodyWeight || '/' || Seen FROM Findings"))
                  .toString(),
              QStringLiteral("11/7/2/70.5/0"));
    EXPECT_TRUE(
        stored(QStringLiteral("SELECT Notes IS NULL AND Visit IS NULL FROM Findings")).toBool())
        << "untouched fields stay NULL";
}

TEST_F(UserDBPage, editsArePostedOnAChangeOfTableOnLeavingThePageAndUpdateTheRecord)
{
    // Both rows have the same accession number and differ only in the family. An update that
    // looked for the accession number alone would change the second row too.
    exec(QStringLiteral("INSERT INTO Findings (AccessionNo, PedigreeID, Notes, Visit) VALUES "
                        "(11, 7, 'old', '2020-05-06'), (11, 8, 'other family', NULL)"),
         userDB());
    QTabWidget tabs;
    // This test makes its own page because addTab hands ownership to the tab widget. Using fPage
    // here would leave two owners deleting the same object.
    auto *page = new TUserDBPage;
    page->setUserDatabase(fUserDB.get());
    tabs.addTab(page, QStringLiteral("User DB info"));
    tabs.addTab(new QWidget, QStringLiteral("Markers"));
    // The tab widget has to be shown, because a change of tab hides and shows a page only inside a
    // visible parent.
    tabs.show();
    page->showIndividual(QStringLiteral("11"), 7, true);
    page->chooseTable(1);
    auto *notes = qobject_cast<QPlainTextEdit *>(page->fieldControl(QStringLiteral("Notes")));
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->toPlainText(), QStringLiteral("old"));
    auto *visit = qobject_cast<QDateEdit *>(page->fieldControl(QStringLiteral("Visit")));
    ASSERT_NE(visit, nullptr);
    EXPECT_EQ(visit->date(), QDate(2020, 5, 6));

    notes->setPlainText(QStringLiteral("changed"));
    // No call to post here: choosing another table has to write the pending edit by itself.
    page->chooseTable(0);
    EXPECT_EQ(stored(QStringLiteral("SELECT Notes FROM Findings WHERE PedigreeID = 7")).toString(),
              QStringLiteral("changed"));
    EXPECT_EQ(stored(QStringLiteral("SELECT Notes FROM Findings WHERE PedigreeID = 8")).toString(),
              QStringLiteral("other family"));

    page->chooseTable(1);
    // The control is looked up again after the change of table instead of using the pointer taken
    // before it.
    visit = qobject_cast<QDateEdit *>(page->fieldControl(QStringLiteral("Visit")));
    visit->setDate(QDate(2021, 1, 2));
    tabs.setCurrentIndex(1);
    EXPECT_EQ(stored(QStringLiteral("SELECT Visit FROM Findings WHERE PedigreeID = 7")).toString(),
              QStringLiteral("2021-01-02"));
    // Still two rows, so both edits updated the record and neither added one.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM Findings")).toInt(), 2);

    // Shown again, the page shows the table last chosen.
    tabs.setCurrentIndex(0);
    ASSERT_NE(page->fieldControl(QStringLiteral("Notes")), nullptr);
    EXPECT_EQ(page->currentTable(), fUserDB->buttonTables().value(1));
}

TEST_F(UserDBPage, anEmptyDateIsShownBlankAndStaysNull)
{
    exec(
        QStringLiteral("INSERT INTO Findings (AccessionNo, PedigreeID, Notes) VALUES (11, 7, 'n')"),
        userDB());
    showTable(QStringLiteral("Findings"));
    auto *visit = control<QDateEdit>("Visit");
    ASSERT_NE(visit, nullptr);
    // A QDateEdit always holds some valid date, so an empty value can only be told from its text.
    // Trimming accepts a text of blanks as well as an empty one.
    EXPECT_TRUE(visit->text().trimmed().isEmpty());
    control<QPlainTextEdit>("Notes")->setPlainText(QStringLiteral("m"));
    EXPECT_TRUE(fPage->post());
    // Posting the change to Notes must not carry along the date that the blank box holds
    // internally.
    EXPECT_TRUE(stored(QStringLiteral("SELECT Visit IS NULL FROM Findings")).toBool());
}

TEST_F(UserDBPage, clearingThePanelDropsUnpostedEdits)
{
    exec(
        QStringLiteral("INSERT INTO Findings (AccessionNo, PedigreeID, Notes) VALUES (11, 7, 'n')"),
        userDB());
    showTable(QStringLiteral("Findings"));
    control<QPlainTextEdit>("Notes")->setPlainText(QStringLiteral("cancelled"));
    fPage->clearPanel();
    EXPECT_EQ(fPage->fieldControl(QStringLiteral("Notes")), nullptr);
    // With the panel cleared there is nothing left to write, so post reports success and the row
    // keeps its old text.
    EXPECT_TRUE(fPage->post());
    EXPECT_EQ(stored(QStringLiteral("SELECT Notes FROM Findings")).toString(), QStringLiteral("n"));
}

TEST_F(UserDBPage, deleteRecordAsksAndDeletesOnlyOnYes)
{
    // The second individual's row shows that a deletion reaches only the record on display.
    exec(QStringLiteral("INSERT INTO Findings (AccessionNo, PedigreeID) VALUES (11, 7), (12, 7)"),
         userDB());
    showTable(QStringLiteral("Findings"));
    auto *remove = fPage->panel()->findChild<QAction *>(QStringLiteral("DeleteRecordAction"));
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->text(), QStringLiteral("Delete record"));

    ui().reset();
    // The answer is set before the trigger, because the question is asked and answered while
    // trigger is still running.
    ui().answerMessage(mrNo);
    remove->trigger();
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].title, QStringLiteral("Deleting record"));
    EXPECT_EQ(ui().messages[0].instruction,
              QStringLiteral("Delete this record of table Findings?"));
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM Findings")).toInt(), 2);

    ui().answerMessage(mrYes);
    remove->trigger();
    EXPECT_EQ(
        stored(QStringLiteral("SELECT COUNT(*) FROM Findings WHERE AccessionNo = 11")).toInt(), 0);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM Findings")).toInt(), 1);
    EXPECT_EQ(fPage->fieldControl(QStringLiteral("Notes")), nullptr) << "the panel is cleared";
}

TEST_F(UserDBPage, readOnlyControlsWriteInsertAndDeleteNothing)
{
    exec(QStringLiteral("INSERT INTO Findings (AccessionNo, PedigreeID, Notes, Seen) VALUES "
                        "(11, 7, 'n', 1)"),
         userDB());
    // Set before the table is chosen, so the controls are built for a reading user.
    fPage->setReadOnly(true);
    showTable(QStringLiteral("Findings"));
    auto *notes = control<QPlainTextEdit>("Notes");
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(notes->isReadOnly());
    EXPECT_TRUE(control<QLineEdit>("BodyWeight")->isReadOnly());
    EXPECT_FALSE(control<QCheckBox>("Seen")->isEnabled());
    EXPECT_TRUE(control<QCheckBox>("Seen")->isChecked());
    EXPECT_FALSE(control<QComboBox>("Colour")->isEnabled());
    // Read-only stops typing but not setPlainText, so the control really does hold a changed text.
    // The test therefore shows that post itself refuses to write, and that it still returns true.
    notes->setPlainText(QStringLiteral("changed"));
    EXPECT_TRUE(fPage->post());
    EXPECT_EQ(stored(QStringLiteral("SELECT Notes FROM Findings")).toString(), QStringLiteral("n"));

    ui().reset();
    fPage->panel()->findChild<QAction *>(QStringLiteral("DeleteRecordAction"))->trigger();
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM Findings")).toInt(), 1);

    // Individual 12 has no row in Findings. A user who may write would be given a new record with
    // its keys filled in, as an earlier test shows.
    showTable(QStringLiteral("Findings"), QStringLiteral("12"));
    EXPECT_EQ(fPage->model()->rowCount(), 0) << "no new record for a reading user";
    EXPECT_TRUE(fPage->post());
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM Findings")).toInt(), 1);
}

TEST_F(UserDBPage, aRefusedPostGoesToTheDatabaseErrorReport)
{
    // The table is created after the page got its database and still has a button once the
    // individual is shown. Its CHECK makes the database refuse the 50 entered below.
    exec(QStringLiteral("CREATE TABLE Scores (AccessionNo INTEGER, PedigreeID INTEGER, Score "
                        "INTEGER CHECK (Score < 10))"),
         userDB());
    showTable(QStringLiteral("Scores"));
    control<QLineEdit>("Score")->setText(QStringLiteral("50"));
    ui().reset();
    ui().answerMessage(mrOk);
    EXPECT_FALSE(fPage->post());
    EXPECT_FALSE(ui().messages.empty());
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM Scores")).toInt(), 0);
}

// One call of convertedText: the text in the box, the key pressed with it, and the text expected
// back.
struct TConversionCase
{
    const char *text;
    int key;
    const char *expected;
};

TEST(UserDBPageKeys, conversionKeysWriteTwoDecimalsWithAPointInEveryLocale)
{
    // A default-constructed QLocale copies the current default, which is put back at the end.
    // German writes a decimal comma, so a conversion that followed the locale would give "79,83".
    const QLocale former;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The digits after the point are a count of the smaller unit, not a fraction. With K, 12.8 is
    // 12 x 14 + 8 = 176 pounds, or 79.83 kg. With M, 5.10 is 5 x 12 + 10 = 70 inches, or 1.78 m,
    // with a blank in front to make five characters. Another key, a word, a second point, a minus
    // sign or a comma leaves the text as it was.
    const TConversionCase cases[] = {
        {"12.8", Qt::Key_K, "79.83"},
        {"12", Qt::Key_K, "76.20"},
        {"5.10", Qt::Key_M, " 1.78"},
        {"6", Qt::Key_M, " 1.83"},
        {"5.10", Qt::Key_C, "5.10"},
        {"abc", Qt::Key_K, "abc"},
        {"1.2.3", Qt::Key_K, "1.2.3"},
        {"-1.2", Qt::Key_M, "-1.2"},
        {"1,5", Qt::Key_K, "1,5"},
    };
    for (const TConversionCase &c : cases)
        EXPECT_EQ(TUserDBPage::convertedText(QString::fromUtf8(c.text), c.key),
                  QString::fromUtf8(c.expected))
            << c.text;
    QLocale::setDefault(former);
}

TEST_F(UserDBPage, ctrlKOnANumberFieldConvertsItsText)
{
    showTable(QStringLiteral("Findings"));
    auto *weight = control<QLineEdit>("BodyWeight");
    ASSERT_NE(weight, nullptr);
    weight->setText(QStringLiteral("12.8"));
    // Sends the key's release, not its press, straight to the box. sendEvent returns after the
    // event is handled, so the text can be read at once.
    const auto release = [weight](int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(weight, &event);
    };
    release(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(weight->text(), QStringLiteral("12.8")) << "only with Ctrl alone";
    release(Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(weight->text(), QStringLiteral("79.83"));
    auto *grade = control<QComboBox>("Grade");
    ASSERT_NE(grade, nullptr);
}

// The data form holds the page on its tab "User DB info": the individual's stored id and the
// family's reach it when the form shows, OK posts what was typed and Cancel drops it.
TEST_F(UserDBPage, theDataFormShowsThePageForItsIndividualAndPostsAtOKOnly)
{
    settings().setCurrentDBPedigreeID(7);
    TRecordingWriter writer;
    TPedigree pedigree;
    TSymbol *man = pedigree.addSymbol();
    man->setSex(male);
    man->setDBID(PedigreeDB, QStringLiteral("11"));
    QWidget owner;
    TIndDataForm form(&owner);
    form.basePedigree = &pedigree;
    form.setIsFromDatabase(true);
    auto *page = form.findChild<TUserDBPage *>();
    ASSERT_NE(page, nullptr);
    page->setUserDatabase(fUserDB.get());

    // Opens the form, types a weight and presses the named button. The steps are handed over
    // before the form is opened, because showIndividualDataForm does not return until the form is
    // closed. The inner function returns a value, so it can only use EXPECT and has to leave by
    // itself when the table is missing.
    const auto typeAWeight = [&](const QString &weight, const char *button) {
        scriptedPresenter().answerModal([&](QDialog &) {
            int findings = -1;
            for (int i = 0; i < TUserDatabase::kMaxButtons; ++i)
                if (!page->button(i)->isHidden() && page->button(i)->text() == "Findings")
                    findings = i;
            EXPECT_GE(findings, 0) << "the individual's tables are offered";
            if (findings < 0)
                return int(mrCancel);
            page->chooseTable(findings);
            auto *box = qobject_cast<QLineEdit *>(page->fieldControl(QStringLiteral("BodyWeight")));
            EXPECT_NE(box, nullptr);
            if (box)
                box->setText(weight);
            form.findChild<QPushButton *>(QLatin1String(button))->click();
            return form.result();
        });
        form.showIndividualDataForm(*man, 5, false);
    };
    // Cancel comes first and OK second on the same form. The single row expected at the end has
    // 70.5, so the cancelled 60 did not survive into the second showing.
    typeAWeight(QStringLiteral("60"), "CancelBtn");
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM Findings")).toInt(), 0);
    typeAWeight(QStringLiteral("70.5"), "OKBtn");
    EXPECT_EQ(stored(QStringLiteral("SELECT AccessionNo || '/' || PedigreeID || '/' || BodyWeight "
                                    "FROM Findings"))
                  .toString(),
              QStringLiteral("11/7/70.5"));
}

} // namespace
