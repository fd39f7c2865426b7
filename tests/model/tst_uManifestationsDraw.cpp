#include "TRecordingCanvas.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uCanvas.h"
#include "model/uFillPatterns.h"
#include "model/uManifestations.h"

#include <QBuffer>
#include <QImage>
#include <QSvgGenerator>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The key at (10, 20) on a canvas of 254 pixels per inch at scale 1, so stored sizes are pixels
// (a separation unit is 25 tenths of a pixel, the frame 7 pixels wide). The key font is 12
// pixels high, so r = 18 and w = 4.
class KeyDrawing : public ::testing::Test
{
protected:
    static constexpr int kX0 = 10;
    static constexpr int kY0 = 20;
    static constexpr int kR = 18;
    static constexpr int kW = 4;

    void SetUp() override
    {
        resetManifestationState();
        setDrawingOrigin(0, 0);
        fSettings.setResolution(254, 254);
        fSettings.setScaling(1.0f);
        fSettings.setSeparationUnits(25);
        // The symbol as wide as the separation, as in stored settings, so the marks stay small.
        fSettings.setHalfSymWidth(25);
        fSettings.setBoxLineWidth(7);
        fSettings.setShowManifestationBox(true);
        fSettings.setDrawManifestationBox(true);
        fSettings.setManifestationBoxColour(0x00FF00);
        fSettings.setManifestationListHeading(QStringLiteral("Diseases"));
        fSettings.ManifestationsFont().Height = -12;
        fSettings.ManifestationsFont().PixelsPerInch = 254;
        // The key's own moves set an unanchored position: 4 and 8 steps of 2.5 pixels.
        key().move(dRight, 4);
        key().move(dDown, 8);
    }
    void TearDown() override
    {
        resetManifestationState();
        setDrawingOrigin(0, 0);
    }

    static TManifestations &key() { return Manifestations(); }
    void addDisease(const QString &name, TColor colour, int pattern, const QString &codes = {})
    {
        key().addManifestation(name, colour, pattern, key().numManifestations() + 1, codes);
    }
    std::vector<TCanvasRecord> texts() const { return fCanvas.recordsOf(TCanvasOp::TextOut); }
    static int widthOf(const TCanvasRecord &text) { return text.rect.Right - text.rect.Left; }

    TFreshInstance<TFillPatterns> fPatterns;
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TRecordingCanvas fCanvas{TRect{0, 0, 2000, 2000}, 254};
};

