/*
 * Edits one annotation, held as RTF bytes in fAnnotationStream, in a modal dialog. showEditor
 * loads the bytes through FormShow, and the ways of closing meet in closeForm, where askToSave may
 * write the document back and picks the result the caller gets. Format changes go from the tool
 * bar through setCurrText to the text, and syncToolBar carries the state of the text back to the
 * buttons. FUpdating is shared by both directions and stops one from setting off the other. The
 * text area converts RTF for the clipboard itself but hands dropped files to the form.
 */
#include "model/forms/uAnnotationForm.h"

#include "foundation/uAttributes.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "model/uRtfReader.h"
#include "model/uRtfWriter.h"
#include "ui_uAnnotationForm.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <QToolBar>
#include <QUrl>

#include <array>

namespace {

constexpr int kHelpContext = 120;
constexpr int kTextMargin = 6;
const QString kSavingTitle = QStringLiteral("Saving annotation");

// Alignment tags of the alignment buttons, in the numbering the settings and older documents use.
constexpr int kAlignLeft = 0;
constexpr int kAlignRight = 1;
constexpr int kAlignCenter = 2;

// AlignAbsolute keeps left and right from being mirrored in right-to-left paragraphs. An unknown
// tag gives left alignment.
Qt::Alignment alignmentForTag(int tag)
{
    switch (tag) {
    case kAlignRight:
        return Qt::AlignRight | Qt::AlignAbsolute;
    case kAlignCenter:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft | Qt::AlignAbsolute;
    }
}

int tagForAlignment(Qt::Alignment alignment)
{
    // The mask also lets the AlignAbsolute bit through, so the tests below look at single bits:
    // AlignRight with AlignAbsolute still gives kAlignRight.
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignRight)
        return kAlignRight;
    if (horizontal & Qt::AlignHCenter)
        return kAlignCenter;
    // Justified text has no button; -1 matches none of the tags, so syncToolBar leaves all three
    // up.
    if (horizontal & Qt::AlignJustify)
        return -1;
    return kAlignLeft;
}

// The point size a format shows: its own, else that of the font it inherits.
int pointSizeOf(const QTextCharFormat &format, const QFont &inherited)
{
    const QFont font = format.font().resolve(inherited);
    double points = font.pointSizeF();
    // A font set in pixels reports no point size, so its pixels are converted at 96 to the inch:
    // 16 pixels give 16 * 72 / 96 = 12 points. A font with neither size counts as 8.
    if (points <= 0 && font.pixelSize() > 0)
        points = font.pixelSize() * 72.0 / 96.0;
    return points > 0 ? roundHalfEven(points) : 8;
}

/** Bold, italic and underline as their buttons show them. */
struct TStyleButtons
{
    // The fields start true because styleButtons combines them with "and" over the fragments: one
    // fragment without the style turns its field off for good.
    bool bold = true;
    bool italic = true;
    bool underline = true;
};

/**
 * A style's button is down when all the selected text has the style: pressing it then clears the
 * style from the whole selection, and pressing it up sets the style on the whole selection,
 * whichever character the caret stands by. Without a selection (or with one of paragraph marks
 * only), the typing format's styles.
 */
TStyleButtons
styleButtons(const QTextCursor &cursor, const QTextCharFormat &typing, const QFont &inherited)
{
    TStyleButtons down;
    // Stays false when the selection holds no text fragment; without it the true defaults would
    // show all three styles as set.
    bool seen = false;
    if (cursor.hasSelection()) {
        const int start = cursor.selectionStart();
        const int end = cursor.selectionEnd();
        const QTextDocument *document = cursor.document();
        // The end is exclusive: a selection that stops at the very start of a paragraph leaves
        // that paragraph out.
        for (QTextBlock block = document->findBlock(start);
             block.isValid() && block.position() < end;
             block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                // Both ranges are half open. A fragment at 5 with length 4 ends at 9, so a
                // selection from 9 to 12 skips it, while one from 8 to 12 counts it.
                if (fragment.position() >= end || fragment.position() + fragment.length() <= start)
                    continue;
                // A fragment's format names only what was set on it; resolve fills the rest from
                // the document's default font.
                const QFont font = fragment.charFormat().font().resolve(inherited);
                down.bold = down.bold && font.bold();
                down.italic = down.italic && font.italic();
                down.underline = down.underline && font.underline();
                seen = true;
            }
        }
    }
    if (!seen) {
        const QFont font = typing.font().resolve(inherited);
        down = {font.bold(), font.italic(), font.underline()};
    }
    return down;
}

QString familyOf(const QTextCharFormat &format, const QFont &inherited)
{
    // The family written in the format wins, whether or not such a font is installed; the resolved
    // font answers only when the format names none.
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    return format.font().resolve(inherited).family();
}

