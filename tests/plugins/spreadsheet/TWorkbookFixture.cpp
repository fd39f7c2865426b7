/*
 * Builds small .xlsx files with libzip from a plain description of cells, strings and styles. The
 * cell helpers only fill in records; writeXlsx turns them into XML text and hands each part to
 * addPart, which queues it in the archive. Nothing reaches the disk until the archive is closed at
 * the end, so the outcome of that close belongs to the result. Cells refer to shared strings and
 * styles by position, so the order of those lists in the book matters.
 */
#include "TWorkbookFixture.h"

#include "plugins/spreadsheet/uMain.h"

#include <QFile>
#include <QMap>

#include <zip.h>

namespace {

// The HTML escapes for <, >, & and the double quote are valid in XML too, so the result fits both
// element text and a quoted attribute such as a format code.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Queues one part under the given name. libzip reads the data only when the archive is closed,
// long after the local byte array has gone, so it is given a heap copy. The last argument of 1
// makes libzip free that copy along with the source.
bool addPart(zip_t *zip, const char *name, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    void *copy = malloc(size_t(bytes.size()));
    memcpy(copy, bytes.constData(), size_t(bytes.size()));
    zip_source_t *source = zip_source_buffer(zip, copy, zip_uint64_t(bytes.size()), 1);
    if (!source)
        return false;
    // Once added, the source belongs to the archive. If adding fails it is still ours and must be
    // freed here.
    if (zip_file_add(zip, name, source, ZIP_FL_OVERWRITE) < 0) {
        zip_source_free(source);
        return false;
    }
    return true;
}

// Skips the column letters and reads the rest as the row: "AB12" gives 12. A reference without
// digits gives 0.
int rowOf(const QString &ref)
{
    qsizetype i = 0;
    while (i < ref.size() && ref.at(i).isLetter())
        ++i;
    return ref.mid(i).toInt();
}

} // namespace

// Replaces what the file held. A short write counts as failure, and an empty array gives an empty
// file and true.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The number is passed as text, so the sheet holds exactly the digits the test chose, with no
// formatting in between.
TXlsxCell numberCell(const QString &ref, const QString &value, int style)
{
    return {ref, value, QString(), style, QString()};
}

TXlsxCell typedCell(const QString &ref, const QString &value, const QString &type)
{
    return {ref, value, type, -1, QString()};
}

// The text goes into its own field and the value stays empty, so the cell is written with "is" and
// without "v".
TXlsxCell inlineCell(const QString &ref, const QString &text)
{
    return {ref, QString(), QStringLiteral("inlineStr"), -1, text};
}

// The string is appended first, so its index is the new size less one: the first text is stored as
// "0". Equal texts are not merged. The cell only makes sense in the book it was made for.
TXlsxCell sharedText(TXlsxBook &book, const QString &ref, const QString &text)
{
    book.sharedStrings.append(text);
    return typedCell(ref, QString::number(book.sharedStrings.size() - 1), QStringLiteral("s"));
}

QList<TXlsxCell> textRow(int row, const QStringList &texts)
{
    QList<TXlsxCell> cells;
    // An empty text leaves its cell out but still uses up the column: row 3 with "P2", "1", "",
    // "P1" gives A3, B3 and D3.
    for (int c = 0; c < texts.size(); ++c)
        if (!texts.at(c).isEmpty())
            cells.append(
                inlineCell(spreadsheet::columnLetters(c) + QString::number(row), texts.at(c)));
    return cells;
}

