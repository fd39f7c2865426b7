#pragma once

#include <QString>

#include <functional>

class TCanvas;

/**
 * A PNG file written band by band: the drawing is recorded once, then played back for a few
 * bands of full width at a time into one reused image, only what meets them, and each band's
 * rows are compressed at once, looking only at the columns something was drawn on (the rest is
 * white). A wide drawing never needs the whole bitmap in memory, and the pixels are those of the
 * drawing made on one image of the whole size.
 *
 * The trade it makes, measured on the same bands: it writes several times faster than libpng
 * at its fastest level, because it reads only the columns something was drawn on and writes a
 * run of one colour as copies of the pixel before; its files are several times larger than a
 * PNG at libpng's default level.
 */
namespace bandedpng {

/**
 * Rows per band by default. Bands are cut at multiples of 8 rows, 8 at least, and a band grows
 * past them rather than cut a thin slanted, curved or broken line, or a turned or large text.
 */
inline constexpr int kBandRows = 32;
/**
 * Pixels painted at once by default (16 MB): consecutive bands are painted together up to
 * this many, a band wider than that alone. The file is the same whatever the number.
 */
inline constexpr long long kPaintedPixels = 1LL << 22;

/** Paints on a band's canvas in the drawing's order: for what draws past the canvas (rich text). */
using TPainting = std::function<void(TCanvas &canvas)>;
/**
 * Draws the picture on the recording canvas given, which measures as the bitmap would; what
 * paints past the canvas is handed to `later` instead, in its place in the drawing.
 */
using TDrawing = std::function<void(TCanvas &canvas, const std::function<void(TPainting)> &later)>;

/**
 * Writes a white picture of width × height with the drawing on it to fileName, by way of a
 * temporary file in the same folder, so a failure leaves nothing behind (only a folder that
 * takes no new files has its file written in place). Returns false with error as
 * "<fileName>: <reason>".
 */
bool writePng(const QString &fileName,
              int width,
              int height,
              const TDrawing &drawing,
              QString &error,
              int bandRows = kBandRows,
              long long paintedPixels = kPaintedPixels);

} // namespace bandedpng
