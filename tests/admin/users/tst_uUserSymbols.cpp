/*
 * Checks the editor for rules that mark a column of a user table with a symbol or give it an
 * abbreviation. Both kinds live in one TSymFields list, which the fixture fills with one of each;
 * symbol rules show in Grid and abbreviations in AbbreviationsLB. The page in front decides which
 * kind New, Edit and Delete work on, so a test picks the page, queues the dialog's answer and then
 * calls the button. A column used by one kind is refused to the other, whatever the case of its
 * name.
 */
#include "TUserDatabaseFixture.h"
#include "admin/forms/uUserSymbols.h"
#include "admin/uSymFields.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kFindings = QStringLiteral("Findings");

// A missing control is reported by name, but the null pointer is still returned, because EXPECT
// does not stop the test.
template <typename T> T *control(QWidget &form, const char *name)
{
    T *found = form.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

QStringList itemsOf(QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Gives the key and symbol number of each rule in list order, so comparing two results shows
// whether a rule was added, removed, moved or given another symbol. A changed value or
// abbreviation is not looked at separately.
QStringList keys(const TSymFields &fields)
{
    QStringList found;
    for (int i = 0; i < fields.count(); ++i)
        found << fields.rule(i).key() + QLatin1Char('/')
                     + QString::number(int(fields.rule(i).Symbol));
    return found;
}

// The editor on the fixture user database (Findings: Colour, Notes, s_Secret, BodyWeight,
// Seen, Visit, Grade after the two keys), with one rule of each kind.
class UserSymbolsForms : public TUserDatabaseTest
{
protected:
    void SetUp() override
    {
        TUserDatabaseTest::SetUp();
        // A fatal failure in the base ends just the base's SetUp(); without this check the code
        // below could go on without a database.
        if (HasFatalFailure())
            return;
        ui().reset();
        // The symbol rule: BodyWeight above 80 gets ePlus, and the abbreviation stays empty.
        fFields.addRule(std::make_unique<TUserSymbols>(kFindings,
                                                       QStringLiteral("BodyWeight"),
                                                       QStringLiteral(">"),
                                                       QStringLiteral("d"),
                                                       QStringLiteral("80"),
                                                       ePlus,
                                                       QString()));
        // The abbreviation rule: no condition, clearSymbol in place of a symbol, and the text
        // `Gr`.
        fFields.addRule(std::make_unique<TUserSymbols>(kFindings,
                                                       QStringLiteral("Grade"),
                                                       QString(),
                                                       QString(),
                                                       QString(),
                                                       clearSymbol,
                                                       QStringLiteral("Gr")));
        // The form works on fFields itself and not on a copy, which is why the tests can read its
        // changes there.
        fForm = std::make_unique<TUserSymbolsForm>(nullptr, fFields, QStringList{kFindings});
        // A plain pointer; the fixture keeps ownership of the database.
        fForm->userDB = fUserDB.get();
    }
    void TearDown() override
    {
        // The form holds a pointer to the user database, so it goes before the base takes that
        // down.
        fForm.reset();
        TUserDatabaseTest::TearDown();
    }
    void showPage(const char *page)
    {
        auto *pages = control<QTabWidget>(*fForm, "PageControl");
        pages->setCurrentWidget(control<QWidget>(*fForm, page));
    }
    /** The dialog's answer: picks the table, then lets `fill` set the rest. */
    void answerDialog(const std::function<void(QDialog &)> &fill, int result = mrOk)
    {
        // The dialog opens later, at the button's click, so `fill` and `result` are captured by
        // value; references to these parameters would be dangling by then.
        ui().answerModal([fill, result](QDialog &dialog) {
            auto *table = dialog.findChild<QComboBox *>(QStringLiteral("TableCB"));
            table->setCurrentIndex(table->findText(kFindings));
            // Called by hand because an index that does not change sends no signal. It has to come
            // before `fill`, which sets a field of the chosen table.
            dynamic_cast<TUserRuleDialog &>(dialog).TableCBChange();
            fill(dialog);
            return result;
        });
    }
    // Types the name instead of picking it, which also allows names the list does not hold, such
    // as `Weight`.
    static void setField(QDialog &dialog, const char *field)
    {
        dialog.findChild<QComboBox *>(QStringLiteral("FieldCB"))
            ->setEditText(QString::fromUtf8(field));
    }

    TSymFields fFields;
    std::unique_ptr<TUserSymbolsForm> fForm;
};

TEST_F(UserSymbolsForms, opensOnTheAbbreviationsWithEachKindOfRuleOnItsPage)
{
    EXPECT_EQ(control<QTabWidget>(*fForm, "PageControl")->currentWidget()->objectName(),
              QStringLiteral("AbbreviationsPage"));
    auto *grid = control<QTableWidget>(*fForm, "Grid");
    ASSERT_EQ(grid->rowCount(), 1);
    QStringList cells;
    for (int column = 0; column < grid->columnCount(); ++column)
        cells << grid->item(0, column)->text();
    // The symbol appears as its number; the other cells repeat the rule as SetUp() gave it.
    EXPECT_EQ(cells,
              (QStringList{kFindings,
                           QStringLiteral("BodyWeight"),
                           QStringLiteral(">"),
                           QStringLiteral("d"),
                           QStringLiteral("80"),
                           QStringLiteral("6")}));
    auto *list = control<QTreeWidget>(*fForm, "AbbreviationsLB");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("Grade"));
    EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("Gr"));
}

