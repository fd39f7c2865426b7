/*
 * Checks what TSymbol::Draw puts on a canvas: the outline for a state and sex, diagnosis sectors,
 * marks, texts, the bar for no issue, and user symbols. Most tests set up the one fixture symbol,
 * draw it on a recording canvas, and compare the recorded calls with coordinates worked out for a
 * symbol at (100, 100); one test reads real pixels from an image instead. Settings, the disease
 * key and the presenter are shared state which the fixture resets before a test body runs. Records
 * pile up from drawing to drawing, so a test that draws more than once has to clear them between
 * drawings or count the sum.
 */
#include "TRecordingCanvas.h"
#include "TScriptedPresenter.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uCanvas.h"
#include "foundation/uClock.h"
#include "foundation/uRezuzDate.h"
#include "model/uFillPatterns.h"
#include "model/uManifestations.h"
#include "model/uSymbolTypes.h"
#include "model/uSymbols.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <vector>

namespace {

// Stored sizes are pixels: 254 pixels per inch at scale 1. The symbol radius is 300 tenths of a
// pixel, so r = 30, and lines are 4 pixels wide. The symbol stands at (100, 100): its square
// is (70, 70)-(130, 130).
constexpr int kX = 100;
constexpr int kY = 100;
constexpr int kR = 30;
constexpr int kLineWidth = 4;
constexpr int kL = kX - kR;
constexpr int kT = kY - kR;
constexpr int kRight = kX + kR;
constexpr int kB = kY + kR;

// Disease i of the key has colour kDiseaseColour + i and pattern i + 1.
constexpr TColor kDiseaseColour = 0x102030;

// The part of a canvas record that the tables compare. Brush, pen and font are left out, so a test
// that cares about colour or line width has to read the full records as well.
struct TShapeCall
{
    TCanvasOp op;
    TRect rect;
    std::vector<TPoint> points;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it must stay in
// the namespace of TShapeCall. Without it a failed table row would print raw bytes instead of
// coordinates.
void PrintTo(const TShapeCall &call, std::ostream *os)
{
    *os << canvasOpName(call.op) << " (" << call.rect.Left << "," << call.rect.Top << ","
        << call.rect.Right << "," << call.rect.Bottom << ")";
    for (const TPoint &p : call.points)
        *os << " [" << p.X << "," << p.Y << "]";
}

class SymbolDrawing : public ::testing::Test
{
protected:
    // Shared state is reset first and the key is filled afterwards, because a reset after the loop
    // would drop the seven diseases. Seven is one more than the largest sector layout, which the
    // test for more than six diagnoses needs.
    void SetUp() override
    {
        resetManifestationState();
        scriptedPresenter().reset();
        setDrawingOrigin(0, 0);
        fSettings.setResolution(254, 254);
        fSettings.setScaling(1.0f);
        fSettings.setHalfSymWidth(300);
        fSettings.setSymLineWidth(kLineWidth);
        fSettings.setShowAge(false);
        fSettings.setShowAgeUpR(false);
        fSettings.setShowGeneticMarkers(false);
        // The user symbol fixture replaces this with the id of its own type; with -1 the built-in
        // shapes are drawn.
        fSettings.setSymbolsToUse(-1);
        // In colour a sector is told by its brush colour. The pattern test switches this off to
        // see the brush bitmaps.
        fSettings.setOutputInColourForTests(true);
        for (int i = 0; i < 7; ++i)
            Manifestations().addManifestation(
                QStringLiteral("Disease %1").arg(i), kDiseaseColour + i, i + 1, 100 + i, QString());
        fSymbol.setPX(kX);
        fSymbol.setPY(kY);
    }
    // The key and the drawing origin outlive the fixture object, so they are put back here as well
    // for tests that do not use this fixture.
    void TearDown() override
    {
        resetManifestationState();
        setDrawingOrigin(0, 0);
    }

    // Gives the symbol diseases 0 to count - 1 in that order, so count may be at most the 7 that
    // SetUp put in the key. It adds to what the symbol already has; the values left in index and
    // changed are not used.
    void addDiagnoses(TSymbol &symbol, int count)
    {
        int index = 0;
        bool changed = false;
        for (int i = 0; i < count; ++i)
            symbol.addManifestation(i, 0, 0, 0, 0, index, changed, -1);
    }
    // Does not clear the canvas, so the records of two drawings stand one after the other until
    // clearRecords is called.
    void draw(eOutput output = oScreen) { fSymbol.Draw(fCanvas, output, false); }
    // Keeps the drawing order. Everything but texts and single lines counts as a shape, so the
    // polylines of the adoption brackets and stretched images are included too.
    std::vector<TShapeCall> shapeCalls() const
    {
        std::vector<TShapeCall> calls;
        for (const TCanvasRecord &r : fCanvas.records())
            if (r.op != TCanvasOp::TextOut && r.op != TCanvasOp::LineTo)
                calls.push_back({r.op, r.rect, r.points});
        return calls;
    }
    // A LineTo record holds both the start and the end of the line, so a stroke can be compared
    // without the pen move before it. The direction matters: the same line drawn from its other
    // end is not equal.
    std::vector<std::pair<TPoint, TPoint>> strokes() const
    {
        std::vector<std::pair<TPoint, TPoint>> result;
        for (const TCanvasRecord &r : fCanvas.recordsOf(TCanvasOp::LineTo))
            result.emplace_back(r.points[0], r.points[1]);
        return result;
    }
    std::vector<TCanvasRecord> texts() const { return fCanvas.recordsOf(TCanvasOp::TextOut); }

