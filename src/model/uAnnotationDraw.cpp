// Drawing an annotation: its RTF document laid out in the narrowest box that keeps
// its line breaks, at the drawing scale, over the background colour.

#include "foundation/uAttributes.h"
#include "foundation/uBoundsCanvas.h"
#include "foundation/uCanvas.h"
#include "foundation/uEveryScript.h"
#include "model/uAnnotations.h"
#include "model/uRtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPalette>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <QtMath>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace {

constexpr int kTwipsPerInch = 1440;
// The fitting: eight rounds that shrink the width by 1/2, 1/4 ... 1/256 of itself, each
// at most 33 times, keep the narrowest width at which the text is as high as at full
// width, plus this much to spare.
constexpr int kFitRounds = 8;
constexpr int kFitSteps = 33;
constexpr int kSpareTwips = 100;
// Each step of the fitting lays the whole document out again. A document longer than this
// (no note is; a hostile one may be) keeps the full width instead, so that drawing it
// stays a matter of one layout.
constexpr int kFitCharacterLimit = 20000;
// Device pixels drawn beyond the area being drawn, for letters that overhang their line.
constexpr int kClipMargin = 8;
// Qt lays a paragraph out line by line, and each line costs time in proportion to the whole
// paragraph, so one paragraph of a megabyte takes seconds where the same text in short
// paragraphs takes a fraction of one. Longer paragraphs (no note has them) are drawn cut into
// pieces of about this many characters, each piece starting on a new line.
constexpr int kDrawnParagraphLimit = 4096;

int clampToInt(std::int64_t value)
{
    return int(std::clamp<std::int64_t>(
        value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int twipsToPixels(std::int64_t twips, int pixelsPerInch)
{
    return clampToInt(twips * pixelsPerInch / kTwipsPerInch);
}

int validResolution(int pixelsPerInch)
{
    return pixelsPerInch > 0 ? pixelsPerInch : 96;
}

// A one-pixel image of the given resolution: the device the layout refers to when the
// canvas has none of its own, and between drawings.
QImage standInDevice(int pixelsPerInchX, int pixelsPerInchY)
{
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(qRound(pixelsPerInchX / 0.0254));
    image.setDotsPerMeterY(qRound(pixelsPerInchY / 0.0254));
    return image;
}

// A height of the layout's pixels in twips, rounded up.
int heightTwips(double pixels, int pixelsPerInchY)
{
    return clampToInt(qCeil(pixels * kTwipsPerInch / pixelsPerInchY - 1e-6));
}

// The height of the document laid out whole at its width, in twips.
int wholeHeight(QTextDocument &document, int pixelsPerInchY)
{
    return heightTwips(document.size().height(), pixelsPerInchY);
}

// The height of the document laid out at the width, in twips.
int measuredHeight(QTextDocument &document, int widthTwips, int pixelsPerInchX, int pixelsPerInchY)
{
    document.setTextWidth(double(std::max(0, widthTwips)) * pixelsPerInchX / kTwipsPerInch);
    return wholeHeight(document, pixelsPerInchY);
}

// Whether the paragraphs keep their shaped text once laid out or drawn. Off while the fitting
// lays the document out at widths it is not drawn at, and on screen, where the layout would
// otherwise keep all of it; on for drawing, so that the lines drawn once (those in view) are
// only painted when drawn again, as the window scrolls or repaints.
void keepShapedText(QTextDocument &document, bool keep)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        block.layout()->setCacheEnabled(keep);
}

struct TFit
{
    int width = 0;  // twips
    // Twips: the whole text's height, or while `whole` is false, the height of the lines laid out
    // so far, the rest of the text below them not yet laid out.
    int height = 0;
    bool whole = true;
};

// Lays the document, set to its width, out down to `wanted` pixels below its top (and no
// further, but for the rest of a paragraph) and answers the height in twips: the whole text's
// where it ends above that row, else at least `wanted`, and no more than the whole height.
TFit heightDownTo(QTextDocument &document, double wanted, int pixelsPerInchY)
{
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    // Finding the paragraph at the row lays the text out down to it.
    const int at = layout->hitTest(QPointF(0, std::max(0.0, wanted)), Qt::FuzzyHit);
    for (QTextBlock block = document.findBlock(at); block.isValid() && block.next().isValid();
         block = block.next()) {
        const double bottom = layout->blockBoundingRect(block).bottom();
        if (bottom >= wanted)
            return {0, heightTwips(bottom, pixelsPerInchY), false};
    }
    // The last paragraph is laid out: so is the whole text.
    return {0, wholeHeight(document, pixelsPerInchY), true};
}

// Fits the document and leaves it laid out at the fitted width, as it is drawn; with keepShaped,
// the layout that is drawn keeps the text it shaped, so drawing does not shape it again. A
// document too long to fit is laid out at the full width, and with `wanted` (pixels below its
// top) only down to there, as heightDownTo lays it out.
TFit fitDocument(QTextDocument &document,
                 int rightTwips,
                 int pixelsPerInchX,
                 int pixelsPerInchY,
                 bool keepShaped,
                 std::optional<double> wanted)
{
    int laidOutAt = 0;
    const auto measure = [&](int right) {
        laidOutAt = right;
        return measuredHeight(document, right, pixelsPerInchX, pixelsPerInchY);
    };
    const bool fitting = document.characterCount() <= kFitCharacterLimit;
    keepShapedText(document, keepShaped && !fitting);
    if (!fitting && wanted) {
        document.setTextWidth(double(std::max(0, rightTwips)) * pixelsPerInchX / kTwipsPerInch);
        TFit fit = heightDownTo(document, *wanted, pixelsPerInchY);
        fit.width = rightTwips;
        return fit;
    }
    const int height = measure(rightTwips);
    int width = rightTwips;
    if (fitting) {
        std::int64_t a = 1;
        for (int round = 0; round < kFitRounds; ++round) {
            a *= 2;
            std::int64_t right = width;
            for (int step = 0; step < kFitSteps; ++step) {
                // The layout is not cut off at a bottom of twice the height: any height
                // beyond that differs from the full-width height as well.
                width = clampToInt(right + kSpareTwips);
                right = right * (a - 1) / a;
                if (measure(int(right)) != height)
                    break;
            }
        }
    }
    if (laidOutAt != width) {
        keepShapedText(document, keepShaped);
        measure(width);
    }
    return {width, height, true};
}

// Cuts the document's overlong paragraphs after a blank near every kDrawnParagraphLimit
// characters (or right there when there is none), keeping their formats.
void cutLongParagraphs(QTextDocument &document)
{
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.length() - 1 <= kDrawnParagraphLimit)
            continue;
        const QString text = block.text();
        std::vector<qsizetype> cuts;
        for (qsizetype start = 0; text.size() - start > kDrawnParagraphLimit;) {
            const qsizetype blank = text.lastIndexOf(u' ', start + kDrawnParagraphLimit);
            start = blank > start + kDrawnParagraphLimit / 2 ? blank + 1
                                                             : start + kDrawnParagraphLimit;
            cuts.push_back(start);
        }
        // From the end, so that the places still to cut keep their positions.
        const int position = block.position();
        for (auto cut = cuts.rbegin(); cut != cuts.rend(); ++cut) {
            cursor.setPosition(position + int(*cut));
            cursor.insertBlock();
        }
        block = document.findBlock(position);
    }
    cursor.endEditBlock();
}