bool writeXlsx(const QString &path, const TXlsxBook &book)
{
    // The old file goes first, so that after a failed write an earlier workbook is not taken for
    // the new one.
    QFile::remove(path);
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    const QString ns = QStringLiteral(
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"");
    const QString rel =
        QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
    // Parts get their content type from the file extension alone, through these two defaults. From
    // here on "ok" gathers the results: after the first failure no further part is added.
    bool ok = addPart(
        zip,
        "[Content_Types].xml",
        QStringLiteral(
            "<?xml version=\"1.0\"?><Types "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Default Extension=\"rels\" "
            "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/></Types>"));
    ok = ok
         && addPart(zip,
                    "_rels/.rels",
                    QStringLiteral("<?xml version=\"1.0\"?><Relationships "
                                   "xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                   "relationships\"><Relationship Id=\"rId1\" Type=\"%1"
                                   "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>")
                        .arg(rel));
    // The r:id of a sheet must match a relationship Id in the links below, which is how a reader
    // gets from the sheet's name to its part.
    QString sheets = QStringLiteral("<sheet name=\"Family\" sheetId=\"1\" r:id=\"rId1\"/>");
    QString links = QStringLiteral("<Relationship Id=\"rId1\" Type=\"%1worksheet\" "
                                   "Target=\"worksheets/sheet1.xml\"/>"
                                   "<Relationship Id=\"rId2\" Type=\"%1styles\" "
                                   "Target=\"styles.xml\"/>"
                                   "<Relationship Id=\"rId3\" Type=\"%1sharedStrings\" "
                                   "Target=\"sharedStrings.xml\"/>")
                        .arg(rel);
    // rId1 to rId3 are taken by the first sheet, the styles and the shared strings, so the second
    // sheet uses rId4.
    if (book.secondSheet) {
        sheets += QStringLiteral("<sheet name=\"Other\" sheetId=\"2\" r:id=\"rId4\"/>");
        links += QStringLiteral("<Relationship Id=\"rId4\" Type=\"%1worksheet\" "
                                "Target=\"worksheets/sheet2.xml\"/>")
                     .arg(rel);
        ok = ok
             && addPart(zip,
                        "xl/worksheets/sheet2.xml",
                        QStringLiteral("<?xml version=\"1.0\"?><worksheet %1><sheetData><row "
                                       "r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Other sheet</t>"
                                       "</is></c></row></sheetData></worksheet>")
                            .arg(ns));
    }
    // Passing the texts to a single arg call fills the places in one pass, so a percent sign
    // followed by a digit in an inserted text is not taken for a place. The date1904 flag makes
    // day numbers count from 1904 instead of 1900.
    ok = ok
         && addPart(zip,
                    "xl/workbook.xml",
                    QStringLiteral("<?xml version=\"1.0\"?><workbook %1>%2<sheets>%3</sheets>"
                                   "</workbook>")
                        .arg(ns,
                             book.date1904 ? QStringLiteral("<workbookPr date1904=\"1\"/>")
                                           : QStringLiteral("<workbookPr/>"),
                             sheets));
    ok = ok
         && addPart(zip,
                    "xl/_rels/workbook.xml.rels",
                    QStringLiteral("<?xml version=\"1.0\"?><Relationships "
                                   "xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                   "relationships\">%1</Relationships>")
                        .arg(links));
    QString formats;
    for (const auto &[id, code] : book.numberFormats)
        formats += QStringLiteral("<numFmt numFmtId=\"%1\" formatCode=\"%2\"/>")
                       .arg(id)
                       .arg(escaped(code));
    QString styles;
    // The position in this list is the number a cell's style refers to: with {0, 164}, a cell of
    // style 1 is shown through format 164.
    for (const int id : book.cellStyles)
        styles +=
            QStringLiteral("<xf numFmtId=\"%1\" fontId=\"0\" applyNumberFormat=\"1\"/>").arg(id);
    // A cell style format that is not a cell's: it must not count among the cells' styles.
    ok = ok
         && addPart(zip,
                    "xl/styles.xml",
                    QStringLiteral("<?xml version=\"1.0\"?><styleSheet %1><numFmts>%2</numFmts>"
                                   "<cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs>"
                                   "<cellXfs>%3</cellXfs></styleSheet>")
                        .arg(ns, formats, styles));
    QString strings;
    // Written in list order, because cells refer to these by index. The xml:space attribute keeps
    // leading and trailing blanks.
    for (const QString &s : book.sharedStrings)
        strings += QStringLiteral("<si><t xml:space=\"preserve\">%1</t></si>").arg(escaped(s));
    ok = ok
         && addPart(zip,
                    "xl/sharedStrings.xml",
                    QStringLiteral("<?xml version=\"1.0\"?><sst %1>%2</sst>").arg(ns, strings));
    // Collects the cells' XML by row number. The map sorts the rows, so a cell may be added to the
    // book after cells of later rows; within a row the cells keep the order of the list.
    QMap<int, QString> rows;
    for (const TXlsxCell &cell : book.cells) {
        QString xml = QStringLiteral("<c r=\"%1\"").arg(cell.ref);
        if (!cell.type.isEmpty())
            xml += QStringLiteral(" t=\"%1\"").arg(cell.type);
        // Style 0 is a real style and is written; only a negative number leaves the attribute out.
        if (cell.style >= 0)
            xml += QStringLiteral(" s=\"%1\"").arg(cell.style);
        xml += u'>';
        if (!cell.value.isEmpty())
            xml += QStringLiteral("<v>%1</v>").arg(escaped(cell.value));
        if (cell.type == u"inlineStr")
            xml += QStringLiteral("<is><t xml:space=\"preserve\">%1</t></is>")
                       .arg(escaped(cell.inlineText));
        xml += QStringLiteral("</c>");
        rows[rowOf(cell.ref)] += xml;
    }
    QString data;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        data += QStringLiteral("<row r=\"%1\">%2</row>").arg(it.key()).arg(it.value());
    // A ready-made sheet text replaces the whole part, and the cells are then not used. Styles and
    // shared strings are still written from the book.
    ok = ok
         && addPart(zip,
                    "xl/worksheets/sheet1.xml",
                    !book.sheetXml.isEmpty()
                        ? book.sheetXml
                        : QStringLiteral("<?xml version=\"1.0\"?><worksheet %1><sheetData>%2"
                                         "</sheetData></worksheet>")
                              .arg(ns, data));
    // Discarding drops the queued parts without writing a file.
    if (!ok) {
        zip_discard(zip);
        return false;
    }
    // The archive is written here, so errors such as a full disk or a missing folder can first
    // appear at this point.
    return zip_close(zip) == 0;
}
