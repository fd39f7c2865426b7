/*
 * Shows the log-in memo to users and lets the administrator edit it, in a window built on the
 * annotation editor. At log-on, `showLoginMemoToUser` compares the memo's date with the user's
 * seen mark and opens the window read only. For the administrator, `editLoginMemo` opens it for
 * editing and stores or empties the memo according to the dialog's result. `readStoredMemo` and
 * `storedMemo` are the two directions of the stored form. The window may be a shared one, so
 * callers set `isUser` and `memo` before showing it, and `FormShow` adjusts the bars and the
 * Delete button both ways.
 */
#include "admin/forms/uMessageMemoForm.h"

#include "admin/forms/uAdministratorRight.h"
#include "admin/uUserAdministration.h"
#include "database/uPedigreeDB.h"
#include "database/uUserTables.h"
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "foundation/uHelp.h"
#include "foundation/uPresenter.h"
#include "foundation/uSettingsFiles.h"
#include "model/uRtfWriter.h"

#include <QAction>
#include <QLayout>
#include <QPointer>
#include <QStatusBar>
#include <QTextDocument>
#include <QToolBar>

namespace {

const QString kSeenSection = QStringLiteral("User memos");
const QString kSeenKey = QStringLiteral("date");

/** Runs `use` on the library's memo window, or on one made for this use. */
template <typename Use> auto withMemoWindow(QWidget *parent, Use use)
{
    // The guarded pointer turns null when the library's window is destroyed, and a local window
    // then takes over. That one dies on return, so `use` must take what it needs from the window
    // before it ends.
    const TLoginMemoWindow *library = TScopedInstance<TLoginMemoWindow>::installed();
    if (library && library->window)
        return use(*library->window);
    TMessageMemoForm window(parent);
    return use(window);
}

/** A stored date: ISO 8601 (UTC when it names no zone), else the workstation's older form. */
QDateTime readStoredDate(const QString &text)
{
    return lockTimeFromField(QVariant(text.trimmed()));
}

QString utcText(const QDateTime &moment)
{
    // Gives whole seconds with a trailing "Z"; a fraction of a second is dropped.
    return moment.toUTC().toString(Qt::ISODate);
}

} // namespace

// `memo` is a reference to the base class's buffer, so assigning to it replaces the text held
// there and nothing has to be copied back.
TMessageMemoForm::TMessageMemoForm(QWidget *parent)
    : TAnnotationForm(parent)
    , memo(annotationStream())
{
    setObjectName(QStringLiteral("TMessageMemoForm"));
    setWindowTitle(QStringLiteral("Edit Message Memo  for User Form"));
    if (auto *cancel = findChild<QAction *>(QStringLiteral("CancelButton")))
        cancel->setToolTip(QStringLiteral("Cancel and leave old memo in place"));
    if (auto *close = findChild<QAction *>(QStringLiteral("CloseButton")))
        close->setToolTip(QStringLiteral("Close and save memo"));
    DeleteBtn = new QAction(QStringLiteral("Delete"), this);
    DeleteBtn->setObjectName(QStringLiteral("DeleteBtn"));
    DeleteBtn->setToolTip(QStringLiteral("Close and delete the memo"));
    DeleteBtn->setStatusTip(DeleteBtn->toolTip());
    StandardToolBar()->addAction(DeleteBtn);
    // The result 3 is what `editLoginMemo` takes as the order to empty the stored memo.
    connect(DeleteBtn, &QAction::triggered, this, [this] { done(3); });
    if (auto *help = findChild<QAction *>(QStringLiteral("HelpButton"))) {
        // The memo has a help page of its own.
        help->disconnect(this);
        // Qt adds connections rather than replacing them, which is why those to this form are
        // removed first; they would otherwise run beside this one.
        connect(help, &QAction::triggered, this, [] { showHelpTopic(1680); });
    }
}

TMessageMemoForm::~TMessageMemoForm() = default;

int TMessageMemoForm::showMemo()
{
    return showEditor(isUser);
}

void TMessageMemoForm::reject()
{
    // Escape and the close box leave the old memo in place.
    fCancelled = true;
    TAnnotationForm::reject();
}

void TMessageMemoForm::closeEvent(QCloseEvent *event)
{
    fCancelled = true;
    TAnnotationForm::closeEvent(event);
}