TEST_F(UserSymbolsForms, newRulesAreAddedOnceAndAColumnInUseIsRefused)
{
    // A symbol rule from the definition dialog's choices.
    showPage("SymbolsPage");
    answerDialog([](QDialog &dialog) {
        EXPECT_EQ(itemsOf(dialog.findChild<QComboBox *>(QStringLiteral("FieldCB"))),
                  (QStringList{QStringLiteral("Colour"),
                               QStringLiteral("Notes"),
                               QStringLiteral("s_Secret"),
                               QStringLiteral("BodyWeight"),
                               QStringLiteral("Seen"),
                               QStringLiteral("Visit"),
                               QStringLiteral("Grade")}));
        setField(dialog, "Seen");
        // Index 1 stands for the condition `#` and index 3 for the type `t`, as the joined `#tyes`
        // below shows.
        dialog.findChild<QComboBox *>(QStringLiteral("ConditionCB"))->setCurrentIndex(1);
        dialog.findChild<QComboBox *>(QStringLiteral("typeCB"))->setCurrentIndex(3);
        dialog.findChild<QLineEdit *>(QStringLiteral("ValueEB"))->setText(QStringLiteral("yes"));
        dialog.findChild<QComboBox *>(QStringLiteral("SymbolCB"))->setCurrentIndex(int(eQuery));
    });
    fForm->NewBtnClick();
    const TUserSymbols *seen = fFields.isASymField(kFindings, QStringLiteral("Seen"));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->Condition + seen->TreatAs + seen->Value, QStringLiteral("#tyes"));
    EXPECT_EQ(seen->Symbol, eQuery);
    EXPECT_EQ(control<QTableWidget>(*fForm, "Grid")->rowCount(), 2);

    // The abbreviation dialog does not offer the columns that mark symbols.
    showPage("AbbreviationsPage");
    // BodyWeight and the new Seen are missing from the list, while Grade stays although it has an
    // abbreviation already.
    answerDialog([](QDialog &dialog) {
        EXPECT_EQ(itemsOf(dialog.findChild<QComboBox *>(QStringLiteral("FieldCB"))),
                  (QStringList{QStringLiteral("Colour"),
                               QStringLiteral("Notes"),
                               QStringLiteral("s_Secret"),
                               QStringLiteral("Visit"),
                               QStringLiteral("Grade")}));
        setField(dialog, "Notes");
        dialog.findChild<QLineEdit *>(QStringLiteral("AbbreviationEB"))
            ->setText(QStringLiteral("Nb"));
    });
    fForm->NewBtnClick();
    EXPECT_EQ(control<QTreeWidget>(*fForm, "AbbreviationsLB")->topLevelItemCount(), 2);
    ASSERT_TRUE(ui().messages.empty());

    // The first two rows give a used name in another case, which must still be recognised. The
    // last two must end silently: a cancelled dialog on a free column, and OK without a field
    // name.
    struct TCase
    {
        const char *page;
        const char *field; // typed, whatever the case
        int result;
        const char *title; // empty: nothing said
        const char *content;
    };
    const TCase cases[] = {
        {"AbbreviationsPage",
         "BODYWEIGHT",
         mrOk,
         "Adding a user abbreviation",
         "It may be used in the definition of a symbol."},
        {"SymbolsPage",
         "grade",
         mrOk,
         "Adding a user symbol",
         "It may be used in the definition of an abbreviation."},
        {"SymbolsPage", "Colour", mrCancel, "", ""},
        {"AbbreviationsPage", "", mrOk, "", ""},
    };
    // Taken after the two additions above, so each row is held against the same four rules.
    const QStringList before = keys(fFields);
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + c.field);
        ui().reset();
        showPage(c.page);
        const QByteArray field(c.field);
        answerDialog([field](QDialog &dialog) { setField(dialog, field.constData()); }, c.result);
        if (*c.title)
            ui().answerMessage(mrOk);
        fForm->NewBtnClick();
        EXPECT_EQ(keys(fFields), before);
        ASSERT_EQ(ui().messages.size(), *c.title ? 1u : 0u);
        if (*c.title) {
            EXPECT_EQ(ui().messages[0].title, QString::fromUtf8(c.title));
            EXPECT_EQ(ui().messages[0].instruction,
                      QStringLiteral("This field is in use already."));
            EXPECT_EQ(ui().messages[0].content, QString::fromUtf8(c.content));
        }
    }
}

