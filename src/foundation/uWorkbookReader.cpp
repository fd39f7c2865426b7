#include "foundation/uWorkbookReader.h"

#include "foundation/uAnsi.h"
#include "foundation/uNumberFormats.h"
#include "foundation/uOfficeConverter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <freexl.h>
#include <zip.h>

#include <algorithm>
#include <map>
#include <memory>

namespace workbook {

namespace {

enum class TKind { unknown, csv, xls, xlsx };

TKind kindOf(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"csv")
        return TKind::csv;
    if (suffix == u"xls")
        return TKind::xls;
    if (suffix == u"xlsx")
        return TKind::xlsx;
    return TKind::unknown;
}

QString fileError(const QString &path, const QString &what)
{
    return QStringLiteral("The file \"%1\" %2").arg(QDir::toNativeSeparators(path), what);
}

QString damaged(const QString &path, const QString &detail)
{
    QString reason = detail;
    while (reason.endsWith(u'.'))
        reason.chop(1);
    return fileError(path, QStringLiteral("is damaged or not a workbook: %1.").arg(reason));
}

QString tooLarge(const QString &path)
{
    return fileError(
        path,
        QStringLiteral("is larger than %1 MB; it is not read.").arg(kMaxFileBytes / (1024 * 1024)));
}

const QString kSaveAsAdvice = QStringLiteral("Save the file as .xlsx or .csv and open that.");

// ---- cells by row, as a reader finds them ----

/** A cell with text, at its column counted from 0. */
struct TCell
{
    int column = 0;
    QString text;
};

/**
 * The cells with text of a sheet as a reader finds them, by row and, within a row, by column:
 * the empty cells between them take no memory, however far apart the cells lie. A ".csv" also
 * counts its lines and the items of its longest line, as every line is a row there.
 */
class TGrid
{
public:
    /** Puts the text at its place; false, holding nothing more, past kMaxHeldCells cells. */
    [[nodiscard]] bool put(int row, int column, const QString &text)
    {
        std::vector<TCell> &cells = fRows[row];
        // Readers go left to right: the new cell nearly always comes last.
        auto at = cells.end();
        if (!cells.empty() && cells.back().column >= column) {
            at = std::lower_bound(cells.begin(), cells.end(), column, [](const TCell &c, int col) {
                return c.column < col;
            });
            if (at->column == column) {
                at->text = text;
                return true;
            }
        }
        if (fCells >= kMaxHeldCells)
            return false;
        cells.insert(at, TCell{column, text});
        ++fCells;
        return true;
    }
    const std::map<int, std::vector<TCell>> &rows() const { return fRows; }

