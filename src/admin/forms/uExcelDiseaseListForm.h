#pragma once

#include "admin/forms/uDiseaseColumnChoice.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QPushButton;

/**
 * The spreadsheet list dialog: a workbook (".xls", ".xlsx") or a CSV file whose columns hold
 * the disease names and codes. After OK the description is read from the public fields; a CSV
 * file is described in text form (its folder as the data source, its name as the table).
 */
class TExcelDiseaseListForm : public QDialog
{
    Q_OBJECT

public:
    /** Chooses one of a workbook's sheets; nothing after Cancel. */
    using TSheetChooser =
        std::function<std::optional<QString>(QWidget *owner, const QStringList &sheets)>;

    explicit TExcelDiseaseListForm(QWidget *parent = nullptr);
    ~TExcelDiseaseListForm() override;

    /** Where the list lies and which columns hold what; the file's after OK. */
    TExtDiseaseListDefinition description;

    /** The sheet choice; by default a list of the sheets in a small dialog. */
    void setSheetChooser(TSheetChooser chooser) { fSheetChooser = std::move(chooser); }

    /** "Find Excel file": the file chosen through the presenter is opened. */
    void findFile();
    /**
     * Opens the file by its suffix: a CSV file at once; a workbook after the header question
     * and the choice of a sheet. The column lists then hold its columns, none chosen. False
     * when nothing was opened (told, except after Cancel).
     */
    bool openFile(const QString &fileName);

    // The controls, for the tests.
    QLineEdit *FileNameEdit = nullptr;
    QPushButton *FindFileBtn = nullptr;
    std::unique_ptr<TDiseaseColumnChoice> Columns;
    QPushButton *OKBtn = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillColumns(const QStringList &columns);
    void enableOK();
    void takeDescription();
    void tellNotOpened(const QString &reason);

    TSheetChooser fSheetChooser;
    /** The connection string of the file opened; empty while none is. */
    QString fOpenedString;
    QString fOpenedTable;
};

/**
 * "Get Excel disease list": the dialog, and after OK the user takes the definition (settings,
 * the list read into its file and loaded).
 */
void getExcelDiseaseList(QWidget *owner);
