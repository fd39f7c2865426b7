#pragma once

#include <QFont>
#include <QPainter>

class QPointF;
class QString;

/**
 * A paint device that writes a plain text itself, without the painter laying it out, where that
 * gives what the painter's drawText gives (a vector document keeps the text as its characters).
 * The canvas asks a device it draws on for it before it hands a text to drawText.
 */
class ITextWritingDevice
{
public:
    virtual ~ITextWritingDevice() = default;

    /**
     * Writes the text with its baseline's left end at `at`, in the painter's font and pen, as
     * drawText writes it; false, writing nothing, for a text the device leaves to drawText. The
     * painter is active on this device.
     */
    virtual bool writeText(QPainter &painter, const QPointF &at, const QString &text) = 0;
};

/**
 * Whether the painter, as it stands, draws a text as one run of its font's glyphs left to right
 * with nothing more: a pen to draw it with, no line along it, the font's own capitals and
 * spacing. Only such a text is for ITextWritingDevice::writeText to write.
 */
inline bool drawsPlainRun(const QPainter &painter)
{
    const QFont &font = painter.font();
    return painter.pen().style() != Qt::NoPen && painter.layoutDirection() != Qt::RightToLeft
           && !font.underline() && !font.strikeOut() && !font.overline()
           && font.capitalization() == QFont::MixedCase && font.letterSpacing() == 0
           && font.wordSpacing() == 0;
}