    /** The lines of a ".csv", each a row whether it holds text or not. */
    int lines = 0;
    /** The items of a ".csv"'s longest line. */
    int width = 0;

private:
    std::map<int, std::vector<TCell>> fRows;
    qint64 fCells = 0;
};

QString tooManyCells(const QString &path)
{
    return fileError(
        path,
        QStringLiteral("holds a sheet of more than %1 cells; it is not read.").arg(kMaxHeldCells));
}

/**
 * The sheet of a grid. For a spreadsheet only the used range counts, as Excel keeps it: rows
 * and columns before the first cell with text, and after the last, are left out. A ".csv"
 * keeps every row it has and as many columns as its longest row.
 *
 * A row holds its cells up to its last cell with text, so that a stray cell far to the right
 * costs its own row and not every row of the sheet; the cells a sheet would hold are counted
 * before any is made.
 */
std::optional<TSheet> sheetOf(const QString &name,
                              const TGrid &grid,
                              bool usedRangeOnly,
                              const TReadOptions &options,
                              const QString &path,
                              QString &error)
{
    TSheet sheet;
    sheet.name = name;
    int firstRow = -1;
    int lastRow = -1;
    int firstColumn = -1;
    int lastColumn = -1;
    if (usedRangeOnly) {
        for (const auto &[row, cells] : grid.rows()) {
            if (cells.empty())
                continue;
            if (firstRow < 0)
                firstRow = row;
            lastRow = row;
            if (firstColumn < 0 || cells.front().column < firstColumn)
                firstColumn = cells.front().column;
            lastColumn = std::max(lastColumn, cells.back().column);
        }
    } else if (grid.lines > 0 && grid.width > 0) {
        firstRow = 0;
        lastRow = grid.lines - 1;
        firstColumn = 0;
        lastColumn = grid.width - 1;
    }
    if (firstRow < 0)
        return sheet;
    if (options.fromFirstCell) {
        firstRow = 0;
        firstColumn = 0;
    }
    const int width = lastColumn - firstColumn + 1;
    const qint64 height = qint64(lastRow) - firstRow + 1;
    qint64 held = width;
    for (const auto &[row, cells] : grid.rows())
        if (!cells.empty() && row >= firstRow)
            held += cells.back().column - firstColumn + 1;
    if (height * width > kMaxCells || held > kMaxHeldCells) {
        error = fileError(path,
                          QStringLiteral("holds a sheet of more than %1 cells; it is not read.")
                              .arg(height * width > kMaxCells ? kMaxCells : kMaxHeldCells));
        return std::nullopt;
    }

    const auto rowAt = [&](int row) {
        QStringList texts;
        const auto found = grid.rows().find(row);
        if (found == grid.rows().end() || found->second.empty())
            return texts;
        texts.resize(found->second.back().column - firstColumn + 1);
        for (const TCell &cell : found->second)
            texts[cell.column - firstColumn] = cell.text;
        return texts;
    };
    int dataRow = firstRow;
    if (options.headerRow) {
        sheet.columns = rowAt(firstRow);
        sheet.columns.resize(width);
        ++dataRow;
        // A column without a name gets the name it would have without a header row.
        for (int c = 0; c < width; ++c)
            if (sheet.columns.at(c).isEmpty())
                sheet.columns[c] = QStringLiteral("F%1").arg(c + 1);
    } else {
        sheet.columns.reserve(width);
        for (int c = 0; c < width; ++c)
            sheet.columns.append(QStringLiteral("F%1").arg(c + 1));
    }
    if (lastRow >= dataRow)
        sheet.rows.reserve(qsizetype(lastRow - dataRow + 1));
    for (int row = dataRow; row <= lastRow; ++row)
        sheet.rows.append(rowAt(row));
    return sheet;
}

// ---- ".csv" ----

QString decodedCsv(const QByteArray &bytes)
{
    const bool utf8Mark = bytes.startsWith("\xEF\xBB\xBF");
    const QByteArray body = utf8Mark ? bytes.mid(3) : bytes;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    return utf8.hasError() ? fromWindows1252(body) : text;
}

/**
 * The rows of a comma-separated text. An item starting with a quote runs to its closing quote
 * (a doubled quote inside stands for one, and line ends inside belong to the item); text
 * between the closing quote and the next comma is added to it. Lines end at LF, CRLF or CR;
 * an empty line is no row.
 */
std::optional<TGrid> csvGrid(const QString &text)
{
    TGrid grid;
    const qsizetype n = text.size();
    qsizetype i = 0;
    int rowNumber = 0;
    int items = 0; // of the line being read
    qsizetype lineStart = 0;
    // Only items with text are held; the line's count of items gives the sheet its width.
    const auto add = [&](const QString &item) {
        if (items >= kMaxColumns)
            return true;
        ++items;
        return item.isEmpty() || grid.put(rowNumber, items - 1, item);
    };
    while (i < n && rowNumber < kMaxRows) {
        QString item;
        if (text.at(i) == u'"') {
            ++i;
            while (true) {
                const qsizetype quote = text.indexOf(u'"', i);
                if (quote < 0) {
                    item += QStringView(text).mid(i);
                    i = n;
                    break;
                }
                item += QStringView(text).mid(i, quote - i);
                i = quote + 1;
                if (i < n && text.at(i) == u'"') {
                    item += u'"';
                    ++i;
                } else {
                    break;
                }
            }
        }
        qsizetype end = i;
        while (end < n && text.at(end) != u',' && text.at(end) != u'\n' && text.at(end) != u'\r')
            ++end;
        item += QStringView(text).mid(i, end - i);
        i = end;
        if (!add(item))
            return std::nullopt;
        if (i < n && text.at(i) == u',') {
            ++i;
            if (i < n)
                continue;
            add(QString()); // a comma ends the text: one more empty item
        }
        if (i > lineStart) {
            grid.width = std::max(grid.width, items);
            grid.lines = ++rowNumber;
        }
        items = 0;
        if (i < n && text.at(i) == u'\r')
            ++i;
        else if (i < n && text.at(i) == u'\n')
            ++i;
        if (i < n && text.at(i) == u'\n' && text.at(i - 1) == u'\r')
            ++i;
        lineStart = i;
    }
    return grid;
}

std::optional<TWorkbook>
readCsv(const QByteArray &bytes, const QString &path, const TReadOptions &options, QString &error)
{
    const std::optional<TGrid> grid = csvGrid(decodedCsv(bytes));
    if (!grid) {
        error = tooManyCells(path);
        return std::nullopt;
    }
    const std::optional<TSheet> sheet =
        sheetOf(QFileInfo(path).fileName(), *grid, false, options, path, error);
    if (!sheet)
        return std::nullopt;
    TWorkbook book;
    book.sheets.append(*sheet);
    return book;
}

// ---- ".xlsx": a zip package of XML parts ----

/**
 * Reads the XML of one part. A document type declaration is refused before anything else is
 * read: no workbook carries one, and entity expansion bombs come in through it.
 *
 * The reader is given the part a piece at a time: handed a sheet of many megabytes at once,
 * QXmlStreamReader takes nearly twice as long over it.
 */
class TPartXml
{
public:
    explicit TPartXml(const QByteArray &bytes)
        : fBytes(bytes)
    {}

