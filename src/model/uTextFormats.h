#pragma once

#include <QString>

/**
 * A number with `precision` significant digits, trailing zeros and a bare decimal point
 * removed. Values from 0.00001 up to (not including) 10^precision, after rounding, are written
 * in fixed notation ("12.35", "0.00001234", "1235"); anything outside that range in scientific
 * notation with a capital "E", no "+" sign and no leading zeros in the exponent ("1.235E4",
 * "1E-6"). 0 gives "0"; not-a-number and infinities give "NAN", "INF" and "-INF".
 *
 * printf's "%.4g" turns to scientific notation already below 0.0001 ("5e-05") and writes
 * exponents as "e+04". Result texts are read by people and by letter templates, so fixed
 * notation is kept for the whole range results take, and the rare values outside it are
 * written one way, here.
 */
QString formatGeneral(double value, int precision = 4);