QPainter *painterOf(TCanvas &canvas)
{
    auto *painterCanvas = dynamic_cast<TPainterCanvas *>(&canvas);
    if (painterCanvas == nullptr || !painterCanvas->isActive())
        return nullptr;
    return painterCanvas->painter();
}

// The device the document is laid out for: the canvas's own, or, where the drawing is only
// measured, that of the canvas it is measured for, so that it is laid out as it will be drawn.
QPaintDevice *layoutDeviceOf(TCanvas &canvas)
{
    TCanvas *measured = &canvas;
    while (auto *bounds = dynamic_cast<TBoundsCanvas *>(measured))
        measured = &bounds->measured();
    QPainter *painter = painterOf(*measured);
    return painter != nullptr ? painter->device() : nullptr;
}

} // namespace

/** The parsed document and the box it was fitted into, with what the fit depends on. */
struct TAnnotation::TLayout
{
    QByteArray stream;
    QTextDocument document;
    bool empty = true;

    bool fitted = false;
    float scale = 0;
    int pixelsPerInchX = 0;
    int pixelsPerInchY = 0;
    int deviceType = 0;
    int areaTwips = 0;
    TFit fit;
    // The room the window last showed the text in, or else the one the first measure of the
    // drawing laid it out in; 0 while neither has. Kept when the text changes.
    int placedAreaTwips = 0;
    QImage standIn;