    /** The next token; false at the end of the part, at a declaration or at damage. */
    bool next()
    {
        while (true) {
            const QXmlStreamReader::TokenType token = fXml.readNext();
            if (token == QXmlStreamReader::Invalid
                && fXml.error() == QXmlStreamReader::PrematureEndOfDocumentError
                && fFed < fBytes.size()) {
                fXml.addData(fBytes.mid(fFed, kPiece));
                fFed += kPiece;
                continue;
            }
            if (token == QXmlStreamReader::DTD) {
                fDoctype = true;
                return false;
            }
            return token != QXmlStreamReader::EndDocument && token != QXmlStreamReader::Invalid;
        }
    }

    bool isStart(QStringView name) const { return fXml.isStartElement() && fXml.name() == name; }

    /** The attribute of the element just started; valid until the next call. */
    QStringView attribute(const char *name)
    {
        fAttributes = fXml.attributes();
        return fAttributes.value(QLatin1StringView(name));
    }
    QXmlStreamReader &xml() { return fXml; }

    /** The text of the element just started, read to its end, with its child elements' text. */
    QString elementText()
    {
        QString text;
        int depth = 0;
        while (next()) {
            if (fXml.isCharacters())
                text += fXml.text();
            else if (fXml.isStartElement())
                ++depth;
            else if (fXml.isEndElement() && --depth < 0)
                break;
        }
        return text;
    }

    /** The text of the rich-text element just started ("si", "is"), without phonetic guides. */
    QString richText()
    {
        QString text;
        int depth = 0;
        int phonetic = 0;
        while (next()) {
            if (fXml.isStartElement()) {
                if (fXml.name() == u"rPh")
                    ++phonetic;
                if (fXml.name() == u"t") {
                    const QString run = elementText();
                    if (phonetic == 0)
                        text += run;
                    continue;
                }
                ++depth;
            } else if (fXml.isEndElement()) {
                if (fXml.name() == u"rPh")
                    --phonetic;
                if (--depth < 0)
                    break;
            }
        }
        return text;
    }

    /** After the last token: true when the part was read whole; otherwise `error` says why. */
    bool finished(const QString &path, const QString &part, QString &error) const
    {
        if (fDoctype) {
            error = fileError(path,
                              QStringLiteral("holds a document type declaration in %1, which "
                                             "no workbook has; it is not read.")
                                  .arg(part));
            return false;
        }
        if (fXml.hasError()) {
            error = damaged(path,
                            QStringLiteral("%1, line %2: %3")
                                .arg(part)
                                .arg(fXml.lineNumber())
                                .arg(fXml.errorString()));
            return false;
        }
        return true;
    }

private:
    static constexpr qsizetype kPiece = 16 * 1024;

    QByteArray fBytes;
    qsizetype fFed = 0;
    QXmlStreamReader fXml;
    QXmlStreamAttributes fAttributes;
    bool fDoctype = false;
};

struct TRelationship
{
    QString id;
    QString type;
    QString target; // the part's name in the package
};

/** The part that `target` names, seen from the part `source`; empty when it lies outside. */
QString resolvedTarget(const QString &source, QStringView target)
{
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target.mid(1).toString());
    const QString folder = source.left(source.lastIndexOf(u'/') + 1);
    const QString resolved = QDir::cleanPath(folder + target.toString());
    return resolved.startsWith(u"../") || resolved == u".." ? QString() : resolved;
}

