#include "foundation/uAgeCodes.h"
#include "foundation/uAttributes.h"
#include "foundation/uBoundsCanvas.h"
#include "foundation/uCanvas.h"
#include "foundation/uScopedInstance.h"
#include "model/uDrawnBoxes.h"
#include "model/uKeyPlacement.h"
#include "model/uLines.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"
#include "model/uProbands.h"
#include "model/uRelationships.h"

#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <exception>

namespace {

// The banner's colour (olive) and size in points.
constexpr TColor kBannerColour = 32896;
constexpr int kBannerPoints = 16;
// Nothing is placed nearer the top or left edge than this, in drawing pixels.
constexpr int kEdgeMargin = 50;
// The grid column of the leftmost individual after minimizePositions (more
// room when markers are shown), and the grid row of the top generation.
constexpr int kFirstColumn = 12;
constexpr int kFirstColumnWithMarkers = 18;
constexpr int kFirstRow = 4;
// No extent yet, in grid units.
constexpr int kNoExtent = 999999;
constexpr int kNoPosition = 99999;

/** The font as drawn: black when the output is not in colour. */
TFont outputFont(const TFont &font)
{
    TFont result = font;
    if (!settings().OutputInColour())
        result.Color = clBlack;
    return result;
}

/** The text font, black unless in colour, its height scaled (halves to even). */
TFont scaledTextFont()
{
    TFont font = outputFont(settings().textFont());
    font.Height = roundHalfEven(double(font.Height) * double(settings().scaling()));
    return font;
}

/** value × SeparationUnits div 10, kept within 32 bits. */
int gridToPixels(int value, int separationUnits)
{
    const std::int64_t pixels = std::int64_t(value) * separationUnits / 10;
    return int(std::clamp<std::int64_t>(pixels, INT_MIN, INT_MAX));
}

/**
 * Places the partnership lines and their texts as a drawing does, less the drawing origin: the
 * descent lines in gaps, the sibship lines on levels, the symbols' texts that a line would run
 * through beside those above them, the partner lines' texts clear of the lines, of the symbols'
 * texts and of the visible symbols.
 */
void layOutLines(const std::vector<std::unique_ptr<TRelationship>> &relationships,
                 const std::vector<std::unique_ptr<TSymbol>> &symbols,
                 const std::vector<std::unique_ptr<TDrawingString>> &texts,
                 TCanvas &canvas)
{
    placeDescentLinesInGaps(relationships, symbols, canvas);
    separateSibshipLines(relationships);
    keepTextsOffLines(relationships, symbols, texts);
    std::vector<TRect> taken;
    taken.reserve(texts.size());
    const TPoint origin = drawingOrigin();
    // A text's letters reach a pixel or two past the width it is measured by, on either side.
    for (const auto &text : texts)
        taken.push_back(
            inflateRect(offsetRect(text->calculatedPosition(), -origin.X, -origin.Y), 2, 0));
    for (const auto &symbol : symbols)
        if (symbol->visible())
            taken.push_back({symbol->x0(), symbol->y0(), symbol->x1(), symbol->y1()});
    keepLabelsOffLines(relationships, std::move(taken), canvas);
}

/** The generation numerals' rows moved with the individuals, by whole grid rows. */
void shiftGenerationRows(TPedigree &pedigree, int rows)
{
    for (int i = 0; i < pedigree.NumGenerations(); ++i)
        pedigree.setGenerationPos(i, pedigree.generationPos(i) + rows);
}

bool showsBanner(eOutput outputType)
{
    return outputType == oScreen || outputType == oCanvas || outputType == oTrial;
}

} // namespace

TPoint anchorCorner(TSymbol &symbol)
{
    // The square as the symbol was drawn last stays: the mouse finds the symbol by it.
    const TRect drawn = symbol.objectRect();
    symbol.setScreenPosition();
    const TPoint origin = drawingOrigin();
    const TPoint corner{symbol.objectRect().Left - origin.X, symbol.objectRect().Top - origin.Y};
    symbol.setObjectRect(drawn);
    return corner;
}

// ---- generation numerals ----

void TPedigree::setGenerationPositionLength(int len)
{
    fGenerationPos.clear();
    for (int i = 0; i < len; ++i)
        fGenerationPos.push_back(std::make_unique<TRomanGenerations>());
}

