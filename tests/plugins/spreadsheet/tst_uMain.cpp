/*
 * Tests the spreadsheet plug-in's own code from the stored column pairs to the finished reply,
 * without loading the library. The pairs text is parsed, turned into a column map, used to read a
 * file into a block of rows, and the blocks are packed into one buffer of terminated strings that
 * the main library's reader can parse back. The plain tests take the parsing and mapping alone;
 * SpreadsheetReading writes small workbooks and reads them. SpreadsheetLoad runs fillDllData from
 * end to end with a scripted file dialog and an answering form, and checks that the buffer and the
 * settings file change only when they should. Workbooks and settings live in a temporary directory
 * owned by the fixture.
 */
#include "TAddressSpaceCap.h"
#include "THostileWorkbook.h"
#include "TScriptedPresenter.h"
#include "TWorkbookFixture.h"
#include "foundation/uIniFile.h"
#include "foundation/uRezuzDate.h"
#include "foundation/uWorkbookReader.h"
#include "plugins/spreadsheet/uMain.h"
#include "sources/QZExtPlugin.h"
#include "sources/uExtPluginReply.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace spreadsheet;

namespace {

/** The reply's strings, read up to `count` of them. */
QStringList replyStrings(const std::u16string &reply)
{
    QStringList strings;
    size_t start = 0;
    // A string ends at each zero unit, so two in a row give an empty string, which is how an empty
    // value appears. Text after the last zero would not be returned.
    for (size_t i = 0; i < reply.size(); ++i)
        if (reply[i] == u'\0') {
            strings.append(QString::fromUtf16(reply.data() + start, qsizetype(i - start)));
            start = i + 1;
        }
    return strings;
}

/** A column form that answers with the pairs and values given, or cancels. */
class TAnsweringForm final : public IFieldListForm
{
public:
    bool assignColumns(const QStringList &headerText, TExcelSettings &settings) override
    {
        // What the form was offered is recorded before the answer is looked at, so a test can
        // check it after a cancel as well.
        shownHeader = headerText;
        shownMatches = settings.matches;
        // With no answer set the form counts as cancelled and the settings are left untouched.
        if (!answer)
            return false;
        answer(settings);
        return true;
    }
    // Changes the settings as the user would in the form; empty means cancel.
    std::function<void(TExcelSettings &)> answer;
    QStringList shownHeader;
    QString shownMatches;
};

// Writes its workbooks into a temporary directory that goes away with the fixture, so file names
// can repeat from test to test.
class SpreadsheetReading : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return fDir.filePath(name); }

    /** A family sheet: a header row, then rows of id, name, sex and a date of birth. */
    QString familyFile(const QString &name, int rows)
    {
        TXlsxBook book;
        book.numberFormats = {{164, QStringLiteral("yyyymmdd")}};
        // The last argument of numberCell is an index into this list: style 1 leads to format 164,
        // the date mask defined above, and style 0 to no special format.
        book.cellStyles = {0, 164};
        book.cells = textRow(1,
                             {QStringLiteral("ID"),
                              QStringLiteral("Name"),
                              QStringLiteral("Sex"),
                              QStringLiteral("Born")});
        // Sheet rows are numbered from 1 and the header has the first, so person r stands in row r
        // + 2. For r = 1 that is row 3, with id 101, name "Person 1" and sex F.
        for (int r = 0; r < rows; ++r) {
            const QString n = QString::number(r + 2);
            book.cells.append(numberCell(QStringLiteral("A") + n, QString::number(100 + r)));
            book.cells.append(
                sharedText(book, QStringLiteral("B") + n, QStringLiteral("Person %1").arg(r)));
            book.cells.append(sharedText(
                book, QStringLiteral("C") + n, r % 2 ? QStringLiteral("F") : QStringLiteral("M")));
            book.cells.append(numberCell(QStringLiteral("D") + n, QStringLiteral("23000"), 1));
        }
        const QString file = path(name);
        // A fatal assertion cannot be used in a function that returns a value, so a failed write
        // is recorded and the path is returned all the same.
        EXPECT_TRUE(writeXlsx(file, book));
        return file;
    }

    /** The form's answer for a family sheet: its pairs, a header row and "F" for women. */
    static void assignFamily(TExcelSettings &settings)
    {
        // Static, so that the function itself can be given to the answering form as its answer as
        // well as build settings directly.
        settings.header = true;
        settings.female = QStringLiteral("F");
        settings.matches = QStringLiteral("A=IndividualID;B=Full name;C=Sex;D=Date of birth;");
    }
    static TExcelSettings familySettings()
    {
        TExcelSettings settings;
        assignFamily(settings);
        return settings;
    }

    QTemporaryDir fDir;
};

} // namespace