    explicit TLayout(const QByteArray &bytes)
        : stream(bytes)
    {
        installFontSubstitutions();
        document.setUndoRedoEnabled(false);
        document.setDocumentMargin(0);
        // Default of the rich-text control: 8-point "MS Sans Serif".
        document.setDefaultFont(QFont(QStringLiteral("MS Sans Serif"), 8));
        QTextOption option = document.defaultTextOption();
        // A word wider than the box breaks, as in the rich-text control: the fitting
        // relies on the height growing once the width is below the widest word.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        document.setDefaultTextOption(option);
        readRtf(stream, document);
        cutLongParagraphs(document);
        // No slanted face installed has Arabic letters, say, and Qt takes no other face for them
        // in that style: such runs are drawn (and measured) upright. The stream stays as it is.
        uprightWhereSlantedFacesLack(document);
        empty = document.isEmpty();
        // Qt lays out no document whose page size is null. Making the layout object (to give
        // it the paint device) would otherwise lay most of the text out once at unbounded
        // width, at the screen's resolution, only to lay it out again at the fitted width.
        document.setPageSize(QSizeF(0, 0));
    }
};

void TAnnotation::TLayoutDeleter::operator()(TLayout *layout) const
{
    delete layout;
}

void TAnnotation::Draw(TCanvas &canvas, eOutput outputType, bool prelim)
{
    const TViewAttributes &settings = ::settings();
    if (!fLayout || fLayout->stream != fStream) {
        const int placedAreaTwips = fLayout ? fLayout->placedAreaTwips : 0;
        fLayout.reset(new TLayout(fStream));
        fLayout->placedAreaTwips = placedAreaTwips;
    }
    TLayout &layout = *fLayout;
    if (layout.empty)
        return;

    // The text is shown at the drawing scale while positions stay unscaled: one unscaled
    // pixel is viewport / resolution device pixels in each direction.
    const float scale = settings.scaling() > 0 ? settings.scaling() : 1.0f;
    const int ppiX = validResolution(canvas.pixelsPerInchX());
    const int ppiY = validResolution(canvas.pixelsPerInchY());
    const int viewportX = std::max(1, roundHalfEven(double(ppiX) * scale));
    const int viewportY = std::max(1, roundHalfEven(double(ppiY) * scale));

    // Only a canvas that paints has the text painted on it; one that measures gets the box.
    QPainter *painter = painterOf(canvas);
    QPaintDevice *device = layoutDeviceOf(canvas);
    const int deviceType = device != nullptr ? device->devType() : 0;
    const TRect clip = canvas.clipRect();
    // The area being drawn, unscaled, is the widest the text may be laid out, and the window
    // keeps the room it showed the text in. A measure of the drawing and a picture of it (a
    // bitmap, an image file, the printer's copy), which is as large as the measure found the
    // drawing, lay the text out in the room the window showed it in, or else in the room the
    // first measure gave it: its lines are those the drawing's extent holds, not lines that a
    // larger picture, made larger by the note itself, lets run longer.
    int areaTwips =
        clampToInt(std::int64_t(std::max(0, clip.Right - clip.Left)) * kTwipsPerInch / viewportX);
    if (outputType == oScreen) {
        if (forPositioning)
            layout.placedAreaTwips = areaTwips;
    } else if (layout.placedAreaTwips > 0) {
        areaTwips = layout.placedAreaTwips;
    } else if (outputType == oTrial) {
        layout.placedAreaTwips = areaTwips;
    }

    // The box's corner in twips: at the anchor individual, or at the annotation's position
    // less the drawing origin.
    std::int64_t x = 0;
    std::int64_t y = 0;
    if (fAnchorToSymbol != -1) {
        x = roundHalfEven((roundHalfEven(fAnchorXDev * double(scale)) + fAnchorx0) / double(scale));
        y = roundHalfEven((roundHalfEven(fAnchorYDev * double(scale)) + fAnchory0) / double(scale));
    } else {
        const TPoint origin = drawingOrigin();
        x = fObjectPosition.X - roundHalfEven(origin.X / double(scale));
        y = fObjectPosition.Y - roundHalfEven(origin.Y / double(scale));
    }
    const int left = clampToInt(x * kTwipsPerInch / ppiX);
    const int top = clampToInt(y * kTwipsPerInch / ppiY);

    // A measure asked for the drawing down to a row only (as a picture cut there is) lays a
    // text too long to fit out down to that row; the rows of the layout below the box's top.
    const auto rowsBelowTop = [&](int deviceRow) {
        const int deviceTop = mulDiv(twipsToPixels(top, ppiY), viewportY, ppiY);
        return double(std::int64_t(deviceRow) - deviceTop) * ppiY / viewportY;
    };
    std::optional<double> measuredTo;
    if (auto *bounds = dynamic_cast<TBoundsCanvas *>(&canvas);
        outputType == oTrial && bounds != nullptr && bounds->lowestWanted())
        measuredTo = rowsBelowTop(*bounds->lowestWanted());

    QAbstractTextDocumentLayout *documentLayout = layout.document.documentLayout();
    // On paper and in pictures every line is drawn, so the text the layout shapes is kept for
    // the drawing; on screen only the lines in view are drawn, and a measure draws none: the
    // rest would be kept for nothing. Either way the lines drawn keep their shaped text.
    const bool keepShaped = painter != nullptr && outputType != oScreen;
    if (!layout.fitted || layout.scale != scale || layout.pixelsPerInchX != ppiX
        || layout.pixelsPerInchY != ppiY || layout.deviceType != deviceType
        || layout.areaTwips != areaTwips) {
        layout.standIn = standInDevice(ppiX, ppiY);
        documentLayout->setPaintDevice(device != nullptr ? device : &layout.standIn);
        layout.fit = fitDocument(layout.document, areaTwips, ppiX, ppiY, keepShaped, measuredTo);
        keepShapedText(layout.document, true);
        layout.fitted = true;
        layout.scale = scale;
        layout.pixelsPerInchX = ppiX;
        layout.pixelsPerInchY = ppiY;
        layout.deviceType = deviceType;
        layout.areaTwips = areaTwips;
    } else if (!layout.fit.whole) {
        // A measure laid the text out down to a row only. Another measure down to a row, and a
        // picture painted (whose area the box then reaches past), lay it out down to theirs;
        // the screen, which keeps the box, and every other measure, down to its end.
        std::optional<double> wanted = measuredTo;
        if (!wanted && keepShaped)
            wanted = rowsBelowTop(clip.Bottom + kClipMargin);
        if (!wanted || heightTwips(*wanted, ppiY) > layout.fit.height) {
            documentLayout->setPaintDevice(device != nullptr ? device : &layout.standIn);
            keepShapedText(layout.document, keepShaped);
            const int width = layout.fit.width;
            layout.fit = wanted ? heightDownTo(layout.document, *wanted, ppiY)
                                : TFit{0, wholeHeight(layout.document, ppiY), true};
            layout.fit.width = width;
            keepShapedText(layout.document, true);
        }
    }

    const int right = clampToInt(std::int64_t(left) + layout.fit.width);
    const int bottom = clampToInt(std::int64_t(top) + layout.fit.height);

    // Unscaled pixels of the box, then the device pixels it covers.
    const TRect box{twipsToPixels(left, ppiX),
                    twipsToPixels(top, ppiY),
                    twipsToPixels(right, ppiX),
                    twipsToPixels(bottom, ppiY)};
    const TRect deviceBox{mulDiv(box.Left, viewportX, ppiX),
                          mulDiv(box.Top, viewportY, ppiY),
                          mulDiv(box.Right, viewportX, ppiX),
                          mulDiv(box.Bottom, viewportY, ppiY)};

    // Every picture of the family (a printed page, a copy, an image file) is white under the box;
    // only the window shows its own background colour there.
    const bool onPaper = outputType == oPrinter || outputType == oMetafile || outputType == oCopy
                         || outputType == oPrintPreview || outputType == oBitmap;
    const TBrush formerBrush = canvas.brush();
    canvas.brush() = TBrush{};
    canvas.brush().Color = onPaper ? clWhite : settings.bkColour();
    canvas.fillRect(deviceBox);
    canvas.brush() = formerBrush;

    if (painter == nullptr) {
        // Measured only: the device measured for may not outlive the measure.
        documentLayout->setPaintDevice(&layout.standIn);
    } else {
        documentLayout->setPaintDevice(device);
        painter->save();
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        const double scaleX = double(viewportX) / ppiX;
        const double scaleY = double(viewportY) / ppiY;
        const QPointF at(double(left) * ppiX / kTwipsPerInch, double(top) * ppiY / kTwipsPerInch);
        painter->scale(scaleX, scaleY);
        painter->translate(at);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, Qt::black);
        // Only the lines in the area being drawn (a few pixels more for overhanging letters).
        context.clip = QRectF((clip.Left - kClipMargin) / scaleX - at.x(),
                              (clip.Top - kClipMargin) / scaleY - at.y(),
                              (clip.Right - clip.Left + 2 * kClipMargin) / scaleX,
                              (clip.Bottom - clip.Top + 2 * kClipMargin) / scaleY);
        documentLayout->draw(painter, context);
        painter->restore();
        // The output device may not outlive this drawing.
        documentLayout->setPaintDevice(&layout.standIn);
    }

    if (outputType == oScreen && forPositioning) {
        fObjectRect = box;
        const TPoint origin = drawingOrigin();
        fWinLeft = origin.X;
        fWinTop = origin.Y;
    }

    TScreenObject::Draw(canvas, outputType, prelim);
}
