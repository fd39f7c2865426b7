/*
 * Fetches an external disease list from a workbook, a CSV file or a database and keeps it as an
 * XML file that can be loaded again without the source. loadListSource reads through
 * listFromSource, which picks the reader by the connection string, then writes the file and fills
 * the list in memory; loadListFile fills it from the file alone. Both kinds of source are cut down
 * to the columns projectionFor names. The readers pass errors up as text and set their output only
 * on success, and the two load functions show the message.
 */
#include "database/uExtDiseaseListSource.h"

#include "database/uConnectionString.h"
#include "database/uExtDiseaseList.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "foundation/uWorkbookReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <numeric>

namespace extdiseaselist {

namespace {

const QString kDataPacket = QStringLiteral("DATAPACKET");
const QString kMetaData = QStringLiteral("METADATA");
const QString kFields = QStringLiteral("FIELDS");
const QString kField = QStringLiteral("FIELD");
const QString kRowData = QStringLiteral("ROWDATA");
const QString kRow = QStringLiteral("ROW");
const QString kAttrName = QStringLiteral("attrname");
// Marks the one projected field without a source column; both readers test for this name and fill
// in the definition's otherSysName instead.
const QString kOtherSys = QStringLiteral("OtherSys");

/** The column of `names` that is `wanted` without regard to case; -1 when none. */
qsizetype columnIndex(const QStringList &names, const QString &wanted)
{
    // The first match wins when two names differ only in case.
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names.at(i).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString missingColumn(const QString &column, const QString &table)
{
    return QStringLiteral("The column \"%1\" is not in \"%2\".").arg(column, table);
}

/** Rows in the case-insensitive order of their names; rows of one name keep their order. */
void sortByName(QList<QVariantList> &rows)
{
    // A null name compares as empty text and so comes first.
    std::stable_sort(rows.begin(), rows.end(), [](const QVariantList &a, const QVariantList &b) {
        return a.value(0).toString().compare(b.value(0).toString(), Qt::CaseInsensitive) < 0;
    });
}

/**
 * The name as the driver quotes it; empty when the driver leaves it bare (a name that already
 * looks quoted), which no statement may hold.
 */
QString quoted(const QSqlDriver *driver, const QString &name, QSqlDriver::IdentifierType type)
{
    if (!driver)
        return QString();
    const QString escaped = driver->escapeIdentifier(name, type);
    return driver->isIdentifierEscaped(escaped, type) && escaped != name ? escaped : QString();
}

QString unusableName(const QString &name)
{
    return QStringLiteral("The name \"%1\" cannot be used in a statement.").arg(name);
}

void tellNotOpened(const QString &reason)
{
    showMessageDialog(
        QStringLiteral("Opening ExtDiseaseListCDS"), QString(), reason, cbCancel, 0, tiError);
}

} // namespace

// Lists the wanted fields under fixed names with the source column of each. Name is there even if
// its column is not set, and stays first because sorting and filtering use the first field.
// OtherNum and OtherSys come as a pair or not at all, and OtherSys must stay last, since
// listFromDatabase appends its value after the selected ones. A definition with only a name and an
// ICD10 column gives Name, ICD10.
QList<TProjectedField> projectionFor(const TExtDiseaseListDefinition &definition)
{
    QList<TProjectedField> fields{{QStringLiteral("Name"), definition.nameField}};
    if (!definition.omimField.isEmpty())
        fields.append({QStringLiteral("OMIM"), definition.omimField});
    if (!definition.icd10Field.isEmpty())
        fields.append({QStringLiteral("ICD10"), definition.icd10Field});
    if (!definition.snomedField.isEmpty())
        fields.append({QStringLiteral("SNOMED"), definition.snomedField});
    if (!definition.otherNumField.isEmpty() && !definition.otherSysName.isEmpty()) {
        fields.append({QStringLiteral("OtherNum"), definition.otherNumField});
        fields.append({kOtherSys, QString()});
    }
    return fields;
}

// Only the Jet and ACE providers can stand for a spreadsheet, and the start of their extended
// properties decides: "Excel 12.0 Xml;HDR=YES" is a workbook, "text;HDR=YES" a CSV file. Jet or
// ACE with anything else there is treated as a database, like other providers.
eSourceKind sourceKindOf(const QString &connectionString)
{
    const TConnectionItems items = TConnectionItems::parse(connectionString);
    const QString provider = items.valueOf({"Provider"});
    const bool jetOrAce = provider.contains(QLatin1String("Jet.OLEDB"), Qt::CaseInsensitive)
                          || provider.contains(QLatin1String("ACE.OLEDB"), Qt::CaseInsensitive);
    if (!jetOrAce)
        return eSourceKind::skDatabase;
    const QString properties = items.valueOf({"Extended Properties"}).trimmed();
    if (properties.startsWith(QLatin1String("Excel"), Qt::CaseInsensitive))
        return eSourceKind::skWorkbook;
    if (properties.startsWith(QLatin1String("text"), Qt::CaseInsensitive))
        return eSourceKind::skCsv;
    return eSourceKind::skDatabase;
}

// A workbook's data source is the file itself, while a CSV's is the folder and the table is the
// file in it: "/lists" with table "codes.csv" gives "/lists/codes.csv". Empty means there is no
// file to read.
QString spreadsheetFileOf(const TExtDiseaseListDefinition &definition)
{
    const TConnectionItems items = TConnectionItems::parse(definition.connectionString);
    const QString source = items.valueOf({"Data Source"});
    switch (sourceKindOf(definition.connectionString)) {
    case eSourceKind::skWorkbook:
        return source;
    case eSourceKind::skCsv:
        // Only a file of that folder: a table naming another folder reaches nothing.
        if (definition.table.isEmpty() || definition.table.contains(QLatin1Char('/'))
            || definition.table.contains(QLatin1Char('\\'))
            || definition.table == QLatin1String("..") || definition.table == QLatin1String("."))
            return QString();
        return QDir(source).filePath(definition.table);
    case eSourceKind::skDatabase:
        break;
    }
    return QString();
}

bool spreadsheetHasHeaderRow(const QString &connectionString)
{
    const QString properties =
        TConnectionItems::parse(connectionString).valueOf({"Extended Properties"});
    // A string that says nothing about HDR counts as having a header row.
    return !properties.contains(QLatin1String("HDR=NO"), Qt::CaseInsensitive);
}

// Only the folder goes into the string, so the file's own name has to be kept as the definition's
// table for spreadsheetFileOf to join them again. The properties must begin with "text" for
// sourceKindOf to see a CSV.
QString csvConnectionString(const QString &fileName)
{
    return QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=")
           + connectionItemValue(QDir::toNativeSeparators(QFileInfo(fileName).absolutePath()))
           + QStringLiteral(";Extended Properties=\"text;HDR=YES;FMT=Delimited\"");
}

QString workbookConnectionString(const QString &fileName, bool headerRow)
{
    const QString header = headerRow ? QStringLiteral("HDR=YES") : QStringLiteral("HDR=NO");
    // ".xlsx" does not end in ".xls" and so takes the ACE branch below. Both forms begin their
    // properties with "Excel", which sourceKindOf looks for, and carry the HDR setting that
    // spreadsheetHasHeaderRow reads back.
    if (fileName.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")
               + connectionItemValue(fileName) + QStringLiteral(";Extended Properties=\"Excel 8.0;")
               + header + QStringLiteral("\"");
    return QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=")
           + connectionItemValue(fileName)
           + QStringLiteral(";Extended Properties=\"Excel 12.0 Xml;") + header
           + QStringLiteral(";IMEX=1\"");
}

// Finds the columns first, so a missing one fails before a row is read, then copies and sorts the
// rows.
bool listFromSheet(const workbook::TSheet &sheet,
                   const TExtDiseaseListDefinition &definition,
                   TListData &list,
                   QString &error)
{
    const QList<TProjectedField> fields = projectionFor(definition);
    QList<qsizetype> columns;
    for (const TProjectedField &field : fields) {
        if (field.name == kOtherSys) {
            // The -1 keeps the columns in step with the fields and stands for the fixed system
            // name in the row loop.
            columns << -1;
            continue;
        }
        const qsizetype column = columnIndex(sheet.columns, field.sourceColumn);
        if (column < 0) {
            error = missingColumn(field.sourceColumn, sheet.name);
            return false;
        }
        columns << column;
    }
    TListData read;
    for (const TProjectedField &field : fields)
        read.fieldNames << field.name;
    for (const QStringList &cells : sheet.rows) {
        // A row without text is no disease: the sheet's empty rows make no list rows.
        if (cells.isEmpty())
            continue;
        QVariantList row;
        row.reserve(columns.size());
        // A row may be shorter than the header; its missing cells read as empty and become null.
        // Columns 0, 2 and -1 on the cells "Gout", "x" give "Gout", null and the system's name.
        for (const qsizetype column : columns) {
            const QString cell = column < 0 ? definition.otherSysName : cells.value(column);
            row << (cell.isEmpty() ? QVariant() : QVariant(cell));
        }
        read.rows << std::move(row);
    }
    sortByName(read.rows);
    list = std::move(read);
    return true;
}

// Opens the definition's database on the given connection, matches the table and columns against
// what the database really has, and selects them under the projected names. The connection is left
// as it stands on return; loadListSource closes it.
bool listFromDatabase(TDataConnection &connection,
                      const TExtDiseaseListDefinition &definition,
                      TListData &list,
                      QString &error)
{
    connection.Close();
    connection.setConnectionString(definition.connectionString);
    // Tested before opening so that an unusable string gets a message of its own, with the
    // password taken out because the text is shown to the user.
    if (!qtConnectionFor(definition.connectionString).isValid()) {
        error = QStringLiteral("The connection string names no database that can be reached: ")
                + withoutPassword(definition.connectionString);
        return false;
    }
    if (!connection.Open()) {
        QStringList reasons;
        for (const TDBError &reason : connection.connection().errors())
            reasons << reason.description;
        error = reasons.join(QLatin1Char('\n'));
        // The joined reasons may be blank, and the user would then get a message without a cause.
        if (error.trimmed().isEmpty())
            error = QStringLiteral("The database could not be opened.");
        return false;
    }
    const QSqlDatabase db = connection.database();
    const QStringList tables = db.tables(QSql::Tables) + db.tables(QSql::Views);
    const qsizetype tableAt = columnIndex(tables, definition.table);
    if (tableAt < 0) {
        error = QStringLiteral("The table \"%1\" is not in the database.").arg(definition.table);
        return false;
    }
    // From here on the database's own spelling is used: "diseases" in the definition may match the
    // table "Diseases", and once quoted a name can be case-sensitive.
    const QString table = tables.at(tableAt);
    const QSqlRecord record = db.record(table);
    QStringList columnNames;
    for (int i = 0; i < record.count(); ++i)
        columnNames << record.fieldName(i);
    const QSqlDriver *driver = db.driver();
    const QList<TProjectedField> fields = projectionFor(definition);
    QStringList selected;
    QString nameColumn;
    // The other system's name is no column of the source: each row gets it as read, so that it
    // never stands in the statement (a value selected as a parameter cannot be fetched on every
    // engine).
    for (const TProjectedField &field : fields) {
        if (field.name == kOtherSys)
            continue;
        const qsizetype column = columnIndex(columnNames, field.sourceColumn);
        if (column < 0) {
            error = missingColumn(field.sourceColumn, table);
            return false;
        }
        const QString quotedColumn = quoted(driver, columnNames.at(column), QSqlDriver::FieldName);
        if (quotedColumn.isEmpty()) {
            error = unusableName(columnNames.at(column));
            return false;
        }
        // The first projected field is Name, so its column is the one to sort by.
        if (nameColumn.isEmpty())
            nameColumn = quotedColumn;
        // The alias needs no quoting, as it is one of projectionFor's fixed words.
        selected << quotedColumn + QStringLiteral(" AS ") + field.name;
    }
    const QString quotedTable = quoted(driver, table, QSqlDriver::TableName);
    if (quotedTable.isEmpty()) {
        error = unusableName(table);
        return false;
    }
    // With double quotes as the driver's quoting this gives, for example: SELECT "Title" AS Name,
    // "Code" AS ICD10 FROM "Diseases" ORDER BY "Title"; The order is the database's own collation,
    // so sortByName is not applied.
    const QString sql = QStringLiteral("SELECT ") + selected.join(QStringLiteral(", "))
                        + QStringLiteral(" FROM ") + quotedTable + QStringLiteral(" ORDER BY ")
                        + nameColumn + QLatin1Char(';');
    TStatementResult result = connection.run(sql, {}, eStatementUse::suForwardOnly);
    if (!result.ok()) {
        error = result.error.text();
        return false;
    }
    TListData read;
    for (const TProjectedField &field : fields)
        read.fieldNames << field.name;
    while (result.query.next()) {
        QVariantList row;
        row.reserve(fields.size());
        for (int i = 0; i < selected.size(); ++i) {
            const QVariant value = result.query.value(i);
            // Values become text whatever their type in the source, as in a list read from a file;
            // null stays null.
            row << (value.isNull() ? QVariant() : QVariant(value.toString()));
        }
        // Fewer selected columns than fields means that OtherSys was left out of the statement;
        // being last, its value is simply appended.
        if (selected.size() < fields.size())
            row << definition.otherSysName;
        read.rows << std::move(row);
    }
    // next() also answers false when fetching breaks off, so without this test a partial list
    // would pass for a complete one.
    if (result.query.lastError().type() != QSqlError::NoError) {
        error = result.query.lastError().text();
        return false;
    }
    list = std::move(read);
    return true;
}

// Sends a database to listFromDatabase and reads a spreadsheet file directly, in which case the
// connection is not used.
bool listFromSource(TDataConnection &connection,
                    const TExtDiseaseListDefinition &definition,
                    TListData &list,
                    QString &error)
{
    if (sourceKindOf(definition.connectionString) == eSourceKind::skDatabase)
        return listFromDatabase(connection, definition, list, error);
    const QString file = spreadsheetFileOf(definition);
    if (file.isEmpty()) {
        error = QStringLiteral("The list's file is not named.");
        return false;
    }
    workbook::TReadOptions options;
    options.headerRow = spreadsheetHasHeaderRow(definition.connectionString);
    const std::optional<workbook::TWorkbook> book = workbook::readWorkbook(file, options, error);
    if (!book)
        return false;
    // A CSV file is its one sheet, whatever the table says.
    const workbook::TSheet *sheet =
        sourceKindOf(definition.connectionString) == eSourceKind::skCsv && !book->sheets.isEmpty()
            ? &book->sheets.first()
            : book->sheet(definition.table);
    if (!sheet) {
        error = QStringLiteral("The worksheet \"%1\" is not in %2.").arg(definition.table, file);
        return false;
    }
    return listFromSheet(*sheet, definition, list, error);
}

// Walks the XML with `place` holding the container it is in: the packet, its metadata with the
// fields, then the row data. Unknown elements in the packet or metadata are skipped whole, but a
// stray one among the fields or rows ends the reading as damage.
bool parseListFile(const QByteArray &bytes, TListData &list, QString &error)
{
    QXmlStreamReader xml(bytes);
    TListData read;
    QHash<QString, int> fieldAt;
    enum class ePlace { pNone, pPacket, pMetaData, pFields, pRowData } place = ePlace::pNone;
    bool sawPacket = false;
    bool sawRowData = false;
    // Answers false so that a caller can set the error and return in one statement.
    const auto fail = [&error, &xml](const QString &reason) {
        error = reason;
        if (xml.lineNumber() > 0)
            error += QStringLiteral(" (line %1)").arg(xml.lineNumber());
        return false;
    };
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        // A document type could declare entities that change what the values expand to, so the
        // file is refused at that point.
        if (token == QXmlStreamReader::DTD)
            return fail(QStringLiteral("The file holds a document type declaration."));
        if (token == QXmlStreamReader::EndElement) {
            const QStringView name = xml.name();
            // Fields, rows and skipped elements are consumed together with their end tags, so only
            // the containers' ends arrive here, and each steps back to its parent. The packet's
            // own end changes nothing.
            if (name == kFields || name == kRowData)
                place = name == kFields ? ePlace::pMetaData : ePlace::pPacket;
            else if (name == kMetaData)
                place = ePlace::pPacket;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        switch (place) {
        case ePlace::pNone:
            if (name != kDataPacket || sawPacket)
                return fail(QStringLiteral("The file is no disease list."));
            sawPacket = true;
            place = ePlace::pPacket;
            break;
        case ePlace::pPacket:
            if (name == kMetaData) {
                if (!read.fieldNames.isEmpty())
                    return fail(QStringLiteral("The list's fields are given twice."));
                place = ePlace::pMetaData;
            } else if (name == kRowData) {
                // Row values are placed through fieldAt, which is complete only once the fields
                // have been read.
                if (read.fieldNames.isEmpty())
                    return fail(QStringLiteral("The list's rows come before its fields."));
                if (sawRowData)
                    return fail(QStringLiteral("The list's rows are given twice."));
                sawRowData = true;
                place = ePlace::pRowData;
            } else {
                xml.skipCurrentElement();
            }
            break;
        case ePlace::pMetaData:
            if (name == kFields)
                place = ePlace::pFields;
            else
                xml.skipCurrentElement();
            break;
        case ePlace::pFields: {
            if (name != kField)
                return fail(QStringLiteral("The list's fields are damaged."));
            const QString field = xml.attributes().value(kAttrName).toString();
            // The name is the key that leads from a row's attribute to its position, so it must be
            // present and unique. Fields Name and ICD10 get positions 0 and 1.
            if (field.isEmpty() || fieldAt.contains(field))
                return fail(QStringLiteral("A field of the list has no name or one given twice."));
            fieldAt.insert(field, int(read.fieldNames.size()));
            read.fieldNames << field;
            xml.skipCurrentElement();
            break;
        }
        case ePlace::pRowData: {
            if (name != kRow)
                return fail(QStringLiteral("The list's rows are damaged."));
            // Starts with a null for each field, so an attribute the row lacks stays null: with
            // fields Name and ICD10, a row holding only Name="Gout" becomes "Gout", null.
            QVariantList row(read.fieldNames.size());
            for (const QXmlStreamAttribute &attribute : xml.attributes()) {
                const auto at = fieldAt.constFind(attribute.name().toString());
                // What the packet says of a row beyond its values (its state) is no value.
                if (at != fieldAt.cend())
                    row[*at] = attribute.value().toString();
            }
            read.rows << std::move(row);
            xml.skipCurrentElement();
            break;
        }
        }
    }
    // atEnd() is also true after a parse error, so malformed or cut-off XML leaves the loop like a
    // finished file and is told apart only here.
    if (xml.hasError())
        return fail(xml.errorString());
    // Fields are required, but row data is not: a packet without it is an empty list.
    if (!sawPacket || read.fieldNames.isEmpty())
        return fail(QStringLiteral("The file is no disease list."));
    list = std::move(read);
    return true;
}

bool readListFile(const QString &path, TListData &list, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    if (!parseListFile(file.readAll(), list, error)) {
        error = path + QStringLiteral(": ") + error;
        return false;
    }
    return true;
}

// Writes the layout parseListFile expects, with the fields ahead of the rows. Field names become
// attribute names and must therefore be valid XML names, as projectionFor's are.
QByteArray listFileText(const TListData &list)
{
    QByteArray text;
    QXmlStreamWriter xml(&text);
    xml.writeStartDocument();
    xml.writeStartElement(kDataPacket);
    xml.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    xml.writeStartElement(kMetaData);
    xml.writeStartElement(kFields);
    for (qsizetype field = 0; field < list.fieldNames.size(); ++field) {
        // The width is the longest value's length, and at least 1 for a column without text:
        // "Gout" and "Asthma" give 6.
        qsizetype width = 1;
        for (const QVariantList &row : list.rows)
            width = std::max(width, row.value(field).toString().size());
        xml.writeEmptyElement(kField);
        xml.writeAttribute(kAttrName, list.fieldNames.at(field));
        xml.writeAttribute(QStringLiteral("fieldtype"), QStringLiteral("string"));
        xml.writeAttribute(QStringLiteral("WIDTH"), QString::number(width));
    }
    xml.writeEndElement(); // FIELDS
    // The parser skips this element, as it does anything in the metadata other than the fields.
    xml.writeEmptyElement(QStringLiteral("PARAMS"));
    xml.writeEndElement(); // METADATA
    xml.writeStartElement(kRowData);
    for (const QVariantList &row : list.rows) {
        xml.writeEmptyElement(kRow);
        for (qsizetype field = 0; field < list.fieldNames.size(); ++field) {
            const QVariant value = row.value(field);
            // A null is written by leaving its attribute out, which the parser turns back into
            // null.
            if (!value.isNull())
                xml.writeAttribute(list.fieldNames.at(field), value.toString());
        }
    }
    xml.writeEndElement(); // ROWDATA
    xml.writeEndElement(); // DATAPACKET
    xml.writeEndDocument();
    return text;
}

bool writeListFile(const QString &path, const TListData &list, QString &error)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing list file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(listFileText(list)) < 0 || !file.commit()) {
        error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

bool loadListFile(TExtDiseaseList &target, const QString &path)
{
    // Emptied first, so that after a failure the old list is not taken for the one asked for.
    target.clear();
    TListData list;
    QString error;
    if (!readListFile(path, list, error)) {
        tellNotOpened(error);
        return false;
    }
    target.setData(list.fieldNames, list.rows);
    return true;
}

// Reads the source, stores the result at `path` and only then fills the target. If the file cannot
// be written the target stays empty, even though the source was read.
bool loadListSource(TDataConnection &connection,
                    TExtDiseaseList &target,
                    const TExtDiseaseListDefinition &definition,
                    const QString &path)
{
    target.clear();
    TListData list;
    QString error;
    const bool read = listFromSource(connection, definition, list, error);
    // Closed whether or not the read succeeded; the rows and the error text are already copied
    // out.
    connection.Close();
    // The file is written only after a successful read, so `error` holds the reason of whichever
    // step failed.
    if (!read || !writeListFile(path, list, error)) {
        tellNotOpened(error);
        return false;
    }
    target.setData(list.fieldNames, list.rows);
    return true;
}

} // namespace extdiseaselist
