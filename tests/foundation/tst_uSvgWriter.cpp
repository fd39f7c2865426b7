#include "foundation/uCanvas.h"
#include "foundation/uSvgWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <QRegion>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <QSvgRenderer>
#include <QTextDocument>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace {

constexpr QSize kSize(360, 300);

/** Every kind of call the drawings make: figures, pens, brushes, texts and an image. */
void paintEveryKind(TCanvas &c)
{
    c.pen().Color = clBlack;
    c.brush().Color = clWhite;
    c.rectangle(10, 10, 40, 40);
    c.ellipse(50, 10, 80, 40);
    c.ellipse(90, 10, 131, 30);
    c.brush().Color = clRed;
    c.pie(10, 50, 50, 90, 50, 70, 30, 50);
    c.arc(60, 50, 100, 90, 100, 70, 80, 50);
    c.pen().Style = psDash;
    c.moveTo(10, 100);
    c.lineTo(200, 100);
    c.pen().Style = psDot;
    c.moveTo(10, 105);
    c.lineTo(200, 105);
    c.pen().Style = psDashDotDot;
    c.setBkMode(bkTransparent);
    c.moveTo(10, 108);
    c.lineTo(200, 108);
    c.pen().Style = psSolid;
    c.pen().Width = 3;
    c.moveTo(10, 110);
    c.lineTo(200, 140);
    c.polyline({{10, 150}, {50, 170}, {90, 150}});
    c.pen().Width = 1;
    c.polygon({{100, 150}, {150, 190}, {190, 150}, {120, 160}});
    c.brush().Style = bsFDiagonal;
    c.brush().Color = clBlue;
    c.rectangle(210, 10, 260, 60);
    c.brush().Style = bsSolid;
    c.brush().Color = clYellow;
    c.fillRect({210, 70, 260, 90});
    TFont font = c.font();
    font.Name = QStringLiteral("Tahoma");
    font.Height = -13;
    c.setFont(font);
    c.textOut(10, 200, QStringLiteral("Ann <Smith> & \"Co\"  two  spaces"));
    font.Style = fsBold;
    c.setFont(font);
    c.textOut(10, 220, QStringLiteral("Bold P312"));
    font.Style = fsItalic | fsUnderline;
    font.Color = clRed;
    c.setFont(font);
    c.setBkMode(bkOpaque);
    c.brush().Color = clAqua;
    c.textOut(10, 240, QStringLiteral("Italic under"));
    font.Style = 0;
    font.Orientation = 900;
    font.Color = clBlack;
    c.setFont(font);
    c.textOut(300, 150, QStringLiteral("Turned"));
    font.Orientation = 0;
    font.Name = QStringLiteral("MS Sans Serif");
    c.setFont(font);
    c.setTextAlign(taCenter | taBottom);
    c.textOut(150, 280, QStringLiteral("Centred"));
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    image.setPixel(1, 1, qRgb(255, 0, 0));
    c.stretchDraw({220, 200, 260, 240}, image);
}

/** The painting on the canvas of the device. */
void paintOn(QPaintDevice &device)
{
    TPainterCanvas canvas(&device);
    paintEveryKind(canvas);
}

/** The document Qt's generator writes for the painting (every kind of call unless given). */
QByteArray qtGenerator(const std::function<void(QPaintDevice &)> &paint = paintOn)
{
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&bytes);
    svg.setSize(kSize);
    svg.setViewBox(QRect(QPoint(0, 0), kSize));
    svg.setResolution(96);
    paint(svg);
    return bytes.data();
}

/** The document the writer writes for the painting, at 96 pixels an inch. */
QByteArray svgWriter(const std::function<void(QPaintDevice &)> &paint = paintOn)
{
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    TSvgWriter svg(&bytes, kSize, 96);
    paint(svg);
    return bytes.data();
}

