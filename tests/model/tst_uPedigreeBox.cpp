/*
 * Draws the pedigree box on a canvas that records drawing calls, then compares the text, fonts,
 * alignments and points with positions worked out from the margin m. The fixture puts its own
 * settings, drawing origin and box in place and switches the items off; tests turn on what they
 * need and call Draw(). Draw() takes its content from the settings and the pedigree, and leaves
 * its layout in leftX, topBox, rightX and bottomBox. A drawing that writes sets alreadyPrinted,
 * which suppresses later ones, so a test drawing twice with one box clears the flag between. The
 * last test draws on a real PDF page.
 */
#include "TRecordingCanvas.h"
#include "admin/uUserDetails.h"
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "foundation/uDrawingOriginScope.h"
#include "foundation/uPedigreeSources.h"
#include "model/uPedigree.h"
#include "model/uPedigreeBox.h"

#include <QFileInfo>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The recording canvas measures a character of a font 22 pixels high as 14 pixels
// wide; half the sub-heading height is the box's margin m.
constexpr int kSubHeight = 22;
// Half of 33 is 16.5, an exact tie, which is what the preview cases at scale 0.5 need to show that
// the height rounds to the even 16.
constexpr int kHeadingHeight = 33;
// 22 / 2 gives 11. Column starts, row steps and the lowest allowed left edge are all expressed in
// this unit, so changing the sub-heading height moves the expected positions with it.
constexpr int kM = kSubHeight / 2;
constexpr int kCharWidth = 14;
constexpr TColor kSubColour = 0x123456;
// Differs from kSubColour so that a font assertion can tell an informant line from an ordinary
// sub-heading line.
constexpr TColor kSourceColour = 0x00AA00;

TFont testFont(int height)
{
    TFont font;
    font.Name = QStringLiteral("Calibri");
    // The height is stored negated, so expectations on recorded fonts compare with a minus sign: a
    // sub-heading line of 22 pixels is recorded as -22.
    font.Height = -height;
    font.Color = kSubColour;
    font.PixelsPerInch = 96;
    return font;
}

std::vector<TCanvasRecord> texts(const TRecordingCanvas &canvas)
{
    // Filtering on TextOut keeps the frame's polyline out of the counts. Tests that pick
    // written[1], written[2] and so on depend on the records being in the order in which they were
    // drawn.
    return canvas.recordsOf(TCanvasOp::TextOut);
}

// The first text written that starts so; an empty record (no text) when none did.
TCanvasRecord textStarting(const TRecordingCanvas &canvas, const QString &start)
{
    // The vector returned by texts() lives until the loop ends, and the match is copied out, so
    // the caller holds nothing that points into the temporary.
    for (const TCanvasRecord &record : texts(canvas))
        if (record.text.startsWith(start))
            return record;
    // Reading points.front() from this default record is not valid, so callers first make sure
    // that a text was found or that the points are not empty.
    return {};
}

// Fixture shared by the box tests. It works on the process-wide box returned by pedigreeBox(), so
// the members that put a box, settings and an origin in place have to live as long as the test
// does.
class PedigreeBoxTest : public ::testing::Test
{
protected:
    // The description as a whole stays on, because the box draws nothing without it, while the
    // fifteen items and the frame start off. A test's record count therefore depends on nothing
    // but what the test switched on, plus the heading "Clinic".
    void SetUp() override
    {
        // Every item off: each test switches on what it looks at.
        fSettings.setDisplayPedigreeDescription(true);
        showEveryItem(false);
        fSettings.setDrawPedigreeBox(false);
        fSettings.setHeading(QStringLiteral("Clinic"));
        fSettings.headingFont() = testFont(kHeadingHeight);
        fSettings.subHeadingFont() = testFont(kSubHeight);
        fSettings.setSrcTxtColour(kSourceColour);
        fPed.setPedigreeNumber(QStringLiteral("F1"));
        box().setPedigree(&fPed);
    }

    // Looks the box up on each call instead of keeping a reference, because a test may put another
    // fresh instance in place halfway, as the test over the output kinds does for each case.
    static TPedigreeBox &box() { return pedigreeBox(); }

    // Calls the fifteen item setters through member pointers. The braced list has to deduce one
    // element type, so each setter must take a single bool and return the same type. An item
    // missing here would keep its default and could add unexpected lines to the tests.
    void showEveryItem(bool shown)
    {
        for (auto setter : {&TViewAttributes::setPedNum,
                            &TViewAttributes::setPedSize,
                            &TViewAttributes::setPedName,
                            &TViewAttributes::setPedComment,
                            &TViewAttributes::setPedCreated,
                            &TViewAttributes::setPedCreatedBy,
                            &TViewAttributes::setPedUpdated,
                            &TViewAttributes::setPedUpdatedBy,
                            &TViewAttributes::setPedReview,
                            &TViewAttributes::setPedReviewBy,
                            &TViewAttributes::setPedReviewReason,
                            &TViewAttributes::setPedDatePrinted,
                            &TViewAttributes::setConsangShown,
                            &TViewAttributes::setInfoSrc,
                            &TViewAttributes::setEthnic})
            (fSettings.*setter)(shown);
    }

