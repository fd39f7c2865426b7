/*
 * Loads the small fill images from the program's resources, brings them to one of two formats and
 * hands them out by number. The lookups go through fillPatterns() to a table that is filled on the
 * first call and kept, so the references they return last as long as that instance.
 */
#include "model/uFillPatterns.h"

#include "foundation/uCanvas.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <memory>

namespace {

constexpr QRgb kInk = 0xFF000000;
constexpr QRgb kGround = 0xFFFFFFFF;

QImage loadPattern(const QString &resource)
{
    const QString name = QStringLiteral(":/fillpatterns/") + resource;
    QImage image(name);
    if (image.isNull() || image.width() != kFillPatternSize || image.height() != kFillPatternSize) {
        // Only a broken build gets here; drawing goes on with solid black.
        qWarning("Fill pattern resource %s is missing or not 8 x 8", qPrintable(name));
        // Being one-bit, this tile goes through the branch below, where index 1 becomes the ink.
        image = QImage(kFillPatternSize, kFillPatternSize, QImage::Format_MonoLSB);
        image.fill(1);
    }
    if (image.depth() == 1) {
        // The bitmap's set bits are the ink, whatever colours the file format implies.
        image = image.convertToFormat(QImage::Format_MonoLSB);
        image.setColorCount(2);
        image.setColor(0, kGround);
        image.setColor(1, kInk);
    } else {
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    return image;
}

} // namespace

TFillPatterns &fillPatterns()
{
    static TFillPatterns patterns;
    return TScopedInstance<TFillPatterns>::installedOr(patterns);
}

const TFillPatterns::TTable &TFillPatterns::table()
{
    std::unique_ptr<TTable> &slot = fTable;
    if (!slot) {
        auto made = std::make_unique<TTable>();
        // Pattern p sits at index p - 1, so 10 is at 9 and the blastocyst's image takes the last
        // slot.
        for (int p = 1; p <= kFillPatternCount; ++p)
            (*made)[std::size_t(p - 1)] =
                loadPattern(QStringLiteral("SYMBRUSH") + QString::number(p));
        (*made)[kFillPatternCount] = loadPattern(QStringLiteral("102"));
        // Stored only once complete, so an exception while loading leaves the slot empty for the
        // next call.
        slot = std::move(made);
    }
    return *slot;
}

int clampFillPattern(int pattern)
{
    return pattern < 1 ? 1 : pattern > kFillPatternCount ? kFillPatternCount : pattern;
}

const QImage &fillPattern(int pattern)
{
    return fillPatterns().table()[std::size_t(clampFillPattern(pattern) - 1)];
}

const QImage &blastocystPattern()
{
    return fillPatterns().table()[kFillPatternCount];
}

bool isMonochromeFillPattern(int pattern)
{
    // The depth still tells the two kinds apart, as loadPattern leaves one-bit images one-bit and
    // turns the rest into RGB32.
    return fillPattern(pattern).depth() == 1;
}

void setFillPatternBrush(TBrush &brush, int pattern)
{
    brush.Color = clBlack;
    brush.Bitmap = fillPattern(pattern);
}