TEST_F(KeyDrawing, HeadingSwatchesNamesAndFrameInColour)
{
    addDisease(QStringLiteral("Breast cancer"), 255, 3);
    addDisease(QStringLiteral("Hidden"), 65280, 4);
    addDisease(QStringLiteral("Ovarian cancer"), 16711680, 5);
    key().removeManifestation(1);
    const TBrush brushBefore = fCanvas.brush();
    const TColor penBefore = fCanvas.pen().Color;

    key().Draw(fCanvas, oScreen, false);

    const auto written = texts();
    ASSERT_EQ(written.size(), 3u);
    // Heading: five quarters of the font height, bold, at (x0 + 2r, y0 + r / 3).
    EXPECT_EQ(written[0].text, QStringLiteral("Diseases"));
    EXPECT_EQ(written[0].points[0], (TPoint{kX0 + 2 * kR, kY0 + kR / 3}));
    EXPECT_EQ(written[0].font.Height, -15);
    EXPECT_TRUE(written[0].font.Style & fsBold);
    // Names: indented by r / 4, one row of r each, in the key font and its own colour.
    const int textX = kX0 + 2 * kR + kR / 4;
    const int firstRow = kY0 + kR / 3 + kR;
    EXPECT_EQ(written[1].text, QStringLiteral("Breast cancer"));
    EXPECT_EQ(written[1].points[0], (TPoint{textX, firstRow}));
    EXPECT_EQ(written[2].text, QStringLiteral("Ovarian cancer"));
    EXPECT_EQ(written[2].points[0], (TPoint{textX, firstRow + kR}));
    for (const auto &text : written) {
        EXPECT_EQ(text.bkMode, bkTransparent);
        EXPECT_EQ(text.textAlign, taLeft | taTop);
    }
    EXPECT_EQ(written[1].font.Height, -12);
    EXPECT_FALSE(written[1].font.Style & fsBold);
    EXPECT_EQ(written[1].font.Color, 128);

    // Swatches filled with the disease's colour; the hidden disease has none.
    const auto swatches = fCanvas.recordsOf(TCanvasOp::Rectangle);
    ASSERT_EQ(swatches.size(), 2u);
    EXPECT_EQ(swatches[0].rect,
              (TRect{kX0 + kR, firstRow, kX0 + 2 * kR - 2 * kW, firstRow + kR - 2 * kW}));
    EXPECT_EQ(swatches[0].brush.Color, 255);
    EXPECT_FALSE(swatches[0].brush.hasBitmap());
    EXPECT_EQ(swatches[1].rect.Top, firstRow + kR);
    EXPECT_EQ(swatches[1].brush.Color, 16711680);

    // Frame: from the corner to the widest text plus r, down to below the last row.
    const int widest = std::max({widthOf(written[0]), widthOf(written[1]), widthOf(written[2])});
    const int right = textX + widest + kR;
    const int bottom = firstRow + 2 * kR;
    const auto frame = fCanvas.recordsOf(TCanvasOp::Polyline);
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].points,
              (std::vector<TPoint>{
                  {kX0, kY0}, {right, kY0}, {right, bottom}, {kX0, bottom}, {kX0, kY0}}));
    EXPECT_EQ(frame[0].pen.Width, 7);
    EXPECT_EQ(frame[0].pen.Color, 0x00FF00);
    EXPECT_EQ(fCanvas.pen().Color, penBefore);
    EXPECT_EQ(fCanvas.brush(), brushBefore);

    EXPECT_EQ(key().objectRect(), (TRect{kX0, kY0, right, bottom}));
    EXPECT_EQ(key().Width(), right - kX0);
    EXPECT_EQ(key().Height(), bottom - kY0);
}

TEST_F(KeyDrawing, BlackAndWhiteUsesClampedPatternsAndTakesThemOffAfterwards)
{
    fSettings.setOutputInColourForTests(false);
    const struct
    {
        int pattern;
        int drawn;
    } cases[] = {{3, 3}, {10, 10}, {11, 10}, {-2, 1}};
    for (const auto &c : cases)
        addDisease(QStringLiteral("Disease %1").arg(c.pattern), 255, 1);
    // A stored pattern can be anything; drawing clamps it and never fails.
    for (int i = 0; i < 4; ++i)
        key().getManifestation(i)->setPattern(cases[i].pattern);
    const TBrush brushBefore = fCanvas.brush();

    ASSERT_NO_THROW(key().Draw(fCanvas, oPrinter, false));

    const auto swatches = fCanvas.recordsOf(TCanvasOp::Rectangle);
    ASSERT_EQ(swatches.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].pattern);
        EXPECT_EQ(swatches[std::size_t(i)].brush.Color, clBlack);
        EXPECT_EQ(swatches[std::size_t(i)].brush.Bitmap, fillPattern(cases[i].drawn));
    }
    EXPECT_EQ(texts()[1].font.Color, clBlack);
    EXPECT_FALSE(fCanvas.recordsOf(TCanvasOp::Polyline)[0].brush.hasBitmap());
    EXPECT_EQ(fCanvas.brush(), brushBefore);
}

TEST_F(KeyDrawing, IncludedCodesFollowTheHeadingAndEachName)
{
    fSettings.setIncludeMcKusick(true);
    fSettings.setIncludeOtherCode(true);
    addDisease(QStringLiteral("Lynch syndrome"),
               255,
               1,
               QStringLiteral("[120435|OMIM][X1|OtherNum][C18|ICD10]"));
    addDisease(QStringLiteral("Uncoded"), 255, 2);

    key().Draw(fCanvas, oScreen, false);

    const auto written = texts();
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0].text, QStringLiteral("Diseases(McKusick CodeOther Code)"));
    EXPECT_EQ(written[1].text, QStringLiteral("Lynch syndrome(120435;X1)"));
    EXPECT_EQ(written[2].text, QStringLiteral("Uncoded(;)"));
}

