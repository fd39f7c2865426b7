/*
 * Checks the stored form that the cipher functions write and read, with OpenSSL's own Blowfish as
 * an independent witness. Parameterized round trips encipher a text, decipher it again and then
 * take the stored form apart: eight bytes of IV, the whole blocks, and a last block with the
 * leftover bytes, zero fill and their count. Other tests go the opposite way, building forms with
 * OpenSSL, well formed or damaged, and handing them to the decipher functions. One phrase serves
 * throughout, except where a wrong one is tried on purpose.
 */
#include "foundation/uAnsi.h"
#include "foundation/uCipher.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

namespace {

const QString kPhrase = QStringLiteral("Kestrel over the \u00e9stuary");

// Blowfish-CBC straight from OpenSSL, padding off: the reference the stored
// form is checked against.
QByteArray
rawBlowfish(bool encrypt, const QString &phrase, const QByteArray &iv, const QByteArray &in)
{
    // Made once, on the first call, and kept for the life of the process. OpenSSL keeps Blowfish
    // in its legacy provider; loading that into a separate context leaves the default context as
    // it was.
    static OSSL_LIB_CTX *context = [] {
        OSSL_LIB_CTX *made = OSSL_LIB_CTX_new();
        OSSL_PROVIDER_load(made, "legacy");
        OSSL_PROVIDER_load(made, "default");
        return made;
    }();
    const QByteArray key = QCryptographicHash::hash(toWindows1252(phrase), QCryptographicHash::Md5);
    EVP_CIPHER *cipher = EVP_CIPHER_fetch(context, "BF-CBC", nullptr);
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    // EVP_CipherUpdate may write up to a block more than it was given, hence the eight spare
    // bytes.
    QByteArray out(in.size() + 8, '\0');
    int written = 0;
    int last = 0;
    // The chain stops at the first failure. The cipher is set without a key at first because the
    // key length, 16 bytes for an MD5 digest, must be known before the key is taken in. Padding
    // goes off before any data, so the input must be whole blocks.
    const bool ok =
        cipher != nullptr && ctx != nullptr
        && EVP_CipherInit_ex2(ctx, cipher, nullptr, nullptr, encrypt ? 1 : 0, nullptr) == 1
        && EVP_CIPHER_CTX_set_key_length(ctx, 16) == 1
        && EVP_CipherInit_ex2(ctx,
                              nullptr,
                              reinterpret_cast<const unsigned char *>(key.constData()),
                              reinterpret_cast<const unsigned char *>(iv.constData()),
                              encrypt ? 1 : 0,
                              nullptr)
               == 1
        && EVP_CIPHER_CTX_set_padding(ctx, 0) == 1
        && EVP_CipherUpdate(ctx,
                            reinterpret_cast<unsigned char *>(out.data()),
                            &written,
                            reinterpret_cast<const unsigned char *>(in.constData()),
                            static_cast<int>(in.size()))
               == 1
        && EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char *>(out.data()) + written, &last)
               == 1;
    // Both calls accept null, so a failed fetch or allocation needs no branch of its own.
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(cipher);
    if (!ok)
        return {};
    out.truncate(written + last);
    return out;
}

