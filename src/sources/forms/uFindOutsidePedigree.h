#pragma once

#include "dataentry/forms/uFindPedigreeForm.h"
#include "sources/uRezuzFind.h"

#include <QList>
#include <QPair>

#include <initializer_list>

class QStandardItemModel;
class TDataConnection;

/**
 * What the find dialogs of the outside clinical databases share: they search a connection of
 * their own with a statement whose values are bound, list its rows as they come (dates in the
 * workstation's short form), sort by a column title, and answer the chosen row's family number,
 * kept in a history list of their own. None of the dialog's settings are written.
 */
class TFindOutsidePedigreeForm : public TFindPedigreeForm
{
    Q_OBJECT
public:
    ~TFindOutsidePedigreeForm() override;

    void FormShow() override;
    /** Runs the search again ordered by the column: ascending, descending on a second click. */
    void PedigreeGridTitleClick(int column) override;
    /** The chosen row's family number, put at the front of the dialog's history list. */
    void OKBtnClick() override;

    /** The rows found, as listed. */
    QStandardItemModel &rows() const { return *fRows; }
    /** The search that ran last. */
    const TRezuzFindStatement &statement() const { return fStatement; }

protected:
    /**
     * Searches `data` (not owned; it outlives the dialog). The number box offers the history
     * list `numberHistory`; the family number is the column `numberField` of a row; the
     * inputs no outside database can search, and the controls named in `hidden`, are not
     * shown.
     */
    TFindOutsidePedigreeForm(TDataConnection &data,
                             const QString &numberHistory,
                             const QString &numberField,
                             std::initializer_list<const char *> hidden,
                             QWidget *parent);

    TDataConnection *connection() const override;
    /** Runs a new search into the grid; after it, Open is offered when rows were found. */
    void search(const TRezuzFindStatement &statement);
    /** The text of the number box or of an edit box, by its name; empty without one. */
    QString boxText(const char *name) const;
    /** The titles and widths of the first of `columns` result columns. */
    virtual QList<QPair<QString, int>> columnTitles(int columns) const = 0;

    TDataConnection &fData;

private:
    /** Runs the statement into the grid; false, after the report, when it failed. */
    bool runStatement(const TRezuzFindStatement &statement);

    QString fNumberHistory;
    QString fNumberField;
    QStandardItemModel *fRows = nullptr;
    TRezuzFindStatement fStatement;
    QStringList fFields;
    int fPreviousColumnIndex = -1;
    /** The base dialog's show fills lists from its own database, which these have not. */
    bool fShowing = false;
};
