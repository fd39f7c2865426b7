/*
 * These tests cover how an Excel letter template is filled, first in steps on handmade data and
 * then as a whole through TLetters. The rows of the "CellItems" sheet become items, the items and
 * the letter's values become texts keyed by row and column, and those texts are written into the
 * target sheet's XML. The fixture's tests build real workbooks, list the letters folder and then
 * fill, with dialogs answered from a script and opened files caught. They compare the saved
 * package with the template part by part, or check the message shown when a template is refused.
 */
#include "TAddressSpaceCap.h"
#include "TDocxFixture.h"
#include "THostileWorkbook.h"
#include "TScriptedPresenter.h"
#include "TUrlCatcher.h"
#include "addons/uUtilities.h"
#include "foundation/uDelimitedText.h"
#include "foundation/uOfficeConverter.h"
#include "foundation/uWorkbookReader.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

using namespace addons;
using namespace Qt::Literals::StringLiterals;

namespace {

// This separates the letter's values from each other, while '|' separates the lines inside one
// value, so the two must differ.
const QChar kDataDelimiter(0x00AC);

// The elements before and after the rows are there so that a test can see them come through
// unchanged. The dimension is fixed and does not follow the rows given.
QByteArray sheetXml(const QByteArray &rows)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<dimension ref=\"A1:C5\"/><sheetData>"
           + rows + "</sheetData><pageMargins left=\"0.7\"/></worksheet>";
}

/** The inline-string cell the filling writes. */
QByteArray
textCell(const QByteArray &reference, const QByteArray &text, const QByteArray &style = {})
{
    // The attributes stand in the order r, s, t because the tests compare exact text. Without a
    // style there is no s attribute at all. The text goes in as it is, so the caller passes it
    // already escaped, as in "O&quot;Neil".
    return "<c r=\"" + reference + "\"" + (style.isEmpty() ? "" : " s=\"" + style + "\"")
           + " t=\"inlineStr\"><is><t xml:space=\"preserve\">" + text + "</t></is></c>";
}

/** The 20 letter values, empty but for the fields given. */
QStringList letterData(const QMap<QString, QString> &given)
{
    QStringList values;
    // The values follow the order of letterFieldNames(), since only their place tells which field
    // they belong to. A key in `given` that is no field name is silently left out.
    for (const QString &field : letterFieldNames())
        values.append(given.value(field));
    return values;
}

const QString kAddress = delimitedText({u"1 High Street"_s, u"Leeds"_s}, QLatin1Char('|'));

} // namespace

