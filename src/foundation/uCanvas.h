#pragma once

#include "foundation/uGraphics.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

class QPaintDevice;
class QPainter;
class QFont;

// Pen, brush and font as every drawing routine sets them on a canvas before it
// draws. They are plain values: a routine remembers one, changes it and puts it
// back, and the canvas applies what is in force when it draws.
enum TPenStyle : int { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

// pmXor and pmNotXor draw a line so that drawing it a second time restores what
// was under it: the drag outlines rely on that to erase themselves.
enum TPenMode : int { pmCopy, pmXor, pmNotXor };

enum TBrushStyle : int {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

// Background mode of texts (and of hatched brushes and broken pens): the
// platform's values.
enum TBackgroundMode : int { bkTransparent = 1, bkOpaque = 2 };

// Text-alignment flags, combined with "|": the platform's values, which the
// drawing code passes as numbers (14 = centre and bottom, 6 = centre and top,
// 8 = left and bottom, 24 = left and baseline, 2 = right and top).
inline constexpr unsigned taLeft = 0;
inline constexpr unsigned taUpdateCP = 1;
inline constexpr unsigned taRight = 2;
inline constexpr unsigned taCenter = 6;
inline constexpr unsigned taTop = 0;
inline constexpr unsigned taBottom = 8;
inline constexpr unsigned taBaseline = 24;
inline constexpr unsigned kHorizontalAlignMask = 6;
inline constexpr unsigned kVerticalAlignMask = 24;

struct TPen
{
    TColor Color = clBlack;
    int Width = 1; // pixels; 0 draws as 1
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;

    friend bool operator==(const TPen &, const TPen &) = default;
};

struct TBrush
{
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    // An 8 x 8 pattern; while it is set it fills in place of colour and style.
    QImage Bitmap;

    bool hasBitmap() const { return !Bitmap.isNull(); }
    friend bool operator==(const TBrush &a, const TBrush &b)
    {
        return a.Color == b.Color && a.Style == b.Style && a.Bitmap == b.Bitmap;
    }
};

struct TSize
{
    int cx = 0;
    int cy = 0;

    friend constexpr bool operator==(const TSize &, const TSize &) = default;
};

/**
 * Maps the font names that stored settings and documents carry to the metric-
 * compatible faces installed with the program (Calibri, Cambria, Constantia,
 * Tahoma, MS Sans Serif, Georgia). Called once at start; calling it again does
 * nothing. The stored names are never rewritten.
 */
void installFontSubstitutions();

/** The QFont for a font drawn on a device of pixelsPerInch (its height in device pixels). */
QFont toQFont(const TFont &font, int pixelsPerInch);

/**
 * The surface every Draw takes: the screen, a picture, a printed page, an SVG or
 * PDF file, or a recording in tests. Coordinates are device pixels. Rectangles
 * and ellipses leave their right and bottom edges outside, a line leaves out its
 * end point, as the stored geometry of the drawings assumes.
 */
class TCanvas
{
public:
    virtual ~TCanvas();
    TCanvas(const TCanvas &) = delete;
    TCanvas &operator=(const TCanvas &) = delete;

    TPen &pen() { return fPen; }
    const TPen &pen() const { return fPen; }
    TBrush &brush() { return fBrush; }
    const TBrush &brush() const { return fBrush; }
    /** The font in force; its PixelsPerInch is this canvas's, so Height is in its pixels. */
    TFont &font() { return fFont; }
    const TFont &font() const { return fFont; }
    /** Takes a font; one made for another resolution keeps its size in points. */
    void setFont(const TFont &font);

    int bkMode() const { return fBkMode; }
    /** Returns the former mode. Opaque text is backed by the brush colour. */
    int setBkMode(int mode);
    unsigned textAlign() const { return fTextAlign; }
    /** Returns the former flags. */
    unsigned setTextAlign(unsigned flags);

