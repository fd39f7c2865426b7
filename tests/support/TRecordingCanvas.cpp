#include "TRecordingCanvas.h"

#include "foundation/uBoundsCanvas.h"

#include <QImage>

#include <cmath>
#include <cstdlib>
#include <optional>

const char *canvasOpName(TCanvasOp op)
{
    switch (op) {
    case TCanvasOp::LineTo:
        return "LineTo";
    case TCanvasOp::Polyline:
        return "Polyline";
    case TCanvasOp::Polygon:
        return "Polygon";
    case TCanvasOp::Rectangle:
        return "Rectangle";
    case TCanvasOp::FillRect:
        return "FillRect";
    case TCanvasOp::Ellipse:
        return "Ellipse";
    case TCanvasOp::Pie:
        return "Pie";
    case TCanvasOp::Arc:
        return "Arc";
    case TCanvasOp::TextOut:
        return "TextOut";
    case TCanvasOp::StretchDraw:
        return "StretchDraw";
    }
    return "?";
}

struct TRecordingCanvas::TFontMeasure
{
    explicit TFontMeasure(int pixelsPerInch)
        : image(1, 1, QImage::Format_RGB32)
    {
        const int dotsPerMeter = int(std::lround(pixelsPerInch / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        canvas.emplace(&image);
    }
    QImage image;
    std::optional<TPainterCanvas> canvas;
};

TRecordingCanvas::TRecordingCanvas(const TRect &bounds, int pixelsPerInch, TTextMetrics metrics)
    : fBounds(bounds)
    , fClip(bounds)
    , fPixelsPerInch(pixelsPerInch > 0 ? pixelsPerInch : 96)
{
    if (metrics == TTextMetrics::Fonts)
        fFonts = std::make_unique<TFontMeasure>(fPixelsPerInch);
    initialiseFont();
}

TRecordingCanvas::~TRecordingCanvas() = default;

std::vector<TCanvasRecord> TRecordingCanvas::recordsOf(TCanvasOp op) const
{
    std::vector<TCanvasRecord> result;
    for (const TCanvasRecord &r : fRecords)
        if (r.op == op)
            result.push_back(r);
    return result;
}

TCanvasRecord &TRecordingCanvas::record(TCanvasOp op)
{
    TCanvasRecord &r = fRecords.emplace_back();
    r.op = op;
    r.pen = pen();
    r.brush = brush();
    r.font = font();
    r.bkMode = bkMode();
    r.textAlign = textAlign();
    r.clip = fClip;
    return r;
}

bool TRecordingCanvas::fontHasGlyph(char32_t character)
{
    return fCoversAllGlyphs || character < 0x100;
}

TColor TRecordingCanvas::pixel(int x, int y)
{
    return ptInRect(fBounds, {x, y}) ? fPixelColour : clNone;
}

void TRecordingCanvas::doLine(const TPoint &from, const TPoint &to)
{
    record(TCanvasOp::LineTo).points = {from, to};
}

void TRecordingCanvas::doPolyline(const std::vector<TPoint> &points)
{
    record(TCanvasOp::Polyline).points = points;
}

void TRecordingCanvas::doPolygon(const std::vector<TPoint> &points)
{
    record(TCanvasOp::Polygon).points = points;
}

void TRecordingCanvas::doRectangle(const TRect &r)
{
    record(TCanvasOp::Rectangle).rect = r;
}

void TRecordingCanvas::doFillRect(const TRect &r)
{
    record(TCanvasOp::FillRect).rect = r;
}

void TRecordingCanvas::doEllipse(const TRect &r)
{
    record(TCanvasOp::Ellipse).rect = r;
}

void TRecordingCanvas::doPie(const TRect &r, const TPoint &start, const TPoint &end)
{
    TCanvasRecord &rec = record(TCanvasOp::Pie);
    rec.rect = r;
    rec.points = {start, end};
}

void TRecordingCanvas::doArc(const TRect &r, const TPoint &start, const TPoint &end)
{
    TCanvasRecord &rec = record(TCanvasOp::Arc);
    rec.rect = r;
    rec.points = {start, end};
}

void TRecordingCanvas::doTextOut(const TPoint &at, const QString &text)
{
    if (fFonts) {
        // Where the line and the letters reach, as the image writes the text.
        TBoundsCanvas written(*fFonts->canvas);
        written.font() = font();
        written.setTextAlign(textAlign());
        written.textOut(at.X, at.Y, text);
        TCanvasRecord &rec = record(TCanvasOp::TextOut);
        rec.points = {at};
        // The bounds take a pixel more all round for the letters' smoothed edges.
        rec.rect = written.isEmpty() ? TRect{at.X, at.Y, at.X, at.Y}
                                     : inflateRect(written.bounds(), -1, -1);
        rec.text = text;
        return;
    }
    const TSize size = doTextExtent(text);
    int left = at.X;
    switch (textAlign() & kHorizontalAlignMask) {
    case taCenter:
        left -= size.cx / 2;
        break;
    case taRight:
        left -= size.cx;
        break;
    default:
        break;
    }
    // The fixed metrics put the baseline a fifth of the line above the bottom.
    const int descent = size.cy / 5;
    int top = at.Y;
    switch (textAlign() & kVerticalAlignMask) {
    case taBaseline:
        top -= size.cy - descent;
        break;
    case taBottom:
        top -= size.cy;
        break;
    default:
        break;
    }
    TCanvasRecord &rec = record(TCanvasOp::TextOut);
    rec.points = {at};
    rec.rect = {left, top, left + size.cx, top + size.cy};
    rec.text = text;
}

TSize TRecordingCanvas::doTextExtent(const QString &text)
{
    if (fFonts) {
        fFonts->canvas->font() = font();
        return fFonts->canvas->textExtent(text);
    }
    const int height = font().Height == 0 ? kReferenceHeight : std::abs(font().Height);
    const auto scaled = [height](int reference) {
        return roundHalfEven(double(reference) * height / kReferenceHeight);
    };
    return {int(text.size()) * scaled(kCharWidth), scaled(kLineHeight)};
}

void TRecordingCanvas::doStretchDraw(const TRect &r, const QImage &image)
{
    TCanvasRecord &rec = record(TCanvasOp::StretchDraw);
    rec.rect = r;
    rec.imageSize = image.size();
}