TEST(SheetLetters, CellsGoInAsTextInTheirPlaces)
{
    // One sheet part before filling, the texts to put in, and what must come out.
    struct TCase
    {
        const char *name;
        QByteArray xml;
        // Row, then column, then text, both counted from 1: {2, {{2, "Smith"}}} puts "Smith" in
        // B2.
        TSheetCells cells;
        /** What the filled part holds in place of the rows given. */
        QByteArray rows;
        // Whether the filling must report that it replaced a formula; the workbook's calculation
        // chain depends on this.
        bool formula = false;
    };
    // The expected rows are exact text, so order and attributes count. In the case of new rows,
    // rows 2 and 5 exist and rows 1, 3, 5 and 9 are filled, which gives the order 1, 2, 3, 5, 9
    // with B5 added after A5. In the case of empty texts, B2 shrinks to a bare cell with its
    // style, while C3-like gaps are not filled: neither C2 nor row 4 is created.
    const TCase cases[] = {
        {"a missing cell goes between its neighbours, the row's span dropped",
         sheetXml("<row r=\"2\" spans=\"1:3\"><c r=\"A2\" t=\"s\"><v>0</v></c>"
                  "<c r=\"C2\"><v>5</v></c></row>"),
         {{2, {{2, u"Smith"_s}}}},
         "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c>" + textCell("B2", "Smith")
             + "<c r=\"C2\"><v>5</v></c></row>"},
        {"an existing cell keeps its style and loses its value",
         sheetXml("<row r=\"2\"><c r=\"B2\" s=\"4\" t=\"s\"><v>1</v></c></row>"),
         {{2, {{2, u"O\"Neil & <Sons>"_s}}}},
         "<row r=\"2\">" + textCell("B2", "O&quot;Neil &amp; &lt;Sons&gt;", "4") + "</row>"},
        {"a formula goes with the value it gave",
         sheetXml("<row r=\"4\"><c r=\"B4\" s=\"2\"><f>1+1</f><v>2</v></c></row>"),
         {{4, {{2, u"F1234"_s}}}},
         "<row r=\"4\">" + textCell("B4", "F1234", "2") + "</row>",
         true},
        {"a cell that only follows a shared formula may be filled",
         sheetXml("<row r=\"3\"><c r=\"B3\"><f t=\"shared\" si=\"0\"/><v>2</v></c></row>"),
         {{3, {{2, u"x"_s}}}},
         "<row r=\"3\">" + textCell("B3", "x") + "</row>",
         true},
        {"new rows go in order before, between and after the rows there",
         sheetXml("<row r=\"2\"><c r=\"A2\"><v>1</v></c></row>"
                  "<row r=\"5\"><c r=\"A5\"><v>2</v></c></row>"),
         {{1, {{1, u"a"_s}}}, {3, {{2, u"b"_s}}}, {5, {{2, u"c"_s}}}, {9, {{1, u"d"_s}}}},
         "<row r=\"1\">" + textCell("A1", "a") + "</row><row r=\"2\"><c r=\"A2\"><v>1</v></c></row>"
             + "<row r=\"3\">" + textCell("B3", "b") + "</row><row r=\"5\"><c r=\"A5\"><v>2</v></c>"
             + textCell("B5", "c") + "</row><row r=\"9\">" + textCell("A9", "d") + "</row>"},
        {"rows and cells without numbers keep the places they had",
         sheetXml("<row><c><v>1</v></c><c><v>2</v></c></row><row><c><v>3</v></c></row>"),
         {{2, {{1, u"x"_s}}}},
         "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row><row r=\"2\">"
             + textCell("A2", "x") + "</row>"},
        {"an empty sheet takes its rows",
         sheetXml(""),
         {{3, {{1, u"x"_s}}}},
         "<sheetData><row r=\"3\">" + textCell("A3", "x") + "</row></sheetData>"},
        {"an empty text empties a cell and puts in none",
         sheetXml("<row r=\"2\"><c r=\"B2\" s=\"4\" t=\"s\"><v>1</v></c></row>"),
         {{2, {{2, QString()}, {3, QString()}}}, {4, {{1, QString()}}}},
         "<sheetData><row r=\"2\"><c r=\"B2\" s=\"4\"/></row></sheetData>"},
        {"a sheet with a prefix keeps it",
         "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
         "<x:sheetData><x:row r=\"1\"><x:c r=\"A1\"><x:v>1</x:v></x:c></x:row></x:sheetData>"
         "</x:worksheet>",
         {{1, {{2, u"y"_s}}}},
         "<x:c r=\"A1\"><x:v>1</x:v></x:c><x:c r=\"B1\" t=\"inlineStr\"><x:is><x:t "
         "xml:space=\"preserve\">y</x:t></x:is></x:c></x:row>"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const std::optional<TFilledSheet> filled = filledSheet(c.xml, c.cells, error);
        ASSERT_TRUE(filled) << error.toStdString();
        // Only the rows are looked for here, because the XML declaration and what surrounds the
        // rows may differ between cases.
        EXPECT_TRUE(filled->xml.contains(c.rows)) << filled->xml.toStdString();
        EXPECT_EQ(filled->formulaReplaced, c.formula);
        // What lies around the rows goes through as it was.
        if (c.xml.contains("<dimension")) {
            // The dimension stays A1:C5 even where the filling adds A9, which lies outside it.
            EXPECT_TRUE(filled->xml.contains("<dimension ref=\"A1:C5\"/><sheetData>"));
            EXPECT_TRUE(
                filled->xml.endsWith("</sheetData><pageMargins left=\"0.7\"/></worksheet>\n"))
                << filled->xml.toStdString();
        }
    }
}

TEST(SheetLetters, APartThatCannotBeFilledIsRefusedWithAReason)
{
    // Each case fills B2 with "x" and gives a piece of the reason expected. A cell that holds the
    // text of a shared formula is refused because B3 to B5 take their formula from it; a cell that
    // merely follows one may be filled, as the test above shows.
    const struct
    {
        const char *name;
        QByteArray xml;
        const char16_t *says;
    } cases[] = {
        {"a formula shared with other cells",
         sheetXml("<row r=\"2\"><c r=\"B2\"><f t=\"shared\" ref=\"B2:B5\" si=\"0\">A2</f>"
                  "<v>1</v></c></row>"),
         u"cell B2 holds a formula that other cells share"},
        {"damage", sheetXml("<row r=\"2\"><c r=\"B2\">"), u"line"},
        {"a document type",
         "<!DOCTYPE w [<!ENTITY a \"aaaa\">]><worksheet>&a;</worksheet>",
         u"document type"},
        {"no cells",
         "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>",
         u"holds no cells"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        // An empty result must come with its reason, since the caller has nothing else to show the
        // user.
        EXPECT_FALSE(filledSheet(c.xml, {{2, {{2, u"x"_s}}}}, error));
        EXPECT_TRUE(error.contains(QStringView(c.says))) << error.toStdString();
    }
}

TEST(SheetLetters, CellItemsAreReadFromRowThreeWhileTheirFieldsAreNamed)
{
    // rows.at(0) is row 1, so B1 gives the sheet's name, the second row holds headings and the
    // items start at rows.at(2). The sixth row names no field and ends the list, which is why
    // "Comment" below it is not read and three items remain.
    workbook::TSheet sheet;
    sheet.rows = {{u"Target sheet:"_s, u"Letter"_s},
                  {u"Field"_s, u"Column"_s, u"From"_s, u"To"_s},
                  {u"Surname"_s, u"2"_s, u"2"_s, {}},
                  {u"Address"_s, u"2"_s, u"6"_s, u"7"_s},
                  {u"Postcode"_s, u"three"_s, u"6.0"_s, u"6"_s},
                  {{}, u"9"_s, u"9"_s},
                  {u"Comment"_s, u"1"_s, u"1"_s}};
    const TCellItems read = cellItems(sheet);
    EXPECT_EQ(read.sheetName, u"Letter");
    ASSERT_EQ(read.items.size(), 3);
    EXPECT_EQ(read.items.at(0).fBkMrk, u"Surname");
    // Address runs from row 6 to row 7, one row for each line.
    EXPECT_EQ(read.items.at(1).fCellTo, 7);
    EXPECT_EQ(read.items.at(2).fColumn, 0); // not a number
    // "6.0" is read as 6, as whole numbers may be stored with a decimal part.
    EXPECT_EQ(read.items.at(2).fCellFrom, 6);

    // Row 3 counts even when it names no field.
    sheet.rows = sheet.rows.mid(0, 2);
    ASSERT_EQ(cellItems(sheet).items.size(), 1);
    EXPECT_EQ(cellItems(sheet).items.at(0).fBkMrk, QString());
}

TEST(SheetLetters, ValuesGoToTheirFieldsCellsLineByLine)
{
    // An item is a field, a column, a first row and a last row. A last row of 0 means a single
    // row, so {"Surname", 2, 2, 0} is B2, while {"Address", 2, 6, 7} is B6 and B7.
    const QList<TQZItem> items = {{u"Surname"_s, 2, 2, 0},
                                  {u"Address"_s, 2, 6, 7},
                                  {u"Postcode"_s, 3, 6, 6},
                                  {u"Comment"_s, 1, 10, 11},
                                  {u"AddressLine"_s, 4, 1, 0},
                                  {u"surname"_s, 5, 5, 5}}; // fields match by case
    const QStringList values = letterData({{u"Surname"_s, u"O\"Neil"_s},
                                           {u"Address"_s, kAddress},
                                           {u"Postcode"_s, u"LS1|4AB"_s},
                                           {u"Comment"_s, u"a|b|c"_s},
                                           {u"AddressLine"_s, u"Leeds,West Yorkshire"_s}});
    QString error;
    const std::optional<TSheetCells> cells = letterCells(items, values, error);
    ASSERT_TRUE(cells) << error.toStdString();
    // The comparison covers the whole map, so it also shows what must be absent: "surname" in
    // lower case would have filled row 5, and the third comment line would have gone to row 12.
    // The comma in AddressLine gains a space after it.
    const TSheetCells expected = {
        {1, {{4, u"Leeds, West Yorkshire"_s}}},
        {2, {{2, u"O\"Neil"_s}}},
        {6, {{2, u"1 High Street"_s}, {3, u"LS1"_s}}}, // a single row takes the first line
        {7, {{2, u"Leeds"_s}}},
        {10, {{1, u"a"_s}}},
        {11, {{1, u"b"_s}}}, // lines past the last row are dropped
    };
    EXPECT_EQ(*cells, expected);

    // Fields beyond the values sent fill nothing.
    const std::optional<TSheetCells> few = letterCells(items, values.mid(0, 5), error);
    ASSERT_TRUE(few);
    EXPECT_TRUE(few->empty());

    // An item that names no cell is refused once its field is used.
    EXPECT_FALSE(letterCells({{u"Surname"_s, 0, 2, 0}}, values, error));
    EXPECT_TRUE(error.contains(u"Surname")) << error.toStdString();
}

namespace {

/** The relationship and content type of a calculation chain, added to a written workbook. */
void addCalculationChain(QMap<QString, QByteArray> &parts)
{
    // A part of the package has to be stored, linked from the workbook and given a content type,
    // so the chain is added in three places. Its two cells, B4 and C2, are the formulas
    // writeTemplate() puts on the first sheet.
    parts.insert(u"xl/calcChain.xml"_s,
                 "<calcChain xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                 "<c r=\"B4\" i=\"1\"/><c r=\"C2\" i=\"1\"/></calcChain>");
    // The reference changes the part inside the map. The closing tag is replaced by the new
    // element followed by the same tag, which puts the element last.
    QByteArray &links = parts[u"xl/_rels/workbook.xml.rels"_s];
    links.replace("</Relationships>",
                  "<Relationship Id=\"rId99\" Type=\"http://schemas.openxmlformats.org/"
                  "officeDocument/2006/relationships/calcChain\" Target=\"calcChain.xml\"/>"
                  "</Relationships>");
    QByteArray &types = parts[u"[Content_Types].xml"_s];
    types.replace("</Types>",
                  "<Override PartName=\"/xl/calcChain.xml\" ContentType=\"application/"
                  "vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/></Types>");
}

// Templates lie in fLetters and filled workbooks in fSaved, so an empty fSaved proves that nothing
// was written.
class ExcelLetterFilling : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scriptedPresenter().reset();
        QDesktopServices::setUrlHandler(u"file"_s, &fOpened, "open");
        // The capitals and the extra dot are deliberate: the file must be recognised as a
        // workbook, its menu entry is "Referral", and messages give its full name.
        fTemplate = fLetters.filePath(u"Referral.v2.XLSX"_s);
        // The last folder used differs from the one the tests save to, so a change to it can be
        // seen.
        fState.saveFolder = fSaved.path() + u"/earlier/"_s;
    }
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler(u"file"_s);
        EXPECT_EQ(scriptedPresenter().pending(), 0u);
    }

    /**
     * A template: the sheet "Letter" (a styled placeholder in B2, a formula in B4 and one in
     * C2 that reads B2, text in A1 and A10) and the sheet "cellitems" whose B1 is `target`;
     * `items` rows follow from row 3. The workbook carries a calculation chain and no
     * calculation properties.
     */
    void writeTemplate(const char *target,
                       const std::vector<std::tuple<const char *, int, int, int>> &items)
    {
        // The workbook is written under a passing name first, because its parts are altered before
        // it becomes the template.
        const QString written = fLetters.filePath(u"written.xlsx"_s);
        lxw_workbook *book = workbook_new(written.toUtf8().constData());
        lxw_worksheet *letter = workbook_add_worksheet(book, "Letter");
        lxw_format *bold = workbook_add_format(book);
        format_set_bold(bold);
        worksheet_write_string(letter, 0, 0, "Referral", nullptr);
        worksheet_write_string(letter, 1, 1, "(surname)", bold);
        // The library does not calculate, so the result a formula shows is stored with it:
        // "(surname)!" here and 2 for B4.
        worksheet_write_formula_str(letter, 1, 2, "=B2&\"!\"", nullptr, "(surname)!");
        worksheet_write_formula_num(letter, 3, 1, "=1+1", nullptr, 2);
        // "End" in A10 lies below every filled cell and shows that later rows keep their places.
        worksheet_write_string(letter, 9, 0, "End", nullptr);
        lxw_worksheet *cellItems = workbook_add_worksheet(book, "cellitems");
        worksheet_write_string(cellItems, 0, 1, target, nullptr);
        // Index 2 is row 3, where the items begin.
        lxw_row_t row = 2;
        for (const auto &[field, column, from, to] : items) {
            worksheet_write_string(cellItems, row, 0, field, nullptr);
            worksheet_write_number(cellItems, row, 1, column, nullptr);
            worksheet_write_number(cellItems, row, 2, from, nullptr);
            worksheet_write_number(cellItems, row, 3, to, nullptr);
            ++row;
        }
        // Closing writes the file and frees the workbook with its sheets and formats, so none of
        // those pointers may be used afterwards.
        ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);

        QMap<QString, QByteArray> parts = readPackage(written);
        // The first file has to go before the folder is listed, or it would appear as a second
        // template.
        QFile::remove(written);
        addCalculationChain(parts);
        QByteArray &workbookPart = parts[u"xl/workbook.xml"_s];
        // With the calculation properties removed, any found in a saved workbook were put there by
        // the filling.
        workbookPart = QString::fromUtf8(workbookPart)
                           .remove(QRegularExpression(u"<calcPr[^>]*/>"_s))
                           .toUtf8();
        ASSERT_FALSE(workbookPart.contains("calcPr"));
        ASSERT_TRUE(writePackage(fTemplate, parts));
        // This listing is also what lets fillLetterByKind find the template, so each test must
        // call writeTemplate() before it fills.
        ASSERT_EQ(fState.getLetterMenuItems(fLetters.path() + u'/'), u"Referral;0;");
    }

    QString data() const
    {
        // Fields not given here are sent empty, and no item in these templates uses them.
        return delimitedText(letterData({{u"CaseNumber"_s, u"F 1234"_s},
                                         {u"Surname"_s, u"O\"Neil"_s},
                                         {u"Firstname"_s, u"Ann"_s},
                                         {u"Address"_s, kAddress}}),
                             kDataDelimiter);
    }

    /** The sheet `name` of the workbook at `path`, its rows from A1. */
    static QList<QStringList> rowsOf(const QString &path, const QString &name)
    {
        workbook::TReadOptions placed;
        // Rows are counted from A1 with no header taken off, so rows.at(3).value(1) is B4.
        placed.headerRow = false;
        placed.fromFirstCell = true;
        QString error;
        const std::optional<workbook::TWorkbook> book = workbook::readWorkbook(path, placed, error);
        EXPECT_TRUE(book) << error.toStdString();
        const workbook::TSheet *sheet = book ? book->sheet(name) : nullptr;
        // The rows are copied out because the sheet belongs to the workbook, which ends with this
        // function. A missing sheet gives an empty list, which the caller's size check catches.
        return sheet ? sheet->rows : QList<QStringList>();
    }

    QTemporaryDir fLetters;
    QTemporaryDir fSaved;
    QString fTemplate;
    TLetters fState;
    TUrlCatcher fOpened;
};