// The tool bar's pictures, drawn here so that the bar fits the form without an icon theme.
enum class TPicture {
    Cut,
    Copy,
    Paste,
    Undo,
    Colour,
    Bold,
    Italic,
    Underline,
    Left,
    Center,
    Right,
    Bullets,
    SelectAll,
    Help
};

QIcon paintedIcon(TPicture picture)
{
    constexpr int side = 20;
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = toQColor(clMaroon);
    painter.setPen(QPen(ink, 1.5));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    font.setBold(true);
    // Captures the font by reference, so a case can change its family, slant or underline first
    // and the letter is then drawn with that change.
    auto letter = [&](const QString &text) {
        painter.setFont(font);
        painter.drawText(QRect(0, 0, side, side - 2), Qt::AlignCenter, text);
    };
    // Each pair holds the left and right end of one text line; the four lines lie at heights 4.5,
    // 8.5, 12.5 and 16.5.
    auto lines = [&](const std::array<std::pair<int, int>, 4> &spans) {
        for (int i = 0; i < 4; ++i)
            painter.drawLine(QPointF(spans[i].first, 4.5 + 4 * i),
                             QPointF(spans[i].second, 4.5 + 4 * i));
    };
    switch (picture) {
    case TPicture::Cut:
        painter.drawEllipse(QRectF(3, 12, 5, 5));
        painter.drawEllipse(QRectF(12, 12, 5, 5));
        painter.drawLine(QPointF(7, 12), QPointF(14, 2));
        painter.drawLine(QPointF(13, 12), QPointF(6, 2));
        break;
    case TPicture::Copy:
        painter.drawRect(QRectF(3.5, 3.5, 9, 11));
        // The white fill makes the second sheet hide the part of the first that lies behind it.
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(7.5, 6.5, 9, 11));
        break;
    case TPicture::Paste:
        painter.drawRoundedRect(QRectF(3.5, 4.5, 13, 13), 1.5, 1.5);
        painter.setBrush(ink);
        painter.drawRect(QRectF(7, 2.5, 6, 3.5));
        painter.drawLine(QPointF(6.5, 10), QPointF(13.5, 10));
        painter.drawLine(QPointF(6.5, 13.5), QPointF(13.5, 13.5));
        break;
    case TPicture::Undo: {
        QPainterPath path(QPointF(16, 15));
        path.cubicTo(QPointF(16, 6), QPointF(8, 5), QPointF(5, 9));
        painter.drawPath(path);
        painter.setBrush(ink);
        painter.drawPolygon(QPolygonF({QPointF(2.5, 6), QPointF(8, 11), QPointF(3, 12.5)}));
        break;
    }
    case TPicture::Colour:
        font.setPixelSize(13);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, side, 15), Qt::AlignCenter, QStringLiteral("A"));
        painter.fillRect(QRectF(3, 15, 14, 3.5), QColor(220, 0, 0));
        break;
    case TPicture::Bold:
        letter(QStringLiteral("B"));
        break;
    case TPicture::Italic:
        font.setFamily(QStringLiteral("DejaVu Serif"));
        font.setItalic(true);
        letter(QStringLiteral("I"));
        break;
    case TPicture::Underline:
        font.setUnderline(true);
        letter(QStringLiteral("U"));
        break;
    case TPicture::Left:
        lines({{{3, 17}, {3, 12}, {3, 17}, {3, 10}}});
        break;
    case TPicture::Center:
        lines({{{3, 17}, {6, 14}, {3, 17}, {7, 13}}});
        break;
    case TPicture::Right:
        lines({{{3, 17}, {8, 17}, {3, 17}, {10, 17}}});
        break;
    case TPicture::Bullets:
        painter.setBrush(ink);
        for (const int y : {5, 10, 15}) {
            painter.drawEllipse(QPointF(4, y), 1.5, 1.5);
            painter.drawLine(QPointF(8, y), QPointF(17, y));
        }
        break;
    case TPicture::SelectAll:
        painter.setPen(QPen(ink, 1, Qt::DashLine));
        painter.drawRect(QRectF(2.5, 2.5, 15, 15));
        painter.setPen(QPen(ink, 1.5));
        painter.drawLine(QPointF(6, 7.5), QPointF(14, 7.5));
        painter.drawLine(QPointF(6, 12.5), QPointF(14, 12.5));
        break;
    case TPicture::Help:
        letter(QStringLiteral("?"));
        break;
    }
    // The painter must let go of the pixmap before the icon takes it.
    painter.end();
    return QIcon(pixmap);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// The text area

TAnnotationRichEdit::TAnnotationRichEdit(QWidget *parent)
    : QTextEdit(parent)
{
    // Switches off QTextEdit's own rich text pasting; the overrides below decide what comes in,
    // which is RTF or plain text.
    setAcceptRichText(false);
}

