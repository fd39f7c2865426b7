/*
 * Turns a number into short text by letting Qt round it in scientific form first and choosing the
 * notation from the resulting exponent. Both notations then lose their trailing zeros.
 */
#include "uTextFormats.h"

#include <cmath>

namespace {

void dropTrailingZeros(QString &digits)
{
    // Without a point the zeros are part of the value: 1200 must not become 12.
    if (!digits.contains(QLatin1Char('.')))
        return;
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    if (digits.endsWith(QLatin1Char('.')))
        digits.chop(1);
}

} // namespace

QString formatGeneral(double value, int precision)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");
    precision = qBound(1, precision, 17);

    // The scientific form tells the exponent after rounding (9999.7 becomes 1.000e+04).
    const QString scientific = QString::number(value, 'e', precision - 1);
    const qsizetype ePos = scientific.indexOf(QLatin1Char('e'));
    const int exponent = scientific.mid(ePos + 1).toInt();
    if (exponent >= -5 && exponent < precision) {
        // With precision 4, 12.5 has exponent 1, so two decimals give "12.50", then "12.5".
        QString fixed = QString::number(value, 'f', precision - 1 - exponent);
        dropTrailingZeros(fixed);
        return fixed;
    }
    QString mantissa = scientific.left(ePos);
    dropTrailingZeros(mantissa);
    return mantissa + QLatin1Char('E') + QString::number(exponent);
}
