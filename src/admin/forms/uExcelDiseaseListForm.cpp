/*
 * Turns a workbook sheet or a CSV file picked by the user into the definition of an external
 * disease list. findFile gets the path, and openFile reads the file and offers its columns. The
 * connection string and table name of the opened file wait in fOpenedString and fOpenedTable until
 * OK copies them, with the column choices, into description. getExcelDiseaseList runs the dialog
 * and hands that definition to the user details.
 */
#include "admin/forms/uExcelDiseaseListForm.h"

#include "admin/uUserDetails.h"
#include "database/uExtDiseaseListSource.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "foundation/uWorkbookReader.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kHelpContext = 1907;

/** The worksheet choice: the sheets in a list, the first one current. */
std::optional<QString> chooseSheet(QWidget *owner, const QStringList &sheets)
{
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("TWorksheetChoiceForm"));
    dialog.setWindowTitle(QStringLiteral("Choose the worksheet"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("SheetList"));
    list->addItems(sheets);
    // Preselecting the first sheet lets OK be pressed at once.
    list->setCurrentRow(0);
    layout->addWidget(list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    // Leaving by anything but OK, or with no current row, gives no sheet, which openFile takes as
    // a cancel.
    if (presenter().execModal(dialog) != mrOk || !list->currentItem())
        return std::nullopt;
    return list->currentItem()->text();
}

} // namespace

// Builds the widgets in code. fSheetChooser starts as chooseSheet, and openFile calls it for
// workbooks but not for CSV files.
TExcelDiseaseListForm::TExcelDiseaseListForm(QWidget *parent)
    : QDialog(parent)
    , fSheetChooser(chooseSheet)
{
    setObjectName(QStringLiteral("TExcelDiseaseListForm"));
    setWindowTitle(QStringLiteral("Excel Disease List Form"));
    auto *layout = new QVBoxLayout(this);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Excel filename:"), this));
    FileNameEdit = new QLineEdit(this);
    FileNameEdit->setObjectName(QStringLiteral("FileNameEdit"));
    FileNameEdit->setReadOnly(true);
    fileRow->addWidget(FileNameEdit, 1);
    FindFileBtn = new QPushButton(QStringLiteral("Find Excel file"), this);
    FindFileBtn->setObjectName(QStringLiteral("FindFileBtn"));
    fileRow->addWidget(FindFileBtn);
    layout->addLayout(fileRow);

    auto *form = new QFormLayout;
    // Must exist before the connections below and the first enableOK, which reach the combo box
    // through it.
    Columns = std::make_unique<TDiseaseColumnChoice>(
        this, *form, QStringLiteral("ICD10 number: "), QStringLiteral("Other system code number:"));
    layout->addLayout(form);

    auto *buttons = new QDialogButtonBox(this);
    OKBtn = buttons->addButton(QDialogButtonBox::Ok);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    buttons->addButton(QDialogButtonBox::Cancel);
    QPushButton *help = buttons->addButton(QDialogButtonBox::Help);
    layout->addWidget(buttons);

    connect(FindFileBtn, &QPushButton::clicked, this, [this] { findFile(); });
    connect(
        Columns->DiseaseFieldCombo, &QComboBox::currentIndexChanged, this, [this] { enableOK(); });
    // The description has to be taken before accept ends the modal run, because
    // getExcelDiseaseList reads it right after that.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        takeDescription();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { showHelpTopic(kHelpContext); });
    // No file is named yet, so OK starts disabled.
    enableOK();
}

TExcelDiseaseListForm::~TExcelDiseaseListForm() = default;

void TExcelDiseaseListForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Text already in the field is kept when the dialog is shown; only an empty field is filled.
    if (Columns->OtherSysEdit->text().isEmpty())
        Columns->OtherSysEdit->setText(description.otherSysName);
}

void TExcelDiseaseListForm::findFile()
{
    TFileRequest request;
    request.kind = TFileRequest::Open;
    request.title = QStringLiteral("Find Excel file");
    request.fileName = QStringLiteral("*.xls*");
    request.filter = QStringLiteral("Excel files (*.xls *.xlsx);;CSV files (*.csv)");
    request.defaultSuffix = QStringLiteral("xls");
    const QString chosen = presenter().chooseFile(request);
    // A cancelled choice or a path with no file behind it leaves the form as it was.
    if (!chosen.isEmpty() && QFileInfo::exists(chosen))
        openFile(chosen);
}