const QStringList &TAnnotationRichEdit::rtfMimeTypes()
{
    // The order matters: pasting takes the first type the source offers, and copying writes under
    // the first of the list.
    static const QStringList types{QStringLiteral("text/rtf"),
                                   QStringLiteral("application/rtf"),
                                   QStringLiteral("text/richtext")};
    return types;
}

// Answers all or nothing: two local files together with one web link give an empty list, and the
// callers then treat the drag as one without files.
QStringList droppedFilePaths(const QMimeData *source)
{
    QStringList paths;
    if (!source || !source->hasUrls())
        return paths;
    for (const QUrl &url : source->urls()) {
        if (!url.isLocalFile())
            return {};
        paths << url.toLocalFile();
    }
    return paths;
}

namespace {

// Takes a drag of files unless the document is read only; false when the drag carries no files.
bool answerFileDrag(QDropEvent *event, bool readOnly)
{
    if (droppedFilePaths(event->mimeData()).isEmpty())
        return false;
    if (readOnly)
        event->ignore();
    else
        event->acceptProposedAction();
    return true;
}

} // namespace

// Must agree with insertFromMimeData: what is accepted here is what that method can insert.
bool TAnnotationRichEdit::canInsertFromMimeData(const QMimeData *source) const
{
    if (!source)
        return false;
    for (const QString &type : rtfMimeTypes())
        if (source->hasFormat(type))
            return true;
    return source->hasText();
}

void TAnnotationRichEdit::insertFromMimeData(const QMimeData *source)
{
    if (!source || isReadOnly())
        return;
    for (const QString &type : rtfMimeTypes()) {
        if (!source->hasFormat(type))
            continue;
        // The RTF is read into a document of its own and enters the annotation as a fragment, so
        // only the selection or the caret's place is changed. The shared default font makes text
        // without a font of its own look the same in both.
        QTextDocument pasted;
        pasted.setDefaultFont(document()->defaultFont());
        readRtf(source->data(type), pasted);
        // textCursor() returns a copy, but edits through it reach the editor's document, and the
        // editor's own caret moves along.
        textCursor().insertFragment(QTextDocumentFragment(&pasted));
        ensureCursorVisible();
        return;
    }
    // Plain text only: an HTML copy may name images and other resources that would be loaded.
    if (source->hasText()) {
        textCursor().insertText(source->text());
        ensureCursorVisible();
    }
}

// Serves copy, cut and dragging out of the text. The caller takes ownership of the returned
// object, which is empty but never null when nothing is selected.
QMimeData *TAnnotationRichEdit::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    auto *data = new QMimeData;
    if (!cursor.hasSelection())
        return data;
    QTextDocument selected;
    selected.setDefaultFont(document()->defaultFont());
    // The selection goes through a document of its own because rtfFromDocument writes a whole
    // document.
    QTextCursor(&selected).insertFragment(cursor.selection());
    data->setData(rtfMimeTypes().first(), rtfFromDocument(selected));
    // Paragraph separators of a selection become line ends for other programs.
    QString text = cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    // A line break inside a paragraph has its own separator character and becomes a line end as
    // well.
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    data->setText(text);
    return data;
}

void TAnnotationRichEdit::dragEnterEvent(QDragEnterEvent *event)
{
    // File drags are answered before the base class sees them, since canInsertFromMimeData knows
    // only RTF and text. Other drags keep QTextEdit's handling, with its drop caret.
    if (!answerFileDrag(event, isReadOnly()))
        QTextEdit::dragEnterEvent(event);
}

void TAnnotationRichEdit::dragMoveEvent(QDragMoveEvent *event)
{
    if (!answerFileDrag(event, isReadOnly()))
        QTextEdit::dragMoveEvent(event);
}

