#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Handing a message to the desktop's mail composer. The program never sends mail itself: the
// composer opens with the message filled in and the user sends it from there.
//
// The composer is the desktop's "xdg-email", started by its absolute path with the message as
// an argument list: "--utf8", "--subject" and "--body" when they have text, "--attach" when a
// file is given, and last the recipient as a "mailto:" address. Its exit code gives the result:
// 0 sent (0), a missing attachment (11), an unreadable one (12), anything else a general failure
// (2). Without the composer, or when the desktop has no mail program, the message is saved as
// an RFC 822 ".eml" file where the user chooses (Cancel gives 1) and the user is told where.
//
// Every header value (subject, names, addresses) loses its CR and LF, so that a setting cannot
// add headers; the recipient reaches the composer only inside the "mailto:" address, so that an
// address starting with "-" cannot read as an option. The composer takes no sender: the sender
// goes only into a saved message's "From", and only when there is a sender address.

/**
 * One message with one recipient, the content ("Please see the attached file." when empty) and
 * an optional attachment. Returns 0 when the composer took the message, else a mail error code
 * (`mapiErrorText`), after telling the user under "Sending mail". The composer always opens:
 * showDialog cannot make the hand-over silent.
 */
int sendMailMAPI(const QString &recipientName,
                 const QString &recipientAddress,
                 const QString &senderName,
                 bool showDialog,
                 const QString &attachment,
                 const QString &content,
                 const QString &subject,
                 const QString &senderAddress);

/** The same from its own parameters: no content gives no text, no attachment no file. */
int sendMailLoaded(const QString &subject,
                   const QString &content,
                   const QString &attachment,
                   const QString &recipientAddress,
                   const QString &recipientName,
                   const QString &senderAddress,
                   const QString &senderName);

/** The text of a mail error code. */
QString mapiErrorText(int code);

/** The composer's answer when it could not be started. */
inline constexpr int kComposerNotStarted = -1;

/** The composer program, started by this absolute path. */
QString mailComposerProgram();

/**
 * Starts the program with the arguments and waits at most waitMs for its end. Answers its exit
 * code; kComposerNotStarted when it could not start; 4 (a failed action) when it crashed. A
 * program still running after the wait is left running and answers 0: some mail programs keep
 * the composer's starter in the foreground until the message window closes.
 */
int runMailComposer(const QString &program, const QStringList &arguments, int waitMs);

/**
 * What starts the composer: put in place with a TScopedInstance<TMailComposerGiven> (tests put a
 * recording stand-in there); none installed or a null one: runMailComposer with a bounded wait.
 */
struct TMailComposerGiven
{
    std::function<int(const QString &program, const QStringList &arguments)> run;
};