    TFreshInstance<TFillPatterns> fPatterns;
    TFreshInstance<TUserSymbolState> fUserSymbols;
    TViewAttributes fSettings{nullptr};
    // Takes fSettings in its constructor, so it must be declared after it. Members are destroyed
    // in reverse order, so the settings also outlive this object.
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TRecordingCanvas fCanvas{TRect{0, 0, 2000, 2000}, 254};
    TSymbol fSymbol;
};

// Used by the vector comparisons inside EXPECT_EQ. A pie needs both its rectangle and its two
// points to match, while a polygon is decided by its points alone.
bool operator==(const TShapeCall &a, const TShapeCall &b)
{
    // The points of a rectangle or an ellipse are not recorded; the rectangle of a polygon is not.
    const bool rectMatters = a.op != TCanvasOp::Polygon && a.op != TCanvasOp::Polyline;
    return a.op == b.op && (!rectMatters || a.rect == b.rect) && a.points == b.points;
}

constexpr TRect kSquare{kL, kT, kRight, kB};
constexpr TPoint kC{kX, kY};

// The sector runs counter-clockwise on the screen from the first point to the second, inside the
// full circle. pie(bottom, top) is therefore the right half and pie(top, bottom) the left one. The
// points give directions from the centre and need not lie on the circle.
TShapeCall pie(TPoint from, TPoint to)
{
    return {TCanvasOp::Pie, kSquare, {from, to}};
}
// The rectangle stays empty because the comparison skips it for polygons.
TShapeCall polygon(std::vector<TPoint> points)
{
    return {TCanvasOp::Polygon, {}, std::move(points)};
}
TShapeCall rectangle(const TRect &r)
{
    return {TCanvasOp::Rectangle, r, {}};
}

// ---- Shapes by state and sex ----

struct TStateCase
{
    const char *name;
    eIndState state;
    eSexes sex;
    std::vector<TShapeCall> shapes;
    // Start and end of each line, in drawing order; an empty list demands that no line is drawn.
    std::vector<std::pair<TPoint, TPoint>> strokes;
    // Wording only. Places, fonts and colours of these texts are checked in the next test.
    std::vector<QString> texts;
};

TEST_F(SymbolDrawing, ShapeAndStrokesByLifeStateAndSex)
{
    // s = 300 / 7 = 42 for the diamond; the deceased stroke reaches 45 (male) or 37 (others).
    const TShapeCall circle{TCanvasOp::Ellipse, kSquare, {}};
    const TShapeCall square = rectangle(kSquare);
    // The corners are not symmetric: left, top and bottom lie 41 from the centre and the right one
    // 39. The filled halves of a diamond, in a later test, reach the full 42 on all sides.
    const TShapeCall diamond = polygon({{59, 100}, {100, 59}, {139, 100}, {100, 141}});
    // The apex is at the top of the square and the base on the centre line y = 100, so the
    // triangle takes the upper half and leaves room below for the sex as text.
    const TShapeCall triangle = polygon({{100, 70}, {70, 100}, {130, 100}});
    // A lost pregnancy has the same triangle whatever its sex, which is why the sex appears as
    // text there. The termination stroke runs from 45 above the centre to 25 below it. A life of
    // less than a day halves the square to 30 pixels a side, from the top edge down to the centre
    // line.
    const std::vector<TStateCase> cases = {
        {"alive female", Alive, female, {circle}, {}, {}},
        {"alive male", Alive, male, {square}, {}, {}},
        {"alive unknown", Alive, sexUnknown, {diamond}, {}, {}},
        {"alive ambiguous", Alive, sexAmbiguous, {diamond}, {}, {}},
        {"unknown state", IndStateUnknown, male, {square}, {}, {}},
        {"deceased male", Deceased, male, {square}, {{{145, 55}, {55, 145}}}, {}},
        {"deceased female", Deceased, female, {circle}, {{{137, 63}, {63, 137}}}, {}},
        {"suicide male",
         Suicide,
         male,
         {square},
         {{{145, 55}, {55, 145}}, {{55, 55}, {145, 145}}},
         {}},
        {"neonatal death", NeonatalDeath, female, {circle}, {}, {QStringLiteral("NND")}},
        {"stillbirth", Stillbirth, male, {square}, {}, {QStringLiteral("SB")}},
        {"pregnancy", Pregnancy, sexUnknown, {diamond}, {}, {QStringLiteral("P")}},
        {"miscarriage", Miscarriage, male, {triangle}, {}, {QStringLiteral("male")}},
        {"termination",
         Termination,
         female,
         {triangle},
         {{{130, 55}, {70, 125}}},
         {QStringLiteral("female")}},
        {"miscarriage ambiguous",
         Miscarriage,
         sexAmbiguous,
         {triangle},
         {},
         {QStringLiteral("sex ambiguous")}},
        {"miscarriage unknown", Miscarriage, sexUnknown, {triangle}, {}, {QStringLiteral("? sex")}},
        {"lived less than a day", LivedLessThan1Day, male, {rectangle({85, 70, 115, 100})}, {}, {}},
        {"blastocyst", Blastocyst, female, {circle}, {}, {}},
    };
    // The same symbol serves all rows. State and sex are set anew in each, and the records are
    // cleared, so a row sees nothing of the one before.
    for (const TStateCase &c : cases) {
        SCOPED_TRACE(c.name);
        fCanvas.clearRecords();
        fSymbol.setIndState(c.state);
        fSymbol.setSex(c.sex);
        draw();
        EXPECT_EQ(shapeCalls(), c.shapes);
        EXPECT_EQ(strokes(), c.strokes);
        std::vector<QString> written;
        for (const TCanvasRecord &t : texts())
            written.push_back(t.text);
        EXPECT_EQ(written, c.texts);
    }
}

TEST_F(SymbolDrawing, StateTextsPlacesFontsAndColours)
{
    fSymbol.setSex(male);
    fSymbol.setIndState(NeonatalDeath);
    draw();
    ASSERT_EQ(texts().size(), 1u);
    // The text starts 45 right of the centre, 15 beyond the edge of the square, and 15 below the
    // centre.
    EXPECT_EQ(texts()[0].points[0], (TPoint{kX + 45, kY + 15}));
    // 300 * 4 / 30 gives 40 pixels, a little less than the 45 of the single letters drawn inside
    // the symbol.
    EXPECT_EQ(texts()[0].font.Height, 300 * 4 / 30);
    EXPECT_EQ(texts()[0].bkMode, bkTransparent);

    fCanvas.clearRecords();
    fSymbol.setIndState(Pregnancy);
    draw();
    ASSERT_EQ(texts().size(), 1u);
    const TCanvasRecord p = texts()[0];
    EXPECT_EQ(p.font.Height, 45);
    EXPECT_EQ(p.font.Color, clBlack);
    EXPECT_EQ(p.textAlign, 14u);
    // The height comes from the recorded rectangle, so the check holds for whatever font the
    // machine has. Half the height below the centre line puts the middle of the letter on that
    // line.
    EXPECT_EQ(p.points[0], (TPoint{kX, kY + (p.rect.Bottom - p.rect.Top) / 2}));

    // The sex of a lost pregnancy in maroon, with the count; colour and alignment come back.
    fCanvas.clearRecords();
    // Blue and right alignment differ from the maroon and the alignment 6 that the drawing uses,
    // so the last two checks can tell a restored canvas from one that was left changed.
    fCanvas.font().Color = clBlue;
    fCanvas.setTextAlign(taRight);
    fSymbol.setIndState(Termination);
    fSymbol.setNumIndsRepresented(3);
    draw();
    ASSERT_EQ(texts().size(), 1u);
    // The count is added in brackets when the symbol stands for several individuals. The table
    // rows above keep the default count and show the bare word.
    EXPECT_EQ(texts()[0].text, QStringLiteral("male(3)"));
    EXPECT_EQ(texts()[0].font.Color, clMaroon);
    EXPECT_EQ(texts()[0].textAlign, 6u);
    EXPECT_EQ(texts()[0].points[0], (TPoint{kX, kY + 6}));
    EXPECT_EQ(fCanvas.font().Color, clBlue);
    EXPECT_EQ(fCanvas.textAlign(), taRight);
}

TEST_F(SymbolDrawing, AffectedWithoutDiagnosesIsBlackExceptTheDiamond)
{
    fSymbol.setSymbolSet(TSymbolSets{stAffected});
    for (eSexes sex : {male, female}) {
        fCanvas.clearRecords();
        fSymbol.setSex(sex);
        draw();
        // Stops the test before records()[0] would index an empty list.
        ASSERT_FALSE(shapeCalls().empty());
        EXPECT_EQ(fCanvas.records()[0].brush.Color, clBlack) << sex;
    }
    fCanvas.clearRecords();
    // A colour the drawing would not choose for an affected symbol: finding it again on the
    // diamond shows that the brush was left as the caller had set it.
    fCanvas.brush().Color = clYellow;
    fSymbol.setSex(sexUnknown);
    draw();
    ASSERT_EQ(shapeCalls().size(), 1u);
    EXPECT_EQ(fCanvas.records()[0].brush.Color, clYellow);
}

// ---- Diagnoses ----

struct TSectorCase
{
    eSexes sex;
    int diagnoses;
    // In the order of the diseases: entry i must carry the colour of disease i.
    std::vector<TShapeCall> sectors;
};

// Sectors are not of equal size. With three diagnoses in a circle the bounds are the top and the
// two lower corners of the square, which gives angles of 135, 90 and 135 degrees. With five, the
// side points at y = 90 lie two thirds of the radius below the top edge; with six they are at 85
// and 115.
TEST_F(SymbolDrawing, SectorsForOneToSixDiagnosesAndMore)
{
    const TPoint top{100, 70}, bottom{100, 130}, leftBottom{70, 130}, rightBottom{130, 130};
    // Circles go counter-clockwise and squares mostly clockwise, so four diagnoses start at the
    // upper left in a circle but at the upper right in a square. Six in a square break the ring:
    // upper right, upper left, then clockwise from the right side to the left side. The order
    // decides which disease gets which place.
    const std::vector<TSectorCase> cases = {
        {female, 1, {{TCanvasOp::Ellipse, kSquare, {}}}},
        {female, 2, {pie(bottom, top), pie(top, bottom)}},
        {female, 3, {pie(top, leftBottom), pie(leftBottom, rightBottom), pie(rightBottom, top)}},
        {female,
         4,
         {pie(top, {70, 100}),
          pie({70, 100}, bottom),
          pie(bottom, {130, 100}),
          pie({130, 100}, top)}},
        {female,
         5,
         {pie(top, {70, 90}),
          pie({70, 90}, leftBottom),
          pie(leftBottom, rightBottom),
          pie(rightBottom, {130, 90}),
          pie({130, 90}, top)}},
        {female,
         6,
         {pie(top, {70, 85}),
          pie({70, 85}, {70, 115}),
          pie({70, 115}, bottom),
          pie(bottom, {130, 115}),
          pie({130, 115}, {130, 85}),
          pie({130, 85}, top)}},
        {male, 1, {rectangle(kSquare)}},
        {male, 2, {rectangle({70, 70, 100, 130}), rectangle({100, 70, 130, 130})}},
        {male,
         3,
         {polygon({{70, 70}, {130, 70}, kC}),
          polygon({{130, 70}, {130, 130}, {100, 130}, kC}),
          polygon({{70, 70}, {70, 130}, {100, 130}, kC})}},
        {male,
         4,
         {polygon({{100, 70}, {130, 70}, {130, 100}, kC}),
          polygon({kC, {130, 100}, {130, 130}, {100, 130}}),
          polygon({{70, 100}, kC, {100, 130}, {70, 130}}),
          polygon({{70, 70}, {100, 70}, kC, {70, 100}})}},
        {male,
         5,
         {polygon({{100, 70}, {130, 70}, {130, 90}, kC}),
          polygon({kC, {130, 90}, {130, 130}, {115, 130}}),
          polygon({kC, {115, 130}, {85, 130}}),
          polygon({kC, {85, 130}, {70, 130}, {70, 90}}),
          polygon({kC, {70, 90}, {70, 70}, {100, 70}})}},
        {male,
         6,
         {polygon({{100, 70}, {130, 70}, {130, 90}, kC}),
          polygon({{100, 70}, {70, 70}, {70, 90}, kC}),
          polygon({{130, 90}, {130, 130}, kC}),
          polygon({{130, 130}, {100, 130}, kC}),
          polygon({{100, 130}, {70, 130}, kC}),
          polygon({{70, 90}, {70, 130}, kC})}},
    };
    for (const TSectorCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "sex " << c.sex << ", " << c.diagnoses << " diagnoses");
        // A new symbol for each row, because addDiagnoses adds to the diseases already there.
        TSymbol symbol;
        symbol.setPX(kX);
        symbol.setPY(kY);
        symbol.setSex(c.sex);
        addDiagnoses(symbol, c.diagnoses);
        fCanvas.clearRecords();
        symbol.Draw(fCanvas, oScreen, false);
        const auto calls = shapeCalls();
        EXPECT_EQ(calls, c.sectors);
        // Index i means the same call in both lists only as long as no text or line is recorded
        // before it, since shapeCalls drops those. That holds for these rows, which have no marks
        // or texts.
        for (std::size_t i = 0; i < calls.size() && i < fCanvas.records().size(); ++i) {
            const TCanvasRecord &r = fCanvas.records()[i];
            EXPECT_EQ(r.brush.Color, kDiseaseColour + TColor(i)) << "sector " << i;
            // Sectors of a square have a pen 1 wide, also when a single diagnosis fills the whole
            // square; circles keep the full line width. The check after the loop shows that the
            // width is back at 4 when the drawing ends.
            EXPECT_EQ(r.pen.Width, c.sex == male ? 1 : kLineWidth) << "sector " << i;
        }
        EXPECT_EQ(fCanvas.pen().Width, kLineWidth);
    }
}

TEST_F(SymbolDrawing, MoreThanSixDiagnosesKeepTheShapeAndShowTheFirstOnes)
{
    // Circle and square: the six-sector geometry for the first six diseases.
    for (eSexes sex : {female, male}) {
        // A separate symbol with six diseases gives the reference, so this test follows the sector
        // table above without repeating its coordinates.
        TSymbol six;
        six.setPX(kX);
        six.setPY(kY);
        six.setSex(sex);
        addDiagnoses(six, 6);
        fCanvas.clearRecords();
        six.Draw(fCanvas, oScreen, false);
        const auto sixCalls = shapeCalls();

        fSymbol.setSex(sex);
        // The symbol is used again in the second round, which would otherwise start with the seven
        // diseases of the first.
        fSymbol.clearManifestations();
        addDiagnoses(fSymbol, 7);
        fCanvas.clearRecords();
        draw();
        EXPECT_EQ(shapeCalls(), sixCalls) << sex;
        // Six records mean that the seventh disease adds neither a sector nor a sign of its own.
        ASSERT_EQ(fCanvas.records().size(), 6u);
        EXPECT_EQ(fCanvas.records()[5].brush.Color, kDiseaseColour + 5);
    }

    // Diamond: the outline, then its two triangles in the first two colours.
    fSymbol.setSex(sexUnknown);
    // The symbol still has the seven diseases from the last round of the loop.
    fCanvas.clearRecords();
    draw();
    // The triangles are the upper and the lower half, sharing the edge from (58, 100) to (142,
    // 100). They reach 42 = 300 / 7 from the centre, slightly past the outline drawn before them.
    const std::vector<TShapeCall> expected = {
        polygon({{59, 100}, {100, 59}, {139, 100}, {100, 141}}),
        polygon({{58, 100}, {100, 58}, {142, 100}}),
        polygon({{58, 100}, {142, 100}, {100, 142}}),
    };
    EXPECT_EQ(shapeCalls(), expected);
    ASSERT_EQ(fCanvas.records().size(), 3u);
    EXPECT_EQ(fCanvas.records()[1].brush.Color, kDiseaseColour);
    EXPECT_EQ(fCanvas.records()[2].brush.Color, kDiseaseColour + 1);
}

TEST_F(SymbolDrawing, PatternsOnBlackAndWhiteOutputAreClamped)
{
    fSettings.setOutputInColourForTests(false);
    // Patterns belong to the shared key and not to the symbol. The four values try zero, a
    // negative number, one inside the range and one above it.
    Manifestations().getManifestation(0)->setPattern(0);
    Manifestations().getManifestation(1)->setPattern(-3);
    Manifestations().getManifestation(2)->setPattern(5);
    Manifestations().getManifestation(3)->setPattern(12);
    fSymbol.setSex(female);
    addDiagnoses(fSymbol, 4);
    draw();
    const auto pies = fCanvas.recordsOf(TCanvasOp::Pie);
    ASSERT_EQ(pies.size(), 4u);
    // The usable patterns run from 1 to 10: 0 and -3 rise to 1, 5 stays, and 12 drops to 10.
    const int expected[] = {1, 1, 5, 10};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pies[std::size_t(i)].brush.Color, clBlack);
        EXPECT_TRUE(pies[std::size_t(i)].brush.Bitmap == fillPattern(expected[i])) << i;
    }
    // Each pattern is taken off the brush after its sector.
    EXPECT_FALSE(fCanvas.brush().hasBitmap());

    fCanvas.clearRecords();
    fSymbol.setSex(male);
    // The symbol keeps its four diseases and is now male, yet one ellipse with the blastocyst
    // pattern is expected: neither the sex nor the diagnoses choose the shape here.
    fSymbol.setIndState(Blastocyst);
    draw();
    ASSERT_EQ(fCanvas.recordsOf(TCanvasOp::Ellipse).size(), 1u);
    EXPECT_TRUE(fCanvas.recordsOf(TCanvasOp::Ellipse)[0].brush.Bitmap == blastocystPattern());
    // Our blastocyst pattern: black dots on white, two in every four rows.
    const QImage &dots = blastocystPattern();
    ASSERT_EQ(dots.size(), QSize(8, 8));
    int black = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            black += dots.pixel(x, y) == qRgb(0, 0, 0) ? 1 : 0;
    // 8 of the 64 pixels, so an eighth of the area is black.
    EXPECT_EQ(black, 8);
    EXPECT_EQ(dots.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(dots.pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_FALSE(fCanvas.brush().hasBitmap());
}

// Paints into a real image, which proves that the recorded pie and rectangle coordinates fill the
// side they are meant to. The recording canvas alone cannot show this, because it depends on the
// direction in which a pie is swept.
TEST_F(SymbolDrawing, TwoDiagnosesFillTheHalvesOfAnImage)
{
    struct TCase
    {
        eSexes sex;
        TColor right;
        TColor left;
    };
    // A female shows the first disease on the right, a male on the left.
    for (const TCase &c : {TCase{female, kDiseaseColour, kDiseaseColour + 1},
                           TCase{male, kDiseaseColour + 1, kDiseaseColour}}) {
        QImage image(200, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        TSymbol symbol;
        symbol.setPX(kX);
        symbol.setPY(kY);
        symbol.setSex(c.sex);
        addDiagnoses(symbol, 2);
        {
            TPainterCanvas canvas(&image);
            symbol.Draw(canvas, oBitmap, false);
            // Probes at x = 115 and x = 85 lie halfway between the centre line and the edges,
            // clear of the outline and of the dividing line.
            EXPECT_EQ(canvas.pixel(kX + 15, kY), c.right) << c.sex;
            EXPECT_EQ(canvas.pixel(kX - 15, kY), c.left) << c.sex;
            // x = 160 is 30 pixels outside the right edge at 130, so a fill that spilled over the
            // outline would show.
            EXPECT_EQ(canvas.pixel(kX + 60, kY), clWhite) << c.sex;
        }
    }
}

// ---- Marks ----

TEST_F(SymbolDrawing, NormalMarkHidesTheOthers)
{
    fSymbol.setSex(male);
    fSymbol.setSymbolSet(TSymbolSets{mNormal, eCross, ePlus, qUR});
    draw();
    // The absence of lines rules out the cross, the single shape rules out the quarter, and the
    // single text rules out the plus.
    EXPECT_TRUE(strokes().empty());
    EXPECT_EQ(shapeCalls().size(), 1u); // the square only
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0].text, QStringLiteral("N"));
    EXPECT_EQ(texts()[0].font.Height, 45);
    EXPECT_EQ(texts()[0].textAlign, 14u);
}

