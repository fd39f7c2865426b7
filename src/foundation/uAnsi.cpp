/*
 * Converts between Windows-1252 bytes and UTF-16 text. One table covers the 32 bytes where the
 * code page departs from Latin-1; the other bytes equal their code points. Both directions map one
 * byte to one UTF-16 unit, so the length is kept.
 */
#include "uAnsi.h"

namespace {

// 0x80..0x9F; the unassigned positions keep their C1 code point.
const char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QString fromWindows1252(const QByteArray &bytes)
{
    QString text;
    text.resize(bytes.size());
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes.at(i));
        out[i] = (c >= 0x80 && c <= 0x9F) ? QChar(kHigh[c - 0x80]) : QChar(c);
    }
    return text;
}

QByteArray toWindows1252(const QString &text, bool *lossless)
{
    QByteArray bytes;
    bytes.resize(text.size());
    bool all = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        char c = '?';
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            c = static_cast<char>(u);
        } else {
            bool found = false;
            // The table searched backwards: U+2019 stands at index 18 and gives 0x80 + 18 = 0x92.
            for (int k = 0; k < 32; ++k) {
                if (kHigh[k] == u) {
                    c = static_cast<char>(0x80 + k);
                    found = true;
                    break;
                }
            }
            if (!found)
                all = false;
        }
        bytes[i] = c;
    }
    if (lossless)
        *lossless = all;
    return bytes;
}
