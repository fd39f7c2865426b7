// Code files: a 70,000-row file opened (".xlsx" goal under 2 s, ".csv" under 1 s), one
// keystroke of the code search over it (under 50 ms), and codes filled for 5,000 diseases of
// the pedigree database (under 1 s on SQLite).

#include "TReferenceBench.h"
#include "admin/forms/uDBDiseasesEditForm.h"
#include "admin/forms/uDiseaseCodeForms.h"
#include "admin/uDiseaseCodes.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uPresenter.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <optional>

namespace {

// Row counts of the code file and of the stored diseases. Their quotient, 70000 / 5000 = 14, is
// the step at which diseases pick names from the file, so kDiseases must not exceed kCodeRows or
// the step becomes 0 and all diseases get the name of row 0.
constexpr int kCodeRows = 70000;
constexpr int kDiseases = 5000;

/** The name of the code file's row: a few words drawn from a seeded generator. */
QString diseaseName(int row)
{
    static const char *const kWords[] = {"syndrome",
                                         "disease",
                                         "cancer",
                                         "fibrosis",
                                         "dystrophy",
                                         "ataxia",
                                         "neoplasm",
                                         "deficiency",
                                         "type",
                                         "familial",
                                         "hereditary",
                                         "congenital",
                                         "of",
                                         "the",
                                         "breast"};
    // The seed depends on the row alone, so a row gets the same name whatever the order of calls.
    // The .csv, the .xlsx and the stored diseases agree on names only because of this.
    QRandomGenerator random(quint32(20261214 + row));
    QStringList words;
    // Two to five words, as bounded(4) gives 0 to 3.
    const int count = 2 + int(random.bounded(4));
    for (int i = 0; i < count; ++i)
        words << QString::fromLatin1(kWords[random.bounded(int(std::size(kWords)))]);
    // The row number at the end keeps names distinct even when two rows draw the same words.
    return words.join(QLatin1Char(' ')) + QLatin1Char(' ') + QString::number(row);
}

// The row padded with zeros to six digits after a "C": row 42 gives "C000042". Codes keep one
// width up to row 999999.
QString codeOf(int row)
{
    return QStringLiteral("C%1").arg(row, 6, 10, QLatin1Char('0'));
}

/** A 70,000-row code file in the temporary folder, written once. */
QString csvCodeFile()
{
    static QTemporaryDir dir;
    static QString path;
    // A filled path marks the file as made, so later calls return at once. The static folder keeps
    // the file on disk until the program ends.
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("codes.csv"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        // No field is quoted, which holds only while the generated names and codes contain no
        // comma, quote or line break.
        QByteArray text = "Code,Title,Chapter\n";
        for (int row = 0; row < kCodeRows; ++row)
            text += (codeOf(row) + QLatin1Char(',') + diseaseName(row) + QStringLiteral(",7\n"))
                        .toUtf8();
        file.write(text);
    }
    return path;
}

/** The same rows as a workbook, its codes on the second of two sheets, written once. */
QString xlsxCodeFile()
{
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        const QString file = dir.filePath(QStringLiteral("codes.xlsx"));
        lxw_workbook *book = workbook_new(file.toUtf8().constData());
        // The first sheet is a decoy: a reader has to go by the chosen sheet, not take the first
        // one.
        worksheet_write_string(workbook_add_worksheet(book, "Notes"), 0, 0, "Codes", nullptr);
        lxw_worksheet *sheet = workbook_add_worksheet(book, "Codes");
        worksheet_write_string(sheet, 0, 0, "Code", nullptr);
        worksheet_write_string(sheet, 0, 1, "Title", nullptr);
        worksheet_write_string(sheet, 0, 2, "Chapter", nullptr);
        for (int row = 0; row < kCodeRows; ++row) {
            // Data starts one row down, under the header: code row 0 lands in sheet row 1.
            worksheet_write_string(sheet, row + 1, 0, codeOf(row).toUtf8().constData(), nullptr);
            worksheet_write_string(
                sheet, row + 1, 1, diseaseName(row).toUtf8().constData(), nullptr);
            worksheet_write_number(sheet, row + 1, 2, 7, nullptr);
        }
        // libxlsxwriter writes the workbook to disk on closing, so the path is kept only after a
        // successful close. On failure it stays empty and the next call tries again.
        if (workbook_close(book) == LXW_NO_ERROR)
            path = file;
    }
    return path;
}

// Scripted replies in place of a user's choices when a code file is opened. The path is captured
// by value, so the callbacks stay valid after this function returns.
diseasecodes::TCodeFileQuestions answers(const QString &path)
{
    diseasecodes::TCodeFileQuestions questions;
    questions.chooseFile = [path] { return path; };
    // Picks the sheet by its name: for "Notes", "Codes" the answer is 1. A list without "Codes"
    // gives -1.
    questions.chooseWorksheet = [](const QStringList &names) {
        return int(names.indexOf(QStringLiteral("Codes")));
    };
    questions.chooseColumns = [](const QStringList &, QString &code, QString &name) {
        code = QStringLiteral("Code");
        name = QStringLiteral("Title");
        return true;
    };
    return questions;
}

