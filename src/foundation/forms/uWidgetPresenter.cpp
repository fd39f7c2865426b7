/*
 * Puts the program's messages, questions, file choices and longer texts on the screen as modal Qt
 * dialogs and returns the user's answers. TWidgetPresenter receives each request, picks a parent
 * window through dialogParent(), builds a dialog for that one call and runs it. TTaskDialog and
 * TDateInputDialog cover what the stock dialogs do not, and the width helpers keep titles from
 * being cut off. installWidgetPresenter() must run before the program's requests can reach this
 * presenter.
 */
#include "foundation/forms/uWidgetPresenter.h"

#include "foundation/uClock.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCommandLinkButton>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// SP_CustomBase stands for "no icon": callers compare with it and then add no picture at all.
QStyle::StandardPixmap pixmapForIcon(int icon)
{
    switch (icon) {
    case tiWarning:
        return QStyle::SP_MessageBoxWarning;
    case tiQuestion:
        return QStyle::SP_MessageBoxQuestion;
    case tiError:
        return QStyle::SP_MessageBoxCritical;
    case tiInformation:
        return QStyle::SP_MessageBoxInformation;
    case tiShield:
        return QStyle::SP_VistaShield;
    default:
        return QStyle::SP_CustomBase;
    }
}

QStyle::StandardPixmap pixmapForFooterIcon(int icon)
{
    // The footer numbers the shield 5, the main icon 6.
    return pixmapForIcon(icon == tfiShield ? int(tiShield) : icon);
}

void centreOnScreen(QWidget &widget)
{
    // The size has to be final before the centre is worked out. On a free area of 1920 by 1040 at
    // the origin, a widget of 400 by 200 has the centres (959, 519) and (199, 99) and so goes to
    // (760, 420).
    widget.adjustSize();
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        widget.move(area.center() - widget.rect().center());
    }
}

// A title bar holds the window's icon and three buttons besides the title, with the padding the
// window manager keeps around them: about six times its own height.
constexpr int kTitleBarFurniture = 6;

QWidget *ownerWidget(QObject *owner)
{
    // A null owner, or one that is no widget, falls back to the window dialogParent() finds.
    QWidget *widget = qobject_cast<QWidget *>(owner);
    return widget ? widget : dialogParent();
}

} // namespace

// Picks the window a new dialog should belong to, the open modal dialog first, so that a question
// asked from within a dialog lies above it. The answer may be null, for instance before any window
// is shown; the dialog then opens without an owner.
QWidget *dialogParent()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    // No window of ours has the focus, e.g. after an outside program took it for a moment: a
    // dialog without an owner can then open behind the program's windows, where nobody sees
    // it. It goes on the window the user is working in instead.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // Only ordinary windows and dialogs qualify. Pop-ups, tool tips and splash screens are
        // top-level widgets too, but may vanish at any moment and take a child dialog with them.
        const Qt::WindowType type = window->windowType();
        if (window->isVisible() && !window->isMinimized()
            && (type == Qt::Window || type == Qt::Dialog))
            return window;
    }
    return nullptr;
}

// The width at which the title can be read in full, measured in bold since many title bars draw it
// so. A title 200 pixels long with a bar 24 high needs 200 + 6 * 24 = 344 pixels, but never more
// than the free width of the screen.
int widthForTitle(const QWidget &window, const QString &title)
{
    QFont bold = window.font();
    bold.setBold(true);
    const int barHeight = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    int width = QFontMetrics(bold).horizontalAdvance(title) + kTitleBarFurniture * barHeight;
    if (const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen())
        width = std::min(width, screen->availableGeometry().width());
    return width;
}

void widenForTitle(QWidget &window)
{
    int least = widthForTitle(window, window.windowTitle());
    // A minimum width set explicitly replaces the one the layout would impose. The layout's need
    // is therefore counted in, or a short title could let the window shrink below its contents.
    if (const QLayout *layout = window.layout())
        least = std::max(least, layout->totalMinimumSize().width());
    // Only ever raises the minimum, so a wider one set by the window itself stays.
    if (window.minimumWidth() < least)
        window.setMinimumWidth(least);
}