    TSymbol *addInformant(const QString &first, const QString &last, int dbID, int kind)
    {
        TSymbol *symbol = fPed.addSymbol();
        symbol->setFirstName(first);
        symbol->setLastName(last);
        // The same number goes in twice, as text on the symbol and as a number on the source
        // detail below. That pair is how the box finds the person behind a source; a test breaks
        // it on purpose by changing the source's number to 999.
        symbol->setDBID(PedigreeDB, QString::number(dbID));
        auto source = std::make_unique<TPedigreeSourceDetail>();
        source->setSourceID(dbID);
        // The kind comes in as an int and is cast without a check, so callers should pass one of
        // the psk constants.
        source->setSourceKind(ePedigreeSourceKinds(kind));
        // The list takes over the detail. The symbol stays owned by fPed, and the pointer returned
        // to the caller is just for looking at it.
        fPed.DetailsOfSources().addSource(std::move(source));
        return symbol;
    }

    // The top of the three columns: below the heading and a margin either side of it.
    int columnTop() const { return box().topBox + 2 * kM + kHeadingHeight; }

    // A fresh box for each test, so alreadyPrinted, the edges and the offsets left behind by one
    // test cannot influence the next.
    TFreshInstance<TPedigreeBox> fBox;
    TViewAttributes fSettings{nullptr};
    // Refers to fSettings, so it has to be declared after it: members are destroyed in reverse
    // order, and the reference is then given up before the settings themselves go.
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    // With the origin at 0,0 the recorded points can be compared directly with the box edges.
    TDrawingOriginScope fOriginAtZero{0, 0};
    TPedigree fPed;
    TRecordingCanvas fCanvas;
};

TEST_F(PedigreeBoxTest, isSharedInvisibleAndNeedsNoRefresh)
{
    // One address for both calls matters because the printed flag and the edges live in the
    // object: whoever draws and whoever reads the result must reach the same box.
    EXPECT_EQ(&pedigreeBox(), &pedigreeBox());
    EXPECT_FALSE(box().visible());
    EXPECT_FALSE(box().alreadyPrinted);
    EXPECT_NO_THROW(box().refresh());
}

// Separates two effects of Draw(). Printer and preview both write and lay out, a trial run lays
// out without writing, and the other outputs do neither, leaving the rectangle at zero.
TEST_F(PedigreeBoxTest, drawsOnPrinterAndPreviewOnlyAndOnlyTheirsCountAsPrinted)
{
    fSettings.setPedNum(true);
    const struct
    {
        eOutput output;
        bool writes;
        bool laidOut;
    } cases[] = {
        {oPrinter, true, true},
        {oPrintPreview, true, true},
        {oTrial, false, true},
        {oScreen, false, false},
        {oBitmap, false, false},
        {oCanvas, false, false},
        {oMetafile, false, false},
        {oCopy, false, false},
        {oMarriageNode, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.output));
        // Without a new box for each case, the flag set by the printer case would suppress the
        // preview case, and its rectangle would still be there when the screen case expects zero.
        TFreshInstance<TPedigreeBox> freshBox;
        box().setPedigree(&fPed);
        // The box is selected in each case, which shows that being selected does not make it
        // appear on the screen or in a copy.
        box().setIsSelected(ssPrimary);
        TRecordingCanvas canvas;
        box().Draw(canvas, c.output, false);
        EXPECT_EQ(!canvas.records().empty(), c.writes);
        EXPECT_EQ(box().alreadyPrinted, c.writes);
        // A fresh box starts with a zero rectangle, so a rectangle that is not zero proves that
        // the layout ran, even for the trial run, where the canvas stays empty.
        EXPECT_EQ(!box().objectRect().isZero(), c.laidOut);
    }
}

TEST_F(PedigreeBoxTest, drawsNothingWithoutPedigreeOrWhenSwitchedOff)
{
    fSettings.setPedNum(true);
    fSettings.setDisplayPedigreeDescription(false);
    box().Draw(fCanvas, oPrinter, false);
    // Switched on again before the pedigree is taken away, so that the second Draw() can fail to
    // write for one reason alone: the null pedigree.
    fSettings.setDisplayPedigreeDescription(true);
    box().setPedigree(nullptr);
    box().Draw(fCanvas, oPrinter, false);
    EXPECT_TRUE(fCanvas.records().empty());
    EXPECT_FALSE(box().alreadyPrinted);
}

