#pragma once

#include "foundation/uTextWritingDevice.h"

#include <QPaintDevice>
#include <QSize>

#include <memory>

class QIODevice;
class TSvgPaintEngine;

/**
 * A paint device that writes what is painted on it as an SVG document, made for drawings of
 * many thousands of shapes. Every distinct pen and brush, and every font with its colour, becomes
 * one class of a style sheet at the top of the document; each shape then carries its class and
 * its geometry only, whole numbers written as such and others to six significant digits. The
 * document is built in memory while it is painted and goes to the output in a few large writes
 * when the painter ends; ending answers false when the output did not take it all.
 *
 * Qt's renderer draws the document to the pixels it draws for Qt's own SVG generator's document of
 * the same painting; hatched fills are patterns defined as that generator defines them, bitmap
 * fills patterns of their image. User units are the device's pixels; the resolution sets the size
 * on paper.
 *
 * What is drawn under a clip is written in a group clipped by the clip's outline in pixels (a
 * `clipPath` defined once per outline); a clip intersected with those in force is a group within
 * their groups. Browsers honour clip paths; the renderer of Qt 6.4 draws past them.
 */
class TSvgWriter : public QPaintDevice, public ITextWritingDevice
{
public:
    /** `size` is the view box in pixels; `pixelsPerInch` sets the width and height in mm. */
    TSvgWriter(QIODevice *output, QSize size, int pixelsPerInch);
    /**
     * A device of the resolution `pixelsPerInch` (across, down) for what is drawn on it, whose
     * pixels are laid out on paper at `paperPixelsPerInch`.
     */
    TSvgWriter(QIODevice *output, QSize size, QSize pixelsPerInch, int paperPixelsPerInch);
    ~TSvgWriter() override;
    TSvgWriter(const TSvgWriter &) = delete;
    TSvgWriter &operator=(const TSvgWriter &) = delete;

    /**
     * While on, rectangles are written as paths round from their top left corner, and each
     * text's line stands its whole ascent above the baseline, the fraction of a pixel beyond
     * its whole pixels below it: as a recorded picture (QPicture) plays them back. A drawing
     * made straight onto the writer then renders as it rendered when it was recorded first.
     */
    void setPlacedAsPicture(bool on);

    /**
     * As ITextWritingDevice: a text of printable Latin-1 characters that the font has, drawn left
     * to right without lines along it, which the painter draws as one run. False for any other
     * text, which is left to drawText.
     */
    bool writeText(QPainter &painter, const QPointF &at, const QString &text) override;

    QPaintEngine *paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    std::unique_ptr<TSvgPaintEngine> fEngine;
    QSize fSize;
    QSize fPixelsPerInch;
    int fPaperPixelsPerInch;
};
