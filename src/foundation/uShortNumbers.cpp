#include "foundation/uShortNumbers.h"

#include "foundation/uWholeDigits.h"

#include <charconv>
#include <cmath>

namespace {

constexpr int kSignificantDigits = 6;

/**
 * A number of at least 1 and below 1e6 to kSignificantDigits digits, as the standard library's
 * general format writes it, when its rounding is beyond doubt; false otherwise. The coordinates
 * of a large drawing are nearly all such numbers, and the library's conversion with a precision
 * takes several times as long.
 */
bool appendSixDigits(std::string &out, double value)
{
    static_assert(kSignificantDigits == 6);
    static constexpr double kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    const double magnitude = std::abs(value);
    if (!(magnitude >= 1 && magnitude < 1e6))
        return false;
    int whole = 1; // digits before the point
    while (whole < 6 && magnitude >= kPowers[whole])
        ++whole;
    const int decimals = kSignificantDigits - whole;
    const double scaled = magnitude * kPowers[decimals];
    const double below = std::floor(scaled);
    const double fraction = scaled - below;
    // The product is within a ten-billionth of the exact one: a fraction that near a half could
    // round either way.
    if (std::abs(fraction - 0.5) < 1e-9)
        return false;
    const long long digits = static_cast<long long>(below) + (fraction > 0.5 ? 1 : 0);
    if (digits >= 1000000)
        return false; // rounded up to another power of ten
    long long integer = digits;
    long long decimalsValue = 0;
    int decimalsKept = decimals;
    if (decimals > 0) {
        const long long divisor = static_cast<long long>(kPowers[decimals]);
        integer = digits / divisor;
        decimalsValue = digits % divisor;
        while (decimalsKept > 0 && decimalsValue % 10 == 0) {
            decimalsValue /= 10;
            --decimalsKept;
        }
    }
    if (value < 0)
        out += '-';
    appendWholeNumber(out, integer);
    if (decimalsKept > 0) {
        char buffer[8];
        for (int i = decimalsKept - 1; i >= 0; --i) {
            buffer[i] = char('0' + decimalsValue % 10);
            decimalsValue /= 10;
        }
        out += '.';
        out.append(buffer, std::size_t(decimalsKept));
    }
    return true;
}

} // namespace

void appendShortNumber(std::string &out, double value)
{
    if (!std::isfinite(value) || std::abs(value) > 1e15) {
        out += '0';
        return;
    }
    if (value == std::trunc(value)) {
        appendWholeNumber(out, static_cast<long long>(value));
        return;
    }
    if (appendSixDigits(out, value))
        return;
    char buffer[64];
    const auto written = std::to_chars(
        buffer, buffer + sizeof buffer, value, std::chars_format::general, kSignificantDigits);
    out.append(buffer, std::size_t(written.ptr - buffer));
}

