#pragma once

#include "dataentry/forms/uFindPedigreeForm.h"
#include "sources/uRezuzFind.h"

class QStandardItemModel;
class TDataConnection;

/**
 * Finds a family of the Rezuz database by its number, a patient's names or a birth date within
 * the tolerance of the settings, and answers the chosen family's number. Its rows are the
 * outside database's own, listed as they come; nothing is put on the clipboard and none of the
 * dialog's settings are written.
 */
class TFindRezuzPedigreeForm : public TFindPedigreeForm
{
    Q_OBJECT
public:
    /** Searches `data`, the Rezuz data connection (not owned; it outlives the dialog). */
    TFindRezuzPedigreeForm(TDataConnection &data, QWidget *parent = nullptr);
    ~TFindRezuzPedigreeForm() override;

    void FormShow() override;
    void FindBtnClick() override;
    /** Runs the search again ordered by the column: ascending, descending on a second click. */
    void PedigreeGridTitleClick(int column) override;
    /** The chosen row's family number, kept in the "RezuzNumber" history. */
    void OKBtnClick() override;
    void HelpBtnClick() override;

    /** The rows found, as listed. */
    QStandardItemModel &rows() const { return *fRows; }
    /** The search that ran last. */
    const TRezuzFindStatement &statement() const { return fStatement; }

protected:
    TDataConnection *connection() const override;

private:
    /** Runs the statement into the grid; false, after the report, when it failed. */
    bool runStatement(const TRezuzFindStatement &statement);

    TDataConnection &fData;
    QStandardItemModel *fRows = nullptr;
    TRezuzFindStatement fStatement;
    QStringList fFields;
    int fNumCol = 0;
    int fPreviousColumnIndex = -1;
    /** The base dialog's show fills lists from its own database, which Rezuz has not. */
    bool fShowing = false;
};

/** Shows the dialog over the data connection, owned by `owner`; the number chosen, or empty. */
QString findRezuzFamily(QObject *owner, TDataConnection &data);
