#pragma once

#include "foundation/uWorkbookReader.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Code files: lists of disease codes and names published for a coding system, saved by the user
// as a spreadsheet (".xls", ".xlsx") or a comma-separated file (".csv"). The manifestations editor
// fills missing codes from one, read whole through the workbook reader.
namespace diseasecodes {

/** The settings section that remembers the two columns, and its keys. */
inline constexpr const char *kSection = "disease codes";
inline constexpr const char *kCodeKey = "Code";
inline constexpr const char *kNameKey = "Name";
/** A remembered column before any was chosen. */
inline constexpr const char *kUnknownColumn = "?????";

/** One open code file: its rows and the two columns chosen. */
class TCodeFile
{
public:
    bool isOpen() const { return fOpen; }
    QString fileName() const { return fFileName; }
    /** The file's extension with its dot, as written. */
    QString extension() const { return fExtension; }
    /** The column that holds the code and the one that holds the disease name. */
    QString codeHeader() const { return fCodeHeader; }
    QString nameHeader() const { return fNameHeader; }
    /** The columns of the sheet read. */
    QStringList headers() const { return fSheet.columns; }
    int rowCount() const { return int(fSheet.rows.size()); }
    /** A row's name and code; empty out of range. */
    QString name(int row) const;
    QString code(int row) const;

    /**
     * The code of the first row whose name equals `name`, ignoring letter case; nothing when no
     * row has it. Looked up in a table built once for the file.
     */
    std::optional<QString> codeFor(const QString &name) const;
    /**
     * The rows whose name column (the first column when no name column is set) contains
     * `text`, ignoring letter case, in file order.
     */
    QList<int> rowsContaining(const QString &text) const;

    /**
     * Takes a sheet read and the two columns chosen; the look-up table is built here. False
     * when either column is not among the sheet's columns.
     */
    bool take(const QString &fileName,
              workbook::TSheet sheet,
              const QString &codeHeader,
              const QString &nameHeader);
    /** Forgets the file and its rows. */
    void close();

private:
    int cell(int row, int column) const;

    bool fOpen = false;
    QString fFileName;
    QString fExtension;
    workbook::TSheet fSheet;
    QString fCodeHeader;
    QString fNameHeader;
    int fCodeColumn = -1;
    int fNameColumn = -1;
    /** Case-folded name to its first row. */
    QHash<QString, int> fFirstRowByName;
    /** The name column case-folded, row by row, for the search. */
    QStringList fFoldedNames;
};

/** The questions opening a code file puts to the user; the forms answer them. */
struct TCodeFileQuestions
{
    /** The path of the file to open; empty when cancelled. */
    std::function<QString()> chooseFile;
    /** The index of the worksheet chosen among the names; -1 when cancelled. */
    std::function<int(const QStringList &worksheets)> chooseWorksheet;
    /**
     * The two columns among the headers, starting from the remembered ones; false when
     * cancelled or when a column chosen is not among the headers.
     */
    std::function<bool(const QStringList &headers, QString &codeField, QString &nameField)>
        chooseColumns;
};

/**
 * Opens a code file into `file`: the file is chosen, its kind told by its extension (".csv",
 * ".xls" or ".xlsx", written exactly so), a spreadsheet's worksheet and then the two columns
 * chosen. The chosen columns are remembered in the user settings, written at once. True when a
 * file is open with both columns chosen; on false `file` is closed.
 */
bool openCodeFile(TCodeFile &file, const TCodeFileQuestions &questions);
/** Closes the code file (also when the editor closes). */
void closeCodeFile(TCodeFile &file);

/** The open-file chooser's question for a code file. */
QString chooseCodeFileName();

} // namespace diseasecodes
