#pragma once

#include "dataentry/forms/uFindPedigreeForm.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

class QStandardItemModel;
class TDataConnection;

/**
 * Finds a family in an outside clinical database by the link file's extPedigrees query. The
 * query's lines are kept one per line: its second-to-last line holds ":famID", bound to the
 * number typed (the line goes when none is typed), and its last line is the ORDER BY clause
 * that a click on a column title rewrites. Only the number box, the grid and the Find, OK,
 * Cancel and Help buttons are offered; the dialog writes none of its settings.
 */
class TFindExternalPedigreeForm : public TFindPedigreeForm
{
    Q_OBJECT
public:
    TFindExternalPedigreeForm(TDataConnection &connection,
                              QStringList queryTxt,
                              QWidget *parent = nullptr);
    ~TFindExternalPedigreeForm() override;

    void FormShow() override;
    void FindBtnClick() override;
    /** Sorts by the column in the database: ascending, descending when clicked again. */
    void PedigreeGridTitleClick(int column) override;
    void OKBtnClick() override;
    void HelpBtnClick() override;

    /** The statement last run, one SQL line per line, and its bound values. */
    const QStringList &statementLines() const { return fLines; }
    const QVariantList &statementValues() const { return fValues; }
    /** The rows found, with the column titles. */
    QStandardItemModel &rows() const { return *fRows; }

private:
    bool runStatement();

    TDataConnection &fConnection;
    QStringList fQueryTxt;
    QStringList fLines;
    QVariantList fValues;
    QStringList fFields;
    QStandardItemModel *fRows;
    int fPreviousColumnIndex = -1;
};

/**
 * Shows the find form over the outside connection, owned by `owner`; the chosen pedigree
 * number, nothing when cancelled.
 */
std::optional<QString>
findExternalPedigree(QObject *owner, const QStringList &linkLines, TDataConnection &connection);
