#include "addons/uUtilities.h"

#include "foundation/uDelimitedText.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uOfficeConverter.h"
#include "foundation/uOfficeFiles.h"
#include "foundation/uPresenter.h"
#include "foundation/uWorkbookReader.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <functional>

namespace addons {

using namespace Qt::StringLiterals;

namespace {

const QString kWordNamespace =
    QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString kDocumentPart = QStringLiteral("word/document.xml");
constexpr int kFirstLetterNumber = 1000;

/** An element of run properties, kept to be written again in front of a new run. */
struct TToken
{
    enum Kind { Start, End, Text };
    Kind kind = Start;
    QString name; // qualified, as the document spells it
    QList<std::pair<QString, QString>> attributes;
    QString text;
};
using TTokens = QList<TToken>;

/**
 * The lines a value goes in as: its "|" lines, each comma followed by a blank, without the
 * control characters an XML part cannot hold.
 */
QStringList valueLines(const QString &value)
{
    QStringList lines = delimitedItems(value, QLatin1Char('|'));
    for (QString &line : lines) {
        line.replace(QLatin1Char(','), QStringLiteral(", "));
        line.removeIf([](QChar c) {
            const char16_t u = c.unicode();
            return (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE
                   || u == 0xFFFF;
        });
    }
    return lines;
}

/**
 * Copies an XML part token by token. Element and attribute names keep the prefixes the part
 * gives them (namespace declarations go through as the attributes they are), so the copy differs
 * from the original only where a subclass changes it.
 */
class TPartCopier
{
public:
    TPartCopier(const TPartCopier &) = delete;
    TPartCopier &operator=(const TPartCopier &) = delete;

    /** The copy, or nothing with `error` when the part is not well-formed or is refused. */
    std::optional<QByteArray> run(const QString &partName, QString &error)
    {
        while (!fReader.atEnd() && fRefusal.isEmpty()) {
            const QXmlStreamReader::TokenType token = fReader.readNext();
            if (token == QXmlStreamReader::DTD) {
                error = QStringLiteral("%1 holds a document type declaration, which no office "
                                       "file has")
                            .arg(partName);
                return std::nullopt;
            }
            if (token == QXmlStreamReader::Invalid)
                break;
            step(token);
        }
        if (!fRefusal.isEmpty()) {
            error = fRefusal;
            return std::nullopt;
        }
        if (fReader.hasError()) {
            error = QStringLiteral("%1, line %2: %3")
                        .arg(partName)
                        .arg(fReader.lineNumber())
                        .arg(fReader.errorString());
            return std::nullopt;
        }
        return fOut;
    }

protected:
    explicit TPartCopier(const QByteArray &xml)
        : fReader(xml)
        , fWriter(&fOut)
    {}
    virtual ~TPartCopier() = default;

    /** The element just started; by default copied as it stands. */
    virtual void startElement() { copyStart(); }
    /** The end of an element; by default copied. */
    virtual void endElement() { fWriter.writeEndElement(); }
    /** Text; by default copied. */
    virtual void characters() { copyCharacters(); }

    void copyCharacters()
    {
        if (fReader.isCDATA())
            fWriter.writeCDATA(fReader.text().toString());
        else
            fWriter.writeCharacters(fReader.text().toString());
    }

    /** Writes the element just started as the part spells it. */
    void copyStart()
    {
        fWriter.writeStartElement(fReader.qualifiedName().toString());
        const auto declarations = fReader.namespaceDeclarations();
        for (const QXmlStreamNamespaceDeclaration &d : declarations)
            fWriter.writeAttribute(d.prefix().isEmpty()
                                       ? QStringLiteral("xmlns")
                                       : QStringLiteral("xmlns:") + d.prefix().toString(),
                                   d.namespaceUri().toString());
        const auto attributes = fReader.attributes();
        for (const QXmlStreamAttribute &a : attributes)
            fWriter.writeAttribute(a.qualifiedName().toString(), a.value().toString());
    }

    /** The element just started, as the part spells it. */
    TToken startToken() const
    {
        TToken start{TToken::Start, fReader.qualifiedName().toString(), {}, {}};
        const auto declarations = fReader.namespaceDeclarations();
        for (const QXmlStreamNamespaceDeclaration &d : declarations)
            start.attributes.append({d.prefix().isEmpty()
                                         ? QStringLiteral("xmlns")
                                         : QStringLiteral("xmlns:") + d.prefix().toString(),
                                     d.namespaceUri().toString()});
        const auto attributes = fReader.attributes();
        for (const QXmlStreamAttribute &a : attributes)
            start.attributes.append({a.qualifiedName().toString(), a.value().toString()});
        return start;
    }

    void write(const TToken &token) { writeTo(fWriter, token); }
    static void writeTo(QXmlStreamWriter &writer, const TToken &token)
    {
        switch (token.kind) {
        case TToken::Start:
            writer.writeStartElement(token.name);
            for (const auto &[name, value] : token.attributes)
                writer.writeAttribute(name, value);
            break;
        case TToken::End:
            writer.writeEndElement();
            break;
        case TToken::Text:
            writer.writeCharacters(token.text);
            break;
        }
    }

    /** Stops the copy: the part is refused for `reason`. */
    void refuse(const QString &reason) { fRefusal = reason; }

    QXmlStreamReader fReader;
    QByteArray fOut;
    QXmlStreamWriter fWriter;

private:
    void step(QXmlStreamReader::TokenType token)
    {
        switch (token) {
        case QXmlStreamReader::StartDocument:
            if (!fReader.documentVersion().isEmpty())
                fWriter.writeStartDocument(fReader.documentVersion().toString(),
                                           fReader.isStandaloneDocument());
            break;
        case QXmlStreamReader::EndDocument:
            fWriter.writeEndDocument();
            break;
        case QXmlStreamReader::StartElement:
            startElement();
            break;
        case QXmlStreamReader::EndElement:
            endElement();
            break;
        case QXmlStreamReader::Characters:
            characters();
            break;
        case QXmlStreamReader::Comment:
            fWriter.writeComment(fReader.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            fWriter.writeProcessingInstruction(fReader.processingInstructionTarget().toString(),
                                               fReader.processingInstructionData().toString());
            break;
        default:
            break;
        }
    }

    QString fRefusal;
};

/** Puts each value in after its field's bookmark in a Word document's main part. */
class TBookmarkFiller : public TPartCopier
{
public:
    TBookmarkFiller(const QByteArray &xml, const QStringList &values)
        : TPartCopier(xml)
    {
        const QStringList &fields = letterFieldNames();
        for (qsizetype i = 0; i < fields.size() && i < values.size(); ++i) {
            const QStringList lines = valueLines(values.at(i));
            fLines.insert(fields.at(i).toLower(), lines);
            fLines.insert((fields.at(i) + QLatin1Char('1')).toLower(), lines);
        }
    }

    /** The bookmarks whose value found no place, after run. */
    const QStringList &unfilled() const { return fUnfilled; }

private:
    /** A field's value on its way to its place. */
    struct TFieldValue
    {
        QString bookmark;
        QStringList lines;
        /** The innermost table the bookmark ended in (0: none). */
        int table = 0;
    };
    /** A bookmark of a field that has started and not yet ended. */
    struct TOpenField
    {
        TFieldValue value;
        /** Paragraphs ended before it started. */
        int paragraphsBefore = 0;
    };
    /** Where the latest paragraph ended in the copy, for values that find no later place. */
    struct TParagraphEnd
    {
        /** Where its end tag starts in the copy ("</w:p>"), or its "/>" when it was empty. */
        qsizetype offset = -1;
        bool empty = false;
        QString name;
        TTokens properties;
        /** The tables it lay in, outermost first. */
        QList<int> tables;
    };

    bool isWord(QStringView name) const
    {
        return fReader.namespaceUri() == kWordNamespace && fReader.name() == name;
    }

    QString wordAttribute(QLatin1StringView name) const
    {
        return fReader.attributes().value(kWordNamespace, name).toString();
    }

    void characters() override
    {
        copyCharacters();
        if (fCapturing > 0)
            fCaptured.append({TToken::Text, {}, {}, fReader.text().toString()});
    }

    void startElement() override
    {
        const QString parent = fPath.isEmpty() ? QString() : fPath.last();
        const bool word = fReader.namespaceUri() == kWordNamespace;
        const QString local = word ? fReader.name().toString() : QString();

        // Text waiting for a paragraph goes in after the paragraph's own properties.
        if (parent == u"p" && local != u"pPr" && !fWaiting.isEmpty())
            writeWaiting();

        const TToken start = startToken();
        write(start);

        if (fCapturing > 0) {
            ++fCapturing;
            fCaptured.append(start);
        } else if (local == u"rPr" && (parent == u"r" || parent == u"pPr")) {
            fCapturing = 1;
            fCaptured = {start};
        }
        if (local == u"p") {
            fParagraphMark.clear();
            fRunProperties.reset();
        } else if (local == u"r" && fPath.contains(u"p"_s)) {
            fRunProperties = TTokens();
        } else if (local == u"tbl") {
            fTables.append(++fTableCount);
        } else if (local == u"bookmarkStart") {
            const QString name = wordAttribute(QLatin1StringView("name"));
            const auto lines = fLines.constFind(name.toLower());
            if (lines != fLines.cend())
                fOpen.insert(wordAttribute(QLatin1StringView("id")),
                             {{name, *lines, 0}, fParagraphsEnded});
        } else if (local == u"bookmarkEnd") {
            fEndingId = wordAttribute(QLatin1StringView("id"));
        }
        fPath.append(local);
        if (word)
            fWordPrefix = fReader.prefix().toString();
    }

    /** Whether a run may stand in the open element `parent`, inside a paragraph. */
    bool runsFitIn(const QString &parent) const
    {
        static const QStringList holders = {u"p"_s,
                                            u"hyperlink"_s,
                                            u"smartTag"_s,
                                            u"ins"_s,
                                            u"fldSimple"_s,
                                            u"customXml"_s,
                                            u"sdtContent"_s};
        return holders.contains(parent) && fPath.contains(u"p"_s);
    }

    void endElement() override
    {
        const QString local = fPath.takeLast();
        const QString parent = fPath.isEmpty() ? QString() : fPath.last();
        if (local == u"p" && !fWaiting.isEmpty())
            writeWaiting();
        if (local == u"tbl")
            placeTableValues();
        if (local == u"body")
            placeLastValues();
        const qsizetype before = fOut.size();
        fWriter.writeEndElement();
        if (local == u"p")
            paragraphEnded(before);
        if (local == u"r" && fAfterRun) {
            fAfterRun = false;
            writeWaiting();
        }

        if (fCapturing > 0) {
            fCaptured.append({TToken::End, {}, {}, {}});
            if (--fCapturing == 0) {
                if (parent == u"r")
                    fRunProperties = fCaptured;
                else
                    fParagraphMark = fCaptured;
            }
        }
        if (local == u"bookmarkEnd") {
            const auto open = fOpen.find(fEndingId);
            if (open != fOpen.end()) {
                TFieldValue value = open->value;
                const int paragraphsBefore = open->paragraphsBefore;
                fOpen.erase(open);
                value.table = fTables.isEmpty() ? 0 : fTables.last();
                // Inside a run the new run follows it; outside a paragraph a run has no
                // place: it goes into the next one. A bookmark that Word set around table rows
                // ends outside the cells: its value goes to the end of the paragraph it spans,
                // not after the table.
                if (runsFitIn(parent)) {
                    fWaiting.append(value);
                    writeWaiting();
                } else if (parent == u"r") {
                    fWaiting.append(value);
                    fAfterRun = true;
                } else if (value.table != 0 && !fPath.contains(u"p"_s)
                           && fParagraphsEnded > paragraphsBefore
                           && fLastParagraph.tables.contains(value.table)) {
                    placeInLastParagraph({value});
                } else {
                    fWaiting.append(value);
                }
            }
        }
    }

    QString word(const char *local) const
    {
        const QString name = QLatin1StringView(local);
        return fWordPrefix.isEmpty() ? name : fWordPrefix + u':' + name;
    }

    /** Keeps the place of the paragraph whose end tag the copy got at `before`. */
    void paragraphEnded(qsizetype before)
    {
        ++fParagraphsEnded;
        fLastParagraph.empty = fOut.size() == before + 2 && fOut.endsWith("/>");
        fLastParagraph.offset = before;
        fLastParagraph.name = word("p");
        fLastParagraph.properties = fRunProperties ? *fRunProperties : fParagraphMark;
        fLastParagraph.tables = fTables;
    }

    /** At a table's end: its values that found no paragraph in it go to its last one. */
    void placeTableValues()
    {
        const int table = fTables.isEmpty() ? 0 : fTables.takeLast();
        QList<TFieldValue> values;
        for (qsizetype i = fWaiting.size() - 1; i >= 0; --i)
            if (fWaiting.at(i).table == table)
                values.prepend(fWaiting.takeAt(i));
        if (values.isEmpty())
            return;
        if (fLastParagraph.tables.contains(table))
            placeInLastParagraph(values);
        else
            tellUnfilled(values);
    }

    /** Values without a place are told, unless there was nothing to put in. */
    void tellUnfilled(const QList<TFieldValue> &values)
    {
        for (const TFieldValue &value : values)
            if (hasText(value.lines))
                fUnfilled.append(value.bookmark);
    }

    static bool hasText(const QStringList &lines)
    {
        return std::any_of(
            lines.cbegin(), lines.cend(), [](const QString &l) { return !l.isEmpty(); });
    }

    /** At the body's end: values still waiting go to the last paragraph; none is told. */
    void placeLastValues()
    {
        QList<TFieldValue> neverEnded;
        for (const TOpenField &open : std::as_const(fOpen))
            neverEnded.append(open.value);
        tellUnfilled(neverEnded);
        fOpen.clear();
        if (fWaiting.isEmpty())
            return;
        if (fLastParagraph.offset >= 0)
            placeInLastParagraph(fWaiting);
        else
            tellUnfilled(fWaiting);
        fWaiting.clear();
    }

    /** Puts the values' runs at the end of the latest paragraph, already in the copy. */
    void placeInLastParagraph(const QList<TFieldValue> &values)
    {
        QByteArray runs;
        {
            QXmlStreamWriter writer(&runs);
            writeRuns(writer, values, fLastParagraph.properties);
        }
        if (runs.isEmpty())
            return;
        if (fLastParagraph.empty) {
            const QByteArray closed = '>' + runs + "</" + fLastParagraph.name.toUtf8() + '>';
            fOut.replace(fLastParagraph.offset, 2, closed);
            fLastParagraph.offset += 1 + runs.size();
            fLastParagraph.empty = false;
        } else {
            fOut.insert(fLastParagraph.offset, runs);
            fLastParagraph.offset += runs.size();
        }
        // The writer goes on at the copy's end.
        fWriter.device()->seek(fOut.size());
    }

    /** The runs of the values whose bookmarks have ended, with the run properties in force. */
    void writeWaiting()
    {
        writeRuns(fWriter, fWaiting, fRunProperties ? *fRunProperties : fParagraphMark);
        fWaiting.clear();
    }

    void writeRuns(QXmlStreamWriter &writer,
                   const QList<TFieldValue> &values,
                   const TTokens &properties) const
    {
        for (const TFieldValue &value : values) {
            const QStringList &lines = value.lines;
            if (!hasText(lines))
                continue;
            writer.writeStartElement(word("r"));
            for (const TToken &token : properties)
                writeTo(writer, token);
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (i > 0)
                    writer.writeEmptyElement(word("br"));
                writer.writeStartElement(word("t"));
                writer.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
                writer.writeCharacters(lines.at(i));
                writer.writeEndElement();
            }
            writer.writeEndElement();
        }
    }

    /** The lines of each field, by bookmark name in lower case. */
    QHash<QString, QStringList> fLines;
    /** Bookmarks of a field that have started and not yet ended, by id. */
    QHash<QString, TOpenField> fOpen;
    /** Values wait for the end of the run their bookmark ended in. */
    bool fAfterRun = false;
    /** The id of the bookmark end being read (its attributes are gone at its end). */
    QString fEndingId;
    /** Values whose bookmark has ended, waiting for their place in a paragraph. */
    QList<TFieldValue> fWaiting;
    /** The Word names of the open elements (empty for other namespaces). */
    QStringList fPath;
    QString fWordPrefix;
    /** The run properties of the paragraph mark, and of the paragraph's latest run. */
    TTokens fParagraphMark;
    std::optional<TTokens> fRunProperties;
    int fCapturing = 0;
    TTokens fCaptured;
    /** The open tables, outermost first, each by its number in the part. */
    QList<int> fTables;
    int fTableCount = 0;
    int fParagraphsEnded = 0;
    TParagraphEnd fLastParagraph;
    QStringList fUnfilled;
};

const QString kSheetNamespace =
    QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
/** The longest text a cell holds. */
constexpr qsizetype kMaxCellText = 32767;

/** A column's letters (1 → "A", 27 → "AA"). */
QString columnName(int column)
{
    QString name;
    while (column > 0) {
        --column;
        name.prepend(QChar(char16_t(u'A' + column % 26)));
        column /= 26;
    }
    return name;
}

/** Puts the attribute `name` on a start token, in its place when it has one, else first. */
void putAttribute(TToken &token, const QString &name, const QString &value)
{
    for (auto &[key, current] : token.attributes)
        if (key == name) {
            current = value;
            return;
        }
    token.attributes.prepend({name, value});
}

/** Gives a start token the attribute `name` where it has none. */
void addMissingAttribute(TToken &token, const QString &name, const QString &value)
{
    if (std::none_of(token.attributes.cbegin(), token.attributes.cend(), [&](const auto &a) {
            return a.first == name;
        }))
        token.attributes.prepend({name, value});
}

/**
 * Puts texts into a worksheet's cells as inline strings. A cell that is there keeps its place
 * and its style; cells and rows that are not there are put in where they belong, so rows and
 * the cells of a row stay in order. Rows and cells the copy touches get their numbers written
 * out, since a row or cell without one would follow the new ones.
 */
class TSheetFiller : public TPartCopier
{
public:
    TSheetFiller(const QByteArray &xml, const TSheetCells &cells)
        : TPartCopier(xml)
        , fCells(cells)
        , fNextRow(fCells.cbegin())
    {}

    bool formulaReplaced() const { return fFormulaReplaced; }
    bool sawCells() const { return fSheetData; }

private:
    using TRowCells = std::map<int, QString>;

    QString name(const char *local) const
    {
        const QString bare = QLatin1StringView(local);
        return fPrefix.isEmpty() ? bare : fPrefix + u':' + bare;
    }

    void startElement() override
    {
        const QString local =
            fReader.namespaceUri() == kSheetNamespace ? fReader.name().toString() : QString();
        const QString parent = fPath.isEmpty() ? QString() : fPath.last();
        if (local == u"sheetData" && parent == u"worksheet") {
            fSheetData = true;
            fPrefix = fReader.prefix().toString();
            copyStart();
        } else if (local == u"row" && parent == u"sheetData") {
            startRow();
        } else if (local == u"c" && parent == u"row") {
            if (startCell())
                return; // replaced, its end read with it
        } else {
            copyStart();
        }
        fPath.append(local);
    }

    void endElement() override
    {
        const QString local = fPath.takeLast();
        const QString parent = fPath.isEmpty() ? QString() : fPath.last();
        if (local == u"row" && parent == u"sheetData") {
            if (fRowCells)
                writeCellsBefore(workbook::kMaxColumns + 1);
            fRowCells = nullptr;
        } else if (local == u"sheetData" && parent == u"worksheet") {
            writeRowsBefore(workbook::kMaxRows + 1);
        }
        fWriter.writeEndElement();
    }

    void startRow()
    {
        bool ok = false;
        const int given = fReader.attributes().value(QLatin1StringView("r")).toInt(&ok);
        const int row = ok && given >= 1 ? given : fRow + 1;
        writeRowsBefore(row);
        fRow = row;
        fColumn = 0;
        fRowCells = nullptr;
        const bool filled = fNextRow != fCells.cend() && fNextRow->first == row;
        if (ok && given >= 1 && !filled) {
            copyStart();
            return;
        }
        TToken start = startToken();
        addMissingAttribute(start, QStringLiteral("r"), QString::number(row));
        if (filled) {
            fRowCells = &fNextRow->second;
            fNextCell = fRowCells->cbegin();
            ++fNextRow;
            // The row's span of columns is a hint that new cells would make wrong.
            start.attributes.removeIf([](const auto &a) { return a.first == u"spans"; });
        }
        write(start);
    }

    /** True when the cell just started was replaced (and read to its end). */
    bool startCell()
    {
        const int given =
            workbook::referenceColumn(fReader.attributes().value(QLatin1StringView("r")));
        const int column = given > 0 ? given : fColumn + 1;
        fColumn = column;
        if (given > 0 && !fRowCells) {
            copyStart();
            return false;
        }
        TToken start = startToken();
        addMissingAttribute(start, QStringLiteral("r"), columnName(column) + QString::number(fRow));
        if (fRowCells)
            writeCellsBefore(column);
        if (!fRowCells || fNextCell == fRowCells->cend() || fNextCell->first != column) {
            write(start);
            return false;
        }
        // Its value and formula go; its style and its other marks stay.
        start.attributes.removeIf(
            [](const auto &a) { return a.first == u"t" || a.first == u"cm" || a.first == u"vm"; });
        int depth = 0;
        while (!fReader.atEnd()) {
            const QXmlStreamReader::TokenType token = fReader.readNext();
            if (token == QXmlStreamReader::StartElement) {
                ++depth;
                if (fReader.name() == u"f") {
                    fFormulaReplaced = true;
                    if (fReader.attributes().value(QLatin1StringView("ref")).contains(u':'))
                        refuse(QStringLiteral("cell %1 holds a formula that other cells share, "
                                              "and cannot be filled")
                                   .arg(columnName(column) + QString::number(fRow)));
                }
            } else if (token == QXmlStreamReader::EndElement && --depth < 0) {
                break;
            } else if (token == QXmlStreamReader::Invalid) {
                return true;
            }
        }
        writeCell(start, fNextCell->second);
        ++fNextCell;
        return true;
    }

    /** A cell of `start`'s attributes holding `text` (none when the text is empty). */
    void writeCell(const TToken &start, const QString &text)
    {
        fWriter.writeStartElement(name("c"));
        for (const auto &[key, value] : start.attributes)
            fWriter.writeAttribute(key, value);
        if (!text.isEmpty()) {
            fWriter.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
            fWriter.writeStartElement(name("is"));
            fWriter.writeStartElement(name("t"));
            fWriter.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            fWriter.writeCharacters(text.left(kMaxCellText));
            fWriter.writeEndElement();
            fWriter.writeEndElement();
        }
        fWriter.writeEndElement();
    }

    /** The new cells of the open row before `column`. */
    void writeCellsBefore(int column)
    {
        for (; fNextCell != fRowCells->cend() && fNextCell->first < column; ++fNextCell)
            if (!fNextCell->second.isEmpty())
                writeCell(
                    {TToken::Start,
                     {},
                     {{QStringLiteral("r"), columnName(fNextCell->first) + QString::number(fRow)}},
                     {}},
                    fNextCell->second);
    }

    /** The new rows before `row`, each with its cells that have text. */
    void writeRowsBefore(int row)
    {
        for (; fNextRow != fCells.cend() && fNextRow->first < row; ++fNextRow) {
            const TRowCells &cells = fNextRow->second;
            if (std::all_of(cells.cbegin(), cells.cend(), [](const auto &cell) {
                    return cell.second.isEmpty();
                }))
                continue;
            fWriter.writeStartElement(name("row"));
            fWriter.writeAttribute(QStringLiteral("r"), QString::number(fNextRow->first));
            fRow = fNextRow->first;
            fRowCells = &cells;
            fNextCell = cells.cbegin();
            writeCellsBefore(workbook::kMaxColumns + 1);
            fRowCells = nullptr;
            fWriter.writeEndElement();
        }
    }

    const TSheetCells &fCells;
    /** The first row of texts not yet written. */
    TSheetCells::const_iterator fNextRow;
    /** The texts of the open row, when it has any, and the first not yet written. */
    const TRowCells *fRowCells = nullptr;
    TRowCells::const_iterator fNextCell;
    int fRow = 0;
    int fColumn = 0;
    QStringList fPath;
    QString fPrefix;
    bool fSheetData = false;
    bool fFormulaReplaced = false;
};

/**
 * Asks for every formula to be calculated when the workbook is next opened (`fullCalcOnLoad`
 * of its calculation properties, which are added where the workbook part has none).
 */
class TCalculationOnLoad : public TPartCopier
{
public:
    explicit TCalculationOnLoad(const QByteArray &xml)
        : TPartCopier(xml)
    {}

private:
    /** The workbook's parts that follow its calculation properties. */
    static bool followsCalculation(const QString &local)
    {
        static const QStringList later = {u"oleSize"_s,
                                          u"customWorkbookViews"_s,
                                          u"pivotCaches"_s,
                                          u"smartTagPr"_s,
                                          u"smartTagTypes"_s,
                                          u"webPublishing"_s,
                                          u"fileRecoveryPr"_s,
                                          u"webPublishObjects"_s,
                                          u"extLst"_s};
        return later.contains(local);
    }

    void startElement() override
    {
        const QString local =
            fReader.namespaceUri() == kSheetNamespace ? fReader.name().toString() : QString();
        const bool inWorkbook = fPath.size() == 1 && fPath.first() == u"workbook";
        if (fPath.isEmpty() && local == u"workbook")
            fPrefix = fReader.prefix().toString();
        TToken start = startToken();
        if (inWorkbook && !fDone && local == u"calcPr") {
            putAttribute(start, QStringLiteral("fullCalcOnLoad"), QStringLiteral("1"));
            fDone = true;
        } else if (inWorkbook && !fDone && followsCalculation(local)) {
            writeCalculation();
        }
        write(start);
        fPath.append(local);
    }

    void endElement() override
    {
        fPath.removeLast();
        if (fPath.isEmpty() && !fDone)
            writeCalculation();
        fWriter.writeEndElement();
    }

    void writeCalculation()
    {
        fWriter.writeEmptyElement(fPrefix.isEmpty() ? u"calcPr"_s : fPrefix + u":calcPr"_s);
        fWriter.writeAttribute(QStringLiteral("fullCalcOnLoad"), QStringLiteral("1"));
        fDone = true;
    }

    QStringList fPath;
    QString fPrefix;
    bool fDone = false;
};

/** Copies a part without the elements named `local` whose attributes `drop` picks. */
class TElementDropper : public TPartCopier
{
public:
    TElementDropper(const QByteArray &xml,
                    const QString &local,
                    std::function<bool(const QXmlStreamAttributes &)> drop)
        : TPartCopier(xml)
        , fLocal(local)
        , fDrop(std::move(drop))
    {}

private:
    void startElement() override
    {
        if (fReader.name() == fLocal && fDrop(fReader.attributes()))
            fReader.skipCurrentElement();
        else
            copyStart();
    }

    QString fLocal;
    std::function<bool(const QXmlStreamAttributes &)> fDrop;
};

/** The relationships part of the part `name` ("xl/workbook.xml" → "xl/_rels/workbook.xml.rels"). */
QString relationshipsPart(const QString &name)
{
    const qsizetype slash = name.lastIndexOf(u'/');
    return name.left(slash + 1) + u"_rels/"_s + name.mid(slash + 1) + u".rels"_s;
}

/**
 * Leaves the workbook of `package` to be calculated whole when it is opened; when
 * `dropCalculationChain`, its calculation chain (the order formulas were last calculated in,
 * which names cells that no longer hold formulas) goes, with its relationship and content type.
 */
bool calculateOnLoad(office::TPackage &package,
                     const QString &workbookPart,
                     bool dropCalculationChain,
                     QString &error)
{
    const auto rewrite = [&](const QString &part, auto &&copier) {
        const std::optional<QByteArray> bytes = package.part(part, error);
        if (!bytes)
            return false;
        if (bytes->isNull())
            return true;
        const std::optional<QByteArray> copy = copier(*bytes).run(part, error);
        return copy && package.replacePart(part, *copy, error);
    };
    if (!rewrite(workbookPart, [](const QByteArray &xml) { return TCalculationOnLoad(xml); }))
        return false;
    if (!dropCalculationChain)
        return true;

    QStringList chains;
    const QString relationships = relationshipsPart(workbookPart);
    const QString folder = workbookPart.left(workbookPart.lastIndexOf(u'/') + 1);
    const auto isChain = [&](const QXmlStreamAttributes &a) {
        if (!a.value(QLatin1StringView("Type")).endsWith(u"/calcChain"))
            return false;
        const QString target = a.value(QLatin1StringView("Target")).toString();
        chains.append(QDir::cleanPath(target.startsWith(u'/') ? target.mid(1) : folder + target));
        return true;
    };
    if (!rewrite(relationships, [&](const QByteArray &xml) {
            return TElementDropper(xml, u"Relationship"_s, isChain);
        }))
        return false;
    const auto isChainType = [&](const QXmlStreamAttributes &a) {
        const QString part = a.value(QLatin1StringView("PartName")).toString();
        return std::any_of(chains.cbegin(), chains.cend(), [&](const QString &chain) {
            return part.compare(u'/' + chain, Qt::CaseInsensitive) == 0;
        });
    };
    if (!rewrite(u"[Content_Types].xml"_s, [&](const QByteArray &xml) {
            return TElementDropper(xml, u"Override"_s, isChainType);
        }))
        return false;
    for (const QString &chain : std::as_const(chains))
        if (!package.removePart(chain, error))
            return false;
    return true;
}

/** Tells that the letter template at `source` could not be filled, and why. */
void templateFailed(const QString &source, const QString &reason)
{
    showAddOnsMessage(QStringLiteral("The letter template \"%1\" could not be filled: %2")
                          .arg(QDir::toNativeSeparators(source), reason));
}

/** A cell's text read as a whole number; 0 when it is none. */
int cellNumber(const QString &text)
{
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number) || std::abs(number) > 1e9)
        return 0;
    return int(std::lround(number));
}

} // namespace