struct TZipCloser
{
    void operator()(zip_t *zip) const { zip_discard(zip); }
};

struct TZipFileCloser
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

class TXlsxReader
{
public:
    struct TSheetPart
    {
        QString name;
        QString part;
    };

    TXlsxReader(const QByteArray &bytes, const QString &path)
        : fBytes(bytes)
        , fPath(path)
    {}

    /** Opens the package and lists its worksheets, in the workbook's order. */
    bool open(QString &error)
    {
        zip_error_t zipError;
        zip_error_init(&zipError);
        zip_source_t *source =
            zip_source_buffer_create(fBytes.constData(), zip_uint64_t(fBytes.size()), 0, &zipError);
        if (source)
            fZip.reset(zip_open_from_source(source, ZIP_RDONLY, &zipError));
        if (!fZip) {
            if (source)
                zip_source_free(source);
            error = damaged(fPath, QString::fromUtf8(zip_error_strerror(&zipError)));
            zip_error_fini(&zipError);
            return false;
        }
        zip_error_fini(&zipError);

        const std::optional<QList<TRelationship>> package = relationships(QString(), error);
        if (!package)
            return false;
        fWorkbookPart = QStringLiteral("xl/workbook.xml");
        for (const TRelationship &r : *package)
            if (r.type.endsWith(u"/officeDocument"))
                fWorkbookPart = r.target;
        const QString &workbookPart = fWorkbookPart;
        const std::optional<QList<TRelationship>> links = relationships(workbookPart, error);
        if (!links)
            return false;
        for (const TRelationship &r : *links) {
            if (r.type.endsWith(u"/sharedStrings"))
                fSharedStringsPart = r.target;
            else if (r.type.endsWith(u"/styles"))
                fStylesPart = r.target;
        }

        const std::optional<QByteArray> bytes = readPart(workbookPart, error);
        if (!bytes)
            return false;
        if (bytes->isNull()) {
            error = damaged(fPath, QStringLiteral("it has no workbook part"));
            return false;
        }
        TPartXml xml(*bytes);
        while (xml.next()) {
            if (xml.isStart(u"workbookPr")) {
                const QStringView flag = xml.attribute("date1904");
                fDate1904 = flag == u"1" || flag.compare(u"true", Qt::CaseInsensitive) == 0;
            }
            if (!xml.isStart(u"sheet"))
                continue;
            // The relationship's id, whatever prefix its namespace has here ("r:id").
            QString id;
            const QXmlStreamAttributes attributes = xml.xml().attributes();
            for (const QXmlStreamAttribute &a : attributes)
                if (a.name() == u"id")
                    id = a.value().toString();
            // Chart and dialog sheets hold no cells: only worksheets count.
            for (const TRelationship &r : *links)
                if (r.id == id && r.type.endsWith(u"/worksheet"))
                    fSheets.append({xml.attribute("name").toString(), r.target});
        }
        return xml.finished(fPath, workbookPart, error);
    }

    const QList<TSheetPart> &sheets() const { return fSheets; }
    const QString &workbookPart() const { return fWorkbookPart; }

