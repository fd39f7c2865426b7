#pragma once

#include "foundation/uCanvas.h"

#include <QSize>
#include <QString>

#include <memory>
#include <vector>

enum class TCanvasOp {
    LineTo,
    Polyline,
    Polygon,
    Rectangle,
    FillRect,
    Ellipse,
    Pie,
    Arc,
    TextOut,
    StretchDraw,
};

const char *canvasOpName(TCanvasOp op);

/** One drawing call with the canvas state in force when it was made. */
struct TCanvasRecord
{
    TCanvasOp op = TCanvasOp::LineTo;
    // LineTo: start and end; Polyline, Polygon: the points; Pie, Arc: the two
    // radial points; TextOut: the anchor point as given.
    std::vector<TPoint> points;
    // Rectangle, FillRect, Ellipse, Pie, Arc: the box; TextOut: the box the text
    // covers (unturned); StretchDraw: the target.
    TRect rect;
    QString text;
    QSize imageSize;

    TPen pen;
    TBrush brush;
    TFont font;
    int bkMode = bkOpaque;
    unsigned textAlign = 0;
    TRect clip;
};

/** How a recording canvas measures its texts. */
enum class TTextMetrics {
    /** Fixed boxes, the same on every machine. */
    Fixed,
    /** The fonts the program draws with, as an image of the canvas's resolution measures them. */
    Fonts,
};

/**
 * A canvas that draws nothing and records every drawing call. Its text metrics are
 * fixed by default, so no test depends on the fonts of the machine: a character is
 * kCharWidth pixels wide and a line kLineHeight pixels high at the default
 * character height of 11 pixels, both growing in proportion to |font height|. Measured
 * with the fonts, a text's box is where its line and its letters reach as an image draws
 * them.
 */
class TRecordingCanvas : public TCanvas
{
public:
    static constexpr int kCharWidth = 7;
    static constexpr int kLineHeight = 13;
    static constexpr int kReferenceHeight = 11;

    /** A canvas of the given size (its clip rectangle) and resolution. */
    explicit TRecordingCanvas(const TRect &bounds = {0, 0, 2000, 2000},
                              int pixelsPerInch = 96,
                              TTextMetrics metrics = TTextMetrics::Fixed);
    ~TRecordingCanvas() override;

    const std::vector<TCanvasRecord> &records() const { return fRecords; }
    void clearRecords() { fRecords.clear(); }
    /** The records of one kind, in order. */
    std::vector<TCanvasRecord> recordsOf(TCanvasOp op) const;

    /** The answer of every pixel read. */
    void setPixelColour(TColor colour) { fPixelColour = colour; }
    /** Whether the font in force has every glyph (true) or only Latin-1 (false). */
    void setCoversAllGlyphs(bool all) { fCoversAllGlyphs = all; }

    bool fontHasGlyph(char32_t character) override;
    TColor pixel(int x, int y) override;
    TRect clipRect() const override { return fClip; }
    void setClipRect(const TRect &r) override { fClip = r; }
    void resetClipRect() override { fClip = fBounds; }
    int pixelsPerInchX() const override { return fPixelsPerInch; }
    int pixelsPerInchY() const override { return fPixelsPerInch; }

protected:
    void doLine(const TPoint &from, const TPoint &to) override;
    void doPolyline(const std::vector<TPoint> &points) override;
    void doPolygon(const std::vector<TPoint> &points) override;
    void doRectangle(const TRect &r) override;
    void doFillRect(const TRect &r) override;
    void doEllipse(const TRect &r) override;
    void doPie(const TRect &r, const TPoint &start, const TPoint &end) override;
    void doArc(const TRect &r, const TPoint &start, const TPoint &end) override;
    void doTextOut(const TPoint &at, const QString &text) override;
    TSize doTextExtent(const QString &text) override;
    void doStretchDraw(const TRect &r, const QImage &image) override;

private:
    TCanvasRecord &record(TCanvasOp op);

    std::vector<TCanvasRecord> fRecords;
    TRect fBounds;
    TRect fClip;
    int fPixelsPerInch;
    TColor fPixelColour = clWhite;
    bool fCoversAllGlyphs = true;
    /** The image and its canvas that measure with the fonts; none with the fixed metrics. */
    struct TFontMeasure;
    std::unique_ptr<TFontMeasure> fFonts;
};