void TAnnotationRichEdit::dropEvent(QDropEvent *event)
{
    const QStringList paths = droppedFilePaths(event->mimeData());
    // Files are not opened here: the signal leaves it to the form to ask about unsaved changes
    // first. Anything else goes to the base class, which ends in insertFromMimeData.
    if (!paths.isEmpty()) {
        if (isReadOnly()) {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        Q_EMIT filesDropped(paths);
        return;
    }
    QTextEdit::dropEvent(event);
}

// ---------------------------------------------------------------------------------------------
// The form

TAnnotationForm::TAnnotationForm(QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TAnnotationForm>())
{
    fUi->setupUi(this);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, toQColor(clMaroon));
    palette.setColor(QPalette::ButtonText, toQColor(clMaroon));
    setPalette(palette);

    // The font boxes sit in the tool bar between the clipboard buttons and the styles.
    QToolBar *bar = fUi->StandardToolBar;
    // This list is taken before the inserts, so the index after the colour button still names its
    // old neighbour. The order becomes FontName, ColourButton, FontSize; if the colour button is
    // last, value() gives null and insertWidget appends.
    const QList<QAction *> barActions = bar->actions();
    bar->insertWidget(fUi->ColourButton, fUi->FontName);
    bar->insertWidget(barActions.value(barActions.indexOf(fUi->ColourButton) + 1), fUi->FontSize);

    fLinePanel = new QLabel(fUi->StatusBar);
    fLinePanel->setObjectName(QStringLiteral("LinePanel"));
    fLinePanel->setMinimumWidth(160);
    fModifiedPanel = new QLabel(fUi->StatusBar);
    fModifiedPanel->setObjectName(QStringLiteral("ModifiedPanel"));
    fUi->StatusBar->addWidget(fLinePanel);
    fUi->StatusBar->addWidget(fModifiedPanel, 1);

    const std::pair<QAction *, TPicture> pictures[] = {
        {fUi->CutButton, TPicture::Cut},
        {fUi->CopyButton, TPicture::Copy},
        {fUi->PasteButton, TPicture::Paste},
        {fUi->UndoButton, TPicture::Undo},
        {fUi->ColourButton, TPicture::Colour},
        {fUi->BoldButton, TPicture::Bold},
        {fUi->ItalicButton, TPicture::Italic},
        {fUi->UnderlineButton, TPicture::Underline},
        {fUi->LeftAlign, TPicture::Left},
        {fUi->CenterAlign, TPicture::Center},
        {fUi->RightAlign, TPicture::Right},
        {fUi->BulletsButton, TPicture::Bullets},
        {fUi->SelectAllButton, TPicture::SelectAll},
        {fUi->HelpButton, TPicture::Help},
    };
    for (const auto &[action, picture] : pictures)
        action->setIcon(paintedIcon(picture));

    fColorDialog = new QColorDialog(this);
    fColorDialog->setObjectName(QStringLiteral("ColorDialog1"));

    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    fUi->FontName->addItems(families);

    auto *alignments = new QActionGroup(this);
    // The optional policy permits a state with no button down, which syncToolBar shows for
    // justified text. It also lets a click release the down button, which the handler has to undo.
    alignments->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const std::pair<QAction *, int> alignButtons[] = {{fUi->LeftAlign, kAlignLeft},
                                                      {fUi->RightAlign, kAlignRight},
                                                      {fUi->CenterAlign, kAlignCenter}};
    for (const auto &[action, tag] : alignButtons) {
        // The handler reads the tag back from the action, so one lambda serves all three buttons.
        action->setData(tag);
        alignments->addAction(action);
        connect(action, &QAction::triggered, this, [this, action] {
            if (FUpdating)
                return;
            // A paragraph is always aligned some way: pressing the down button keeps it down.
            action->setChecked(true);
            fUi->Editor->setAlignment(alignmentForTag(action->data().toInt()));
        });
    }

    TAnnotationRichEdit *editor = fUi->Editor;
    connect(fUi->CutButton, &QAction::triggered, editor, &QTextEdit::cut);
    connect(fUi->CopyButton, &QAction::triggered, editor, &QTextEdit::copy);
    connect(fUi->PasteButton, &QAction::triggered, editor, &QTextEdit::paste);
    connect(fUi->UndoButton, &QAction::triggered, editor, &QTextEdit::undo);
    connect(fUi->SelectAllButton, &QAction::triggered, editor, &QTextEdit::selectAll);
    connect(fUi->HelpButton, &QAction::triggered, this, [] { showHelpTopic(kHelpContext); });
    connect(fUi->CloseButton, &QAction::triggered, this, &TAnnotationForm::CloseButtonClick);
    connect(fUi->CancelButton, &QAction::triggered, this, &TAnnotationForm::CancelButtonClick);
    connect(fUi->ColourButton, &QAction::triggered, this, &TAnnotationForm::chooseColour);
    // The format holds the weight alone. As setCurrText merges, the other properties of a mixed
    // selection, such as its sizes and colours, stay as they are.
    connect(fUi->BoldButton, &QAction::triggered, this, [this](bool down) {
        if (FUpdating)
            return;
        QTextCharFormat format;
        format.setFontWeight(down ? QFont::Bold : QFont::Normal);
        setCurrText(format);
    });
    connect(fUi->ItalicButton, &QAction::triggered, this, [this](bool down) {
        if (FUpdating)
            return;
        QTextCharFormat format;
        format.setFontItalic(down);
        setCurrText(format);
    });
    connect(fUi->UnderlineButton, &QAction::triggered, this, [this](bool down) {
        if (FUpdating)
            return;
        QTextCharFormat format;
        format.setFontUnderline(down);
        setCurrText(format);
    });
    connect(fUi->BulletsButton, &QAction::triggered, this, [this](bool down) {
        if (!FUpdating)
            setBullets(down);
    });
    connect(fUi->FontName, &QComboBox::textActivated, this, [this](const QString &name) {
        if (FUpdating || name.trimmed().isEmpty())
            return;
        QTextCharFormat format;
        format.setFontFamilies({name.trimmed()});
        setCurrText(format);
    });
    // Unlike triggered and textActivated, valueChanged also fires when the program sets the value.
    // Without the guard, syncToolBar showing the size at the caret would write that size over the
    // whole selection.
    connect(fUi->FontSize, &QSpinBox::valueChanged, this, [this](int points) {
        if (FUpdating)
            return;
        QTextCharFormat format;
        format.setFontPointSize(points);
        setCurrText(format);
    });

    // Three signals are needed: the caret can move, the typing format can change with the caret at
    // rest, and the selection can change around a caret that stays.
    connect(editor, &QTextEdit::cursorPositionChanged, this, &TAnnotationForm::syncToolBar);
    connect(editor, &QTextEdit::currentCharFormatChanged, this, &TAnnotationForm::syncToolBar);
    connect(editor, &QTextEdit::selectionChanged, this, &TAnnotationForm::syncToolBar);
    // This is tied to the document object, so a load must refill that object, as loadDocument
    // does, and not give the editor a new one.
    connect(editor->document(),
            &QTextDocument::modificationChanged,
            this,
            &TAnnotationForm::updateModified);
    connect(editor, &TAnnotationRichEdit::filesDropped, this, &TAnnotationForm::dropFiles);

    // The typing format starts as the class library's default font.
    QTextCharFormat start;
    start.setFontFamilies({QStringLiteral("MS Sans Serif")});
    start.setFontPointSize(8);
    editor->setCurrentCharFormat(start);
    setMargins();
    syncToolBar();
}

