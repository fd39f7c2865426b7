/*
 * Writes the records of a query into an xlsx workbook with libxlsxwriter and hands it to the
 * desktop. exportDatasetToExcel builds the book in a temporary folder, sending each value through
 * writeValue, which picks the kind of cell. The library writes the file only when the book is
 * closed; then placeWorkbook copies its bytes to a new name in the per-user folder and
 * openWorkbook opens that copy. Failures end in fail, which throws ESpreadsheetError; error codes
 * of the library get there through check.
 */
#include "foundation/uSpreadsheetExport.h"

#include "foundation/uClock.h"
#include "foundation/uFolders.h"
#include "foundation/uScopedInstance.h"

#include <QDesktopServices>
#include <QFile>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUrl>

#include <xlsxwriter.h>

#include <cmath>
#include <memory>

namespace {

// Spreadsheets count their days from 1900 and hold no earlier date.
const QDate kFirstSpreadsheetDate(1900, 1, 1);
// A double holds every whole number up to 2^53; larger ones would lose their last digits.
constexpr qint64 kLargestExactWhole = qint64(1) << 53;
// The longest text a cell holds, in characters.
constexpr qsizetype kLongestCellText = 32767;

// Marked as never returning, which lets placeWorkbook end in this call without a return value.
[[noreturn]] void fail(const QString &details)
{
    throw ESpreadsheetError(
        (QStringLiteral("An error occurred while starting Excel. Details: ") + details)
            .toStdString());
}

// Wraps the library calls that return an error code, so that a cell that could not be written
// stops the export instead of going missing.
void check(lxw_error error)
{
    if (error != LXW_NO_ERROR)
        fail(QString::fromUtf8(lxw_strerror(error)));
}

bool openWorkbook(const QUrl &url)
{
    const auto *given = TScopedInstance<TSpreadsheetOpenerGiven>::installed();
    return given && given->opener ? given->opener(url) : QDesktopServices::openUrl(url);
}

// Used for the type a value arrives in and, when that is no number, for the type of its field.
// Bool is left out because it has a cell kind of its own.
bool isNumberType(int type)
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Plain pointers into one workbook, which owns what they point to: workbook_close frees it all, so
// none of them may be used afterwards.
struct TBook
{
    lxw_workbook *book = nullptr;
    lxw_worksheet *sheet = nullptr;
    lxw_format *dateFormat = nullptr;
    lxw_format *dateTimeFormat = nullptr;
    lxw_format *timeFormat = nullptr;
};

void writeText(const TBook &book, lxw_row_t row, lxw_col_t column, const QString &text)
{
    QString shown = text;
    if (shown.size() > kLongestCellText) {
        shown.truncate(kLongestCellText);
        // The cut may fall inside a surrogate pair. With its first half at index 32766 and its
        // second at 32767, the lone first half is dropped and 32766 units remain.
        if (shown.back().isHighSurrogate())
            shown.chop(1);
    }
    // A string cell is stored as text: a leading "=" never makes it a formula.
    check(worksheet_write_string(book.sheet, row, column, shown.toUtf8().constData(), nullptr));
}

// A number the sheet cannot hold as it is (infinite, not a number) is written as its text.
void writeNumber(
    const TBook &book, lxw_row_t row, lxw_col_t column, double number, const QString &text)
{
    if (!std::isfinite(number))
        writeText(book, row, column, text);
    else
        check(worksheet_write_number(book.sheet, row, column, number, nullptr));
}

bool isFloatType(int type)
{
    return type == QMetaType::Double || type == QMetaType::Float;
}

void writeDateTime(const TBook &book,
                   lxw_row_t row,
                   lxw_col_t column,
                   const QDate &date,
                   const QTime &time,
                   lxw_format *format,
                   const QString &text)
{
    // Falls back to the text that the caller prepared: 1899-12-31 is written as that ISO text,
    // 1900-01-01 as a real date.
    if (!date.isValid() || date < kFirstSpreadsheetDate) {
        writeText(book, row, column, text);
        return;
    }
    lxw_datetime when{};
    when.year = date.year();
    when.month = date.month();
    when.day = date.day();
    when.hour = time.hour();
    when.min = time.minute();
    // Milliseconds go in as a fraction, 5 s and 250 ms as 5.25; the cell holds them although its
    // format shows whole seconds.
    when.sec = time.second() + time.msec() / 1000.0;
    check(worksheet_write_datetime(book.sheet, row, column, &when, format));
}

void writeValue(
    const TBook &book, lxw_row_t row, lxw_col_t column, const QVariant &value, int fieldType)
{
    // Has to come before the type is looked at: a null value still carries its type and would be
    // converted to 0 or an empty text.
    if (value.isNull())
        return;
    const int type = value.metaType().id();
    if (isNumberType(type)) {
        // Whole numbers past a double's exact range (record keys) keep every digit as text.
        const bool tooLong =
            !isFloatType(type)
            && (type == QMetaType::ULongLong ? value.toULongLong() > quint64(kLargestExactWhole)
                                             : qAbs(value.toLongLong()) > kLargestExactWhole);
        // 9007199254740992 (2^53) is still written as a number, 9007199254740993 as text. Unsigned
        // 64-bit values are compared as unsigned, since the upper half of their range does not fit
        // a signed integer.
        if (tooLong)
            writeText(book, row, column, value.toString());
        else
            writeNumber(book, row, column, value.toDouble(), value.toString());
        return;
    }
    switch (type) {
    case QMetaType::Bool:
        check(worksheet_write_boolean(book.sheet, row, column, value.toBool() ? 1 : 0, nullptr));
        return;
    case QMetaType::QDate:
        writeDateTime(book,
                      row,
                      column,
                      value.toDate(),
                      QTime(0, 0),
                      book.dateFormat,
                      value.toDate().toString(Qt::ISODate));
        return;
    case QMetaType::QDateTime: {
        const QDateTime when = value.toDateTime();
        writeDateTime(book,
                      row,
                      column,
                      when.date(),
                      when.time(),
                      book.dateTimeFormat,
                      when.toString(Qt::ISODate));
        return;
    }
    case QMetaType::QTime: {
        const QTime time = value.toTime();
        if (!time.isValid()) {
            writeText(book, row, column, value.toString());
            return;
        }
        // A time is stored as its share of a day: 06:00 is 21600000 ms, and divided by 86400000
        // that gives 0.25.
        check(worksheet_write_number(
            book.sheet, row, column, time.msecsSinceStartOfDay() / 86400000.0, book.timeFormat));
        return;
    }
    default:
        break;
    }
    // Exact numbers (DECIMAL columns) reach the query as text; their field says they are numbers.
    const QString text = value.toString();
    if (isNumberType(fieldType)) {
        bool ok = false;
        const double number = text.toDouble(&ok);
        // "12.50" becomes the number 12.5. Text that does not parse, or whose size is past 2^53
        // such as "10000000000000000", goes on to the text cell below and keeps its digits.
        if (ok && std::fabs(number) <= double(kLargestExactWhole)) {
            writeNumber(book, row, column, number, text);
            return;
        }
    }
    writeText(book, row, column, text);
}

// Writes the workbook under a name that was free: the file is created exclusively, so nothing
// of the user's is ever replaced, and a name already taken takes the next number.
QString placeWorkbook(const QByteArray &bytes, const QString &folder)
{
    const QString stem =
        QStringLiteral("Export ") + clockNow().toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    // The first try has no number, the second takes " (2)", so two exports within the same second
    // get separate files. After 999 tries the export fails.
    for (int attempt = 1; attempt < 1000; ++attempt) {
        const QString name = folder + stem
                             + (attempt == 1 ? QString() : QStringLiteral(" (%1)").arg(attempt))
                             + QStringLiteral(".xlsx");
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // NewOnly makes the open fail when the name exists. Only that case is worth another
            // number; any other cause, such as a folder that cannot be written to, is reported at
            // once.
            if (QFile::exists(name))
                continue;
            fail(file.errorString());
        }
        // The flush is part of the test because write may only fill QFile's buffer; a full disk
        // could otherwise go unnoticed here.
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            // Kept before close and remove, which can reset the error text. The incomplete file is
            // then removed so that no broken workbook is left behind.
            const QString reason = file.errorString();
            file.close();
            file.remove();
            fail(reason);
        }
        return name;
    }
    fail(QStringLiteral("No free file name in ") + folder);
}

} // namespace