// Field, column, first row, last row. Surname goes over the styled placeholder in B2, CaseNumber
// over the formula in B4, Address into B6 and B7, and Firstname into A3. The rows out of order
// show that the filling does not rely on their order here.
const std::vector<std::tuple<const char *, int, int, int>> kItems = {
    {"Surname", 2, 2, 0},
    {"CaseNumber", 2, 4, 0},
    {"Address", 2, 6, 7},
    {"Firstname", 1, 3, 0},
};

} // namespace

TEST_F(ExcelLetterFilling, TheFilledWorkbookIsSavedWhereTheUserChoseAndOpened)
{
    writeTemplate("LETTER", kItems); // the sheet's name in another case
    // The bytes are taken before the fill, to compare once it is done.
    const QByteArray before = contents(fTemplate);
    const QString chosen = fSaved.filePath(u"letter.xlsx"_s);
    scriptedPresenter().answerFile(chosen);
    fState.fillLetterByKind(1000, data());

    ASSERT_EQ(scriptedPresenter().files.size(), 1u);
    const TFileRequest &request = scriptedPresenter().files.front();
    EXPECT_EQ(request.kind, TFileRequest::Save);
    EXPECT_EQ(request.title, u"Save the spreadsheet");
    EXPECT_EQ(request.fileName, u"F 1234.xlsx");
    // The dialog starts in the folder used before; afterwards saveFolder is the folder of the
    // chosen file, with its closing slash.
    EXPECT_EQ(request.folder, fSaved.path() + u"/earlier/"_s);
    EXPECT_EQ(fState.saveFolder, fSaved.path() + u'/');
    EXPECT_EQ(fOpened.urls, QList<QUrl>{QUrl::fromLocalFile(chosen)});
    EXPECT_EQ(contents(fTemplate), before); // the template is never written

    const QList<QStringList> rows = rowsOf(chosen, u"Letter"_s);
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(rows.at(0).value(0), u"Referral");
    // Only A2 and B2 are compared. C2 holds a formula that reads B2, and its stored result is left
    // open.
    EXPECT_EQ(rows.at(1).mid(0, 2), QStringList({{}, u"O\"Neil"_s}));
    EXPECT_EQ(rows.at(2).value(0), u"Ann");
    EXPECT_EQ(rows.at(3).value(1), u"F 1234");
    EXPECT_EQ(rows.at(5).value(1), u"1 High Street");
    EXPECT_EQ(rows.at(6).value(1), u"Leeds");
    EXPECT_EQ(rows.at(9).value(0), u"End");

    const QMap<QString, QByteArray> saved = readPackage(chosen);
    const QMap<QString, QByteArray> original = readPackage(fTemplate);
    // The placeholder's style stays with its cell.
    const QRegularExpression b2(u"<c r=\"B2\" s=\"(\\d+)\""_s);
    const QString savedSheet = QString::fromUtf8(saved.value(u"xl/worksheets/sheet1.xml"_s));
    EXPECT_EQ(
        b2.match(savedSheet).captured(1),
        b2.match(QString::fromUtf8(original.value(u"xl/worksheets/sheet1.xml"_s))).captured(1));
    // Without this, two failed matches would compare as equal empty texts.
    EXPECT_TRUE(b2.match(savedSheet).hasMatch());
    // A formula was filled over: the calculation chain goes, and the workbook is calculated
    // when it is opened.
    EXPECT_FALSE(saved.contains(u"xl/calcChain.xml"_s));
    EXPECT_FALSE(saved.value(u"xl/_rels/workbook.xml.rels"_s).contains("calcChain"));
    EXPECT_FALSE(saved.value(u"[Content_Types].xml"_s).contains("calcChain"));
    EXPECT_TRUE(
        saved.value(u"xl/workbook.xml"_s).contains("<calcPr fullCalcOnLoad=\"1\"/></workbook>"))
        << saved.value(u"xl/workbook.xml"_s).toStdString();
    // Every other part is as the template had it.
    for (const QString &part : original.keys()) {
        if (part == u"xl/worksheets/sheet1.xml" || part == u"xl/workbook.xml"
            || part == u"xl/_rels/workbook.xml.rels" || part == u"[Content_Types].xml"
            || part == u"xl/calcChain.xml")
            continue;
        EXPECT_EQ(saved.value(part), original.value(part)) << part.toStdString();
    }
}

