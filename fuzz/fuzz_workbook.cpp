// Code files and disease lists come as ".xlsx" workbooks from anywhere: any bytes must read as
// sheets whose rows each hold a cell per column, or be refused.
//
// Byte 1: bit 0 set reads without a header row; bit 1 set builds the package from the rest,
// which holds four parts separated by zero bytes (the workbook's relationships, the workbook,
// the shared strings, the first sheet), so that the XML readers are reached past the zip
// layer's checksums. Otherwise the rest is the file's bytes as they are.
#include "foundation/uWorkbookReader.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <zip.h>

#include <cstddef>
#include <cstdint>

namespace {

/** The parts stored uncompressed in a zip package in memory; empty when libzip fails. */
QByteArray package(const QList<std::pair<const char *, QByteArray>> &parts)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (!buffer)
        return {};
    zip_source_keep(buffer);
    QByteArray bytes;
    if (zip_t *zip = zip_open_from_source(buffer, ZIP_TRUNCATE, nullptr)) {
        for (const auto &[name, data] : parts) {
            zip_source_t *source =
                zip_source_buffer(zip, data.constData(), zip_uint64_t(data.size()), 0);
            const zip_int64_t index = source ? zip_file_add(zip, name, source, 0) : -1;
            if (index >= 0)
                zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
            else if (source)
                zip_source_free(source);
        }
        if (zip_close(zip) != 0)
            zip_discard(zip);
        if (zip_source_open(buffer) == 0) {
            char chunk[4096];
            zip_int64_t read = 0;
            while ((read = zip_source_read(buffer, chunk, sizeof chunk)) > 0)
                bytes.append(chunk, qsizetype(read));
            zip_source_close(buffer);
        }
    }
    zip_source_free(buffer);
    return bytes;
}

} // namespace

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
        for (const QStringList &row : sheet.rows)
            if (row.size() != sheet.columns.size())
                __builtin_trap();
    }
    return 0;
}
