#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <array>
#include <utility>

// Workbooks that ask a reader for far more memory than their size: cells far apart, whose
// sheet's used range is mostly empty. Written as a stored zip package by hand, so any test
// program can make one.
namespace hostile {

inline quint32 crc32Of(const QByteArray &bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

inline void appendLittleEndian(QByteArray &out, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

/** A zip package holding the parts as they are (stored, not deflated). */
inline QByteArray storedPackage(const QList<std::pair<QByteArray, QByteArray>> &parts)
{
    QByteArray out;
    QByteArray central;
    for (const auto &[name, data] : parts) {
        const quint32 offset = quint32(out.size());
        const quint32 crc = crc32Of(data);
        QByteArray common;
        appendLittleEndian(common, 20, 2);   // version needed
        appendLittleEndian(common, 0, 2);    // flags
        appendLittleEndian(common, 0, 2);    // stored
        appendLittleEndian(common, 0, 2);    // time
        appendLittleEndian(common, 0x21, 2); // 1980-01-01
        appendLittleEndian(common, crc, 4);
        appendLittleEndian(common, quint32(data.size()), 4);
        appendLittleEndian(common, quint32(data.size()), 4);
        appendLittleEndian(common, quint32(name.size()), 2);
        appendLittleEndian(common, 0, 2); // extra
        appendLittleEndian(out, 0x04034b50, 4);
        out += common + name + data;
        appendLittleEndian(central, 0x02014b50, 4);
        appendLittleEndian(central, 20, 2); // version made by
        central += common;
        appendLittleEndian(central, 0, 2); // comment
        appendLittleEndian(central, 0, 2); // disk
        appendLittleEndian(central, 0, 2); // internal attributes
        appendLittleEndian(central, 0, 4); // external attributes
        appendLittleEndian(central, offset, 4);
        central += name;
    }
    const quint32 centralOffset = quint32(out.size());
    out += central;
    appendLittleEndian(out, 0x06054b50, 4);
    appendLittleEndian(out, 0, 2);
    appendLittleEndian(out, 0, 2);
    appendLittleEndian(out, quint32(parts.size()), 2);
    appendLittleEndian(out, quint32(parts.size()), 2);
    appendLittleEndian(out, quint32(central.size()), 4);
    appendLittleEndian(out, centralOffset, 4);
    appendLittleEndian(out, 0, 2);
    return out;
}

/** An ".xlsx" of the sheets given (name, the inside of its "sheetData"), in that order. */
inline QByteArray workbookOf(const QList<std::pair<QByteArray, QByteArray>> &sheets)
{
    const QByteArray main = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const QByteArray rels =
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"";
    const QByteArray types = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    QByteArray listed;
    QByteArray links;
    using TPart = std::pair<QByteArray, QByteArray>;
    QList<TPart> parts;
    parts.append(TPart{"[Content_Types].xml",
                       "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/"
                       "package/2006/content-types\"><Default Extension=\"xml\" "
                       "ContentType=\"application/xml\"/></Types>"});
    parts.append(TPart{"_rels/.rels",
                       "<Relationships " + rels + "><Relationship Id=\"rId1\" Type=\"" + types
                           + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"});
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        listed +=
            "<sheet name=\"" + sheets[i].first + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        links += "<Relationship Id=\"rId" + n + "\" Type=\"" + types
                 + "worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        parts.append(TPart{"xl/worksheets/sheet" + n + ".xml",
                           "<?xml version=\"1.0\"?><worksheet " + main + "><sheetData>"
                               + sheets[i].second + "</sheetData></worksheet>"});
    }
    parts.append(TPart{"xl/workbook.xml",
                       "<workbook " + main
                           + " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                             "relationships\"><sheets>"
                           + listed + "</sheets></workbook>"});
    parts.append(TPart{"xl/_rels/workbook.xml.rels",
                       "<Relationships " + rels + ">" + links + "</Relationships>"});
    return storedPackage(parts);
}

/**
 * The rows 1 to `rows` of a sheet, each with a number in column A and in the sheet's last
 * column (XFD): a reader that holds every cell between them takes `rows` x 16,384 cells.
 */
inline QByteArray farCellRows(int rows)
{
    QByteArray data;
    for (int r = 1; r <= rows; ++r) {
        const QByteArray n = QByteArray::number(r);
        data += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"XFD" + n
                + "\"><v>" + n + "</v></c></row>";
    }
    return data;
}

/** Writes the bytes as the file; false when it could not be written whole. */
inline bool writeFile(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace hostile
