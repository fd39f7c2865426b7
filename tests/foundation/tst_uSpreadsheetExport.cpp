/*
 * Checks that a query's result is exported as an .xlsx workbook and that the file is handed to an
 * opener. The fixture puts its own opener in place, which notes the URL and gives a chosen answer,
 * so no spreadsheet program is started. The records come from an in-memory SQLite table or, for
 * value types SQLite does not have, from a handmade query result. A test exports the query, takes
 * the path from the noted URL, and has TWorkbook unpack the file and read its XML back into cells
 * to compare. The per-user folder is removed before each test, so the files found there belong to
 * that test.
 */
#include "TScriptedPresenter.h"
#include "foundation/uClock.h"
#include "foundation/uFolders.h"
#include "foundation/uSpreadsheetExport.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QUrl>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <optional>

namespace {

// ---- A query result of chosen values ----

// SQLite hands dates over as text; these stand-ins give a query the values a server hands over.
class TRowsDriver : public QSqlDriver
{
public:
    // Denying every feature includes QuerySize, so QSqlQuery::size() answers -1 and an export
    // cannot learn the number of records from it.
    bool hasFeature(DriverFeature) const override { return false; }
    bool open(const QString &,
              const QString &,
              const QString &,
              const QString &,
              int,
              const QString &) override
    {
        // The driver is never opened; it exists because a QSqlResult has to be built on one.
        return false;
    }
    void close() override {}
    // Nothing is made here, since the test hands its TRowsResult straight to the QSqlQuery.
    QSqlResult *createResult() const override { return nullptr; }
};

class TRowsResult : public QSqlResult
{
public:
    TRowsResult(const QSqlDriver *driver, const QSqlRecord &fields, const QList<QVariantList> &rows)
        : QSqlResult(driver)
        , fFields(fields)
        , fRows(rows)
    {
        // QSqlQuery moves only through a result that is active and a select; without these two
        // calls next() would return false at once.
        setSelect(true);
        setActive(true);
        // Standing before the first row makes the first next() fetch row 0.
        setAt(QSql::BeforeFirstRow);
    }

protected:
    // at() is the current row, so this is valid only after a fetch has succeeded.
    QVariant data(int index) override { return fRows.at(at()).at(index); }
    bool isNull(int index) override { return data(index).isNull(); }
    bool reset(const QString &) override { return false; }
    // A row out of range leaves the position as it was and returns false, which is how QSqlQuery
    // learns that the rows have ended.
    bool fetch(int row) override
    {
        if (row < 0 || row >= fRows.size())
            return false;
        setAt(row);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    // Without rows this asks for row -1, which fetch() refuses.
    bool fetchLast() override { return fetch(int(fRows.size()) - 1); }
    int size() override { return int(fRows.size()); }
    int numRowsAffected() override { return 0; }
    QSqlRecord record() const override { return fFields; }

private:
    QSqlRecord fFields;
    QList<QVariantList> fRows;
};

// ---- The workbook read back ----

struct TCell
{
    QString type; // "s" text, "n" number, "b" truth value
    // A text is already looked up in the shared strings; a number stays as the digits in the file,
    // and a truth value is "1" or "0".
    QString value;
    QString format; // the number format's code; empty for none
};

// Returns one file out of the workbook, which is a zip archive; "-p" makes unzip write the bare
// contents to its output. If unzip does not start or finish within 30 seconds the result is empty,
// and the XML reader given it ends at once without any elements.
QByteArray member(const QString &book, const QString &name)
{
    QProcess unzip;
    unzip.start(QStringLiteral("/usr/bin/unzip"), {QStringLiteral("-p"), book, name});
    if (!unzip.waitForFinished(30000))
        return {};
    return unzip.readAllStandardOutput();
}

struct TWorkbook
{
    QMap<QString, TCell> cells; // by reference, "A1"
    int sheets = 0;
    bool formulas = false;
    QString selection;