namespace {

QString inputPrompt(const TInputRequest &request)
{
    // Content and footer follow after an empty line each, and an empty part adds nothing, not even
    // the gap.
    QString prompt = request.instruction;
    for (const QString &part : {request.content, request.footer})
        if (!part.isEmpty())
            prompt += QStringLiteral("\n\n") + part;
    return prompt;
}

QString qtDatePattern(const QString &dateFormat)
{
    // The program writes its pattern letters in capitals ("DD/MM/YYYY"); Qt's day and year are
    // small letters.
    QString pattern = dateFormat.isEmpty() ? QStringLiteral("DD/MM/YYYY") : dateFormat;
    // "DD/MM/YYYY" becomes "dd/MM/yyyy". The M stays a capital, because a small m means minutes to
    // Qt.
    pattern.replace(QLatin1Char('D'), QLatin1Char('d')).replace(QLatin1Char('Y'), QLatin1Char('y'));
    return pattern;
}

} // namespace

// Fills a stock input dialog for a line of text. It is kept apart from running the dialog, so the
// caller still has to centre and execute it.
void prepareInputDialog(QInputDialog &dialog, const TInputRequest &request)
{
    dialog.setWindowTitle(request.title);
    dialog.setLabelText(inputPrompt(request));
    dialog.setInputMode(QInputDialog::TextInput);
    // Zero or less sets no limit. With a limit of 3, a preset "ABCDE" is cut to "ABC" by the box.
    if (request.maxLength > 0)
        if (auto *box = dialog.findChild<QLineEdit *>())
            box->setMaxLength(request.maxLength);
    dialog.setTextValue(request.initialText);
    widenForTitle(dialog);
    // The input dialog's layout sets its own minimum size, so the box itself carries the width.
    if (auto *box = dialog.findChild<QLineEdit *>())
        box->setMinimumWidth(std::max(box->minimumWidth(),
                                      widthForTitle(dialog, dialog.windowTitle()) - 40));
}

// Asks for one date with a calendar. The answer is text in the same pattern as the preset, so a
// caller can pass it back in as the next preset.
TDateInputDialog::TDateInputDialog(const TInputRequest &request, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(request.title);
    setObjectName(QStringLiteral("DateInputDialog"));
    auto *layout = new QVBoxLayout(this);
    auto *prompt = new QLabel(inputPrompt(request), this);
    prompt->setWordWrap(true);
    layout->addWidget(prompt);
    fDate = new QDateEdit(this);
    fDate->setObjectName(QStringLiteral("DateBox"));
    // Must be set before the preset is read below, which is parsed with the box's own display
    // format.
    fDate->setDisplayFormat(qtDatePattern(request.dateFormat));
    fDate->setCalendarPopup(true);
    // A preset that is no date in the format shows today instead of the box's year 2000.
    const QDate preset = QDate::fromString(request.initialText, fDate->displayFormat());
    // With "dd/MM/yyyy" the preset "24/12/1950" is shown as it is, while "about 1950" is not valid
    // and gives today.
    fDate->setDate(preset.isValid() ? preset : clockToday());
    layout->addWidget(fDate);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    widenForTitle(*this);
}

QString TDateInputDialog::textValue() const
{
    // The text as displayed, in the requested pattern, not in the system's date format.
    return fDate->text();
}