/** The document as Qt's renderer draws it on white at its view box's size. */
QImage rendered(const QByteArray &document)
{
    QSvgRenderer renderer(document);
    EXPECT_TRUE(renderer.isValid());
    QImage image(renderer.viewBox().size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

} // namespace

// The writer's document renders to the very pixels of the document Qt's generator writes for the
// same painting.
TEST(SvgWriter, rendersAsQtsGeneratorDoes)
{
    EXPECT_EQ(differingPixels(rendered(qtGenerator()), rendered(svgWriter())), 0);
}

// A drawing made straight on the writer, placed as a picture, renders as its recorded picture
// played onto the writer: the export writes its files so, without the picture.
TEST(SvgWriter, aDrawingMadeOnItRendersAsItsPlayedPicture)
{
    QPicture picture;
    {
        TPainterCanvas canvas(&picture);
        paintEveryKind(canvas);
    }
    picture.setBoundingRect(QRect(QPoint(0, 0), kSize));
    QBuffer played;
    played.open(QIODevice::WriteOnly);
    {
        TSvgWriter svg(&played, kSize, picture.logicalDpiX());
        QPainter painter(&svg);
        painter.drawPicture(0, 0, picture);
    }
    QBuffer straight;
    straight.open(QIODevice::WriteOnly);
    {
        TSvgWriter svg(&straight,
                       kSize,
                       QSize(picture.logicalDpiX(), picture.logicalDpiY()),
                       picture.logicalDpiX());
        svg.setPlacedAsPicture(true);
        TPainterCanvas canvas(&svg);
        paintEveryKind(canvas);
    }
    EXPECT_EQ(differingPixels(rendered(played.data()), rendered(straight.data())), 0);
}

// Texts in installed faces named in several words render in those faces, to the pixels of Qt's
// generator's document: Qt's renderer takes such a name written without quotes for another face.
TEST(SvgWriter, aFaceNamedInSeveralWordsRendersInThatFace)
{
    const auto paint = [](QPaintDevice &device) {
        QPainter painter(&device);
        int y = 30;
        for (const char *family : {"Liberation Serif", "Liberation Mono", "DejaVu Sans Mono"}) {
            QFont font{QString::fromLatin1(family)};
            font.setPixelSize(20);
            painter.setFont(font);
            painter.drawText(QPointF(10, y), QStringLiteral("Seen twice, Tested"));
            y += 40;
        }
    };
    EXPECT_EQ(differingPixels(rendered(qtGenerator(paint)), rendered(svgWriter(paint))), 0);
}

// A font sized in points takes its pixels from the resolution drawn at, as what was laid out in it
// (a note's rich text) was measured, not from the resolution the pixels stand at on paper.
TEST(SvgWriter, aFontInPointsIsAsLargeAsOnTheDeviceDrawnOnWhateverThePaper)
{
    for (const int paper : {96, 300}) {
        SCOPED_TRACE(paper);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        {
            TSvgWriter svg(&out, kSize, QSize(96, 96), paper);
            QPainter painter(&svg);
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPointSize(12);
            painter.setFont(font);
            painter.drawText(QPointF(10, 50), QStringLiteral("Seen in clinic"));
        }
        EXPECT_TRUE(out.data().contains("font-size:16px")) << out.data().left(600).toStdString();
    }
}

// One class per pen and brush, however many shapes share them; no group per shape; numbers that
// are not whole end after three decimals; the size on paper follows the resolution.
TEST(SvgWriter, writesEachStyleOnceAndShortNumbers)
{
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    {
        TSvgWriter svg(&bytes, QSize(960, 480), 96);
        TPainterCanvas canvas(&svg);
        for (int i = 0; i < 200; ++i) {
            canvas.ellipse(4 * i, 10, 4 * i + 3, 13);
            canvas.moveTo(4 * i, 20);
            canvas.lineTo(4 * i + 3, 30);
        }
    }
    const QString document = QString::fromUtf8(bytes.data());
    EXPECT_TRUE(document.contains(QStringLiteral("<svg width=\"254mm\" height=\"127mm\"")));
    EXPECT_EQ(document.count(QStringLiteral("<circle class=\"c0\"")), 200);
    EXPECT_EQ(document.count(QRegularExpression(QStringLiteral("^\\.c\\d+\\{"),
                                                QRegularExpression::MultilineOption)),
              2);
    EXPECT_EQ(document.count(QStringLiteral("<g")), 1);
    EXPECT_FALSE(document.contains(QRegularExpression(QStringLiteral("\\d\\.\\d{4}"))));
    EXPECT_TRUE(QSvgRenderer(bytes.data()).isValid());
}

// Texts keep markup characters as text and lose the control characters XML cannot hold, so the
// document stays readable whatever the names hold.
TEST(SvgWriter, textsAreEscapedAndStayValid)
{
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    {
        TSvgWriter svg(&bytes, QSize(200, 50), 96);
        TPainterCanvas canvas(&svg);
        canvas.textOut(5, 5, QStringLiteral("a<b>&c\"d\x01\x1b end"));
    }
    EXPECT_TRUE(bytes.data().contains("a&lt;b&gt;&amp;c&quot;d end</text>"));
    EXPECT_TRUE(QSvgRenderer(bytes.data()).isValid());
}

namespace {

/** A device that takes nothing. */
class TRefusingDevice final : public QIODevice
{
protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64) override { return -1; }
};

} // namespace