TEST_F(PedigreeBoxTest, drawsOncePerOutputUntilTheFlagIsCleared)
{
    fSettings.setPedNum(true);
    box().Draw(fCanvas, oPrinter, false);
    // The size of one complete drawing. It must be above zero, or the comparisons that follow
    // would hold for a box that never draws.
    const std::size_t once = fCanvas.records().size();
    ASSERT_GT(once, 0u);
    // Printer and preview share one flag: after the printer has had its box, neither a preview nor
    // a second print adds a record.
    box().Draw(fCanvas, oPrintPreview, false);
    box().Draw(fCanvas, oPrinter, false);
    EXPECT_EQ(fCanvas.records().size(), once);

    box().alreadyPrinted = false;
    box().Draw(fCanvas, oPrinter, false);
    // The canvas keeps its earlier records, so a second full drawing gives exactly twice the first
    // count; any other number would mean a partial or a changed drawing.
    EXPECT_EQ(fCanvas.records().size(), 2 * once);
}

TEST_F(PedigreeBoxTest, trialLayoutWritesNothingButLaysTheBoxOutAsPrinted)
{
    fSettings.setPedNum(true);
    fSettings.setPedName(true);
    fSettings.setPedComment(true);
    fSettings.setInfoSrc(true);
    fSettings.setDrawPedigreeBox(true);
    fPed.setName(QStringLiteral("Smith"));
    fPed.setComment(QStringLiteral("One\r\nTwo"));
    addInformant(QStringLiteral("Ann"), QStringLiteral("Smith"), 57, pskIndPermissionOK);
    box().setPX(700);
    box().setYOffset(10);

    box().Draw(fCanvas, oTrial, false);
    EXPECT_TRUE(fCanvas.records().empty());
    EXPECT_FALSE(box().alreadyPrinted);
    // Copied before the real drawing, which writes the same four edges again. Comparing with this
    // copy is what shows that the trial run foretold the printed layout.
    const TRect trial{box().leftX, box().topBox, box().rightX, box().bottomBox};
    EXPECT_EQ(box().objectRect(), trial);
    EXPECT_FALSE(trial.isEmpty());

    // Works without clearing alreadyPrinted, since a trial run leaves the flag alone. If it did
    // set the flag, the page would get no box.
    box().Draw(fCanvas, oPrinter, false);
    EXPECT_FALSE(fCanvas.records().empty());
    EXPECT_EQ(box().objectRect(), trial);
}

TEST_F(PedigreeBoxTest, drawsAtThePrintersOrThePreviewsScaleAndPutsTheScaleBack)
{
    fSettings.setPedNum(true);
    const struct
    {
        eOutput output;
        float previewScale;
        float scaleBefore;
        int headingHeight;
    } cases[] = {
        {oPrinter, 0.5f, 0.8f, kHeadingHeight},
        {oPrintPreview, 0.5f, 0.8f, 16}, // 16.5 rounds to the even 16
        {oPrintPreview, 0.5f, 2.5f, 16}, // a scale stored unchecked comes back as it was
    };
    // The printer ignores both scales and keeps the heading at 33, where 0.8 would give about 26.
    // The preview uses PreviewScale and not the scale stored before: 33 x 0.5 = 16.5, recorded as
    // 16.
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.output));
        box().alreadyPrinted = false;
        box().PreviewScale = c.previewScale;
        fSettings.setScalingUnchecked(c.scaleBefore);
        TRecordingCanvas canvas;
        box().Draw(canvas, c.output, false);
        const TCanvasRecord heading = textStarting(canvas, QStringLiteral("Clinic"));
        ASSERT_FALSE(heading.text.isEmpty());
        EXPECT_EQ(heading.font.Height, -c.headingHeight);
        EXPECT_EQ(heading.bkMode, bkTransparent);
        // Draw() merely borrows the scale in the settings. Other drawing code reads the same
        // object, so 0.8 or 2.5 has to be back whichever scale the box was drawn at.
        EXPECT_FLOAT_EQ(fSettings.scaling(), c.scaleBefore);
    }
}