// Builds the whole dialog from the request, top to bottom: icon and texts, radio buttons, command
// links, button row, check box and footer. Parts the request leaves empty are not made, so fRadios
// and fVerification may stay null and their readers must allow for that. The default button is
// looked up last, when all buttons are registered.
TTaskDialog::TTaskDialog(const TMessageRequest &request, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(request.title);
    setObjectName(QStringLiteral("TaskDialog"));
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    const QStyle::StandardPixmap pixmap = pixmapForIcon(request.icon);
    if (pixmap != QStyle::SP_CustomBase) {
        auto *icon = new QLabel(this);
        icon->setPixmap(style()->standardIcon(pixmap).pixmap(32, 32));
        icon->setAlignment(Qt::AlignTop);
        top->addWidget(icon);
    }
    auto *texts = new QVBoxLayout;
    auto *instruction = new QLabel(request.instruction, this);
    QFont big = instruction->font();
    // A quarter larger than the normal text: 9 points become 11.25.
    big.setPointSizeF(big.pointSizeF() * 1.25);
    instruction->setFont(big);
    instruction->setWordWrap(true);
    instruction->setObjectName(QStringLiteral("Instruction"));
    texts->addWidget(instruction);
    if (!request.content.isEmpty()) {
        auto *content = new QLabel(request.content, this);
        content->setWordWrap(true);
        content->setObjectName(QStringLiteral("Content"));
        content->setTextInteractionFlags(Qt::TextSelectableByMouse);
        content->setOpenExternalLinks(request.options & doHyperlinks);
        texts->addWidget(content);
    }
    top->addLayout(texts, 1);
    layout->addLayout(top);

    if (!request.radioButtons.isEmpty()) {
        fRadios = new QButtonGroup(this);
        for (int i = 0; i < request.radioButtons.size(); ++i) {
            auto *radio = new QRadioButton(request.radioButtons.at(i), this);
            // Radio buttons are numbered from 200 in the order of the request, so the third one is
            // 202. checkedRadioButton() answers these numbers, not positions.
            fRadios->addButton(radio, 200 + i);
            layout->addWidget(radio);
        }
        // The first one is checked unless the request forbids it; with none checked,
        // checkedRadioButton() answers -1.
        if (!(request.options & doNoDefaultRadioButton))
            fRadios->buttons().constFirst()->setChecked(true);
    }

    // Either option turns the custom buttons into command links; the second one also strips their
    // arrow icon.
    const bool commandLinks = request.options & (doCommandLinks | doCommandLinksNoIcon);
    auto *buttonRow = new QHBoxLayout;
    // The leading stretch pushes the buttons to the right edge.
    buttonRow->addStretch();
    for (int i = 0; i < request.customButtons.size(); ++i) {
        QAbstractButton *button;
        if (commandLinks) {
            auto *link = new QCommandLinkButton(request.customButtons.at(i), this);
            if (request.options & doCommandLinksNoIcon)
                link->setIcon(QIcon());
            // Links go straight into the main layout, one below the other. The button row is added
            // to it only after these loops and so comes below them.
            layout->addWidget(link);
            button = link;
        } else {
            button = new QPushButton(request.customButtons.at(i), this);
            buttonRow->addWidget(button);
        }
        // The position in the request decides the answer: the first custom button gives
        // mrCustomFirst, the next mrCustomFirst + 1. Reordering the request's list changes the
        // codes.
        addButton(button, mrCustomFirst + i);
    }
    // Ties the request's flag of a common button to its caption and to the code the dialog
    // returns.
    struct Common
    {
        TCommonButton bit;
        const char *text;
        int code;
    };
    // The order here is the order on the screen, whatever order the flags were combined in: cbNo |
    // cbYes still shows Yes before No.
    static const Common kCommon[] = {{cbOK, "OK", mrOk},
                                     {cbYes, "&Yes", mrYes},
                                     {cbNo, "&No", mrNo},
                                     {cbCancel, "Cancel", mrCancel},
                                     {cbRetry, "&Retry", mrRetry},
                                     {cbClose, "&Close", mrClose}};
    for (const Common &common : kCommon) {
        if (request.commonButtons & common.bit) {
            auto *button = new QPushButton(QString::fromLatin1(common.text), this);
            buttonRow->addWidget(button);
            addButton(button, common.code);
        }
    }
    // A dialog with no button at all still needs a way out.
    if (fButtons.isEmpty()) {
        auto *button = new QPushButton(QStringLiteral("OK"), this);
        buttonRow->addWidget(button);
        addButton(button, mrOk);
    }
    // Added even when the row holds nothing but its stretch, as with command links alone; the
    // layout then takes ownership of it.
    layout->addLayout(buttonRow);

    if (!request.verificationText.isEmpty()) {
        fVerification = new QCheckBox(request.verificationText, this);
        // Only the starting state; verificationChecked() reads what the user left.
        fVerification->setChecked(request.options & doVerifyChecked);
        layout->addWidget(fVerification);
    }
    if (!request.footer.isEmpty()) {
        auto *footerRow = new QHBoxLayout;
        const QStyle::StandardPixmap footerPixmap = pixmapForFooterIcon(request.footerIcon);
        if (footerPixmap != QStyle::SP_CustomBase) {
            auto *icon = new QLabel(this);
            icon->setPixmap(style()->standardIcon(footerPixmap).pixmap(16, 16));
            footerRow->addWidget(icon);
        }
        auto *footer = new QLabel(request.footer, this);
        footer->setObjectName(QStringLiteral("Footer"));
        footerRow->addWidget(footer, 1);
        layout->addLayout(footerRow);
    }

    // A default code that matches no button made above gives null, and Qt's own choice of focus
    // stays.
    if (QAbstractButton *focused = buttonFor(request.defaultButton)) {
        focused->setFocus();
        // Command links are push buttons too, so Enter can press them as well.
        if (auto *push = qobject_cast<QPushButton *>(focused))
            push->setDefault(true);
    }
    // Widening comes first, because centring adjusts the size and must already count the new
    // minimum width.
    widenForTitle(*this);
    centreOnScreen(*this);
}

