/*
 * Shows lines of text in a modal window and leaves printing and filing to the caller, who learns
 * the user's choice from the result code. FormShow copies the public fields into the controls and
 * FormClose copies the memo and check boxes back; done calls FormClose, so the fields are filled
 * before the window closes. A mouse release with Ctrl and the annotation action both collect text
 * through appendSelection, which remembers the last range it took. A separate highlighter colours
 * XML line by line, and free functions print lines or show the text of a request.
 */
#include "dataentry/forms/uMemoForm.h"

#include "foundation/forms/uFormPlacement.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uHelp.h"
#include "foundation/uPresenter.h"
#include "ui_uMemoForm.h"

#include <QAction>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace {

constexpr int kHelpResults = 179;
constexpr int kHelpText = 177;
constexpr int kInComment = 1;

QString joinedLines(const QStringList &lines)
{
    // An entry may carry line breaks of its own; the memo keeps LF only.
    return crlfToLf(lines.join(QLatin1Char('\n')));
}

void fixedPitch(QPlainTextEdit *editor)
{
    // A substitute face may not say it is fixed pitch; the hint keeps columns aligned anyway.
    QFont font = editor->font();
    font.setStyleHint(QFont::TypeWriter);
    editor->setFont(font);
}

} // namespace

// The tag rule matches the two ends of a tag apart, the opening bracket with the name and then the
// closing bracket, so the attributes between them keep their own colours.
TXmlHighlighter::TXmlHighlighter(QTextDocument *document)
    : QSyntaxHighlighter(document)
    , fTag(QStringLiteral("</?[?!]?[A-Za-z_][\\w:.-]*|/?[?]?>"))
    , fAttribute(QStringLiteral("[A-Za-z_][\\w:.-]*(?=\\s*=)"))
    , fValue(QStringLiteral("\"[^\"]*\"|'[^']*'"))
    , fEntity(QStringLiteral("&[#\\w]+;"))
{
    tagFormat.setForeground(QColor(0x00, 0x00, 0x80));
    tagFormat.setFontWeight(QFont::Bold);
    attributeFormat.setForeground(QColor(0x80, 0x00, 0x00));
    valueFormat.setForeground(QColor(0x00, 0x00, 0xFF));
    commentFormat.setForeground(QColor(0x00, 0x80, 0x00));
    commentFormat.setFontItalic(true);
    entityFormat.setForeground(QColor(0x80, 0x00, 0x80));
}

// A later setFormat replaces an earlier one on the same characters, so the passes run from weakest
// to strongest: tags, then entities, then comments.
void TXmlHighlighter::highlightBlock(const QString &text)
{
    // Inside a tag: names, attributes and values; outside: entities. Comments win over both.
    int tagStart = -1;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('<') && !text.mid(i, 4).startsWith(QLatin1String("<!--")))
            tagStart = i;
        else if (text.at(i) == QLatin1Char('>') && tagStart >= 0) {
            // Later rules win: a quoted "=" is a value, the tag's own name a tag.
            const std::pair<const QRegularExpression &, const QTextCharFormat &> rules[] = {
                {fAttribute, attributeFormat}, {fValue, valueFormat}, {fTag, tagFormat}};
            const QString tag = text.mid(tagStart, i - tagStart + 1);
            for (const auto &[rule, format] : rules) {
                auto matches = rule.globalMatch(tag);
                while (matches.hasNext()) {
                    const auto match = matches.next();
                    // Matches count from the start of the tag, so its offset in the line is added:
                    // an attribute at 3 in a tag that starts at 4 is coloured from 7.
                    setFormat(tagStart + int(match.capturedStart()), int(match.capturedLength()),
                              format);
                }
            }
            tagStart = -1;
        }
    }
    auto entities = fEntity.globalMatch(text);
    while (entities.hasNext()) {
        const auto match = entities.next();
        setFormat(int(match.capturedStart()), int(match.capturedLength()), entityFormat);
    }

    setCurrentBlockState(0);
    // A line that follows an open comment starts inside it, at 0; the first line has a previous
    // state of -1 and so looks for an opening mark.
    int start = previousBlockState() == kInComment ? 0 : int(text.indexOf(QLatin1String("<!--")));
    while (start >= 0) {
        const int end = int(text.indexOf(QLatin1String("-->"), start));
        if (end < 0) {
            setFormat(start, int(text.size()) - start, commentFormat);
            setCurrentBlockState(kInComment);
            return;
        }
        // The 3 takes in the closing mark itself: a comment opening at 1 whose closing mark is
        // found at 6 is coloured for 8 characters, and the search goes on from 9.
        setFormat(start, end + 3 - start, commentFormat);
        start = int(text.indexOf(QLatin1String("<!--"), end + 3));
    }
}