TDocFileKinds docFileKind(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"xls")
        return TDocFileKinds::fkExcel;
    if (suffix == u"xlsx")
        return TDocFileKinds::fkExcelx;
    if (suffix == u"doc")
        return TDocFileKinds::fkWord;
    if (suffix == u"docx")
        return TDocFileKinds::fkWordx;
    return TDocFileKinds::fkUnknown;
}

const QStringList &letterFieldNames()
{
    static const QStringList names = {
        QStringLiteral("DateRequested"),
        QStringLiteral("CaseNumber"),
        QStringLiteral("IDNumber"),
        QStringLiteral("DatePrinted"),
        QStringLiteral("NHSNumber"),
        QStringLiteral("Surname"),
        QStringLiteral("Firstname"),
        QStringLiteral("MaidenName"),
        QStringLiteral("Sex"),
        QStringLiteral("Address"),
        QStringLiteral("AddressLine"),
        QStringLiteral("Postcode"),
        QStringLiteral("DOB"),
        QStringLiteral("DOD"),
        QStringLiteral("Living"),
        QStringLiteral("Diagnosis"),
        QStringLiteral("DateOfDiagnosis"),
        QStringLiteral("Hospital"),
        QStringLiteral("Comment"),
        QStringLiteral("CRID"),
    };
    return names;
}