struct TMarkCase
{
    const char *name;
    eSexes sex;
    TSymbolSets marks;
    std::vector<TShapeCall> shapes; // after the symbol's own shape
    std::vector<std::pair<TPoint, TPoint>> strokes;
};

// The side bar leaves near the centre and ends at (55, 55), 15 past the corner of the square; its
// crossbar spans 15 to either side of that point, from (40, 70) to (70, 40). The cross stops 2
// inside the edges, at 72 and 128. In a circle the x ends 21 from the centre on both axes, so at
// 79 and 121, which puts its tips on the circle.
TEST_F(SymbolDrawing, MarksTable)
{
    // r = 30, lw2 = 2; 10r / 19 = 15; r x sqrt(2) / 2 rounds to 21.
    const std::vector<TMarkCase> cases = {
        {"quarter of a circle", female, TSymbolSets{qUR}, {pie({130, 100}, {100, 70})}, {}},
        {"quarters of a square",
         male,
         TSymbolSets{qLL, qUL},
         {rectangle({70, 100, 100, 130}), rectangle({70, 70, 100, 100})},
         {}},
        {"quarter of a diamond",
         sexUnknown,
         TSymbolSets{qLR},
         {polygon({{100, 100}, {141, 100}, {100, 141}})},
         {}},
        {"hearsay on a square", male, TSymbolSets{eHearsay}, {rectangle({91, 70, 109, 130})}, {}},
        {"presymptomatic on a circle",
         female,
         TSymbolSets{ePresymptomatic},
         {rectangle({97, 72, 103, 130})},
         {}},
        {"carrier",
         male,
         TSymbolSets{eCarrier},
         {{TCanvasOp::Ellipse, {88, 88, 112, 112}, {}}},
         {}},
        {"side bar", male, TSymbolSets{eSideBar}, {}, {{{98, 98}, {55, 55}}, {{40, 70}, {70, 40}}}},
        {"cross",
         male,
         TSymbolSets{eCross},
         {},
         {{{72, 100}, {128, 100}}, {{100, 72}, {100, 128}}}},
        {"x on a square",
         male,
         TSymbolSets{eX},
         {},
         {{{70, 70}, {128, 128}}, {{70, 128}, {128, 68}}}},
        {"x on a circle",
         female,
         TSymbolSets{eX},
         {},
         {{{79, 79}, {121, 121}}, {{79, 121}, {121, 79}}}},
        {"half left",
         male,
         TSymbolSets{eHalfLeft},
         {rectangle({70, 70, 100, 100}), rectangle({70, 100, 100, 130})},
         {}},
        {"filled circle",
         female,
         TSymbolSets{eFilledSymbol},
         {pie({130, 100}, {100, 70}),
          pie({100, 130}, {130, 100}),
          pie({70, 100}, {100, 130}),
          pie({100, 70}, {70, 100})},
         {}},
    };
    for (const TMarkCase &c : cases) {
        SCOPED_TRACE(c.name);
        fCanvas.clearRecords();
        fSymbol.setSex(c.sex);
        // Replaces the marks of the row before, so marks do not add up from row to row.
        fSymbol.setSymbolSet(c.marks);
        draw();
        auto calls = shapeCalls();
        ASSERT_FALSE(calls.empty());
        // The first call is the outline, which the state and sex table already covers. The
        // assertion before this line is needed because erasing from an empty vector is undefined.
        calls.erase(calls.begin());
        EXPECT_EQ(calls, c.shapes);
        EXPECT_EQ(strokes(), c.strokes);
    }
    // The quarter colours are the settings'; the half and filled marks are black.
    fSettings.setQColour(qUR, clRed);
    fCanvas.clearRecords();
    fSymbol.setSex(female);
    fSymbol.setSymbolSet(TSymbolSets{qUR, eHalfLeft});
    draw();
    const auto pies = fCanvas.recordsOf(TCanvasOp::Pie);
    // One pie for the quarter and two for the left half, in that order, so index 0 is the red one.
    ASSERT_EQ(pies.size(), 3u);
    EXPECT_EQ(pies[0].brush.Color, clRed);
    EXPECT_EQ(pies[1].brush.Color, clBlack);
}

