#pragma once

#include "foundation/uExtDiseaseListDefinition.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class TDataConnection;
class TExtDiseaseList;

namespace workbook {
struct TSheet;
}

// The external disease list's sources and its lasting form, the file "extDiseaseList.xml" of
// the common data folder: a client-dataset packet whose fields are the list's columns (`Name`,
// then `OMIM`, `ICD10`, `SNOMED`, `OtherNum` and `OtherSys` as defined) and whose rows carry
// one attribute per value that is not null.
namespace extdiseaselist {

/** The list file's name in the common data folder. */
inline constexpr char16_t kListFileName[] = u"extDiseaseList.xml";

/** A list as it is read or written: its field names and its rows, null values for no code. */
struct TListData
{
    QStringList fieldNames;
    QList<QVariantList> rows;
};

/** One column of the list and the source column it is read from (none for `OtherSys`). */
struct TProjectedField
{
    QString name;
    QString sourceColumn;
};
/**
 * The columns a definition reads, in order: `Name` from the name field, `OMIM`, `ICD10` and
 * `SNOMED` from their fields when set, and `OtherNum` with `OtherSys` (the system's name) only
 * when both the other-number field and the system's name are set.
 */
QList<TProjectedField> projectionFor(const TExtDiseaseListDefinition &definition);

/** How a connection string reaches its list. */
enum class eSourceKind {
    skDatabase, // a table of a database the connections reach
    skWorkbook, // a worksheet of a workbook (Jet or ACE with "Excel" properties)
    skCsv       // a CSV file: the data source is its folder, the table its file name
};
eSourceKind sourceKindOf(const QString &connectionString);
/** The workbook or CSV file a spreadsheet source names (empty for a database source). */
QString spreadsheetFileOf(const TExtDiseaseListDefinition &definition);
/** Whether a spreadsheet source's first row names its columns ("HDR=NO" says not). */
bool spreadsheetHasHeaderRow(const QString &connectionString);
/** The connection string of a CSV list kept in `fileName`: its folder and the text properties. */
QString csvConnectionString(const QString &fileName);
/** The connection strings of a workbook, by its suffix: Jet for ".xls", ACE otherwise. */
QString workbookConnectionString(const QString &fileName, bool headerRow);

/**
 * The list of a sheet: its rows projected as the definition says, in the case-insensitive order
 * of their names, rows of one name keeping their order. Empty cells are null. False with
 * `error` naming the column the sheet lacks.
 */
bool listFromSheet(const workbook::TSheet &sheet,
                   const TExtDiseaseListDefinition &definition,
                   TListData &list,
                   QString &error);
/**
 * The list of a database table, read over `connection` (opened here on the definition's
 * string): the table and columns as the database names them, found without regard to case and
 * quoted by its driver, the rows in the order of their names; the other system's name is given
 * to each row as read, never written into the statement. False with `error`.
 */
bool listFromDatabase(TDataConnection &connection,
                      const TExtDiseaseListDefinition &definition,
                      TListData &list,
                      QString &error);
/** The list of whichever source the definition names; false with `error`. */
bool listFromSource(TDataConnection &connection,
                    const TExtDiseaseListDefinition &definition,
                    TListData &list,
                    QString &error);

/**
 * Reads a list file's bytes: every field type is taken as text. A damaged or foreign file, or
 * one with a document type, answers false with `error` and leaves `list` as it was.
 */
bool parseListFile(const QByteArray &bytes, TListData &list, QString &error);
/** `parseListFile` on the file at `path`. */
bool readListFile(const QString &path, TListData &list, QString &error);
/** The list's file text. */
QByteArray listFileText(const TListData &list);
/** Writes the list file whole or not at all: a failure keeps the earlier file. */
bool writeListFile(const QString &path, const TListData &list, QString &error);

/**
 * The data module's side of the user's list: `loadFile` fills its list from the file, `loadSource`
 * reads the source and writes the file. Each failure is told as "Opening ExtDiseaseListCDS" with
 * its reason and leaves the list empty (the earlier file stays).
 */
bool loadListFile(TExtDiseaseList &target, const QString &path);
bool loadListSource(TDataConnection &connection,
                    TExtDiseaseList &target,
                    const TExtDiseaseListDefinition &definition,
                    const QString &path);

} // namespace extdiseaselist
