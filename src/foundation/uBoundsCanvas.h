#pragma once

#include "foundation/uCanvas.h"

#include <optional>

/**
 * A canvas that draws nothing and keeps the rectangle holding every pixel drawn on it: lines and
 * outlines with half their pen's width, arcs where their part of the ellipse runs, texts where
 * their letters stand. Texts are measured by the canvas it stands for, at its resolution, so a
 * drawing made on it covers what the same drawing covers there. Made with the other canvases in
 * uCanvas.cpp.
 */
class TBoundsCanvas : public TCanvas
{
public:
    /**
     * Measures with `measured`, whose font and alignment it leaves as they were; where that is
     * a bounds canvas too, for the canvas it measures for, wanting what it wants.
     */
    explicit TBoundsCanvas(TCanvas &measured);

    /** The canvas it measures for. */
    TCanvas &measured() const { return fMeasured; }
    /** Whether anything was drawn. */
    bool isEmpty() const { return !fAny; }
    /** Every pixel drawn, right and bottom edges included; meaningless while isEmpty(). */
    TRect bounds() const { return fBounds; }

    bool fontHasGlyph(char32_t character) override;
    TColor pixel(int, int) override { return clNone; }
    /**
     * The area being drawn, which what lays itself out in it (an annotation's text) takes as its
     * room: the measured canvas's, or the one set. It cuts nothing off the bounds.
     */
    TRect clipRect() const override { return fClip ? *fClip : fMeasured.clipRect(); }
    void setClipRect(const TRect &r) override { fClip = r; }
    void resetClipRect() override { fClip.reset(); }
    /**
     * The lowest row anything is wanted to: what lays itself out on it (an annotation's text)
     * need be laid out no further down, and then reaches at least to it. None unless set or
     * taken from the bounds canvas measured: all of it is measured. A measure of a picture cut at
     * a row (TPedigree::getDimensions, checkAnnotationPositions) is made on a bounds canvas
     * wanting that row.
     */
    std::optional<int> lowestWanted() const { return fLowestWanted; }
    void setLowestWanted(int row) { fLowestWanted = row; }
    int pixelsPerInchX() const override { return fMeasured.pixelsPerInchX(); }
    int pixelsPerInchY() const override { return fMeasured.pixelsPerInchY(); }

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
    void doStretchDraw(const TRect &r, const QImage &) override { take(r, 0); }

private:
    // Takes the rectangle in, grown by `reach` on every side.
    void take(const TRect &r, int reach);
    // How far the pen's line reaches beside its path.
    int penReach() const;

    TCanvas &fMeasured;
    std::optional<TRect> fClip;
    std::optional<int> fLowestWanted;
    bool fAny = false;
    TRect fBounds;
};