// ---- stored pairs and the column map ----

TEST(SpreadsheetColumns, lettersAndIndexesGoBothWays)
{
    const struct
    {
        int index;
        const char *letters;
    } cases[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {41, "AP"}, {42, "AQ"}, {50, "AY"}, {51, "AZ"}};
    for (const auto &c : cases) {
        EXPECT_EQ(columnLetters(c.index), QString::fromUtf8(c.letters));
        EXPECT_EQ(columnIndex(QString::fromUtf8(c.letters)), c.index);
    }
    // Empty text, lower case, digits, three letters and a leading blank are all answered with -1,
    // not repaired.
    for (const char *bad : {"", "a", "A1", "ABC", "1", " A"})
        EXPECT_EQ(columnIndex(QString::fromUtf8(bad)), -1) << bad;
}

TEST(SpreadsheetColumns, storedPairsAreReadAndTheUnusableOnesDropped)
{
    const TPair id{QStringLiteral("A"), QStringLiteral("IndividualID")};
    const TPair sex{QStringLiteral("C"), QStringLiteral("Sex")};
    const TPair last{QStringLiteral("AP"), QStringLiteral("5th Date of diagnosis")};
    // The first use of a column or field wins and a later one is dropped. Empty pieces between
    // semicolons are not counted as dropped. A missing final semicolon does no harm, but a name
    // cut short, such as Se, matches no field.
    const struct
    {
        const char *name;
        QString matches;
        QList<TPair> pairs;
        int dropped;
    } cases[] = {
        {"two pairs", QStringLiteral("A=IndividualID;C=Sex;"), {id, sex}, 0},
        {"last pair without its end", QStringLiteral("A=IndividualID;C=Sex"), {id, sex}, 0},
        {"empty", QString(), {}, 0},
        {"only separators", QStringLiteral(";;;"), {}, 0},
        {"column AP", QStringLiteral("AP=5th Date of diagnosis;"), {last}, 0},
        {"beyond AP", QStringLiteral("AQ=Sex;A=IndividualID;"), {id}, 1},
        {"unknown field", QStringLiteral("A=Birthday;C=Sex;"), {sex}, 1},
        {"field of another case", QStringLiteral("C=sex;"), {}, 1},
        {"no equals sign", QStringLiteral("A IndividualID;C=Sex;"), {sex}, 1},
        {"no column", QStringLiteral("=Sex;"), {}, 1},
        {"lower-case column", QStringLiteral("c=Sex;"), {}, 1},
        {"column given twice", QStringLiteral("C=Sex;C=Kenni;"), {sex}, 1},
        {"field given twice", QStringLiteral("C=Sex;D=Sex;"), {sex}, 1},
        {"a cut pair at the end", QStringLiteral("A=IndividualID;C=Se"), {id}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TStoredPairs stored = readMatches(c.matches);
        EXPECT_EQ(stored.pairs, c.pairs);
        EXPECT_EQ(stored.dropped, c.dropped);
    }
    // Writing ends the last pair with a semicolon too, so text read without one comes back with
    // it.
    EXPECT_EQ(matchesText({id, sex}), u"A=IndividualID;C=Sex;");
}

TEST(SpreadsheetColumns, theMapRunsToTheRightMostAssignedColumnInAnyOrder)
{
    const TColumnMap map =
        buildColumnMap(readMatches(QStringLiteral("AC=Sex;A=IndividualID;B=Kenni;")).pairs);
    // AC has index 28, so 29 columns are in use although only three are assigned.
    EXPECT_EQ(map.columnsUsed, 29);
    // The map holds field positions raised by one, so that 0 can mean a column without a field, as
    // for column C at index 2.
    EXPECT_EQ(map.fields[0], QZEXT_POS_INDIVIDUAL_ID + 1);
    EXPECT_EQ(map.fields[1], QZEXT_POS_KENNI + 1);
    EXPECT_EQ(map.fields[28], QZEXT_POS_SEX + 1);
    EXPECT_EQ(map.fields[2], 0);
    EXPECT_EQ(buildColumnMap({}).columnsUsed, 0);
    EXPECT_EQ(fieldNames().size(), QZEXT_ROW_VALUES);
    // Positions themselves count from 0: 41 is the last of the 42 fields.
    EXPECT_EQ(fieldPosition(QStringLiteral("5th Date of diagnosis")), 41);
}

TEST(SpreadsheetColumns, theExternalNumberIsTheNameCutBeforeItsFirstDot)
{
    EXPECT_EQ(externalNumberOf(QStringLiteral("/data/Family 17.data.xls")), u"Family 17");
    EXPECT_EQ(externalNumberOf(QStringLiteral("/data/F42.xlsx")), u"F42");
    EXPECT_EQ(externalNumberOf(QStringLiteral("/data/NoSuffix")), u"NoSuffix");
}

TEST(SpreadsheetColumns, settingsKeepTheirDefaultsAndGoOnlyIntoTheirSection)
{
    // Built without a path, so these settings stay in memory and nothing is written to disk.
    TMemIniFile file;
    file.WriteString(QStringLiteral("Orvane"), QStringLiteral("Directory"), QStringLiteral("/x"));
    const TExcelSettings defaults = TExcelSettings::read(file);
    EXPECT_EQ(defaults.dateFormat, u"yyyymmdd");
    EXPECT_EQ(defaults.female, u"2");
    EXPECT_FALSE(defaults.header);
    TExcelSettings changed = defaults;
    // The default is "2", so reading back an empty text shows that a key present but empty is told
    // apart from a missing one.
    changed.female.clear(); // an empty female value stays empty
    changed.matches = QStringLiteral("A=Sex;");
    changed.write(file);
    const TExcelSettings back = TExcelSettings::read(file);
    EXPECT_EQ(back.female, QString());
    EXPECT_EQ(back.matches, u"A=Sex;");
    // The section that was there before is kept, and writing adds only the plug-in's own.
    EXPECT_EQ(file.ReadSections(), (QStringList{QStringLiteral("Orvane"), kSection}));
}

// ---- reading a sheet ----

// The workbook reader's other callers read numbers as stored; the plug-in asks for them as shown,
// through the cell styles (not the cell-style formats listed before them) and the 1904 system.
TEST_F(SpreadsheetReading, numbersReadAsShownOnlyWhenAskedFor)
{
    TXlsxBook book;
    book.date1904 = true;
    book.numberFormats = {{164, QStringLiteral("yyyy-mm-dd")}};
    book.cellStyles = {0, 164};
    // A1 and B1 hold the same number under different styles, so a difference between them can only
    // come from the style.
    book.cells = {numberCell(QStringLiteral("A1"), QStringLiteral("42490"), 1),
                  numberCell(QStringLiteral("B1"), QStringLiteral("42490"), 0),
                  numberCell(QStringLiteral("C1"), QStringLiteral("1.50")),
                  sharedText(book, QStringLiteral("D1"), QStringLiteral("shared")),
                  inlineCell(QStringLiteral("E1"), QStringLiteral("inline"))};
    const QString file = path(QStringLiteral("shown.xlsx"));
    ASSERT_TRUE(writeXlsx(file, book));
    QString error;
    workbook::TReadOptions options;
    options.headerRow = false;
    std::optional<workbook::TWorkbook> read = workbook::readWorkbook(file, options, error);
    ASSERT_TRUE(read) << error.toStdString();
    // Without displayedText the stored digits come through unchanged: no date, and the final zero
    // of 1.50 is kept.
    EXPECT_EQ(read->sheets.at(0).rows.at(0),
              (QStringList{QStringLiteral("42490"),
                           QStringLiteral("42490"),
                           QStringLiteral("1.50"),
                           QStringLiteral("shared"),
                           QStringLiteral("inline")}));
    options.displayedText = true;
    read = workbook::readWorkbook(file, options, error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(read->sheets.at(0).rows.at(0),
              (QStringList{QStringLiteral("2020-05-01"),
                           QStringLiteral("42490"),
                           QStringLiteral("1.5"),
                           QStringLiteral("shared"),
                           QStringLiteral("inline")}));
}

TEST_F(SpreadsheetReading, rowsRunDownColumnAToItsFirstEmptyCell)
{
    TXlsxBook book;
    // Row 50 has no cell in column A, and the ten rows after it do. Reading must stop at 49 and
    // not skip the gap.
    for (int r = 1; r <= 60; ++r)
        if (r != 50)
            book.cells.append(numberCell(QStringLiteral("A%1").arg(r), QString::number(r)));
    // Something elsewhere in the row does not keep it going; column A alone decides.
    book.cells.append(numberCell(QStringLiteral("B50"), QStringLiteral("7"))); // not column A
    const QString file = path(QStringLiteral("gap.xlsx"));
    ASSERT_TRUE(writeXlsx(file, book));
    const TColumnMap map = buildColumnMap({{QStringLiteral("A"), QStringLiteral("IndividualID")}});
    QString error;
    TExcelSettings settings;
    std::optional<TFileBlock> block = readFileBlock(file, map, settings, error);
    ASSERT_TRUE(block) << error.toStdString();
    ASSERT_EQ(block->rows.size(), 49u);
    EXPECT_EQ(block->rows.back().at(QZEXT_POS_INDIVIDUAL_ID), u"49");
    // The header row is taken off the top and the end stays the same: rows 2 to 49 are 48 rows.
    settings.header = true;
    block = readFileBlock(file, map, settings, error);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->rows.size(), 48u);
    EXPECT_EQ(block->rows.front().at(QZEXT_POS_INDIVIDUAL_ID), u"2");
}

TEST_F(SpreadsheetReading, aHeaderRowOf120RowsGives119)
{
    const QString file = familyFile(QStringLiteral("F120.xlsx"), 119);
    const TExcelSettings settings = familySettings();
    QString error;
    const std::optional<TFileBlock> block =
        readFileBlock(file, buildColumnMap(readMatches(settings.matches).pairs), settings, error);
    ASSERT_TRUE(block) << error.toStdString();
    EXPECT_EQ(block->rows.size(), 119u);
    EXPECT_EQ(block->externalNumber, u"F120");
    const QStringList &first = block->rows.front();
    // A row has a place for every field, assigned or not, so the position constants can index it
    // without a check of its length.
    EXPECT_EQ(first.size(), QZEXT_ROW_VALUES);
    EXPECT_EQ(first.at(QZEXT_POS_INDIVIDUAL_ID), u"100");
    EXPECT_EQ(first.at(QZEXT_POS_FULL_NAME), u"Person 0");
    EXPECT_EQ(first.at(QZEXT_POS_SEX), u"M");
    // Day 23000 of the 1900 system shown through "yyyymmdd": 20 December 1962.
    EXPECT_EQ(first.at(QZEXT_POS_DATE_OF_BIRTH), u"19621220");
    // Only the full name was assigned; the first name is left empty and not split off from it.
    EXPECT_EQ(first.at(QZEXT_POS_FIRST_NAME), QString());
}

TEST_F(SpreadsheetReading, anEmptyA1GivesNoRows)
{
    TXlsxBook book;
    // Column A is not even assigned here, only B is, but its empty first cell still ends the rows,
    // although A2 is filled.
    book.cells = textRow(1, {QString(), QStringLiteral("B only")});
    book.cells += textRow(2, {QStringLiteral("below"), QStringLiteral("x")});
    const QString file = path(QStringLiteral("empty.xlsx"));
    ASSERT_TRUE(writeXlsx(file, book));
    QString error;
    const std::optional<TFileBlock> block = readFileBlock(
        file, buildColumnMap({{QStringLiteral("B"), QStringLiteral("Comment")}}), {}, error);
    // A sheet without rows is a valid, empty result, not an error.
    ASSERT_TRUE(block) << error.toStdString();
    EXPECT_TRUE(block->rows.empty());
}

TEST_F(SpreadsheetReading, cellsKeepTheirPlaceWhateverTheyHold)
{
    TXlsxBook book;
    book.numberFormats = {{165, QStringLiteral("0.0")}};
    // Style 1 is the one-decimal format and style 2 points to format 14, for which the book
    // defines no mask of its own.
    book.cellStyles = {0, 165, 14};
    // One cell of each kind: inline and shared text, a boolean, a formatted number, an error
    // value, a date, a plain number and digits stored as text.
    book.cells = {
        inlineCell(QStringLiteral("A1"), QStringLiteral("1")),
        sharedText(book, QStringLiteral("B1"), QStringLiteral("two\nlines | and a bar")),
        typedCell(QStringLiteral("C1"), QStringLiteral("1"), QStringLiteral("b")),
        numberCell(QStringLiteral("D1"), QStringLiteral("2.25"), 1),
        typedCell(QStringLiteral("E1"), QStringLiteral("#N/A"), QStringLiteral("e")),
        numberCell(QStringLiteral("F1"), QStringLiteral("43952"), 2),
        numberCell(QStringLiteral("G1"), QStringLiteral("42"), 0),
        inlineCell(QStringLiteral("H1"), QStringLiteral("1234567890")),
    };
    book.secondSheet = true; // only the first sheet counts
    const QString file = path(QStringLiteral("cells.xlsx"));
    ASSERT_TRUE(writeXlsx(file, book));
    const TColumnMap map = buildColumnMap(
        readMatches(
            QStringLiteral(
                "A=IndividualID;B=Comment;C=Is dead;D=Current age;E=Ethnicity;F=Date of death;"
                "G=Twin number;H=Kenni;"))
            .pairs);
    // Sets the date mask and separator for as long as the guard lives. F1 is expected day first
    // with slashes, as this mask has it.
    const TDateFormatGuard dates(QStringLiteral("DD/MM/YYYY"), u'/');
    QString error;
    const std::optional<TFileBlock> block = readFileBlock(file, map, {}, error);
    ASSERT_TRUE(block) << error.toStdString();
    // The second sheet adds nothing: one row comes from the first sheet.
    ASSERT_EQ(block->rows.size(), 1u);
    const QStringList &row = block->rows.front();
    EXPECT_EQ(row.at(QZEXT_POS_COMMENT), u"two\nlines | and a bar");
    // A boolean is stored as 1 but read as the word a spreadsheet shows.
    EXPECT_EQ(row.at(QZEXT_POS_IS_DEAD), u"TRUE");
    // 2.25 through "0.0" is rounded up at the half, giving 2.3.
    EXPECT_EQ(row.at(QZEXT_POS_CURRENT_AGE), u"2.3");
    EXPECT_EQ(row.at(QZEXT_POS_ETHNICITY), u"#N/A");
    EXPECT_EQ(row.at(QZEXT_POS_DATE_OF_DEATH), u"01/05/2020");
    EXPECT_EQ(row.at(QZEXT_POS_TWIN_NUMBER), u"42");
    // A Kenni column fills the individual's id as well, after the id's own column.
    EXPECT_EQ(row.at(QZEXT_POS_KENNI), u"1234567890");
    EXPECT_EQ(row.at(QZEXT_POS_INDIVIDUAL_ID), u"1234567890");
}

TEST_F(SpreadsheetReading, theHeaderRowOffersColumnsAToAY)
{
    const QString file = familyFile(QStringLiteral("header.xlsx"), 1);
    QString error;
    const std::optional<QStringList> header = readHeaderRow(file, error);
    ASSERT_TRUE(header) << error.toStdString();
    // The sheet has four columns, and the header is filled up with empty texts to its fixed
    // length, so a column's index is valid whether or not the sheet reaches it.
    ASSERT_EQ(header->size(), kHeaderColumns);
    EXPECT_EQ(header->mid(0, 5),
              (QStringList{QStringLiteral("ID"),
                           QStringLiteral("Name"),
                           QStringLiteral("Sex"),
                           QStringLiteral("Born"),
                           QString()}));
}

TEST_F(SpreadsheetReading, damagedAndHostileFilesAreRefusedByName)
{
    TXlsxBook entities; // an entity that grows as it expands
    // The expansion would be just 16 letters, so the refusal cannot depend on the text growing
    // large.
    entities.sheetXml = QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaa\">"
                                       "<!ENTITY b \"&a;&a;&a;&a;\">]><worksheet>&b;</worksheet>");
    TXlsxBook badXml;
    // The cell, the sheet data and the worksheet are left unclosed, so the package is sound but
    // its sheet is not well-formed.
    badXml.sheetXml = QStringLiteral("<worksheet><sheetData><row><c><v>1</v></row>");
    // A case gives either raw bytes or a book. The book pointer decides, so the empty bytes of the
    // last two cases are never written.
    const struct
    {
        const char *name;
        QByteArray bytes;
        const TXlsxBook *book; // written as a package in place of the bytes
    } cases[] = {
        {"not a zip.xlsx", QByteArrayLiteral("This is no workbook."), nullptr},
        {"not a workbook.xls", QByteArrayLiteral("This is no workbook either."), nullptr},
        {"empty.xlsx", QByteArray(), nullptr},
        {"entities.xlsx", QByteArray(), &entities},
        {"bad xml.xlsx", QByteArray(), &badXml},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromUtf8(c.name));
        ASSERT_TRUE(c.book ? writeXlsx(file, *c.book) : writeBytes(file, c.bytes));
        QString error;
        EXPECT_FALSE(readHeaderRow(file, error));
        // The whole path must be in the message, so that a user who picked several files can tell
        // which one failed.
        EXPECT_TRUE(error.contains(file)) << error.toStdString();
        EXPECT_FALSE(readFileBlock(
            file, buildColumnMap({{QStringLiteral("A"), QStringLiteral("Sex")}}), {}, error));
        EXPECT_TRUE(error.contains(file)) << error.toStdString();
    }
    QString error;
    EXPECT_FALSE(readHeaderRow(path(QStringLiteral("missing.xlsx")), error));
    EXPECT_TRUE(error.contains(QStringLiteral("missing.xlsx")));
}

