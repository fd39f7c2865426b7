// Letters filled from templates, as the add-ons library fills one when the user picks it: a Word
// document of 40 pages with 40 bookmarks (goal: under 150 ms) and a workbook whose target sheet
// has 5,000 rows (goal: under 300 ms). Each is timed from the template on disk to the filled
// private copy written, up to the save dialog, which the benchmarks' presenter cancels (nothing
// is saved or opened). The templates are written once, from seeded generators, before the first
// timing.

#include "TDocxFixture.h"
#include "addons/uUtilities.h"
#include "foundation/uDelimitedText.h"
#include "foundation/uPresenter.h"
#include "foundation/uScopedInstance.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <random>

namespace {

constexpr int kPages = 40;
constexpr int kParagraphsPerPage = 24;
constexpr int kSheetRows = 5000;
constexpr int kSheetColumns = 8;

/** Words of a generated text, the same for every run. */
class TWords
{
public:
    explicit TWords(unsigned seed)
        : fRandom(seed)
    {}

    QByteArray sentence(int words)
    {
        static const char *const kWords[] = {
            "family", "history", "referral", "genetic", "clinic",  "patient", "relative",
            "cancer", "risk",    "testing",  "result",  "consent", "letter",  "appointment",
            "breast", "bowel",   "ovarian",  "mother",  "father",  "sister"};
        std::uniform_int_distribution<int> pick(0, int(std::size(kWords)) - 1);
        QByteArray text;
        for (int w = 0; w < words; ++w) {
            if (w > 0)
                text += ' ';
            text += kWords[pick(fRandom)];
        }
        return text;
    }

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(fRandom); }

private:
    std::mt19937 fRandom;
};

/** The body of a document of kPages pages; page k holds the bookmark of name k. */
QByteArray documentBody(const QStringList &bookmarks)
{
    TWords words(45);
    QByteArray body;
    for (int page = 0; page < kPages; ++page) {
        for (int p = 0; p < kParagraphsPerPage; ++p) {
            body += "<w:p><w:pPr><w:spacing w:after=\"120\"/></w:pPr><w:r>";
            if (words.below(3) == 0)
                body += "<w:rPr><w:b/><w:sz w:val=\"24\"/></w:rPr>";
            body += "<w:t xml:space=\"preserve\">" + words.sentence(14) + " </w:t></w:r>";
            if (p == kParagraphsPerPage / 2) {
                const QByteArray id = QByteArray::number(page);
                body += "<w:bookmarkStart w:id=\"" + id + "\" w:name=\""
                        + bookmarks.at(page).toUtf8() + "\"/><w:bookmarkEnd w:id=\"" + id + "\"/>";
            }
            body += "<w:r><w:rPr><w:i/></w:rPr><w:t>" + words.sentence(12) + "</w:t></w:r></w:p>";
        }
        body += "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
    }
    return body;
}

/** The letter data text: every field with a value, the address of three lines. */
QString letterData()
{
    QStringList values;
    for (const QString &field : addons::letterFieldNames())
        values.append(field == u"Address" ? delimitedText({QStringLiteral("1 High Street"),
                                                           QStringLiteral("Chapel Allerton"),
                                                           QStringLiteral("Leeds")},
                                                          QLatin1Char('|'))
                                          : field + QStringLiteral(" value, with a comma"));
    return delimitedText(values, QChar(0x00AC));
}

