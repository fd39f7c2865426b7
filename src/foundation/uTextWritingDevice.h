#pragma once

class QPainter;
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