struct RoundTripCase
{
    const char *name;
    QByteArray plain;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its
// bytes.
void PrintTo(const RoundTripCase &c, std::ostream *os)
{
    *os << c.name;
}

// Lengths on both sides of the 8-byte block: 7 fits in the last block, 8 leaves no leftover, 9
// leaves one byte. The row with zero bytes ends in two of them, which only the count tells apart
// from the fill.
const RoundTripCase kRoundTrips[] = {
    {"empty", QByteArray()},
    {"oneByte", QByteArray("a")},
    {"sevenBytes", QByteArray("abcdefg")},
    {"eightBytes", QByteArray("abcdefgh")},
    {"nineBytes", QByteArray("abcdefghi")},
    {"zeroBytesInside", QByteArray("a\0b\0\0", 5)},
    {"long", QByteArray("The quick brown fox jumps over the lazy dog. ").repeated(20)},
    {"nonAscii", QStringLiteral("p\u00e4ss \u20ac \u65e5\u672c").toUtf8()},
};

class CipherRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

TEST_P(CipherRoundTrip, givesBackTheTextAndLaysOutIvBlocksAndCount)
{
    const QByteArray &plain = GetParam().plain;
    const std::optional<QByteArray> stored = cipher::encipher(plain, kPhrase);
    ASSERT_TRUE(stored);
    EXPECT_EQ(cipher::decipher(*stored, kPhrase), plain);

    const QByteArray bytes = QByteArray::fromBase64(*stored);
    // A shorter text could turn up among the enciphered bytes by chance, and the empty one is
    // contained in everything.
    if (plain.size() >= 4) {
        EXPECT_FALSE(stored->contains(plain)) << "clear text in the stored form";
        EXPECT_FALSE(bytes.contains(plain));
    }

    // IV, the whole blocks, and always one more block for the leftover bytes.
    const qsizetype whole = plain.size() / 8;
    // Nine bytes give one whole block, so 8 + 8 + 8 = 24; the empty text still takes 16.
    ASSERT_EQ(bytes.size(), 8 + whole * 8 + 8);
    const QByteArray iv = bytes.left(8);
    const QByteArray clear = rawBlowfish(false, kPhrase, iv, bytes.mid(8));
    ASSERT_EQ(clear.size(), whole * 8 + 8);
    const int leftover = static_cast<int>(plain.size() % 8);
    const QByteArray tail = clear.right(8);
    // For "abcdefghi" the leftover is 1, so the last block is "i", six zeros and the count 1.
    EXPECT_EQ(static_cast<unsigned char>(tail.at(7)), leftover);
    EXPECT_EQ(tail.left(leftover), plain.right(leftover));
    EXPECT_EQ(tail.mid(leftover, 7 - leftover), QByteArray(7 - leftover, '\0'));
}

TEST_P(CipherRoundTrip, byteVersionsHoldTheSameFormWithoutBase64)
{
    const QByteArray &plain = GetParam().plain;
    const std::optional<QByteArray> bytes = cipher::encipherBytes(plain, kPhrase);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 8 + plain.size() / 8 * 8 + 8);
    EXPECT_EQ(cipher::decipherBytes(*bytes, kPhrase), plain);
    if (plain.size() >= 4) {
        EXPECT_FALSE(bytes->contains(plain)) << "clear text in the enciphered bytes";
    }
    // One form under two encodings: each side reads what the other wrote.
    EXPECT_EQ(cipher::decipher(bytes->toBase64(), kPhrase), plain);
    const std::optional<QByteArray> stored = cipher::encipher(plain, kPhrase);
    ASSERT_TRUE(stored);
    EXPECT_EQ(cipher::decipherBytes(QByteArray::fromBase64(*stored), kPhrase), plain);
}

INSTANTIATE_TEST_SUITE_P(Texts,
                         CipherRoundTrip,
                         ::testing::ValuesIn(kRoundTrips),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Cipher, textVersionsRoundTripAndStayBase64)
{
    const QString secret = QStringLiteral("S\u00fcper secret \u00f8");
    const std::optional<QString> stored = cipher::encipherText(secret, kPhrase);
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->contains(QStringLiteral("secret")));
    // The strict option matters: by default Qt skips characters outside the Base64 alphabet and
    // would accept nearly any text.
    EXPECT_EQ(
        QByteArray::fromBase64Encoding(stored->toLatin1(), QByteArray::AbortOnBase64DecodingErrors)
            .decodingStatus,
        QByteArray::Base64DecodingStatus::Ok);
    EXPECT_EQ(cipher::decipherText(*stored, kPhrase), secret);
}

TEST(Cipher, twoEncipheringsOfOneTextDiffer)
{
    const auto first = cipher::encipher("same text", kPhrase);
    const auto second = cipher::encipher("same text", kPhrase);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    // The first eight bytes are the IV, which has to be fresh for each call.
    EXPECT_NE(QByteArray::fromBase64(*first).left(8), QByteArray::fromBase64(*second).left(8));
}

