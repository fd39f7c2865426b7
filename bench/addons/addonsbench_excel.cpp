// The spreadsheet plug-in reading a family sheet into the reply, from the file to the reply in
// the caller's buffer: a 3,000-row x 42-column .xlsx with shared strings, dates and formatted
// numbers, every column assigned. Goal on one core: under 400 ms. Beside it, the same family as
// .xls (converted by LibreOffice, skipped where it is not installed). The workbooks are written
// from a seeded generator before timing.
#include "plugins/spreadsheet/uMain.h"
#include "sources/QZExtPlugin.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int kRows = 3000;

/** The folder of the benchmark's workbooks, for the program's run. */
const QTemporaryDir &folder()
{
    static const QTemporaryDir dir;
    return dir;
}

/**
 * The family sheet: a header row of the field names, then rows whose columns hold in turn a
 * shared string, a date shown as "yyyymmdd", a number shown as "0.0" and one shown as "#,##0";
 * column A holds the family's number in every row.
 */
QString writeFamilyXlsx()
{
    const QString path = QDir(folder().path()).filePath(QStringLiteral("family.xlsx"));
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Family");
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "yyyymmdd");
    lxw_format *decimal = workbook_add_format(book);
    format_set_num_format(decimal, "0.0");
    lxw_format *thousands = workbook_add_format(book);
    format_set_num_format(thousands, "#,##0");
    const char *words[] = {"Anna",
                           "Bo",
                           "Cara",
                           "Dag",
                           "Breast",
                           "Ovary",
                           "Colon",
                           "Lung",
                           "Smith",
                           "Jones",
                           "M",
                           "F",
                           "Yes",
                           "No",
                           "Ice",
                           "Wales"};
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> word(0, std::size(words) - 1);
    std::uniform_int_distribution<int> day(15000, 45000);
    std::uniform_real_distribution<double> age(0, 99);
    std::uniform_int_distribution<int> number(0, 99999);
    for (int c = 0; c < QZEXT_ROW_VALUES; ++c)
        worksheet_write_string(
            sheet, 0, lxw_col_t(c), spreadsheet::fieldNames().at(c).toUtf8().constData(), nullptr);
    for (int r = 1; r <= kRows; ++r) {
        worksheet_write_string(sheet, lxw_row_t(r), 0, "F17", nullptr);
        for (int c = 1; c < QZEXT_ROW_VALUES; ++c) {
            const lxw_row_t row = lxw_row_t(r);
            const lxw_col_t column = lxw_col_t(c);
            switch (c % 4) {
            case 0:
                worksheet_write_string(sheet, row, column, words[word(random)], nullptr);
                break;
            case 1:
                worksheet_write_number(sheet, row, column, day(random), date);
                break;
            case 2:
                worksheet_write_number(
                    sheet, row, column, std::round(age(random) * 10) / 10, decimal);
                break;
            default:
                worksheet_write_number(sheet, row, column, number(random), thousands);
                break;
            }
        }
    }
    return workbook_close(book) == LXW_NO_ERROR ? path : QString();
}

/** The same family as .xls, converted by LibreOffice; empty when that cannot be done. */
QString writeFamilyXls(const QString &xlsx)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty() || xlsx.isEmpty())
        return QString();
    const QString profile = QDir(folder().path()).filePath(QStringLiteral("profile"));
    QProcess process;
    process.start(soffice,
                  {QStringLiteral("--headless"),
                   QStringLiteral("--norestore"),
                   QStringLiteral("-env:UserInstallation=file://") + profile,
                   QStringLiteral("--convert-to"),
                   QStringLiteral("xls"),
                   QStringLiteral("--outdir"),
                   folder().path(),
                   xlsx});
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished(-1);
        return QString();
    }
    const QString xls = QDir(folder().path()).filePath(QStringLiteral("family.xls"));
    return QFile::exists(xls) ? xls : QString();
}

void readIntoTheReply(benchmark::State &state, const QString &file)
{
    if (file.isEmpty()) {
        state.SkipWithError("the workbook could not be written");
        return;
    }
    spreadsheet::TExcelSettings settings;
    settings.header = true;
    QList<spreadsheet::TPair> pairs;
    for (int c = 0; c < QZEXT_ROW_VALUES; ++c)
        pairs.append({spreadsheet::columnLetters(c), spreadsheet::fieldNames().at(c)});
    const spreadsheet::TColumnMap map = spreadsheet::buildColumnMap(pairs);
    std::vector<char16_t> buffer(QZEXT_REPLY_LENGTH, 0);
    size_t units = 0;
    for (auto _ : state) {
        QString error;
        std::optional<spreadsheet::TFileBlock> block =
            spreadsheet::readFileBlock(file, map, settings, error);
        if (!block || block->rows.size() != size_t(kRows)) {
            state.SkipWithError(block ? "a row is missing" : qPrintable(error));
            return;
        }
        std::vector<spreadsheet::TFileBlock> blocks;
        blocks.push_back(std::move(*block));
        if (!spreadsheet::replyOverflow(blocks, settings, QZEXT_REPLY_LENGTH).isEmpty()) {
            state.SkipWithError("the reply does not fit");
            return;
        }
        const std::u16string reply = spreadsheet::familyReply(blocks, settings);
        std::copy(reply.begin(), reply.end(), buffer.begin());
        units = reply.size();
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["reply_units"] = double(units);
}

void BM_ExcelPlugin_Xlsx(benchmark::State &state)
{
    static const QString file = writeFamilyXlsx();
    readIntoTheReply(state, file);
}
BENCHMARK(BM_ExcelPlugin_Xlsx)->Unit(benchmark::kMillisecond);

void BM_ExcelPlugin_Xls(benchmark::State &state)
{
    static const QString file = writeFamilyXls(writeFamilyXlsx());
    readIntoTheReply(state, file);
}
BENCHMARK(BM_ExcelPlugin_Xls)->Unit(benchmark::kMillisecond);

} // namespace