// Defaulted here because unique_ptr needs the complete Ui type to delete it, and this file
// includes it.
TAnnotationForm::~TAnnotationForm() = default;

TAnnotationRichEdit *TAnnotationForm::Editor() const
{
    return fUi->Editor;
}

QComboBox *TAnnotationForm::FontName() const
{
    return fUi->FontName;
}

QSpinBox *TAnnotationForm::FontSize() const
{
    return fUi->FontSize;
}

QToolBar *TAnnotationForm::StandardToolBar() const
{
    return fUi->StandardToolBar;
}

QStatusBar *TAnnotationForm::StatusBar() const
{
    return fUi->StatusBar;
}

QString TAnnotationForm::statusPanel(int index) const
{
    if (index == 0)
        return fLinePanel->text();
    if (index == 1)
        return fModifiedPanel->text();
    return QString();
}

QTextCharFormat TAnnotationForm::CurrText() const
{
    return fUi->Editor->currentCharFormat();
}

void TAnnotationForm::setCurrText(const QTextCharFormat &format)
{
    // Merges into the selection, or into the typing format when nothing is selected; properties
    // that the given format does not set are left alone.
    fUi->Editor->mergeCurrentCharFormat(format);
    // The buttons show the selection as it now is (a mixed one may have become uniform).
    syncToolBar();
}

int TAnnotationForm::showEditor(bool readOnly)
{
    // Must be set before FormShow, which loads and enables by it. A read-only session reports
    // mrCancel whatever the dialog returned, so the caller has nothing to store.
    fReadOnly = readOnly;
    FormShow();
    const int result = presenter().execModal(*this);
    return fReadOnly ? int(mrCancel) : result;
}

void TAnnotationForm::FormShow()
{
    // Holds syncToolBar back until the document, its font and the buttons are all in place; the
    // calls at the end then show the final state once.
    FUpdating = true;
    // A close box pressed after an earlier "Exit" must not cancel this session's changes.
    fCancelled = false;
    fModalResult = mrCancel;
    TAnnotationRichEdit *editor = fUi->Editor;
    editor->setReadOnly(false);
    loadDocument(fAnnotationStream);
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Base, toQColor(settings().bkColour()));
    editor->setPalette(palette);
    setWindowTitle(QStringLiteral("Edit annotation ") + FAnnotationName);
    // Only a new annotation takes the font from the settings; a stored one brings its own formats.
    if (fAnnotationStream.isEmpty()) {
        const TFont &font = settings().AnnotationFont();
        applyFontToCurrText(font);
    }

    // Copying, selecting all and help are missing from the list below because they do not alter
    // the text, so they work in a read-only session too.
    editor->setReadOnly(fReadOnly);
    for (QAction *action : {fUi->CutButton,
                            fUi->PasteButton,
                            fUi->UndoButton,
                            fUi->ColourButton,
                            fUi->BoldButton,
                            fUi->ItalicButton,
                            fUi->UnderlineButton,
                            fUi->LeftAlign,
                            fUi->CenterAlign,
                            fUi->RightAlign,
                            fUi->BulletsButton})
        action->setEnabled(!fReadOnly);
    fUi->FontName->setEnabled(!fReadOnly);
    fUi->FontSize->setEnabled(!fReadOnly);
    setAcceptDrops(!fReadOnly);

    editor->setFocus();
    FUpdating = false;
    syncToolBar();
    updateModified();
}

