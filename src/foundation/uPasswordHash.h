#pragma once

#include <QString>

// Passwords are kept as salted PBKDF2-HMAC-SHA256 hashes in `Users.Password`:
// "pbkdf2-sha256$<iterations>$<salt>$<hash>", salt (16 bytes) and hash
// (32 bytes) in Base64. A stored value not in that form is an older plain
// password; the log-on accepts it once and replaces it with its hash.
namespace passwords {

/** The iteration count of new hashes. */
inline constexpr int kIterations = 600000;
/** Stored values asking for more iterations than this are damaged: they match nothing. */
inline constexpr int kMaxIterations = 10000000;

/** A new stored value for `password`, with a fresh random salt. Empty when the hash failed. */
QString hashPassword(const QString &password, int iterations = kIterations);

/** True when `stored` is in the hashed form (whatever its iteration count). */
bool isHashed(const QString &stored);

/**
 * True when `password` matches `stored`: a hashed value is checked by
 * recomputing the hash with its own salt and iterations (constant-time
 * compare); a plain (older) value by comparing the texts.
 */
bool verifyPassword(const QString &password, const QString &stored);

/**
 * A well-formed stored hash with `iterations` that no password matches, for a check that must
 * cost as much as a real one when there is no stored value to check against.
 */
QString dummyHash(int iterations = kIterations);

/** How many hashes this process has derived so far (tests count what a check costs). */
int derivationCount();

/** The installation's default password of new and reset users ("Default password", "Log-on"). */
QString defaultPassword();

} // namespace passwords
