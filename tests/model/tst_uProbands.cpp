/*
 * These tests cover proband and consultand records, first as drawings and then as a list kept by a
 * pedigree. The drawing tests place one symbol at a known point, draw its record on a recording
 * canvas and compare the arrow's polygon and the letter with worked coordinates; a few draw on a
 * real image or PDF instead. The arrow's shape is cached for the whole program, so the fixture
 * resets it before and after each test. The list tests build three individuals and check that
 * records, the individuals' own status and the writes sent to the database stay in step, also when
 * a write fails.
 */
#include "TRecordingCanvas.h"
#include "TRecordingWriter.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uCanvas.h"
#include "model/uDrawingStrings.h"
#include "model/uPedigree.h"
#include "model/uProbands.h"
#include "model/uSymbols.h"

#include <QImage>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <stdexcept>

namespace {

// Settings at 254 pixels per inch make the stored symbol radius its own size in tenths of a
// pixel: 240 gives arrows of size s = 12, where s div 12, s div 4 and (3 s) div 2 all differ
// from 0. The arrow cache and the drawing origin start and end as at start-up.
class Probands : public ::testing::Test
{
protected:
    // Settings, scale and symbol width must all be set before the first drawing, since the arrow's
    // size follows from them. The record needs both a symbol and a status, or it draws nothing.
    Probands()
    {
        fSettings.setResolution(254, 254);
        fSettings.setScaling(1.0f);
        fSettings.setHalfSymWidth(240);
        setDrawingOrigin(0, 0);
        resetProbandArrow();
        fSymbol.setPX(300);
        fSymbol.setPY(200);
        fRecord.setSymbol(&fSymbol);
        fRecord.setStatus(proband);
    }
    // The cache outlives the fixture, so an arrow left here would change the size and build counts
    // seen by a later test.
    ~Probands() override { resetProbandArrow(); }

    // ASSERT macros need a function returning void, so the count is checked with EXPECT. With no
    // polygon a default record is returned instead of reading the front of an empty list.
    TCanvasRecord onlyPolygon() const
    {
        const auto polygons = fCanvas.recordsOf(TCanvasOp::Polygon);
        EXPECT_EQ(polygons.size(), 1u);
        return polygons.empty() ? TCanvasRecord{} : polygons.front();
    }

    TViewAttributes fSettings{nullptr};
    // Declared after the settings it puts in place, so it is destroyed before them and never
    // leaves a dangling instance behind.
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TRecordingCanvas fCanvas;
    TSymbol fSymbol;
    // Holds a pointer to fSymbol, which is declared earlier and so outlives it.
    TProband fRecord;
};

// Expected geometry of an arrow that nothing pushes aside. The tip lies 5 s from the symbol's
// centre: 60 pixels for s = 12, so the left arrow's tip is at x 240. On a diagonal 60 x 0.7071 =
// 42.4 is cut to 42 before the centre is added, giving (258, 242).
struct ArrowCase
{
    const char *name;
    eProbandPos pos;
    TPoint tip;
    TPoint shaftEnd3; // the far end of the shaft: points 3 and 4
    TPoint shaftEnd4;
    TPoint letter;
};

// Symbol at (300, 200), s = 12. The corners are the right-hand arrow turned clockwise on screen
// with every coordinate truncated toward zero: the lower-left tip is (258, 242), not (257, 242)
// as flooring would give, and an arrow turned from the left-hand one (atan2) would point from
// the opposite corner.
const ArrowCase kArrowCases[] = {
    {"lowerLeft", pLLeft, {258, 242}, {226, 270}, {230, 274}, {225, 269}},
    {"left", pLeft, {240, 200}, {198, 203}, {198, 197}, {198, 206}},
    {"upperLeft", pULeft, {258, 158}, {230, 126}, {226, 130}, {218, 144}},
    {"upperRight", pURight, {342, 158}, {374, 130}, {370, 126}, {364, 150}},
    {"right", pRight, {360, 200}, {402, 203}, {402, 197}, {402, 204}},
    {"lowerRight", pLRight, {342, 242}, {370, 274}, {374, 270}, {370, 275}},
};

TEST_F(Probands, eachSideDrawsItsArrowAndLetter)
{
    for (const ArrowCase &c : kArrowCases) {
        SCOPED_TRACE(c.name);
        // Without this the arrows of earlier rounds would still be recorded and onlyPolygon would
        // fail.
        fCanvas.clearRecords();
        fRecord.setPos(c.pos);
        fRecord.Draw(fCanvas);

        const TCanvasRecord arrow = onlyPolygon();
        // Stops the test before points 3 and 4 are read from a polygon that is too short.
        ASSERT_EQ(arrow.points.size(), 7u);
        EXPECT_EQ(arrow.points[0], c.tip);
        EXPECT_EQ(arrow.points[3], c.shaftEnd3);
        EXPECT_EQ(arrow.points[4], c.shaftEnd4);
        const auto texts = fCanvas.recordsOf(TCanvasOp::TextOut);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts.front().text, QStringLiteral("P"));
        EXPECT_EQ(texts.front().points.front(), c.letter);
    }
}