// Replaces the editor's text and leaves it unmodified with no undo history. Callers set FUpdating
// around it, as the many changes would each refresh the tool bar.
void TAnnotationForm::loadDocument(const QByteArray &bytes)
{
    TAnnotationRichEdit *editor = fUi->Editor;
    const TRtfReadResult read = readRtf(bytes, *editor->document());
    setMargins();
    // Comes after setMargins, which may itself edit the document. In the other order a fresh load
    // could count as modified, and undo could step back into it.
    editor->document()->clearUndoRedoStacks();
    editor->document()->setModified(false);
    editor->moveCursor(QTextCursor::Start);
    // The warning is about losing content by saving, which cannot happen in a read-only session.
    if (read.dropped && !fReadOnly)
        warnDroppedContent();
}

void TAnnotationForm::warnDroppedContent()
{
    showMessageDialog(QStringLiteral("Annotations editor"),
                      QStringLiteral("Part of this annotation cannot be shown"),
                      QStringLiteral("It holds pictures, objects or other content that this editor "
                                     "leaves out. Saving changes to the annotation will lose "
                                     "that content; choose Exit to keep the annotation as it is."),
                      cbOK,
                      0,
                      tiWarning);
}

void TAnnotationForm::applyFontToCurrText(const TFont &font)
{
    // The sign of the size is dropped and zero falls back to 8: -10 gives 10 points, 0 gives 8.
    const int points = qAbs(font.size());
    QTextCharFormat format;
    format.setFontFamilies({font.Name});
    format.setFontPointSize(points > 0 ? points : 8);
    format.setFontWeight((font.Style & fsBold) ? QFont::Bold : QFont::Normal);
    format.setFontItalic(font.Style & fsItalic);
    format.setFontUnderline(font.Style & fsUnderline);
    format.setFontStrikeOut(font.Style & fsStrikeOut);
    format.setForeground(toQColor(font.Color));
    setCurrText(format);
    // The empty paragraph keeps the format too, so an untouched document is written with it.
    QTextCursor cursor(fUi->Editor->document());
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockCharFormat(format);
    // Giving an empty annotation its font is no change by the user: without this reset, closing it
    // untouched would ask a question.
    fUi->Editor->document()->clearUndoRedoStacks();
    fUi->Editor->document()->setModified(false);
    // currentFont later takes the colour from this dialog, not from the text, so the dialog has to
    // start with the colour of this font.
    fColorDialog->setCurrentColor(toQColor(font.Color));
    syncToolBar();
}

void TAnnotationForm::setMargins()
{
    QTextFrame *root = fUi->Editor->document()->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    // Setting the frame format is an edit of the document; an unchanged one must not count.
    if (format.leftMargin() == kTextMargin && format.rightMargin() == kTextMargin)
        return;
    format.setLeftMargin(kTextMargin);
    format.setRightMargin(kTextMargin);
    root->setFrameFormat(format);
}

void TAnnotationForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // A new width wraps the text anew, so the caret's line and column can change without the caret
    // moving; syncToolBar brings the status bar up to date.
    setMargins();
    syncToolBar();
}

void TAnnotationForm::syncToolBar()
{
    // Setting the boxes below emits signals whose handlers would format the text or come back
    // here. The flag silences them, and a caller that holds it puts off the whole refresh.
    if (FUpdating)
        return;
    FUpdating = true;
    TAnnotationRichEdit *editor = fUi->Editor;
    const QTextCharFormat format = CurrText();
    const QFont inherited = editor->document()->defaultFont();
    const TStyleButtons down = styleButtons(editor->textCursor(), format, inherited);
    fUi->BoldButton->setChecked(down.bold);
    fUi->ItalicButton->setChecked(down.italic);
    fUi->UnderlineButton->setChecked(down.underline);
    // Follows the caret's paragraph only, unlike the style buttons, which look at the whole
    // selection.
    fUi->BulletsButton->setChecked(editor->textCursor().currentList() != nullptr);
    fUi->FontSize->setValue(pointSizeOf(format, inherited));
    fUi->FontName->setCurrentText(familyOf(format, inherited));
    const int tag = tagForAlignment(editor->alignment());
    fUi->LeftAlign->setChecked(tag == kAlignLeft);
    fUi->RightAlign->setChecked(tag == kAlignRight);
    fUi->CenterAlign->setChecked(tag == kAlignCenter);
    FUpdating = false;
    // Runs after the flag is cleared and only when the refresh was not put off, so the panels
    // change together with the buttons.
    updateStatus();
}