int TPedigree::generationPos(int idx) const
{
    if (idx < 0 || idx >= NumGenerations())
        return -1;
    return fGenerationPos[std::size_t(idx)]->RomanGen();
}

void TPedigree::setGenerationPos(int idx, int value)
{
    if (idx < 0 || idx >= NumGenerations())
        return;
    fGenerationPos[std::size_t(idx)]->setRomanGen(value);
}

// ---- drawing ----

void TPedigree::draw(
    TCanvas &canvas, bool isPrinting, eOutput outputType, int leftPos, bool &overlaps)
{
    draw(canvas, isPrinting, outputType, leftPos, overlaps, {});
}

void TPedigree::draw(TCanvas &canvas,
                     bool /*isPrinting*/,
                     eOutput outputType,
                     int leftPos,
                     bool & /*overlaps*/,
                     const TAnnotationPainter &paintAnnotation)
{
    TViewAttributes &settings = ::settings();
    const int separationUnits = settings.SeparationUnits();

    // Generation numerals, on every output. Each starts at leftPos: measuring the drawing
    // leaves the alignment of its texts (centred) on the canvas, which would put half of each
    // numeral left of the drawing's edge on some outputs and not on others.
    if (settings.showRomanNumeralsOnPrintout()) {
        canvas.setFont(outputFont(settings.headingFont()));
        const int h = canvas.textHeight(QStringLiteral("MMM"));
        const unsigned formerAlign = canvas.setTextAlign(taLeft | taTop);
        for (int i = 0; i < NumGenerations(); ++i) {
            TRomanGenerations &numeral = *fGenerationPos[std::size_t(i)];
            numeral.setPX(leftPos);
            numeral.setPY(gridToPixels(numeral.RomanGen(), separationUnits) - h / 2);
            const int formerMode = canvas.setBkMode(bkTransparent);
            canvas.textOut(numeral.pX(), numeral.pY(), romanNumeral(i + 1));
            canvas.setBkMode(formerMode);
        }
        canvas.setTextAlign(formerAlign);
    }

    settings.setCurrentCanvas(&canvas);
    settings.setPenWidth(canvas, ltSymbols);

    // Annotations first, so everything else is drawn over them; a partial
    // family is drawn without them.
    if (!IsPartialPedigree()) {
        for (const auto &annotation : fAnnotations) {
            if (annotation->anchorToSymbol() != -1) {
                if (TSymbol *anchor = getSymbol(annotation->anchorToSymbol())) {
                    const TPoint corner = anchorCorner(*anchor);
                    annotation->setAnchorx0(corner.X);
                    annotation->setAnchory0(corner.Y);
                }
            }
            if (paintAnnotation)
                paintAnnotation(*annotation, canvas, outputType);
            else
                annotation->Draw(canvas, outputType, false);
        }
    }

    canvas.refresh();
    canvas.setFont(scaledTextFont());

    // The text items are made afresh at every drawing.
    fStrings.clear();
    for (int i = 0; i < numSymbols(); ++i) {
        TSymbol &symbol = *fSymbols[std::size_t(i)];
        if (!symbol.visible())
            continue;
        symbol.setScreenPosition();
        if (settings.ShowGeneticMarkers())
            symbol.setPedigreeMarkerList(&fCurrentMarkers);
        symbol.addStrings(canvas, i, &fStrings);
        symbol.Draw(canvas, outputType, false);
    }

    // The lines are laid out before the arrows are drawn: the texts a line would run through
    // stand aside then, and the arrows keep clear of the texts where they are written and of
    // the lines.
    settings.setPenWidth(canvas, ltRelationships);
    layOutLines(fRelationships, fSymbols, fStrings, canvas);

    // The texts stand at the drawing origin's offset. The arrows' letters are written in the
    // symbols' text font, whatever a symbol drew last, as the extent measures them; a
    // consultand's letter leaves its font on the canvas: the partner lines' texts are written in
    // the font they were measured in.
    std::vector<TRect> textBoxes;
    const TPoint origin = drawingOrigin();
    for (const auto &item : fStrings)
        textBoxes.push_back(offsetRect(item->calculatedPosition(), -origin.X, -origin.Y));
    const TFont measuredFont = canvas.font();
    const auto crossed = fProbands.empty() ? nullptr : laidOutLinesThrough(fRelationships);
    canvas.setFont(scaledTextFont());
    for (const auto &proband : fProbands)
        proband->Draw(canvas, textBoxes, crossed);
    canvas.font() = measuredFont;
    for (int i = 0; i < numRelationships(); ++i) {
        TRelationship &relationship = *fRelationships[std::size_t(i)];
        relationship.setSetLines(false);
        relationship.setRelationshipNum(i);
        relationship.Draw(canvas,
                          outputType,
                          fFamAttributes.locate(relationship.Mum(), relationship.Dad()),
                          false);
    }
    drawLineCrossings(canvas, fRelationships);
    // The lines were laid out anew: a selected one is replaced by its successor.
    keepSelectedLine();

    canvas.setFont(scaledTextFont());
    for (const auto &item : fStrings)
        item->Draw(canvas, outputType, false);

    // The key lists the marks in use.
    TManifestations &key = Manifestations();
    key.clearSymbols();
    for (const auto &symbol : fSymbols)
        if (symbol->visible())
            key.addSymbol(symbol->SymbolSet(), fSymbolMeanings);

    if (settings.BoxesChanged())
        for (TDrawnBox *box : boxes())
            box->refresh();

    if (TSymbol *anchor = getSymbol(key.anchorToSymbol())) {
        const TPoint corner = anchorCorner(*anchor);
        key.setAnchorx0(corner.X);
        key.setAnchory0(corner.Y);
    }

    for (TDrawnBox *box : boxes())
        if (box->visible())
            box->Draw(canvas, outputType, false);

    if (outputType == oScreen && !fComment.isEmpty()
        && settings.DrawingControls().contains(dcShowCommentOnScreen)) {
        canvas.setFont(outputFont(settings.pedigreeCommentFont()));
        const int formerMode = canvas.setBkMode(bkTransparent);
        canvas.setTextAlign(taLeft | taTop);
        // Each line lower by the height of the whole comment and a quarter.
        const int step = canvas.textHeight(fComment) * 5 / 4;
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
        const QStringList lines = fComment.split(lineBreak);
        for (int i = 0; i < lines.size(); ++i)
            canvas.textOut(10, i * step, lines[i]);
        canvas.setBkMode(formerMode);
    }

    // Whatever makes the family read only (opened so, made so for the session, partial, or a
    // user who may only read) says so: else edits are made on screen that are never stored.
    if (IsReadOnlyPedigree() && showsBanner(outputType)) {
        TFont font = settings.pedigreeCommentFont();
        font.setSize(kBannerPoints);
        font.Color = settings.OutputInColour() ? kBannerColour : clBlack;
        canvas.setFont(font);
        const int formerMode = canvas.setBkMode(bkTransparent);
        canvas.setTextAlign(taLeft | taTop);
        canvas.textOut(
            2,
            0,
            IsPartialPedigree()
                ? QStringLiteral("Partial pedigree(read only)")
                : QStringLiteral("Changes to this pedigree will not be saved (it is Read Only)"));
        canvas.setBkMode(formerMode);
    }
}

