#pragma once

#include <QImage>

#include <algorithm>
#include <cstdlib>

/**
 * Two renderings of one page compared pixel by pixel: the pixels inked in either (not white), and
 * of them those where a colour differs by more than the tolerance. Renderers draw an edge that
 * lies a fraction of a pixel elsewhere a few levels lighter or darker; a line, a glyph or a
 * symbol that is missing or misplaced differs by far more, over many pixels.
 */
struct TPixelComparison
{
    int inked = 0;
    int differing = 0;
};

inline TPixelComparison comparePixels(const QImage &a, const QImage &b, int tolerance)
{
    TPixelComparison result;
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    const int height = std::min(left.height(), right.height());
    const int width = std::min(left.width(), right.width());
    for (int y = 0; y < height; ++y) {
        const auto *l = reinterpret_cast<const QRgb *>(left.constScanLine(y));
        const auto *r = reinterpret_cast<const QRgb *>(right.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            if (l[x] == qRgb(255, 255, 255) && r[x] == qRgb(255, 255, 255))
                continue;
            ++result.inked;
            const int apart = std::max({std::abs(qRed(l[x]) - qRed(r[x])),
                                        std::abs(qGreen(l[x]) - qGreen(r[x])),
                                        std::abs(qBlue(l[x]) - qBlue(r[x]))});
            result.differing += apart > tolerance;
        }
    }
    return result;
}
