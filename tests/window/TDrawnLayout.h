#pragma once

#include "TRecordingCanvas.h"

#include <QString>

#include <string>
#include <vector>

class TPedigree;

/** A line drawn from one end to the other. */
struct TSegment
{
    TPoint from;
    TPoint to;
};

/**
 * Whether the segment passes through the inside of the rectangle (its edges left out, so a line
 * that ends on a symbol's side does not count).
 */
bool entersRect(const TSegment &segment, const TRect &rect);

/** The bounds of a polygon's points. */
TRect boundsOf(const std::vector<TPoint> &points);

/** A text of the drawing and the box it covers. */
struct TDrawnText
{
    QString text;
    TRect rect;
};

/** What the lines of a drawing run into: how many, and the first of them in words. */
struct TLineFaults
{
    int count = 0;
    std::string listed; // "line (x,y)-(x,y) through <what>", one a line, 20 at most
};

/**
 * A family drawn as it was laid out (for someone who may edit it) on a canvas that records every
 * call, and what its lines and texts run into.
 */
class TDrawnLayout
{
public:
    /**
     * Drawn on a canvas of 254 pixels an inch, or of the resolution given, its texts measured
     * by the fixed metrics or with the fonts.
     */
    explicit TDrawnLayout(TPedigree &pedigree,
                          int pixelsPerInch = 254,
                          TTextMetrics metrics = TTextMetrics::Fixed);

    /** The canvas drawn on: a test may draw more on it. */
    TRecordingCanvas &canvas() { return fCanvas; }
    /** The straight pieces of every line drawn (polylines and outlines of polygons included). */
    std::vector<TSegment> segments() const;
    /** Every text written, in the order written. */
    std::vector<TDrawnText> texts() const;

    /**
     * Lines (and the proband arrows) through a symbol, through a text, or through the space
     * between a symbol and the texts below it (a line that ends on the symbol may pass there).
     */
    TLineFaults linesThroughSymbolsAndTexts() const;
    /**
     * Straight pieces running along each other, sharing pixels when drawn with a pen of that
     * width, for more than `longerThan` pixels (the pen's width when not given):
     * "line (x,y)-(x,y) along line (x,y)-(x,y)", one pair a line, 20 at most.
     */
    TLineFaults linesAlongLines(int pen, int longerThan = -1) const;
    /** Texts drawn over each other: "\"a\" over \"b\"", one pair a line, 20 at most. */
    TLineFaults textsOverTexts() const;

private:
    TPedigree &fPedigree;
    TRecordingCanvas fCanvas;
};
