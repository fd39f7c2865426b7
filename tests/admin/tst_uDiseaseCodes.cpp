/*
 * Exercises the disease code list in two halves: looking up codes in a sheet already in memory,
 * and opening a list from a file on disk. The lookup tests hand a hand-made sheet straight to
 * TCodeFile. The opening tests run openCodeFile with callbacks that stand in for the file,
 * worksheet and column questions, then check the answers asked for, the messages shown and the
 * columns left in the settings file. Settings and the scripted presenter are shared state, so the
 * fixture sets them up before a test body and takes them down after it.
 */
#include "TAddressSpaceCap.h"
#include "THostileWorkbook.h"
#include "TScriptedPresenter.h"
#include "admin/uDiseaseCodes.h"
#include "foundation/uSettingsFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace {

using diseasecodes::TCodeFile;

// The lookup tests expect rows by their position here, so adding or reordering rows changes their
// results.
workbook::TSheet codeSheet()
{
    workbook::TSheet sheet;
    sheet.name = QStringLiteral("Codes");
    sheet.columns = {QStringLiteral("Code"), QStringLiteral("Title"), QStringLiteral("Chapter")};
    // Rows 0 and 1 carry the same title in different case, row 3 has an empty chapter, and the
    // last row stops after its code.
    sheet.rows = {{QStringLiteral("E84"), QStringLiteral("Cystic fibrosis"), QStringLiteral("4")},
                  {QStringLiteral("E84.0"), QStringLiteral("cystic FIBROSIS"), QStringLiteral("4")},
                  {QStringLiteral("Q90"), QStringLiteral("Down syndrome"), QStringLiteral("17")},
                  {QStringLiteral("G10"), QStringLiteral("Huntington's disease"), {}},
                  {QStringLiteral("X1")}};
    return sheet;
}

TEST(CodeFile, NamesAreFoundWithoutCaseAndTheFirstRowWins)
{
    TCodeFile file;
    // The sheet has no "Name" column, so take refuses it and the object stays closed; the same
    // object can then take the sheet with columns that exist.
    EXPECT_FALSE(file.take(QStringLiteral("/x/codes.csv"),
                           codeSheet(),
                           QStringLiteral("Code"),
                           QStringLiteral("Name")));
    EXPECT_FALSE(file.isOpen());
    ASSERT_TRUE(file.take(QStringLiteral("/x/codes.csv"),
                          codeSheet(),
                          QStringLiteral("Code"),
                          QStringLiteral("Title")));
    EXPECT_EQ(file.extension(), QStringLiteral(".csv"));
    // The whole name must match: "Down" finds nothing although a row begins with it. "CYSTIC
    // FIBROSIS" fits rows 0 and 1 and gives E84 from row 0, not E84.0.
    const struct
    {
        const char *name;
        std::optional<QString> code;
    } cases[] = {{"Cystic fibrosis", QStringLiteral("E84")},
                 {"CYSTIC FIBROSIS", QStringLiteral("E84")},
                 {"huntington's disease", QStringLiteral("G10")},
                 {"Down", std::nullopt},
                 {"", QStringLiteral("X1")}, // a short row has no name
                 {"Unknown", std::nullopt}};
    for (const auto &c : cases)
        EXPECT_EQ(file.codeFor(QString::fromUtf8(c.name)), c.code) << c.name;
}

TEST(CodeFile, TheSearchHoldsTheTextAnywhereInTheName)
{
    TCodeFile file;
    ASSERT_TRUE(file.take(
        QStringLiteral("c.xlsx"), codeSheet(), QStringLiteral("Code"), QStringLiteral("Title")));
    // Positions count data rows from 0, without the header, and come in sheet order.
    EXPECT_EQ(file.rowsContaining(QStringLiteral("FIB")), (QList<int>{0, 1}));
    // The text may run across a word boundary, as in "Huntington's disease".
    EXPECT_EQ(file.rowsContaining(QStringLiteral("'s d")), (QList<int>{3}));
    EXPECT_EQ(file.rowsContaining(QStringLiteral("zzz")), QList<int>{});
    file.close();
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.rowCount(), 0);
    EXPECT_FALSE(file.codeFor(QStringLiteral("Cystic fibrosis")));
}