TEST_F(SpreadsheetReading, aSmallFileOfFarApartCellsIsRefusedBeforeItTakesItsMemory)
{
    const QString file = path(QStringLiteral("far.xlsx"));
    ASSERT_TRUE(writeBytes(file, hostile::workbookOf({{"Family", hostile::farCellRows(4000)}})));
    // Caps the address space until the end of the test, so reading the sheet in full would fail
    // here instead of quietly taking the memory.
    const TAddressSpaceCap cap;
    QString error;
    EXPECT_FALSE(readHeaderRow(file, error));
    // The word "cells" tells this refusal from other failures to read the file: it must be the
    // extent of the sheet that is named.
    EXPECT_TRUE(error.contains(file) && error.contains(QStringLiteral("cells")))
        << error.toStdString();
    // Cleared so that the next check cannot be met by the message of the first call.
    error.clear();
    EXPECT_FALSE(readFileBlock(
        file, buildColumnMap({{QStringLiteral("A"), QStringLiteral("Sex")}}), {}, error));
    EXPECT_TRUE(error.contains(file) && error.contains(QStringLiteral("cells")))
        << error.toStdString();
}

// ---- the reply ----

TEST_F(SpreadsheetReading, theReplyHoldsOneBlockPerFile)
{
    const TExcelSettings settings = familySettings();
    const TColumnMap map = buildColumnMap(readMatches(settings.matches).pairs);
    std::vector<TFileBlock> blocks;
    QString error;
    // The second name has two dots, so the F2 expected below also shows the cut at the first one.
    for (const QString &name : {QStringLiteral("F1.xlsx"), QStringLiteral("F2.x.xlsx")})
        blocks.push_back(*readFileBlock(familyFile(name, 2), map, settings, error));
    const std::u16string reply = familyReply(blocks, settings);
    const QStringList strings = replyStrings(reply);
    // One string for the number of files, then for each file 7 strings of heading and two rows of
    // 42 values: 1 + 2 × (7 + 84) = 183.
    ASSERT_EQ(strings.size(), 1 + 2 * (7 + 2 * QZEXT_ROW_VALUES));
    // After the file count comes the first file's heading. Its third string is the external
    // number, followed by the number of rows, the values per row, the date mask and the female
    // value.
    EXPECT_EQ(strings.mid(0, 8),
              (QStringList{QStringLiteral("2"),
                           QStringLiteral("1"),
                           QStringLiteral("0"),
                           QStringLiteral("F1"),
                           QStringLiteral("2"),
                           QStringLiteral("42"),
                           QStringLiteral("yyyymmdd"),
                           QStringLiteral("F")}));
    // The second block starts at index 1 + 7 + 84 = 92, and its external number is two further on,
    // at 94.
    EXPECT_EQ(strings.at(1 + 7 + 2 * QZEXT_ROW_VALUES + 2), u"F2");

    // The main library reads it back as written.
    const extplugin::TFamilyReply read =
        extplugin::readFamilyReply(reply.data(), std::int64_t(reply.size()));
    ASSERT_TRUE(read.errorString.isEmpty()) << read.errorString.toStdString();
    ASSERT_EQ(read.files.size(), 2u);
    EXPECT_EQ(read.files[1].externalNumber, u"F2");
    // Sexes alternate from M, so the second person in each file is F.
    EXPECT_EQ(read.files[1].rows[1].at(QZEXT_POS_SEX), u"F");
    EXPECT_EQ(read.files[0].femaleValue, u"F");
}