    std::optional<TSheet>
    readSheet(const TSheetPart &sheet, const TReadOptions &options, QString &error)
    {
        if (!fSharedStringsRead && !readSharedStrings(error))
            return std::nullopt;
        if (options.displayedText && !fStylesRead && !readStyles(error))
            return std::nullopt;
        const std::optional<QByteArray> bytes = readPart(sheet.part, error);
        if (!bytes)
            return std::nullopt;
        if (bytes->isNull()) {
            error = damaged(fPath, QStringLiteral("the sheet \"%1\" has no part").arg(sheet.name));
            return std::nullopt;
        }
        // Rows and cells may leave gaps, and then need not say where they are: a row without
        // a number follows the one before, a cell without a reference the cell before.
        TGrid grid;
        TPartXml xml(*bytes);
        int row = -1;
        int column = -1;
        while (xml.next()) {
            if (xml.isStart(u"row")) {
                bool ok = false;
                const qint64 number = xml.attribute("r").toLongLong(&ok);
                row = ok && number >= 1 ? int(std::min<qint64>(number - 1, kMaxRows))
                                        : std::min(row + 1, kMaxRows);
                column = -1;
            } else if (xml.isStart(u"c")) {
                const QXmlStreamAttributes attributes = xml.xml().attributes();
                column = columnOf(attributes.value(QLatin1StringView("r")), column);
                const QString type = attributes.value(QLatin1StringView("t")).toString();
                const qsizetype format =
                    options.displayedText ? attributes.value(QLatin1StringView("s")).toInt() : -1;
                QString text = cellText(xml, type);
                if (format >= 0 && (type.isEmpty() || type == u"n") && !text.isEmpty())
                    text = shownText(text, format);
                // Rows past a spreadsheet's last, and columns past its last, are ignored.
                if (row < kMaxRows && column < kMaxColumns && !text.isEmpty()
                    && !grid.put(std::max(row, 0), column, text)) {
                    error = tooManyCells(fPath);
                    return std::nullopt;
                }
            }
        }
        if (!xml.finished(fPath, sheet.part, error))
            return std::nullopt;
        std::optional<TSheet> read = sheetOf(sheet.name, grid, true, options, fPath, error);
        if (read)
            read->part = sheet.part;
        return read;
    }

private:
    /** The column of a cell reference ("C7" → 2), else the one after `previous`. */
    static int columnOf(QStringView reference, int previous)
    {
        const int column = referenceColumn(reference);
        return column > 0 ? std::min(column - 1, kMaxColumns) : std::min(previous + 1, kMaxColumns);
    }

    /**
     * The text of the cell just started, read to its end. Numbers and dates read as they are
     * stored, and so does a value that its type cannot hold (a shared-string index out of
     * range, a boolean other than 0 or 1).
     */
    QString cellText(TPartXml &xml, const QString &type)
    {
        QString value;
        std::optional<QString> inlineText;
        int depth = 0;
        while (xml.next()) {
            if (xml.isStart(u"v")) {
                value = xml.elementText();
            } else if (xml.isStart(u"is")) {
                inlineText = xml.richText();
            } else if (xml.xml().isStartElement()) {
                ++depth;
            } else if (xml.xml().isEndElement() && --depth < 0) {
                break;
            }
        }
        if (type == u"s") {
            bool ok = false;
            const qlonglong index = value.trimmed().toLongLong(&ok);
            if (ok && index >= 0 && index < fSharedStrings.size())
                return fSharedStrings.at(qsizetype(index));
        } else if (type == u"b") {
            if (value.trimmed() == u"1")
                return QStringLiteral("TRUE");
            if (value.trimmed() == u"0")
                return QStringLiteral("FALSE");
        }
        return inlineText && value.isEmpty() ? *inlineText : value;
    }

    /** A number as the cell style `style` shows it; a text that is no number stays. */
    QString shownText(const QString &stored, qsizetype style) const
    {
        bool ok = false;
        const double value = stored.trimmed().toDouble(&ok);
        if (!ok)
            return stored;
        return style < fCellFormats.size() ? fCellFormats.at(style).text(value, fDate1904)
                                           : numberformats::generalText(value);
    }

    /** The number formats of the cell styles, in their order ("cellXfs"). */
    bool readStyles(QString &error)
    {
        fStylesRead = true;
        if (fStylesPart.isEmpty())
            return true;
        const std::optional<QByteArray> bytes = readPart(fStylesPart, error);
        if (!bytes)
            return false;
        if (bytes->isNull())
            return true;
        QHash<int, QString> codes;
        QList<int> ids;
        bool inCellFormats = false;
        TPartXml xml(*bytes);
        while (xml.next()) {
            if (xml.isStart(u"numFmt")) {
                const int id = xml.attribute("numFmtId").toInt();
                codes.insert(id, xml.attribute("formatCode").toString());
            } else if (xml.isStart(u"cellXfs")) {
                inCellFormats = true;
            } else if (xml.xml().isEndElement() && xml.xml().name() == u"cellXfs") {
                inCellFormats = false;
            } else if (inCellFormats && xml.isStart(u"xf")) {
                ids.append(xml.attribute("numFmtId").toInt());
            }
        }
        if (!xml.finished(fPath, fStylesPart, error))
            return false;
        fCellFormats.reserve(ids.size());
        for (const int id : ids)
            fCellFormats.append(numberformats::TNumberFormat(id, codes.value(id)));
        return true;
    }