QStringList letterValues(const QString &data)
{
    return delimitedItems(data, QChar(0x00AC));
}

std::optional<TFilledDocument>
filledDocument(const QByteArray &xml, const QStringList &values, QString &error)
{
    TBookmarkFiller filler(xml, values);
    std::optional<QByteArray> filled = filler.run(kDocumentPart, error);
    if (!filled)
        return std::nullopt;
    return TFilledDocument{std::move(*filled), filler.unfilled()};
}

TCellItems cellItems(const workbook::TSheet &sheet)
{
    const auto cell = [&](qsizetype row, qsizetype column) {
        return row < sheet.rows.size() ? sheet.rows.at(row).value(column) : QString();
    };
    TCellItems read;
    read.sheetName = cell(0, 1);
    // Row 3 always counts; the rows after it as long as their first cell names a field.
    for (qsizetype row = 2; row == 2 || !cell(row, 0).isEmpty(); ++row)
        read.items.append({cell(row, 0),
                           cellNumber(cell(row, 1)),
                           cellNumber(cell(row, 2)),
                           cellNumber(cell(row, 3))});
    return read;
}

std::optional<TSheetCells>
letterCells(const QList<TQZItem> &items, const QStringList &values, QString &error)
{
    TSheetCells cells;
    const QStringList &fields = letterFieldNames();
    for (qsizetype i = 0; i < fields.size() && i < values.size(); ++i) {
        const auto item = std::find_if(items.cbegin(), items.cend(), [&](const TQZItem &it) {
            return it.fBkMrk == fields.at(i);
        });
        if (item == items.cend())
            continue;
        QStringList lines = valueLines(values.at(i));
        if (lines.isEmpty())
            lines.append(QString());
        // Lines go down from the first row, as far as the last row allows.
        const int last =
            lines.size() > 1 ? std::max(item->fCellFrom, item->fCellTo) : item->fCellFrom;
        for (qsizetype line = 0; line < lines.size() && item->fCellFrom + line <= last; ++line) {
            const int row = item->fCellFrom + int(line);
            if (item->fColumn < 1 || item->fColumn > workbook::kMaxColumns || row < 1
                || row > workbook::kMaxRows) {
                error = QStringLiteral("the \"CellItems\" row of %1 names no cell (column %2, "
                                       "row %3)")
                            .arg(item->fBkMrk)
                            .arg(item->fColumn)
                            .arg(row);
                return std::nullopt;
            }
            cells[row][item->fColumn] = lines.at(line);
        }
    }
    return cells;
}