TEST_F(ExcelLetterFilling, WithoutAFormulaFilledTheCalculationChainStays)
{
    // Only B2 is filled, and it holds plain text, so both formulas of the chain are still there.
    writeTemplate("Letter", {{"Surname", 2, 2, 0}});
    const QString chosen = fSaved.filePath(u"letter.xlsx"_s);
    scriptedPresenter().answerFile(chosen);
    fState.fillLetterByKind(1000, data());
    const QMap<QString, QByteArray> saved = readPackage(chosen);
    const QMap<QString, QByteArray> original = readPackage(fTemplate);
    EXPECT_EQ(saved.value(u"xl/calcChain.xml"_s), original.value(u"xl/calcChain.xml"_s));
    EXPECT_EQ(saved.value(u"xl/_rels/workbook.xml.rels"_s),
              original.value(u"xl/_rels/workbook.xml.rels"_s));
    // Calculation on opening is still asked for, because C2 reads B2 and its stored "(surname)!"
    // is out of date.
    EXPECT_TRUE(saved.value(u"xl/workbook.xml"_s).contains("fullCalcOnLoad=\"1\""));
}

TEST_F(ExcelLetterFilling, ATemplateThatCannotBeFilledIsToldAndNothingIsAsked)
{
    // In the first two cases the target sheet cannot be found from B1. In the third it is found
    // but column 0 is no cell, so the message names the sheet instead.
    const struct
    {
        const char *name;
        const char *target;
        std::vector<std::tuple<const char *, int, int, int>> items;
        const char16_t *says;
    } cases[] = {
        {"B1 names no sheet", "Missing", kItems, u"names no sheet of it (\"Missing\")"},
        {"B1 is empty", "", kItems, u"names no sheet of it"},
        {"an item names no cell", "Letter", {{"Surname", 0, 2, 0}}, u"the sheet \"Letter\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Messages add up in the presenter, so each case starts from none and can expect exactly
        // one.
        scriptedPresenter().reset();
        writeTemplate(c.target, c.items);
        scriptedPresenter().answerMessage(mrOk);
        fState.fillLetterByKind(1000, data());
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        const QString said = scriptedPresenter().messages.front().instruction;
        EXPECT_TRUE(said.contains(u"Referral.v2.XLSX")) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringView(c.says))) << said.toStdString();
        // The template is checked before the user is asked where to save, so a refusal leaves no
        // dialog and no file behind.
        EXPECT_TRUE(scriptedPresenter().files.empty());
        EXPECT_TRUE(QDir(fSaved.path()).isEmpty());
    }
}