    // Reads the shared strings and the styles before the sheet, because the cells refer to both by
    // their index.
    static TWorkbook read(const QString &path)
    {
        TWorkbook book;
        QStringList strings;
        QXmlStreamReader shared(member(path, QStringLiteral("xl/sharedStrings.xml")));
        while (!shared.atEnd()) {
            // The nth "t" element is taken as string n. This holds as long as each string is a
            // single run; one split into several runs would shift the strings after it.
            if (shared.readNext() == QXmlStreamReader::StartElement
                && shared.name() == QStringLiteral("t"))
                strings << shared.readElementText();
        }
        QStringList customCodes;
        QMap<QString, QString> codes;
        QStringList styleFormats;
        QXmlStreamReader styles(member(path, QStringLiteral("xl/styles.xml")));
        // "xf" elements also stand in cellStyleXfs, but a cell's style number counts only those in
        // cellXfs, so the others must not enter the list.
        bool inCellXfs = false;
        while (!styles.atEnd()) {
            const auto token = styles.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (styles.name() == QStringLiteral("numFmt"))
                    codes.insert(
                        styles.attributes().value(QStringLiteral("numFmtId")).toString(),
                        styles.attributes().value(QStringLiteral("formatCode")).toString());
                if (styles.name() == QStringLiteral("cellXfs"))
                    inCellXfs = true;
                // The number formats come earlier in the styles than cellXfs, so their codes are
                // known by now. An id that is not declared there, as with the built-in formats,
                // gives an empty code.
                if (inCellXfs && styles.name() == QStringLiteral("xf"))
                    styleFormats << codes.value(
                        styles.attributes().value(QStringLiteral("numFmtId")).toString());
            } else if (token == QXmlStreamReader::EndElement
                       && styles.name() == QStringLiteral("cellXfs")) {
                inCellXfs = false;
            }
        }
        QXmlStreamReader workbook(member(path, QStringLiteral("xl/workbook.xml")));
        while (!workbook.atEnd()) {
            if (workbook.readNext() == QXmlStreamReader::StartElement
                && workbook.name() == QStringLiteral("sheet"))
                ++book.sheets;
        }
        QXmlStreamReader sheet(member(path, QStringLiteral("xl/worksheets/sheet1.xml")));
        QString reference;
        TCell cell;
        while (!sheet.atEnd()) {
            const auto token = sheet.readNext();
            if (token == QXmlStreamReader::StartElement) {
                const auto attributes = sheet.attributes();
                if (sheet.name() == QStringLiteral("c")) {
                    reference = attributes.value(QStringLiteral("r")).toString();
                    // Starts afresh, so that nothing of the previous cell is carried over.
                    cell = TCell();
                    // A cell without a type attribute holds a number, by the rules of the file
                    // format.
                    cell.type = attributes.hasAttribute(QStringLiteral("t"))
                                    ? attributes.value(QStringLiteral("t")).toString()
                                    : QStringLiteral("n");
                    // A missing attribute converts to 0, which is the default style.
                    const int style = attributes.value(QStringLiteral("s")).toInt();
                    cell.format = styleFormats.value(style);
                } else if (sheet.name() == QStringLiteral("v")) {
                    cell.value = sheet.readElementText();
                    // The value of a text cell is an index: "0" stands for the first shared
                    // string.
                    if (cell.type == QStringLiteral("s"))
                        cell.value = strings.value(cell.value.toInt());
                    // A cell enters the map only when it has a value, so an empty one is absent
                    // even if the sheet lists it with a style. The checks for nulls rely on this.
                    book.cells.insert(reference, cell);
                } else if (sheet.name() == QStringLiteral("f")) {
                    book.formulas = true;
                } else if (sheet.name() == QStringLiteral("selection")) {
                    book.selection = attributes.value(QStringLiteral("sqref")).toString();
                }
            }
        }
        return book;
    }
};

// Days since the spreadsheet's day 0, for days after February 1900.
double serial(const QDate &date)
{
    // Day 0 is 30 December 1899 because spreadsheets count a 29 February 1900 that never was. 1
    // March 1900 thus becomes 61, and 3 February 2001 becomes 36925.
    return double(QDate(1899, 12, 30).daysTo(date));
}

// ---- Fixture: the opener caught, the per-user folder fresh ----

class SpreadsheetExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Runs in place of the real opener, and reads fOpens at each call so that a test can
        // change the answer midway.
        fOpener.opener = [this](const QUrl &url) {
            fOpened << url;
            return fOpens;
        };
        QDir(folders::perUserDataFolder()).removeRecursively();
    }

    // Exports and answers the workbook that was opened.
    QString exportAndOpen(QSqlQuery &query, int flags = 0)
    {
        // Counted beforehand, since a test may export more than once.
        const qsizetype before = fOpened.size();
        exportDatasetToExcel(query, flags);
        EXPECT_EQ(fOpened.size(), before + 1);
        // ASSERT cannot be used in a function that returns a value, so the check is repeated to
        // keep last() from being called on an empty list.
        if (fOpened.size() != before + 1)
            return {};
        EXPECT_TRUE(fOpened.last().isLocalFile());
        return fOpened.last().toLocalFile();
    }

    QList<QUrl> fOpened;
    bool fOpens = true;
    TSpreadsheetOpenerGiven fOpener;
    // Declared after fOpener, so that the opener is built before it is put in place and outlives
    // its use.
    TScopedInstance<TSpreadsheetOpenerGiven> fInPlace{fOpener};
};