TEST_F(Probands, anArrowAtALowerCornerKeepsClearOfTheTextsBelowTheSymbol)
{
    fSettings.setShowFirstName(true);
    fSettings.setShowLastName(true);
    const struct
    {
        const char *name;
        eProbandPos pos;
        QString firstName;
        // Whether the arrow must leave its usual place; the short name at the lower left and the
        // long one beside the left arrow leave it alone.
        bool moved;
    } cases[] = {
        {"lowerLeft_short_name", pLLeft, QStringLiteral("Al"), false},
        {"lowerLeft_long_name", pLLeft, QStringLiteral("Bartholomew-Alexander"), true},
        {"lowerRight_long_name", pLRight, QStringLiteral("Bartholomew-Alexander"), true},
        {"left_long_name", pLeft, QStringLiteral("Bartholomew-Alexander"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fSymbol.setFirstName(c.firstName);
        fSymbol.setLastName(QStringLiteral("Oak"));
        // A new canvas for each case, so only this case's names and arrow are compared.
        TRecordingCanvas canvas;
        std::vector<std::unique_ptr<TDrawingString>> strings;
        fSymbol.addStrings(canvas, 0, &strings);
        ASSERT_FALSE(strings.empty());
        // Drawing the names records the rectangles they really take up, which the overlap check
        // below reads back.
        for (const auto &item : strings)
            item->Draw(canvas, oScreen, false);
        fRecord.setPos(c.pos);
        fRecord.Draw(canvas);

        const auto polygons = canvas.recordsOf(TCanvasOp::Polygon);
        ASSERT_EQ(polygons.size(), 1u);
        const std::vector<TPoint> &arrow = polygons.front().points;
        // Starts from the first point rather than from zeros, which would stretch the box to the
        // canvas origin.
        TRect box{arrow[0].X, arrow[0].Y, arrow[0].X, arrow[0].Y};
        for (const TPoint &p : arrow)
            box = {std::min(box.Left, p.X),
                   std::min(box.Top, p.Y),
                   std::max(box.Right, p.X),
                   std::max(box.Bottom, p.Y)};
        for (const TCanvasRecord &text : canvas.recordsOf(TCanvasOp::TextOut)) {
            // The record's own letter is recorded as text too, but it belongs to the arrow and is
            // not one of the names to avoid.
            if (text.text == QStringLiteral("P"))
                continue;
            SCOPED_TRACE(text.text.toStdString());
            // The comparisons include the edges, so an arrow that merely touches a name already
            // fails.
            EXPECT_FALSE(box.Left <= text.rect.Right && text.rect.Left <= box.Right
                         && box.Top <= text.rect.Bottom && text.rect.Top <= box.Bottom)
                << "the arrow covers the text";
        }
        // Moved or not, the tip stays on the arrow's line through the symbol's centre.
        const ArrowCase &unmoved =
            *std::find_if(std::begin(kArrowCases), std::end(kArrowCases), [&](const ArrowCase &a) {
                return a.pos == c.pos;
            });
        EXPECT_EQ(arrow[0] != unmoved.tip, c.moved);
        // Only the corner arrows run diagonally, with equal distances across and down from (300,
        // 200). The left arrow runs level and would fail this check.
        if (c.pos == pLLeft || c.pos == pLRight) {
            // One pixel of tolerance allows for coordinates being cut to whole numbers.
            EXPECT_NEAR(std::abs(arrow[0].X - 300), arrow[0].Y - 200, 1);
        }
    }
}

// A neighbour's texts at the arrow's lower corner (a partner's name beside the symbol): the arrow
// takes another corner, beside its own symbol, rather than sliding on below the neighbour's
// texts: the other lower corner, else an upper one of its side; with texts at every corner it
// still slides out clear of them.
TEST_F(Probands, anArrowBesideANeighboursTextsTakesAnotherCornerOfItsSymbol)
{
    // The arrow at rest at the lower left spans x 226 to 258 and y 242 to 274, so this text covers
    // part of it; the other three do the same at their own corners.
    const TRect lowerLeft{150, 225, 245, 300};
    const TRect lowerRight{355, 225, 450, 300};
    const TRect upperLeft{150, 100, 245, 175};
    const TRect upperRight{355, 100, 450, 175};
    // Partner lines running level past each corner's arrow, above through its letter too; a
    // descent line through the upper left arrow's end only.
    const TRect lineUpperLeft{150, 155, 250, 155};
    const TRect lineUpperRight{350, 155, 450, 155};
    // Only one pixel column, x 245, within the upper left arrow's span of 226 to 258. The letter
    // further out stays free, so the arrow is expected to keep its corner.
    const TRect lineThroughTheArrowOnly{245, 100, 245, 160};
    const TRect lineLowerLeft{150, 260, 250, 260};
    const TRect lineLowerRight{350, 260, 450, 260};
    // Together the rows fix the order in which corners are tried: its own, the other one on the
    // same level, the one above or below on its own side, and last the opposite one. From the
    // lower left that is lower right, upper left, upper right.
    const struct
    {
        const char *name;
        eProbandPos pos;
        std::vector<TRect> texts;
        TPoint tip; // {0, 0}: out along its own line, wherever it is clear
        // Empty by default, so rows that have only texts can leave it out.
        std::vector<TRect> lines = {};
    } cases[] = {
        {"lowerLeft_neighbour_left", pLLeft, {lowerLeft}, {342, 242}},
        {"lowerRight_neighbour_right", pLRight, {lowerRight}, {258, 242}},
        {"lowerLeft_neighbour_right", pLLeft, {lowerRight}, {258, 242}},
        {"lowerLeft_neighbours_both_sides", pLLeft, {lowerLeft, lowerRight}, {258, 158}},
        {"lowerRight_neighbours_both_sides", pLRight, {lowerLeft, lowerRight}, {342, 158}},
        {"lowerLeft_upperLeft_taken", pLLeft, {lowerLeft, lowerRight, upperLeft}, {342, 158}},
        {"lowerLeft_every_corner_taken",
         pLLeft,
         {lowerLeft, lowerRight, upperLeft, upperRight},
         {0, 0}},
        {"lowerRight_line_through_it", pLRight, {}, {258, 242}, {lineLowerRight}},
        {"upperLeft_line_through_it", pULeft, {}, {342, 158}, {lineUpperLeft}},
        {"upperLeft_line_through_its_end_only", pULeft, {}, {258, 158}, {lineThroughTheArrowOnly}},
        {"upperRight_line_through_it", pURight, {}, {258, 158}, {lineUpperRight}},
        {"upperLeft_lines_over_the_row", pULeft, {}, {258, 242}, {lineUpperLeft, lineUpperRight}},
        {"upperRight_lines_over_the_row_text_lower_right",
         pURight,
         {lowerRight},
         {258, 242},
         {lineUpperLeft, lineUpperRight}},
        {"upperLeft_every_corner_crossed",
         pULeft,
         {},
         {0, 0},
         {lineUpperLeft, lineUpperRight, lineLowerLeft, lineLowerRight}},
    };
    // Edges count as meeting, which matters for the lines: they are rectangles without width or
    // height and would otherwise never overlap anything when measured by area.
    const auto meet = [](const TRect &a, const TRect &b) {
        return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TRecordingCanvas canvas;
        fRecord.setPos(c.pos);
        // Texts are passed as rectangles, but lines as a question: the drawing code hands over a
        // box and is told whether a line crosses it.
        fRecord.Draw(canvas, c.texts, [&c, &meet](const TRect &box) {
            return std::any_of(
                c.lines.begin(), c.lines.end(), [&](const TRect &line) { return meet(box, line); });
        });

        const auto polygons = canvas.recordsOf(TCanvasOp::Polygon);
        ASSERT_EQ(polygons.size(), 1u);
        const std::vector<TPoint> &arrow = polygons.front().points;
        TRect box{arrow[0].X, arrow[0].Y, arrow[0].X, arrow[0].Y};
        for (const TPoint &p : arrow)
            box = {std::min(box.Left, p.X),
                   std::min(box.Top, p.Y),
                   std::max(box.Right, p.X),
                   std::max(box.Bottom, p.Y)};
        const auto letters = canvas.recordsOf(TCanvasOp::TextOut);
        // The texts given to Draw are only obstacles and are not drawn, so the single text
        // recorded is the letter.
        ASSERT_EQ(letters.size(), 1u);
        for (const TRect &text : c.texts)
            for (const TRect &drawn : {box, letters.front().rect})
                EXPECT_FALSE(meet(drawn, text)) << "the arrow or its letter is under a text";
        // At an upper corner the arrow may end over a line, never its letter.
        for (const TRect &line : c.lines) {
            // The symbol's centre is at y 200, so a tip below that means a lower corner, where the
            // whole arrow must keep clear of lines and not just its letter.
            if (arrow[0].Y > 200) {
                EXPECT_FALSE(meet(box, line)) << "a line runs through the arrow";
            }
            EXPECT_FALSE(meet(letters.front().rect, line)) << "a line runs through the letter";
        }
        // The point (0, 0) marks the rows in which every corner is taken, where no exact tip is
        // given.
        if (c.tip != TPoint{0, 0}) {
            EXPECT_EQ(arrow[0], c.tip);
            // The letter stands at the end of the arrow's shaft, on the side it is drawn.
            EXPECT_EQ(letters.front().points.front().X > 300, c.tip.X > 300);
        } else {
            // On its own line through the symbol's centre, slid out from its corner.
            EXPECT_NEAR(std::abs(arrow[0].X - 300), std::abs(arrow[0].Y - 200), 1);
            // Both of these rows start on the left, where the resting tip is at x 258; a smaller x
            // means that the arrow slid outwards.
            EXPECT_LT(arrow[0].X, 258);
            // Sliding must not change the level: the lower left arrow stays below the centre and
            // the upper left one above it.
            EXPECT_EQ(arrow[0].Y > 200, c.pos == pLLeft);
        }
    }
}

TEST_F(Probands, drawingFillsBlackWithAThinPenAndRestoresTheCanvas)
{
    // These three values all differ from the ones used for drawing, so the checks at the end can
    // tell restored settings from ones that were never put back.
    fCanvas.brush().Color = clYellow;
    fCanvas.pen().Width = 4;
    fCanvas.setBkMode(bkOpaque);
    fRecord.setPos(pLeft);
    fRecord.Draw(fCanvas);

    const TCanvasRecord arrow = onlyPolygon();
    // The record holds the brush and pen as they were at the moment of drawing, not as they are
    // now.
    EXPECT_EQ(arrow.brush.Color, clBlack);
    EXPECT_EQ(arrow.pen.Width, 1);
    const auto texts = fCanvas.recordsOf(TCanvasOp::TextOut);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts.front().bkMode, bkTransparent);
    EXPECT_EQ(fCanvas.brush().Color, clYellow);
    EXPECT_EQ(fCanvas.pen().Width, 4);
    EXPECT_EQ(fCanvas.bkMode(), bkOpaque);
}

TEST_F(Probands, aConsultandWithoutTheLetterSettingGetsTheArrowAlone)
{
    fRecord.setStatus(consultand);
    fRecord.Draw(fCanvas);
    // The setting is left as constructed. A consultand then gets the same kind of arrow as a
    // proband, but not the letter P.
    EXPECT_EQ(fCanvas.recordsOf(TCanvasOp::Polygon).size(), 1u);
    EXPECT_TRUE(fCanvas.recordsOf(TCanvasOp::TextOut).empty());
}

TEST_F(Probands, recordsWithoutStatusIndividualOrVisibilityDrawNothing)
{
    // Each of the three records lacks just one condition and meets the others, so each condition
    // is tested by itself.
    TProband noStatus;
    noStatus.setSymbol(&fSymbol);
    TProband noIndividual;
    noIndividual.setStatus(proband);
    TSymbol hidden;
    hidden.setVisible(false);
    TProband hiddenIndividual;
    hiddenIndividual.setStatus(proband);
    hiddenIndividual.setSymbol(&hidden);
    for (TProband *record : {&noStatus, &noIndividual, &hiddenIndividual})
        record->Draw(fCanvas);
    EXPECT_TRUE(fCanvas.records().empty());
    // The arrow was not even built, so the checks come before the cache is filled.
    EXPECT_EQ(probandArrowSize(), -1);
}

TEST_F(Probands, theArrowIsCachedBySizeAndRebuiltWhenTheSizeChanges)
{
    // A size of -1 means that no arrow is cached.
    EXPECT_EQ(probandArrowSize(), -1);
    EXPECT_EQ(probandArrowBuilds(), 0);
    // The size is the half width divided by 20: 200 gives 10, 240 gives 12 and 400 gives 20.
    fSettings.setHalfSymWidth(200); // s = 10
    fRecord.setPos(pLeft);
    fRecord.Draw(fCanvas);
    EXPECT_EQ(probandArrowSize(), 10);
    TCanvasRecord arrow = onlyPolygon();
    // Five times s from the centre: 300 - 50 = 250. The shaft's far end lies 8.5 s out, at 300 -
    // 85 = 215.
    EXPECT_EQ(arrow.points[0], (TPoint{250, 200}));
    EXPECT_EQ(arrow.points[3], (TPoint{215, 203}));
    EXPECT_EQ(arrow.points[4], (TPoint{215, 197}));

    // Another record, even of another family, at the same size uses the same arrow.
    TSymbol other;
    // A different position, so reusing the cached arrow only works if it is kept relative to the
    // symbol and moved into place when drawn.
    other.setPX(50);
    other.setPY(60);
    TProband second;
    second.setSymbol(&other);
    second.setStatus(consultand);
    second.Draw(fCanvas);
    // Still one build after two drawings: neither the other symbol nor the other status takes part
    // in the cache's key.
    EXPECT_EQ(probandArrowBuilds(), 1);

    fSettings.setHalfSymWidth(400); // s = 20
    // Two arrows have been recorded by now, and onlyPolygon accepts just one.
    fCanvas.clearRecords();
    fRecord.Draw(fCanvas);
    EXPECT_EQ(probandArrowSize(), 20);
    EXPECT_EQ(probandArrowBuilds(), 2);
    arrow = onlyPolygon();
    // The tip moves out with the new size: 300 - 5 x 20 = 200.
    EXPECT_EQ(arrow.points[0], (TPoint{200, 200}));
    EXPECT_EQ(arrow.points[3], (TPoint{130, 205}));
}

TEST_F(Probands, theConsultandLetterIsBlackOnLightAndUnknownAndWhiteOnDark)
{
    struct Case
    {
        const char *name;
        TColor background;
        TColor letter;
    };
    // The rows sit on both sides of the limit: 128 in every part still counts as light, while a
    // single part of 127 makes the whole colour dark even with the other two at 255. An unknown
    // colour is treated as light.
    const Case cases[] = {
        {"white", clWhite, clBlack},
        {"justLight", rgbColour(128, 128, 128), clBlack},
        {"oneDarkPart", rgbColour(255, 127, 255), clWhite},
        {"grey", clGray, clBlack},
        {"silver", clSilver, clBlack},
        {"navy", clNavy, clWhite},
        {"black", clBlack, clWhite},
        {"unknown", clNone, clBlack},
    };
    for (const Case &c : cases)
        EXPECT_EQ(consultandLetterColour(c.background), c.letter) << c.name;
}

TEST_F(Probands, theConsultandLetterStandsOnTheCentreInBlackOrWhite)
{
    // With this on, a consultand is marked by a letter C on the symbol and gets no arrow.
    fSettings.setConsultandC(true);
    fRecord.setStatus(consultand);
    for (TColor background : {clWhite, clBlack}) {
        SCOPED_TRACE(background == clWhite ? "light symbol" : "dark symbol");
        fCanvas.clearRecords();
        // Every round sets the state again, because the drawing leaves its bold font behind.
        // Alignment, mode and brush get values that the drawing does not use, so that restoring
        // them can be seen.
        fCanvas.setFont(TFont{});
        fCanvas.setTextAlign(taCenter | taTop);
        fCanvas.setBkMode(bkOpaque);
        fCanvas.brush().Color = clAqua;
        // The colour the recording canvas answers with when asked for a pixel; the letter's colour
        // is chosen from it.
        fCanvas.setPixelColour(background);
        fRecord.Draw(fCanvas);

        EXPECT_TRUE(fCanvas.recordsOf(TCanvasOp::Polygon).empty());
        const auto texts = fCanvas.recordsOf(TCanvasOp::TextOut);
        ASSERT_EQ(texts.size(), 1u);
        const TCanvasRecord &letter = texts.front();
        EXPECT_EQ(letter.text, QStringLiteral("C"));
        EXPECT_EQ(letter.font.Color, background == clWhite ? clBlack : clWhite);
        EXPECT_TRUE(letter.font.Style & fsBold);
        EXPECT_EQ(letter.font.Height, -30); // symRadius 240 div 8
        EXPECT_EQ(letter.textAlign, taLeft | taBottom);
        EXPECT_EQ(letter.bkMode, bkTransparent);
        // The font left on the canvas is still the letter's, so this measures the size at which it
        // was drawn.
        const TSize size = fCanvas.textExtent(QStringLiteral("C"));
        // With left and bottom alignment the anchor is the letter's lower left corner. Half the
        // width to the left and half the height down therefore centres it on (300, 200).
        EXPECT_EQ(letter.points.front(), (TPoint{300 - size.cx / 2, 200 + size.cy / 2}));

        EXPECT_EQ(fCanvas.textAlign(), taCenter | taTop);
        EXPECT_EQ(fCanvas.bkMode(), bkOpaque);
        EXPECT_EQ(fCanvas.brush().Color, clAqua);
        // The font stays bold at the letter's height until the caller sets one again.
        EXPECT_TRUE(fCanvas.font().Style & fsBold);
    }
}

// Whether the letter drawn on a real picture shows up against the symbol's own colour.
int pixelsOf(const QImage &image, QRgb colour)
{
    // Only exact matches are counted, so the blended pixels of smoothed edges are left out; the
    // caller asks for just over 10 for that reason as well as for different fonts.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                ++count;
    return count;
}

TEST_F(Probands, onAPictureTheLetterTakesTheColourReadAtTheCentre)
{
    fSettings.setConsultandC(true);
    fRecord.setStatus(consultand);
    // The middle of the 80 by 80 picture, so that the centre can be read and the letter has room.
    fSymbol.setPX(40);
    fSymbol.setPY(40);
    // In the second colour all three parts are below 128, so it counts as dark and asks for a
    // white letter.
    for (const QColor fill : {QColor(Qt::white), QColor(30, 30, 120)}) {
        const bool light = fill == QColor(Qt::white);
        SCOPED_TRACE(light ? "light" : "dark");
        QImage image(80, 80, QImage::Format_RGB32);
        image.fill(fill);
        {
            // The canvas lives in its own block so that painting has ended before the picture is
            // read.
            TPainterCanvas canvas(&image);
            ASSERT_TRUE(canvas.isActive());
            fRecord.Draw(canvas);
        }
        const QRgb letter = light ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        // The background is never the letter's colour, so the pixels counted here come from the
        // letter.
        EXPECT_GT(pixelsOf(image, letter), 10);
    }
}

TEST_F(Probands, onAPrinterTheUnreadableCentreCountsAsWhite)
{
    fSettings.setConsultandC(true);
    fRecord.setStatus(consultand);
    // Declared before the PDF writer and the canvas, so it is destroyed after them, when the file
    // is no longer in use.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QPdfWriter pdf(dir.filePath(QStringLiteral("consultand.pdf")));
    TPainterCanvas canvas(&pdf);
    ASSERT_TRUE(canvas.isActive());
    // A PDF page cannot be read back, so the colour is unknown, and the letter is chosen as for a
    // light symbol.
    EXPECT_EQ(canvas.pixel(300, 200), clNone);
    // Starting from white shows that the black found afterwards was set by the drawing, which
    // leaves its font on the canvas.
    canvas.font().Color = clWhite;
    fRecord.Draw(canvas);
    EXPECT_EQ(canvas.font().Color, clBlack);
}

// A family of three individuals on the recording writer.
class PedigreeProbands : public ::testing::Test
{
protected:
    // The individuals get the indexes 0 to 2 in the order they are added. By now the settings and
    // the recording writer are in place, and adding symbols makes no writes.
    PedigreeProbands()
    {
        fPed = std::make_unique<TPedigree>();
        for (int i = 0; i < 3; ++i)
            fInd[i] = fPed->addSymbol();
    }
    // The family is destroyed first, while the settings and the writer are still in place.
    ~PedigreeProbands() override { fPed.reset(); }

    // Gives nullptr when the individual at this index has no record.
    TProband *recordOf(int idx) { return fPed->indIsProband(idx); }

    /** The writes made, in order, are of the individuals at `indexes`, each of its status only. */
    void expectStatusWrites(std::initializer_list<int> indexes) const
    {
        const auto writes = fWriter.callsTo(QStringLiteral("saveIndividual"));
        // Compares with all calls and not just the saves of individuals, so a write of another
        // kind fails here too.
        ASSERT_EQ(fWriter.calls().size(), indexes.size());
        std::size_t i = 0;
        for (int index : indexes) {
            EXPECT_EQ(writes[i].symbol, fInd[index]) << i;
            EXPECT_EQ(writes[i].index, index) << i;
            // The set must hold the status alone; saving further fields would fail.
            EXPECT_EQ(writes[i].symFields, setSymInfo{siProbandStatus}) << i;
            ++i;
        }
    }

    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TRecordingWriter fWriter;
    std::unique_ptr<TPedigree> fPed;
    // Plain pointers to symbols created by the pedigree, not to be used once fPed has been reset.
    TSymbol *fInd[3] = {};
};

TEST_F(PedigreeProbands, addProbandNeverDoublesARecord)
{
    fInd[1]->setProbandStatus(consultand);
    fInd[1]->setProbandPos(pURight);
    // The new record takes its status and side from the individual at this moment; later changes
    // to the individual do not reach it.
    TProband *first = fPed->addProband(fInd[1]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->symbol(), fInd[1]);
    EXPECT_EQ(first->symID(), 1);
    EXPECT_EQ(first->Status(), consultand);
    EXPECT_EQ(first->Pos(), pURight);

    // The record already there comes back as it was, whatever the individual says now.
    fInd[1]->setProbandStatus(proband);
    EXPECT_EQ(fPed->addProband(fInd[1]), first);
    EXPECT_EQ(first->Status(), consultand);
    EXPECT_EQ(fPed->numProbands(), 1);
    // A null individual is ignored: nothing is added and nullptr comes back.
    EXPECT_EQ(fPed->addProband(nullptr), nullptr);
    EXPECT_EQ(fPed->numProbands(), 1);
    // Adding records changes memory only; saving is left to other calls.
    EXPECT_EQ(fWriter.calls().size(), 0u);
}

TEST_F(PedigreeProbands, recordsAreFoundByIndexAndListPosition)
{
    fPed->addProband(fInd[2]);
    fPed->addProband(fInd[0]);
    EXPECT_EQ(fPed->numProbands(), 2);
    // List positions follow the order of adding, so position 0 holds individual 2, while recordOf
    // looks up by the individual's index.
    EXPECT_EQ(fPed->probands(0), fInd[2]);
    EXPECT_EQ(fPed->probands(1), fInd[0]);
    // A position outside the list gives nullptr on either side.
    EXPECT_EQ(fPed->probands(2), nullptr);
    EXPECT_EQ(fPed->probands(-1), nullptr);
    EXPECT_EQ(recordOf(2)->symbol(), fInd[2]);
    EXPECT_EQ(recordOf(1), nullptr);
}

TEST_F(PedigreeProbands, clearProbandsWritesOnlyWhenAskedAndAlwaysClearsTheStatus)
{
    for (bool save : {false, true}) {
        SCOPED_TRACE(save ? "saving" : "not saving");
        // Drops the calls of the round before, so that each round is judged on its own writes.
        fWriter.clear();
        fInd[0]->setProbandStatus(proband);
        fInd[2]->setProbandStatus(consultand);
        fPed->addProband(fInd[0]);
        fPed->addProband(fInd[2]);
        fPed->clearProbands(save);

        EXPECT_EQ(fPed->numProbands(), 0);
        // The status goes from the individuals as well, even when nothing is saved; otherwise they
        // would claim a status without having a record.
        EXPECT_EQ(fInd[0]->probandStatus(), noProband);
        EXPECT_EQ(fInd[2]->probandStatus(), noProband);
        if (save)
            expectStatusWrites({0, 2});
        else
            expectStatusWrites({});
    }
}

TEST_F(PedigreeProbands, aFailedWriteInClearProbandsStillEmptiesTheList)
{
    fInd[0]->setProbandStatus(proband);
    fInd[1]->setProbandStatus(proband);
    fPed->addProband(fInd[0]);
    fPed->addProband(fInd[1]);
    fWriter.failWhen = [](const TWriterCall &) { return true; };
    // The failure reaches the caller, but the list must not be left half cleared, as the next line
    // checks.
    EXPECT_THROW(fPed->clearProbands(true), std::runtime_error);
    EXPECT_EQ(fPed->numProbands(), 0);
    // The individual whose write failed has lost its status all the same.
    EXPECT_EQ(fInd[0]->probandStatus(), noProband);
}

TEST_F(PedigreeProbands, setProbandsTogglesEachSelectedIndividualInSelectionOrder)
{
    fInd[2]->setProbandStatus(proband);
    fPed->addProband(fInd[2]);
    fPed->selectSymbol(1, false);
    fPed->selectSymbol(2, true); // picked last: first in the selection
    ASSERT_EQ(fPed->getSelection(0), fInd[2]);

    // Individual 2 is already a proband and loses status and record; individual 1 has neither and
    // gains both.
    fPed->setProbands(proband);

    EXPECT_EQ(fInd[2]->probandStatus(), noProband);
    EXPECT_EQ(recordOf(2), nullptr);
    EXPECT_EQ(fInd[1]->probandStatus(), proband);
    ASSERT_NE(recordOf(1), nullptr);
    EXPECT_EQ(recordOf(1)->Status(), proband);
    EXPECT_EQ(fPed->numProbands(), 1);
    // Removing and adding both write, in selection order and not in index order.
    expectStatusWrites({2, 1});
}

TEST_F(PedigreeProbands, aFailedWriteStopsSetProbandsAfterThatIndividual)
{
    fPed->selectSymbol(0, false);
    fPed->selectSymbol(1, true);
    fWriter.failWhen = [](const TWriterCall &) { return true; };
    // Unlike clearProbands, this call keeps the writer's exception to itself.
    EXPECT_NO_THROW(fPed->setProbands(consultand));
    // The status is set before the write and is not taken back when that fails.
    EXPECT_EQ(fInd[1]->probandStatus(), consultand);
    // Individual 0 comes second in the selection, so the loop ended before reaching it.
    EXPECT_EQ(fInd[0]->probandStatus(), noProband);
    EXPECT_EQ(fWriter.count(QStringLiteral("saveIndividual")), 1);
}

TEST_F(PedigreeProbands, checkProbandStatusKeepsTheRecordInStepWithTheIndividual)
{
    fInd[0]->setProbandStatus(proband);
    fInd[1]->setProbandStatus(consultand);
    fPed->addProband(fInd[0]);
    fPed->addProband(fInd[1]);

    // A changed status or side renews the record at the end of the list.
    fInd[0]->setProbandStatus(consultand);
    fInd[0]->setProbandPos(pRight);
    // The records stood as 0, 1; the one for individual 0 is taken out and added anew, giving 1,
    // 0.
    fPed->checkProbandStatus(fInd[0]);
    EXPECT_EQ(fPed->numProbands(), 2);
    EXPECT_EQ(fPed->probands(1), fInd[0]);
    EXPECT_EQ(recordOf(0)->Status(), consultand);
    EXPECT_EQ(recordOf(0)->Pos(), pRight);

    fInd[1]->setProbandStatus(noProband);
    // A status of noProband removes the record instead of renewing it.
    fPed->checkProbandStatus(fInd[1]);
    EXPECT_EQ(recordOf(1), nullptr);
    EXPECT_EQ(fPed->numProbands(), 1);

    // An individual without a record and without a status gains none.
    fPed->checkProbandStatus(fInd[2]);
    EXPECT_EQ(fPed->numProbands(), 1);
    // Bringing the records into step never writes; the caller has to save the status itself.
    EXPECT_EQ(fWriter.calls().size(), 0u);
}

} // namespace