/** Answers the editor's questions: the file, its columns, and No to every message. */
class TBenchPresenter final : public TPresenter
{
public:
    QString file;
    int showMessage(const TMessageRequest &) override { return mrNo; }
    std::optional<QString> input(const TInputRequest &) override { return std::nullopt; }
    QString chooseFile(const TFileRequest &) override { return file; }
    void showText(const TTextRequest &) override {}
    int execModal(QDialog &dialog) override
    {
        // The column dialog is answered as a user would: both labels get a header of the generated
        // file, then the form's own OK handler runs and its result is passed on. The label names
        // and header texts must match the form and the file.
        if (auto *columns = dynamic_cast<TSelectCodeFieldsForm *>(&dialog)) {
            dialog.findChild<QLabel *>(QStringLiteral("CodeFieldLabel"))
                ->setText(QStringLiteral("Code"));
            dialog.findChild<QLabel *>(QStringLiteral("NameFieldLabel"))
                ->setText(QStringLiteral("Title"));
            columns->OKBtnClick();
            return columns->result();
        }
        // A string list dialog is accepted with whatever it has selected; every other dialog is
        // cancelled.
        if (dynamic_cast<TSelectStringListForm *>(&dialog))
            return mrOk;
        return mrCancel;
    }
};

} // namespace

static void BM_OpenCodeFile(benchmark::State &state)
{
    // The file is generated here, before the loop, so writing it is not timed.
    const QString path = state.range(0) ? xlsxCodeFile() : csvCodeFile();
    state.SetLabel(state.range(0) ? ".xlsx" : ".csv");
    for (auto _ : state) {
        // A fresh object for each pass, so that no pass can reuse rows loaded by the one before.
        diseasecodes::TCodeFile file;
        if (!diseasecodes::openCodeFile(file, answers(path))) {
            state.SkipWithError("the code file did not open");
            return;
        }
        benchmark::DoNotOptimize(file.rowCount());
    }
}
// 0: ".csv", 1: ".xlsx".
BENCHMARK(BM_OpenCodeFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

static void BM_CodeSearchKeystroke(benchmark::State &state)
{
    diseasecodes::TCodeFile file;
    if (!diseasecodes::openCodeFile(file, answers(csvCodeFile()))) {
        state.SkipWithError("the code file did not open");
        return;
    }
    // Declared after the file it searches, so it is destroyed first.
    TSearchDiseaseCodeForm search(file);
    search.FormShow();
    auto *box = search.findChild<QLineEdit *>(QStringLiteral("SearchEdit"));
    // Each keystroke of a typed word, from the third character on, filters the whole file.
    const QStringList typed = {QStringLiteral("fib"),
                               QStringLiteral("fibr"),
                               QStringLiteral("ataxia 1"),
                               QStringLiteral("syn")};
    int next = 0;
    for (auto _ : state) {
        // The texts are taken in turn and start over after the fourth, so successive passes search
        // for different text and the reported time is an average over short and longer matches.
        box->setText(typed[next++ % typed.size()]);
        search.SearchEditChange();
    }
}
BENCHMARK(BM_CodeSearchKeystroke)->Unit(benchmark::kMillisecond);

static void BM_FillCodesForDiseases(benchmark::State &state)
{
    TPedigreeDataModule *module = refbench::dataModule();
    TDataConnection &connection = module->PedigreeDBConnection;
    QSqlDatabase db = connection.database();
    {
        // Diseases named as rows spread over the code file, none coded.
        QSqlQuery query(db);
        // IDs from 100000 up belong to this benchmark. Clearing them first lets the function run
        // again on the same database without duplicate IDs. The delete precedes the transaction,
        // so a later rollback does not undo it.
        query.exec(QStringLiteral("DELETE FROM Manifestations WHERE ManifestationID >= 100000"));
        // One transaction for all the inserts spares a commit per row, and a failed insert leaves
        // none of them behind.
        db.transaction();
        query.prepare(QStringLiteral("INSERT INTO Manifestations (ManifestationID, Name) "
                                     "VALUES (?, ?)"));
        for (int i = 0; i < kDiseases; ++i) {
            query.addBindValue(100000 + i);
            // Disease 3 takes the name of row 3 * 14 = 42, and the last one, 4999, that of row
            // 69986, still inside the file. The names are stored in upper case while the file has
            // them in lower case, so a match has to ignore case.
            query.addBindValue(diseaseName(i * (kCodeRows / kDiseases)).toUpper());
            if (!query.exec()) {
                db.rollback();
                state.SkipWithError("the diseases could not be stored");
                return;
            }
        }
        db.commit();
    }
    TBenchPresenter answers;
    answers.file = csvCodeFile();
    // Must be in place before addCodes runs, since the questions it raises are answered by this
    // presenter.
    TScopedInstance<TPresenter> presenterInPlace(answers);
    QSqlQuery clear(db);
    TDBDiseasesEditForm form(nullptr, &connection);
    form.FormShow();
    // The file is opened by a first run; the runs timed reuse it, as the same kind does.
    form.addCodes(TDBDiseasesEditForm::CodeKinds::ICD10CodeKind);
    for (auto _ : state) {
        // Each pass has to start from uncoded diseases, or it would find the codes of the pass
        // before. Clearing them and showing the form again stay outside the measured time.
        state.PauseTiming();
        // There is no WHERE, so the ICD10 codes of every manifestation in the database are
        // cleared, not just those added above.
        clear.exec(QStringLiteral("UPDATE Manifestations SET ICD10_Code=NULL"));
        form.FormShow();
        form.currentCodeKind = TDBDiseasesEditForm::CodeKinds::ICD10CodeKind;
        state.ResumeTiming();
        form.addCodes(TDBDiseasesEditForm::CodeKinds::ICD10CodeKind);
    }
    // Since each pass clears the codes first, this counts what the last pass left, over the whole
    // table. A low "coded" figure means a fast time was reached by matching little.
    QSqlQuery count(db);
    count.exec(QStringLiteral("SELECT COUNT(*) FROM Manifestations WHERE ICD10_Code IS NOT NULL"));
    state.counters["coded"] = count.next() ? count.value(0).toInt() : 0;
}
// The number of passes is fixed at three, instead of being chosen by the library from the time
// measured.
BENCHMARK(BM_FillCodesForDiseases)->Unit(benchmark::kMillisecond)->Iterations(3);