class SqliteTable
{
public:
    SqliteTable()
    {
        fDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        // The database lives in memory and only as long as this connection, so each test starts
        // without tables.
        fDb.setDatabaseName(QStringLiteral(":memory:"));
        fDb.open();
    }
    ~SqliteTable()
    {
        fDb.close();
        // The handle has to go before the connection is removed, or Qt warns that it is still in
        // use. Queries must be gone by then too, so tests declare them after the table.
        fDb = QSqlDatabase();
        QSqlDatabase::removeDatabase(kName);
    }
    // A copy would close and remove the same named connection a second time.
    SqliteTable(const SqliteTable &) = delete;
    SqliteTable &operator=(const SqliteTable &) = delete;

    bool run(const QString &statement)
    {
        QSqlQuery query(fDb);
        return query.exec(statement);
    }
    // The query comes back executed and standing before its first record.
    QSqlQuery select(const QString &statement)
    {
        QSqlQuery query(fDb);
        EXPECT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
        return query;
    }

private:
    // The one fixed name means that only one SqliteTable may exist at a time; adding a connection
    // under a name in use replaces the earlier one.
    static inline const QString kName = QStringLiteral("spreadsheet-export");
    QSqlDatabase fDb;
};

TEST_F(SpreadsheetExport, aQueryBecomesOneSheetWithNamesThenValues)
{
    SqliteTable table;
    ASSERT_TRUE(table.run(QStringLiteral(
        "CREATE TABLE Patients (PtNo INTEGER, Weight REAL, Surname TEXT, Note TEXT)")));
    // Holds nulls in a number and in a text column, and texts that start with "=", "@" or "+" or
    // have leading zeros, which a spreadsheet could take for formulas or numbers.
    ASSERT_TRUE(
        table.run(QStringLiteral("INSERT INTO Patients VALUES "
                                 "(1, 2.5, 'Ann', NULL), "
                                 "(2, NULL, '=HYPERLINK(\"http://example.org\")', '@SUM(A1)'), "
                                 "(3, -0.125, '+44 20', '0012')")));
    QSqlQuery query = table.select(QStringLiteral("SELECT * FROM Patients ORDER BY PtNo"));
    const QString path = exportAndOpen(query);
    ASSERT_FALSE(path.isEmpty());
    // absolutePath() ends without a slash, while the per-user folder is given with one.
    EXPECT_EQ(QFileInfo(path).absolutePath() + QLatin1Char('/'), folders::perUserDataFolder());
    EXPECT_TRUE(path.endsWith(QStringLiteral(".xlsx")));

    const TWorkbook book = TWorkbook::read(path);
    EXPECT_EQ(book.sheets, 1);
    struct Expected
    {
        const char *cell;
        const char *type;
        const char *value;
    };
    // Row 1 holds the field names, so record n stands in row n + 1.
    const Expected expected[] = {
        {"A1", "s", "PtNo"},
        {"B1", "s", "Weight"},
        {"C1", "s", "Surname"},
        {"D1", "s", "Note"},
        {"A2", "n", "1"},
        {"B2", "n", "2.5"},
        {"C2", "s", "Ann"},
        {"A3", "n", "2"},
        {"C3", "s", "=HYPERLINK(\"http://example.org\")"},
        {"D3", "s", "@SUM(A1)"},
        {"B4", "n", "-0.125"},
        {"C4", "s", "+44 20"},
        {"D4", "s", "0012"},
    };
    for (const Expected &e : expected) {
        const QString reference = QString::fromLatin1(e.cell);
        ASSERT_TRUE(book.cells.contains(reference)) << e.cell;
        EXPECT_EQ(book.cells[reference].type, QString::fromLatin1(e.type)) << e.cell;
        EXPECT_EQ(book.cells[reference].value, QString::fromUtf8(e.value)) << e.cell;
    }
    // Nulls leave their cells empty; a text never becomes a formula.
    EXPECT_FALSE(book.cells.contains(QStringLiteral("D2")));
    EXPECT_FALSE(book.cells.contains(QStringLiteral("B3")));
    EXPECT_FALSE(book.formulas);
    // The selection spans the names and the three records over four columns.
    EXPECT_EQ(book.selection, QStringLiteral("A1:D4"));
    // Nothing of the library's work is left beside it.
    EXPECT_EQ(QDir(folders::perUserDataFolder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QFileInfo(path).fileName()});
}