// A device that cannot be written makes the painter fail to start; one that refuses the document
// makes the end fail, which the export tells.
TEST(SvgWriter, anOutputThatTakesNothingFails)
{
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    TSvgWriter notWritable(&readOnly, QSize(10, 10), 96);
    QPainter painter;
    EXPECT_FALSE(painter.begin(&notWritable));

    TRefusingDevice refusing;
    refusing.open(QIODevice::WriteOnly);
    TSvgWriter refused(&refusing, QSize(10, 10), 96);
    ASSERT_TRUE(painter.begin(&refused));
    painter.drawRect(1, 1, 5, 5);
    EXPECT_FALSE(painter.end());
}

// Numbers that are not whole are written as the standard library writes them to six significant
// digits, near the halves where rounding turns and near the powers of ten as well.
TEST(SvgWriter, numbersAreWrittenToSixSignificantDigits)
{
    const std::vector<double> values{1.5,         2.25,       -2.25,      0.5,        0.000123456,
                                     12.3456789,  999.99949,  999.99951,  9999.995,   99999.95,
                                     999999.4,    999999.6,   100000.5,   123456.5,   54321.25,
                                     1.0000004,   1.0000005,  1.0000006,  -7654.3219, 3.14159265,
                                     1048576.125, 2e6 + 0.5,  52301.3333, 0.1 + 0.2,  1e-7 + 3,
                                     12.345645,   12.345655,  98765.44,   98765.46,   4321.0549,
                                     4321.0551,   100.25,     2000.1,     -0.75,      -31.0625};
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    {
        TSvgWriter svg(&bytes, QSize(100, 100), 96);
        QPainter painter(&svg);
        for (const double value : values)
            painter.drawLine(QLineF(value, 1, 2, value));
    }
    const QString document = QString::fromUtf8(bytes.data());
    qsizetype from = 0;
    for (const double value : values) {
        char buffer[64];
        const auto end = std::to_chars(
            buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
        const QString expected = QStringLiteral("points=\"%1,1 2,%1\"")
                                     .arg(QString::fromLatin1(buffer, end.ptr - buffer));
        const qsizetype at = document.indexOf(expected, from);
        EXPECT_GE(at, 0) << expected.toStdString();
        from = std::max(from, at);
    }
}

namespace {

/**
 * The document of the texts, each drawn by a painter on the writer, moved, turned or not, in
 * turns of colour and weight, with a line after it: written straight where the writer takes them
 * (`straight`, counted in `taken`), else by drawText.
 */
QByteArray textsDrawn(const QStringList &texts, bool straight, int &taken)
{
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    {
        TSvgWriter svg(&bytes, QSize(400, 600), 96);
        svg.setPlacedAsPicture(true);
        QPainter painter(&svg);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(13);
        for (int i = 0; i < texts.size(); ++i) {
            painter.save();
            painter.translate(10, 20 + 20 * i);
            if (i % 3 == 2)
                painter.rotate(-90);
            painter.setPen(i % 2 == 0 ? Qt::black : Qt::red);
            font.setBold(i % 4 == 1);
            painter.setFont(font);
            if (straight && svg.writeText(painter, QPointF(-3, 11), texts[i]))
                ++taken;
            else
                painter.drawText(QPointF(-3, 11), texts[i]);
            // Drawn with the state the painter handed over, whichever way the text went.
            painter.drawLine(QPointF(0, 0), QPointF(5, 5));
            painter.restore();
        }
    }
    return bytes.data();
}

} // namespace

// A text written straight is written as drawText writes it; a text the painter would lay out in
// several runs, or draw lines along, is left to drawText.
TEST(SvgWriter, aTextWrittenStraightIsWrittenAsDrawTextWritesIt)
{
    const QStringList plain{QStringLiteral("P312"),
                            QStringLiteral("Anna M\u00fcller-L\u00fcdenscheid"),
                            QStringLiteral("d. 45 y"),
                            QStringLiteral(" two  spaces "),
                            QStringLiteral("<&\"'>"),
                            QStringLiteral("\u00a9\u00bd\u00d7\u00f7")};
    const QStringList others{QStringLiteral("\u03a9mega"),
                             QStringLiteral("\u05e9\u05dc\u05d5\u05dd"),
                             QStringLiteral("a\tb"),
                             QStringLiteral("soft\u00adhyphen")};
    int taken = 0;
    int none = 0;
    EXPECT_EQ(textsDrawn(plain + others, true, taken).toStdString(),
              textsDrawn(plain + others, false, none).toStdString());
    EXPECT_EQ(taken, plain.size());

    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    TSvgWriter svg(&bytes, QSize(100, 100), 96);
    QPainter painter(&svg);
    QFont underlined;
    underlined.setUnderline(true);
    painter.setFont(underlined);
    EXPECT_FALSE(svg.writeText(painter, QPointF(1, 10), QStringLiteral("under")));
}

// A document of several megabytes comes out whole and in order.
TEST(SvgWriter, aLargeDocumentIsWrittenWholeAndInOrder)
{
    constexpr int kLines = 60000;
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    {
        TSvgWriter svg(&bytes, QSize(1000, 1000), 96);
        QPainter painter(&svg);
        for (int i = 0; i < kLines; ++i)
            painter.drawLine(QLineF(i, 1.5, i + 1, 2.5));
    }
    const QString document = QString::fromUtf8(bytes.data());
    EXPECT_GT(bytes.data().size(), 2 << 20);
    EXPECT_EQ(document.count(QStringLiteral("<polyline")), kLines);
    qsizetype from = 0;
    for (int i = 0; i < kLines; i += 997) {
        const qsizetype at =
            document.indexOf(QStringLiteral("points=\"%1,1.5 %2,2.5\"").arg(i).arg(i + 1), from);
        ASSERT_GT(at, from) << i;
        from = at;
    }
    EXPECT_TRUE(document.endsWith(QStringLiteral("</g>\n</svg>\n")));
}

// Texts measured on an image are measured alike on a document of the same resolution, whose
// canvas takes the widths already kept, and as their own font measures them at another.
TEST(SvgWriter, textsMeasureAsTheirFontMeasuresThemOnEachDevice)
{
    const QStringList texts{QStringLiteral("P312"),
                            QStringLiteral("Anna M\u00fcller"),
                            QStringLiteral("d. 1960"),
                            QStringLiteral("\u03a9mega")};
    const auto widthsOn = [&texts](QPaintDevice &device) {
        TPainterCanvas canvas(&device);
        TFont font = canvas.font();
        font.Name = QStringLiteral("Tahoma");
        font.setSize(10);
        canvas.setFont(font);
        const QFontMetricsF metrics(toQFont(canvas.font(), canvas.pixelsPerInchY()), &device);
        QList<std::pair<int, int>> widths;
        for (const QString &text : texts)
            widths.append({canvas.textWidth(text),
                           int(std::lround(metrics.horizontalAdvance(text)))});
        return widths;
    };
    QImage image(1, 1, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    TSvgWriter same(&bytes, QSize(100, 100), QSize(image.logicalDpiX(), image.logicalDpiY()), 96);
    TSvgWriter finer(&bytes, QSize(100, 100), QSize(192, 192), 96);
    const auto onImage = widthsOn(image);
    for (const auto &[kept, own] : onImage)
        EXPECT_EQ(kept, own);
    EXPECT_EQ(widthsOn(same), onImage);
    const auto onFiner = widthsOn(finer);
    for (qsizetype i = 0; i < onFiner.size(); ++i) {
        EXPECT_EQ(onFiner[i].first, onFiner[i].second) << texts[i].toStdString();
        EXPECT_GT(onFiner[i].first, onImage[i].first) << texts[i].toStdString();
    }
}

namespace {

constexpr QSize kClipSize(120, 90);

/** The outline of a path element's data as the writer writes it: "M", "L" and "C" and points. */
QPainterPath parsedPath(const QString &data, Qt::FillRule rule)
{
    static const QRegularExpression kToken(
        QStringLiteral("([MLC])|(-?[0-9.]+(?:e[-+]?[0-9]+)?),(-?[0-9.]+(?:e[-+]?[0-9]+)?)"));
    QPainterPath path;
    path.setFillRule(rule);
    QChar command;
    std::vector<QPointF> curve;
    for (const QRegularExpressionMatch &m : kToken.globalMatch(data)) {
        if (m.hasCaptured(1)) {
            command = m.captured(1).at(0);
            continue;
        }
        const QPointF p(m.captured(2).toDouble(), m.captured(3).toDouble());
        if (command == u'M') {
            path.moveTo(p);
        } else if (command == u'L') {
            path.lineTo(p);
        } else {
            curve.push_back(p);
            if (curve.size() == 3) {
                path.cubicTo(curve[0], curve[1], curve[2]);
                curve.clear();
            }
        }
    }
    return path;
}

/**
 * The document drawn as a renderer that honours clip paths draws it (Qt's own draws past them):
 * each element drawn alone by Qt's renderer, then laid on the picture through the clip paths of
 * the groups it stands in.
 */
QImage renderedWithClips(const QByteArray &document)
{
    const QString text = QString::fromUtf8(document);
    QXmlStreamReader xml(text);
    QHash<QString, QPainterPath> clipPaths;
    QString definedClip;
    std::vector<QString> groupClips; // of the groups open, empty for a group that clips nothing
    qsizetype bodyFrom = -1;         // just past the start of the document's own group
    QImage image(kClipSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    // As Qt's renderer draws, clip edges included.
    painter.setRenderHint(QPainter::Antialiasing);
    static const QStringList kDrawn{QStringLiteral("rect"),
                                    QStringLiteral("circle"),
                                    QStringLiteral("ellipse"),
                                    QStringLiteral("path"),
                                    QStringLiteral("polyline"),
                                    QStringLiteral("text"),
                                    QStringLiteral("image")};
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == u"g")
            groupClips.pop_back();
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == u"clipPath") {
            definedClip = attributes.value(QLatin1String("id")).toString();
        } else if (xml.name() == u"path" && !definedClip.isEmpty()) {
            clipPaths.insert(definedClip,
                             parsedPath(attributes.value(QLatin1String("d")).toString(),
                                        attributes.value(QLatin1String("clip-rule")) == u"nonzero"
                                            ? Qt::WindingFill
                                            : Qt::OddEvenFill));
            definedClip.clear();
        } else if (xml.name() == u"g") {
            if (bodyFrom < 0)
                bodyFrom = xml.characterOffset();
            const QString clip = attributes.value(QLatin1String("clip-path")).toString();
            groupClips.push_back(clip.isEmpty() ? QString() : clip.mid(5, clip.size() - 6));
        } else if (bodyFrom >= 0 && kDrawn.contains(xml.name())) {
            // The reader stands past the start tag, which holds no other "<".
            const qsizetype from = text.lastIndexOf(u'<', xml.characterOffset() - 1);
            xml.skipCurrentElement();
            const QString alone = text.left(bodyFrom) + text.mid(from, xml.characterOffset() - from)
                                  + QStringLiteral("</g></svg>");
            QSvgRenderer renderer(alone.toUtf8());
            EXPECT_TRUE(renderer.isValid());
            QImage layer(kClipSize, QImage::Format_ARGB32_Premultiplied);
            layer.fill(Qt::transparent);
            {
                QPainter layerPainter(&layer);
                renderer.render(&layerPainter);
            }
            painter.save();
            for (const QString &clip : groupClips)
                if (!clip.isEmpty()) {
                    EXPECT_TRUE(clipPaths.contains(clip)) << clip.toStdString();
                    painter.setClipPath(clipPaths.value(clip),
                                        painter.hasClipping() ? Qt::IntersectClip
                                                              : Qt::ReplaceClip);
                }
            painter.drawImage(0, 0, layer);
            painter.restore();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(groupClips.empty());
    return image;
}

void clippedFigures(QPainter &p)
{
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::red);
    p.drawRect(4, 4, 100, 70);
    p.setBrush(Qt::blue);
    p.drawEllipse(QRect(30, 20, 70, 60));
}

struct TClipCase
{
    const char *name;
    std::function<void(QPainter &)> paint;
    // Pixels along the smoothed edge of a curved clip that may differ: the outline is written
    // to six digits, and each element is laid through the clip after it is drawn.
    int edgePixels = 0;
};

const std::vector<TClipCase> &clipCases()
{
    static const std::vector<TClipCase> cases{
        {"aClipSet",
         [](QPainter &p) {
             p.setClipRect(QRect(20, 10, 50, 40));
             clippedFigures(p);
         }},
        {"aClipIntersected",
         [](QPainter &p) {
             p.setClipRect(QRect(10, 10, 60, 60));
             p.setClipRect(QRect(40, 30, 60, 50), Qt::IntersectClip);
             clippedFigures(p);
         }},
        {"aClipReplaced",
         [](QPainter &p) {
             p.setClipRect(QRect(10, 10, 30, 30));
             clippedFigures(p);
             p.setClipRect(QRect(60, 40, 40, 40));
             p.fillRect(QRect(0, 0, 120, 90), Qt::darkGreen);
         }},
        {"clippingTurnedOffAndOn",
         [](QPainter &p) {
             p.setClipRect(QRect(10, 10, 30, 30));
             p.fillRect(QRect(0, 0, 120, 90), Qt::yellow);
             p.setClipping(false);
             p.fillRect(QRect(50, 5, 20, 80), Qt::darkGreen);
             p.setClipping(true);
             clippedFigures(p);
         }},
        {"aClipTakenAway",
         [](QPainter &p) {
             p.setClipRect(QRect(10, 10, 30, 30));
             p.fillRect(QRect(0, 0, 120, 90), Qt::yellow);
             p.setClipRect(QRect(), Qt::NoClip);
             p.fillRect(QRect(50, 5, 20, 80), Qt::darkGreen);
         }},
        {"clipsSetUnderTransformations",
         [](QPainter &p) {
             p.translate(15, 5);
             p.scale(2, 1.5);
             p.setClipRect(QRectF(2.5, 4, 20, 30));
             p.resetTransform();
             p.fillRect(QRect(0, 0, 120, 90), Qt::yellow);
             p.translate(60, 45);
             p.rotate(90);
             QPainterPath ellipse;
             ellipse.addEllipse(QPointF(0, 0), 30, 20);
             p.setClipPath(ellipse, Qt::IntersectClip);
             p.translate(-60, -45);
             clippedFigures(p);
         },
         16},
        {"aClipRegion",
         [](QPainter &p) {
             p.setClipRegion(QRegion(10, 10, 30, 30) + QRegion(50, 40, 40, 30));
             clippedFigures(p);
         }},
        {"clipsSavedAndRestored",
         [](QPainter &p) {
             p.setClipRect(QRect(5, 5, 80, 70));
             p.save();
             p.setClipRect(QRect(30, 20, 70, 60), Qt::IntersectClip);
             clippedFigures(p);
             p.restore();
             p.fillRect(QRect(0, 0, 20, 90), Qt::darkGreen);
             p.save();
             p.setClipping(false);
             p.fillRect(QRect(100, 0, 20, 90), Qt::yellow);
             p.restore();
             p.save();
             p.setClipRect(QRect(0, 60, 120, 30));
             p.restore();
             p.fillRect(QRect(0, 80, 120, 10), Qt::cyan);
         }},
        {"aClipOfNothing",
         [](QPainter &p) {
             p.setClipRect(QRect(30, 30, 0, 0));
             clippedFigures(p);
         }},
    };
    return cases;
}

} // namespace

// What is drawn under a clip, set, intersected, replaced, turned off and on, taken away, set
// under a transformation, saved and restored, comes out as far as the clip lets it: the document
// drawn through its clip paths is the same drawing made on an image.
TEST(SvgWriter, drawsWhatIsUnderAClipAsFarAsTheClipLetsIt)
{
    for (const TClipCase &row : clipCases()) {
        QImage expected(kClipSize, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::white);
        {
            QPainter painter(&expected);
            // As Qt's renderer draws.
            painter.setRenderHint(QPainter::Antialiasing);
            row.paint(painter);
        }
        QBuffer bytes;
        bytes.open(QIODevice::WriteOnly);
        {
            TSvgWriter svg(&bytes, kClipSize, 96);
            QPainter painter(&svg);
            row.paint(painter);
        }
        const int differing = differingPixels(renderedWithClips(bytes.data()), expected);
        EXPECT_GE(differing, 0) << row.name;
        EXPECT_LE(differing, row.edgePixels) << row.name;
    }
}

namespace {

const QRect kTextClip(12, 8, 60, 30);

/** Paintings of texts, an image and a rich text that run past kTextClip on every side. */
const std::vector<TClipCase> &textClipCases()
{
    static const std::vector<TClipCase> cases{
        {"textsAndAnImage",
         [](QPainter &p) {
             {
                 // The canvas writes a plain text itself.
                 TPainterCanvas canvas(&p);
                 TFont font = canvas.font();
                 font.Name = QStringLiteral("DejaVu Sans");
                 font.Height = -16;
                 canvas.setFont(font);
                 canvas.textOut(2, 2, QStringLiteral("Wren family"));
             }
             QFont font(QStringLiteral("DejaVu Sans"));
             font.setPixelSize(16);
             p.setFont(font);
             p.drawText(QPointF(40, 44), QStringLiteral("\u03a9mega"));
             QImage image(8, 8, QImage::Format_RGB32);
             image.fill(Qt::green);
             p.drawImage(QRect(60, 20, 40, 40), image);
         }},
        {"richText",
         [](QPainter &p) {
             // As an annotation is drawn: its document laid out and drawn by Qt's layout.
             QTextDocument document;
             document.setDocumentMargin(0);
             document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 9));
             document.setHtml(QStringLiteral(
                 "<p><b>Note</b> on the <u>family</u> of <span style='color:red'>Ann "
                 "Wren</span>, seen twice in the clinic</p>"));
             document.setTextWidth(110);
             p.translate(4, 2);
             QAbstractTextDocumentLayout::PaintContext context;
             context.palette.setColor(QPalette::Text, Qt::black);
             document.documentLayout()->draw(&p, context);
         }},
    };
    return cases;
}

