#pragma once

#include <QString>

/**
 * Enciphers an exported pedigree file with the user's pass key and, when the e-mail settings
 * say so, hands it to the mail composer. The file becomes fileName with the extension ".ebl":
 * the IV and the Blowfish-CBC blocks as bytes (cipher::encipherBytes, the pass key as the
 * phrase). It is written as fileName with ".eb1" and renamed into place; only then is the plain
 * file deleted, so a failure leaves the plain file as it was.
 *
 * The pass key is read through its getter, which opens the e-mail settings form while it is
 * empty. Returns 0 when nothing was enciphered (no pass key, or a failure, told under
 * "Encrypting and sending mail"), 1 when the enciphered file was handed to the composer, 2 when
 * it was only enciphered (no mail wanted, or the hand-over failed).
 */
int encryptAndMailFile(const QString &fileName);