TEST_F(SpreadsheetExport, datesAndExactNumbersAreWrittenAsSuch)
{
    // Declared before the query, whose result points to it, so that it is destroyed later.
    TRowsDriver driver;
    QSqlRecord fields;
    fields.append(QSqlField(QStringLiteral("DOB"), QMetaType(QMetaType::QDate)));
    fields.append(QSqlField(QStringLiteral("Seen"), QMetaType(QMetaType::QDateTime)));
    fields.append(QSqlField(QStringLiteral("At"), QMetaType(QMetaType::QTime)));
    // The values of this field come as strings although the field is a double. The export must go
    // by the field: "12.50" becomes the number 12.5, and "n/a" stays a text.
    fields.append(QSqlField(QStringLiteral("Risk"), QMetaType(QMetaType::Double)));
    fields.append(QSqlField(QStringLiteral("Key"), QMetaType(QMetaType::LongLong)));
    fields.append(QSqlField(QStringLiteral("Alive"), QMetaType(QMetaType::Bool)));
    const QList<QVariantList> rows{
        {QDate(2001, 2, 3),
         QDateTime(QDate(2001, 2, 3), QTime(12, 0)),
         QTime(6, 0),
         QStringLiteral("12.50"),
         qlonglong(42),
         true},
        // A date before 1900 stays readable as text; a number too long for a double stays whole;
        // a decimal that is no number stays as it came.
        {QDate(1890, 5, 1),
         QVariant(QMetaType(QMetaType::QDateTime)),
         QVariant(QMetaType(QMetaType::QTime)),
         QStringLiteral("n/a"),
         qlonglong(9007199254740993LL),
         false},
    };
    // The query takes ownership of the result and deletes it.
    QSqlQuery query(new TRowsResult(&driver, fields, rows));
    const QString path = exportAndOpen(query);
    ASSERT_FALSE(path.isEmpty());
    const TWorkbook book = TWorkbook::read(path);
    struct Expected
    {
        const char *cell;
        const char *type;
        double number;    // for "n"
        const char *text; // for "s" and "b"
        const char *format;
    };
    // A time is a fraction of a day: noon adds 0.5 to the day's number, and 6:00 alone is 0.25.
    // The key in E3 is 2 to the power 53, plus 1, which a double would round to 9007199254740992,
    // so it is expected as text.
    const Expected expected[] = {
        {"A2", "n", serial(QDate(2001, 2, 3)), "", "yyyy-mm-dd"},
        {"B2", "n", serial(QDate(2001, 2, 3)) + 0.5, "", "yyyy-mm-dd hh:mm:ss"},
        {"C2", "n", 0.25, "", "hh:mm:ss"},
        {"D2", "n", 12.5, "", ""},
        {"E2", "n", 42, "", ""},
        {"F2", "b", 0, "1", ""},
        {"A3", "s", 0, "1890-05-01", ""},
        {"D3", "s", 0, "n/a", ""},
        {"E3", "s", 0, "9007199254740993", ""},
        {"F3", "b", 0, "0", ""},
    };
    for (const Expected &e : expected) {
        const QString reference = QString::fromLatin1(e.cell);
        ASSERT_TRUE(book.cells.contains(reference)) << e.cell;
        const TCell &cell = book.cells[reference];
        EXPECT_EQ(cell.type, QString::fromLatin1(e.type)) << e.cell;
        if (cell.type == QStringLiteral("n")) {
            // Compared as numbers, so that the way the digits are written in the file does not
            // matter.
            EXPECT_DOUBLE_EQ(cell.value.toDouble(), e.number) << e.cell;
        } else {
            EXPECT_EQ(cell.value, QString::fromUtf8(e.text)) << e.cell;
        }
        EXPECT_EQ(cell.format, QString::fromLatin1(e.format)) << e.cell;
    }
    EXPECT_FALSE(book.cells.contains(QStringLiteral("B3")));
    EXPECT_FALSE(book.cells.contains(QStringLiteral("C3")));
}