/** The document of the painting, clipped to kTextClip or not. */
QByteArray textClipDocument(const TClipCase &row, bool clipped)
{
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    {
        TSvgWriter svg(&bytes, kClipSize, 96);
        QPainter painter(&svg);
        if (clipped)
            painter.setClipRect(kTextClip);
        row.paint(painter);
    }
    return bytes.data();
}

} // namespace

// Texts (written by the canvas or laid out by the painter), an image and a rich text under a
// clip leave nothing outside it, and inside it they are drawn as they are without the clip.
TEST(SvgWriter, textsImagesAndRichTextAreCutAtTheClip)
{
    for (const TClipCase &row : textClipCases()) {
        const QImage clipped = renderedWithClips(textClipDocument(row, true));
        const QImage whole = rendered(textClipDocument(row, false));
        int inkedOutside = 0;
        int clippedOutside = 0;
        int differingInside = 0;
        for (int y = 0; y < kClipSize.height(); ++y)
            for (int x = 0; x < kClipSize.width(); ++x) {
                if (kTextClip.contains(x, y)) {
                    differingInside += clipped.pixel(x, y) != whole.pixel(x, y);
                } else {
                    inkedOutside += whole.pixel(x, y) != qRgb(255, 255, 255);
                    clippedOutside += clipped.pixel(x, y) != qRgb(255, 255, 255);
                }
            }
        EXPECT_GT(inkedOutside, 0) << row.name;
        EXPECT_EQ(clippedOutside, 0) << row.name;
        EXPECT_EQ(differingInside, 0) << row.name;
    }
}
