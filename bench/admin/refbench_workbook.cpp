// Opening a code file of 70,000 rows and four columns (code, name and two more), as the code
// dialogs and the external lists read one: ".xlsx" (goal: under 2 s) and ".csv" (under 1 s).
// The files are written once, before the first timing.

#include "foundation/uWorkbookReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

namespace {

constexpr int kCodeRows = 70000;

QString codeAt(int row)
{
    return QStringLiteral("Q%1.%2").arg(row / 10 % 100, 2, 10, QLatin1Char('0')).arg(row % 10);
}

QString nameAt(int row)
{
    return QStringLiteral("Synthetic disorder number %1, type %2").arg(row).arg(row % 7);
}

void writeCodeFiles(const QTemporaryDir &dir)
{
    lxw_workbook *book =
        workbook_new(dir.filePath(QStringLiteral("codes.xlsx")).toUtf8().constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Codes");
    QFile csv(dir.filePath(QStringLiteral("codes.csv")));
    csv.open(QIODevice::WriteOnly);
    const char *header[] = {"Code", "Name", "Chapter", "Valid"};
    for (int c = 0; c < 4; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), header[c], nullptr);
    csv.write("Code,Name,Chapter,Valid\r\n");
    for (int row = 1; row <= kCodeRows; ++row) {
        const QByteArray code = codeAt(row).toUtf8();
        const QByteArray name = nameAt(row).toUtf8();
        worksheet_write_string(sheet, lxw_row_t(row), 0, code.constData(), nullptr);
        worksheet_write_string(sheet, lxw_row_t(row), 1, name.constData(), nullptr);
        worksheet_write_number(sheet, lxw_row_t(row), 2, row % 22 + 1, nullptr);
        worksheet_write_boolean(sheet, lxw_row_t(row), 3, row % 3 != 0, nullptr);
        csv.write(code + ",\"" + name + "\"," + QByteArray::number(row % 22 + 1)
                  + (row % 3 != 0 ? ",TRUE\r\n" : ",FALSE\r\n"));
    }
    workbook_close(book);
}

/** The folder of the two code files, written on first use. */
const QTemporaryDir &codeFiles()
{
    static const QTemporaryDir folder;
    static const bool written = (writeCodeFiles(folder), true);
    (void)written;
    return folder;
}

void openCodeFile(benchmark::State &state, const char *fileName)
{
    const QString path = codeFiles().filePath(QString::fromLatin1(fileName));
    for (auto _ : state) {
        QString error;
        const std::optional<workbook::TWorkbook> book = workbook::readWorkbook(path, {}, error);
        if (!book || book->sheets.first().rows.size() != kCodeRows) {
            state.SkipWithError(error.toUtf8().constData());
            break;
        }
        benchmark::DoNotOptimize(book->sheets.first().rows.constData());
    }
}

void BM_OpenCodeFileXlsx(benchmark::State &state)
{
    openCodeFile(state, "codes.xlsx");
}
BENCHMARK(BM_OpenCodeFileXlsx)->Unit(benchmark::kMillisecond);

void BM_OpenCodeFileCsv(benchmark::State &state)
{
    openCodeFile(state, "codes.csv");
}
BENCHMARK(BM_OpenCodeFileCsv)->Unit(benchmark::kMillisecond);

} // namespace
