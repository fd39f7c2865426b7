/*
 * Checks how readWorkbook, readWorkbookBytes and sheetNames turn .xlsx, .csv and .xls files into
 * sheets of text, and which files they refuse. The helpers build the input in a temporary folder:
 * libxlsxwriter for ordinary workbooks, libzip for packages with hand-written parts, and plain
 * byte code for a package that unpacks to a huge size. The WorkbookReader fixture then reads it
 * through onlySheet, which expects success, or refusal, which expects an error naming the file.
 * Parameterized classes derived from the fixture run tables of cases. Where memory matters, the
 * input is written first and the address space is capped just for the reading.
 */
#include "TAddressSpaceCap.h"
#include "TEnvironmentOverride.h"
#include "THostileWorkbook.h"
#include "foundation/uOfficeConverter.h"
#include "foundation/uScopedInstance.h"
#include "foundation/uWorkbookReader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>
#include <zlib.h>

#include <functional>

using namespace workbook;
using namespace Qt::Literals::StringLiterals;

namespace {

using TRows = QList<QStringList>;

// The comparison with the size also catches a short write, and the file is closed when `file` goes
// out of scope, before the caller reads it.
bool writeFile(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/** An ".xlsx" written by libxlsxwriter; `inlineStrings` writes its text into the cells. */
void writeXlsx(const QString &fileName,
               bool inlineStrings,
               const std::function<void(lxw_workbook *)> &fill)
{
    lxw_workbook_options options{};
    // In this mode libxlsxwriter puts strings into the cells instead of a shared table, and it
    // writes a row out as soon as a later one begins. `fill` therefore has to write its cells in
    // ascending row order.
    options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    lxw_workbook *book = workbook_new_opt(fileName.toUtf8().constData(), &options);
    // A fatal assertion returns from this helper alone, not from the test that called it; the test
    // goes on and fails again when it reads the file.
    ASSERT_NE(book, nullptr);
    fill(book);
    // Closing writes the file and frees the book with its sheets and formats, so pointers obtained
    // in `fill` must not be used afterwards.
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

/** A package of the parts given, each stored under its name, written with libzip. */
void writePackage(const QString &fileName, const QMap<QString, QByteArray> &parts)
{
    int code = 0;
    zip_t *zip =
        zip_open(QFile::encodeName(fileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(zip, nullptr);
    for (auto part = parts.begin(); part != parts.end(); ++part) {
        // The final 0 leaves the bytes with the caller: libzip neither copies nor frees them and
        // reads them in zip_close, so `parts` has to stay alive and unchanged until then.
        zip_source_t *source =
            zip_source_buffer(zip, part.value().constData(), zip_uint64_t(part.value().size()), 0);
        ASSERT_NE(source, nullptr);
        const zip_int64_t index =
            zip_file_add(zip, part.key().toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0);
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    }
    // The package is written here, not while parts are added. When closing fails the archive
    // handle stays valid, which is why its error text can still be asked for.
    ASSERT_EQ(zip_close(zip), 0) << zip_strerror(zip);
}

const QByteArray kMain = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
const QByteArray kRelationships =
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"";
// The common start of the relationship types; onePackage appends the last word, such as
// "worksheet".
const QByteArray kTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

/**
 * The parts of a workbook of one sheet "Data" with the rows given (the inside of its
 * "sheetData") and, when given, shared strings (the inside of "sst"). The package points at
 * the workbook by an absolute name, the workbook at its parts by relative ones.
 */
QMap<QString, QByteArray> onePackage(const QByteArray &rows, const QByteArray &strings = {})
{
    // Names and ids have to agree across the parts: the sheet's r:id "rId7" is looked up in the
    // workbook's relationships, which lead to worksheets/sheet1.xml. A test that replaces or
    // removes one part relies on the others still pointing at it.
    QMap<QString, QByteArray> parts;
    parts[QStringLiteral("_rels/.rels")] = "<Relationships " + kRelationships
                                           + "><Relationship Id=\"rId1\" Type=\"" + kTypes
                                           + "officeDocument\" Target=\"/xl/workbook.xml\"/>"
                                             "</Relationships>";
    parts[QStringLiteral("xl/workbook.xml")] =
        "<workbook " + kMain
        + " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
          "<sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId7\"/></sheets></workbook>";
    parts[QStringLiteral("xl/_rels/workbook.xml.rels")] =
        "<Relationships " + kRelationships + "><Relationship Id=\"rId7\" Type=\"" + kTypes
        + "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId8\" Type=\"" + kTypes
        + "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
    parts[QStringLiteral("xl/worksheets/sheet1.xml")] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet " + kMain + "><sheetData>" + rows
        + "</sheetData></worksheet>";
    // Null and empty differ here: without the argument no shared strings part is written, while an
    // empty, non-null text gives an empty table. The relationship "rId8" is there in both cases.
    if (!strings.isNull())
        parts[QStringLiteral("xl/sharedStrings.xml")] = "<sst " + kMain + ">" + strings + "</sst>";
    return parts;
}

void appendLittleEndian(QByteArray &bytes, quint32 value, int size)
{
    // The lowest byte goes first, as the zip format wants it: 0x04034b50 in 4 bytes becomes 50 4B
    // 03 04, which starts with the letters PK. Bits above `size` bytes are dropped.
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

/**
 * The package of onePackage(`rows`) whose sheet has `blanks` blanks before the rows, written
 * by hand: libzip would take seconds to pack hundreds of megabytes, where deflating the same
 * megabyte of blanks again and again takes a moment.
 */
QByteArray packageWithBlanks(const QByteArray &rows, qint64 blanks)
{
    QMap<QString, QByteArray> parts = onePackage(rows);
    const QString sheetName = QStringLiteral("xl/worksheets/sheet1.xml");
    // take() removes the sheet from `parts`, so the loop that stores the small parts below does
    // not add it a second time.
    const QByteArray sheet = parts.take(sheetName);
    // 11 is the length of "<sheetData>", so the blanks go just inside that element, before the
    // first row, where XML allows white space.
    const qsizetype split = sheet.indexOf("<sheetData>") + 11;

    QByteArray deflated;
    quint32 crc = 0;
    z_stream stream{};
    // Negative window bits make zlib write a raw deflate stream without its own header and
    // checksum, the form a zip entry holds. Level 1 is the fastest.
    deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // Adds one piece of the part to the stream. The checksum runs over the unpacked bytes, and
    // `crc` and `stream` carry on from piece to piece, so the pieces have to be fed in the order
    // they have in the part.
    const auto feed = [&](const QByteArray &input, int flush) {
        crc = quint32(
            crc32(crc, reinterpret_cast<const Bytef *>(input.constData()), uInt(input.size())));
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
        stream.avail_in = uInt(input.size());
        char out[1 << 16];
        // A full output buffer means deflate may have more to give, so it is called again; once
        // space is left over, the input of this piece has been taken in.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(out);
            stream.avail_out = sizeof out;
            deflate(&stream, flush);
            deflated.append(out, qsizetype(sizeof out - stream.avail_out));
        } while (stream.avail_out == 0);
    };
    feed(sheet.left(split), Z_NO_FLUSH);
    const QByteArray megabyte(1 << 20, ' ');
    // The last piece is cut to what is left: 2,621,440 blanks are fed as two pieces of 1,048,576
    // and one of 524,288. With zero blanks nothing is fed.
    for (qint64 left = blanks; left > 0; left -= megabyte.size())
        feed(left >= megabyte.size() ? megabyte : megabyte.left(left), Z_NO_FLUSH);
    // Z_FINISH belongs to the last piece alone: it ends the stream, and nothing could be added
    // after it.
    feed(sheet.mid(split), Z_FINISH);
    deflateEnd(&stream);

    // One file of the package. `data` holds the bytes as stored, while `crc` and `size` describe
    // them unpacked; `method` is 0 for stored and 8 for deflated.
    struct TEntry
    {
        QByteArray name, data;
        quint32 crc, size;
        int method;
    };
    QList<TEntry> entries;
    for (auto part = parts.begin(); part != parts.end(); ++part) {
        const QByteArray &data = part.value();
        entries.append(
            {part.key().toUtf8(),
             data,
             quint32(
                 crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size()))),
             quint32(data.size()),
             0});
    }
    // The sheet is added last, and its unpacked size has to fit in the 32 bits of the header
    // field. The test that falsifies this size relies on the sheet's name occurring last in the
    // directory.
    entries.append({sheetName.toUtf8(), deflated, crc, quint32(sheet.size() + blanks), 8});

    QByteArray zip;
    QByteArray directory;
    for (const TEntry &e : entries) {
        // Local and central headers share most of their fields in the same order, so one function
        // writes both. The central one comes to 46 bytes before the name, the local one to 30.
        const auto header = [&](QByteArray &out, bool central) {
            appendLittleEndian(out, central ? 0x02014b50 : 0x04034b50, 4);
            if (central)
                appendLittleEndian(out, 20, 2); // made by
            appendLittleEndian(out, 20, 2);     // needed
            appendLittleEndian(out, 0, 2);      // flags
            appendLittleEndian(out, quint32(e.method), 2);
            appendLittleEndian(out, 0, 2);    // time
            // A zip date keeps the day in the low five bits, the month in the next four and the
            // years since 1980 above: 0x21 is 1 * 32 + 1. Zero would mean month 0 and day 0.
            appendLittleEndian(out, 0x21, 2); // date: 1 January 1980
            appendLittleEndian(out, e.crc, 4);
            appendLittleEndian(out, quint32(e.data.size()), 4);
            appendLittleEndian(out, e.size, 4);
            appendLittleEndian(out, quint32(e.name.size()), 2);
            appendLittleEndian(out, 0, 2); // extra field
            if (central) {
                appendLittleEndian(out, 0, 2); // comment
                appendLittleEndian(out, 0, 2); // disk
                appendLittleEndian(out, 0, 2); // internal attributes
                appendLittleEndian(out, 0, 4); // external attributes
                // The place of the entry's local header, counted from the start of the package.
                appendLittleEndian(out, quint32(zip.size()), 4);
            }
            out.append(e.name);
        };
        // The central header has to be made first: it records the present size of `zip` as the
        // entry's offset, which is right just until the local header is appended.
        header(directory, true);
        header(zip, false);
        zip.append(e.data);
    }
    // Taken before the directory is appended, since the closing record has to say where the
    // directory starts.
    const quint32 directoryAt = quint32(zip.size());
    zip.append(directory);
    appendLittleEndian(zip, 0x06054b50, 4);
    appendLittleEndian(zip, 0, 4); // disks
    // The count is written twice: the entries on this disk and the entries in total, which are the
    // same in a package of one disk.
    appendLittleEndian(zip, quint32(entries.size()), 2);
    appendLittleEndian(zip, quint32(entries.size()), 2);
    appendLittleEndian(zip, quint32(directory.size()), 4);
    appendLittleEndian(zip, directoryAt, 4);
    appendLittleEndian(zip, 0, 2); // comment
    return zip;
}

TReadOptions withoutHeader()
{
    TReadOptions options;
    options.headerRow = false;
    return options;
}

class WorkbookReader : public ::testing::Test
{
protected:
    // GoogleTest makes a new fixture for each test, so each has its own folder, and a fatal
    // failure in SetUp keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(fDir.isValid()); }

    QString path(const QString &name) const { return fDir.filePath(name); }

    /** The only sheet of the file, read with `options`; fails the test when it is not read. */
    TSheet onlySheet(const QString &fileName, const TReadOptions &options = {})
    {
        QString error;
        const std::optional<TWorkbook> book = readWorkbook(fileName, options, error);
        EXPECT_TRUE(book) << error.toStdString();
        EXPECT_TRUE(error.isEmpty());
        // The caller gets an empty sheet after a failure, so it can go on without touching a
        // missing book; its own comparisons may then fail as well.
        if (!book || book->sheets.size() != 1) {
            ADD_FAILURE() << "not one sheet";
            return {};
        }
        return book->sheets.first();
    }

    /** The error reading the file gives; fails the test when the file is read. */
    QString refusal(const QString &fileName)
    {
        QString error;
        const std::optional<TWorkbook> book = readWorkbook(fileName, {}, error);
        EXPECT_FALSE(book);
        // The message has to show the path with the platform's separators, so the check converts
        // it first. The reason for the refusal is left to the caller, which gets the whole text.
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(fileName))) << error.toStdString();
        return error;
    }

    QTemporaryDir fDir;
};

// ---- ".xlsx" written by libxlsxwriter ----

void fillCodes(lxw_workbook *book)
{
    // Rows and columns count from 0 here, so row index 3 is row 4 of the sheet. The cells are
    // written row by row from the top because the inline string mode needs that order. Column C
    // has numbers but no header, and the second sheet has no cells.
    lxw_worksheet *codes = workbook_add_worksheet(book, "Codes");
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    worksheet_write_string(codes, 0, 0, "Code", nullptr);
    worksheet_write_string(codes, 0, 1, "Disease name", nullptr);
    worksheet_write_string(codes, 0, 3, "Checked", nullptr); // the header of column C is empty
    worksheet_write_string(codes, 0, 4, "Since", nullptr);
    worksheet_write_string(codes, 1, 0, "Q87.4", nullptr);
    worksheet_write_string(codes, 1, 1, "Marfan syndrome", nullptr);
    worksheet_write_number(codes, 1, 2, 12.5, nullptr);
    worksheet_write_boolean(codes, 1, 3, 1, nullptr);
    lxw_datetime since{2020, 5, 1, 0, 0, 0};
    worksheet_write_datetime(codes, 1, 4, &since, date);
    // Row 3 is left out: a gap inside the sheet is an empty row.
    worksheet_write_string(codes, 3, 1, "M\xC3\xA9ni\xC3\xA8re disease", nullptr);
    worksheet_write_number(codes, 3, 2, 7, nullptr);
    worksheet_write_boolean(codes, 3, 3, 0, nullptr);
    workbook_add_worksheet(book, "Empty");
    lxw_worksheet *third = workbook_add_worksheet(book, "Other's list");
    worksheet_write_string(third, 0, 0, "Name", nullptr);
}

// The parameter is the `inlineStrings` of writeXlsx: the same workbook has to read alike whether
// its text stands in the shared table or in the cells.
class XlsxStrings : public WorkbookReader, public ::testing::WithParamInterface<bool>
{
};

TEST_P(XlsxStrings, readsSheetsInOrderWithEveryCellAsStoredText)
{
    const QString fileName = path(QStringLiteral("codes.xlsx"));
    writeXlsx(fileName, GetParam(), fillCodes);

    QString error;
    const std::optional<TWorkbook> book = readWorkbook(fileName, {}, error);
    ASSERT_TRUE(book) << error.toStdString();
    ASSERT_EQ(book->sheets.size(), 3);
    const TSheet &codes = book->sheets.at(0);
    EXPECT_EQ(codes.name, u"Codes");
    // A column without a header is named after its number, so the third becomes "F3" although the
    // names around it come from the file.
    EXPECT_EQ(codes.columns,
              QStringList({u"Code"_s, u"Disease name"_s, u"F3"_s, u"Checked"_s, u"Since"_s}));
    // The date is the day number Excel stores, shown through its format.
    const TRows rows{{u"Q87.4"_s, u"Marfan syndrome"_s, u"12.5"_s, u"TRUE"_s, u"43952"_s},
                     {},
                     {{}, u"Ménière disease"_s, u"7"_s, u"FALSE"_s}};
    // The gap at row 3 gives a row without cells, and row 4 gives four cells for five columns
    // because nothing is stored in its last one. Code that walks the rows cannot count on each
    // having as many cells as `columns`.
    EXPECT_EQ(codes.rows, rows);
    EXPECT_EQ(book->sheets.at(1).name, u"Empty");
    EXPECT_TRUE(book->sheets.at(1).columns.isEmpty());
    EXPECT_TRUE(book->sheets.at(1).rows.isEmpty());
    EXPECT_EQ(book->sheets.at(2).columns, QStringList{u"Name"_s});
    EXPECT_TRUE(book->sheets.at(2).rows.isEmpty());

    // A sheet is found by its whole name in any case, and the pointer leads into the book itself,
    // so it is good no longer than the book. The beginning of a name, such as "Other", finds
    // nothing.
    EXPECT_EQ(book->sheet(QStringLiteral("OTHER'S LIST")), &book->sheets.at(2));
    EXPECT_EQ(book->sheet(QStringLiteral("Other")), nullptr);
    EXPECT_EQ(sheetNames(fileName, error),
              QStringList({u"Codes"_s, u"Empty"_s, u"Other's list"_s}));
    EXPECT_TRUE(error.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(SharedAndInline, XlsxStrings, ::testing::Bool(), [](const auto &info) {
    return std::string(info.param ? "inlineStrings" : "sharedStrings");
});

TEST_F(WorkbookReader, withoutAHeaderRowTheFirstRowIsDataAndColumnsAreNumbered)
{
    const QString fileName = path(QStringLiteral("codes.xlsx"));
    writeXlsx(fileName, false, fillCodes);
    QString error;
    const std::optional<TWorkbook> book = readWorkbook(fileName, withoutHeader(), error);
    ASSERT_TRUE(book) << error.toStdString();
    const TSheet &codes = book->sheets.at(0);
    // With no header taken from the sheet the columns all get numbered names, and the four rows of
    // the sheet, the gap included, are data.
    EXPECT_EQ(codes.columns, QStringList({u"F1"_s, u"F2"_s, u"F3"_s, u"F4"_s, u"F5"_s}));
    ASSERT_EQ(codes.rows.size(), 4);
    EXPECT_EQ(codes.rows.at(0),
              QStringList({u"Code"_s, u"Disease name"_s, {}, u"Checked"_s, u"Since"_s}));
    EXPECT_EQ(book->sheets.at(2).rows, TRows{{u"Name"_s}});

    // One sheet asked for by name, in any case: the others are there without their cells.
    TReadOptions one = withoutHeader();
    // The name in capitals shows that the choice ignores case. The sheets keep their positions, so
    // index 2 is still the third sheet even though it alone was read.
    one.onlySheet = book->sheets.at(2).name.toUpper();
    const std::optional<TWorkbook> only = readWorkbook(fileName, one, error);
    ASSERT_TRUE(only) << error.toStdString();
    ASSERT_EQ(only->sheets.size(), 3);
    EXPECT_EQ(only->sheets.at(0).name, book->sheets.at(0).name);
    EXPECT_TRUE(only->sheets.at(0).rows.isEmpty());
    EXPECT_EQ(only->sheets.at(2).rows, TRows{{u"Name"_s}});
}

TEST_F(WorkbookReader, aSheetIsItsUsedRangeWhereverItStarts)
{
    const QString fileName = path(QStringLiteral("offset.xlsx"));
    writeXlsx(fileName, false, [](lxw_workbook *book) {
        lxw_worksheet *sheet = workbook_add_worksheet(book, "Offset");
        worksheet_write_blank(sheet, 0, 0, workbook_add_format(book)); // formatted, no text
        worksheet_write_string(sheet, 2, 2, "Code", nullptr);
        worksheet_write_string(sheet, 2, 3, "Name", nullptr);
        worksheet_write_string(sheet, 3, 3, "Fabry disease", nullptr);
        worksheet_write_string(sheet, 4, 2, "E75.2", nullptr);
    });
    // The used range is C3 to D5: the formatted cell in A1 has no text and does not stretch it.
    // Row 3 is therefore the header, and the first column of the result is column C.
    const TSheet sheet = onlySheet(fileName);
    EXPECT_EQ(sheet.columns, QStringList({u"Code"_s, u"Name"_s}));
    // A row runs to its last cell with text.
    EXPECT_EQ(sheet.rows, TRows({{{}, u"Fabry disease"_s}, {u"E75.2"_s}}));

    // Read for the cells' places, it starts at A1, and names its parts in the package.
    TReadOptions fromA1 = withoutHeader();
    // Now the indexes are places in the sheet: rows.at(2) is row 3, and its two leading empty
    // cells stand for columns A and B. The two rows above are kept, which makes five in all.
    fromA1.fromFirstCell = true;
    QString error;
    const std::optional<TWorkbook> book = readWorkbook(fileName, fromA1, error);
    ASSERT_TRUE(book) << error.toStdString();
    EXPECT_EQ(book->part, u"xl/workbook.xml");
    const TSheet &placed = book->sheets.at(0);
    EXPECT_EQ(placed.part, u"xl/worksheets/sheet1.xml");
    ASSERT_EQ(placed.rows.size(), 5);
    EXPECT_EQ(placed.rows.at(2), QStringList({{}, {}, u"Code"_s, u"Name"_s}));
    EXPECT_EQ(placed.rows.at(4).at(2), u"E75.2");
}

// ---- ".xlsx" parts written by hand ----

struct TPackageCase
{
    const char *name;
    // `rows` and `strings` are handed to onePackage as they are; a case that leaves `strings`
    // empty gets a package without the shared strings part.
    QByteArray rows;
    QByteArray strings;
    TRows expected; // read without a header row
};

class XlsxParts : public WorkbookReader, public ::testing::WithParamInterface<TPackageCase>
{
};

TEST_P(XlsxParts, readsCellsAsText)
{
    const QString fileName = path(QStringLiteral("parts.xlsx"));
    writePackage(fileName, onePackage(GetParam().rows, GetParam().strings));
    // Reading without a header keeps the first row among the rows, so a case of one row can state
    // its whole result in `expected`.
    EXPECT_EQ(onlySheet(fileName, withoutHeader()).rows, GetParam().expected);
}

// A cell without a reference takes the column after the one before: A1, then C1, then D1, with B
// empty; rows follow the same rule. A shared string index the table does not have, such as 9 in a
// table of one, reads as the text "9". Column XFD is the 16,384th and row 1,048,576 the last, and
// what lies past them is dropped, including a row without a number that follows one past the end.
const TPackageCase kPackageCases[] = {
    {"richTextRunsWithoutPhoneticGuides",
     R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><r><t>in</t></r><r><rPr><b/></rPr><t xml:space="preserve">line </t></r></is></c></row>)",
     R"(<si><r><t>Mar</t></r><r><t>fan</t></r><rPh><t>MA</t></rPh></si>)",
     {{u"Marfan"_s, u"inline "_s}}},
    {"cellsAndRowsWithoutReferencesFollowTheOnesBefore",
     R"(<row><c><v>1</v></c><c r="C1"><v>3</v></c><c><v>4</v></c></row><row><c><v>5</v></c></row><row r="4"><c r="B4"><v>6</v></c></row>)",
     {},
     {{u"1"_s, {}, u"3"_s, u"4"_s}, {u"5"_s}, {}, {{}, u"6"_s}}},
    {"aValueItsTypeCannotHoldReadsAsStored",
     R"(<row r="1"><c t="s"><v>abc</v></c><c t="s"><v>9</v></c><c t="b"><v>yes</v></c><c t="n"><v>n/a</v></c><c t="zz"><v>odd</v></c></row>)",
     R"(<si><t>only</t></si>)",
     {{u"abc"_s, u"9"_s, u"yes"_s, u"n/a"_s, u"odd"_s}}},
    {"formulasDatesAndErrorsReadTheirStoredValue",
     R"(<row r="1"><c t="str"><f>A2&amp;"x"</f><v>7x</v></c><c t="d"><v>2021-03-04T00:00:00</v></c><c t="e"><v>#N/A</v></c><c><f>1/3</f><v>0.33333333333333331</v></c></row>)",
     {},
     {{u"7x"_s, u"2021-03-04T00:00:00"_s, u"#N/A"_s, u"0.33333333333333331"_s}}},
    {"rowsPastTheLastRowOfASpreadsheetAreIgnored",
     R"(<row r="1048576"><c r="A1048576"><v>last</v></c></row><row r="1048577"><c r="A1048577"><v>past</v></c></row><row><c><v>past too</v></c></row>)",
     {},
     {{u"last"_s}}},
    {"columnsPastTheLastColumnOfASpreadsheetAreIgnored",
     R"(<row r="1"><c r="XFD1"><v>last</v></c><c r="XFE1"><v>past</v></c><c r="AAAAAAAAAAAA1"><v>far</v></c></row>)",
     {},
     {{u"last"_s}}},
};

INSTANTIATE_TEST_SUITE_P(Cases,
                         XlsxParts,
                         ::testing::ValuesIn(kPackageCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- ".csv" ----

struct TCsvCase
{
    const char *name;
    // Handed to the file byte for byte, so that a case can hold text that is not valid UTF-8.
    QByteArray bytes;
    QStringList columns;
    TRows rows;
};

class CsvFiles : public WorkbookReader, public ::testing::WithParamInterface<TCsvCase>
{
};

TEST_P(CsvFiles, readsNamesAndRows)
{
    const QString fileName = path(QStringLiteral("list.csv"));
    ASSERT_TRUE(writeFile(fileName, GetParam().bytes));
    const TSheet sheet = onlySheet(fileName);
    EXPECT_EQ(sheet.name, u"list.csv");
    EXPECT_EQ(sheet.columns, GetParam().columns);
    EXPECT_EQ(sheet.rows, GetParam().rows);
}

// A file that is not valid UTF-8 throughout is read as Windows-1252, even after a byte order mark:
// a lone C3 at the end turns into "Ã". A byte order mark never becomes part of the first name. In
// "1,2,3,4," the last comma opens a fifth item, which adds the column "F5", yet the row ends at
// its fourth text. An empty line gives no row, but a quoted empty item gives one without cells.
const TCsvCase kCsvCases[] = {
    {"utf8", "Name\nM\xC3\xA9ni\xC3\xA8re\n", {u"Name"_s}, {{u"Ménière"_s}}},
    {"utf8WithByteOrderMark",
     "\xEF\xBB\xBFName\nM\xC3\xA9ni\xC3\xA8re\n",
     {u"Name"_s},
     {{u"Ménière"_s}}},
    {"windows1252", "Name\nM\xE9ni\xE8re \x80\n", {u"Name"_s}, {{u"Ménière €"_s}}},
    {"windows1252AfterAByteOrderMark",
     "\xEF\xBB\xBFName\nM\xE9ni\xE8re\n",
     {u"Name"_s},
     {{u"Ménière"_s}}},
    {"utf8CutShortAtTheEndIsWindows1252", "Name\nA\xC3", {u"Name"_s}, {{u"AÃ"_s}}},
    {"quotedCommasQuotesAndLineEnds",
     "Code,Name\r\n\"E84\",\"Cystic fibrosis, \"\"classic\"\"\"\r\nQ87.4,\"two\nlines\"\r\n",
     {u"Code"_s, u"Name"_s},
     {{u"E84"_s, u"Cystic fibrosis, \"classic\""_s}, {u"Q87.4"_s, u"two\nlines"_s}}},
    {"textAfterAClosingQuoteBelongsToTheItem",
     "A,B\n\"x\"y,\"open to the end",
     {u"A"_s, u"B"_s},
     {{u"xy"_s, u"open to the end"_s}}},
    {"lineEndsOfEveryKindAndEmptyLinesSkipped",
     "A\rone\r\n\r\ntwo\n\nthree",
     {u"A"_s},
     {{u"one"_s}, {u"two"_s}, {u"three"_s}}},
    {"rowsEndAtTheirLastTextAndLongRowsNameTheirColumns",
     "A,,C\n1\n1,2,3,4,\n",
     {u"A"_s, u"F2"_s, u"C"_s, u"F4"_s, u"F5"_s},
     {{u"1"_s}, {u"1"_s, u"2"_s, u"3"_s, u"4"_s}}},
    {"anEmptyQuotedItemIsARow", "A\n\"\"\n", {u"A"_s}, {{}}},
    {"anEmptyFileHasNoColumns", "", {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, CsvFiles, ::testing::ValuesIn(kCsvCases), [](const auto &info) {
    return std::string(info.param.name);
});

TEST_F(WorkbookReader, aCsvWithoutAHeaderRowIsAllDataAndItsSheetIsTheFile)
{
    // The ending in capitals is still taken as .csv, and the sheet's name keeps the file's own
    // spelling.
    const QString fileName = path(QStringLiteral("Codes.CSV"));
    ASSERT_TRUE(writeFile(fileName, "Code,Name\nE84,Cystic fibrosis\n"));
    const TSheet sheet = onlySheet(fileName, withoutHeader());
    EXPECT_EQ(sheet.columns, QStringList({u"F1"_s, u"F2"_s}));
    EXPECT_EQ(sheet.rows, TRows({{u"Code"_s, u"Name"_s}, {u"E84"_s, u"Cystic fibrosis"_s}}));
    QString error;
    EXPECT_EQ(sheetNames(fileName, error), QStringList{u"Codes.CSV"_s});
}

// ---- ".xls" ----

TEST_F(WorkbookReader, readsAnXlsWithTextNumbersAndDates)
{
    // Made by LibreOffice from a CSV: text, a date, a decimal and a whole number, empty cells.
    const QString fixture = QStringLiteral(LINEACOR_TEST_DATA "/codes_with_header.xls");
    // The copy differs in its file name alone: the ending in capitals has to be recognized, and
    // the sheet's name has to come from inside the file, so it stays "codes_with_header".
    const QString capitals = path(QStringLiteral("CODES.XLS"));
    ASSERT_TRUE(QFile::copy(fixture, capitals));
    for (const QString &fileName : {fixture, capitals}) {
        SCOPED_TRACE(fileName.toStdString());
        const TSheet sheet = onlySheet(fileName);
        EXPECT_EQ(sheet.name, u"codes_with_header");
        EXPECT_EQ(sheet.columns,
                  QStringList({u"Code"_s, u"Disease name"_s, u"Since"_s, u"Weight"_s}));
        // Dates from an .xls read as year, month and day, unlike those from an .xlsx, which read
        // as day numbers. Whole numbers have no decimal part, so 7 is "7".
        const TRows rows{{u"Q87.4"_s, u"Marfan syndrome"_s, u"2020-05-01"_s, u"12.5"_s},
                         {u"H81.0"_s, u"Ménière disease"_s, {}, u"7"_s},
                         {{}, u"Name without code"_s, u"1999-12-31"_s}};
        EXPECT_EQ(sheet.rows, rows);
        QString error;
        EXPECT_EQ(sheetNames(fileName, error), QStringList{u"codes_with_header"_s});
    }
    EXPECT_EQ(onlySheet(fixture, withoutHeader()).rows.size(), 4);
}

/** An ".xls" that libfreexl refuses, and a stand-in for LibreOffice's converter. */
class XlsConverter : public WorkbookReader
{
protected:
    void SetUp() override
    {
        // The base has to run first, because path() below needs its folder.
        WorkbookReader::SetUp();
        ASSERT_TRUE(fPrograms.isValid());
        fRefused = path(QStringLiteral("refused.xls"));
        ASSERT_TRUE(writeFile(fRefused, "not a compound document"));
    }

    /** A stand-in "soffice" that records its arguments, then runs the shell lines given. */
    void standIn(const QByteArray &lines)
    {
        // The arguments are recorded before the given lines run, one on each line, since those
        // lines may exit or replace the shell. A second call overwrites the program, so a test can
        // change its behaviour from case to case.
        const QString fileName = fPrograms.filePath(QStringLiteral("soffice"));
        ASSERT_TRUE(writeFile(fileName,
                              "#!/bin/sh\nprintf '%s\\n' \"$@\" > '"
                                  + QFile::encodeName(arguments()) + "'\n" + lines + "\n"));
        // Without the right to execute, the file could not be started as a program.
        QFile::setPermissions(
            fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString arguments() const { return fDir.filePath(QStringLiteral("arguments.txt")); }

    /** PATH with the stand-in's folder first. */
    QByteArray searchPath() const { return QFile::encodeName(fPrograms.path()) + ":/usr/bin:/bin"; }

    // Kept apart from fDir so that PATH can be set to this folder alone: as long as standIn has
    // not been called it is empty, and no converter is found.
    QTemporaryDir fPrograms;
    QString fRefused;
};

TEST_F(XlsConverter, withoutLibreOfficeTheUserIsToldToSaveAnotherKind)
{
    const TEnvironmentOverride noConverter("PATH", QFile::encodeName(fPrograms.path()));
    EXPECT_TRUE(refusal(fRefused).endsWith(u"Save the file as .xlsx or .csv and open that."));
    QString error;
    EXPECT_TRUE(sheetNames(fRefused, error).isEmpty());
    EXPECT_TRUE(error.contains(u"Save the file as .xlsx or .csv and open that."));
}

TEST_F(XlsConverter, aConvertedFileIsReadFromThePrivateFolder)
{
    const QString converted = path(QStringLiteral("converted.xlsx"));
    writeXlsx(converted, false, [](lxw_workbook *book) {
        lxw_worksheet *sheet = workbook_add_worksheet(book, "Codes");
        worksheet_write_string(sheet, 0, 0, "Code", nullptr);
        worksheet_write_string(sheet, 1, 0, "E84", nullptr);
    });
    standIn("cp '" + QFile::encodeName(converted) + "' \"$7/refused.xlsx\"");
    const TEnvironmentOverride converter("PATH", searchPath());

    const TSheet sheet = onlySheet(fRefused);
    EXPECT_EQ(sheet.name, u"Codes");
    EXPECT_EQ(sheet.rows, TRows{{u"E84"_s}});
    QFile recorded(arguments());
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    const QStringList given =
        QString::fromUtf8(recorded.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(given.size(), 8);
    EXPECT_EQ(given.mid(3, 3), QStringList({u"--convert-to"_s, u"xlsx"_s, u"--outdir"_s}));
    EXPECT_FALSE(given.at(6).startsWith(fDir.path())); // a folder of the reader's own
    EXPECT_EQ(given.at(7), fRefused);
    QString error;
    EXPECT_EQ(sheetNames(fRefused, error), QStringList{u"Codes"_s});
}

TEST_F(XlsConverter, aFailingOrHangingConverterGivesUp)
{
    struct TCase
    {
        const char *name;
        QByteArray lines;
        int limitMs; // a converter that ends is given the program's own limit
        // A part of the error text that tells the three ways of failing apart; the advice at its
        // end is the same for each of them.
        const char16_t *says;
    };
    const TCase cases[] = {
        {"fails", "exit 3", office::kConverterTimeLimitMs, u"exit code 3"},
        {"writesNothing", "exit 0", office::kConverterTimeLimitMs, u"wrote no .xlsx file"},
        // exec: the process stopped is the one that sleeps.
        {"hangs", "exec sleep 30", 500, u"did not finish within 0.5 s"},
    };
    const TEnvironmentOverride converter("PATH", searchPath());
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The limit is declared before the object that puts it in place, so it outlives that
        // object, and both last for one pass of the loop.
        office::TConverterTimeLimit limit{c.limitMs};
        const TScopedInstance<office::TConverterTimeLimit> limitInPlace(limit);
        standIn(c.lines);
        QElapsedTimer timer;
        timer.start();
        const QString error = refusal(fRefused);
        // Ten seconds leaves ample room for a slow machine and is still far below the 30 seconds
        // of sleep, so a reader that waited for the hanging converter would fail here.
        EXPECT_LT(timer.elapsed(), 10000);
        EXPECT_TRUE(error.contains(QStringView(c.says))) << error.toStdString();
        EXPECT_TRUE(error.endsWith(u"Save the file as .xlsx or .csv and open that."));
    }
}

// ---- refused files ----

TEST_F(WorkbookReader, missingUnknownAndDamagedFilesAreRefusedByName)
{
    refusal(path(QStringLiteral("missing.xlsx")));
    const QString text = path(QStringLiteral("codes.txt"));
    ASSERT_TRUE(writeFile(text, "Code\n"));
    EXPECT_TRUE(refusal(text).contains(u".csv, .xls and .xlsx"));
    const QString notZip = path(QStringLiteral("codes.xlsx"));
    ASSERT_TRUE(writeFile(notZip, "Code,Name\n"));
    EXPECT_TRUE(refusal(notZip).contains(u"damaged"));
    const QString noSheet = path(QStringLiteral("nosheet.xlsx"));
    QMap<QString, QByteArray> parts = onePackage("");
    // The workbook still lists the sheet and its relationship still names the part, so the fault
    // shows when the part is looked up, and the error names the sheet.
    parts.remove(QStringLiteral("xl/worksheets/sheet1.xml"));
    writePackage(noSheet, parts);
    EXPECT_TRUE(refusal(noSheet).contains(u"\"Data\" has no part"));
    QString error;
    EXPECT_TRUE(sheetNames(path(QStringLiteral("missing.csv")), error).isEmpty());
    EXPECT_TRUE(error.contains(u"missing.csv"));
}

TEST_F(WorkbookReader, aFileOverOneHundredMegabytesIsRefusedUnread)
{
    for (const char16_t *name : {u"big.xlsx", u"big.csv", u"big.xls"}) {
        const QString fileName = path(QString::fromUtf16(name));
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte over the limit is enough. The file holds no valid content of any kind, so the
        // expected message can come from the size alone.
        ASSERT_TRUE(file.resize(kMaxFileBytes + 1)); // sparse: no disk taken
        file.close();
        EXPECT_TRUE(refusal(fileName).contains(u"larger than 100 MB")) << fileName.toStdString();
    }
}

TEST_F(WorkbookReader, aPartInflatingPastTwoHundredMegabytesIsRefused)
{
    const QByteArray row = "<row r=\"1\"><c><v>1</v></c></row>";
    const QString fileName = path(QStringLiteral("bomb.xlsx"));
    // The blanks alone equal the limit, and the markup around them pushes the unpacked part just
    // past it.
    const QByteArray bomb = packageWithBlanks(row, kMaxPartBytes);
    // The packed file stays under 1 MB, so the limit on the file's size cannot be what refuses it.
    ASSERT_LT(bomb.size(), 1024 * 1024);
    ASSERT_TRUE(writeFile(fileName, bomb));
    const QString error = refusal(fileName);
    EXPECT_TRUE(error.contains(u"more than 200 MB")) << error.toStdString();

    // A part that says it is small is refused all the same once it unpacks past the limit.
    QByteArray lying = bomb;
    // The sheet's name stands in its local header and again in the central directory, which comes
    // last; the fixed part of the directory entry is the 46 bytes before the name. The signature
    // is checked next, so a change in the layout fails here instead of patching other bytes.
    const qsizetype central = lying.lastIndexOf("xl/worksheets/sheet1.xml") - 46;
    ASSERT_EQ(lying.mid(central, 4), QByteArray("PK\x01\x02", 4));
    // Offset 24 of the entry is the unpacked size, which now claims 16 bytes. The limit therefore
    // has to be applied to the bytes as they come out, not just to the size stated.
    lying.replace(central + 24, 4, QByteArray("\x10\0\0\0", 4));
    ASSERT_TRUE(writeFile(fileName, lying));
    const QString lie = refusal(fileName);
    EXPECT_TRUE(lie.contains(u"more than 200 MB")) << lie.toStdString();
}

TEST_F(WorkbookReader, aPartWithADocumentTypeIsRefused)
{
    // The entity b stands for ten times a, and a for ten letters, so &b; would grow from 3
    // characters to 100 if it were expanded.
    const QByteArray doctype =
        "<?xml version=\"1.0\"?><!DOCTYPE lol [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
        "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>";
    const QString inSheet = path(QStringLiteral("sheet.xlsx"));
    QMap<QString, QByteArray> parts =
        onePackage("<row><c t=\"s\"><v>0</v></c></row>", "<si><t>x</t></si>");
    // The sheet part is replaced whole, because the one from onePackage begins with its own XML
    // declaration and nothing may be put before that.
    parts[QStringLiteral("xl/worksheets/sheet1.xml")] =
        doctype + "<worksheet " + kMain
        + "><sheetData><row><c><v>&b;</v></c></row></sheetData></worksheet>";
    writePackage(inSheet, parts);
    EXPECT_TRUE(refusal(inSheet).contains(u"document type")) << inSheet.toStdString();

    const QString inStrings = path(QStringLiteral("strings.xlsx"));
    parts = onePackage("<row><c t=\"s\"><v>0</v></c></row>");
    // The call above was given no strings, so this adds the part, and the relationship that is
    // already there leads to it. The sheet's cell of type "s" refers to its first string.
    parts[QStringLiteral("xl/sharedStrings.xml")] =
        doctype + "<sst " + kMain + "><si><t>&b;</t></si></sst>";
    writePackage(inStrings, parts);
    EXPECT_TRUE(refusal(inStrings).contains(u"document type"));

    const QString inWorkbook = path(QStringLiteral("workbook.xlsx"));
    parts = onePackage("");
    // This part has no XML declaration of its own, so the document type can be put in front.
    // Neither entity is used in it: having a document type is reason enough for the refusal.
    parts[QStringLiteral("xl/workbook.xml")].prepend(doctype);
    writePackage(inWorkbook, parts);
    EXPECT_TRUE(refusal(inWorkbook).contains(u"document type"));
    QString error;
    EXPECT_TRUE(sheetNames(inWorkbook, error).isEmpty());
    EXPECT_TRUE(error.contains(u"document type"));
}

TEST_F(WorkbookReader, aSheetWithCellsInFarCornersIsRefused)
{
    const QString fileName = path(QStringLiteral("corners.xlsx"));
    // Two cells, but a used range of 1,048,576 rows by 16,384 columns, more than 17,000 million
    // cells. The refusal has to come from the corners, before anything of that size is made.
    writePackage(
        fileName,
        onePackage(
            R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="1048576"><c r="XFD1048576"><v>2</v></c></row>)"));
    EXPECT_TRUE(refusal(fileName).contains(u"cells")) << fileName.toStdString();
}

// Memory is checked under a cap: a reader that made every empty cell between far-apart cells
// would fail with std::bad_alloc.
TEST_F(WorkbookReader, sheetsOfFarApartCellsAreRefusedBeforeTheirCellsAreMade)
{
    const struct
    {
        const char *name;
        // With 16,384 columns, 4,000 rows span 65,536,000 cells and break the first limit. 1,000
        // rows span 16,384,000, which is under 16,777,216, but as each row reaches the last column
        // they would all be made, and that is over 2,097,152.
        int rows; // each with a cell in column A and in the last column
        const char16_t *said;
    } cases[] = {
        // 4,000 x 16,384 cells: once 1.5 GB before the cells were counted.
        {"used range past the limit", 4000, u"more than 16777216 cells"},
        // Within the used range's limit, but every row would hold 16,384 cells.
        {"every row reaching the last column", 1000, u"more than 2097152 cells"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString fileName = path(QStringLiteral("far.xlsx"));
        ASSERT_TRUE(hostile::writeFile(
            fileName, hostile::workbookOf({{"Data", hostile::farCellRows(c.rows)}})));
        // Set after the workbook has been written, so the memory for building it does not count
        // against the reader.
        const TAddressSpaceCap cap;
        const QString error = refusal(fileName);
        EXPECT_TRUE(error.contains(QString::fromUtf16(c.said))) << error.toStdString();
    }
}

TEST_F(WorkbookReader, cellsFarApartTakeNoMemoryForTheEmptyCellsBetweenThem)
{
    // A header reaching the last column over as many rows as the used range's limit lets through:
    // empty cells between them, each made, would pass the cap.
    const int rows = int(kMaxCells / kMaxColumns);
    // The number of rows is the cell limit divided by the width of a sheet: 16,777,216 / 16,384 =
    // 1,024, so the used range is exactly as large as allowed. The first row fills only its two
    // ends, and the others have one cell in column A.
    QByteArray data = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Code</t></is></c>)"
                      R"(<c r="XFD1" t="inlineStr"><is><t>Far</t></is></c></row>)";
    for (int r = 2; r <= rows; ++r)
        data += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r)
                + "\"><v>" + QByteArray::number(r) + "</v></c></row>";
    const QString xlsx = path(QStringLiteral("header.xlsx"));
    ASSERT_TRUE(hostile::writeFile(xlsx, hostile::workbookOf({{"Data", data}})));
    // A comma-separated text of lines of commas: every line as wide as a sheet.
    const QString csv = path(QStringLiteral("commas.csv"));
    // One comma fewer than there are columns gives a line of exactly kMaxColumns items, of which
    // the first alone has text.
    const QByteArray commas = "Code" + QByteArray(kMaxColumns - 1, ',') + "\n";
    ASSERT_TRUE(hostile::writeFile(csv, commas.repeated(rows)));

    // Both files are on disk by now, and the cap then covers reading the one and the other, with
    // the first sheet still held in memory.
    const TAddressSpaceCap cap;
    const TSheet header = onlySheet(xlsx);
    // The names are made for the whole width, the gaps numbered from "F2" on, while the rows below
    // hold one cell each. Memory is saved in the rows, not in the header.
    ASSERT_EQ(header.columns.size(), kMaxColumns);
    EXPECT_EQ(header.columns.first(), u"Code");
    EXPECT_EQ(header.columns.at(1), u"F2");
    EXPECT_EQ(header.columns.last(), u"Far");
    ASSERT_EQ(header.rows.size(), rows - 1);
    EXPECT_EQ(header.rows.first(), QStringList{u"2"_s});
    EXPECT_EQ(header.rows.last(), QStringList{QString::number(rows)});

    const TSheet lines = onlySheet(csv);
    ASSERT_EQ(lines.columns.size(), kMaxColumns);
    ASSERT_EQ(lines.rows.size(), rows - 1);
    // The first line became the header, so this is the second; its empty items after "Code" are
    // not kept.
    EXPECT_EQ(lines.rows.first(), QStringList{u"Code"_s});
}

// ---- bytes ----

TEST_F(WorkbookReader, bytesReadAsTheFileTheyNameWouldBe)
{
    QString error;
    // No file of this name is written: the name decides by its ending how the bytes are read, and
    // it also becomes the name of the sheet.
    const std::optional<TWorkbook> book =
        readWorkbookBytes("Code\nE84\n", QStringLiteral("list.csv"), {}, error);
    ASSERT_TRUE(book) << error.toStdString();
    EXPECT_EQ(book->sheets.at(0).name, u"list.csv");
    EXPECT_EQ(book->sheets.at(0).rows, TRows{{u"E84"_s}});
    // A refusal of bytes names them by the name given, as a refused file is named by its path.
    EXPECT_FALSE(readWorkbookBytes("x", QStringLiteral("list.xls"), {}, error));
    EXPECT_TRUE(error.contains(u"list.xls"));
}

} // namespace