TEST_F(PedigreeBoxTest, centresOnThePageOrOnItsOwnPositionKeptInside)
{
    fSettings.setPedNum(true);
    // "Pedigree number: F1" is 19 characters; half the box is ((10 m + widest) x 3) div 2.
    const int half = ((10 * kM + 19 * kCharWidth) * 3) / 2;
    // Here half is (110 + 266) x 3 / 2 = 564. The page centre gives 436 to 1564, an offset of 40
    // gives 476 to 1604, and the box's own position 1200 + 20 gives 656 to 1784. With centre set,
    // the position 300 plays no part.
    const struct
    {
        const char *name;
        bool centre;
        int pageWidth;
        int x;
        int xOffset;
        int left;
        int right;
    } cases[] = {
        {"page_centre", true, 2000, 300, 0, 1000 - half, 1000 + half},
        {"page_centre_offset", true, 2000, 300, 40, 1040 - half, 1040 + half},
        {"own_position", false, 2000, 1200, 20, 1220 - half, 1220 + half},
        // Too far left: the left edge stops at m and the right edge comes in as far.
        {"kept_inside", false, 0, 300, 20, kM, 320 + half - (kM - (320 - half))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        box().alreadyPrinted = false;
        box().centre = c.centre;
        box().setPageWidth(c.pageWidth);
        box().setPX(c.x);
        box().setXOffset(c.xOffset);
        TRecordingCanvas canvas;
        box().Draw(canvas, oPrinter, false);
        // For "kept_inside" the left edge would be 320 - 564 = -244. It stops at 11, which is 255
        // further right, and the right edge gives up the same 255: 884 - 255 = 629.
        EXPECT_EQ(box().leftX, c.left);
        EXPECT_EQ(box().rightX, c.right);
        const TCanvasRecord heading = textStarting(canvas, QStringLiteral("Clinic"));
        ASSERT_FALSE(heading.text.isEmpty());
        EXPECT_EQ(heading.textAlign, taCenter | taTop);
        // Because both edges move in equally, the heading keeps its place: (629 - 11) / 2 + 11 =
        // 320, the position asked for. Its height on the page is one margin below a top edge of 0.
        EXPECT_EQ(heading.points.front(), (TPoint{(c.right - c.left) / 2 + c.left, kM}));
    }
}

TEST_F(PedigreeBoxTest, correctionConvertsScreenPositionsToTheOutputResolution)
{
    fSettings.setPedNum(true);
    box().setPX(1000);
    box().setPY(500);
    box().setXOffset(10);
    box().setYOffset(25);
    // Asked for at run time because the screen resolution differs between machines; the expected
    // values below are computed from it.
    const int screen = TViewAttributes::screenPixelsPerInch();

    box().Draw(fCanvas, oPrinter, false);
    // Without correction the position 1000 is used as it stands and the offset 10 is added. The
    // edges lie equally far from the centre, so half their sum gives it back exactly.
    EXPECT_EQ((box().leftX + box().rightX) / 2, 1010);
    EXPECT_EQ(box().topBox, 96); // 25 mm at 96 pixels per inch, pY not used

    fSettings.setResolution(192, 192);
    // With correction on, positions scale from screen to output resolution while the x offset
    // stays in output pixels. On a screen of 96 pixels per inch the centre becomes 2000 + 10 and
    // the top 1000 + 192, so pY now counts as well.
    fSettings.setCorrectionForTests(1);
    box().alreadyPrinted = false;
    box().Draw(fCanvas, oPrinter, false);
    EXPECT_EQ((box().leftX + box().rightX) / 2, 1000 * 192 / screen + 10);
    EXPECT_EQ(box().topBox, 500 * 192 / screen + 192);
}

TEST_F(PedigreeBoxTest, writesEachColumnAndSkipsBlankValues)
{
    // Pins today's date, which the "Date printed" line shows; without it the expected text would
    // change from day to day.
    TFixedClock clock(QDate(2026, 3, 4));
    for (auto setter : {&TViewAttributes::setPedNum,
                        &TViewAttributes::setPedSize,
                        &TViewAttributes::setPedName,
                        &TViewAttributes::setPedCreated,
                        &TViewAttributes::setPedCreatedBy,
                        &TViewAttributes::setPedReviewBy,
                        &TViewAttributes::setPedReviewReason,
                        &TViewAttributes::setPedDatePrinted,
                        &TViewAttributes::setPedUpdated,
                        &TViewAttributes::setPedUpdatedBy,
                        &TViewAttributes::setConsangShown,
                        &TViewAttributes::setEthnic})
        (fSettings.*setter)(true);
    fPed.setName(QStringLiteral("Smith"));
    fPed.setReviewBy(QStringLiteral("   ")); // blank: skipped, takes no line
    fPed.setReviewReason(QStringLiteral("Moving"));
    fPed.setCreatedBy(QStringLiteral("zz9"));
    fPed.setUpdatedBy(QStringLiteral("  "));
    // Two symbols without any data are enough for "Pedigree size: 2".
    fPed.addSymbol();
    fPed.addSymbol();
    box().setPX(1000);

    box().Draw(fCanvas, oPrinter, false);
    TRezuzDate today;
    today.setAsDateTime(QDate(2026, 3, 4));
    const int y0 = columnTop();
    // 22 + 11 = 33 pixels from one line to the next inside a column.
    const int step = kSubHeight + kM;
    const int middle = (box().rightX - box().leftX) / 2 + box().leftX;
    const struct
    {
        QString text;
        unsigned align;
        TPoint at;
    } expected[] = {
        {QStringLiteral("Pedigree number: F1"), taLeft | taTop, {box().leftX + kM, y0}},
        // No creation date: no line, so the size moves up.
        {QStringLiteral("Pedigree size: 2"), taLeft | taTop, {box().leftX + kM, y0 + step}},
        {QStringLiteral("Consanguinity: No"), taLeft | taTop, {box().leftX + kM, y0 + 2 * step}},
        {QStringLiteral("Pedigree name: Smith"), taCenter | taTop, {middle, y0}},
        {QStringLiteral("Created by: zz9"), taCenter | taTop, {middle, y0 + step}},
        {QStringLiteral("Reason for review: Moving"), taCenter | taTop, {middle, y0 + 2 * step}},
        {QStringLiteral("Ethnicities: Not known"), taCenter | taTop, {middle, y0 + 3 * step}},
        {QStringLiteral("Date printed: ") + today.AsString(),
         taRight | taTop,
         {box().rightX - kM, y0}},
    };
    const std::vector<TCanvasRecord> written = texts(fCanvas);
    // Twelve items are on, but the missing creation and update dates and the blank reviewer and
    // updater write nothing. That leaves eight lines and the heading, so the count catches a stray
    // empty line that the loop below would not look for.
    ASSERT_EQ(written.size(), std::size(expected) + 1); // and the heading
    for (const auto &e : expected) {
        SCOPED_TRACE(e.text.toStdString());
        const TCanvasRecord record = textStarting(fCanvas, e.text);
        EXPECT_EQ(record.text, e.text);
        EXPECT_EQ(record.textAlign, e.align);
        ASSERT_FALSE(record.points.empty());
        EXPECT_EQ(record.points.front(), e.at);
        EXPECT_EQ(record.font.Height, -kSubHeight);
        EXPECT_EQ(record.font.Color, kSubColour);
    }
    // The longest column decides the bottom edge. The middle one has four lines against three and
    // one, so the box ends at y0 + 4 x 33 + 11 = y0 + 143.
    EXPECT_EQ(box().bottomBox, y0 + 4 * step + kM);
}

TEST_F(PedigreeBoxTest, noTwoTextsOverlapOnPortraitOrLandscapePages)
{
    TFixedClock clock(QDate(2026, 12, 14));
    showEveryItem(true);
    const auto date = [](int year, int month, int day) {
        auto made = std::make_unique<TRezuzDate>();
        made->setAsDateTime(QDate(year, month, day));
        return made;
    };
    fPed.setPedigreeNumber(QStringLiteral("2026017"));
    fPed.setDateCreated(date(2026, 1, 5));
    fPed.setUpdatedDate(date(2026, 12, 1));
    fPed.setReviewDate(date(2027, 6, 30));
    fPed.setCreatedBy(QStringLiteral("Administrator"));
    fPed.setUpdatedBy(QStringLiteral("Administrator"));
    fPed.setReviewBy(QStringLiteral("Dr Lee"));
    fPed.setComment(QStringLiteral("Seen in the family clinic"));
    addInformant(QStringLiteral("Ann"), QStringLiteral("Smith"), 57, pskIndPermissionOK);

    const QString middleName = QStringLiteral("Oakley-Smith family of Leeds");
    const QString longName = QStringLiteral("Hereditary breast and ovarian cancer, maternal side");
    const QString longReason = QString(160, QLatin1Char('x'));
    // Page widths of A4 at 200 dots per inch within 25 mm margins. With short values the
    // widest line, "Date last updated: ...", leaves room for three columns across a landscape
    // page; across a portrait page it does not, so every line takes a row of its own.
    constexpr int kPortrait = 1260;
    constexpr int kLandscape = 1945;
    const struct
    {
        const char *name;
        int pageWidth;
        QString pedigreeName;
        QString reason;
        // True when the three columns fit next to each other; otherwise each line takes a row of
        // its own. This is read off the vertical positions of the number and the name.
        bool sideBySide;
        bool cut;
    } cases[] = {
        {"landscape", kLandscape, QStringLiteral("Oak"), QStringLiteral("Yearly"), true, false},
        {"portrait", kPortrait, QStringLiteral("Oak"), QStringLiteral("Yearly"), false, false},
        {"portrait_longer_name", kPortrait, middleName, QStringLiteral("Yearly"), false, false},
        {"landscape_long_values", kLandscape, longName, longReason, false, true},
        {"portrait_long_values", kPortrait, longName, longReason, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fPed.setName(c.pedigreeName);
        fPed.setReviewReason(c.reason);
        box().alreadyPrinted = false;
        box().centre = true;
        box().setPageWidth(c.pageWidth);
        TRecordingCanvas canvas;
        box().Draw(canvas, oPrinter, false);

        const std::vector<TCanvasRecord> written = texts(canvas);
        // The heading, thirteen items, the informant and the permission, the comment.
        ASSERT_EQ(written.size(), 17u);
        // Compares each pair of texts once. Each text must also lie within both the box and the
        // page, since lines could avoid each other simply by running off the paper.
        for (std::size_t i = 0; i < written.size(); ++i) {
            const TRect &a = written[i].rect;
            SCOPED_TRACE(written[i].text.toStdString());
            EXPECT_GE(a.Left, box().leftX);
            EXPECT_LE(a.Right, box().rightX);
            EXPECT_GE(a.Left, 0);
            EXPECT_LE(a.Right, c.pageWidth);
            for (std::size_t j = i + 1; j < written.size(); ++j) {
                const TRect &b = written[j].rect;
                // The comparisons are strict, so rectangles that merely touch are allowed: one
                // that ends at 100 and another that starts at 100 do not overlap.
                EXPECT_FALSE(a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom
                             && b.Top < a.Bottom)
                    << "overlaps " << written[j].text.toStdString();
            }
        }
        const TCanvasRecord number = textStarting(canvas, QStringLiteral("Pedigree number: "));
        const TCanvasRecord name = textStarting(canvas, QStringLiteral("Pedigree name: "));
        const TCanvasRecord reason = textStarting(canvas, QStringLiteral("Reason for review: "));
        EXPECT_EQ(number.points.front().Y == name.points.front().Y, c.sideBySide);
        // A value too wide for the box ends in an ellipsis character. The 160 letters of the
        // reason are cut, while the long pedigree name must still come out whole, as the next
        // check demands.
        EXPECT_EQ(reason.text.endsWith(QChar(0x2026)), c.cut);
        EXPECT_EQ(name.text, QStringLiteral("Pedigree name: ") + c.pedigreeName);
    }
}

TEST_F(PedigreeBoxTest, updatedByNamesTheLoggedOnUserWhileChangesAreUnsaved)
{
    fSettings.setPedUpdatedBy(true);
    fSettings.setPedCreatedBy(true);
    // The logged-on user is process-wide: put it back however the test ends.
    struct TUserGuard
    {
        // A copy of the complete user record, taken before the log-on below. The destructor also
        // runs when an assertion leaves the test early, so later tests see the former user.
        TUserDetails saved = UserDetails();
        ~TUserGuard() { UserDetails() = saved; }
    } userGuard;
    TUserRow row;
    row.userID = QStringLiteral("jd");
    row.fullName = QStringLiteral("Jane Doe");
    row.isValid = true;
    UserDetails().fillFromLogOn(row);
    fPed.setCreatedBy(QStringLiteral("jd"));
    fPed.setUpdatedBy(QStringLiteral("ab"));

    box().Draw(fCanvas, oPrinter, false);
    EXPECT_EQ(textStarting(fCanvas, QStringLiteral("Updated by: ")).text,
              QStringLiteral("Updated by: ab"));
    EXPECT_EQ(textStarting(fCanvas, QStringLiteral("Created by: ")).text,
              QStringLiteral("Created by: Jane Doe"));

    // With unsaved changes the stored "ab" gives way to the person logged on, who will be the
    // updater once the pedigree is saved.
    fPed.setDBUpdated(true);
    box().alreadyPrinted = false;
    // textStarting() returns the first match, so the "Updated by: ab" of the first drawing has to
    // go or it would be found again.
    fCanvas.clearRecords();
    box().Draw(fCanvas, oPrinter, false);
    EXPECT_EQ(textStarting(fCanvas, QStringLiteral("Updated by: ")).text,
              QStringLiteral("Updated by: Jane Doe"));
}

TEST_F(PedigreeBoxTest, eachInformantLineIsTwoThirdsOfTheOneBefore)
{
    fSettings.setInfoSrc(true);
    addInformant(QStringLiteral("Ann"), QStringLiteral("Smith"), 57, pskIndividual);
    addInformant(QStringLiteral("Bo"), QStringLiteral("Li"), 58, pskIndividual);
    box().setPX(1000);

    box().Draw(fCanvas, oPrinter, false);
    // Integer division at each step: 22 x 2 / 3 = 14, then 14 x 2 / 3 = 9. The second size must be
    // computed from the rounded first one, not from 22.
    const int first = kSubHeight * 2 / 3;
    const int second = first * 2 / 3;
    const std::vector<TCanvasRecord> written = texts(fCanvas);
    ASSERT_EQ(written.size(), 3u); // the heading and the two informants
    const TCanvasRecord &one = written[1];
    const TCanvasRecord &two = written[2];
    // "Ann Smith [0]" is the longer identifier: the first line needs no blanks.
    EXPECT_EQ(one.text, QStringLiteral("Source(s): Ann Smith [0]"));
    EXPECT_EQ(two.text, QStringLiteral("Bo Li [1]"));
    EXPECT_EQ(one.font.Height, -first);
    EXPECT_EQ(two.font.Height, -second);
    for (const TCanvasRecord *line : {&one, &two}) {
        EXPECT_EQ(line->font.Style, TFontStyles(fsBold));
        EXPECT_EQ(line->font.Color, kSourceColour);
        EXPECT_EQ(line->textAlign, taRight | taTop);
        EXPECT_EQ(line->points.front().X, box().rightX - kM);
    }
    EXPECT_EQ(one.points.front().Y, columnTop());
    // The line step uses the height of the line just written: 14 + 11 = 25 pixels below the first.
    EXPECT_EQ(two.points.front().Y, columnTop() + first + kM);
}

TEST_F(PedigreeBoxTest, permissionLineAndPaddingOfTheFirstInformant)
{
    fSettings.setInfoSrc(true);
    fSettings.setPedComment(true);
    fPed.setComment(QStringLiteral("After"));
    addInformant(QStringLiteral("Bo"), QStringLiteral("Li"), 58, pskIndPermissionOK);
    addInformant(QStringLiteral("Not"), QStringLiteral("InFamily"), 70, pskIndPermissionOK);
    // The symbol keeps the number 70 while its source now asks for 999, so the lookup finds nobody
    // and this informant has no name to print.
    fPed.DetailsOfSources().getSource(1)->setSourceID(999); // no such individual
    addInformant(QString(60, QLatin1Char('A')), QStringLiteral("B"), 59, pskIndividual);
    box().setPX(2000);

    box().Draw(fCanvas, oPrinter, false);
    const std::vector<TCanvasRecord> written = texts(fCanvas);
    // Heading, "Bo Li [0]" padded, its permission, the long name, the comment.
    ASSERT_EQ(written.size(), 5u);
    // The longest identifier is 66 characters, "Bo Li [0]" 9: the blanks stop at 44.
    EXPECT_EQ(written[1].text,
              QStringLiteral("Source(s): ") + QString(44, QLatin1Char(' '))
                  + QStringLiteral("Bo Li [0]"));
    const int idHeight = kSubHeight * 2 / 3;
    EXPECT_EQ(written[1].font.Height, -idHeight);
    EXPECT_EQ(written[2].text, QStringLiteral("(permission given to pass on)"));
    EXPECT_EQ(written[2].font.Height, -(idHeight * 3 / 5));
    EXPECT_EQ(written[2].font.Style, TFontStyles(0));
    // The informant who is not in the family writes nothing, permission included,
    // but the lines still shrink past it.
    EXPECT_TRUE(written[3].text.startsWith(QString(60, QLatin1Char('A'))));
    // The permission line leaves the height at 14 x 3 / 5 = 8. The informant who is not found
    // shrinks it to 5 and the next one to 3, each step rounding down.
    EXPECT_EQ(written[3].font.Height, -((idHeight * 3 / 5) * 2 / 3 * 2 / 3));
    EXPECT_EQ(written[3].font.Style, TFontStyles(fsBold));
    // Afterwards the sub-heading font is back.
    EXPECT_EQ(written[4].text, QStringLiteral("After"));
    EXPECT_EQ(written[4].font.Height, -kSubHeight);
    EXPECT_EQ(written[4].font.Color, kSubColour);
}

TEST_F(PedigreeBoxTest, withoutInformantsTheSourceIsNotKnown)
{
    fSettings.setInfoSrc(true);
    box().Draw(fCanvas, oPrinter, false);
    const TCanvasRecord line = textStarting(fCanvas, QStringLiteral("Source(s): "));
    EXPECT_EQ(line.text, QStringLiteral("Source(s): Not known"));
    // The line keeps the full sub-heading height: the shrinking to two thirds applies to real
    // informants.
    EXPECT_EQ(line.font.Height, -kSubHeight);
}

TEST_F(PedigreeBoxTest, commentIsCutIntoCentredLinesAtEachCarriageReturn)
{
    fSettings.setPedNum(true);
    fSettings.setPedComment(true);
    fPed.setComment(QStringLiteral("First line\r\nSecond\rThird"));
    box().setPX(1000);

    box().Draw(fCanvas, oPrinter, false);
    // One line step below the column top, as the single pedigree number makes the columns one line
    // long.
    const int top = columnTop() + kSubHeight + kM; // below the pedigree number
    const int middle = (box().rightX - box().leftX) / 2 + box().leftX;
    const QString lines[] = {
        QStringLiteral("First line"), QStringLiteral("Second"), QStringLiteral("Third")};
    const std::vector<TCanvasRecord> written = texts(fCanvas);
    // Heading, pedigree number and three comment lines. A line feed treated as a break of its own
    // would add an empty line after "First line".
    ASSERT_EQ(written.size(), 2 + std::size(lines));
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        const TCanvasRecord &line = written[2 + i];
        EXPECT_EQ(line.text, lines[i]);
        EXPECT_EQ(line.textAlign, taCenter | taTop);
        EXPECT_EQ(line.points.front(), (TPoint{middle, top + int(i) * kSubHeight}));
    }
    // Comment lines follow each other at 22 pixels without a margin between them, so three take
    // 66, and one margin of 11 closes the box.
    EXPECT_EQ(box().bottomBox, top + 3 * kSubHeight + kM);
}

TEST_F(PedigreeBoxTest, frameInTheBoxColourWithThePenColourPutBack)
{
    fSettings.setPedNum(true);
    fSettings.setDrawPedigreeBox(true);
    fSettings.setPedBoxColour(0x00AA00);
    // Set to a colour that differs from the frame's, so the last check can notice a pen that was
    // not put back.
    fCanvas.pen().Color = clRed;
    box().setPX(1000);

    box().Draw(fCanvas, oPrinter, false);
    const std::vector<TCanvasRecord> frames = fCanvas.recordsOf(TCanvasOp::Polyline);
    ASSERT_EQ(frames.size(), 1u);
    const TPedigreeBox &b = box();
    // Five points for four corners: a polyline does not close itself, so the first corner is
    // repeated at the end.
    const std::vector<TPoint> corners = {{b.leftX, b.topBox},
                                         {b.rightX, b.topBox},
                                         {b.rightX, b.bottomBox},
                                         {b.leftX, b.bottomBox},
                                         {b.leftX, b.topBox}};
    EXPECT_EQ(frames[0].points, corners);
    EXPECT_EQ(frames[0].pen.Color, 0x00AA00);
    EXPECT_EQ(frames[0].pen.Width, fSettings.boxLineWidth());
    EXPECT_EQ(fCanvas.pen().Color, clRed);
}

TEST_F(PedigreeBoxTest, estimatedHeightIsTheHeadingAndFourSubHeadingLines)
{
    const TFont before = fCanvas.font();
    // 33 + 4 x 22 = 121, without margins. Measuring uses the canvas font, which therefore has to
    // be the same before and after.
    EXPECT_EQ(box().estimatedHeight(fCanvas), kHeadingHeight + 4 * kSubHeight);
    EXPECT_EQ(fCanvas.font(), before);
}

TEST_F(PedigreeBoxTest, measuringLeavesThePrintedFlagAsItWas)
{
    fSettings.setPedNum(true);
    fSettings.setPedName(true);
    fPed.setName(QStringLiteral("Smith"));
    box().centre = true;
    box().setPageWidth(2000);
    // With the flag already set, Draw() would return without a layout, so getSize() has to get
    // round it and still give a real size, then leave the flag as it found it.
    for (const bool printed : {false, true}) {
        SCOPED_TRACE(printed);
        box().alreadyPrinted = printed;
        int width = 0;
        int height = 0;
        box().getSize(width, height);
        EXPECT_EQ(box().alreadyPrinted, printed);
        EXPECT_GT(width, 0);
        EXPECT_GT(height, 0);
        // The size is the distance between the edges, so measuring also leaves the new edges in
        // the box.
        EXPECT_EQ(width, box().rightX - box().leftX);
        EXPECT_EQ(height, box().bottomBox - box().topBox);
    }
    // Measured before printing: the printed page still gets its box.
    box().alreadyPrinted = false;
    int width = 0;
    int height = 0;
    box().getSize(width, height);
    box().Draw(fCanvas, oPrinter, false);
    EXPECT_FALSE(texts(fCanvas).empty());
}

TEST_F(PedigreeBoxTest, drawsOnAPdfPage)
{
    for (auto setter : {&TViewAttributes::setPedNum,
                        &TViewAttributes::setPedName,
                        &TViewAttributes::setPedComment,
                        &TViewAttributes::setPedDatePrinted,
                        &TViewAttributes::setInfoSrc,
                        &TViewAttributes::setDrawPedigreeBox})
        (fSettings.*setter)(true);
    fPed.setName(QStringLiteral("Smith"));
    fPed.setComment(QStringLiteral("Seen in clinic\r\nTwo lines"));
    addInformant(QStringLiteral("Ann"), QStringLiteral("Smith"), 57, pskIndPermissionOK);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("box.pdf"));
    {
        // The writer and its canvas live in an inner block. The canvas is destroyed first and the
        // writer after it, so the file is complete before its size is read.
        QPdfWriter pdf(file);
        TPainterCanvas canvas(&pdf);
        ASSERT_TRUE(canvas.isActive());
        box().centre = true;
        // The page width comes from the writer in its own device pixels, the unit in which the box
        // is centred.
        box().setPageWidth(pdf.width());
        box().setYOffset(10);
        EXPECT_NO_THROW(box().Draw(canvas, oPrinter, false));
    }
    EXPECT_TRUE(box().alreadyPrinted);
    EXPECT_GT(box().bottomBox, box().topBox);
    EXPECT_GT(QFileInfo(file).size(), 0);
}

} // namespace
