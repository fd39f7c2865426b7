#include "uCipher.h"

#include "uAnsi.h"

#include <QCryptographicHash>
#include <QStringDecoder>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

#include <memory>

namespace cipher {

namespace {

constexpr int kBlock = 8;

// Blowfish lives in OpenSSL 3's legacy provider, which is not loaded by
// default. A library context of our own loads it beside the default provider,
// so the process-wide configuration is left alone.
class TBlowfish
{
public:
    TBlowfish()
    {
        fContext = OSSL_LIB_CTX_new();
        if (fContext == nullptr)
            return;
        fLegacy = OSSL_PROVIDER_load(fContext, "legacy");
        fDefault = OSSL_PROVIDER_load(fContext, "default");
        if (fLegacy != nullptr && fDefault != nullptr)
            fCipher = EVP_CIPHER_fetch(fContext, "BF-CBC", nullptr);
    }
    ~TBlowfish()
    {
        EVP_CIPHER_free(fCipher);
        if (fDefault != nullptr)
            OSSL_PROVIDER_unload(fDefault);
        if (fLegacy != nullptr)
            OSSL_PROVIDER_unload(fLegacy);
        OSSL_LIB_CTX_free(fContext);
    }
    TBlowfish(const TBlowfish &) = delete;
    TBlowfish &operator=(const TBlowfish &) = delete;

    const EVP_CIPHER *cipher() const { return fCipher; }
    OSSL_LIB_CTX *context() const { return fContext; }

private:
    OSSL_LIB_CTX *fContext = nullptr;
    OSSL_PROVIDER *fLegacy = nullptr;
    OSSL_PROVIDER *fDefault = nullptr;
    EVP_CIPHER *fCipher = nullptr;
};

const TBlowfish &blowfish()
{
    static const TBlowfish instance;
    return instance;
}

// Clears a buffer that held clear text before it is freed.
void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size()));
    bytes.clear();
}

QByteArray keyFor(const QString &phrase)
{
    return QCryptographicHash::hash(toWindows1252(phrase), QCryptographicHash::Md5);
}

// Runs Blowfish-CBC over whole blocks, OpenSSL's padding off.
std::optional<QByteArray>
run(bool encrypt, const QByteArray &key, const QByteArray &iv, const QByteArray &input)
{
    const EVP_CIPHER *algorithm = blowfish().cipher();
    if (algorithm == nullptr || input.size() % kBlock != 0 || iv.size() != kBlock)
        return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            &EVP_CIPHER_CTX_free);
    if (!context)
        return std::nullopt;
    const auto *ivBytes = reinterpret_cast<const unsigned char *>(iv.constData());
    // Blowfish takes a key of any length; the cipher's default is 16 bytes,
    // which is what MD5 gives, but it is set explicitly all the same.
    if (EVP_CipherInit_ex2(context.get(), algorithm, nullptr, nullptr, encrypt ? 1 : 0, nullptr)
            != 1
        || EVP_CIPHER_CTX_set_key_length(context.get(), static_cast<int>(key.size())) != 1
        || EVP_CipherInit_ex2(context.get(),
                              nullptr,
                              reinterpret_cast<const unsigned char *>(key.constData()),
                              ivBytes,
                              encrypt ? 1 : 0,
                              nullptr)
               != 1
        || EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1) {
        return std::nullopt;
    }
    QByteArray output(input.size() + kBlock, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(output.data());
    int written = 0;
    int last = 0;
    if (EVP_CipherUpdate(context.get(),
                         out,
                         &written,
                         reinterpret_cast<const unsigned char *>(input.constData()),
                         static_cast<int>(input.size()))
            != 1
        || EVP_CipherFinal_ex(context.get(), out + written, &last) != 1) {
        wipe(output);
        return std::nullopt;
    }
    output.truncate(written + last);
    return output;
}

} // namespace

std::optional<QByteArray> encipherBytes(const QByteArray &plain, const QString &phrase)
{
    const qsizetype whole = plain.size() / kBlock * kBlock;
    const qsizetype leftover = plain.size() - whole;
    // The text, then one last block holding the leftover bytes, zero-filled,
    // with their count in its last byte: it is there even when nothing is left.
    QByteArray input = plain.left(whole);
    QByteArray tail(kBlock, '\0');
    for (qsizetype i = 0; i < leftover; ++i)
        tail[i] = plain.at(whole + i);
    tail[kBlock - 1] = static_cast<char>(leftover);
    input.append(tail);
    wipe(tail);

    QByteArray iv(kBlock, '\0');
    if (RAND_bytes_ex(blowfish().context(), reinterpret_cast<unsigned char *>(iv.data()), kBlock, 0)
        != 1) {
        wipe(input);
        return std::nullopt;
    }
    const std::optional<QByteArray> blocks = run(true, keyFor(phrase), iv, input);
    wipe(input);
    if (!blocks)
        return std::nullopt;
    return iv + *blocks;
}

std::optional<QByteArray> decipherBytes(const QByteArray &bytes, const QString &phrase)
{
    // The IV, then at least the block that carries the count.
    if (bytes.size() % kBlock != 0 || bytes.size() < 2 * kBlock)
        return std::nullopt;
    std::optional<QByteArray> clear =
        run(false, keyFor(phrase), bytes.left(kBlock), bytes.mid(kBlock));
    if (!clear)
        return std::nullopt;
    QByteArray &text = *clear;
    const qsizetype tailStart = text.size() - kBlock;
    const int count = static_cast<unsigned char>(text.at(text.size() - 1));
    bool valid = count < kBlock;
    for (qsizetype i = tailStart + (valid ? count : 0); valid && i < text.size() - 1; ++i)
        valid = text.at(i) == '\0';
    if (!valid) {
        wipe(text);
        return std::nullopt;
    }
    text.truncate(tailStart + count);
    return clear;
}

std::optional<QByteArray> encipher(const QByteArray &plain, const QString &phrase)
{
    const std::optional<QByteArray> bytes = encipherBytes(plain, phrase);
    if (!bytes)
        return std::nullopt;
    return bytes->toBase64();
}

std::optional<QByteArray> decipher(const QByteArray &stored, const QString &phrase)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(stored.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decipherBytes(decoded.decoded, phrase);
}

std::optional<QString> encipherText(const QString &plain, const QString &phrase)
{
    QByteArray bytes = plain.toUtf8();
    const std::optional<QByteArray> stored = encipher(bytes, phrase);
    wipe(bytes);
    if (!stored)
        return std::nullopt;
    return QString::fromLatin1(*stored);
}

std::optional<QString> decipherText(const QString &stored, const QString &phrase)
{
    std::optional<QByteArray> bytes = decipher(stored.toLatin1(), phrase);
    if (!bytes)
        return std::nullopt;
    // Bytes that are not UTF-8 cannot be what was enciphered: the phrase is wrong.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(*bytes);
    wipe(*bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

} // namespace cipher