TEST_F(SpreadsheetReading, aReplyFitsToTheLastUnitAndNoFurther)
{
    const TExcelSettings settings = familySettings();
    QString error;
    std::vector<TFileBlock> blocks;
    blocks.push_back(*readFileBlock(familyFile(QStringLiteral("F.xlsx"), 3),
                                    buildColumnMap(readMatches(settings.matches).pairs),
                                    settings,
                                    error));
    // The size counts the terminators as well, so it is the smallest buffer that can take the
    // whole reply.
    const qint64 size = qint64(familyReply(blocks, settings).size());
    EXPECT_EQ(replyOverflow(blocks, settings, size), QString());
    EXPECT_EQ(replyOverflow(blocks, settings, size + 1), QString());
    // One unit less and the last row no longer fits. The message counts whole rows, so it says 2
    // of 3, not a part of the third.
    const QString cut = replyOverflow(blocks, settings, size - 1);
    EXPECT_TRUE(cut.contains(QStringLiteral("first 2 of 3 rows"))) << cut.toStdString();
    EXPECT_TRUE(cut.contains(blocks.front().fileName));
    // Ten units do not even hold the heading strings, so not a single row fits.
    EXPECT_TRUE(replyOverflow(blocks, settings, 10).contains(QStringLiteral("first 0 of 3 rows")));
}