// True only when a sheet was found and its columns were filled in. A wrong file type or a
// cancelled sheet choice keeps the file opened before, while a failed read clears it through
// tellNotOpened.
bool TExcelDiseaseListForm::openFile(const QString &fileName)
{
    // Lower case makes the comparisons ignore case: "Codes.XLSX" gives "xlsx".
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    QString string;
    QString sheetName;
    workbook::TReadOptions options;
    if (suffix == QLatin1String("csv")) {
        string = extdiseaselist::csvConnectionString(fileName);
        // A CSV file has no sheets to choose from, so its file name with the suffix serves as the
        // table name, such as "codes.csv".
        sheetName = QFileInfo(fileName).fileName();
    } else if (suffix == QLatin1String("xls") || suffix == QLatin1String("xlsx")) {
        // Any answer other than No counts as having a header row. The reader and the connection
        // string both get this same value, so they agree on where the data starts.
        options.headerRow = showMessageDialog(QStringLiteral("Importing Excel file"),
                                              QStringLiteral("Is there a header row on this "
                                                             "spreadsheet?"),
                                              QStringLiteral("Please choose Yes or No"),
                                              cbYes | cbNo,
                                              0,
                                              tiQuestion,
                                              this)
                            != mrNo;
        string = extdiseaselist::workbookConnectionString(fileName, options.headerRow);
        QString error;
        const QStringList sheets = workbook::sheetNames(fileName, error);
        // An empty list of sheets is treated as a file that could not be opened.
        if (sheets.isEmpty()) {
            tellNotOpened(error);
            return false;
        }
        const std::optional<QString> chosen = fSheetChooser(this, sheets);
        if (!chosen)
            return false;
        sheetName = *chosen;
    } else {
        showMessageDialog(QStringLiteral("Diseases edit form"),
                          QStringLiteral("Cannot import from this file type."),
                          QStringLiteral("Valid file types are .csv; .xls; .xlsx."),
                          cbOK,
                          0,
                          tiError,
                          this);
        return false;
    }
    QString error;
    const std::optional<workbook::TWorkbook> book =
        workbook::readWorkbook(fileName, options, error);
    const workbook::TSheet *sheet = nullptr;
    // The first sheet of a CSV file is taken whatever its name, as sheetName is only the file name
    // there. A workbook is searched for the chosen sheet, and the result is null when it is not
    // found.
    if (book)
        sheet = suffix == QLatin1String("csv") && !book->sheets.isEmpty() ? &book->sheets.first()
                                                                          : book->sheet(sheetName);
    if (!sheet) {
        // Two failures meet here: the file was read but lacks the sheet, or it could not be read
        // and the reader's own error is shown.
        tellNotOpened(
            book ? QStringLiteral("The worksheet \"%1\" is not in the file.").arg(sheetName)
                 : error);
        return false;
    }
    // Set only once the sheet is found, so the stored connection and table belong to the columns
    // on display.
    fOpenedString = string;
    fOpenedTable = suffix == QLatin1String("csv") ? sheetName : sheet->name;
    // The name goes in before fillColumns, whose enableOK call tests it.
    FileNameEdit->setText(fileName);
    fillColumns(sheet->columns);
    Columns->OtherSysEdit->setText(description.otherSysName);
    return true;
}

void TExcelDiseaseListForm::fillColumns(const QStringList &columns)
{
    // None chosen.
    Columns->fill(columns, TExtDiseaseListDefinition());
    // Called directly as well, since the combo box signals only when its index changes.
    enableOK();
}

void TExcelDiseaseListForm::tellNotOpened(const QString &reason)
{
    showMessageDialog(QStringLiteral("Opening the Excel file"),
                      QStringLiteral("There was a problem - the file could not be opened"),
                      reason,
                      cbOK,
                      0,
                      tiError,
                      this);
    // Everything from an earlier file is dropped, so OK cannot store it under a failed one. The
    // name is cleared first so that the enableOK call within fillColumns turns OK off.
    FileNameEdit->clear();
    fOpenedString.clear();
    fOpenedTable.clear();
    fillColumns({});
}

void TExcelDiseaseListForm::enableOK()
{
    // Both parts are needed: a file opened without a disease column chosen keeps OK disabled.
    OKBtn->setEnabled(!FileNameEdit->text().isEmpty()
                      && !Columns->DiseaseFieldCombo->currentText().isEmpty());
}

void TExcelDiseaseListForm::takeDescription()
{
    // Runs only on OK, so description is left unchanged by a cancelled dialog.
    description.connectionString = fOpenedString;
    description.table = fOpenedTable;
    Columns->take(description);
}

void getExcelDiseaseList(QWidget *owner)
{
    TUserDetails &user = UserDetails();
    // Declared outside the block so that the copied definition outlives the form, which is
    // destroyed before the definition is used.
    TExtDiseaseListDefinition definition;
    {
        TExcelDiseaseListForm form(owner);
        if (presenter().execModal(form) != mrOk) {
            // Without OK nothing is defined, and the user details are asked to load their list
            // instead.
            user.loadExtDiseaseList(false);
            return;
        }
        definition = form.description;
    }
    user.defineExtDiseaseList(definition);
}