std::optional<TFilledSheet>
filledSheet(const QByteArray &xml, const TSheetCells &cells, QString &error)
{
    TSheetFiller filler(xml, cells);
    std::optional<QByteArray> filled = filler.run(QStringLiteral("the sheet's part"), error);
    if (!filled)
        return std::nullopt;
    if (!filler.sawCells() && !cells.empty()) {
        error = QStringLiteral("the sheet's part holds no cells");
        return std::nullopt;
    }
    return TFilledSheet{std::move(*filled), filler.formulaReplaced()};
}

void showAddOnsMessage(const QString &instruction)
{
    showMessageDialog(QStringLiteral("QZAddons dll"),
                      instruction,
                      QStringLiteral("Please install the appropriate program"),
                      cbOK,
                      0,
                      tiError,
                      nullptr,
                      QString(),
                      QString(),
                      QString(),
                      0,
                      QStringLiteral("Stirpex"));
}

QString TLetters::getLetterMenuItems(const QString &folder)
{
    templateFolder = folder;
    letterTemplates.clear();
    QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    names.removeIf([](const QString &name) { return name.contains(QLatin1Char(';')); });
    QString reply;
    for (const QString &name : std::as_const(names)) {
        TDocs doc;
        doc.fName = name.section(QLatin1Char('.'), 0, 0);
        doc.fileName = name;
        doc.fKind = docFileKind(name);
        doc.fTag = int(doc.fKind);
        const QString pair = doc.fName + u';' + QString::number(letterTemplates.size()) + u';';
        // Past the caller's buffer the numbers would no longer name their templates.
        if (reply.size() + pair.size() > kReplyUnits)
            break;
        reply += pair;
        letterTemplates.append(doc);
    }
    return reply;
}

