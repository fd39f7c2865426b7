// The spreadsheet plug-in reads what anyone may write: stored column assignments in the settings
// file, and number formats and cells in a workbook. Any bytes must give usable pairs, a shown
// text, or a sheet refused with a reason.
//
// Byte 1 chooses the reading:
//   0: the rest is a "matches" text (UTF-8): every pair read is usable, and written again it
//      reads back as the same pairs;
//   1: the rest is 8 bytes of a number, 2 of a format id, 1 of the date system, then a format
//      code (UTF-8): it is shown, and so is a date written in the code as a mask;
//   2: the rest holds three parts separated by zero bytes (the styles, the workbook, the first
//      sheet) of a package read with the cells as shown, from cell A1.
#include "TFuzzPackage.h"
#include "foundation/uNumberFormats.h"
#include "foundation/uWorkbookReader.h"
#include "plugins/spreadsheet/uMain.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void matches(const QByteArray &bytes)
{
    const spreadsheet::TStoredPairs stored = spreadsheet::readMatches(QString::fromUtf8(bytes));
    for (const spreadsheet::TPair &pair : stored.pairs) {
        const int column = spreadsheet::columnIndex(pair.column);
        if (column < 0 || column >= spreadsheet::kMapColumns
            || spreadsheet::fieldPosition(pair.field) < 0)
            __builtin_trap();
    }
    const spreadsheet::TStoredPairs again =
        spreadsheet::readMatches(spreadsheet::matchesText(stored.pairs));
    if (again.dropped != 0 || again.pairs != stored.pairs)
        __builtin_trap();
    const spreadsheet::TColumnMap map = spreadsheet::buildColumnMap(stored.pairs);
    if (map.columnsUsed < 0 || map.columnsUsed > spreadsheet::kMapColumns)
        __builtin_trap();
}

void shown(const QByteArray &bytes)
{
    if (bytes.size() < 11)
        return;
    double value = 0;
    std::memcpy(&value, bytes.constData(), sizeof value);
    std::uint16_t id = 0;
    std::memcpy(&id, bytes.constData() + 8, sizeof id);
    const bool date1904 = bytes.at(10) & 1;
    const QString code = QString::fromUtf8(bytes.mid(11));
    (void)numberformats::displayedText(value, id, code, date1904);
    (void)numberformats::isDateFormat(id, code);
    (void)numberformats::textInDateMask(QDate(2020, 5, 1), code);
}

void sheet(const QByteArray &bytes)
{
    const QList<QByteArray> given = bytes.split('\0');
    const auto part = [&](int i) { return i < given.size() ? given.at(i) : QByteArray(); };
    const QByteArray file =
        package({{"_rels/.rels",
                  "<Relationships><Relationship Id=\"rId1\" Type=\"x/officeDocument\" "
                  "Target=\"xl/workbook.xml\"/></Relationships>"},
                 {"xl/_rels/workbook.xml.rels",
                  "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" "
                  "Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"x/styles\" "
                  "Target=\"styles.xml\"/></Relationships>"},
                 {"xl/styles.xml", part(0)},
                 {"xl/workbook.xml", part(1)},
                 {"xl/worksheets/sheet1.xml", part(2)}});
    workbook::TReadOptions options;
    options.headerRow = false;
    options.displayedText = true;
    options.fromFirstCell = true;
    options.firstSheetOnly = true;
    QString error;
    const std::optional<workbook::TWorkbook> book =
        workbook::readWorkbookBytes(file, QStringLiteral("fuzz.xlsx"), options, error);
    if (!book) {
        if (error.isEmpty())
            __builtin_trap();
        return;
    }
    if (book->sheets.size() > 1)
        __builtin_trap();
    for (const workbook::TSheet &s : book->sheets)
        for (const QStringList &row : s.rows)
            if (row.size() > s.columns.size() || (!row.isEmpty() && row.last().isEmpty()))
                __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0:
        matches(bytes);
        break;
    case 1:
        shown(bytes);
        break;
    default:
        sheet(bytes);
        break;
    }
    return 0;
}