void writeWorkbook(const QString &path)
{
    TWords words(46);
    lxw_workbook *book = workbook_new(path.toUtf8().constData());
    lxw_worksheet *letter = workbook_add_worksheet(book, "Letter");
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    for (int row = 0; row < kSheetRows; ++row) {
        for (int column = 0; column < kSheetColumns; ++column) {
            if (column == 0)
                worksheet_write_number(letter, lxw_row_t(row), 0, row + 1, nullptr);
            else if (column == kSheetColumns - 1)
                worksheet_write_formula_num(
                    letter, lxw_row_t(row), lxw_col_t(column), "=A1*2", nullptr, 2);
            else
                worksheet_write_string(letter,
                                       lxw_row_t(row),
                                       lxw_col_t(column),
                                       words.sentence(3).constData(),
                                       column == 1 ? bold : nullptr);
        }
    }
    // The fields' cells spread over the sheet: existing cells with a style, cells past each
    // row's last column, a formula, and rows past the last.
    lxw_worksheet *items = workbook_add_worksheet(book, "CellItems");
    worksheet_write_string(items, 0, 1, "Letter", nullptr);
    const QStringList &fields = addons::letterFieldNames();
    for (int i = 0; i < fields.size(); ++i) {
        const lxw_row_t row = lxw_row_t(2 + i);
        const int column = i % 3 == 0 ? 2 : i % 3 == 1 ? kSheetColumns + 2 : kSheetColumns;
        const int from = 1 + i * (kSheetRows + 2000) / int(fields.size());
        worksheet_write_string(items, row, 0, fields.at(i).toUtf8().constData(), nullptr);
        worksheet_write_number(items, row, 1, column, nullptr);
        worksheet_write_number(items, row, 2, from, nullptr);
        worksheet_write_number(items, row, 3, from + 2, nullptr);
    }
    workbook_close(book);
}

/** A letters folder holding one template, written once. */
struct TLettersFolder
{
    QTemporaryDir folder;
    addons::TLetters letters;

    QString path() const { return folder.path() + u'/'; }
};

TLettersFolder &wordFolder()
{
    static TLettersFolder made;
    static const bool written = [] {
        QStringList bookmarks;
        for (const QString &field : addons::letterFieldNames())
            bookmarks << field << field + u'1';
        return writePackage(made.folder.filePath(QStringLiteral("Referral.docx")),
                            docxParts(documentBody(bookmarks)));
    }();
    Q_UNUSED(written);
    return made;
}

TLettersFolder &excelFolder()
{
    static TLettersFolder made;
    static const bool written = [] {
        writeWorkbook(made.folder.filePath(QStringLiteral("Referral.xlsx")));
        return true;
    }();
    Q_UNUSED(written);
    return made;
}

/** Cancels the save dialog, and counts the messages: a letter told as failed is no timing. */
class TCancellingPresenter final : public TPresenter
{
public:
    int showMessage(const TMessageRequest &) override
    {
        ++messages;
        return mrOk;
    }
    std::optional<QString> input(const TInputRequest &) override { return std::nullopt; }
    QString chooseFile(const TFileRequest &) override
    {
        ++dialogs;
        return {};
    }
    void showText(const TTextRequest &) override {}
    int execModal(QDialog &) override { return mrCancel; }

    int messages = 0;
    int dialogs = 0;
};

void fillOnlyTemplate(benchmark::State &state, TLettersFolder &folder)
{
    if (folder.letters.getLetterMenuItems(folder.path()) != u"Referral;0;") {
        state.SkipWithError("the template was not written");
        return;
    }
    const QString data = letterData();
    TCancellingPresenter answers;
    const TScopedInstance<TPresenter> inPlace(answers);
    for (auto _ : state)
        folder.letters.fillLetterByKind(1000, data);
    if (answers.messages > 0 || answers.dialogs != int(state.iterations()))
        state.SkipWithError("the letter was not filled");
}

void BM_FillWordLetterOf40PagesAnd40Bookmarks(benchmark::State &state)
{
    fillOnlyTemplate(state, wordFolder());
}
BENCHMARK(BM_FillWordLetterOf40PagesAnd40Bookmarks)->Unit(benchmark::kMillisecond);

void BM_FillExcelLetterOf5000Rows(benchmark::State &state)
{
    fillOnlyTemplate(state, excelFolder());
}
BENCHMARK(BM_FillExcelLetterOf5000Rows)->Unit(benchmark::kMillisecond);

} // namespace