void TLetters::fillLetterByKind(int letterNumber, const QString &data)
{
    const qsizetype index = qsizetype(letterNumber) - kFirstLetterNumber;
    if (index < 0 || index >= letterTemplates.size())
        return;
    const TDocs doc = letterTemplates.at(index);
    const QString source = templateFolder + doc.fileName;
    const bool word = doc.fKind == TDocFileKinds::fkWord || doc.fKind == TDocFileKinds::fkWordx;
    const bool excel = doc.fKind == TDocFileKinds::fkExcel || doc.fKind == TDocFileKinds::fkExcelx;
    if (!word && !excel) {
        // A chosen letter is never silently ignored.
        templateFailed(source,
                       QStringLiteral("only .docx, .doc, .xlsx and .xls templates can be filled."));
        return;
    }
    const QStringList values = letterValues(data);
    const QString filledSuffix = word ? QStringLiteral("docx") : QStringLiteral("xlsx");
    QTemporaryDir work;
    office::TOfficeConverter converter;
    const QString letter = privateCopy(doc, filledSuffix, work, converter);
    if (letter.isEmpty())
        return;
    QString error;
    const bool filled = word ? fillWordLetter(letter, source, values, error)
                             : fillExcelLetter(letter, source, values, error);
    if (!filled) {
        if (!error.isEmpty())
            templateFailed(source, error);
        return;
    }
    // The older kinds are offered where LibreOffice can write them.
    const bool older = doc.fKind == TDocFileKinds::fkWord || doc.fKind == TDocFileKinds::fkExcel;
    const bool convertible = !office::converterProgram().isEmpty();
    TSaveOffer offer;
    offer.filled = filledSuffix;
    if (word) {
        offer.title = QStringLiteral("Save the Word document");
        offer.formats.append({QStringLiteral("docx"), QStringLiteral("Word docx file")});
        if (convertible)
            offer.formats.append({QStringLiteral("doc"), QStringLiteral("Word doc file")});
    } else {
        offer.title = QStringLiteral("Save the spreadsheet");
        // The kind of the proposed name comes first, so the dialog opens on a filter that shows it.
        offer.formats.append({QStringLiteral("xlsx"), QStringLiteral("Excel xlsx file")});
        if (convertible)
            offer.formats.append({QStringLiteral("xls"), QStringLiteral("Excel xls file")});
    }
    offer.defaultSuffix =
        older && convertible ? QFileInfo(doc.fileName).suffix().toLower() : filledSuffix;
    saveLetter(letter, offer, values, converter);
}