// ---- geometry ----

void TPedigree::getDimensions(TCanvas &canvas, int &oX, int &oY, int &width, int &height)
{
    oX = oY = kNoExtent;
    width = height = 0;
    const TViewAttributes &settings = ::settings();
    const int separationUnits = settings.SeparationUnits();

    // The symbols' texts are measured in the font the drawing draws them with, scaled with it.
    std::vector<std::unique_ptr<TDrawingString>> items;
    canvas.setFont(scaledTextFont());
    for (int i = 0; i < numSymbols(); ++i) {
        TSymbol &symbol = *fSymbols[std::size_t(i)];
        if (!symbol.visible() || symbol.isDeleted())
            continue;
        symbol.addStrings(canvas, i, &items);
        oX = std::min(oX, symbol.col());
        width = std::max(width, symbol.col());
        oY = std::min(oY, symbol.row());
        height = std::max(height, symbol.row());
    }

    oX = gridToPixels(oX, separationUnits);
    if (settings.showRomanNumeralsOnPrintout())
        oX -= separationUnits / 2; // room for the numerals
    oY = gridToPixels(oY, separationUnits);
    width = gridToPixels(width, separationUnits);
    height = gridToPixels(height, separationUnits);

    const auto extendBy = [&](const TRect &r) {
        oX = std::min(oX, r.Left);
        width = std::max(width, r.Right);
        oY = std::min(oY, r.Top);
        height = std::max(height, r.Bottom);
    };
    const auto extend = [&](const TScreenObject &object) {
        if (!object.visible())
            return;
        const TRect r = object.calculatedPosition();
        // Two comparisons: the product of the edges overflows 32 bits.
        if (r.Right == 0 || r.Bottom == 0)
            return;
        extendBy(r);
    };
    // A note anchored to an individual stands where the drawing puts it now, at its individual
    // wherever that stands: it is measured below, as it is drawn, not where the window drew it.
    const auto anchorOf = [this](const TAnnotation &annotation) {
        return annotation.anchorToSymbol() != -1 ? getSymbol(annotation.anchorToSymbol()) : nullptr;
    };
    for (const auto &item : items)
        extend(*item);
    for (const TDrawnBox *box : boxes())
        extend(*box);
    for (const auto &annotation : fAnnotations)
        if (!anchorOf(*annotation))
            extend(*annotation);

    // What follows is measured as a drawing at the drawing origin draws it, which draws less the
    // origin: the annotations at their anchors, and the partnership lines, which may be routed
    // beside every symbol and text, with their texts and hops. The lines are left laid out so,
    // as the next drawing lays them out; the symbols' own rectangles, which the mouse and the
    // selection read, are put back after.
    const TPoint origin = drawingOrigin();
    std::vector<std::pair<TSymbol *, TRect>> kept;
    kept.reserve(fSymbols.size());
    for (const auto &symbol : fSymbols)
        kept.emplace_back(symbol.get(), symbol->objectRect());

    // The annotations never drawn yet, whose rectangles hold no place, and those anchored to an
    // individual, as they will be drawn: laid out for this canvas, where only their boxes are
    // drawn. A picture of the drawing is at least as wide and high as the family, whatever the
    // canvas measured on (a probe of a pixel): that is the least room they are laid out in. A
    // partial family is drawn without them.
    const TRect measuredArea = canvas.clipRect();
    const TRect area{0,
                     0,
                     std::max(measuredArea.width(), width - oX),
                     std::max(measuredArea.height(), height - oY)};
    if (!IsPartialPedigree()) {
        for (const auto &annotation : fAnnotations) {
            TSymbol *anchor = anchorOf(*annotation);
            if (!anchor) {
                // A free note the window drew is measured above; so is one whose individual is
                // gone, where it was drawn last.
                const TRect placed = annotation->calculatedPosition();
                if (annotation->anchorToSymbol() != -1 || (placed.Right != 0 && placed.Bottom != 0))
                    continue;
            } else {
                // As the drawing places it.
                const TPoint corner = anchorCorner(*anchor);
                annotation->setAnchorx0(corner.X);
                annotation->setAnchory0(corner.Y);
            }
            // A measure on a bounds canvas that wants nothing below a row wants it here too.
            TBoundsCanvas box(canvas);
            box.setClipRect(area);
            annotation->TAnnotation::Draw(box, oTrial, false);
            if (!box.isEmpty())
                extendBy(offsetRect(box.bounds(), origin.X, origin.Y));
        }
    }

    for (const auto &symbol : fSymbols) {
        if (!symbol->visible())
            continue;
        symbol->setScreenPosition();
        symbol->setObjectRect(offsetRect(symbol->objectRect(), -origin.X, -origin.Y));
    }
    const TFont formerFont = canvas.font();
    canvas.setFont(scaledTextFont());
    layOutLines(fRelationships, fSymbols, items, canvas);
    // Texts a line would run through stand beside those above them.
    for (const auto &item : items)
        extend(*item);
    // The arrows keep clear of those texts and of the lines as laid out now, as the drawing's do.
    std::vector<TRect> textBoxes;
    textBoxes.reserve(items.size());
    for (const auto &item : items)
        textBoxes.push_back(offsetRect(item->calculatedPosition(), -origin.X, -origin.Y));
    const auto crossed = fProbands.empty() ? nullptr : laidOutLinesThrough(fRelationships);

    // The lines drawn where nothing is painted, in the font and pen the drawing draws them with:
    // each piece, its texts and the no-issue reason, the arcs, and the sibship lines left to the
    // crossings routine with their hops.
    TBoundsCanvas drawn(canvas);
    // The no-issue bars under the symbols and their reasons, with the symbols' pen, as the
    // symbols draw them.
    drawn.pen().Width = settings.symLineWidth();
    for (const auto &symbol : fSymbols)
        if (symbol->visible() && !symbol->isDeleted() && symbol->NoIssue())
            symbol->drawNoIssueBar(drawn, scaledTextFont());
    drawn.setFont(scaledTextFont());
    settings.setPenWidth(drawn, ltRelationships);
    TCrossingsList deferred;
    {
        const TScopedInstance<TCrossingsList> ownList(deferred);
        for (const auto &relationship : fRelationships) {
            if (!relationship)
                continue;
            try {
                relationship->createLines();
                relationship->setSetLines(true);
            } catch (const std::exception &) {
                // The drawing lays this couple's lines out again.
                continue;
            }
            for (int i = 0; i < relationship->numLines(); ++i)
                relationship->getLine(i)->Draw(drawn, oTrial, false);
        }
        // The crossings routine also raises sibship lines that overlap, for the drawings after
        // this one: a measure leaves that to the drawing.
        std::vector<int> moves;
        moves.reserve(fRelationships.size());
        for (const auto &relationship : fRelationships)
            moves.push_back(relationship ? relationship->sibLineMove() : 0);
        drawLineCrossings(drawn, fRelationships);
        for (std::size_t i = 0; i < fRelationships.size(); ++i)
            if (fRelationships[i])
                fRelationships[i]->setSibLineMove(moves[i]);
    }
    // The proband arrows with their letters, in the font the drawing writes them in.
    drawn.setFont(scaledTextFont());
    for (const auto &proband : fProbands)
        proband->Draw(drawn, textBoxes, crossed);
    // The marker blocks under the symbols, framed and labelled, with the markers' names left of
    // the leftmost individuals, drawn as the symbols draw them, wherever the canvas measured on
    // ends.
    if (settings.ShowGeneticMarkers()) {
        const TRect formerClip = drawn.clipRect();
        constexpr int kFar = INT_MAX / 4;
        drawn.setClipRect({-kFar, -kFar, kFar, kFar});
        for (const auto &symbol : fSymbols) {
            if (!symbol->visible() || symbol->isDeleted() || symbol->Markers().numMarkers() == 0)
                continue;
            symbol->setPedigreeMarkerList(&fCurrentMarkers);
            symbol->Draw(drawn, oTrial, false);
        }
        drawn.setClipRect(formerClip);
    }
    canvas.setFont(formerFont);
    if (!drawn.isEmpty())
        extendBy(offsetRect(drawn.bounds(), origin.X, origin.Y));

    for (const auto &[symbol, rect] : kept)
        symbol->setObjectRect(rect);
    // The lines were laid out anew: a selected one is replaced by its successor.
    keepSelectedLine();

    width += separationUnits;
    height += separationUnits;
}

