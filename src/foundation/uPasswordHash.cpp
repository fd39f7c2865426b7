#include "uPasswordHash.h"

#include "foundation/uIniFile.h"
#include "foundation/uSettingsFiles.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <atomic>
#include <optional>

namespace passwords {

namespace {

constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

std::atomic<int> gDerivations{0};

const QString &prefix()
{
    static const QString text = QStringLiteral("pbkdf2-sha256$");
    return text;
}

std::optional<QByteArray> derive(const QString &password, const QByteArray &salt, int iterations)
{
    ++gDerivations;
    const QByteArray utf8 = password.toUtf8();
    QByteArray out(kHashBytes, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(utf8.constData(),
                                     static_cast<int>(utf8.size()),
                                     reinterpret_cast<const unsigned char *>(salt.constData()),
                                     static_cast<int>(salt.size()),
                                     iterations,
                                     EVP_sha256(),
                                     kHashBytes,
                                     reinterpret_cast<unsigned char *>(out.data()));
    if (ok != 1)
        return std::nullopt;
    return out;
}

std::optional<QByteArray> strictBase64(const QString &text, int expectedBytes)
{
    auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != expectedBytes)
        return std::nullopt;
    return decoded.decoded;
}

struct TStoredHash
{
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

/** The parts of a hashed value; nothing when any part is malformed. */
std::optional<TStoredHash> parse(const QString &stored)
{
    const QStringList parts = stored.mid(prefix().size()).split(QLatin1Char('$'));
    if (parts.size() != 3)
        return std::nullopt;
    const QString &count = parts.at(0);
    if (count.isEmpty() || count.size() > 9)
        return std::nullopt;
    for (const QChar c : count) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    TStoredHash result;
    result.iterations = count.toInt();
    if (result.iterations < 1 || result.iterations > kMaxIterations)
        return std::nullopt;
    const auto salt = strictBase64(parts.at(1), kSaltBytes);
    const auto hash = strictBase64(parts.at(2), kHashBytes);
    if (!salt || !hash)
        return std::nullopt;
    result.salt = *salt;
    result.hash = *hash;
    return result;
}

} // namespace

QString hashPassword(const QString &password, int iterations)
{
    if (iterations < 1 || iterations > kMaxIterations)
        return QString();
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), kSaltBytes) != 1)
        return QString();
    const auto hash = derive(password, salt, iterations);
    if (!hash)
        return QString();
    return prefix() + QString::number(iterations) + QLatin1Char('$')
           + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$')
           + QString::fromLatin1(hash->toBase64());
}

bool isHashed(const QString &stored)
{
    // A value that claims the hashed form is never taken as a plain password,
    // even when its parts are damaged: it then matches nothing.
    return stored.startsWith(prefix());
}

bool verifyPassword(const QString &password, const QString &stored)
{
    if (!isHashed(stored)) {
        const QByteArray typed = password.toUtf8();
        const QByteArray kept = stored.toUtf8();
        return !kept.isEmpty() && typed.size() == kept.size()
               && CRYPTO_memcmp(
                      typed.constData(), kept.constData(), static_cast<size_t>(kept.size()))
                      == 0;
    }
    const auto parts = parse(stored);
    if (!parts)
        return false;
    const auto hash = derive(password, parts->salt, parts->iterations);
    return hash
           && CRYPTO_memcmp(
                  hash->constData(), parts->hash.constData(), static_cast<size_t>(kHashBytes))
                  == 0;
}

QString dummyHash(int iterations)
{
    // A fixed salt and a hash of all zero bytes: nothing derives to it in practice, and the
    // check still derives the full count of iterations before it compares.
    static const QString salt = QString::fromLatin1(QByteArray(kSaltBytes, '\x5a').toBase64());
    static const QString hash = QString::fromLatin1(QByteArray(kHashBytes, '\0').toBase64());
    return prefix() + QString::number(qBound(1, iterations, kMaxIterations)) + QLatin1Char('$')
           + salt + QLatin1Char('$') + hash;
}

int derivationCount()
{
    return gDerivations.load();
}

QString defaultPassword()
{
    const QString section = QStringLiteral("Log-on");
    const QString key = QStringLiteral("Default password");
    QString value;
    if (const TSettingsFiles *files = TScopedInstance<TSettingsFiles>::installed()) {
        value = files->globalSettings().ReadString(section, key, QString());
    } else {
        // Before the library opens its settings (first start): read the file itself.
        const TMemIniFile global(TSettingsFiles::globalSettingsFileName(false, QString()));
        value = global.ReadString(section, key, QString());
    }
    return value.isEmpty() ? QStringLiteral("tinkerel") : value;
}

} // namespace passwords
