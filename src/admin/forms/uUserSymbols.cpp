/*
 * Shows the shared rules on two pages, symbol rules in a grid and abbreviation rules in a tree,
 * and edits them through one of two modal dialogs. The page showing decides which dialog runs and
 * which selection the buttons use. A dialog fills a new rule or a copy, the rules object accepts
 * or refuses it, and the window is then refilled from the rules, so its rows hold only texts.
 * Separately, TUserSymbolRules registers two functions that look the rules up at each call, so an
 * edit made here takes effect at the next look-up.
 */
#include "admin/forms/uUserSymbols.h"

#include "admin/uSymFields.h"
#include "database/uUserDatabase.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "model/uPedigree.h"
#include "ui_uUserAbbreviationForm.h"
#include "ui_uUserSymbolDefinitionForm.h"
#include "ui_uUserSymbols.h"

#include <QHeaderView>

#include <algorithm>
#include <optional>

namespace {

// A letter's position here is its index in the condition combo box, both when showing and when
// storing, so the order has to be that of the form's items: "#" is index 1, "<" index 3.
const QString kConditions = QStringLiteral("=#><");
// Tied in the same way to the items of the type combo box: "s" is index 0, "t" index 3.
const QString kTypes = QStringLiteral("sidt");
constexpr int kSymbolHelp = 480;
constexpr int kAbbreviationHelp = 490;
constexpr int kEditorHelp = 500;
// One width for each of the six cells that FormShow() writes for a symbol rule.
constexpr int kGridWidths[] = {129, 122, 108, 82, 85, 98};

Qt::WindowFlags dialogFlags()
{
    return Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

// The item of a code letter ("=", "s", ...): the first when the text has no letter of the list.
int itemOf(const QString &letters, const QString &text)
{
    // An empty text has no front character to read, so it goes straight to -1, which the next line
    // turns into 0. The search minds letter case: ">" gives 2, but "S" is not found among the
    // types and gives 0.
    const int at = text.isEmpty() ? -1 : int(letters.indexOf(text.front()));
    return std::max(at, 0);
}

} // namespace

QStringList userTableColumns(TUserDatabase &userDB, const QString &table)
{
    // The name is the one the settings keep; the statement names the table as the database
    // lists it, quoted by the driver, so that it runs on every engine.
    userDB.prepare();
    const QStringList &held = userDB.tableList();
    const auto found = std::find_if(held.cbegin(), held.cend(), [&table](const QString &name) {
        return name.compare(table, Qt::CaseInsensitive) == 0;
    });
    if (found == held.cend())
        return {};
    // The database's own spelling of the name is passed on, not the caller's. The first two
    // columns are dropped, so a table with two columns or fewer offers none.
    return userDB.fieldNames(*found).mid(2);
}

TUserSymbolsForm::TUserSymbolsForm(QWidget *owner, TSymFields &fields, const QStringList &tables)
    : QDialog(owner, dialogFlags())
    , tables(tables)
    , fUi(std::make_unique<Ui::TUserSymbolsForm>())
    , fFields(fields)
{
    fUi->setupUi(this);
    for (int column = 0; column < int(std::size(kGridWidths)); ++column)
        fUi->Grid->setColumnWidth(column, kGridWidths[column]);
    // Set in code, so that the window opens on this page whichever one the form was saved with.
    fUi->PageControl->setCurrentWidget(fUi->AbbreviationsPage);
    connect(fUi->NewBtn, &QPushButton::clicked, this, &TUserSymbolsForm::NewBtnClick);
    connect(fUi->EditBtn, &QPushButton::clicked, this, &TUserSymbolsForm::EditBtnClick);
    connect(fUi->DeleteBtn, &QPushButton::clicked, this, &TUserSymbolsForm::DeleteBtnClick);
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [] { showHelpTopic(kEditorHelp); });
    // The rules were changed as each dialog closed, so closing the window has nothing left to
    // store or undo.
    connect(fUi->CloseBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    FormShow();
}

// Defined here because the generated form class is only declared in the header, and the unique_ptr
// needs the complete type to delete it.
TUserSymbolsForm::~TUserSymbolsForm() = default;

void TUserSymbolsForm::FormShow()
{
    // Both pages are emptied and rebuilt, which deletes their items: a row or item pointer taken
    // before this call is no longer valid, and the selection is lost.
    fUi->Grid->setRowCount(0);
    fUi->AbbreviationsLB->clear();
    for (int i = 0; i < fFields.count(); ++i) {
        const TUserSymbols &rule = fFields.rule(i);
        if (rule.isSymbolRule()) {
            const int row = fUi->Grid->rowCount();
            fUi->Grid->insertRow(row);
            const QStringList cells{rule.TableName,
                                    rule.FieldName,
                                    rule.Condition,
                                    rule.TreatAs,
                                    rule.Value,
                                    QString::number(int(rule.Symbol))};
            for (int column = 0; column < cells.size(); ++column)
                fUi->Grid->setItem(row, column, new QTableWidgetItem(cells[column]));
        } else {
            // Constructing the item with the tree as its parent adds it to the tree, which then
            // owns it, just as the grid owns the items set above.
            new QTreeWidgetItem(fUi->AbbreviationsLB,
                                {rule.TableName, rule.FieldName, rule.Abbreviation});
        }
    }
}

bool TUserSymbolsForm::onSymbolsPage() const
{
    return fUi->PageControl->currentWidget() == fUi->SymbolsPage;
}

// The rule is found by the table and column texts of its row, not by the row number, since each
// page shows only part of the rules. With a symbol rule, an abbreviation and another symbol rule,
// grid row 1 is rule 2.
TUserSymbols *TUserSymbolsForm::selectedRule() const
{
    if (onSymbolsPage()) {
        const int row = fUi->Grid->currentRow();
        // The current row is -1 while no cell is current.
        if (row < 0 || !fUi->Grid->item(row, 0) || !fUi->Grid->item(row, 1))
            return nullptr;
        return fFields.isASymField(fUi->Grid->item(row, 0)->text(),
                                   fUi->Grid->item(row, 1)->text());
    }
    const QTreeWidgetItem *line = fUi->AbbreviationsLB->currentItem();
    return line ? fFields.isASymField(line->text(0), line->text(1)) : nullptr;
}

bool TUserSymbolsForm::runDialog(TUserSymbols &rule)
{
    if (onSymbolsPage()) {
        TUserSymbolDefinitionForm dialog(this);
        // The dialog's members have to be set before execute(), which fills the controls from them
        // and, after OK, writes through this pointer into the caller's rule.
        dialog.UserSym = &rule;
        dialog.tableNames = tables;
        dialog.userDB = userDB;
        return dialog.execute();
    }
    TUserAbbreviationForm dialog(this);
    dialog.UserSym = &rule;
    // Needed only here: the abbreviation dialog uses the rules to leave out columns that mark
    // symbols.
    dialog.fSymFields = &fFields;
    dialog.tableNames = tables;
    dialog.userDB = userDB;
    return dialog.execute();
}

void TUserSymbolsForm::refused(bool adding)
{
    // The message points to the other kind of rule because that one is on the page not showing,
    // where the user would not see the clash.
    const bool symbol = onSymbolsPage();
    const QString what =
        symbol ? QStringLiteral("user symbol") : QStringLiteral("user abbreviation");
    showMessageDialog((adding ? QStringLiteral("Adding a ") : QStringLiteral("Editing a ")) + what,
                      QStringLiteral("This field is in use already."),
                      symbol
                          ? QStringLiteral("It may be used in the definition of an abbreviation.")
                          : QStringLiteral("It may be used in the definition of a symbol."),
                      cbOK,
                      0,
                      tiError,
                      this);
}

void TUserSymbolsForm::NewBtnClick()
{
    auto rule = std::make_unique<TUserSymbols>();
    // OK with no column name ends like Cancel, without a message.
    if (!runDialog(*rule) || rule->FieldName.isEmpty())
        return;
    // The rule is moved away here, so nothing below may use it, not even after a refusal.
    if (!fFields.addRule(std::move(rule))) {
        refused(true);
        return;
    }
    FormShow();
}

void TUserSymbolsForm::EditBtnClick()
{
    TUserSymbols *rule = selectedRule();
    if (!rule)
        return;
    // The dialog works on a copy: a rule that would land on another rule's column stays as it was.
    TUserSymbols edited = *rule;
    if (!runDialog(edited))
        return;
    if (!fFields.editRule(*rule, edited))
        refused(false);
    // The pages are refilled after a refusal too.
    FormShow();
}

void TUserSymbolsForm::DeleteBtnClick()
{
    if (TUserSymbols *rule = selectedRule()) {
        // The pointer is not used after this call; the refill reads the remaining rules afresh.
        fFields.removeRule(rule);
        FormShow();
    }
}

TUserRuleDialog::TUserRuleDialog(QWidget *owner)
    : QDialog(owner, dialogFlags())
{}

TUserRuleDialog::~TUserRuleDialog() = default;

// Has to run after setupUi() has made the controls and before execute(), which uses the two combo
// boxes kept here.
void TUserRuleDialog::bindCommon(QComboBox *table,
                                 QComboBox *field,
                                 QPushButton *ok,
                                 QPushButton *cancel,
                                 QPushButton *help,
                                 int helpTopic)
{
    fTableCB = table;
    fFieldCB = field;
    // This signal comes only from a choice by the user, not from setCurrentIndex(), which is why
    // execute() calls TableCBChange() itself.
    connect(table, &QComboBox::activated, this, [this] { TableCBChange(); });
    connect(ok, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(help, &QPushButton::clicked, this, [helpTopic] { showHelpTopic(helpTopic); });
}

bool TUserRuleDialog::execute()
{
    fTableCB->clear();
    fTableCB->addItems(tableNames);
    if (UserSym) {
        // The match is exact, letter case included. A table that is not offered gives -1: no table
        // is selected and no columns are read.
        const int table = int(tableNames.indexOf(UserSym->TableName));
        fTableCB->setCurrentIndex(table);
        if (table >= 0)
            TableCBChange();
        // Set as text rather than by index, so that a column missing from the list offered can
        // still be shown.
        fFieldCB->setEditText(UserSym->FieldName);
        showRule(*UserSym);
    }
    // Any result but OK leaves the rule untouched, as its values are written only below.
    if (presenter().execModal(*this) != mrOk)
        return false;
    if (UserSym) {
        UserSym->TableName = fTableCB->currentText();
        UserSym->FieldName = fFieldCB->currentText();
        storeRule(*UserSym);
    }
    return true;
}

void TUserRuleDialog::TableCBChange()
{
    TUserDatabase *database = userDB ? userDB : userDatabase();
    const QString table = fTableCB->currentText();
    const QStringList columns = database ? userTableColumns(*database, table) : QStringList();
    // Kept aside because clearing the list and filling it again both change the text shown.
    const QString typed = fFieldCB->currentText();
    fFieldCB->clear();
    fFieldCB->addItems(offered(table, columns));
    // Adding items to an empty combo box selects the first one. Deselecting it and putting the
    // earlier text back keeps the user's column when the table changes.
    fFieldCB->setCurrentIndex(-1);
    fFieldCB->setEditText(typed);
}

QStringList TUserRuleDialog::offered(const QString & /*table*/, QStringList columns) const
{
    return columns;
}

TUserSymbolDefinitionForm::TUserSymbolDefinitionForm(QWidget *owner)
    : TUserRuleDialog(owner)
    , fUi(std::make_unique<Ui::TUserSymbolDefinitionForm>())
{
    fUi->setupUi(this);
    bindCommon(fUi->TableCB, fUi->FieldCB, fUi->OKBtn, fUi->CancelBtn, fUi->HelpBtn, kSymbolHelp);
}

TUserSymbolDefinitionForm::~TUserSymbolDefinitionForm() = default;

void TUserSymbolDefinitionForm::showRule(const TUserSymbols &rule)
{
    fUi->ConditionCB->setCurrentIndex(itemOf(kConditions, rule.Condition));
    fUi->typeCB->setCurrentIndex(itemOf(kTypes, rule.TreatAs));
    fUi->ValueEB->setText(rule.Value);
    // A mark beyond those offered stays as stored unless another is chosen.
    const int mark = int(rule.Symbol);
    // With five marks offered, a stored 4 selects the last item and a stored 7 selects none.
    fUi->SymbolCB->setCurrentIndex(mark < fUi->SymbolCB->count() ? mark : -1);
}

void TUserSymbolDefinitionForm::storeRule(TUserSymbols &rule) const
{
    // No selection is -1 and leaves the rule's stored value alone; the type and the mark below
    // follow the same rule.
    if (const int at = fUi->ConditionCB->currentIndex(); at >= 0)
        rule.Condition = kConditions.at(at);
    if (const int at = fUi->typeCB->currentIndex(); at >= 0)
        rule.TreatAs = kTypes.at(at);
    rule.Value = fUi->ValueEB->text();
    // The index is the enum value itself, so the items have to stand in the order of eSymbolTypes.
    if (const int at = fUi->SymbolCB->currentIndex(); at >= 0)
        rule.Symbol = eSymbolTypes(at);
}

TUserAbbreviationForm::TUserAbbreviationForm(QWidget *owner)
    : TUserRuleDialog(owner)
    , fUi(std::make_unique<Ui::TUserAbbreviationForm>())
{
    fUi->setupUi(this);
    bindCommon(
        fUi->TableCB, fUi->FieldCB, fUi->OKBtn, fUi->CancelBtn, fUi->HelpBtn, kAbbreviationHelp);
}

TUserAbbreviationForm::~TUserAbbreviationForm() = default;

QStringList TUserAbbreviationForm::offered(const QString &table, QStringList columns) const
{
    // A column that marks symbols is never written, so a label for it would mean nothing.
    if (fSymFields)
        columns.removeIf([this, &table](const QString &column) {
            // A column without a rule, or with an abbreviation rule, stays in the list.
            const TUserSymbols *rule = fSymFields->isASymField(table, column);
            return rule && rule->isSymbolRule();
        });
    return columns;
}

void TUserAbbreviationForm::showRule(const TUserSymbols &rule)
{
    fUi->AbbreviationEB->setText(rule.Abbreviation);
}

void TUserAbbreviationForm::storeRule(TUserSymbols &rule) const
{
    rule.Abbreviation = fUi->AbbreviationEB->text();
    // Cleared along with storing the label, so that a rule saved here keeps no earlier mark.
    rule.Symbol = clearSymbol;
}

TUserSymbolRules::TUserSymbolRules()
{
    // The rules are read when the window is made and may be edited later: each look-up asks
    // the rules of that moment.
    fieldRules.ruleFor = [](const QString &table,
                            const QString &field) -> std::optional<TUserDatabase::TFieldRule> {
        // Asked at each call instead of being captured; without a rules object no column has a
        // rule.
        TSymFields *fields = symFields();
        const TUserSymbols *rule = fields ? fields->isASymField(table, field) : nullptr;
        if (!rule)
            return std::nullopt;
        // The label is passed on for both kinds of rule, while the check stays empty unless the
        // rule marks symbols.
        TUserDatabase::TFieldRule answer{rule->Abbreviation, {}};
        // The test is built once per look-up and kept inside the function, ready for each value
        // that is read.
        if (rule->isSymbolRule())
            answer.checkSymbol = [test = TSymbolTest(*rule)](TPedigree &pedigree,
                                                             TSymbolSets &marks,
                                                             const QString &value) {
                test.apply(
                    [&pedigree](eSymbolTypes mark, const QString &meaning) {
                        pedigree.setSymbolMeaning(int(mark), meaning);
                    },
                    marks,
                    value);
                // The answer is true whatever the test found.
                return true;
            };
        return answer;
    };
    // Registered only once its function is set. Each registration is declared after the object it
    // registers, so it is destroyed first.
    fieldRulesInPlace.emplace(QStringLiteral("user field rules"), fieldRules);
    abbreviations.addLines = [](QStringList &lines) {
        if (const TSymFields *fields = symFields())
            fields->setAbbreviationList(lines);
    };
    abbreviationsInPlace.emplace(QStringLiteral("user rule abbreviations"), abbreviations);
}