void TTaskDialog::addButton(QAbstractButton *button, int code)
{
    fButtons.insert(code, button);
    // Every button ends the dialog through done(), so exec() returns the button's code instead of
    // Qt's Accepted or Rejected.
    connect(button, &QAbstractButton::clicked, this, [this, code] { done(code); });
}

QAbstractButton *TTaskDialog::buttonFor(int code) const
{
    return fButtons.value(code, nullptr);
}

bool TTaskDialog::verificationChecked() const
{
    // False as well when the request asked for no check box.
    return fVerification && fVerification->isChecked();
}

int TTaskDialog::checkedRadioButton() const
{
    // Without radio buttons there is no group, and the answer is -1, the same as for a group with
    // none checked.
    return fRadios ? fRadios->checkedId() : -1;
}

void TTaskDialog::closeEvent(QCloseEvent *event)
{
    // Closing from the title bar answers Cancel, whatever buttons are shown.
    event->accept();
    done(mrCancel);
}

// Escape arrives here. The base class would end with Rejected, which is not one of the codes
// callers compare with.
void TTaskDialog::reject()
{
    done(mrCancel);
}

int TWidgetPresenter::showMessage(const TMessageRequest &request)
{
    // The dialog lives for this call only, so its parent must outlast the exec() below.
    TTaskDialog dialog(request, ownerWidget(request.owner));
    return dialog.exec();
}

// No value means that the user cancelled; an empty string is an answer that was accepted empty.
// Callers have to keep the two apart.
std::optional<QString> TWidgetPresenter::input(const TInputRequest &request)
{
    if (request.kind == TInputRequest::Date) {
        TDateInputDialog dialog(request, dialogParent());
        centreOnScreen(dialog);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    }
    QInputDialog dialog(dialogParent());
    // Must precede the centring, which needs the prompt and the minimum widths to know the final
    // size.
    prepareInputDialog(dialog, request);
    centreOnScreen(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

// An empty string means that nothing was chosen, for each kind of request.
QString TWidgetPresenter::chooseFile(const TFileRequest &request)
{
    QWidget *parent = dialogParent();
    // Folder "/data" and name "tree.txt" give "/data/tree.txt", which opens the folder with the
    // name filled in; an absolute name is used as it stands.
    const QString start = request.fileName.isEmpty()
                              ? request.folder
                              : QDir(request.folder).filePath(request.fileName);
    switch (request.kind) {
    case TFileRequest::Open:
        return QFileDialog::getOpenFileName(parent, request.title, start, request.filter);
    case TFileRequest::Save: {
        // Made by hand because the ready function getSaveFileName takes no default suffix. With
        // the suffix "txt" a typed "tree" is answered as "tree.txt", while a name with a suffix
        // keeps its own.
        QFileDialog dialog(parent, request.title, start, request.filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(request.defaultSuffix);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    }
    case TFileRequest::Folder:
        // Starts in the request's folder itself; a file name would make no sense as the place to
        // begin.
        return QFileDialog::getExistingDirectory(parent, request.title, request.folder);
    }
    return QString();
}

QStringList TWidgetPresenter::chooseFiles(const TFileRequest &request)
{
    const QString start = request.fileName.isEmpty()
                              ? request.folder
                              : QDir(request.folder).filePath(request.fileName);
    // Cancelling gives an empty list.
    return QFileDialog::getOpenFileNames(dialogParent(), request.title, start, request.filter);
}

void TWidgetPresenter::showText(const TTextRequest &request)
{
    // A text window installed by the program takes precedence, provided its show function is set.
    // Otherwise a plain read-only dialog is run, and the call returns once that is closed.
    if (const auto *window = TScopedInstance<TTextWindow>::installed(); window && window->show) {
        window->show(request);
        return;
    }
    QDialog dialog(dialogParent());
    dialog.setWindowTitle(request.title);
    auto *layout = new QVBoxLayout(&dialog);
    auto *text = new QPlainTextEdit(request.text, &dialog);
    text->setReadOnly(true);
    layout->addWidget(text);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    // A Close button has the reject role, so the box reports it through rejected and not accepted.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(640, 480);
    dialog.exec();
}

int TWidgetPresenter::execModal(QDialog &dialog)
{
    return dialog.exec();
}

void installWidgetPresenter()
{
    // In place until the process ends; the scope goes first at exit, then the presenter.
    static TWidgetPresenter widgetPresenter;
    // Both objects are local statics: a second call finds them made and installs nothing again.
    static const TScopedInstance<TPresenter> inPlace(widgetPresenter);
}