TEST_F(ExcelLetterFilling, AWorkbookWithoutCellItemsIsTold)
{
    const QString written = fTemplate;
    lxw_workbook *book = workbook_new(written.toUtf8().constData());
    // One sheet and no "CellItems", so there is nothing to say which cells to fill.
    workbook_add_worksheet(book, "Letter");
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    ASSERT_EQ(fState.getLetterMenuItems(fLetters.path() + u'/'), u"Referral;0;");
    scriptedPresenter().answerMessage(mrOk);
    fState.fillLetterByKind(1000, data());
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages.front().instruction,
              u"The spreadsheet does not contain a worksheet called \"CellItems\"");
    EXPECT_TRUE(scriptedPresenter().files.empty());
}

TEST_F(ExcelLetterFilling, ATemplateOfFarApartCellsIsToldBeforeItTakesItsMemory)
{
    // The rows of "CellItems" hold cells far from each other. Laid out as full rows from A1, the
    // gaps between them would take far more memory than the small file suggests.
    ASSERT_TRUE(
        hostile::writeFile(fTemplate,
                           hostile::workbookOf({{"Letter", "<row r=\"1\"/>"},
                                                {"CellItems", hostile::farCellRows(4000)}})));
    ASSERT_EQ(fState.getLetterMenuItems(fLetters.path() + u'/'), u"Referral;0;");
    scriptedPresenter().answerMessage(mrOk);
    {
        // The cap covers the fill alone; the braces end it before the checks, which need memory of
        // their own.
        const TAddressSpaceCap cap;
        fState.fillLetterByKind(1000, data());
    }
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const QString said = scriptedPresenter().messages.front().instruction;
    // The message has to name the file and speak of its cells, so the refusal comes from counting
    // them and not from memory running out.
    EXPECT_TRUE(said.contains(u"Referral.v2.XLSX") && said.contains(u"cells"))
        << said.toStdString();
    EXPECT_TRUE(scriptedPresenter().files.empty());
    EXPECT_TRUE(QDir(fSaved.path()).isEmpty());
}

