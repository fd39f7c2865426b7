// Code files and disease lists come as ".xlsx" workbooks from anywhere: any bytes must read as
// sheets whose rows each hold a cell per column, or be refused.
//
// Byte 1: bit 0 set reads without a header row; bit 1 set builds the package from the rest,
// which holds four parts separated by zero bytes (the workbook's relationships, the workbook,
// the shared strings, the first sheet), so that the XML readers are reached past the zip
// layer's checksums. Otherwise the rest is the file's bytes as they are.
#include "TFuzzPackage.h"
#include "foundation/uWorkbookReader.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    workbook::TReadOptions options;
    options.headerRow = (data[0] & 1) == 0;
    QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    if (data[0] & 2) {
        const QList<QByteArray> given = bytes.split('\0');
        const auto part = [&](int i) { return i < given.size() ? given.at(i) : QByteArray(); };
        bytes = package({{"_rels/.rels",
                          "<Relationships><Relationship Id=\"rId1\" Type=\"x/officeDocument\" "
                          "Target=\"xl/workbook.xml\"/></Relationships>"},
                         {"xl/_rels/workbook.xml.rels", part(0)},
                         {"xl/workbook.xml", part(1)},
                         {"xl/sharedStrings.xml", part(2)},
                         {"xl/worksheets/sheet1.xml", part(3)}});
    }
    QString error;
    const std::optional<workbook::TWorkbook> book =
        workbook::readWorkbookBytes(bytes, QStringLiteral("fuzz.xlsx"), options, error);
    if (!book) {
        if (error.isEmpty())
            __builtin_trap();
        return 0;
    }
    for (const workbook::TSheet &sheet : book->sheets) {
        if (sheet.rows.size() > workbook::kMaxRows || sheet.columns.size() > workbook::kMaxColumns)
            __builtin_trap();
        // A row runs to its last cell with text, never past the sheet's columns.
        for (const QStringList &row : sheet.rows)
            if (row.size() > sheet.columns.size() || (!row.isEmpty() && row.last().isEmpty()))
                __builtin_trap();
    }
    return 0;
}