TEST_F(SymbolDrawing, MarkTextAndAgeAtTheUpperRight)
{
    // Fixes today at 15 June 2020. With the birth date of 1 June 1980 used below, the fortieth
    // birthday has just passed and the age is 40 whenever the test runs.
    TFixedClock clock(QDate(2020, 6, 15));
    fSymbol.setSex(male);
    // The minus is named first but the text has the plus first: the order in the set does not
    // decide the order on the canvas.
    fSymbol.setSymbolSet(TSymbolSets{eMinus, ePlus});
    draw();
    ASSERT_EQ(texts().size(), 1u);
    TCanvasRecord tail = texts()[0];
    EXPECT_EQ(tail.text, QStringLiteral("+") + QChar(0x2212));
    // x = L + (w / 2) x 4 / 3, y = T - (h / 2) / 4, on the baseline, in the bold mark font.
    EXPECT_EQ(tail.points[0], (TPoint{110, 63}));
    EXPECT_EQ(tail.textAlign, 24u);
    EXPECT_EQ(tail.font.Height, 300 * 3 / 16);
    EXPECT_TRUE(tail.font.Style & fsBold);

    // Without the minus glyph a hyphen stands in.
    fCanvas.clearRecords();
    // Stays off for the rest of the test, so the next drawing with these marks also has the
    // hyphen.
    fCanvas.setCoversAllGlyphs(false);
    draw();
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0].text, QStringLiteral("+-"));

    // The age follows the marks, in the text font; the current age comes from the clock.
    fSettings.setShowAge(true);
    fSettings.setShowAgeUpR(true);
    fSettings.textFont().Height = -20;
    // The same resolution as the canvas, so the height of 20 is expected unscaled. The sign may
    // differ, hence the absolute value in the check.
    fSettings.textFont().PixelsPerInch = 254;
    auto dob = std::make_unique<TRezuzDate>();
    dob->setAsDateTime(qDateToDateTime(QDate(1980, 6, 1)));
    // The symbol takes over the date, and dob is empty afterwards.
    fSymbol.setDOB(std::move(dob));
    fCanvas.clearRecords();
    draw();
    ASSERT_EQ(texts().size(), 2u);
    EXPECT_EQ(texts()[1].text, QStringLiteral("40"));
    // The age begins where the mark text ends and shares its baseline at y = 63.
    EXPECT_EQ(texts()[1].points[0], (TPoint{texts()[0].rect.Right, 63}));
    EXPECT_EQ(std::abs(texts()[1].font.Height), 20);

    // A bar or cross above moves the start of the text; without marks the age alone.
    fCanvas.clearRecords();
    fSymbol.setSymbolSet(TSymbolSets{eBarAbove, eQuestion});
    // The bar ends at x = 115 and the text starts right there instead of at 110, so the two do not
    // overlap. The cross above is wider and pushes the start to 130 in the same way.
    draw();
    EXPECT_EQ(strokes(), (std::vector<std::pair<TPoint, TPoint>>{{{85, 55}, {115, 55}}}));
    ASSERT_EQ(texts().size(), 2u);
    EXPECT_EQ(texts()[0].text, QStringLiteral("?"));
    EXPECT_EQ(texts()[0].points[0].X, 115);

    fCanvas.clearRecords();
    fSymbol.setSymbolSet(TSymbolSets{eCrossAbove, eV});
    draw();
    EXPECT_EQ(
        strokes(),
        (std::vector<std::pair<TPoint, TPoint>>{{{70, 55}, {130, 25}}, {{130, 55}, {70, 25}}}));
    ASSERT_EQ(texts().size(), 2u);
    EXPECT_EQ(texts()[0].points[0].X, 130);

    fCanvas.clearRecords();
    fSymbol.setSymbolSet({});
    // With no marks the age takes the place where the mark text would have begun, (110, 63).
    draw();
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0].text, QStringLiteral("40"));
    EXPECT_EQ(texts()[0].points[0], (TPoint{110, 63}));

    // An age code wins over the current age.
    fCanvas.clearRecords();
    // The birth date is still set, so both sources are present and 35 has to win over 40.
    fSymbol.setAgeStr(QStringLiteral("35"));
    draw();
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0].text, QStringLiteral("35"));
}