    bool readSharedStrings(QString &error)
    {
        fSharedStringsRead = true;
        if (fSharedStringsPart.isEmpty())
            return true;
        const std::optional<QByteArray> bytes = readPart(fSharedStringsPart, error);
        if (!bytes)
            return false;
        if (bytes->isNull()) // a sheet's indexes then read as they are stored
            return true;
        TPartXml xml(*bytes);
        while (xml.next())
            if (xml.isStart(u"si"))
                fSharedStrings.append(xml.richText());
        return xml.finished(fPath, fSharedStringsPart, error);
    }

    /**
     * The relationships of the part `source` (of the package itself when empty), their
     * targets resolved to part names; links to outside the package are left out.
     */
    std::optional<QList<TRelationship>> relationships(const QString &source, QString &error)
    {
        const qsizetype slash = source.lastIndexOf(u'/');
        const QString part = source.left(slash + 1) + QStringLiteral("_rels/")
                             + source.mid(slash + 1) + QStringLiteral(".rels");
        const std::optional<QByteArray> bytes = readPart(part, error);
        if (!bytes)
            return std::nullopt;
        QList<TRelationship> links;
        if (bytes->isNull())
            return links;
        TPartXml xml(*bytes);
        while (xml.next()) {
            if (!xml.isStart(u"Relationship")
                || xml.attribute("TargetMode").compare(u"External", Qt::CaseInsensitive) == 0)
                continue;
            const QString target = resolvedTarget(source, xml.attribute("Target"));
            if (!target.isEmpty())
                links.append(
                    {xml.attribute("Id").toString(), xml.attribute("Type").toString(), target});
        }
        if (!xml.finished(fPath, part, error))
            return std::nullopt;
        return links;
    }