TMemoForm::TMemoForm(QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TMemoForm>())
{
    fUi->setupUi(this);
    fPage1Caption = fUi->PageControl1->tabText(0);
    for (QPlainTextEdit *editor : {fUi->Memo, fUi->Memo1, fUi->Memo2, fUi->Memo3})
        fixedPitch(editor);
    fUi->PageControl1->hide();
    // The button stands for the action: enabled with it, and clicking it runs the action.
    connect(fUi->AnnotationBtn, &QPushButton::clicked, fUi->AnnotationAction, &QAction::trigger);
    connect(fUi->AnnotationAction, &QAction::enabledChanged, fUi->AnnotationBtn,
            &QPushButton::setEnabled);
    // Mouse events for a scroll area's contents arrive at its viewport, so a filter on the memo
    // itself would not see the release.
    fUi->Memo->viewport()->installEventFilter(this);
    connect(fUi->Memo, &QPlainTextEdit::selectionChanged, this, &TMemoForm::AnnotationActionUpdate);
    // Edited text moves the ranges; a range appended before no longer names the same words.
    connect(fUi->Memo->document(), &QTextDocument::contentsChanged, this, [this] {
        fAppendedRange = {-1, -1};
    });
    connect(fUi->AnnotationAction, &QAction::triggered, this, &TMemoForm::AnnotationActionExecute);
    connect(fUi->CloseBtn, &QPushButton::clicked, this, [this] { done(mrMemoClose); });
    connect(fUi->PrinterBtn, &QPushButton::clicked, this, [this] { done(mrMemoPrint); });
    connect(fUi->NewFileBtn, &QPushButton::clicked, this, [this] { done(mrMemoNewFile); });
    connect(fUi->AppendBtn, &QPushButton::clicked, this, [this] { done(mrMemoAppend); });
    connect(fUi->AddBtn, &QPushButton::clicked, this, [this] { done(mrMemoAddEdit); });
    connect(fUi->ShowOutputBtn, &QPushButton::clicked, this, &TMemoForm::ShowOutputBtnClick);
    connect(fUi->BitBtn1, &QPushButton::clicked, this, &TMemoForm::BitBtn1Click);
    AnnotationActionUpdate();
}

TMemoForm::~TMemoForm() = default;

// The last entry ends with CR LF like the others: the entries "a" and "b" give two ended lines,
// and an empty list gives an empty text.
QString TMemoForm::linesText() const
{
    QString text;
    for (const QString &line : Lines)
        text += lfToCrlf(line) + QLatin1String("\r\n");
    return text;
}

void TMemoForm::setLinesText(const QString &text)
{
    // splitLines adds to the list it is given, as appendSelection relies on, so the old lines have
    // to go first.
    Lines.clear();
    splitLines(text, Lines);
}

QPlainTextEdit *TMemoForm::Memo() const
{
    return fUi->Memo;
}

QPlainTextEdit *TMemoForm::Memo1() const
{
    return fUi->Memo1;
}

QPlainTextEdit *TMemoForm::Memo2() const
{
    return fUi->Memo2;
}

QPlainTextEdit *TMemoForm::Memo3() const
{
    return fUi->Memo3;
}

// FormClose runs here again after done has run it. It reads the same controls, so the fields come
// out the same, and they are also filled when a presenter returns without ending the window.
int TMemoForm::showModal()
{
    FormShow();
    const int result = presenter().execModal(*this);
    FormClose();
    return result;
}

void TMemoForm::FormShow()
{
    Ui::TMemoForm &ui = *fUi;
    ui.Memo->setPlainText(joinedLines(Lines));
    for (QWidget *control : std::initializer_list<QWidget *>{ui.PrinterBtn,
                                                             ui.NewFileBtn,
                                                             ui.AppendBtn,
                                                             ui.AddBtn,
                                                             ui.StoreCB,
                                                             ui.SnapshotCB,
                                                             ui.AnnotationBtn,
                                                             ui.NoteLabel})
        control->setVisible(forResults);
    ui.AnnotationBtn->setVisible(forResults && !hideAnnotation);
    ui.NoteLabel->setVisible(forResults && !hideAnnotation);
    // A window can be shown more than once, so what an earlier showing collected must not reach
    // the next caller.
    selection.clear();
    fAppendedRange = {-1, -1};

    // The designed caption was saved in the constructor, because an earlier showing may have put
    // another on the tab.
    ui.PageControl1->setTabText(0, OutputCaption1.isEmpty() ? fPage1Caption : OutputCaption1);
    ui.PageControl1->setTabText(1, OutputCaption2);
    ui.PageControl1->setTabText(2, OutputCaption3);
    ui.PageControl1->setTabVisible(1, !OutputCaption2.isEmpty());
    ui.PageControl1->setTabVisible(2, !OutputCaption3.isEmpty());
    ui.PageControl1->setCurrentIndex(0);
    ui.ShowOutputBtn->setVisible(ShowOutput);
    AnnotationActionUpdate();
}

