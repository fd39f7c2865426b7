/*
 * Checks how stored passwords are made and matched. A stored value with the pbkdf2-sha256 prefix
 * is split at its dollar signs into iteration count, Base64 salt and Base64 hash, and the typed
 * password is verified against these; a value without the prefix is compared as plain text. The
 * tests pin the format to a known result, then cover new hashes, older plain values, damaged
 * values and the default password from the global settings.
 */
#include "foundation/uPasswordHash.h"
#include "foundation/uSettingsFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace passwords;

namespace {

// Computed apart from this code (Python's hashlib.pbkdf2_hmac) for the
// password "päss w0rd", salt bytes 0..15 and 1000 iterations.
const QString kKnownHash = QStringLiteral(
    "pbkdf2-sha256$1000$AAECAwQFBgcICQoLDA0ODw==$SJ46QvJPQwUMwo7Y8gfSfFEGLzkUAnFrXDlKg/rkq/Q=");

} // namespace

TEST(PasswordHash, matchesAnIndependentlyComputedHash)
{
    // The "ä" also pins how text is turned into bytes before hashing: another encoding would give
    // another hash. The last check shows that the accent is not folded away.
    EXPECT_TRUE(isHashed(kKnownHash));
    EXPECT_TRUE(verifyPassword(QStringLiteral("päss w0rd"), kKnownHash));
    EXPECT_FALSE(verifyPassword(QStringLiteral("pass w0rd"), kKnownHash));
}

TEST(PasswordHash, newHashesVerifyAndCarryTheirCountAndAFreshSalt)
{
    const QString first = hashPassword(QStringLiteral("abc123"), 1000);
    const QString second = hashPassword(QStringLiteral("abc123"), 1000);
    ASSERT_TRUE(first.startsWith(QStringLiteral("pbkdf2-sha256$1000$"))) << first.toStdString();
    // Password and count are the same, so only a fresh salt can make the two texts differ. Both
    // must still verify, since each carries its own salt.
    EXPECT_NE(first, second);
    EXPECT_TRUE(verifyPassword(QStringLiteral("abc123"), first));
    EXPECT_TRUE(verifyPassword(QStringLiteral("abc123"), second));
    EXPECT_FALSE(verifyPassword(QStringLiteral("ABC123"), first));
    EXPECT_FALSE(verifyPassword(QString(), first));
    // A count outside 1 to kMaxIterations gives an empty string instead of a hash, so callers have
    // to check for it.
    EXPECT_TRUE(hashPassword(QStringLiteral("x"), 0).isEmpty());
    EXPECT_TRUE(hashPassword(QStringLiteral("x"), kMaxIterations + 1).isEmpty());
}

TEST(PasswordHash, plainOlderValuesCompareAsText)
{
    EXPECT_FALSE(isHashed(QStringLiteral("tinkerel")));
    EXPECT_TRUE(verifyPassword(QStringLiteral("tinkerel"), QStringLiteral("tinkerel")));
    // The comparison respects case and needs the whole text: a matching beginning is not enough.
    EXPECT_FALSE(verifyPassword(QStringLiteral("Tinkerel"), QStringLiteral("tinkerel")));
    EXPECT_FALSE(verifyPassword(QStringLiteral("tinker"), QStringLiteral("tinkerel")));
    // An empty stored value is no password at all.
    EXPECT_FALSE(verifyPassword(QString(), QString()));
}

// Every case keeps the prefix, so it must be treated as a hash and refused, never compared as
// plain text. Otherwise the damaged text itself would work as the password. Most cases spoil one
// part and keep the others valid, so the refusal comes from that part: "1e3" would be 1000 if read
// as a floating-point number, 99999999999999 does not fit in 32 bits, and "AAEC" decodes to just
// three bytes.
TEST(PasswordHash, damagedStoredValuesMatchNothing)
{
    const QString salt = QStringLiteral("AAECAwQFBgcICQoLDA0ODw==");
    const QString hash = QStringLiteral("SJ46QvJPQwUMwo7Y8gfSfFEGLzkUAnFrXDlKg/rkq/Q=");
    const struct
    {
        const char *why;
        QString stored;
    } cases[] = {
        {"no parts", QStringLiteral("pbkdf2-sha256$")},
        {"missing hash", QStringLiteral("pbkdf2-sha256$1000$") + salt},
        {"extra part", kKnownHash + QStringLiteral("$x")},
        {"count zero", QStringLiteral("pbkdf2-sha256$0$") + salt + u'$' + hash},
        {"count negative", QStringLiteral("pbkdf2-sha256$-1000$") + salt + u'$' + hash},
        {"count not a number", QStringLiteral("pbkdf2-sha256$1e3$") + salt + u'$' + hash},
        {"count absurd", QStringLiteral("pbkdf2-sha256$999999999$") + salt + u'$' + hash},
        {"count overflows", QStringLiteral("pbkdf2-sha256$99999999999999$") + salt + u'$' + hash},
        {"salt not Base64", QStringLiteral("pbkdf2-sha256$1000$@@@@$") + hash},
        {"salt too short", QStringLiteral("pbkdf2-sha256$1000$AAEC$") + hash},
        {"hash too short", QStringLiteral("pbkdf2-sha256$1000$") + salt + QStringLiteral("$AAEC")},
        {"hash empty", QStringLiteral("pbkdf2-sha256$1000$") + salt + u'$'},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(isHashed(c.stored)) << c.why;
        EXPECT_FALSE(verifyPassword(QStringLiteral("päss w0rd"), c.stored)) << c.why;
        // Not a plain value either: its own text does not match it.
        EXPECT_FALSE(verifyPassword(c.stored, c.stored)) << c.why;
    }
}

TEST(PasswordHash, defaultPasswordComesFromTheGlobalSettings)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TSettingsFiles files(dir.filePath(QStringLiteral("u.ini")),
                         dir.filePath(QStringLiteral("s.ini")),
                         dir.filePath(QStringLiteral("g.ini")));
    // Makes these files the ones defaultPassword reads, as it takes no argument. Declared after
    // files, so it is destroyed before them.
    const TScopedInstance<TSettingsFiles> filesInPlace(files);
    EXPECT_EQ(defaultPassword(), QStringLiteral("tinkerel"));
    files.globalSettings().WriteString(
        QStringLiteral("Log-on"), QStringLiteral("Default password"), QStringLiteral("Welcome2"));
    // The changed setting shows at once, so the earlier answer must not have been cached.
    EXPECT_EQ(defaultPassword(), QStringLiteral("Welcome2"));
}