TEST_F(UserSymbolsForms, editsShowTheRuleAndAreRefusedOnAnotherRulesColumn)
{
    showPage("SymbolsPage");
    auto *grid = control<QTableWidget>(*fForm, "Grid");
    // Nothing chosen: nothing is edited or removed.
    fForm->EditBtnClick();
    fForm->DeleteBtnClick();
    EXPECT_EQ(fFields.count(), 2);

    // The row is what counts: the edit further down selects column 0 and reaches the same rule.
    grid->setCurrentCell(0, 1);
    answerDialog([](QDialog &dialog) {
        EXPECT_EQ(dialog.findChild<QComboBox *>(QStringLiteral("FieldCB"))->currentText(),
                  QStringLiteral("BodyWeight"));
        // Index 2 in both lists matches the rule's `>` and `d`.
        EXPECT_EQ(dialog.findChild<QComboBox *>(QStringLiteral("ConditionCB"))->currentIndex(), 2);
        EXPECT_EQ(dialog.findChild<QComboBox *>(QStringLiteral("typeCB"))->currentIndex(), 2);
        EXPECT_EQ(dialog.findChild<QComboBox *>(QStringLiteral("SymbolCB"))->currentIndex(),
                  int(ePlus));
        setField(dialog, "Grade");
        dialog.findChild<QLineEdit *>(QStringLiteral("ValueEB"))->setText(QStringLiteral("90"));
    });
    ui().answerMessage(mrOk);
    fForm->EditBtnClick();
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].title, QStringLiteral("Editing a user symbol"));
    // The refusal drops the whole edit, so the 90 typed along with the field is not kept either.
    EXPECT_EQ(fFields.isASymField(kFindings, QStringLiteral("BodyWeight"))->Value,
              QStringLiteral("80"));
    // The rule that already held the column is left as the abbreviation it was.
    EXPECT_FALSE(fFields.isASymField(kFindings, QStringLiteral("Grade"))->isSymbolRule());

    grid->setCurrentCell(0, 0);
    answerDialog([](QDialog &dialog) {
        setField(dialog, "Weight");
        dialog.findChild<QLineEdit *>(QStringLiteral("ValueEB"))->setText(QStringLiteral("90"));
    });
    fForm->EditBtnClick();
    // No rule uses Weight, so the edit goes through: the old name finds nothing, the new one is
    // found in lower case too, and the grid keeps the spelling typed.
    EXPECT_EQ(fFields.isASymField(kFindings, QStringLiteral("BodyWeight")), nullptr);
    EXPECT_EQ(fFields.isASymField(kFindings, QStringLiteral("weight"))->Value,
              QStringLiteral("90"));
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("Weight"));

    showPage("AbbreviationsPage");
    auto *list = control<QTreeWidget>(*fForm, "AbbreviationsLB");
    list->setCurrentItem(list->topLevelItem(0));
    // No answer is queued: Delete acts at once, and one of the two rules is left.
    fForm->DeleteBtnClick();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(fFields.count(), 1);
}

TEST_F(UserSymbolsForms, columnsComeFromTheDatabasesOwnTableQuotedByItsDriver)
{
    // The settings may keep a name in another case; the statement names the table as the
    // database lists it.
    EXPECT_EQ(userTableColumns(*fUserDB, QStringLiteral("odd NAME-1")),
              QStringList{QStringLiteral("Blood group")});
    // A name the database does not list gives no columns and no message. Reading Findings again
    // below shows that the second half of the name was not run as a statement.
    EXPECT_TRUE(
        userTableColumns(*fUserDB, QStringLiteral("Missing]; DROP TABLE Findings")).isEmpty());
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_FALSE(userTableColumns(*fUserDB, kFindings).isEmpty());
}

} // namespace
