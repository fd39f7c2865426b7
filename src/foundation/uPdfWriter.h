#pragma once

#include "foundation/uTextWritingDevice.h"

#include <QPageLayout>
#include <QPaintDevice>
#include <QSize>

#include <memory>

class QIODevice;
class TPdfPaintEngine;

/**
 * A paint device that writes what is painted on it as a PDF (1.4) document, made for drawings of
 * many thousands of shapes and texts. Pages have the given layout at the given resolution and
 * answer as a printer of that resolution would (its page rectangle, its dots per inch), so what
 * is painted for the printer paints the same here.
 *
 * Each page's content is one stream with short numbers, where a colour, a line's width, cap,
 * join and dashes, the clip and the opacity are written only when they change, compressed at a
 * fast level. Texts are written as texts in the fonts they are drawn in, so that they can be
 * searched and copied: each font is embedded once, with the outlines of the glyphs the document
 * uses (TrueType fonts; a text in a font without TrueType outlines, or with characters the font
 * lacks, is drawn as outlines instead). Hatched brushes are tiling patterns of the page's device
 * pixels, as the printer draws them; images are embedded compressed, with a soft mask where they
 * have transparency. Gradients are drawn by the painter as images.
 *
 * The document goes to the output while it is painted and is ended when the painter ends; ending
 * answers false when the output did not take all of it.
 */
class TPdfWriter : public QPaintDevice, public ITextWritingDevice
{
public:
    /** Pages of `layout` at `resolution` dots per inch. */
    TPdfWriter(QIODevice *output, const QPageLayout &layout, int resolution);
    ~TPdfWriter() override;
    TPdfWriter(const TPdfWriter &) = delete;
    TPdfWriter &operator=(const TPdfWriter &) = delete;

    /** The layout of the pages begun from now on. */
    void setPageLayout(const QPageLayout &layout);
    QPageLayout pageLayout() const { return fLayout; }
    int resolution() const { return fResolution; }

    /** Colours written as their greys, as a printer set to grey scale prints them. */
    void setGrayscale(bool on);

    /**
     * While it lasts, the writer answers as a device of `dotsPerInch` (across, down) to what
     * measures it, as a picture recorded at that resolution did, and places texts as playing
     * such a picture places them (a fraction of a pixel off the baseline asked for): a drawing
     * made for the picture comes out as the played picture, and the painter's transformation
     * alone sets where it goes on the page.
     */
    class TDrawnAt
    {
    public:
        TDrawnAt(TPdfWriter &writer, QSize dotsPerInch);
        ~TDrawnAt();
        TDrawnAt(const TDrawnAt &) = delete;
        TDrawnAt &operator=(const TDrawnAt &) = delete;

    private:
        TPdfWriter &fWriter;
        QSize fHeld;
    };

    /** Ends the page and begins the next; false when the painter is not active on the writer. */
    bool newPage();

    /**
     * As ITextWritingDevice: a text that needs no more than its font's own glyphs, drawn left to
     * right without lines along it, is written without the painter laying it out, as drawText
     * writes it. False for any other text, and while a clip waits to be handed over.
     */
    bool writeText(QPainter &painter, const QPointF &at, const QString &text) override;

    QPaintEngine *paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    std::unique_ptr<TPdfPaintEngine> fEngine;
    QPageLayout fLayout;
    int fResolution;
    QRect fPaintRect; // the page's paintable rectangle in device pixels
    QSize fDrawnAt;   // while a TDrawnAt lasts: the resolution answered; else empty
};