TEST_F(SpreadsheetExport, everyCallMakesANewWorkbookAndReplacesNothing)
{
    // Stops the clock, so that both exports below want the very name that is already taken.
    const TFixedClock clock(QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30)));
    // SetUp removed the folder, and the user's file needs it before any export has made it again.
    ASSERT_TRUE(folders::makeFolder(folders::perUserDataFolder(), true));
    const QString taken =
        folders::perUserDataFolder() + QStringLiteral("Export 2026-03-04 102030.xlsx");
    {
        // The block closes the file, so its contents are on disk before the exports run.
        QFile mine(taken);
        ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
        mine.write("the user's own file");
    }
    SqliteTable table;
    ASSERT_TRUE(table.run(QStringLiteral("CREATE TABLE T (A INTEGER)")));
    ASSERT_TRUE(table.run(QStringLiteral("INSERT INTO T VALUES (1)")));
    // The flags ask for nothing: each call writes a workbook of its own.
    QSqlQuery first = table.select(QStringLiteral("SELECT A FROM T"));
    const QString one = exportAndOpen(first, 0);
    QSqlQuery second = table.select(QStringLiteral("SELECT A FROM T"));
    const QString two = exportAndOpen(second, 1 | 2 | 4);
    // The plain name is taken, so the first export gets "(2)", and the second, finding that one as
    // well, gets "(3)".
    EXPECT_EQ(QFileInfo(one).fileName(), QStringLiteral("Export 2026-03-04 102030 (2).xlsx"));
    EXPECT_EQ(QFileInfo(two).fileName(), QStringLiteral("Export 2026-03-04 102030 (3).xlsx"));
    QFile mine(taken);
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), QByteArray("the user's own file"));
    EXPECT_EQ(TWorkbook::read(two).cells.value(QStringLiteral("A2")).value, QStringLiteral("1"));
}

TEST_F(SpreadsheetExport, aQueryAlreadyReadFromStartsAtItsFirstRecord)
{
    SqliteTable table;
    ASSERT_TRUE(table.run(QStringLiteral("CREATE TABLE T (A INTEGER)")));
    ASSERT_TRUE(table.run(QStringLiteral("INSERT INTO T VALUES (1), (2)")));
    QSqlQuery query = table.select(QStringLiteral("SELECT A FROM T ORDER BY A"));
    ASSERT_TRUE(query.next());
    // The query now stands on its last record; an export that merely went on from there would
    // write no values.
    ASSERT_TRUE(query.next());
    const TWorkbook book = TWorkbook::read(exportAndOpen(query));
    EXPECT_EQ(book.cells.value(QStringLiteral("A2")).value, QStringLiteral("1"));
    EXPECT_EQ(book.cells.value(QStringLiteral("A3")).value, QStringLiteral("2"));
}

TEST_F(SpreadsheetExport, failuresRaiseTheTextForTheUser)
{
    const QString prefix = QStringLiteral("An error occurred while starting Excel. Details: ");
    // Runs the export and gives the error's text, or nothing if it went through. An exception of
    // another type is not caught and fails the test.
    auto raised = [&](QSqlQuery &query) -> std::optional<QString> {
        try {
            exportDatasetToExcel(query, 0);
        } catch (const ESpreadsheetError &error) {
            return QString::fromStdString(error.what());
        }
        return std::nullopt;
    };
    SqliteTable table;
    ASSERT_TRUE(table.run(QStringLiteral("CREATE TABLE T (A INTEGER)")));

    // No program takes the workbook; it stays where it was written.
    fOpens = false;
    QSqlQuery query = table.select(QStringLiteral("SELECT A FROM T"));
    const std::optional<QString> notOpened = raised(query);
    ASSERT_TRUE(notOpened.has_value());
    EXPECT_TRUE(notOpened->startsWith(prefix)) << notOpened->toStdString();
    ASSERT_EQ(fOpened.size(), 1);
    // The message ends with the path, so the user can find the workbook that no program opened.
    EXPECT_TRUE(notOpened->endsWith(fOpened[0].toLocalFile()));
    EXPECT_TRUE(QFile::exists(fOpened[0].toLocalFile()));

    // A query that holds no result.
    fOpens = true;
    // A query built without a database or a statement is not active.
    QSqlQuery inactive;
    const std::optional<QString> noResult = raised(inactive);
    ASSERT_TRUE(noResult.has_value());
    EXPECT_TRUE(noResult->startsWith(prefix));
    // Still the one call from the first failure: without a result nothing is handed to the opener.
    EXPECT_EQ(fOpened.size(), 1);
}

} // namespace