TEST(Cipher, theKeyIsMd5OfTheWindows1252Phrase)
{
    // Enciphered here by OpenSSL alone: deciphering it proves the key and the layout.
    const QByteArray iv("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    // One whole block, then "ab", five zeros and the count 2: a text of ten bytes.
    const QByteArray blocks = QByteArray("12345678") + QByteArray("ab\0\0\0\0\0\x02", 8);
    const QByteArray stored = (iv + rawBlowfish(true, kPhrase, iv, blocks)).toBase64();
    EXPECT_EQ(cipher::decipher(stored, kPhrase), QByteArray("12345678ab"));
}

// A stored form made by OpenSSL directly, with a last block of our choosing.
QByteArray storedWithTail(const QByteArray &tail)
{
    const QByteArray iv(8, '\x5A');
    // The tail must be eight bytes long. With padding off OpenSSL refuses a partial block,
    // rawBlowfish returns nothing and the form would hold the IV alone.
    return (iv + rawBlowfish(true, kPhrase, iv, QByteArray("wholeblk") + tail)).toBase64();
}

struct DamageCase
{
    const char *name;
    QByteArray stored;
};

void PrintTo(const DamageCase &c, std::ostream *os)
{
    *os << c.name;
}

QByteArray flippedCountByte()
{
    // In CBC, a bit flipped in one block flips the same bit of the next clear
    // block: here the count byte of the last block becomes 0x80 + count.
    QByteArray bytes = QByteArray::fromBase64(*cipher::encipher("fourteen bytes", kPhrase));
    // Fourteen bytes take 24 in the form, so this is index 15, the last byte of the one whole
    // block. The count goes from 6 to 0x86.
    bytes[bytes.size() - 9] = static_cast<char>(bytes.at(bytes.size() - 9) ^ 0x80);
    return bytes.toBase64();
}

// Filled at program start, when the cipher already runs; kPhrase must therefore stay above it in
// this file.
const DamageCase kDamage[] = {
    {"empty", QByteArray()},
    {"notBase64", QByteArray("!!!!not base64!!!!")},
    {"ivOnly", QByteArray(8, 'x').toBase64()},
    {"notWholeBlocks", QByteArray(20, 'x').toBase64()},
    {"countAboveSeven", storedWithTail(QByteArray("\0\0\0\0\0\0\0\x08", 8))},
    {"fillNotZero", storedWithTail(QByteArray("ab\0\0\0x\0\x02", 8))},
    {"flippedCountByte", flippedCountByte()},
};

class CipherDamage : public ::testing::TestWithParam<DamageCase>
{
};

TEST_P(CipherDamage, givesNothing)
{
    EXPECT_FALSE(cipher::decipher(GetParam().stored, kPhrase));
    EXPECT_FALSE(cipher::decipherText(QString::fromLatin1(GetParam().stored), kPhrase));
    const auto decoded =
        QByteArray::fromBase64Encoding(GetParam().stored, QByteArray::AbortOnBase64DecodingErrors);
    // The row that is not Base64 has no bytes to try and is passed over; the empty one decodes to
    // no bytes and is tried.
    if (decoded) {
        EXPECT_FALSE(cipher::decipherBytes(decoded.decoded, kPhrase));
    }
}

INSTANTIATE_TEST_SUITE_P(Stored, CipherDamage, ::testing::ValuesIn(kDamage), [](const auto &info) {
    return std::string(info.param.name);
});

TEST(Cipher, aWrongPhraseNeverGivesTheText)
{
    // The form carries no check sum, so a wrong key passes the form check now
    // and then (about one time in 256) with garbage; it must never be the text.
    const QByteArray secret("a secret of some length");
    int accepted = 0;
    for (int i = 0; i < 200; ++i) {
        const auto stored = cipher::encipher(secret, kPhrase);
        ASSERT_TRUE(stored);
        const auto clear = cipher::decipher(*stored, QStringLiteral("another phrase"));
        if (clear) {
            ++accepted;
            EXPECT_NE(*clear, secret);
        }
    }
    // At one in 256, 200 tries let through fewer than one on average, so a limit of 10 leaves
    // ample room for chance.
    EXPECT_LT(accepted, 10);
}

} // namespace
