/*
 * Fits text to a width by measuring candidate strings on the canvas, so results depend on the font
 * set at the time of the call. Wrapping fills lines greedily and hands a word too wide for a line
 * to the eliding function.
 */
#include "model/uTextFit.h"

#include "foundation/uCanvas.h"

QString elidedToWidth(TCanvas &canvas, const QString &text, int width)
{
    if (canvas.textWidth(text) <= width)
        return text;
    const QString ellipsis(QChar(0x2026));
    // The longest beginning that fits with the ellipsis.
    qsizetype low = 0;
    qsizetype high = text.size();
    while (low < high) {
        // Rounding up makes the search end: with low 3 and high 4, mid is 4, whereas rounding down
        // would give 3 again and again.
        const qsizetype mid = (low + high + 1) / 2;
        if (canvas.textWidth(text.left(mid) + ellipsis) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    // A cut between the two halves of a surrogate pair would leave a broken character.
    if (low > 0 && text[low - 1].isHighSurrogate())
        --low;
    if (low == 0 && canvas.textWidth(ellipsis) > width)
        return QString();
    QString cut = text.left(low);
    while (!cut.isEmpty() && cut.back().isSpace())
        cut.chop(1);
    return cut + ellipsis;
}

QStringList wrappedToWidth(TCanvas &canvas, const QString &text, int width)
{
    if (canvas.textWidth(text) <= width)
        return {text};
    QStringList lines;
    QString line;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (canvas.textWidth(longer) <= width) {
            line = longer;
            continue;
        }
        if (!line.isEmpty())
            lines << line;
        line = elidedToWidth(canvas, word, width);
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}