QString TLetters::privateCopy(const TDocs &doc,
                              const QString &suffix,
                              const QTemporaryDir &work,
                              office::TOfficeConverter &converter)
{
    // The template itself is never opened for writing: the letter is made in a private copy,
    // or, for the older kinds, in the newer kind LibreOffice converts it to.
    const QString source = templateFolder + doc.fileName;
    if (doc.fKind == TDocFileKinds::fkWord || doc.fKind == TDocFileKinds::fkExcel) {
        if (office::converterProgram().isEmpty()) {
            showAddOnsMessage(
                QStringLiteral("LibreOffice is not available to open .doc and .xls templates"));
            return QString();
        }
        QString error;
        const std::optional<QString> converted = converter.convert(source, suffix, error);
        if (!converted) {
            templateFailed(source, QStringLiteral("it could not be converted: %1.").arg(error));
            return QString();
        }
        return *converted;
    }
    const QString letter = work.filePath(QStringLiteral("letter.") + suffix);
    if (!work.isValid() || !QFile::copy(source, letter)) {
        templateFailed(source, QStringLiteral("it cannot be read."));
        return QString();
    }
    return letter;
}

bool TLetters::fillWordLetter(const QString &letter,
                              const QString &source,
                              const QStringList &values,
                              QString &error)
{
    const std::unique_ptr<office::TPackage> package = office::TPackage::open(letter, true, error);
    if (!package) {
        error = QStringLiteral("it is damaged or not a Word document.");
        return false;
    }
    const std::optional<QByteArray> xml = package->part(kDocumentPart, error);
    if (!xml)
        return false;
    if (xml->isNull()) {
        error = QStringLiteral("it has no part %1.").arg(kDocumentPart);
        return false;
    }
    const std::optional<TFilledDocument> filled = filledDocument(*xml, values, error);
    if (!filled)
        return false;
    if (!filled->unfilled.isEmpty())
        showMessageDialog(
            QStringLiteral("QZAddons dll"),
            QStringLiteral("The letter template \"%1\" has no place for the fields "
                           "of these bookmarks: %2.")
                .arg(QDir::toNativeSeparators(source), filled->unfilled.join(QStringLiteral(", "))),
            QStringLiteral("The letter is made without them."),
            cbOK,
            0,
            tiWarning);
    return package->replacePart(kDocumentPart, filled->xml, error) && package->commit(error);
}

