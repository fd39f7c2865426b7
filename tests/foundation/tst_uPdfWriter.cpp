#include "TPdfPages.h"
#include "TPixelComparison.h"
#include "foundation/uCanvas.h"
#include "foundation/uPdfWriter.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Pages rendered for the comparison: fine enough that a misplaced glyph or line shows.
constexpr int kRenderDpi = 150;
// A pixel differs when one of its colours is this far from the other rendering's: below it, edges
// drawn a fraction of a pixel apart by the anti-aliasing. At most one inked pixel in a hundred may:
// Qt's writer embeds glyph outlines it draws again on a grid of its own, and its images with loss.
constexpr int kColourTolerance = 64;

/** A drawing of every kind the pedigree drawings make, recorded as the program records them. */
QPicture everyKind()
{
    QPicture picture;
    TPainterCanvas c(&picture);
    c.pen().Color = clBlack;
    c.brush().Color = clWhite;
    c.rectangle(10, 10, 40, 40);
    c.ellipse(50, 10, 80, 40);
    c.brush().Color = clRed;
    c.pie(10, 50, 50, 90, 50, 70, 30, 50);
    c.arc(60, 50, 100, 90, 100, 70, 80, 50);
    c.pen().Style = psDash;
    c.moveTo(10, 100);
    c.lineTo(200, 100);
    c.pen().Style = psDot;
    c.moveTo(10, 105);
    c.lineTo(200, 105);
    c.pen().Style = psSolid;
    c.pen().Width = 3;
    c.moveTo(10, 110);
    c.lineTo(200, 140);
    c.polyline({{10, 150}, {50, 170}, {90, 150}});
    c.pen().Width = 1;
    c.polygon({{100, 150}, {150, 190}, {190, 150}, {120, 160}});
    const TBrushStyle hatches[] = {bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross,
                                   bsDiagCross};
    int x = 210;
    for (const TBrushStyle hatch : hatches) {
        c.brush().Style = hatch;
        c.brush().Color = clBlue;
        c.rectangle(x, 10, x + 22, 60);
        x += 25;
    }
    c.brush().Style = bsSolid;
    c.brush().Color = clYellow;
    c.fillRect({210, 70, 260, 90});
    TFont font = c.font();
    font.Name = QStringLiteral("DejaVu Sans");
    font.Height = -13;
    c.setFont(font);
    c.textOut(10, 200, QStringLiteral("Ann Oak AVAWa P312 Family4"));
    font.Style = fsBold;
    c.setFont(font);
    c.textOut(10, 220, QStringLiteral("Bold Griffin office"));
    font.Style = fsItalic | fsUnderline;
    font.Color = clRed;
    c.setFont(font);
    c.textOut(10, 240, QStringLiteral("Italic under \u00c9mile"));
    font.Style = 0;
    font.Orientation = 900;
    font.Color = clBlack;
    c.setFont(font);
    c.textOut(300, 150, QStringLiteral("Turned"));
    font.Orientation = 0;
    c.setFont(font);
    c.setClipRect({150, 250, 200, 300});
    c.textOut(120, 260, QStringLiteral("Clipped away"));
    c.resetClipRect();
    // One colour with a transparent corner: Qt's writer compresses images with loss, which
    // blurs the edges between colours.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::green);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x + 8, y + 8, qRgba(0, 0, 0, 0));
    c.stretchDraw({220, 200, 260, 240}, image);
    return picture;
}

/** The picture played onto the page as the print plays it: scaled to the page's resolution. */
void play(QPainter &painter, const QPicture &picture)
{
    // Playing a picture scales it by the device's resolution over the picture's: undone, and
    // fifteen device pixels to the picture's pixel instead.
    const QPaintDevice *device = painter.device();
    painter.save();
    painter.translate(200, 300);
    painter.scale(15.0 * picture.logicalDpiX() / device->logicalDpiX(),
                  15.0 * picture.logicalDpiY() / device->logicalDpiY());
    QPicture played = picture;
    played.play(&painter);
    painter.restore();
}

QPageLayout a4(QPageLayout::Orientation orientation)
{
    return QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(25, 25, 25, 25),
                       QPageLayout::Millimeter, QMarginsF(0, 0, 0, 0));
}

class PdfWriter : public ::testing::Test
{
protected:
    QString file(const QString &name) const { return fFolder.filePath(name); }