void TMemoForm::FormClose()
{
    // An entry that held a line break of its own comes back as separate entries, so Lines can be
    // longer after closing than before.
    setLinesText(fUi->Memo->toPlainText());
    storeResults = fUi->StoreCB->isChecked();
    storeSnapshot = fUi->SnapshotCB->isChecked();
}

void TMemoForm::appendSelection()
{
    const QTextCursor cursor = fUi->Memo->textCursor();
    if (!cursor.hasSelection())
        return;
    // Start and end are in order whichever way the user dragged, so the same words give the same
    // pair.
    const std::pair<int, int> range{cursor.selectionStart(), cursor.selectionEnd()};
    if (range == fAppendedRange)
        return;
    fAppendedRange = range;
    // The fragment gives line breaks as LF (the cursor's own text uses paragraph separators).
    splitLines(cursor.selection().toPlainText(), selection);
}

void TMemoForm::MemoMouseUp(Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::ControlModifier)
        appendSelection();
}

void TMemoForm::AnnotationActionUpdate()
{
    fUi->AnnotationAction->setEnabled(fUi->Memo->textCursor().hasSelection());
}

void TMemoForm::AnnotationActionExecute()
{
    // A region its Ctrl release appended already is not appended a second time.
    appendSelection();
    done(mrMemoAnnotation);
}

void TMemoForm::ShowOutputBtnClick()
{
    Ui::TMemoForm &ui = *fUi;
    // isVisibleTo answers for the page control as it would be with the form on screen, so the
    // toggle also works before the form is shown.
    const bool pages = !ui.PageControl1->isVisibleTo(this);
    ui.PageControl1->setVisible(pages);
    ui.Memo->setVisible(!pages);
    ui.ShowOutputBtn->setText(pages ? QStringLiteral("Show results") : QStringLiteral("Show output"));
    // The pages are loaded from the fields on each toggle, which replaces anything typed into
    // them.
    ui.Memo1->setPlainText(joinedLines(OutputLines1));
    ui.Memo2->setPlainText(joinedLines(OutputLines2));
    ui.Memo3->setPlainText(joinedLines(OutputLines3));
}

int TMemoForm::helpContext() const
{
    return forResults ? kHelpResults : kHelpText;
}

void TMemoForm::BitBtn1Click()
{
    showHelpTopic(helpContext());
}

// The buttons that end the window and reject come through here. The fields are filled first, so
// code that runs when the dialog finishes already finds them.
void TMemoForm::done(int result)
{
    FormClose();
    QDialog::done(result);
}

// QDialog's own version would end with 0, which is not one of the codes in TMemoResult.
void TMemoForm::reject()
{
    // The frame and Escape: the caller does nothing.
    done(mrMemoCancel);
}

void TMemoForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as after minimising; the window then
    // stays where the user put it.
    if (QWidget *main = mainForm(); main && main != this && !event->spontaneous()) {
        QRect frame = frameGeometry();
        frame.moveCenter(main->frameGeometry().center());
        move(frame.topLeft());
    }
}

bool TMemoForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == fUi->Memo->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // The memo finishes its selection first; the filter only looks afterwards.
        const Qt::KeyboardModifiers modifiers = static_cast<QMouseEvent *>(event)->modifiers();
        // The filter sees the release before the memo does, so the call is queued until the memo
        // has handled it. The modifiers are copied because the event is gone by then.
        QMetaObject::invokeMethod(this, [this, modifiers] { MemoMouseUp(modifiers); },
                                  Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

std::unique_ptr<QPrinter> makeResultsPrinter()
{
    auto printer = std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter(),
                                              QPrinter::HighResolution);
    printer->setPageOrientation(QPageLayout::Portrait);
    printer->setDocName(QStringLiteral("Printing results"));
    return printer;
}

void printResultLines(const QStringList &lines, QPrinter &printer, const QFont &font)
{
    QTextDocument document;
    document.setDefaultFont(font);
    document.setPlainText(joinedLines(lines));
    document.print(&printer);
}

void printResultLines(const QStringList &lines, QPrinter &printer)
{
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::TypeWriter);
    printResultLines(lines, printer, font);
}

// The form lives for this call and its result is ignored, so the button that ends it has no
// further effect. forResults stays false, which hides the results buttons.
void showTextInMemoForm(const TTextRequest &request)
{
    TMemoForm form(mainForm());
    form.setWindowTitle(request.title);
    form.hideAnnotation = true;
    form.setLinesText(request.text);
    if (request.width > 0)
        form.resize(request.width, form.height());
    form.showModal();
}
