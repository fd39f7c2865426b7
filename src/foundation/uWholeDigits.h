#pragma once

#include <cstddef>
#include <string>

/**
 * Appends a whole number's digits, written digit by digit: large documents and statements hold
 * thousands of numbers, and the standard library's integer conversion keeps a table of its own in
 * every library that uses it, which keeps the library from being unloaded.
 */
inline void appendWholeNumber(std::string &out, long long value)
{
    char digits[24];
    char *end = digits + sizeof digits;
    char *start = end;
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    do {
        *--start = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--start = '-';
    out.append(start, std::size_t(end - start));
}