TEST_F(SymbolDrawing, CountDonorLetterAndAdoptionBrackets)
{
    fSymbol.setSex(female);
    // Negative counts are codes: -2 is shown as a question mark and -1 as n. A positive count is
    // written as a number.
    const std::pair<int, QString> counts[] = {{-2, "?"}, {-1, "n"}, {5, "5"}};
    for (const auto &[count, text] : counts) {
        fCanvas.clearRecords();
        fSymbol.setNumIndsRepresented(count);
        draw();
        ASSERT_EQ(texts().size(), 1u) << count;
        const TCanvasRecord t = texts()[0];
        EXPECT_EQ(t.text, text);
        EXPECT_EQ(t.textAlign, 8u);
        const int tw = t.rect.Right - t.rect.Left;
        const int th = t.rect.Bottom - t.rect.Top;
        // Here the drawing works out the left edge itself, by half the text width, whereas the
        // texts with alignment 14 are given the centre x directly.
        EXPECT_EQ(t.points[0], (TPoint{kX - tw / 2, kY + th / 2}));
    }
    // A count of 1 writes no text, which the checks for exactly one text below depend on.
    fSymbol.setNumIndsRepresented(1);

    // A surrogate who is also the ovum donor gets the D of a donor, not the S.
    const std::pair<eSurrogateOrDonor, QString> donors[] = {
        {sdSpermDonor, "D"}, {sdOvumDonor, "D"}, {sdSurrogateOvumDonor, "D"}, {sdSurrogate, "S"}};
    for (const auto &[role, letter] : donors) {
        fCanvas.clearRecords();
        fSymbol.setSurrogateOrDonor(role);
        draw();
        ASSERT_EQ(texts().size(), 1u);
        EXPECT_EQ(texts()[0].text, letter);
        EXPECT_EQ(texts()[0].textAlign, 14u);
        EXPECT_EQ(texts()[0].font.Height, 45);
    }
    fSymbol.setSurrogateOrDonor(sdNone);

    // a = 300 / 20 = 15.
    fCanvas.clearRecords();
    fSymbol.setAdoptionStatus(Possibly_Into_Family);
    draw();
    const auto brackets = fCanvas.recordsOf(TCanvasOp::Polyline);
    ASSERT_EQ(brackets.size(), 2u);
    // The brackets stand r + a = 45 from the centre on all sides, and their arms reach 2a = 30
    // inwards, from 55 to 85 and from 145 to 115.
    EXPECT_EQ(brackets[0].points, (std::vector<TPoint>{{85, 55}, {55, 55}, {55, 145}, {85, 145}}));
    EXPECT_EQ(brackets[1].points,
              (std::vector<TPoint>{{115, 55}, {145, 55}, {145, 145}, {115, 145}}));
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0].text, QStringLiteral("?"));
    // a = 15 to the right of the right bracket at 145, level with the top of the square.
    EXPECT_EQ(texts()[0].points[0], (TPoint{160, 70}));
    EXPECT_EQ(texts()[0].font.Height, 45);

    fCanvas.clearRecords();
    // The same brackets without the question mark, which belongs to the uncertain status.
    fSymbol.setAdoptionStatus(Out_Of_Family);
    draw();
    EXPECT_EQ(fCanvas.recordsOf(TCanvasOp::Polyline).size(), 2u);
    EXPECT_TRUE(texts().empty());
}