void TMessageMemoForm::FormShow()
{
    TAnnotationForm::FormShow();
    setWindowTitle(isUser ? QStringLiteral("A message for users from the Database Administrator")
                          : QStringLiteral("Edit Message Memo for User Form"));
    StandardToolBar()->setVisible(!isUser);
    StatusBar()->setVisible(!isUser);
    DeleteBtn->setEnabled(!isUser);
    // The editor is wide enough for its whole tool bar, so Close and Delete are never folded
    // away behind the overflow button.
    if (!isUser) {
        // The window only ever grows here: a bar of 600 with margins of 9 on each side needs 618,
        // so a width of 500 becomes 618 and a width of 800 stays.
        int needed = StandardToolBar()->sizeHint().width();
        if (const QLayout *frame = layout())
            needed += frame->contentsMargins().left() + frame->contentsMargins().right();
        if (width() < needed)
            resize(needed, height());
    }
    applyFontToCurrText(settings().LoginMemoFont());
}

void TMessageMemoForm::CloseButtonClick()
{
    // The flag must be down before `FormClose` runs, which otherwise answers `mrCancel` and leaves
    // `memo` and the remembered font as they were.
    fCancelled = false;
    FormClose();
    done(fModalResult);
}

void TMessageMemoForm::FormClose()
{
    if (fCancelled || fReadOnly) {
        fModalResult = mrCancel;
        return;
    }
    settings().LoginMemoFont() = currentFont(settings().LoginMemoFont());
    memo = rtfFromDocument(*Editor()->document());
    fModalResult = mrOk;
}

TStoredMemo readStoredMemo(const QByteArray &stored)
{
    // Only the first bar separates: "D|{A|B}" gives the date text "D" and the memo "{A|B}".
    // Without a bar the whole text is kept with an invalid date, so it can still be edited, but
    // `showLoginMemoToUser` skips it.
    const qsizetype bar = stored.indexOf('|');
    if (bar < 0)
        return {QDateTime(), stored};
    return {readStoredDate(QString::fromLatin1(stored.left(bar))), stored.mid(bar + 1)};
}

QByteArray storedMemo(const QDateTime &written, const QByteArray &richText)
{
    // Whatever follows the last closing brace is cut off: "{A}xy" has it at index 2 and keeps
    // three characters, "{A}". Without a brace the index is -1 and the text becomes empty.
    const qsizetype last = richText.lastIndexOf('}');
    return utcText(written).toLatin1() + '|' + richText.left(last + 1);
}

void showLoginMemoToUser()
{
    TDataConnection *connection = pedigreeDBConnection();
    if (!connection)
        return;
    const std::optional<QByteArray> stored = readStoredLoginMemo(*connection);
    if (!stored || stored->isEmpty())
        return;
    const TStoredMemo memo = readStoredMemo(*stored);
    if (!memo.written.isValid())
        return;
    TMemIniFile &userSettings = settingsFiles().userSettings();
    const QString seenText = userSettings.ReadString(kSeenSection, kSeenKey, QString());
    // A blank mark means that no memo has been seen yet. Otherwise the memo must be later than the
    // mark; equal times count as seen.
    if (!seenText.trimmed().isEmpty()) {
        const QDateTime seen = readStoredDate(seenText);
        if (!seen.isValid() || seen >= memo.written)
            return;
    }
    withMemoWindow(nullptr, [&memo](TMessageMemoForm &window) {
        window.memo = memo.text;
        window.isUser = true;
        return window.showMemo();
    });
    // The mark is written after the window has closed, whatever its result was.
    userSettings.WriteString(kSeenSection, kSeenKey, utcText(clockNow()));
}

void editLoginMemo(QWidget *parent)
{
    if (!useradmin::checkRights(useradmin::eAdminOperation::aoTool))
        return;
    TDataConnection *connection = pedigreeDBConnection();
    if (!connection)
        return;
    const std::optional<QByteArray> stored = readStoredLoginMemo(*connection);
    // No value ends the edit, while an empty one opens an empty editor for a first memo.
    if (!stored)
        return;
    withMemoWindow(parent, [&](TMessageMemoForm &window) {
        window.isUser = false;
        window.memo = stored->isEmpty() ? QByteArray() : readStoredMemo(*stored).text;
        const int result = window.showMemo();
        // On OK, `FormClose` has already put the edited text into `window.memo`. The test for
        // blanks reads the plain text, because the rich text holds control words even for an empty
        // document.
        if (result == mrOk) {
            // Only blanks are no memo: the old one stays.
            if (window.Editor()->document()->toPlainText().trimmed().isEmpty())
                return result;
            storeLoginMemo(*connection, storedMemo(clockNow(), window.memo));
        } else if (result == 3) {
            storeLoginMemo(*connection, QByteArray());
        }
        return result;
    });
}