    TPoint penPos() const { return fPenPos; }
    void moveTo(int x, int y);
    void moveTo(const TPoint &p) { moveTo(p.X, p.Y); }
    /** A line from the pen position to (x, y), without that end point; the pen moves there. */
    void lineTo(int x, int y);
    void lineTo(const TPoint &p) { lineTo(p.X, p.Y); }
    /** Lines through the points, without the last point; the pen position stays. */
    void polyline(const std::vector<TPoint> &points);
    /** A closed shape filled with the brush (alternate rule) and outlined with the pen. */
    void polygon(const std::vector<TPoint> &points);
    void rectangle(int left, int top, int right, int bottom);
    void rectangle(const TRect &r) { rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    /** Fills with the brush only; no outline. */
    void fillRect(const TRect &r);
    void ellipse(int left, int top, int right, int bottom);
    void ellipse(const TRect &r) { ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    /**
     * A sector of the ellipse in the box, counter-clockwise from the ray through
     * (x3, y3) to the ray through (x4, y4); the points give directions from the
     * centre only. Equal directions give the whole ellipse.
     */
    void pie(int left, int top, int right, int bottom, int x3, int y3, int x4, int y4);
    /** The outline of the same part of the ellipse as pie, without the radii. */
    void arc(int left, int top, int right, int bottom, int x3, int y3, int x4, int y4);
    /**
     * Writes the text at (x, y) as the alignment flags say (the pen position when
     * taUpdateCP is set), turned by the font's orientation, on the brush colour when
     * the background is opaque. The pen moves to (x + width, y).
     */
    void textOut(int x, int y, const QString &text);
    TSize textExtent(const QString &text);
    int textWidth(const QString &text) { return textExtent(text).cx; }
    int textHeight(const QString &text) { return textExtent(text).cy; }
    /** Whether the font in force has a glyph for the character (no fallback font). */
    virtual bool fontHasGlyph(char32_t character) = 0;
    /** The colour at a pixel; clNone where the target cannot be read or outside it. */
    virtual TColor pixel(int x, int y) = 0;
    /** The clip rectangle: the area being drawn (the whole target when none is set). */
    virtual TRect clipRect() const = 0;
    virtual void setClipRect(const TRect &r) = 0;
    virtual void resetClipRect() = 0;
    /** Draws the image scaled into the rectangle. */
    void stretchDraw(const TRect &r, const QImage &image);
    virtual int pixelsPerInchX() const = 0;
    virtual int pixelsPerInchY() const = 0;
    int pixelsPerInch() const { return pixelsPerInchX(); }
    /** Lets the target catch up with drawing done outside the canvas; nothing to do here. */
    virtual void refresh() {}

protected:
    TCanvas() = default;
    /** Call from the constructor of a descendant once its resolution is known. */
    void initialiseFont();

    virtual void doLine(const TPoint &from, const TPoint &to) = 0;
    virtual void doPolyline(const std::vector<TPoint> &points) = 0;
    virtual void doPolygon(const std::vector<TPoint> &points) = 0;
    virtual void doRectangle(const TRect &r) = 0;
    virtual void doFillRect(const TRect &r) = 0;
    virtual void doEllipse(const TRect &r) = 0;
    virtual void doPie(const TRect &r, const TPoint &start, const TPoint &end) = 0;
    virtual void doArc(const TRect &r, const TPoint &start, const TPoint &end) = 0;
    /** (x, y) is the anchor point as given; alignment and orientation are the font's and flags'. */
    virtual void doTextOut(const TPoint &at, const QString &text) = 0;
    virtual TSize doTextExtent(const QString &text) = 0;
    virtual void doStretchDraw(const TRect &r, const QImage &image) = 0;

private:
    TPen fPen;
    TBrush fBrush;
    TFont fFont;
    int fBkMode = bkOpaque;
    unsigned fTextAlign = taLeft | taTop;
    TPoint fPenPos;
};

/**
 * The canvas over a QPainter: a QImage, a QPdfWriter, a QSvgGenerator or a widget.
 * Drawing is aliased so it covers the pixels the stored geometry expects; the
 * line-erasing pen modes work on raster targets (images, widgets) and draw as
 * plain lines on vector ones.
 */
class TPainterCanvas : public TCanvas
{
public:
    /** Begins its own painter on the device and ends it when destroyed. */
    explicit TPainterCanvas(QPaintDevice *device);
    /** Draws through a painter that is already active (a paint event); it stays active. */
    explicit TPainterCanvas(QPainter *painter);
    ~TPainterCanvas() override;

    QPainter *painter() const { return fPainter; }
    bool isActive() const;

    bool fontHasGlyph(char32_t character) override;
    TColor pixel(int x, int y) override;
    TRect clipRect() const override;
    void setClipRect(const TRect &r) override;
    void resetClipRect() override;
    int pixelsPerInchX() const override;
    int pixelsPerInchY() const override;
    /**
     * The rectangle the letters of the text cover in the font, from the left end of its
     * baseline: QFontMetricsF::boundingRect with the glyphs as they are shaped to be drawn,
     * marks and letters of fallback faces where they stand. Kept with the text's width.
     */
    QRectF textInk(const QString &text);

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
    /** Writes the text as doTextOut does, its width in the font as doTextExtent measures it. */
    void textOutMeasured(const TPoint &at, const QString &text, int width);

private:
    void setUp();
    void applyPen();
    void applyBrush();
    bool isRaster() const;

    std::unique_ptr<QPainter> fOwnPainter;
    QPainter *fPainter = nullptr;
};