TEST_F(SymbolDrawing, NoIssueBarBelowTheSymbolOrItsTexts)
{
    fSymbol.setSex(male);
    fSymbol.setNoIssue(true);
    fSymbol.setNoIssueReason(QStringLiteral("infertile"));
    // A colour that should not show up in the bars. They come out black because the outline is
    // drawn first and changes the pen.
    fCanvas.pen().Color = clNavy;
    draw();
    // No texts were built: the line below is pY + r + 2 lw = 138; the gap is 300 / 30 = 10.
    EXPECT_EQ(fSymbol.lastStringY(), 138);
    const auto lines = fCanvas.recordsOf(TCanvasOp::LineTo);
    ASSERT_EQ(lines.size(), 3u);
    // The stem starts one line width below the square, at 130 + 4, and runs down to the upper bar
    // at 138 + 10 = 148. The lower bar follows two line widths further down, at 156.
    EXPECT_EQ(lines[0].points, (std::vector<TPoint>{{100, 134}, {100, 148}}));
    EXPECT_EQ(lines[0].pen.Color, clSilver);
    EXPECT_EQ(lines[1].points, (std::vector<TPoint>{{70, 148}, {130, 148}}));
    EXPECT_EQ(lines[2].points, (std::vector<TPoint>{{70, 156}, {130, 156}}));
    EXPECT_EQ(lines[1].pen.Color, clBlack); // the shape left the pen black
    ASSERT_EQ(texts().size(), 1u);
    const TCanvasRecord reason = texts()[0];
    EXPECT_EQ(reason.text, QStringLiteral("infertile"));
    const int tw = reason.rect.Right - reason.rect.Left;
    const int th = reason.rect.Bottom - reason.rect.Top;
    EXPECT_EQ(reason.points[0], (TPoint{kX - tw / 2, 138 + 8 + th / 2}));

    // Once texts have set the line below, the bar follows them.
    fCanvas.clearRecords();
    fSymbol.setNoIssueReason(QString());
    draw();
    EXPECT_TRUE(texts().empty());
    // The bar is at 148 again: drawing a second time starts from the same line below and does not
    // move the bar further down.
    EXPECT_EQ(fCanvas.recordsOf(TCanvasOp::LineTo)[1].points[0].Y, 148);
}