    /**
     * The bytes of the part named `name`, looked up without case as package names are; a null
     * array when there is no such part. A part that unpacks to more than kMaxPartBytes is
     * refused, by its stated size or, where that lies, once reading passes it.
     */
    std::optional<QByteArray> readPart(const QString &name, QString &error)
    {
        const zip_int64_t index = zip_name_locate(
            fZip.get(), name.toUtf8().constData(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
        if (index < 0)
            return QByteArray();
        const auto refused = [&] {
            error = fileError(fPath,
                              QStringLiteral("holds a part (%1) that unpacks to more than "
                                             "%2 MB; it is not read.")
                                  .arg(name)
                                  .arg(kMaxPartBytes / (1024 * 1024)));
            return std::nullopt;
        };
        const auto failed = [&](const char *reason) {
            error = damaged(fPath, QStringLiteral("%1: %2").arg(name, QString::fromUtf8(reason)));
            return std::nullopt;
        };
        zip_stat_t stat;
        zip_stat_init(&stat);
        const bool sized = zip_stat_index(fZip.get(), zip_uint64_t(index), 0, &stat) == 0
                           && (stat.valid & ZIP_STAT_SIZE);
        if (sized && stat.size > zip_uint64_t(kMaxPartBytes))
            return refused();
        const std::unique_ptr<zip_file_t, TZipFileCloser> file(
            zip_fopen_index(fZip.get(), zip_uint64_t(index), 0));
        if (!file)
            return failed(zip_strerror(fZip.get()));
        QByteArray bytes(0, Qt::Uninitialized);
        if (sized)
            bytes.reserve(qsizetype(stat.size));
        constexpr qsizetype kChunk = 1 << 16;
        while (true) {
            const qsizetype before = bytes.size();
            if (before > kMaxPartBytes)
                return refused();
            bytes.resize(before + kChunk);
            const zip_int64_t read =
                zip_fread(file.get(), bytes.data() + before, zip_uint64_t(kChunk));
            if (read < 0)
                return failed(zip_file_strerror(file.get()));
            bytes.resize(before + qsizetype(read));
            if (read == 0) // an empty part is there all the same: not a null array
                return bytes.isNull() ? QByteArray("", 0) : bytes;
        }
    }

    QByteArray fBytes; // libzip reads from these without a copy
    QString fPath;
    std::unique_ptr<zip_t, TZipCloser> fZip;
    QString fSharedStringsPart;
    QString fStylesPart;
    bool fStylesRead = false;
    bool fDate1904 = false;
    QList<numberformats::TNumberFormat> fCellFormats; // by cell style
    bool fSharedStringsRead = false;
    QStringList fSharedStrings;
    QList<TSheetPart> fSheets;
    QString fWorkbookPart;
};

std::optional<TWorkbook> readXlsx(const QByteArray &bytes,
                                  const QString &path,
                                  const TReadOptions &options,
                                  bool namesOnly,
                                  QString &error)
{
    TXlsxReader reader(bytes, path);
    if (!reader.open(error))
        return std::nullopt;
    TWorkbook book;
    book.part = reader.workbookPart();
    for (const TXlsxReader::TSheetPart &part : reader.sheets()) {
        if (namesOnly
            || (!options.onlySheet.isEmpty()
                && part.name.compare(options.onlySheet, Qt::CaseInsensitive) != 0)) {
            book.sheets.append({part.name, {}, {}, part.part});
            continue;
        }
        std::optional<TSheet> sheet = reader.readSheet(part, options, error);
        if (!sheet)
            return std::nullopt;
        book.sheets.append(std::move(*sheet));
        if (options.firstSheetOnly)
            break;
    }
    return book;
}

std::optional<TWorkbook> readBytes(const QByteArray &bytes,
                                   const QString &path,
                                   TKind kind,
                                   const TReadOptions &options,
                                   bool namesOnly,
                                   QString &error)
{
    if (bytes.size() > kMaxFileBytes) {
        error = tooLarge(path);
        return std::nullopt;
    }
    if (kind == TKind::xlsx)
        return readXlsx(bytes, path, options, namesOnly, error);
    if (namesOnly)
        return TWorkbook{{{QFileInfo(path).fileName(), {}, {}, {}}}, {}};
    return readCsv(bytes, path, options, error);
}

// ---- ".xls" ----

/**
 * The ".xls" that libfreexl refuses, converted to ".xlsx" by LibreOffice in a folder of our
 * own and read from there; errors name the file given. Without LibreOffice, or when it fails or
 * runs past the time limit (it is then stopped), the user is told to save the file in a form
 * we read.
 */
std::optional<TWorkbook> readConverted(const QString &path,
                                       const QString &refusal,
                                       const TReadOptions &options,
                                       bool namesOnly,
                                       QString &error)
{
    const auto fail = [&](const QString &why) {
        error = fileError(path, why + u' ') + kSaveAsAdvice;
        return std::nullopt;
    };
    if (!options.convertRefusedXls)
        return fail(QStringLiteral("cannot be read (%1).").arg(refusal));
    if (office::converterProgram().isEmpty())
        return fail(QStringLiteral("cannot be read (%1).").arg(refusal));
    office::TOfficeConverter converter;
    QString why;
    const std::optional<QString> convertedPath =
        converter.convert(path, QStringLiteral("xlsx"), why);
    if (!convertedPath)
        return fail(QStringLiteral("cannot be converted: %1.").arg(why));
    QFile converted(*convertedPath);
    if (!converted.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot be converted: %1.").arg(converted.errorString()));
    return readBytes(
        converted.read(kMaxFileBytes + 1), path, TKind::xlsx, options, namesOnly, error);
}

struct TFreeXlCloser
{
    void operator()(const void *handle) const { freexl_close(handle); }
};

QString freeXlText(const FreeXL_CellValue &cell, const TReadOptions &options)
{
    if (options.displayedText && !options.dateMask.isEmpty()
        && (cell.type == FREEXL_CELL_DATE || cell.type == FREEXL_CELL_DATETIME)
        && cell.value.text_value) {
        const QDate date =
            QDate::fromString(QString::fromUtf8(cell.value.text_value).left(10), Qt::ISODate);
        if (date.isValid())
            return numberformats::textInDateMask(date, options.dateMask);
    }
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return QString::number(cell.value.double_value, 'g', 15);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
    default:
        return QString();
    }
}

std::optional<TWorkbook>
readXls(const QString &path, const TReadOptions &options, bool namesOnly, QString &error)
{
    const void *opened = nullptr;
    const int result = freexl_open(QFile::encodeName(path).constData(), &opened);
    // libfreexl frees what it had read when it refuses a file: only a success leaves a handle.
    if (result != FREEXL_OK)
        return readConverted(
            path, QStringLiteral("libfreexl error %1").arg(result), options, namesOnly, error);
    const std::unique_ptr<const void, TFreeXlCloser> handle(opened);
    unsigned int protection = 0;
    if (freexl_get_info(opened, FREEXL_BIFF_PASSWORD, &protection) == FREEXL_OK
        && protection == FREEXL_BIFF_OBFUSCATED)
        return readConverted(
            path, QStringLiteral("it is protected by a password"), options, namesOnly, error);
    unsigned int count = 0;
    if (freexl_get_info(opened, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        count = 0;
    TWorkbook book;
    for (unsigned int i = 0; i < count && i <= 0xFFFF; ++i) {
        const unsigned short index = static_cast<unsigned short>(i);
        const char *name = nullptr;
        if (freexl_get_worksheet_name(opened, index, &name) != FREEXL_OK) {
            error = damaged(path, QStringLiteral("sheet %1 has no name").arg(i + 1));
            return std::nullopt;
        }
        const QString sheetName = name ? QString::fromUtf8(name) : QString();
        if (namesOnly
            || (!options.onlySheet.isEmpty()
                && sheetName.compare(options.onlySheet, Qt::CaseInsensitive) != 0)) {
            book.sheets.append({sheetName, {}, {}, {}});
            continue;
        }
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(opened, index) != FREEXL_OK
            || freexl_worksheet_dimensions(opened, &rows, &columns) != FREEXL_OK) {
            error = damaged(path, QStringLiteral("the sheet \"%1\" cannot be read").arg(sheetName));
            return std::nullopt;
        }
        TGrid grid;
        const unsigned int lastRow = std::min<unsigned int>(rows, kMaxRows);
        for (unsigned int r = 0; r < lastRow; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue cell;
                if (freexl_get_cell_value(opened, r, c, &cell) != FREEXL_OK)
                    continue;
                const QString text = freeXlText(cell, options);
                if (!text.isEmpty() && !grid.put(int(r), c, text)) {
                    error = tooManyCells(path);
                    return std::nullopt;
                }
            }
        }
        std::optional<TSheet> sheet = sheetOf(sheetName, grid, true, options, path, error);
        if (!sheet)
            return std::nullopt;
        book.sheets.append(std::move(*sheet));
        if (options.firstSheetOnly)
            break;
    }
    return book;
}

std::optional<TWorkbook>
readPath(const QString &path, const TReadOptions &options, bool namesOnly, QString &error)
{
    error.clear();
    const QFileInfo info(path);
    if (!info.isFile()) {
        error = fileError(path, QStringLiteral("does not exist."));
        return std::nullopt;
    }
    const TKind kind = kindOf(path);
    if (kind == TKind::unknown) {
        error = fileError(path,
                          QStringLiteral("is not a workbook: valid file types are .csv, "
                                         ".xls and .xlsx."));
        return std::nullopt;
    }
    if (info.size() > kMaxFileBytes) {
        error = tooLarge(path);
        return std::nullopt;
    }
    if (kind == TKind::xls)
        return readXls(path, options, namesOnly, error);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = fileError(path, QStringLiteral("cannot be read: %1.").arg(file.errorString()));
        return std::nullopt;
    }
    return readBytes(file.read(kMaxFileBytes + 1), path, kind, options, namesOnly, error);
}

} // namespace