TEST_F(KeyDrawing, MarkRowsAndAbbreviationsThenScaleAndOriginComeBack)
{
    addDisease(QStringLiteral("Breast cancer"), 255, 1);
    key().addSymbol(TSymbolSets{eX, eCrossAbove, eBarAbove}, symbolMeanings());
    fSettings.setSymbolsChecked(TSymbolSets{eBarAbove, eCrossAbove});
    const TFreshInstance<TAbbreviationSource> abbreviations([](QStringList &lines) {
        lines << QStringLiteral("BC = Breast") << QStringLiteral("OC = Ovary");
    });
    key().addAbbreviations();
    // The origin moves the key; both it and an unchecked scale are put back exactly.
    fSettings.setScalingUnchecked(1.0f);
    setDrawingOrigin(3, 5);

    key().Draw(fCanvas, oScreen, false);

    EXPECT_EQ(fSettings.scaling(), 1.0f);
    EXPECT_EQ(drawingOrigin(), (TPoint{3, 5}));
    const int x0 = kX0 - 3;
    const int y0 = kY0 - 5;
    const int textX = x0 + 2 * kR + kR / 4;
    int y = y0 + kR / 3 + 2 * kR; // below the one disease
    const auto written = texts();
    ASSERT_EQ(written.size(), 6u);
    // eBarAbove: a row down by 2w and w more for the bar; the meaning r / 2 above the mark.
    y += 2 * kW + kW;
    EXPECT_EQ(written[2].text, QStringLiteral("eBarAbove"));
    EXPECT_EQ(written[2].points[0], (TPoint{textX, y - kR / 2}));
    EXPECT_EQ(written[2].font.Height, -12);
    y += kR - 2 * kW;
    // eX is listed but not checked; eCrossAbove goes down three quarters of the font height.
    y += 2 * kW + 12 * 3 / 4;
    EXPECT_EQ(written[3].text, QStringLiteral("eCrossAbove"));
    EXPECT_EQ(written[3].points[0], (TPoint{textX, y - kR / 2}));
    y += kR - 2 * kW;
    // Abbreviations at x0 + r, one font height apart.
    y -= kW;
    EXPECT_EQ(written[4].text, QStringLiteral("BC = Breast"));
    EXPECT_EQ(written[4].points[0], (TPoint{x0 + kR, y}));
    EXPECT_EQ(written[5].points[0], (TPoint{x0 + kR, y + 12}));
    y += 2 * 12 + kR - 3 * kW;
    EXPECT_EQ(key().objectRect().Bottom, y);
    EXPECT_EQ(key().objectRect().Top, y0);
}

TEST_F(KeyDrawing, AMarkThatWritesLeavesTheMeaningsAndAbbreviationsTopAligned)
{
    // "+" and "?" are written beside their mark, in the mark's own alignment; the meaning and
    // the abbreviations after them still hang from the top of their rows.
    addDisease(QStringLiteral("Breast cancer"), 255, 1);
    key().addSymbol(TSymbolSets{ePlus, eQuery}, symbolMeanings());
    fSettings.setSymbolsChecked(TSymbolSets{ePlus, eQuery});
    const TFreshInstance<TAbbreviationSource> abbreviations(
        [](QStringList &lines) { lines << QStringLiteral("Gr = Grade"); });
    key().addAbbreviations();

    key().Draw(fCanvas, oScreen, false);

    QStringList keyTexts;
    for (const auto &record : texts()) {
        if (record.text == QLatin1String("+") || record.text == QLatin1String("?"))
            continue;
        keyTexts << record.text;
        EXPECT_EQ(record.textAlign, unsigned(taLeft | taTop)) << record.text.toStdString();
    }
    EXPECT_EQ(keyTexts,
              (QStringList{QStringLiteral("Diseases"),
                           QStringLiteral("Breast cancer"),
                           QStringLiteral("ePlus"),
                           QStringLiteral("eQuery"),
                           QStringLiteral("Gr = Grade")}));
}