// The reason stands centred below the bars in the bold mark font, whatever the symbol's marks,
// state texts and age, or an earlier symbol, left on the canvas as its font and alignment; the
// drawing's extent measures it with the same code.
TEST_F(SymbolDrawing, TheNoIssueReasonStandsBelowTheBarsWhateverWasDrawnBefore)
{
    // Each case leaves a different font or alignment behind just before the reason is written,
    // either from the symbol's own texts or from an alignment set in advance.
    struct Case
    {
        const char *name;
        TSymbolSets marks;
        bool ageUpperRight;
        eSurrogateOrDonor donor;
        unsigned alignLeft; // by an earlier symbol
    };
    const Case cases[] = {
        {"plain", {}, false, sdNone, taLeft | taTop},
        {"a mark text", TSymbolSets{ePlus}, false, sdNone, taLeft | taTop},
        {"normal", TSymbolSets{mNormal}, false, sdNone, taLeft | taTop},
        {"a donor letter", {}, false, sdSpermDonor, taLeft | taTop},
        {"the age at the upper right", {}, true, sdNone, taLeft | taTop},
        {"after a symbol that left centre and bottom", {}, false, sdNone, taCenter | taBottom},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fCanvas.clearRecords();
        fCanvas.setTextAlign(c.alignLeft);
        fSymbol.setSex(male);
        fSymbol.setSymbolSet(c.marks);
        fSymbol.setSurrogateOrDonor(c.donor);
        // Age 0 together with both age settings off keeps the age text out of the other cases.
        fSymbol.setAge(c.ageUpperRight ? 40 : 0);
        fSettings.setShowAge(c.ageUpperRight);
        fSettings.setShowAgeUpR(c.ageUpperRight);
        fSymbol.setNoIssue(true);
        fSymbol.setNoIssueReason(QStringLiteral("infertile"));
        draw();
        // Marks, letters and the age are recorded as texts too, so the reason has to be picked by
        // its wording and not by its position.
        std::vector<TCanvasRecord> reasons;
        for (const TCanvasRecord &r : texts())
            if (r.text == QStringLiteral("infertile"))
                reasons.push_back(r);
        ASSERT_EQ(reasons.size(), 1u);
        // Refers to the local copy and not to the canvas, so it stays valid when the records are
        // cleared further down.
        const TCanvasRecord &reason = reasons[0];
        EXPECT_EQ(reason.textAlign, taLeft | taTop);
        EXPECT_EQ(reason.font.Height, 300 * 3 / 16);
        EXPECT_TRUE(reason.font.Style & fsBold);
        const int tw = reason.rect.Right - reason.rect.Left;
        const int th = reason.rect.Bottom - reason.rect.Top;
        // With top alignment the text begins at 146 + th / 2, so it clears the lower bar at 156 as
        // soon as th is 22 or more. The mark font, 56 high, is well above that.
        EXPECT_EQ(reason.points[0], (TPoint{kX - tw / 2, 138 + 8 + th / 2}));
        // Below the lower bar, at 156.
        EXPECT_GT(reason.rect.Top, 156);
        // Drawn alone in the font the symbol is drawn in, as the extent measures it: the same.
        fCanvas.clearRecords();
        // Relies on the line below which the full drawing has just stored in the symbol. The final
        // check shows that this call leaves the stored value at 138.
        fSymbol.drawNoIssueBar(fCanvas, fCanvas.font());
        ASSERT_EQ(texts().size(), 1u);
        EXPECT_EQ(texts()[0].rect, reason.rect);
        EXPECT_EQ(fSymbol.lastStringY(), 138);
    }
}

// ---- Clip and canvas state ----

TEST_F(SymbolDrawing, SkippedOutsideTheClipExceptIntoAMetafile)
{
    fSymbol.setSex(female);
    fSymbol.setNoIssue(true);
    // Far from the symbol at 70 to 130, so for the screen and the printer not even a part of it is
    // drawn, the bar included.
    fCanvas.setClipRect({500, 500, 900, 900});
    draw(oScreen);
    EXPECT_TRUE(fCanvas.records().empty());
    draw(oPrinter);
    EXPECT_TRUE(fCanvas.records().empty());
    // For a metafile the clip is ignored and the symbol is recorded in full.
    draw(oMetafile);
    EXPECT_FALSE(fCanvas.records().empty());

    // Touching the clip by one pixel is enough; touching its right edge is not.
    fCanvas.clearRecords();
    // Right and bottom edges are exclusive: the symbol's last pixel is (129, 129), the first one
    // of this clip. The clip below ends at 70, just short of the symbol's first pixel.
    fCanvas.setClipRect({129, 129, 300, 300});
    draw(oScreen);
    EXPECT_FALSE(fCanvas.records().empty());
    fCanvas.clearRecords();
    fCanvas.setClipRect({0, 0, 70, 70});
    draw(oScreen);
    EXPECT_TRUE(fCanvas.records().empty());
}

TEST_F(SymbolDrawing, CanvasStateComesBack)
{
    // Name, height and style are changed so that a canvas merely reset to default values would
    // fail the checks.
    TFont font = fCanvas.font();
    font.Name = QStringLiteral("Carlito");
    font.Height = -17;
    font.Style = fsItalic;
    fCanvas.setFont(font);
    fCanvas.brush().Color = clYellow;
    fCanvas.brush().Style = bsCross;
    // The states are chosen to pass through the different branches: plain outline, stroke, side
    // text, letter inside, triangle with the sex, and pattern. All of them are combined with
    // marks, letters, brackets, a count and diagnoses.
    for (eIndState state : {Alive, Deceased, NeonatalDeath, Pregnancy, Miscarriage, Blastocyst}) {
        fSymbol.setIndState(state);
        fSymbol.setSex(male);
        fSymbol.setSymbolSet(TSymbolSets{eHearsay, ePlus, qUR, eCarrier});
        fSymbol.setSurrogateOrDonor(sdSurrogate);
        fSymbol.setAdoptionStatus(Possibly_Into_Family);
        fSymbol.setNumIndsRepresented(-1);
        addDiagnoses(fSymbol, 2);
        draw();
        // Font and brush are compared, but not the pen: the outline leaves it black, and the test
        // of the bars counts on that.
        EXPECT_EQ(fCanvas.font(), font) << state;
        EXPECT_EQ(fCanvas.brush().Color, clYellow) << state;
        EXPECT_EQ(fCanvas.brush().Style, bsCross) << state;
        EXPECT_FALSE(fCanvas.brush().hasBitmap()) << state;
    }
}