void TPedigree::minimizePositions()
{
    const int separationUnits = settings().SeparationUnits();

    int c = kNoPosition;
    int r = kNoPosition;
    for (const auto &symbol : fSymbols) {
        if (!symbol->visible())
            continue;
        c = std::min(c, symbol->col());
        r = std::min(r, symbol->row());
    }

    int shift = (settings().ShowGeneticMarkers() ? kFirstColumnWithMarkers : kFirstColumn) - c;
    int rshift = kFirstRow - r;
    // A free annotation placed left of or above the individuals keeps its distance from them:
    // the family moves toward the origin only as far as the annotation can follow without
    // crossing the margin (it would otherwise be stopped there, or taken for one never
    // placed, and come back elsewhere at every opening).
    int leftmost = INT_MAX;
    int topmost = INT_MAX;
    for (const auto &annotation : fAnnotations) {
        if (annotation->anchorToSymbol() != -1)
            continue;
        const TPoint at = annotation->position();
        if (at.X >= kEdgeMargin && at.Y >= kEdgeMargin) {
            leftmost = std::min(leftmost, at.X);
            topmost = std::min(topmost, at.Y);
        }
    }
    const auto followable = [separationUnits](int by, int from) {
        if (by >= 0 || from == INT_MAX || separationUnits <= 0)
            return by;
        // The largest move toward the origin that leaves `from` at the margin or beyond.
        int allowed = std::max(by, -int((std::int64_t(from) - kEdgeMargin) * 10 / separationUnits));
        while (allowed < 0 && from + gridToPixels(allowed, separationUnits) < kEdgeMargin)
            ++allowed;
        return allowed;
    };
    shift = followable(shift, leftmost);
    rshift = followable(rshift, topmost);
    for (const auto &symbol : fSymbols) {
        if (!symbol->visible())
            continue;
        symbol->setCol(symbol->col() + shift);
        symbol->setRow(symbol->row() + rshift);
    }
    shiftGenerationRows(*this, rshift);

    const int px = gridToPixels(shift, separationUnits);
    const int py = gridToPixels(rshift, separationUnits);
    // A free annotation is drawn from its position, which moves with the individuals. The
    // rectangle is only where the annotation was drawn last, relative to the view then: it
    // moves and keeps the margin, but never moves the position. A position not yet given
    // (inside the margin) is left for checkAnnotationPositions to place.
    const auto moved = [](int at, int by) {
        return at < kEdgeMargin ? at : std::max(kEdgeMargin, at + by);
    };
    for (const auto &annotation : fAnnotations) {
        const TRect &rect = annotation->objectRect();
        const int dx = std::max(kEdgeMargin, rect.Left + px) - rect.Left;
        const int dy = std::max(kEdgeMargin, rect.Top + py) - rect.Top;
        annotation->setObjectRect(offsetRect(rect, dx, dy));
        const TPoint at = annotation->position();
        annotation->setPosition({moved(at.X, px), moved(at.Y, py)});
    }
    TManifestations &key = Manifestations();
    key.setStoredPosition(std::max(kEdgeMargin, key.posX() + px),
                          std::max(kEdgeMargin, key.posY() + py));
}