int referenceColumn(QStringView reference)
{
    int column = 0;
    for (const QChar c : reference) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            break;
        column = column * 26 + (u - u'A' + 1);
        if (column > kMaxColumns)
            return kMaxColumns + 1;
    }
    return column;
}

const TSheet *TWorkbook::sheet(const QString &name) const
{
    for (const TSheet &s : sheets)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

std::optional<TWorkbook>
readWorkbook(const QString &path, const TReadOptions &options, QString &error)
{
    return readPath(path, options, false, error);
}

QStringList sheetNames(const QString &path, QString &error)
{
    QStringList names;
    if (const std::optional<TWorkbook> book = readPath(path, {}, true, error))
        for (const TSheet &sheet : book->sheets)
            names.append(sheet.name);
    return names;
}

std::optional<TWorkbook> readWorkbookBytes(const QByteArray &bytes,
                                           const QString &fileName,
                                           const TReadOptions &options,
                                           QString &error)
{
    error.clear();
    const TKind kind = kindOf(fileName);
    if (kind == TKind::csv || kind == TKind::xlsx)
        return readBytes(bytes, fileName, kind, options, false, error);
    error =
        fileError(fileName, QStringLiteral("cannot be read from memory: only .xlsx and .csv can."));
    return std::nullopt;
}

} // namespace workbook