// ---- one load ----

class SpreadsheetLoad : public SpreadsheetReading
{
protected:
    void SetUp() override
    {
        fSettingsFile = path(QStringLiteral("VantiroIniFile.ini"));
        TMemIniFile ini(fSettingsFile);
        // A section that belongs to others and a key the plug-in does not know are planted here,
        // so the tests can see that a load keeps both.
        ini.WriteString(
            QStringLiteral("Orvane"), QStringLiteral("Directory"), QStringLiteral("/opt/o"));
        ini.WriteString(kSection, QStringLiteral("Unknown key"), QStringLiteral("kept"));
        ASSERT_TRUE(ini.UpdateFile());
        // Filled with zeros, which bufferUntouched relies on: any unit written other than zero
        // shows.
        fBuffer.assign(4096, u'\0');
    }
    // The length is what the plug-in is told, not the real size of the buffer, so a test can claim
    // less room than there is.
    bool load(qint64 length = 4096)
    {
        return fillDllData(fBuffer.data(), length, fSettingsFile, fForm);
    }
    QByteArray settingsBytes() const
    {
        QFile file(fSettingsFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Has meaning only while no load has succeeded since the buffer was last zeroed; a test that
    // goes on after a success must assign it again.
    bool bufferUntouched() const
    {
        return std::all_of(fBuffer.begin(), fBuffer.end(), [](char16_t u) { return u == 0; });
    }

    QString fSettingsFile;
    std::u16string fBuffer;
    TAnsweringForm fForm;
};

TEST_F(SpreadsheetLoad, aLoadWritesTheReplyAndOnlyItsOwnSection)
{
    const QString f1 = familyFile(QStringLiteral("F1.xlsx"), 2);
    const QString f2 = familyFile(QStringLiteral("F2.xlsx"), 1);
    // Taken before the load, to compare the rest of the file with afterwards.
    const QByteArray before = settingsBytes();
    fForm.answer = assignFamily;
    scriptedPresenter().answerFiles({f1, f2});
    ASSERT_TRUE(load());
    // The form is offered the header of the first file picked. The pairs chosen from it are then
    // used for both files.
    EXPECT_EQ(fForm.shownHeader.mid(0, 2),
              (QStringList{QStringLiteral("ID"), QStringLiteral("Name")}));
    const extplugin::TFamilyReply reply = extplugin::readFamilyReply(fBuffer.data(), 4096);
    ASSERT_EQ(reply.files.size(), 2u);
    EXPECT_EQ(reply.files[0].rows.size(), 2u);
    EXPECT_EQ(reply.files[1].externalNumber, u"F2");
    const TFileRequest &asked = scriptedPresenter().files.front();
    EXPECT_EQ(asked.title, u"Locate the Excel spreadsheet");
    EXPECT_EQ(asked.defaultSuffix, u"xls");

    // Written as UTF-16 with the section changed and everything else as it was.
    const QByteArray after = settingsBytes();
    // FF FE is the byte order mark of little-endian UTF-16.
    EXPECT_TRUE(after.startsWith("\xFF\xFE"));
    TMemIniFile written(fSettingsFile);
    EXPECT_EQ(written.ReadString(QStringLiteral("Orvane"), QStringLiteral("Directory"), QString()),
              u"/opt/o");
    EXPECT_EQ(written.ReadString(kSection, QStringLiteral("Unknown key"), QString()), u"kept");
    // Of several files picked, the first is the one remembered.
    EXPECT_EQ(written.ReadString(kSection, QStringLiteral("Excel filename"), QString()), f1);
    EXPECT_EQ(written.ReadString(kSection, QStringLiteral("matches"), QString()),
              familySettings().matches);
    EXPECT_EQ(written.ReadString(kSection, QStringLiteral("Female"), QString()), u"F");
    TMemIniFile original;
    // With the plug-in's section taken out of both, the remaining text must be the same, so a
    // change anywhere else in the file would show.
    original.SetText(TMemIniFile::decodeText(before));
    original.EraseSection(kSection);
    written.EraseSection(kSection);
    EXPECT_EQ(written.Text(), original.Text());

    // The next load proposes the file and offers the stored pairs.
    fBuffer.assign(4096, u'\0');
    // An empty file name stands for a cancelled file dialog. The request is recorded all the same,
    // and that is what is looked at here.
    scriptedPresenter().answerFile(QString());
    EXPECT_FALSE(load());
    // The proposal is the bare file name, although the settings hold the full path.
    EXPECT_EQ(scriptedPresenter().files.back().fileName, u"F1.xlsx");
}

TEST_F(SpreadsheetLoad, cancellingWritesNothing)
{
    const QString f1 = familyFile(QStringLiteral("F1.xlsx"), 2);
    const QByteArray before = settingsBytes();
    scriptedPresenter().answerFiles({});
    EXPECT_FALSE(load());
    // Compared byte for byte: a cancel in the file dialog must not even rewrite the file with the
    // same content.
    EXPECT_EQ(settingsBytes(), before);
    EXPECT_TRUE(bufferUntouched());

    // Cancel in the form: the file is remembered, nothing read.
    scriptedPresenter().answerFiles({f1});
    // The form has no answer yet, so it cancels. The file name was already saved by then, before
    // the form was asked.
    EXPECT_FALSE(load());
    EXPECT_TRUE(bufferUntouched());
    EXPECT_EQ(TMemIniFile(fSettingsFile)
                  .ReadString(kSection, QStringLiteral("Excel filename"), QString()),
              f1);

    // OK without a pair: nothing to read either.
    fForm.answer = [](TExcelSettings &s) { s.matches.clear(); };
    scriptedPresenter().answerFiles({f1});
    EXPECT_FALSE(load());
    EXPECT_TRUE(bufferUntouched());
}

TEST_F(SpreadsheetLoad, aReplyTooLongIsToldAndNothingDelivered)
{
    // 40 rows of 42 values need at least 1680 units for their terminators alone, so 1000 cannot be
    // enough.
    const QString f1 = familyFile(QStringLiteral("Big.xlsx"), 40);
    fForm.answer = assignFamily;
    scriptedPresenter().answerFiles({f1});
    scriptedPresenter().answerMessage(mrOk);
    // The buffer really has 4096 units. Only the length passed in makes the reply too long, so a
    // partial write would be seen in it.
    EXPECT_FALSE(load(1000));
    EXPECT_TRUE(bufferUntouched());
    const QString told = scriptedPresenter().messages.back().instruction;
    EXPECT_TRUE(told.contains(QStringLiteral("of 40 rows"))) << told.toStdString();
    EXPECT_TRUE(told.contains(f1));
}

TEST_F(SpreadsheetLoad, aDamagedFileIsNamedAndNothingDelivered)
{
    const QString good = familyFile(QStringLiteral("Good.xlsx"), 2);
    const QString bad = path(QStringLiteral("Bad.xlsx"));
    // Starts like a zip archive and then breaks off, so a look at the first bytes does not give it
    // away.
    ASSERT_TRUE(writeBytes(bad, QByteArrayLiteral("PK\x03\x04 but no more")));
    fForm.answer = assignFamily;
    // The second file of two is damaged.
    scriptedPresenter().answerFiles({good, bad});
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_FALSE(load());
    // The first file was readable, but its rows are not delivered alone: one bad file fails the
    // whole load.
    EXPECT_TRUE(bufferUntouched());
    EXPECT_TRUE(scriptedPresenter().messages.back().instruction.contains(bad));
    // The first one damaged: told before the form is shown.
    scriptedPresenter().answerFiles({bad});
    scriptedPresenter().answerMessage(mrOk);
    // The load before this one filled it, so it must be empty for the check to show that the form
    // was not asked this time.
    fForm.shownHeader.clear();
    EXPECT_FALSE(load());
    EXPECT_TRUE(fForm.shownHeader.isEmpty());
}

// ---- .xls files, made once by LibreOffice (fixtures/make-fixtures.sh) ----

TEST(SpreadsheetXls, anXlsFamilyReadsWithItsDatesInTheMask)
{
    // Read from the fixtures directory, because the helper used elsewhere here writes only .xlsx
    // packages.
    const QString file = QStringLiteral(SPREADSHEET_FIXTURES "/family_dates.xls");
    TExcelSettings settings;
    settings.header = true;
    settings.dateFormat = QStringLiteral("dd/mm/yyyy");
    const TColumnMap map = buildColumnMap(
        readMatches(
            QStringLiteral("A=IndividualID;B=First name;C=Date of birth;D=Current age;E=Comment;"))
            .pairs);
    QString error;
    const std::optional<TFileBlock> block = readFileBlock(file, map, settings, error);
    ASSERT_TRUE(block) << error.toStdString();
    ASSERT_EQ(block->rows.size(), 3u);
    EXPECT_EQ(block->externalNumber, u"family_dates");
    const QStringList &first = block->rows.front();
    EXPECT_EQ(first.at(QZEXT_POS_INDIVIDUAL_ID), u"1");
    EXPECT_EQ(first.at(QZEXT_POS_FIRST_NAME), u"Anna");
    EXPECT_EQ(first.at(QZEXT_POS_DATE_OF_BIRTH), u"12/03/1965");
    EXPECT_EQ(first.at(QZEXT_POS_CURRENT_AGE), u"59.5");
    // The line break and the bar inside a cell stay part of the value and do not split the row.
    EXPECT_EQ(block->rows[2].at(QZEXT_POS_COMMENT), u"two\nlines | bar");
    // The mask in force is the one the dates are written in.
    settings.dateFormat = QStringLiteral("yyyymmdd");
    EXPECT_EQ(readFileBlock(file, map, settings, error)->rows.front().at(QZEXT_POS_DATE_OF_BIRTH),
              u"19650312");
}