void exportDatasetToExcel(QSqlQuery &query, int flags)
{
    Q_UNUSED(flags);
    // Checked before anything is created, so a query without records to read leaves no folder or
    // file.
    if (!query.isActive() || !query.isSelect())
        fail(QStringLiteral("The query holds no result."));
    const QSqlRecord fields = query.record();
    if (fields.count() > LXW_COL_MAX)
        fail(QStringLiteral("The result has more columns than a sheet holds."));

    // Used as a prefix here and in placeWorkbook, so it has to end with "/".
    const QString folder = folders::perUserDataFolder();
    if (!folders::makeFolder(folder, true))
        fail(QStringLiteral("The folder ") + folder + QStringLiteral(" could not be made."));
    // The library writes its own file and temporary files; they go into a private folder first.
    const QTemporaryDir work(folder + QStringLiteral("export-XXXXXX"));
    // The temporary folder is removed when `work` goes out of scope, also when an exception ends
    // the export.
    if (!work.isValid())
        fail(work.errorString());
    const QByteArray bookName = QFile::encodeName(work.filePath(QStringLiteral("book.xlsx")));
    // The options hold only a pointer into this array, so it has to stay alive while the library
    // uses them.
    QByteArray tmpdir = QFile::encodeName(work.path());
    lxw_workbook_options options{};
    options.tmpdir = tmpdir.data();

    TBook book;
    book.book = workbook_new_opt(bookName.constData(), &options);
    if (book.book == nullptr)
        fail(QStringLiteral("The workbook could not be made."));
    // Closes the book when an exception leaves the function. It is declared after `work` and so
    // destroyed before it: the book is closed while its folder still exists.
    std::unique_ptr<lxw_workbook, void (*)(lxw_workbook *)> owned(book.book, [](lxw_workbook *b) {
        if (b != nullptr)
            workbook_close(b);
    });
    book.sheet = workbook_add_worksheet(book.book, nullptr);
    book.dateFormat = workbook_add_format(book.book);
    book.dateTimeFormat = workbook_add_format(book.book);
    book.timeFormat = workbook_add_format(book.book);
    if (book.sheet == nullptr || book.dateFormat == nullptr || book.dateTimeFormat == nullptr
        || book.timeFormat == nullptr)
        fail(QStringLiteral("The workbook could not be made."));
    format_set_num_format(book.dateFormat, "yyyy-mm-dd");
    format_set_num_format(book.dateTimeFormat, "yyyy-mm-dd hh:mm:ss");
    format_set_num_format(book.timeFormat, "hh:mm:ss");

    const int columns = fields.count();
    // Row 0 takes the field names, so the first record goes to row 1.
    for (int column = 0; column < columns; ++column)
        writeText(book, 0, lxw_col_t(column), fields.fieldName(column));
    lxw_row_t row = 0;
    // A query that was read from starts again at its first record; one that cannot go back goes
    // on from the record it is on.
    bool more = false;
    if (query.at() == QSql::BeforeFirstRow)
        more = query.next();
    else if (query.isForwardOnly())
        more = query.isValid();
    else
        more = query.first();
    for (; more; more = query.next()) {
        // Rows count from 0 and the names take the first one, so LXW_ROW_MAX - 1 records fit. A
        // longer result fails as a whole rather than being cut short, and no workbook has been
        // placed yet.
        if (row + 1 >= LXW_ROW_MAX)
            fail(QStringLiteral("The result has more records than a sheet holds."));
        ++row;
        for (int column = 0; column < columns; ++column) {
            // The field's type goes along because the value alone does not tell a number delivered
            // as text from real text.
            writeValue(book,
                       row,
                       lxw_col_t(column),
                       query.value(column),
                       fields.field(column).metaType().id());
        }
    }
    // Selects the whole table, from the first name to the last record; `row` is still 0 when there
    // were no records. Without columns, `columns - 1` would be no valid index.
    if (columns > 0)
        worksheet_set_selection(book.sheet, 0, 0, row, lxw_col_t(columns - 1));

    // Released first because workbook_close frees the book even when it reports an error; the
    // deleter would otherwise close it a second time.
    owned.release();
    check(workbook_close(book.book));

    QFile written(QFile::decodeName(bookName));
    if (!written.open(QIODevice::ReadOnly))
        fail(written.errorString());
    const QString placed = placeWorkbook(written.readAll(), folder);
    // The workbook stays in the folder when no program opens it, and the message names it so that
    // the user can find it.
    if (!openWorkbook(QUrl::fromLocalFile(placed)))
        fail(QStringLiteral("No program opened the workbook ") + placed);
}
