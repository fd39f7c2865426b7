#pragma once

#include "database/uUserDatabase.h"
#include "foundation/uRegistration.h"
#include "model/uManifestations.h"

#include <QDialog>
#include <QStringList>

#include <memory>
#include <optional>

class QComboBox;
class QPushButton;
class TSymFields;
class TUserSymbols;

namespace Ui {
class TUserSymbolsForm;
class TUserSymbolDefinitionForm;
class TUserAbbreviationForm;
} // namespace Ui

/**
 * The columns of a user table from the third on, in table order. The table is looked up in the
 * user database's own list (whatever the case of the name given) and quoted by its driver; a
 * table it does not hold has none, and one that cannot be read is reported.
 */
QStringList userTableColumns(TUserDatabase &userDB, const QString &table);

/**
 * The rules that mark symbols by user-data values and label the values, edited in place in the
 * shared rules object. Opens on the abbreviations page; the buttons act on the page showing.
 */
class TUserSymbolsForm : public QDialog
{
    Q_OBJECT
public:
    TUserSymbolsForm(QWidget *owner, TSymFields &fields, const QStringList &tables);
    ~TUserSymbolsForm() override;

    /** The user tables whose columns the dialogs offer. */
    QStringList tables;
    /** Where the dialogs read the columns; the open library's user database by default. */
    TUserDatabase *userDB = nullptr;

    void NewBtnClick();
    void EditBtnClick();
    void DeleteBtnClick();
    /** Fills both pages from the rules. */
    void FormShow();

private:
    bool onSymbolsPage() const;
    /** The selected rule of the page showing; null when none. */
    TUserSymbols *selectedRule() const;
    /** Runs the page's dialog on `rule`; whether it was closed with OK. */
    bool runDialog(TUserSymbols &rule);
    void refused(bool adding);

    std::unique_ptr<Ui::TUserSymbolsForm> fUi;
    TSymFields &fFields;
};

/**
 * What the two rule dialogs share: the rule, the tables offered, the column list read from the
 * chosen table, and OK, Cancel and Help.
 */
class TUserRuleDialog : public QDialog
{
    Q_OBJECT
public:
    ~TUserRuleDialog() override;

    /** The rule shown and, after OK, changed. */
    TUserSymbols *UserSym = nullptr;
    QStringList tableNames;
    /** Where the columns are read; the open library's user database by default. */
    TUserDatabase *userDB = nullptr;

    /** Shows the rule, runs the dialog and, after OK, gives the rule the dialog's values. */
    bool execute();
    /** Fills the column list with the chosen table's columns. */
    void TableCBChange();

protected:
    explicit TUserRuleDialog(QWidget *owner);
    /** Binds the controls both dialogs have; the help button opens `helpTopic`. */
    void bindCommon(QComboBox *table,
                    QComboBox *field,
                    QPushButton *ok,
                    QPushButton *cancel,
                    QPushButton *help,
                    int helpTopic);
    /** The columns of `table` the column list offers. */
    virtual QStringList offered(const QString &table, QStringList columns) const;
    /** The rule's values in the dialog's own controls, and back. */
    virtual void showRule(const TUserSymbols &rule) = 0;
    virtual void storeRule(TUserSymbols &rule) const = 0;

private:
    QComboBox *fTableCB = nullptr;
    QComboBox *fFieldCB = nullptr;
};

/** One symbol rule: the table and column, the condition, the value's type, the value, the mark. */
class TUserSymbolDefinitionForm : public TUserRuleDialog
{
    Q_OBJECT
public:
    explicit TUserSymbolDefinitionForm(QWidget *owner = nullptr);
    ~TUserSymbolDefinitionForm() override;

private:
    void showRule(const TUserSymbols &rule) override;
    void storeRule(TUserSymbols &rule) const override;

    std::unique_ptr<Ui::TUserSymbolDefinitionForm> fUi;
};

/** One abbreviation rule: the table and column, and the label written before their values. */
class TUserAbbreviationForm : public TUserRuleDialog
{
    Q_OBJECT
public:
    explicit TUserAbbreviationForm(QWidget *owner = nullptr);
    ~TUserAbbreviationForm() override;

    /** The rules, to leave out the columns that mark symbols. */
    TSymFields *fSymFields = nullptr;

private:
    QStringList offered(const QString &table, QStringList columns) const override;
    void showRule(const TUserSymbols &rule) override;
    void storeRule(TUserSymbols &rule) const override;

    std::unique_ptr<Ui::TUserAbbreviationForm> fUi;
};

/**
 * Puts the user's symbol rules (symFields()) where the lower units ask for them while the
 * library is open: the user database's reader marks the symbols and labels the values by them,
 * and the disease key lists their abbreviations. Taken back when destroyed.
 */
struct TUserSymbolRules
{
    TUserSymbolRules();
    TUserSymbolRules(const TUserSymbolRules &) = delete;
    TUserSymbolRules &operator=(const TUserSymbolRules &) = delete;

    TUserDatabase::TFieldRules fieldRules;
    std::optional<TRegistration<TUserDatabase::TFieldRules>> fieldRulesInPlace;
    TAbbreviationSource abbreviations;
    std::optional<TRegistration<TAbbreviationSource>> abbreviationsInPlace;
};