// Replaces the user's side of an opening with fields: a test sets fChosen, fWorksheet and fColumns
// as the answers, and reads fWorksheets, fHeaders and fOffered to see what was asked. An empty
// record means the question was not reached.
class OpeningCodeFiles : public ::testing::Test
{
protected:
    OpeningCodeFiles()
    {
        // The presenter outlives a single test, so messages left by an earlier one would upset the
        // counts checked here.
        scriptedPresenter().reset();
        fFiles = std::make_unique<TSettingsFiles>(fDir.filePath(QStringLiteral("user.ini")),
                                                  fDir.filePath(QStringLiteral("second.ini")),
                                                  fDir.filePath(QStringLiteral("global.ini")));
        fFilesInPlace.emplace(*fFiles);
        // The callbacks read the fields when called, so a test can change its answers between two
        // openings without setting the callbacks again.
        fQuestions.chooseFile = [this] { return fChosen; };
        fQuestions.chooseWorksheet = [this](const QStringList &names) {
            fWorksheets = names;
            return fWorksheet;
        };
        fQuestions.chooseColumns =
            [this](const QStringList &headers, QString &code, QString &name) {
                fHeaders = headers;
                // Code and name arrive holding the offered columns and leave holding the chosen
                // ones, so they are recorded before being overwritten.
                fOffered = {code, name};
                // An empty list plays the user cancelling.
                if (fColumns.isEmpty())
                    return false;
                code = fColumns.value(0);
                name = fColumns.value(1);
                // Names missing from the headers count as no choice: with headers Code and Name,
                // choosing Code and Title returns false.
                return headers.contains(code) && headers.contains(name);
            };
    }
    ~OpeningCodeFiles() override
    {
        fFilesInPlace.reset();
        // An answer still pending means a test prepared for a message that never came. ASSERT
        // macros cannot be used in a destructor, hence EXPECT.
        EXPECT_EQ(scriptedPresenter().pending(), 0u);
        scriptedPresenter().reset();
    }

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = fDir.filePath(name);
        // The file closes when this goes out of scope, so the bytes are on disk before the caller
        // uses the path.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    /** The remembered columns as stored in the settings file. */
    QStringList stored()
    {
        // A second object on the same paths reads what has reached the disk, not what fFiles holds
        // in memory. A missing value comes back as an empty string.
        TSettingsFiles again(fDir.filePath(QStringLiteral("user.ini")),
                             fDir.filePath(QStringLiteral("second.ini")),
                             fDir.filePath(QStringLiteral("global.ini")));
        const QString section = QString::fromLatin1(diseasecodes::kSection);
        return {again.userSettings().ReadString(section, QStringLiteral("Code"), QString()),
                again.userSettings().ReadString(section, QStringLiteral("Name"), QString())};
    }

    // Declared first because the constructor builds paths from it, and so destroyed last, after
    // the settings objects that use its files.
    QTemporaryDir fDir;
    std::unique_ptr<TSettingsFiles> fFiles;
    // Declared after fFiles, from whose object it is made, so it is also destroyed before it.
    std::optional<TScopedInstance<TSettingsFiles>> fFilesInPlace;
    diseasecodes::TCodeFileQuestions fQuestions;
    QString fChosen;
    int fWorksheet = 0;
    QStringList fColumns;
    QStringList fWorksheets;
    QStringList fHeaders;
    QStringList fOffered;
};