void TAnnotationForm::updateStatus()
{
    // The line counts wrapped lines, as the caret moves through them on the screen.
    const QTextCursor cursor = fUi->Editor->textCursor();
    const QTextBlock current = cursor.block();
    int line = 0;
    for (QTextBlock block = fUi->Editor->document()->begin(); block.isValid() && block != current;
         block = block.next())
        line += qMax(1, block.layout() ? block.layout()->lineCount() : 1);
    int column = cursor.positionInBlock();
    if (const QTextLayout *layout = current.layout()) {
        // Without a valid line, as before the paragraph is laid out, the column stays the position
        // in the paragraph and the line that of its first row.
        const QTextLine textLine = layout->lineForTextPosition(cursor.positionInBlock());
        if (textLine.isValid()) {
            line += textLine.lineNumber();
            column -= textLine.textStart();
        }
    }
    fLinePanel->setText(QString::asprintf("Line: %3d   Col: %3d", line + 1, column + 1));
}

void TAnnotationForm::updateModified()
{
    fModifiedPanel->setText(fUi->Editor->document()->isModified() ? QStringLiteral("Modified")
                                                                  : QString());
}

void TAnnotationForm::setBullets(bool on)
{
    QTextCursor cursor = fUi->Editor->textCursor();
    // Groups the changes to all paragraphs into one undo step.
    cursor.beginEditBlock();
    if (on) {
        // A caret already in a list keeps it, so a second call does not start a new list there.
        if (!cursor.currentList()) {
            QTextListFormat list;
            list.setStyle(QTextListFormat::ListDisc);
            list.setIndent(1);
            cursor.createList(list);
        }
    } else {
        QTextDocument *document = fUi->Editor->document();
        QTextBlock block = document->findBlock(cursor.selectionStart());
        // Without a selection both ends are the caret, and only its paragraph is changed.
        const QTextBlock last = document->findBlock(cursor.selectionEnd());
        while (block.isValid()) {
            if (QTextList *list = block.textList()) {
                // QTextList::remove leaves the paragraph indented as the list was. The format is
                // therefore read after the removal and its indent set to 0; a format read before
                // would still belong to the list.
                list->remove(block);
                QTextCursor inBlock(block);
                QTextBlockFormat format = block.blockFormat();
                format.setIndent(0);
                inBlock.setBlockFormat(format);
            }
            // Tested after the work, so the last paragraph is included.
            if (block == last)
                break;
            block = block.next();
        }
    }
    cursor.endEditBlock();
    syncToolBar();
}

void TAnnotationForm::chooseColour()
{
    if (FUpdating)
        return;
    // Read before the dialog is moved to the text's own colour, as it has to be put back when the
    // user cancels.
    const QColor former = fColorDialog->currentColor();
    const QTextCharFormat format = CurrText();
    if (format.hasProperty(QTextFormat::ForegroundBrush))
        fColorDialog->setCurrentColor(format.foreground().color());
    if (presenter().execModal(*fColorDialog) != QDialog::Accepted) {
        // The dialog keeps the colour last chosen with OK, which closing writes to the settings.
        fColorDialog->setCurrentColor(former);
        return;
    }
    // The chosen colour also stays in the dialog, where currentFont finds it when the form closes.
    QTextCharFormat colour;
    colour.setForeground(fColorDialog->currentColor());
    setCurrText(colour);
}

void TAnnotationForm::dropFiles(const QStringList &paths)
{
    // Reached from a drop on the text area, through filesDropped, and from one on the rest of the
    // form.
    if (paths.isEmpty() || fReadOnly)
        return;
    // A modified document is only replaced when the user says Yes to keeping or deleting it;
    // an untouched one simply takes the file.
    if (fUi->Editor->document()->isModified()) {
        const int answer = askToSave();
        // 3 is the answer of askToSave for an emptied document whose deletion was confirmed. A
        // "No" to either question keeps the current text and ignores the file.
        if (answer != 1 && answer != 3)
            return;
    }
    // Only the first file is taken, since the editor holds one document.
    const QString &path = paths.first();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showMessageDialog(QStringLiteral("Annotations editor"),
                          QStringLiteral("The file could not be read"),
                          QFileInfo(path).fileName() + QStringLiteral(": ") + file.errorString(),
                          cbOK,
                          0,
                          tiError);
        return;
    }
    // One byte past the reader's limit lets it see, and report, that the file was longer.
    const QByteArray bytes = file.read(TRtfLimits::maxInputBytes + 1);
    FUpdating = true;
    // Clears the modified flag, so the flag can only be set after this call.
    loadDocument(bytes);
    FUpdating = false;
    // The dropped text is not in the annotation yet: closing must offer to save it.
    fUi->Editor->document()->setModified(true);
    syncToolBar();
    updateModified();
}