bool TPedigree::checkSymbolSpacing(TCanvas &canvas)
{
    const TFont formerFont = canvas.font();
    int widest = 0;
    for (const auto &item : fStrings) {
        canvas.setFont(item->font() ? *item->font() : formerFont);
        widest = std::max(widest, canvas.textWidth(item->str()));
    }
    canvas.setFont(formerFont);
    // The separation is counted in units; the spacing converts the width.
    return settings().setHorizontalSpacing(widest);
}

void TPedigree::checkAnnotationPositions(TCanvas &canvas)
{
    int oX = 0;
    int oY = 0;
    int width = 0;
    int height = 0;
    getDimensions(canvas, oX, oY, width, height);
    for (int i = 0; i < numAnnotations(); ++i) {
        TAnnotation &annotation = *fAnnotations[std::size_t(i)];
        int x = annotation.position().X;
        if (x < kEdgeMargin)
            x = oX + width + kEdgeMargin;
        int y = annotation.position().Y;
        if (y < kEdgeMargin)
            y = oY + height + kEdgeMargin + i * 100;
        annotation.setPosition({x, y});
    }
}

bool keepKeyClear(TPedigree &pedigree, TCanvas &canvas)
{
    TManifestations &key = Manifestations();
    if (key.anchorToSymbol() != -1 || !key.visible() || !key.getIsVisible()
        || !settings().ShowManifestationBox())
        return false;
    // Drawn as the window draws it: the texts, the lines and the key's own size as they are.
    bool overlaps = false;
    pedigree.draw(canvas, false, oScreen, 0, overlaps);
    if (key.Width() <= 0 || key.Height() <= 0)
        return false;

    // What the family has drawn, on the canvas.
    const TPoint origin = drawingOrigin();
    std::vector<TRect> taken;
    for (int i = 0; i < pedigree.numSymbols(); ++i)
        if (const TSymbol &symbol = *pedigree.getSymbol(i); symbol.visible())
            taken.push_back(symbol.objectRect());
    for (const auto &item : pedigree.drawingStrings())
        taken.push_back(offsetRect(item->calculatedPosition(), -origin.X, -origin.Y));
    // The markers under the symbols, drawn again where nothing is painted: the canvas measured
    // on may have left a symbol out, and its markers where an earlier drawing put them.
    if (settings().ShowGeneticMarkers())
        for (int i = 0; i < pedigree.numSymbols(); ++i) {
            TSymbol &symbol = *pedigree.getSymbol(i);
            if (!symbol.visible() || !symbol.pedigreeMarkerList()
                || symbol.Markers().numMarkers() == 0)
                continue;
            TBoundsCanvas block(canvas);
            constexpr int kFar = INT_MAX / 4;
            block.setClipRect({-kFar, -kFar, kFar, kFar});
            const TRect placed = symbol.objectRect();
            symbol.Draw(block, oScreen, false);
            symbol.setObjectRect(placed);
            if (!block.isEmpty())
                taken.push_back(block.bounds());
        }
    const int pen = settings().penWidth(ltRelationships) / 2 + 1;
    for (int r = 0; r < pedigree.numRelationships(); ++r) {
        const TRelationship *relationship = pedigree.getRelationship(r);
        if (!relationship)
            continue;
        for (int i = 0; i < relationship->numLines(); ++i) {
            const TLine &line = *relationship->getLine(i);
            taken.push_back({std::min(line.start().X, line.finish().X) - pen,
                             std::min(line.start().Y, line.finish().Y) - pen,
                             std::max(line.start().X, line.finish().X) + pen,
                             std::max(line.start().Y, line.finish().Y) + pen});
        }
    }
    if (!pedigree.IsPartialPedigree())
        for (int i = 0; i < pedigree.numAnnotations(); ++i)
            if (const TAnnotation &annotation = *pedigree.getAnnotation(i); annotation.visible())
                taken.push_back(annotation.objectRect());

    const TRect drawn{
        key.drawnX0(), key.drawnY0(), key.drawnX0() + key.Width(), key.drawnY0() + key.Height()};
    const auto meets = [](const TRect &a, const TRect &b) {
        return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
    };
    if (std::none_of(taken.begin(), taken.end(), [&](const TRect &r) { return meets(r, drawn); }))
        return false;
    // Below the lowest of everything under the key's width, a margin apart.
    int lowest = drawn.Top;
    for (const TRect &r : taken)
        if (r.Left < drawn.Right && drawn.Left < r.Right)
            lowest = std::max(lowest, r.Bottom);
    const double scaling = double(settings().scaling());
    if (!(scaling > 0))
        return false;
    const int top = lowest + int(std::lround(kEdgeMargin * scaling));
    key.setStoredPosition(key.posX(), int(std::lround((origin.Y + top) / scaling)));
    return true;
}