TEST_F(OpeningCodeFiles, ACsvFileOpensWithTheColumnsChosenAndRemembersThemAtOnce)
{
    fChosen = write(QStringLiteral("icd.csv"),
                    "Code,Description\nE84,Cystic fibrosis\nQ90,Down syndrome\n");
    fColumns = {QStringLiteral("Code"), QStringLiteral("Description")};
    TCodeFile file;
    ASSERT_TRUE(diseasecodes::openCodeFile(file, fQuestions));
    // A CSV file has no worksheet to choose; the columns start from the remembered ones.
    EXPECT_TRUE(fWorksheets.isEmpty());
    // The directory is new and nothing is stored yet, so these are the names offered when no
    // columns are remembered.
    EXPECT_EQ(fOffered, (QStringList{QStringLiteral("?????"), QStringLiteral("?????")}));
    EXPECT_EQ(fHeaders, (QStringList{QStringLiteral("Code"), QStringLiteral("Description")}));
    EXPECT_EQ(file.codeFor(QStringLiteral("down syndrome")), QStringLiteral("Q90"));
    // Read while the list is still open: the columns are stored by the opening itself, not on
    // closing.
    EXPECT_EQ(stored(), fColumns);

    // The next opening offers the columns remembered.
    TCodeFile second;
    ASSERT_TRUE(diseasecodes::openCodeFile(second, fQuestions));
    EXPECT_EQ(fOffered, fColumns);
}

// A workbook's worksheet is chosen among its sheets, in the file's order, before its columns; a
// worksheet choice cancelled opens nothing.
TEST_F(OpeningCodeFiles, AWorkbooksWorksheetIsChosenBeforeItsColumns)
{
    fChosen = fDir.filePath(QStringLiteral("omim.xlsx"));
    {
        lxw_workbook *book = workbook_new(fChosen.toUtf8().constData());
        lxw_worksheet *notes = workbook_add_worksheet(book, "Notes");
        worksheet_write_string(notes, 0, 0, "Read me", nullptr);
        lxw_worksheet *codes = workbook_add_worksheet(book, "Codes");
        const char *const rows[][2] = {
            {"MIM", "Title"}, {"219700", "Cystic fibrosis"}, {"143100", "Huntington disease"}};
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 2; ++column)
                worksheet_write_string(codes, row, column, rows[row][column], nullptr);
        // Closing is what writes the workbook to disk, so it must come before the first opening.
        ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    }
    fColumns = {QStringLiteral("MIM"), QStringLiteral("Title")};
    // A negative index plays the worksheet question being cancelled.
    fWorksheet = -1;
    TCodeFile file;
    EXPECT_FALSE(diseasecodes::openCodeFile(file, fQuestions));
    EXPECT_EQ(fWorksheets, (QStringList{QStringLiteral("Notes"), QStringLiteral("Codes")}));
    // The columns were not asked for once the worksheet was cancelled.
    EXPECT_TRUE(fHeaders.isEmpty());
    fWorksheet = 1;
    ASSERT_TRUE(diseasecodes::openCodeFile(file, fQuestions));
    EXPECT_EQ(file.extension(), QStringLiteral(".xlsx"));
    EXPECT_EQ(file.codeFor(QStringLiteral("HUNTINGTON DISEASE")), QStringLiteral("143100"));
    EXPECT_EQ(stored(), fColumns);
}