int TAnnotationForm::askToSave()
{
    QTextDocument *document = fUi->Editor->document();
    // mrCancel means that the caller keeps the stored annotation; it stands for an unmodified
    // document as well as for a "No".
    if (!document->isModified())
        return mrCancel;
    // An emptied document is not written: fAnnotationStream stays as it was, and the result 3
    // tells the caller to delete the annotation.
    if (document->isEmpty()) {
        const int answer = showMessageDialog(kSavingTitle,
                                             QStringLiteral("Delete %1?").arg(FAnnotationName),
                                             QString(),
                                             cbYes | cbNo,
                                             0,
                                             tiQuestion);
        return answer == mrYes ? 3 : int(mrCancel);
    }
    const int answer = showMessageDialog(kSavingTitle,
                                         QStringLiteral("Save changes to %1?").arg(FAnnotationName),
                                         QString(),
                                         cbYes | cbNo,
                                         0,
                                         tiQuestion);
    if (answer != mrYes)
        return mrCancel;
    // The annotation keeps its document with a terminating zero, as it is stored.
    fAnnotationStream = rtfFromDocument(*document);
    // The terminator that QByteArray keeps behind its data is not part of its size, so the stored
    // zero has to be added as a byte of its own.
    fAnnotationStream.append('\0');
    return mrOk;
}

void TAnnotationForm::CloseButtonClick()
{
    fCancelled = false;
    closeForm();
}

void TAnnotationForm::CancelButtonClick()
{
    // Makes FormClose skip the question: changes are dropped without asking.
    fCancelled = true;
    closeForm();
}

void TAnnotationForm::FormClose()
{
    // Neither a cancelled nor a read-only session touches the font in the settings.
    if (fCancelled || fReadOnly) {
        fModalResult = mrCancel;
        return;
    }
    // Stored before the question, so the next new annotation starts with this font whatever the
    // user answers.
    settings().AnnotationFont() = currentFont(settings().AnnotationFont());
    fModalResult = askToSave();
}

// Takes the font by value and replaces its style, name, size and colour; whatever else it holds
// passes through unchanged.
TFont TAnnotationForm::currentFont(TFont font) const
{
    const QTextCharFormat format = CurrText();
    const QFont current = format.font().resolve(fUi->Editor->document()->defaultFont());
    TFontStyles style = 0;
    if (current.bold())
        style |= fsBold;
    if (current.italic())
        style |= fsItalic;
    if (current.underline())
        style |= fsUnderline;
    if (current.strikeOut())
        style |= fsStrikeOut;
    font.Style = style;
    const QString name = fUi->FontName->currentText().trimmed();
    // An empty name box falls back to the family at the caret, so the settings do not get a blank
    // name from the box.
    font.Name = name.isEmpty() ? familyOf(format, current) : name;
    font.setSize(fUi->FontSize->value());
    font.Color = fromQColor(fColorDialog->currentColor());
    return font;
}

void TAnnotationForm::closeForm()
{
    // Has to come first, as it sets the result that done() hands to the caller of the modal
    // dialog.
    FormClose();
    done(fModalResult);
}

void TAnnotationForm::closeEvent(QCloseEvent *event)
{
    // The close box closes as "Close" does, with fCancelled as this session left it.
    closeForm();
    event->accept();
}

// QDialog calls this for the Esc key. Going through closeForm instead of the base class gives Esc
// the same question about unsaved changes as the close box.
void TAnnotationForm::reject()
{
    closeForm();
}

bool TAnnotationForm::event(QEvent *event)
{
    if (event->type() == QEvent::StatusTip) {
        // A hint fills the bar as one panel; an empty hint brings the two panels back.
        const QString tip = static_cast<QStatusTipEvent *>(event)->tip();
        if (tip.isEmpty())
            fUi->StatusBar->clearMessage();
        else
            fUi->StatusBar->showMessage(tip);
        // The tip has been shown and goes no further; a QDialog, unlike a QMainWindow, does not
        // put tips into a status bar by itself.
        return true;
    }
    return QDialog::event(event);
}

void TAnnotationForm::dragEnterEvent(QDragEnterEvent *event)
{
    // Handles drags over the form outside the text area. Only files are welcome there, since there
    // is no caret to insert text at.
    if (!answerFileDrag(event, fReadOnly))
        event->ignore();
}

void TAnnotationForm::dragMoveEvent(QDragMoveEvent *event)
{
    if (!answerFileDrag(event, fReadOnly))
        event->ignore();
}

void TAnnotationForm::dropEvent(QDropEvent *event)
{
    const QStringList paths = droppedFilePaths(event->mimeData());
    // A refused drop must not reach dropFiles, and ignoring it tells the source that nothing was
    // taken.
    if (fReadOnly || paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    dropFiles(paths);
}
