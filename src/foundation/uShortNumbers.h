#pragma once

#include <string>

/**
 * Appends a number as drawings write their coordinates: a whole number as such, any other to six
 * significant digits as the standard library's general format writes it (as Qt's SVG generator
 * writes them, so that renderers draw the same pixels). Numbers that are not finite or are beyond
 * 1e15 are written as 0.
 */
void appendShortNumber(std::string &out, double value);