void TPedigree::checkLineCrossings()
{
    if (boxCanvas)
        drawLineCrossings(*boxCanvas, fRelationships);
}

void TPedigree::shiftSymbols(eDirections direction)
{
    for (TScreenObject *object : fSelectedObjects)
        object->move(direction, 1);
}

void TPedigree::moveObjects(const TPoint &movePt, bool MoveAll)
{
    shiftObjects(movePt, MoveAll);
    storeMovedObjects(MoveAll);
}

void TPedigree::shiftObjects(const TPoint &movePt, bool MoveAll)
{
    const int separationUnits = settings().SeparationUnits();
    if (separationUnits <= 0)
        return;
    const int dx = movePt.X * 10 / separationUnits;
    const int dy = movePt.Y * 10 / separationUnits;
    const auto shift = [dx, dy](TScreenObject &object) {
        object.move(dRight, dx);
        object.move(dDown, dy);
    };

    for (const auto &symbol : fSymbols)
        if (symbol->anchorToSymbol() == -1)
            shift(*symbol);
    shiftGenerationRows(*this, dy);
    if (!MoveAll)
        return;
    // An object drawn at its individual moves with it.
    for (TDrawnBox *box : boxes())
        if (box->anchorToSymbol() == -1)
            shift(*box);
    for (const auto &annotation : fAnnotations)
        if (annotation->anchorToSymbol() == -1)
            shift(*annotation);
}

void TPedigree::storeMovedObjects(bool MoveAll)
{
    if (settings().SeparationUnits() <= 0)
        return;
    for (const auto &symbol : fSymbols)
        if (symbol->anchorToSymbol() == -1)
            pedigreeWriter().saveIndDetail(setSymInfo{siPx, siPy}, *symbol, *this);
    if (!MoveAll)
        return;
    for (TDrawnBox *box : boxes())
        if (box->anchorToSymbol() == -1)
            pedigreeWriter().savePedigreeObject(*this, *box, nullptr);
    for (const auto &annotation : fAnnotations)
        if (annotation->anchorToSymbol() == -1)
            pedigreeWriter().savePedigreeObject(*this, *annotation, nullptr);
}