TEST_F(KeyDrawing, ScaleIsPutBackEvenWhenTheSeparationUnitIsZero)
{
    key().addSymbol(TSymbolSets{eCross}, symbolMeanings());
    fSettings.setSymbolsChecked(TSymbolSets{eCross});
    fSettings.setSeparationUnits(0);
    fSettings.setScalingUnchecked(0.05f); // outside the range the writer takes

    key().Draw(fCanvas, oScreen, false);

    EXPECT_EQ(fSettings.scaling(), 0.05f);
    EXPECT_EQ(texts().size(), 2u);
}

TEST_F(KeyDrawing, NothingIsDrawnWhenEmptyOrSwitchedOff)
{
    // Abbreviations alone do not make the key visible.
    const TFreshInstance<TAbbreviationSource> abbreviations(
        [](QStringList &lines) { lines << QStringLiteral("A = B"); });
    key().addAbbreviations();
    key().Draw(fCanvas, oScreen, false);
    EXPECT_TRUE(fCanvas.records().empty());
    EXPECT_EQ(key().objectRect(), TRect{});

    addDisease(QStringLiteral("Breast cancer"), 255, 1);
    fSettings.setShowManifestationBox(false);
    key().Draw(fCanvas, oScreen, false);
    EXPECT_TRUE(fCanvas.records().empty());
    EXPECT_EQ(key().Width(), 0);
}

TEST_F(KeyDrawing, NoFrameWithoutLineWidthOrWhenSwitchedOff)
{
    addDisease(QStringLiteral("Breast cancer"), 255, 1);
    fSettings.setDrawManifestationBox(false);
    key().Draw(fCanvas, oScreen, false);
    EXPECT_TRUE(fCanvas.recordsOf(TCanvasOp::Polyline).empty());
    EXPECT_GT(key().Width(), 0);

    fCanvas.clearRecords();
    fSettings.setDrawManifestationBox(true);
    fSettings.setBoxLineWidth(0);
    key().Draw(fCanvas, oScreen, false);
    EXPECT_TRUE(fCanvas.recordsOf(TCanvasOp::Polyline).empty());
}

TEST_F(KeyDrawing, RendersToAnImageAndToSvg)
{
    addDisease(QStringLiteral("Breast cancer"), 0x0000FF, 9);
    addDisease(QStringLiteral("Ovarian cancer"), 0xFF0000, 9);
    key().addSymbol(TSymbolSets{eCross}, symbolMeanings());
    fSettings.setSymbolsChecked(TSymbolSets{eCross});
    const int firstRow = kY0 + kR / 3 + kR;

    QImage image(400, 200, QImage::Format_RGB32);
    image.setDotsPerMeterX(10000); // 254 pixels per inch
    image.setDotsPerMeterY(10000);
    image.fill(Qt::white);
    {
        TPainterCanvas canvas(&image);
        key().Draw(canvas, oBitmap, false);
    }
    // Inside the first swatch: the disease's colour (0x00BBGGRR 255 is red).
    EXPECT_EQ(image.pixel(kX0 + kR + 3, firstRow + 3), qRgb(255, 0, 0));
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&png, "PNG"));

    // In black and white the swatch shows pattern 9's stripes.
    fSettings.setOutputInColourForTests(false);
    image.fill(Qt::white);
    {
        TPainterCanvas canvas(&image);
        key().Draw(canvas, oBitmap, false);
    }
    const int x = kX0 + kR + 3;
    for (int y = firstRow + 1; y < firstRow + kR - 2 * kW - 1; ++y)
        EXPECT_EQ(image.pixel(x, y), y % 4 < 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) << y;

    QBuffer svg;
    QSvgGenerator generator;
    generator.setOutputDevice(&svg);
    generator.setSize(QSize(400, 200));
    generator.setResolution(254);
    {
        TPainterCanvas canvas(&generator);
        key().Draw(canvas, oMetafile, false);
    }
    const QByteArray written = svg.data();
    EXPECT_TRUE(written.contains("<svg"));
    EXPECT_TRUE(written.contains("Ovarian cancer"));
}

} // namespace