bool TLetters::fillExcelLetter(const QString &letter,
                               const QString &source,
                               const QStringList &values,
                               QString &error)
{
    QFile file(letter);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("it cannot be read.");
        return false;
    }
    workbook::TReadOptions placed;
    placed.headerRow = false;
    placed.fromFirstCell = true;
    placed.onlySheet = QStringLiteral("CellItems");
    // The reader names the template in its errors where it can read it by that name.
    const bool readAsTemplate =
        QFileInfo(source).suffix().compare(u"xlsx", Qt::CaseInsensitive) == 0;
    const std::optional<workbook::TWorkbook> book = workbook::readWorkbookBytes(
        file.read(workbook::kMaxFileBytes + 1), readAsTemplate ? source : letter, placed, error);
    file.close();
    if (!book)
        return false;
    const workbook::TSheet *cellItemsSheet = book->sheet(QStringLiteral("CellItems"));
    if (!cellItemsSheet) {
        showAddOnsMessage(
            QStringLiteral("The spreadsheet does not contain a worksheet called \"CellItems\""));
        error.clear();
        return false;
    }
    const TCellItems read = cellItems(*cellItemsSheet);
    const workbook::TSheet *target =
        read.sheetName.isEmpty() ? nullptr : book->sheet(read.sheetName);
    if (!target || target->part.isEmpty()) {
        error = QStringLiteral("cell B1 of \"CellItems\" names no sheet of it (\"%1\").")
                    .arg(read.sheetName);
        return false;
    }
    const auto inSheet = [&] {
        error = QStringLiteral("in the sheet \"%1\", %2.").arg(target->name, error);
        return false;
    };
    const std::optional<TSheetCells> cells = letterCells(read.items, values, error);
    if (!cells)
        return inSheet();
    const std::unique_ptr<office::TPackage> package = office::TPackage::open(letter, true, error);
    if (!package)
        return false;
    const std::optional<QByteArray> xml = package->part(target->part, error);
    if (!xml)
        return false;
    if (xml->isNull()) {
        error = QStringLiteral("the sheet \"%1\" has no part %2.").arg(target->name, target->part);
        return false;
    }
    const std::optional<TFilledSheet> filled = filledSheet(*xml, *cells, error);
    if (!filled)
        return inSheet();
    return package->replacePart(target->part, filled->xml, error)
           && calculateOnLoad(*package, book->part, filled->formulaReplaced, error)
           && package->commit(error);
}