    /** The painting printed through Qt's PDF writer. */
    QString printedByQt(const std::function<void(QPainter &)> &paint)
    {
        const QString path = file(QStringLiteral("qt.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageLayout(a4(QPageLayout::Landscape));
        QPainter painter(&printer);
        paint(painter);
        EXPECT_TRUE(painter.end());
        return path;
    }

    /** The painting written by TPdfWriter, on the same page at the same resolution. */
    QString writtenByUs(const std::function<void(QPainter &)> &paint)
    {
        const QString path = file(QStringLiteral("ours.pdf"));
        QFile output(path);
        EXPECT_TRUE(output.open(QIODevice::WriteOnly));
        TPdfWriter writer(&output, a4(QPageLayout::Landscape), 1200);
        QPainter painter(&writer);
        paint(painter);
        EXPECT_TRUE(painter.end());
        return path;
    }

    static QImage rendered(const QString &pdf, int page = 1)
    {
        return renderedPdfPage(pdf, page, kRenderDpi, false, pdf + QStringLiteral(".page"))
            .convertToFormat(QImage::Format_RGB32);
    }

    static QString words(const QString &pdf) { return pdfTextOf(pdf, 0, false).simplified(); }

    QTemporaryDir fFolder;
};

} // namespace

// Both files rendered by the same renderer differ only in pixels along edges: at most one in a
// hundred of the inked pixels by more than the tolerance. The texts read alike.
TEST_F(PdfWriter, RendersAsQtsPdfWriterDoesAndReadsTheSameWords)
{
    const QPicture picture = everyKind();
    const auto paint = [&](QPainter &painter) {
        play(painter, picture);
        // Opacity and colours that let through what is under them.
        painter.setOpacity(0.4);
        painter.fillRect(QRectF(2000, 3800, 1500, 900), QColor(0, 0, 255, 160));
        painter.setOpacity(1);
        painter.setPen(QPen(QColor(255, 0, 0, 100), 60));
        painter.drawLine(QPointF(1800, 3700), QPointF(3800, 4900));
    };
    const QString qt = printedByQt(paint);
    const QString ours = writtenByUs(paint);
    const QImage expected = rendered(qt);
    const QImage actual = rendered(ours);
    ASSERT_FALSE(expected.isNull());
    ASSERT_EQ(actual.size(), expected.size());
    const TPixelComparison result = comparePixels(expected, actual, kColourTolerance);
    EXPECT_GT(result.inked, 10000);
    EXPECT_LE(result.differing, result.inked / 100)
        << result.differing << " of " << result.inked << " inked pixels differ";
    // Qt's writer gives a ligature's glyph the ligature's character; ours, the characters.
    EXPECT_EQ(words(ours), words(qt).normalized(QString::NormalizationForm_KC));
    EXPECT_TRUE(words(ours).contains(QStringLiteral("Bold Griffin office")));
}

// A second page in another orientation has that page's size; the texts of each page read back.
TEST_F(PdfWriter, NewPagesTakeTheLayoutSetForThem)
{
    const QString path = file(QStringLiteral("pages.pdf"));
    QFile output(path);
    ASSERT_TRUE(output.open(QIODevice::WriteOnly));
    TPdfWriter writer(&output, a4(QPageLayout::Landscape), 600);
    EXPECT_EQ(writer.logicalDpiX(), 600);
    EXPECT_EQ(writer.width(), a4(QPageLayout::Landscape).paintRectPixels(600).width());
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    painter.drawText(QPointF(100, 200), QStringLiteral("First sheet"));
    writer.setPageLayout(a4(QPageLayout::Portrait));
    ASSERT_TRUE(writer.newPage());
    painter.drawText(QPointF(100, 200), QStringLiteral("Second sheet"));
    ASSERT_TRUE(painter.end());
    output.close();

    const std::vector<QSizeF> sizes = pdfPageSizes(path);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0].toSize(), QSize(842, 595));
    EXPECT_EQ(sizes[1].toSize(), QSize(595, 842));
    EXPECT_EQ(words(path), QStringLiteral("First sheet \f Second sheet").simplified());
}

namespace {

/** An output that takes the first bytes and then refuses, as a full disk does. */
class TFullDevice : public QIODevice
{
public:
    explicit TFullDevice(qint64 room)
        : fRoom(room)
    {
        open(QIODevice::WriteOnly);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 size) override
    {
        if (fRoom <= 0)
            return -1;
        const qint64 taken = std::min(size, fRoom);
        fRoom -= taken;
        return taken;
    }

private:
    qint64 fRoom;
};

} // namespace

// An output that cannot take the document makes the painter's end fail; one that cannot be
// written makes its start fail.
TEST_F(PdfWriter, AFailedWriteIsReported)
{
    for (const qint64 room : {qint64(0), qint64(20), qint64(2000)}) {
        TFullDevice device(room);
        TPdfWriter writer(&device, a4(QPageLayout::Portrait), 1200);
        QPainter painter(&writer);
        ASSERT_TRUE(painter.isActive());
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
        painter.drawText(QPointF(100, 200), QStringLiteral("Lost"));
        painter.drawRect(10, 10, 400, 400);
        EXPECT_FALSE(painter.end()) << "room " << room;
    }
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    TPdfWriter writer(&readOnly, a4(QPageLayout::Portrait), 1200);
    QPainter painter;
    EXPECT_FALSE(painter.begin(&writer));
}
