/*
 * Loads a table of disease codes and names from a file the user picks and answers look-ups from
 * memory. Opening closes the old file first, then asks for the path, the worksheet and the two
 * columns in turn; any of these steps can end it, and the file then stays closed. Once the columns
 * are accepted, the folded names and a hash to their first rows are built, both keyed by row
 * number, and the column choice is saved in the user settings.
 */
#include "admin/uDiseaseCodes.h"

#include "foundation/uBusyCursor.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "foundation/uSettingsFiles.h"

#include <QFileInfo>

namespace diseasecodes {

namespace {

const QString kFormTitle = QStringLiteral("Diseases edit form");

void refuse(const QString &instruction, const QString &content)
{
    showMessageDialog(kFormTitle, instruction, content, cbOK, 0, tiError);
}

} // namespace

// Answers the column when that row really has such a cell, else -1. Rows may be shorter than the
// header: column 2 of a row with two cells gives -1. The column numbers of a closed file are -1
// and are caught here too.
int TCodeFile::cell(int row, int column) const
{
    if (row < 0 || row >= fSheet.rows.size() || column < 0 || column >= fSheet.rows[row].size())
        return -1;
    return column;
}

QString TCodeFile::name(int row) const
{
    const int column = cell(row, fNameColumn);
    return column < 0 ? QString() : fSheet.rows[row][column];
}

QString TCodeFile::code(int row) const
{
    const int column = cell(row, fCodeColumn);
    return column < 0 ? QString() : fSheet.rows[row][column];
}

std::optional<QString> TCodeFile::codeFor(const QString &name) const
{
    // Folded in the same way as the keys in take(); otherwise letter case would matter.
    const auto found = fFirstRowByName.constFind(name.toCaseFolded());
    if (found == fFirstRowByName.cend())
        return std::nullopt;
    // A known name whose row has no code cell gives an empty string, which differs from the empty
    // optional for an unknown name.
    return code(found.value());
}

QList<int> TCodeFile::rowsContaining(const QString &text) const
{
    // An empty text is contained in every name and so answers all rows.
    const QString folded = text.toCaseFolded();
    QList<int> rows;
    for (int row = 0; row < fFoldedNames.size(); ++row)
        if (fFoldedNames[row].contains(folded))
            rows.append(row);
    return rows;
}

bool TCodeFile::take(const QString &fileName,
                     workbook::TSheet sheet,
                     const QString &codeHeader,
                     const QString &nameHeader)
{
    // Closing first means that a refusal below leaves the object closed and not holding the
    // previous file.
    close();
    // Headers are matched exactly, and of two equal headers the first one counts.
    const int codeColumn = int(sheet.columns.indexOf(codeHeader));
    const int nameColumn = int(sheet.columns.indexOf(nameHeader));
    if (codeColumn < 0 || nameColumn < 0)
        return false;
    fFileName = fileName;
    // Only the part after the last dot: "list.v2.xlsx" gives ".xlsx".
    const QString suffix = QFileInfo(fileName).suffix();
    fExtension = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    // From here on the rows have to be read from the member, since the parameter has been moved
    // from.
    fSheet = std::move(sheet);
    fCodeHeader = codeHeader;
    fNameHeader = nameHeader;
    fCodeColumn = codeColumn;
    fNameColumn = nameColumn;
    fFoldedNames.reserve(fSheet.rows.size());
    fFirstRowByName.reserve(fSheet.rows.size());
    for (int row = 0; row < fSheet.rows.size(); ++row) {
        const QStringList &cells = fSheet.rows[row];
        const QString folded =
            fNameColumn < cells.size() ? cells[fNameColumn].toCaseFolded() : QString();
        // A row without a name cell is added as an empty name, because an index in this list has
        // to be the row number.
        fFoldedNames.append(folded);
        // A name listed twice gives the code of its first row.
        if (!fFirstRowByName.contains(folded))
            fFirstRowByName.insert(folded, row);
    }
    // Set last, when the rows and both look-up structures are complete.
    fOpen = true;
    return true;
}

void TCodeFile::close()
{
    fOpen = false;
    fFileName.clear();
    fExtension.clear();
    fSheet = {};
    fCodeHeader.clear();
    fNameHeader.clear();
    fCodeColumn = -1;
    fNameColumn = -1;
    fFirstRowByName.clear();
    fFoldedNames.clear();
}

QString chooseCodeFileName()
{
    TFileRequest request;
    request.kind = TFileRequest::Open;
    request.fileName = QStringLiteral("*.xls*");
    request.filter = QStringLiteral("Excel files (*.xls *.xlsx);;CSV files (*.csv)");
    request.defaultSuffix = QStringLiteral("xls");
    return presenter().chooseFile(request);
}

bool openCodeFile(TCodeFile &file, const TCodeFileQuestions &questions)
{
    closeCodeFile(file);
    // A question without a function counts as cancelled, here and for the worksheet and columns
    // below.
    const QString path = questions.chooseFile ? questions.chooseFile() : QString();
    // A cancelled choice or a path that is no file ends quietly; the messages below are for files
    // that exist.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    TBusyCursor busy;
    // The kind is told by the extension as written: ".XLS" is not a file type read here.
    const QString suffix = QFileInfo(path).suffix();
    // A name without an extension becomes a lone "." and is refused below.
    const QString extension = QLatin1Char('.') + suffix;
    const bool spreadsheet =
        extension == QLatin1String(".xls") || extension == QLatin1String(".xlsx");
    if (!spreadsheet && extension != QLatin1String(".csv")) {
        refuse(QStringLiteral("Cannot import from this file type."),
               QStringLiteral("Valid file types are .csv; .xls; .xlsx."));
        return false;
    }
    QString error;
    std::optional<workbook::TWorkbook> book = workbook::readWorkbook(path, {}, error);
    if (!book || book->sheets.isEmpty()) {
        refuse(QStringLiteral("The file could not be read."), error);
        return false;
    }
    // A comma-separated file is taken from its first sheet, without a question.
    qsizetype chosen = 0;
    if (spreadsheet) {
        QStringList names;
        for (const workbook::TSheet &sheet : book->sheets)
            names.append(sheet.name);
        chosen = questions.chooseWorksheet ? questions.chooseWorksheet(names) : -1;
        // The range is checked because the answer indexes the sheets below.
        if (chosen < 0 || chosen >= names.size())
            return false;
    }
    workbook::TSheet sheet = std::move(book->sheets[chosen]);
    TMemIniFile &ini = settingsFiles().userSettings();
    const QString section = QString::fromLatin1(kSection);
    // The remembered columns are the starting values; the question changes both strings in place.
    QString codeField =
        ini.ReadString(section, QString::fromLatin1(kCodeKey), QString::fromLatin1(kUnknownColumn));
    QString nameField =
        ini.ReadString(section, QString::fromLatin1(kNameKey), QString::fromLatin1(kUnknownColumn));
    if (!questions.chooseColumns || !questions.chooseColumns(sheet.columns, codeField, nameField))
        return false;
    if (!file.take(path, std::move(sheet), codeField, nameField))
        return false;
    // Written only after take() has accepted both columns, so a cancelled or refused choice leaves
    // the remembered ones as they were.
    ini.WriteString(section, QString::fromLatin1(kCodeKey), codeField);
    ini.WriteString(section, QString::fromLatin1(kNameKey), nameField);
    // A settings file that cannot be written keeps the columns for this session only.
    (void)ini.UpdateFile();
    return true;
}

void closeCodeFile(TCodeFile &file)
{
    file.close();
}

} // namespace diseasecodes