TEST_F(SymbolDrawing, MarkersShownWithoutAMarkerListChangeNothing)
{
    fSettings.setShowGeneticMarkers(true);
    fSymbol.setSex(male);
    const TFont font = fCanvas.font();
    draw();
    QStringList names;
    // First drawn without a list, then with an empty one; both must act as if markers were off.
    fSymbol.setPedigreeMarkerList(&names);
    draw();
    // One square from each of the two drawings, since the records were not cleared between them.
    EXPECT_EQ(fCanvas.recordsOf(TCanvasOp::Rectangle).size(), 2u);
    EXPECT_EQ(fCanvas.font(), font);
    // The list is a local variable and the symbol a fixture member that lives longer, so the
    // pointer has to be taken back before the list goes away.
    fSymbol.setPedigreeMarkerList(nullptr);
}

// ---- User symbols ----

class UserSymbols : public SymbolDrawing
{
protected:
    void SetUp() override
    {
        // Must come first, since the base sets the symbol type to -1 and would undo the 7 chosen
        // here.
        SymbolDrawing::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its directory.
        ASSERT_TRUE(fDir.isValid());
        fSettings.setSymbolsToUse(7);
        fSymbol.setSex(female);
    }
    QString path(const QString &name) const { return fDir.filePath(name); }
    // Registers a type under the id 7 that SetUp selected. Only the female entries are filled in,
    // which is why SetUp also makes the symbol female.
    void addType(eSymbolDrawn kind, const QString &femaleFile)
    {
        TSymbolTypes type;
        type.fID = 7;
        type.fKind = kind;
        type.fDescription = QStringLiteral("DejaVu Sans");
        type.fFemaleSymbol = femaleFile;
        type.fFemaleChar = QChar(u'W');
        SymbolTypes().push_back(type);
    }
    QTemporaryDir fDir;
};

TEST_F(UserSymbols, NormalShapeWhenTheUserSymbolCannotBeDrawn)
{
    // No type with the id; a kind neither character nor file; a file that does not exist.
    draw();
    EXPECT_EQ(fCanvas.recordsOf(TCanvasOp::Ellipse).size(), 1u);
    for (eSymbolDrawn kind : {stPng, stFile}) {
        // Types are appended under one and the same id, so the one from the round before has to go
        // first.
        SymbolTypes().clear();
        addType(kind, path(QStringLiteral("missing.png")));
        fCanvas.clearRecords();
        draw();
        EXPECT_EQ(fCanvas.recordsOf(TCanvasOp::Ellipse).size(), 1u) << kind;
        // A failed user symbol must leave no trace: the circle is drawn alone, not on top of a
        // stretched image.
        EXPECT_TRUE(fCanvas.recordsOf(TCanvasOp::StretchDraw).empty()) << kind;
    }
}

TEST_F(UserSymbols, CharacterAndImageStretchedIntoTheSymbolAndImagesCached)
{
    addType(stChar, QString());
    draw();
    ASSERT_EQ(fCanvas.recordsOf(TCanvasOp::StretchDraw).size(), 1u);
    EXPECT_EQ(fCanvas.recordsOf(TCanvasOp::StretchDraw)[0].rect, kSquare);
    // The character is turned into an image of 2r by 2r before it is stretched, so it lands in the
    // square at its own size.
    EXPECT_EQ(fCanvas.recordsOf(TCanvasOp::StretchDraw)[0].imageSize, QSize(60, 60));
    EXPECT_TRUE(fCanvas.recordsOf(TCanvasOp::Ellipse).empty());

    SymbolTypes().clear();
    const QString file = path(QStringLiteral("woman.png"));
    // An odd size, unlike the 60 by 60 of the character, so the check below can tell that the
    // picture from the file was handed over in its own size.
    QImage picture(5, 9, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(file));
    addType(stFile, file);
    fCanvas.clearRecords();
    draw();
    ASSERT_EQ(fCanvas.recordsOf(TCanvasOp::StretchDraw).size(), 1u);
    EXPECT_EQ(fCanvas.recordsOf(TCanvasOp::StretchDraw)[0].imageSize, QSize(5, 9));

    // A repaint reads no file.
    ASSERT_TRUE(QFile::remove(file));
    fCanvas.clearRecords();
    draw();
    // The file is gone by now, so the image can come only from memory. Had the drawing tried the
    // disk again, it would have fallen back to the circle.
    EXPECT_EQ(fCanvas.recordsOf(TCanvasOp::StretchDraw).size(), 1u);
}

TEST_F(UserSymbols, UnreadableGifReportedOnceAfterTheDrawing)
{
    const QString file = path(QStringLiteral("broken.gif"));
    {
        // The inner block closes the file, which writes out its contents before the drawing reads
        // it.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("not a picture");
    }
    addType(stFile, file);
    draw();
    EXPECT_EQ(fCanvas.recordsOf(TCanvasOp::Ellipse).size(), 1u);
    // Drawing may happen in the middle of a repaint, so the error is held back until
    // showPendingUserSymbolMessages is called.
    EXPECT_TRUE(scriptedPresenter().messages.empty());

    // The answer is scripted before the message is shown, because the presenter stands in for a
    // user who would click.
    scriptedPresenter().answerMessage(1);
    showPendingUserSymbolMessages();
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Loading gif file"));
    EXPECT_EQ(scriptedPresenter().messages[0].instruction, QStringLiteral("Invalid gif file"));
    EXPECT_EQ(scriptedPresenter().messages[0].content,
              QStringLiteral("Ask the administrator to amend the file"));

    // The second drawing meets the same bad file, but the count stays at 1: a repaint does not
    // bring the message up again.
    draw();
    showPendingUserSymbolMessages();
    EXPECT_EQ(scriptedPresenter().messages.size(), 1u);
}

} // namespace
