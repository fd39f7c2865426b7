#pragma once

#include "foundation/uScopedInstance.h"

#include <QImage>

#include <array>
#include <memory>

struct TBrush;

/**
 * The ten 8 x 8 fill patterns that stand for diseases on black-and-white output, read once from
 * the program's resources "SYMBRUSH1" to "SYMBRUSH10" and shared by every drawing. Patterns 1, 5,
 * 9 and 10 are black and white: 1 diagonal stripes from top left to bottom right, 5 black with
 * sparse white dots, 9 horizontal stripes, 10 vertical stripes, each stripe two pixels across.
 * The others are coloured.
 */
inline constexpr int kFillPatternCount = 10;
inline constexpr int kFillPatternSize = 8;

/** A pattern number made valid: below 1 gives 1, above 10 gives 10, so drawing never fails. */
int clampFillPattern(int pattern);

/**
 * The pattern image for the canvas brush, the number clamped first. The black-and-white patterns
 * are one-bit bitmaps whose two colours are fixed (black ink on white ground), so they look the
 * same whatever the target's text and background colours are.
 */
const QImage &fillPattern(int pattern);

/** The black-and-white 8 x 8 pattern of a blastocyst, resource "102": sparse black dots. */
const QImage &blastocystPattern();

/** Whether the pattern (clamped) is one of the black-and-white bitmaps. */
bool isMonochromeFillPattern(int pattern);

/** Puts the pattern on the brush with the colour black; clearing Bitmap takes it off again. */
void setFillPatternBrush(TBrush &brush, int pattern);

/**
 * The pattern images, read from the resources on first use and kept. The one of the process
 * is `fillPatterns()`: the installed one (`TScopedInstance<TFillPatterns>`, a test's fresh one
 * reads the resources again), else its own.
 */
class TFillPatterns
{
public:
    // The ten numbered patterns, then the blastocyst's.
    using TTable = std::array<QImage, kFillPatternCount + 1>;
    const TTable &table();

private:
    std::unique_ptr<TTable> fTable;
};

TFillPatterns &fillPatterns();
