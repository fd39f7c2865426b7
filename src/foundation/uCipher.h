#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

/**
 * Blowfish-CBC cipher for secrets kept in files (the user's pass key, the
 * connections file) and for enciphered pedigree files (".ebl", the user's pass
 * key as the phrase).
 *
 * The key is the MD5 digest of a phrase taken as Windows-1252 bytes. The stored
 * form is Base64 of: 8 random IV bytes, the whole 8-byte blocks of the text,
 * and always one last block, zero-filled, holding the 0 to 7 leftover bytes
 * with their count in its last byte. The phrases of the settings' secrets are
 * installation settings (global settings file, section "Cipher").
 */
namespace cipher {

/** Enciphers bytes; nothing when the cipher could not run. */
std::optional<QByteArray> encipher(const QByteArray &plain, const QString &phrase);
/** Deciphers the stored form; nothing when it is not a valid stored form for this phrase. */
std::optional<QByteArray> decipher(const QByteArray &stored, const QString &phrase);

/**
 * Byte versions for enciphered files: the stored form is the IV and the blocks as bytes,
 * without Base64. The same failures as above.
 */
std::optional<QByteArray> encipherBytes(const QByteArray &plain, const QString &phrase);
std::optional<QByteArray> decipherBytes(const QByteArray &stored, const QString &phrase);

/** Text versions: the text goes through UTF-8; the stored form is Base64 text. */
std::optional<QString> encipherText(const QString &plain, const QString &phrase);
std::optional<QString> decipherText(const QString &stored, const QString &phrase);

} // namespace cipher
