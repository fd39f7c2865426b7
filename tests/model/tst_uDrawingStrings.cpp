#include "TRecordingCanvas.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uCanvas.h"
#include "model/uDrawingStrings.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The recording canvas measures 7 pixels a character and 13 a line at the
// default height, so "Smith" is 35 x 13: an odd width shows the truncating
// halves. The drawing origin starts and ends at (0, 0).
class DrawingStrings : public ::testing::Test
{
protected:
    DrawingStrings() { setDrawingOrigin(0, 0); }
    ~DrawingStrings() override { setDrawingOrigin(0, 0); }

    static std::unique_ptr<TFont> bigFont()
    {
        auto font = std::make_unique<TFont>();
        font->Name = QStringLiteral("Calibri");
        font->Height = -22; // twice the reference height: 14 x 26 per character
        return font;
    }

    TRecordingCanvas fCanvas;
};

TEST_F(DrawingStrings, creationKeepsTheFieldsAndMeasuresOnTheCanvas)
{
    fCanvas.setTextAlign(taLeft | taBottom);
    fCanvas.setBkMode(bkOpaque);
    TDrawingString s(QStringLiteral("Smith"), 4, iiLastName, nullptr, taCenter | taTop, fCanvas);
    EXPECT_EQ(s.str(), QStringLiteral("Smith"));
    EXPECT_EQ(s.symbolID(), 4);
    EXPECT_EQ(s.itemID(), iiLastName);
    EXPECT_EQ(s.alignment(), taCenter | taTop);
    EXPECT_EQ(s.font(), nullptr);
    EXPECT_EQ(s.text(), 0);
    EXPECT_TRUE(s.visible());
    EXPECT_EQ(s.PedigreeDBID(), -1);
    // The canvas is left as the string set it, ready for the next line.
    EXPECT_EQ(fCanvas.textAlign(), taCenter | taTop);
    EXPECT_EQ(fCanvas.bkMode(), bkTransparent);
    EXPECT_TRUE(fCanvas.records().empty());
    s.setPX(100);
    s.setPY(50);
    EXPECT_EQ(s.calculatedPosition(), (TRect{83, 50, 117, 63}));
}

TEST_F(DrawingStrings, aGivenFontIsTakenByTheCanvasAndSetsTheSize)
{
    TDrawingString s(QStringLiteral("Ann"), 0, iiFirstName, bigFont(), taCenter, fCanvas);
    ASSERT_NE(s.font(), nullptr);
    EXPECT_EQ(s.font()->Height, -22);
    EXPECT_EQ(fCanvas.font().Name, QStringLiteral("Calibri"));
    EXPECT_EQ(fCanvas.font().Height, -22);
    EXPECT_EQ(s.calculatedPosition(), (TRect{-21, 0, 21, 26}));
}

TEST_F(DrawingStrings, drawCentresTheTextOnPXAndSetsTheHitRectangle)
{
    TDrawingString s(QStringLiteral("Smith"), 0, iiLastName, nullptr, taCenter, fCanvas);
    s.setPX(100);
    s.setPY(50);
    s.setIsSelected(ssPrimary);
    fCanvas.setTextAlign(taLeft);
    fCanvas.setBkMode(bkOpaque);
    s.Draw(fCanvas, oScreen, false);

    EXPECT_EQ(s.objectRect(), (TRect{83, 50, 117, 63}));
    // Only the text: a selected text item draws no selection frame.
    ASSERT_EQ(fCanvas.records().size(), 1u);
    const TCanvasRecord &text = fCanvas.records().front();
    EXPECT_EQ(text.op, TCanvasOp::TextOut);
    EXPECT_EQ(text.points.front(), (TPoint{100, 50}));
    EXPECT_EQ(text.text, QStringLiteral("Smith"));
    EXPECT_EQ(text.textAlign, taCenter);
    EXPECT_EQ(text.bkMode, bkTransparent);
    EXPECT_EQ(fCanvas.textAlign(), taCenter);
    EXPECT_EQ(fCanvas.bkMode(), bkTransparent);
}

TEST_F(DrawingStrings, drawUsesTheOwnFontAndPutsTheCanvasFontBack)
{
    TDrawingString s(QStringLiteral("Ann"), 0, iiFirstName, bigFont(), taCenter, fCanvas);
    TFont canvasFont;
    canvasFont.Name = QStringLiteral("Tahoma");
    canvasFont.Height = -11;
    fCanvas.setFont(canvasFont);
    s.setPX(60);
    s.Draw(fCanvas, oPrinter, false);

    const auto texts = fCanvas.recordsOf(TCanvasOp::TextOut);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts.front().font.Name, QStringLiteral("Calibri"));
    EXPECT_EQ(s.objectRect(), (TRect{39, 0, 81, 26}));
    EXPECT_EQ(fCanvas.font().Name, QStringLiteral("Tahoma"));
    EXPECT_EQ(fCanvas.font().Height, -11);
}

TEST_F(DrawingStrings, drawMeasuresAgainWhileTheStoredSizeStays)
{
    // Made with the default font, drawn in a font twice as high (a printer, say):
    // the hit rectangle follows the drawing, the extent keeps the first measure.
    TDrawingString s(QStringLiteral("Smith"), 0, iiLastName, nullptr, taCenter, fCanvas);
    s.setPX(100);
    fCanvas.setFont(*bigFont());
    s.Draw(fCanvas, oPrinter, false);
    EXPECT_EQ(s.objectRect(), (TRect{65, 0, 135, 26}));
    EXPECT_EQ(s.calculatedPosition(), (TRect{83, 0, 117, 13}));
}

TEST_F(DrawingStrings, scrollingMovesTheHitRectangleButNotTheExtent)
{
    TDrawingString s(QStringLiteral("Smith"), 0, iiLastName, nullptr, taCenter, fCanvas);
    s.setPX(100);
    s.setPY(50);
    setDrawingOrigin(30, 20);
    s.Draw(fCanvas, oScreen, false);
    EXPECT_EQ(s.objectRect(), (TRect{53, 30, 87, 43}));
    EXPECT_EQ(fCanvas.records().front().points.front(), (TPoint{70, 30}));
    EXPECT_EQ(s.calculatedPosition(), (TRect{83, 50, 117, 63}));
}

TEST_F(DrawingStrings, emptyTextHasAnEmptyExtentAtItsPosition)
{
    TDrawingString s(QString(), 0, iiComment, nullptr, taCenter, fCanvas);
    s.setPX(10);
    s.setPY(20);
    EXPECT_EQ(s.calculatedPosition(), (TRect{10, 20, 10, 33}));
    s.Draw(fCanvas, oScreen, false);
    EXPECT_EQ(s.objectRect(), (TRect{10, 20, 10, 33}));
}

} // namespace