TEST_F(OpeningCodeFiles, RefusalsAndCancelsLeaveNoFileOpen)
{
    const QByteArray csv = "Code,Name\nE84,Cystic fibrosis\n";
    TCodeFile file;
    // Cancelled, or a file that does not exist.
    fChosen.clear();
    EXPECT_FALSE(diseasecodes::openCodeFile(file, fQuestions));
    fChosen = fDir.filePath(QStringLiteral("missing.csv"));
    EXPECT_FALSE(diseasecodes::openCodeFile(file, fQuestions));
    EXPECT_TRUE(scriptedPresenter().messages.empty());

    // The kind is told by the extension as written.
    for (const char *name : {"codes.XLS", "codes.txt", "codes.Csv"}) {
        // The contents are the same valid CSV text each time, so the name alone causes the
        // refusal.
        fChosen = write(QString::fromLatin1(name), csv);
        // The answer is queued first because the message appears during the opening.
        scriptedPresenter().answerMessage(mrOk);
        EXPECT_FALSE(diseasecodes::openCodeFile(file, fQuestions)) << name;
        // Stops the test before back() is called on an empty list, which is undefined.
        ASSERT_FALSE(scriptedPresenter().messages.empty());
        const TMessageRequest &refused = scriptedPresenter().messages.back();
        EXPECT_EQ(refused.title, QStringLiteral("Diseases edit form"));
        EXPECT_EQ(refused.instruction, QStringLiteral("Cannot import from this file type."));
        EXPECT_EQ(refused.content, QStringLiteral("Valid file types are .csv; .xls; .xlsx."));
        EXPECT_EQ(refused.icon, tiError);
    }

    // The columns cancelled, or remembered ones the file lacks: nothing open, nothing stored.
    fChosen = write(QStringLiteral("codes.csv"), csv);
    fColumns.clear();
    EXPECT_FALSE(diseasecodes::openCodeFile(file, fQuestions));
    // The file has Code and Name, so "Title" makes the column callback return false.
    fColumns = {QStringLiteral("Code"), QStringLiteral("Title")};
    EXPECT_FALSE(diseasecodes::openCodeFile(file, fQuestions));
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(stored(), (QStringList{QString(), QString()}));
}

// A small workbook whose cells lie far apart is refused by the reader before their memory is
// taken, and a code list with a stray cell far to the right opens as any other.
TEST_F(OpeningCodeFiles, AWorkbookOfFarApartCellsIsRefusedWithoutTakingItsMemory)
{
    fChosen = write(QStringLiteral("far.xlsx"),
                    hostile::workbookOf({{"Codes", hostile::farCellRows(4000)}}));
    fColumns = {QStringLiteral("F1"), QStringLiteral("F2")};
    TCodeFile file;
    scriptedPresenter().answerMessage(mrOk);
    {
        // Lives for this block alone, so the limit covers the opening but not the building of the
        // workbook or the checks.
        const TAddressSpaceCap cap;
        EXPECT_FALSE(diseasecodes::openCodeFile(file, fQuestions));
    }
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              QStringLiteral("The file could not be read."));
    EXPECT_TRUE(scriptedPresenter().messages[0].content.contains(QStringLiteral("cells")))
        << scriptedPresenter().messages[0].content.toStdString();
    EXPECT_FALSE(file.isOpen());
    // The refusal comes before the column question.
    EXPECT_TRUE(fHeaders.isEmpty());

    // XFD is column 16384, the last a worksheet can have. Stored as a full grid, this header and
    // the 1023 rows below would take 1024 × 16384, about 16.8 million cells, though just over two
    // thousand are filled.
    QByteArray rows = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Code</t></is></c>)"
                      R"(<c r="B1" t="inlineStr"><is><t>Name</t></is></c>)"
                      R"(<c r="XFD1" t="inlineStr"><is><t>note</t></is></c></row>)";
    // Row r holds the number r as its code and "Name r" as its name, so the last row is 1024.
    for (int r = 2; r <= 1024; ++r)
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r)
                + "\"><v>" + QByteArray::number(r) + "</v></c><c r=\"B" + QByteArray::number(r)
                + "\" t=\"inlineStr\"><is><t>Name " + QByteArray::number(r) + "</t></is></c></row>";
    fChosen = write(QStringLiteral("stray.xlsx"), hostile::workbookOf({{"Codes", rows}}));
    fColumns = {QStringLiteral("Code"), QStringLiteral("Name")};
    {
        const TAddressSpaceCap cap;
        ASSERT_TRUE(diseasecodes::openCodeFile(file, fQuestions));
    }
    // The code is a numeric cell and is returned as plain text, with no decimals.
    EXPECT_EQ(file.codeFor(QStringLiteral("name 1024")), QStringLiteral("1024"));
    // The blank columns between B and XFD are offered as headers too.
    EXPECT_EQ(fHeaders.size(), 16384);
}

} // namespace