TEST_F(ExcelLetterFilling, LibreOfficeOpensTheFilledWorkbookAndCalculatesIt)
{
    if (office::converterProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    writeTemplate("Letter", kItems);
    const QString chosen = fSaved.filePath(u"letter.xlsx"_s);
    scriptedPresenter().answerFile(chosen);
    fState.fillLetterByKind(1000, data());

    office::TOfficeConverter converter;
    QString error;
    // A CSV file holds one sheet, by default the first, which is "Letter".
    const std::optional<QString> csv = converter.convert(chosen, u"csv"_s, error);
    ASSERT_TRUE(csv) << error.toStdString();
    // The formula that reads a filled cell shows whatever LibreOffice makes of it: whether it
    // calculates a workbook when opening it is its own setting.
    QStringList lines = QString::fromUtf8(contents(*csv)).split(u'\n');
    ASSERT_GE(lines.size(), 2);
    // CSV doubles a quotation mark inside a quoted text, so O"Neil appears as "O""Neil". The check
    // stops at the comma before C2, whose result is left open.
    EXPECT_TRUE(lines.at(1).startsWith(u",\"O\"\"Neil\","_s)) << lines.at(1).toStdString();
    // With that line gone the others can be compared exactly. Each has three columns because C2 is
    // the furthest used.
    lines.removeAt(1);
    EXPECT_EQ(lines,
              QStringList({u"Referral,,"_s,
                           u"Ann,,"_s,
                           u",F 1234,"_s,
                           u",,"_s,
                           u",1 High Street,"_s,
                           u",Leeds,"_s,
                           u",,"_s,
                           u",,"_s,
                           u"End,,"_s,
                           QString()}));
}
