#pragma once

#include <QDialog>
#include <QRegularExpression>
#include <QStringList>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <memory>
#include <utility>

class QAction;
class QFont;
class QPlainTextEdit;
class QPrinter;
class QTextDocument;
struct TTextRequest;

namespace Ui {
class TMemoForm;
}

/**
 * A small XML styler a caller attaches to a page's editor (`Memo1`, `Memo2`): tags, attribute
 * names, attribute values, comments and entities each get their colour. It styles line by line,
 * carrying only an open comment over to the next line, which is all a web service's request and
 * reply need.
 */
class TXmlHighlighter final : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit TXmlHighlighter(QTextDocument *document);

    /** The formats, so tests can tell a tag from a value. */
    QTextCharFormat tagFormat, attributeFormat, valueFormat, commentFormat, entityFormat;

protected:
    void highlightBlock(const QString &text) override;

private:
    QRegularExpression fTag, fAttribute, fValue, fEntity;
};

/**
 * The one window that shows text results. The caller fills the fields, shows it with
 * `showModal`, reads `Lines`, `storeResults`, `storeSnapshot` and `selection` and carries out
 * the action the modal result names:
 *   1 "Close", 2 the window's frame, -1 "&Print...", -2 "&New file", -3 "&Append to file",
 *   -4 "Add&&&Edit file", -5 "&Make annotation...".
 * The window itself never prints or writes anything.
 */
class TMemoForm : public QDialog
{
    Q_OBJECT
public:
    enum TMemoResult {
        mrMemoClose = 1,
        mrMemoCancel = 2,
        mrMemoPrint = -1,
        mrMemoNewFile = -2,
        mrMemoAppend = -3,
        mrMemoAddEdit = -4,
        mrMemoAnnotation = -5,
    };

    explicit TMemoForm(QWidget *parent = nullptr);
    ~TMemoForm() override;

    /**
     * The main text, one entry a line. It is shown when the window opens and replaced by the
     * memo's (possibly edited) text when it closes. An entry may hold line breaks of its own
     * (CR LF or LF); the memo shows them as lines.
     */
    QStringList Lines;
    /** The texts of the three output pages; edits there are not returned. */
    QStringList OutputLines1, OutputLines2, OutputLines3;
    /** Page captions: an empty one hides pages 2 and 3; page 1 then keeps its own caption. */
    QString OutputCaption1, OutputCaption2, OutputCaption3;
    /** Results mode: printing, the results file, storing and the annotation. */
    bool forResults = false;
    /** Set at closing from "&Store result" and "Store snapshot". */
    bool storeResults = false;
    bool storeSnapshot = false;
    /** The text chosen for an annotation, one entry a line. */
    QStringList selection;
    /** Hides the annotation button and its note even in results mode. */
    bool hideAnnotation = false;
    /** Shows the "Show output" button. */
    bool ShowOutput = false;
    /** Kept for callers; the window does not act on them. */
    bool hideNew = false, hideAppend = false, hideEdit = false, hideStore = false;

    /** `Lines` as one text with CR LF after each line, as the results file takes it. */
    QString linesText() const;
    /** Replaces `Lines` by the lines of a text (CR LF or LF between them). */
    void setLinesText(const QString &text);

    /**
     * Shows the window modally through the presenter: the fields are applied, and when it has
     * closed `Lines`, `storeResults` and `storeSnapshot` hold what the user left. Returns the
     * modal result.
     */
    int showModal();

    /** The main memo and the three page editors (a caller attaches a styler to these). */
    QPlainTextEdit *Memo() const;
    QPlainTextEdit *Memo1() const;
    QPlainTextEdit *Memo2() const;
    QPlainTextEdit *Memo3() const;

    /** Applies the fields to the controls; `selection` is emptied. */
    void FormShow();
    /** Takes the memo's text into `Lines` and the check boxes into the two flags. */
    void FormClose();
    /**
     * The mouse was released on the main memo: with Ctrl held the current selection is added to
     * `selection` on a new line.
     */
    void MemoMouseUp(Qt::KeyboardModifiers modifiers);
    /** "&Make annotation..." is enabled only while the main memo has a selection. */
    void AnnotationActionUpdate();
    /** The current selection is added to `selection` (once) and the window ends with -5. */
    void AnnotationActionExecute();
    /** Toggles between the main memo and the output pages, loading the pages. */
    void ShowOutputBtnClick();
    void BitBtn1Click();
    /** The help context of the window as it is: results mode has its own. */
    int helpContext() const;

    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /** Appends the main memo's selection to `selection`, unless it was appended already. */
    void appendSelection();

    std::unique_ptr<Ui::TMemoForm> fUi;
    QString fPage1Caption;
    /** The range of the memo's text the last Ctrl release appended; appended once only. */
    std::pair<int, int> fAppendedRange{-1, -1};
};

/**
 * Prints the lines as plain text in the font (the memo's), page by page, on the printer given.
 * The caller makes the printer for the job (`makeResultsPrinter`); the shared printer is left
 * alone.
 */
void printResultLines(const QStringList &lines, QPrinter &printer, const QFont &font);
/** The same in a fixed-pitch font. */
void printResultLines(const QStringList &lines, QPrinter &printer);
/**
 * A printer for one results job: the default printer, portrait, "Printing results". Without a
 * printer queue it prints to a PDF file, which the caller names.
 */
std::unique_ptr<QPrinter> makeResultsPrinter();

/**
 * Shows a read-only text in the text-results window (not results, annotation hidden) through
 * the presenter; the hook the library puts under the widget presenter's `showText`.
 */
void showTextInMemoForm(const TTextRequest &request);
