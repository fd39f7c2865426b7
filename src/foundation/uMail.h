#pragma once

#include <QString>

// Handing a message to the desktop's mail composer. The program never sends mail itself: the
// composer opens with the message filled in and the user sends it from there.

/**
 * One message with one recipient, the content ("Please see the attached file." when empty) and
 * an optional attachment. Returns 0 when the composer took the message, else a mail error code
 * (`mapiErrorText`), after telling the user under "Sending mail".
 */
int sendMailMAPI(const QString &recipientName, const QString &recipientAddress, const QString &senderName,
                 bool showDialog, const QString &attachment, const QString &content, const QString &subject,
                 const QString &senderAddress);

/** The same from its own parameters: no content gives no text, no attachment no file. */
int sendMailLoaded(const QString &subject, const QString &content, const QString &attachment,
                   const QString &recipientAddress, const QString &recipientName, const QString &senderAddress,
                   const QString &senderName);

/** The text of a mail error code. */
QString mapiErrorText(int code);