void TLetters::saveLetter(const QString &letter,
                          const TSaveOffer &offer,
                          const QStringList &values,
                          office::TOfficeConverter &converter)
{
    const qsizetype caseNumber = letterFieldNames().indexOf(QStringLiteral("CaseNumber"));
    TFileRequest request;
    request.kind = TFileRequest::Save;
    request.title = offer.title;
    request.folder = saveFolder;
    request.fileName = safeFileName(caseNumber < values.size() ? values.at(caseNumber) : QString())
                       + u'.' + offer.filled;
    QStringList filters;
    for (const TLetterFormat &format : offer.formats)
        filters.append(QStringLiteral("%1 (*.%2)").arg(format.caption, format.suffix));
    request.filter = filters.join(QStringLiteral(";;"));
    request.defaultSuffix = offer.defaultSuffix;
    QString chosen = presenter().chooseFile(request);
    if (chosen.isEmpty())
        return;
    // The kind saved follows the name the user chose.
    QString suffix = QFileInfo(chosen).suffix().toLower();
    if (std::none_of(offer.formats.cbegin(), offer.formats.cend(), [&](const TLetterFormat &f) {
            return f.suffix == suffix;
        })) {
        suffix = offer.defaultSuffix;
        chosen += u'.' + suffix;
    }
    QString written = letter;
    if (suffix != offer.filled) {
        QString error;
        const std::optional<QString> converted = converter.convert(letter, suffix, error);
        if (!converted) {
            showAddOnsMessage(QStringLiteral("The letter could not be saved as \"%1\": it could "
                                             "not be converted: %2.")
                                  .arg(QDir::toNativeSeparators(chosen), error));
            return;
        }
        written = *converted;
    }

    QFile filled(written);
    QSaveFile target(chosen);
    if (!filled.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly)
        || target.write(filled.readAll()) != filled.size() || !target.commit()) {
        showAddOnsMessage(QStringLiteral("The letter could not be saved as \"%1\": %2")
                              .arg(QDir::toNativeSeparators(chosen), target.errorString()));
        return;
    }
    saveFolder = QDir::toNativeSeparators(QFileInfo(chosen).absolutePath() + u'/');
    QDesktopServices::openUrl(QUrl::fromLocalFile(chosen));
}

} // namespace addons
