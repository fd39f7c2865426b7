#pragma once

#include "foundation/uScopedInstance.h"
#include "model/forms/uAnnotationForm.h"

#include <QByteArray>
#include <QDateTime>
#include <QPointer>
#include <QString>

class QAction;
class QWidget;

/**
 * The log-in memo window: the administrator writes the memo in it, and a user reads it once at
 * log-on. `memo` holds the rich text to show; `isUser` shows it read only, without tool bar and
 * status bar. Closing with "Close" answers OK, "Close and delete the memo" 3, "Cancel" Cancel.
 */
class TMessageMemoForm : public TAnnotationForm
{
    Q_OBJECT
public:
    explicit TMessageMemoForm(QWidget *parent);
    ~TMessageMemoForm() override;

    /** The rich text to show; after OK, the edited document. */
    QByteArray &memo;
    /** Showing the memo to a user rather than editing it. */
    bool isUser = false;
    /** The same flag under the name the settings dialog uses. */
    bool &showingUserMemo = isUser;

    QAction *DeleteBtn = nullptr;

    /** Shows the form modally: read only for a user, else for editing. */
    int showMemo();

    void CloseButtonClick() override;

protected:
    void FormShow() override;
    void FormClose() override;
    void reject() override;
    void closeEvent(QCloseEvent *event) override;
};

/** The stored memo's parts: when it was written (invalid when unreadable) and its rich text. */
struct TStoredMemo
{
    QDateTime written;
    QByteArray text;
};

/**
 * Splits a stored memo at its first "|": the date before it (ISO 8601, or the older form in the
 * workstation's date and time format) and the rich text after it. Without "|" the date is
 * invalid.
 */
TStoredMemo readStoredMemo(const QByteArray &stored);
/** The stored form of a memo written at `written`: its UTC date, "|", the rich text. */
QByteArray storedMemo(const QDateTime &written, const QByteArray &richText);

/**
 * The memo window the library made once at its start, put in place while the library is open
 * (`TScopedInstance<TLoginMemoWindow>`); the memo functions use it while it lives, else one of
 * their own.
 */
struct TLoginMemoWindow
{
    QPointer<TMessageMemoForm> window;
};

/**
 * The memo check of the log-on: when the database holds a memo newer than the user's seen mark
 * (settings "User memos", "date"), it is shown read only and the seen mark becomes now. A memo
 * or seen mark whose date cannot be read is skipped without a message.
 */
void showLoginMemoToUser();

/**
 * "Create log-in memo...": the administrator edits the memo; Close stores it with the date of
 * now (an editor holding only blanks stores nothing), "Close and delete the memo" empties it,
 * Cancel keeps it. Refused without the administrator's right.
 */
void editLoginMemo(QWidget *parent);
