#include "TFixtureFamily.h"
#include "TRecordingCanvas.h"
#include "TRecordingWriter.h"
#include "TScriptedPresenter.h"
#include "admin/uUserDetails.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "model/uAnnotations.h"
#include "model/uFillPatterns.h"
#include "model/uGeneticMarkerBox.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uPedigreeBox.h"
#include "model/uProbands.h"
#include "model/uRelationships.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

/** An annotation that marks on the canvas where it was drawn. */
class TMarkedAnnotation : public TAnnotation
{
public:
    void Draw(TCanvas &canvas, eOutput, bool) override
    {
        ++draws;
        canvas.textOut(0, 0, QStringLiteral("annotation"));
    }
    int draws = 0;
};

const QString kReadOnlyBanner =
    QStringLiteral("Changes to this pedigree will not be saved (it is Read Only)");
const QString kPartialBanner = QStringLiteral("Partial pedigree(read only)");

// The settings at 254 pixels per inch and scale 1, so stored sizes are pixels: one separation
// unit is 100 tenths of a pixel, one grid unit 10 pixels.
class PedigreeDrawing : public ::testing::Test
{
protected:
    static constexpr int kSeparationUnits = 100;
    static constexpr int kRelLineWidth = 5;

    void SetUp() override
    {
        resetAll();
        // Someone who may write: a reader's family ends with the read-only line, which takes
        // the canvas's font.
        TUserRow editor;
        editor.userID = QStringLiteral("tester");
        editor.permissions.include(TUserDetails::kEditor);
        UserDetails().fillFromLogOn(editor);
        fSettings.setResolution(254, 254);
        fSettings.setScaling(1.0f);
        fSettings.setSeparationUnits(kSeparationUnits);
        fSettings.setHalfSymWidth(kSeparationUnits);
        fSettings.setSymLineWidth(2);
        fSettings.setRelLineWidth(kRelLineWidth);
        fSettings.setBoxLineWidth(7);
        fSettings.setShowGeneticMarkers(false);
        fSettings.setShowAge(false);
        fSettings.setShowAgeUpR(false);
        fSettings.setShowRomanNumeralsOnPrintout(false);
        fSettings.setOutputInColourForTests(true);
        for (TFont *font : {&fSettings.textFont(),
                            &fSettings.headingFont(),
                            &fSettings.pedigreeCommentFont(),
                            &fSettings.ManifestationsFont()}) {
            font->Height = -11;
            font->PixelsPerInch = 254;
        }
    }
    void TearDown() override
    {
        fPedigree.FreeObjects();
        UserDetails().fillFromLogOn(TUserRow{});
        resetAll();
    }
    static void resetAll()
    {
        resetManifestationState();
        resetAnnotationCounter();
        scriptedPresenter().reset();
        setDrawingOrigin(0, 0);
    }

    TSymbol *addAt(int col, int row, eSexes sex = female)
    {
        TSymbol *symbol = fPedigree.addSymbol();
        symbol->setSex(sex);
        symbol->setCol(col);
        symbol->setRow(row);
        return symbol;
    }
    template <class T = TMarkedAnnotation> T *addAnnotation(const TRect &rect = {})
    {
        auto annotation = std::make_unique<T>();
        annotation->setObjectRect(rect);
        annotation->setPosition(rect.topLeft());
        return static_cast<T *>(fPedigree.addAnnotation(std::move(annotation)));
    }
    void draw(eOutput output, int leftPos = 0)
    {
        bool overlaps = false;
        fPedigree.draw(fCanvas, false, output, leftPos, overlaps);
    }
    std::vector<TCanvasRecord> texts() const { return fCanvas.recordsOf(TCanvasOp::TextOut); }
    std::optional<TCanvasRecord> textRecord(const QString &text) const
    {
        for (const TCanvasRecord &record : texts())
            if (record.text == text)
                return record;
        return std::nullopt;
    }
    /** Index in the recording of the first record the predicate accepts; -1 when none. */
    template <class P> int firstIndex(P accept) const
    {
        const auto &records = fCanvas.records();
        for (std::size_t i = 0; i < records.size(); ++i)
            if (accept(records[i]))
                return int(i);
        return -1;
    }
    int firstText(const QString &part) const
    {
        return firstIndex([&](const TCanvasRecord &r) {
            return r.op == TCanvasOp::TextOut && r.text.contains(part);
        });
    }

    TFreshInstance<TFillPatterns> fPatterns;
    TFreshInstance<TCrossingsList> fCrossings;
    TFreshInstance<TGeneticMarkerBox> fMarkerBox;
    TFreshInstance<TPedigreeBox> fBox;
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TRecordingCanvas fCanvas{TRect{0, 0, 2000, 2000}, 254};
    TPedigree fPedigree;
};

TEST_F(PedigreeDrawing, StepsRunInOrderAndTextItemsAreRebuilt)
{
    const TFixtureFamily family = buildFixtureFamily(fPedigree);
    for (int i = 0; i < family.numIndividuals; ++i) {
        TSymbol *symbol = fPedigree.getSymbol(i);
        symbol->setCol(20 + 12 * i);
        symbol->setRow(i < 2 ? 10 : i < 6 || i == 8 || i == 9 ? 30 : 50);
    }
    fPedigree.addProband(fPedigree.getSymbol(family.mary));
    fPedigree.setGenerationPositionLength(3);
    fSettings.setShowRomanNumeralsOnPrintout(true);
    fSettings.setShowManifestationBox(true);
    fSettings.setDrawManifestationBox(true);
    fSettings.setManifestationListHeading(QStringLiteral("Diseases"));
    TDrawingControls controls = fSettings.DrawingControls();
    controls.include(dcShowCommentOnScreen);
    fSettings.setDrawingControls(controls);
    fPedigree.setComment(QStringLiteral("Family note"));
    fPedigree.setIsReadOnlyPedigree(true);
    addAnnotation({900, 900, 1000, 950});

    draw(oScreen);

    const int numeral = firstIndex([](const TCanvasRecord &r) {
        return r.op == TCanvasOp::TextOut && r.text == QStringLiteral("I");
    });
    const int annotation = firstText(QStringLiteral("annotation"));
    const int symbol = firstIndex([](const TCanvasRecord &r) {
        return r.op == TCanvasOp::Ellipse || r.op == TCanvasOp::Rectangle;
    });
    const int probandMark = firstIndex([](const TCanvasRecord &r) {
        return r.op == TCanvasOp::TextOut && r.text == QStringLiteral("P");
    });
    const int textItem = firstText(QStringLiteral("George"));
    const int key = firstText(QStringLiteral("Diseases"));
    const int comment = firstText(QStringLiteral("Family note"));
    const int banner = firstText(kReadOnlyBanner);
    const std::vector<int> order{
        numeral, annotation, symbol, probandMark, textItem, key, comment, banner};
    for (int index : order)
        EXPECT_GE(index, 0);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    // Partnership lines (and the crossings after them) come between the arrows and the texts.
    const auto &records = fCanvas.records();
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].op == TCanvasOp::LineTo && records[i].pen.Width == kRelLineWidth) {
            EXPECT_GT(int(i), probandMark);
            EXPECT_LT(int(i), textItem);
        }
    // The key lists the marks of the individuals drawn (the affected ones among them).
    EXPECT_GT(Manifestations().numSymbols(), 0);

    const std::size_t items = fPedigree.drawingStrings().size();
    EXPECT_GT(items, 0u);
    draw(oScreen);
    EXPECT_EQ(fPedigree.drawingStrings().size(), items);
}

TEST_F(PedigreeDrawing, TextFontIsScaledHalfToEven)
{
    struct Case
    {
        float scale;
        int height;
        int drawn;
    };
    for (const Case c : {Case{1.5f, -11, -16}, Case{1.5f, -13, -20}, Case{0.5f, -5, -2}}) {
        SCOPED_TRACE(c.height);
        fSettings.setScaling(c.scale);
        fSettings.textFont().Height = c.height;
        fPedigree.FreeObjects();
        TSymbol *symbol = addAt(20, 10);
        symbol->setFirstName(QStringLiteral("Zoe"));
        fCanvas.clearRecords();
        draw(oScreen);
        const auto name = textRecord(QStringLiteral("Zoe"));
        ASSERT_TRUE(name.has_value());
        EXPECT_EQ(name->font.Height, c.drawn);
    }
}

TEST_F(PedigreeDrawing, BannerByOutputAndState)
{
    enum State { none, readOnly, temporarily, partial, plastic };
    enum User { writer, reader };
    struct Case
    {
        eOutput output;
        State state;
        User user;
        bool colour;
        QString banner; // empty: none
    };
    const Case cases[] = {
        {oScreen, none, writer, true, {}},
        {oScreen, none, reader, true, kReadOnlyBanner},
        {oScreen, plastic, writer, true, kReadOnlyBanner},
        {oScreen, readOnly, writer, true, kReadOnlyBanner},
        {oScreen, temporarily, writer, true, kReadOnlyBanner},
        {oScreen, partial, writer, true, kPartialBanner},
        {oScreen, partial, reader, true, kPartialBanner},
        {oCanvas, readOnly, writer, true, kReadOnlyBanner},
        {oCanvas, none, reader, true, kReadOnlyBanner},
        {oTrial, readOnly, writer, true, kReadOnlyBanner},
        {oScreen, readOnly, writer, false, kReadOnlyBanner},
        {oScreen, none, reader, false, kReadOnlyBanner},
        {oPrinter, readOnly, writer, true, {}},
        {oPrinter, none, reader, true, {}},
        {oPrinter, partial, writer, true, {}},
        {oBitmap, readOnly, writer, true, {}},
        {oMetafile, readOnly, writer, true, {}},
        {oCopy, partial, writer, true, {}},
        {oPrintPreview, readOnly, writer, true, {}},
        {oPrintPreview, none, reader, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "output " << c.output << " state " << c.state << " user " << c.user);
        TUserRow user;
        user.userID = QStringLiteral("tester");
        if (c.user == writer)
            user.permissions.include(TUserDetails::kEditor);
        UserDetails().fillFromLogOn(user);
        ASSERT_EQ(UserDetails().UserCanReadOnly(), c.user == reader);
        fPedigree.FreeObjects();
        fPedigree.setIsPlasticPedigree(c.state == plastic);
        fPedigree.setIsReadOnlyPedigree(c.state == readOnly);
        fPedigree.setIsTemporarilyReadOnly(c.state == temporarily);
        fPedigree.setIsPartialPedigree(c.state == partial);
        fSettings.setOutputInColourForTests(c.colour);
        fCanvas.clearRecords();
        draw(c.output);
        const auto banner = textRecord(c.banner.isEmpty() ? kReadOnlyBanner : c.banner);
        if (c.banner.isEmpty()) {
            EXPECT_FALSE(banner.has_value());
            EXPECT_FALSE(textRecord(kPartialBanner).has_value());
            continue;
        }
        ASSERT_TRUE(banner.has_value());
        EXPECT_EQ(banner->points, (std::vector<TPoint>{TPoint{2, 0}}));
        EXPECT_EQ(banner->font.size(), 16);
        EXPECT_EQ(banner->font.Color, c.colour ? TColor(32896) : clBlack);
        EXPECT_EQ(banner->bkMode, bkTransparent);
        EXPECT_EQ(banner->textAlign, taLeft | taTop);
    }
}

TEST_F(PedigreeDrawing, PartialFamilyIsDrawnWithoutAnnotations)
{
    TMarkedAnnotation *annotation = addAnnotation({100, 100, 200, 150});
    draw(oScreen);
    EXPECT_EQ(annotation->draws, 1);
    fPedigree.setIsPartialPedigree(true);
    draw(oScreen);
    EXPECT_EQ(annotation->draws, 1);
}

// An annotation and the disease key anchored to an individual take the corner of its square as
// drawn, scrolled or not (the drawing origin moves the individual and what hangs on it alike).
TEST_F(PedigreeDrawing, AnchoredAnnotationTakesItsIndividualsCorner)
{
    addAt(30, 20);
    TMarkedAnnotation *annotation = addAnnotation();
    annotation->setAnchorToSymbol(0);
    TMarkedAnnotation *stray = addAnnotation();
    stray->setAnchorToSymbol(7); // no such individual: drawn as it is
    TManifestations &key = Manifestations();
    key.setAnchorToSymbol(0);
    for (const TPoint origin : {TPoint{0, 0}, TPoint{40, 20}, TPoint{500, -30}}) {
        SCOPED_TRACE(testing::Message() << origin.X << ", " << origin.Y);
        setDrawingOrigin(origin.X, origin.Y);
        stray->draws = 0;
        draw(oScreen);
        const TRect symbolRect = fPedigree.getSymbol(0)->objectRect();
        EXPECT_FALSE(symbolRect.isZero());
        EXPECT_EQ(symbolRect.Left, 300 - 10 - origin.X);
        EXPECT_EQ(annotation->Anchorx0(), symbolRect.Left);
        EXPECT_EQ(annotation->Anchory0(), symbolRect.Top);
        EXPECT_EQ(key.Anchorx0(), symbolRect.Left);
        EXPECT_EQ(key.Anchory0(), symbolRect.Top);
        EXPECT_EQ(stray->draws, 1);
    }
    key.setAnchorToSymbol(-1);
}

TEST_F(PedigreeDrawing, CommentLinesOnScreenOnly)
{
    struct Case
    {
        eOutput output;
        bool option;
        bool drawn;
    };
    // Height 17 measures 20 pixels on the recording canvas: lines 25 apart.
    fSettings.pedigreeCommentFont().Height = -17;
    fPedigree.setComment(QStringLiteral("first\r\nsecond\nthird"));
    for (const Case c : {Case{oScreen, true, true},
                         Case{oScreen, false, false},
                         Case{oPrinter, true, false},
                         Case{oBitmap, true, false}}) {
        SCOPED_TRACE(testing::Message() << "output " << c.output << " option " << c.option);
        TDrawingControls controls;
        if (c.option)
            controls.include(dcShowCommentOnScreen);
        fSettings.setDrawingControls(controls);
        fCanvas.clearRecords();
        draw(c.output);
        const auto first = textRecord(QStringLiteral("first"));
        ASSERT_EQ(first.has_value(), c.drawn);
        if (!c.drawn)
            continue;
        EXPECT_EQ(fCanvas.textHeight(fPedigree.Comment()), 20);
        int line = 0;
        for (const QString &text :
             {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}) {
            const auto record = textRecord(text);
            ASSERT_TRUE(record.has_value());
            EXPECT_EQ(record->points, (std::vector<TPoint>{TPoint{10, 25 * line++}}));
            EXPECT_EQ(record->bkMode, bkTransparent);
        }
    }
}

TEST_F(PedigreeDrawing, NumeralsStandAtTheirGenerationsRows)
{
    fSettings.setShowRomanNumeralsOnPrintout(true);
    fSettings.setOutputInColourForTests(false);
    fSettings.headingFont().Color = clRed;
    fPedigree.setGenerationPositionLength(3);
    for (int i = 0; i < 3; ++i)
        fPedigree.setGenerationPos(i, 10 + 20 * i);
    draw(oPrinter, 7);
    // "MMM" is 13 pixels high: each numeral stands 6 pixels above its row.
    const std::vector<std::pair<QString, int>> expected{
        {QStringLiteral("I"), 94}, {QStringLiteral("II"), 294}, {QStringLiteral("III"), 494}};
    for (const auto &[text, y] : expected) {
        const auto record = textRecord(text);
        ASSERT_TRUE(record.has_value()) << text.toStdString();
        EXPECT_EQ(record->points, (std::vector<TPoint>{TPoint{7, y}}));
        EXPECT_EQ(record->font.Color, clBlack);
        EXPECT_EQ(record->bkMode, bkTransparent);
    }

    fSettings.setShowRomanNumeralsOnPrintout(false);
    fCanvas.clearRecords();
    draw(oPrinter, 7);
    EXPECT_FALSE(textRecord(QStringLiteral("I")).has_value());
}

TEST_F(PedigreeDrawing, GenerationPositionsOutsideTheNumerals)
{
    fPedigree.setGenerationPositionLength(3);
    for (int i = 0; i < 3; ++i)
        fPedigree.setGenerationPos(i, 10 * (i + 1));
    for (int idx : {-1, 3, 5})
        EXPECT_EQ(fPedigree.generationPos(idx), -1) << idx;
    fPedigree.setGenerationPos(5, 77);
    fPedigree.setGenerationPos(-1, 77);
    EXPECT_EQ(fPedigree.NumGenerations(), 3);
    EXPECT_EQ(fPedigree.generationPos(2), 30);

    fPedigree.setGenerationPositionLength(2);
    EXPECT_EQ(fPedigree.NumGenerations(), 2);
    EXPECT_EQ(fPedigree.generationPos(0), 0); // new numerals
    EXPECT_EQ(fPedigree.generationPos(2), -1);
}

// The generation numerals stand at their generations' rows after the family moves by whole grid
// rows: to the standard origin, or by the window (scrolled past an edge, or centred).
TEST_F(PedigreeDrawing, TheNumeralsRowsMoveWithTheIndividuals)
{
    const struct
    {
        const char *name;
        bool toTheOrigin; // else moved by `by` pixels, with everything or the individuals only
        TPoint by;
        bool all;
        int rows;
    } cases[] = {
        {"to the standard origin", true, {}, false, -6},
        {"down, with everything", false, {0, 35}, true, 3},
        {"up and right, the individuals", false, {40, -20}, false, -2},
        {"across only", false, {90, 0}, true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fPedigree.FreeObjects();
        addAt(40, 10);
        addAt(55, 30);
        fPedigree.setGenerationPositionLength(2);
        fPedigree.setGenerationPos(0, 10);
        fPedigree.setGenerationPos(1, 30);
        if (c.toTheOrigin)
            fPedigree.minimizePositions();
        else
            fPedigree.shiftObjects(c.by, c.all);
        EXPECT_EQ(fPedigree.getSymbol(0)->row(), 10 + c.rows);
        EXPECT_EQ(fPedigree.generationPos(0), fPedigree.getSymbol(0)->row());
        EXPECT_EQ(fPedigree.generationPos(1), fPedigree.getSymbol(1)->row());
    }
}

TEST_F(PedigreeDrawing, DimensionsWithoutVisibleIndividuals)
{
    constexpr int kNone = 999999 * kSeparationUnits / 10;
    struct Case
    {
        bool numerals;
        std::optional<TRect> annotation;
        int oX, oY, width, height;
    };
    const Case cases[] = {
        {false, std::nullopt, kNone, kNone, 100, 100},
        {true, std::nullopt, kNone - 50, kNone, 100, 100},
        {false, TRect{200, 300, 400, 500}, 200, 300, 500, 600},
        // A right or bottom edge of 0 counts as no position.
        {false, TRect{200, 300, 0, 500}, kNone, kNone, 100, 100},
        // Edges whose product is 2^32: still a position.
        {false, TRect{10, 20, 65536, 65536}, 10, 20, 65636, 65636},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "numerals " << c.numerals);
        fPedigree.FreeObjects();
        addAt(30, 20)->setVisible(false);
        addAt(40, 20)->setDeleteSymbol(1);
        if (c.annotation)
            addAnnotation(*c.annotation);
        fSettings.setShowRomanNumeralsOnPrintout(c.numerals);
        int oX = 0, oY = 0, width = 0, height = 0;
        fPedigree.getDimensions(fCanvas, oX, oY, width, height);
        EXPECT_EQ(oX, c.oX);
        EXPECT_EQ(oY, c.oY);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

TEST_F(PedigreeDrawing, DimensionsOfVisibleIndividualsAndTheirTexts)
{
    fSettings.setShowFirstName(false);
    fSettings.setShowLastName(false);
    addAt(30, 20);
    addAt(50, 40);
    int oX = 0, oY = 0, width = 0, height = 0;
    fPedigree.getDimensions(fCanvas, oX, oY, width, height);
    EXPECT_EQ(oX, 300);
    EXPECT_EQ(oY, 200);
    EXPECT_GE(width, 600);
    EXPECT_GE(height, 500);

    // A long name below the right-hand individual reaches further right.
    fSettings.setShowFirstName(true);
    fPedigree.getSymbol(1)->setFirstName(QString(60, QLatin1Char('x')));
    int wideWidth = 0;
    fPedigree.getDimensions(fCanvas, oX, oY, wideWidth, height);
    EXPECT_GT(wideWidth, width);
}

TEST_F(PedigreeDrawing, MinimizePositionsMovesVisibleIndividualsToTheStandardOrigin)
{
    for (bool markers : {false, true}) {
        SCOPED_TRACE(markers);
        fPedigree.FreeObjects();
        fSettings.setShowGeneticMarkers(markers);
        addAt(40, 10);
        addAt(55, 30);
        TSymbol *hidden = addAt(5, 2);
        hidden->setVisible(false);
        // Drawn last near the corner but never given a place of its own.
        TAnnotation *annotation = addAnnotation({100, 100, 200, 150});
        annotation->setPosition({0, 0});
        TAnnotation *far = addAnnotation({900, 800, 1000, 850});
        Manifestations().setStoredPosition(600, 500);

        fPedigree.minimizePositions();

        const int firstColumn = markers ? 18 : 12;
        EXPECT_EQ(fPedigree.getSymbol(0)->col(), firstColumn);
        EXPECT_EQ(fPedigree.getSymbol(1)->col(), firstColumn + 15);
        EXPECT_EQ(fPedigree.getSymbol(0)->row(), 4);
        EXPECT_EQ(fPedigree.getSymbol(1)->row(), 24);
        EXPECT_EQ(hidden->col(), 5);
        EXPECT_EQ(hidden->row(), 2);
        // Shifted by (firstColumn - 40) and -6 grid units, never nearer the edges than 50.
        const int px = (firstColumn - 40) * 10;
        EXPECT_EQ(annotation->objectRect(), (TRect{50, 50, 150, 100}));
        EXPECT_EQ(annotation->position(), (TPoint{0, 0}));
        EXPECT_EQ(far->objectRect(), (TRect{900 + px, 740, 1000 + px, 790}));
        EXPECT_EQ(far->position(), (TPoint{900 + px, 740}));
        EXPECT_EQ(Manifestations().posX(), 600 + px);
        EXPECT_EQ(Manifestations().posY(), 440);
    }
}

// A free annotation placed left of and above the individuals keeps its distance from them: the
// family moves toward the origin only as far as the annotation can follow; one anchored to an
// individual is drawn there and does not hold the family back.
TEST_F(PedigreeDrawing, MinimizePositionsKeepsAnAnnotationLeftOfTheIndividualsWhereItWas)
{
    addAt(40, 10);
    addAt(55, 30);
    TAnnotation *before = addAnnotation({150, 60, 250, 110});
    TAnnotation *anchored = addAnnotation({60, 55, 100, 80});
    anchored->setAnchorToSymbol(1);

    fPedigree.minimizePositions();

    EXPECT_EQ(before->position(), (TPoint{50, 50}));
    EXPECT_EQ(fPedigree.getSymbol(0)->col(), 30) << "250 pixels right of the annotation as before";
    EXPECT_EQ(fPedigree.getSymbol(0)->row(), 9) << "40 pixels below it as before";
    EXPECT_EQ(fPedigree.getSymbol(1)->col(), 45);

    // Once at its margin the family does not move again.
    fPedigree.minimizePositions();
    EXPECT_EQ(before->position(), (TPoint{50, 50}));
    EXPECT_EQ(fPedigree.getSymbol(0)->col(), 30);
    EXPECT_EQ(fPedigree.getSymbol(0)->row(), 9);
}

// The rectangle is where an annotation was drawn last, relative to the view then; a loaded one
// may be empty or scrolled away. Only the individuals' shift moves a free annotation, and one
// never given a place is left for checkAnnotationPositions, never put over the disease key.
TEST_F(PedigreeDrawing, MinimizePositionsMovesFreeAnnotationsOnlyWithTheIndividuals)
{
    addAt(12, 4);
    addAt(30, 16);
    TAnnotation *drawnScrolled = addAnnotation({12, 20, 200, 80});
    drawnScrolled->setPosition({400, 60});
    TAnnotation *neverDrawn = addAnnotation();
    neverDrawn->setPosition({380, 90});
    TAnnotation *unplaced = addAnnotation();

    fPedigree.minimizePositions();

    EXPECT_EQ(drawnScrolled->position(), (TPoint{400, 60}));
    EXPECT_EQ(neverDrawn->position(), (TPoint{380, 90}));
    EXPECT_EQ(unplaced->position(), (TPoint{0, 0}));
    EXPECT_EQ(drawnScrolled->objectRect().Left, 50) << "the rectangle keeps the margin";
}

TEST_F(PedigreeDrawing, MinimizePositionsWithoutVisibleIndividualsKeepsEdgesAt50)
{
    addAt(7, 7)->setVisible(false);
    TAnnotation *annotation = addAnnotation({400, 400, 500, 450});
    fPedigree.minimizePositions();
    EXPECT_EQ(fPedigree.getSymbol(0)->col(), 7);
    EXPECT_EQ(annotation->objectRect().Left, 50);
    EXPECT_EQ(annotation->objectRect().Top, 50);
    EXPECT_EQ(Manifestations().posX(), 50);
    EXPECT_EQ(Manifestations().posY(), 50);
}

TEST_F(PedigreeDrawing, AnnotationsWithoutPositionGoRightOfTheDrawing)
{
    fSettings.setShowFirstName(false);
    fSettings.setShowLastName(false);
    addAt(30, 20);
    addAt(50, 40);
    TAnnotation *placed = addAnnotation({60, 70, 0, 0}); // no rectangle yet
    TAnnotation *first = addAnnotation();
    TAnnotation *second = addAnnotation();
    int oX = 0, oY = 0, width = 0, height = 0;
    fPedigree.getDimensions(fCanvas, oX, oY, width, height);

    fPedigree.checkAnnotationPositions(fCanvas);

    EXPECT_EQ(placed->position(), (TPoint{60, 70}));
    EXPECT_EQ(first->position(), (TPoint{oX + width + 50, oY + height + 50 + 100}));
    EXPECT_EQ(second->position(), (TPoint{oX + width + 50, oY + height + 50 + 200}));
    EXPECT_EQ(second->position().Y - first->position().Y, 100);
}

TEST_F(PedigreeDrawing, SymbolSpacingWidensToTheWidestText)
{
    fSettings.setHorizontalSeparation(6);
    TSymbol *symbol = addAt(30, 20);
    symbol->setFirstName(QStringLiteral("Al"));
    symbol->setLastName({});
    draw(oScreen);
    EXPECT_FALSE(fPedigree.checkSymbolSpacing(fCanvas));
    EXPECT_EQ(fSettings.HorizontalSeparation(), 6);

    // 20 characters of 7 pixels: 140 pixels are 14 units, an even number.
    symbol->setFirstName(QString(20, QLatin1Char('w')));
    draw(oScreen);
    EXPECT_TRUE(fPedigree.checkSymbolSpacing(fCanvas));
    EXPECT_EQ(fSettings.HorizontalSeparation(), 14);
}

TEST_F(PedigreeDrawing, ShiftSymbolsMovesTheSelectionWithoutWriting)
{
    TRecordingWriter writer;
    addAt(30, 20);
    addAt(50, 20);
    fPedigree.selectSymbol(1, false);
    fPedigree.shiftSymbols(dLeft);
    EXPECT_EQ(fPedigree.getSymbol(1)->col(), 49);
    EXPECT_EQ(fPedigree.getSymbol(0)->col(), 30);
    EXPECT_TRUE(writer.calls().empty());
}

TEST_F(PedigreeDrawing, MoveObjectsShiftsWhatIsNotAnchoredAndWritesIt)
{
    addAt(30, 20);
    TSymbol *anchoredSymbol = addAt(50, 20);
    anchoredSymbol->setAnchorToSymbol(0);
    addAt(70, 40);
    TAnnotation *free = addAnnotation({300, 300, 400, 350});
    TAnnotation *anchored = addAnnotation({500, 300, 600, 350});
    anchored->setAnchorToSymbol(0); // its deviations are 0: still drawn at its individual
    Manifestations().setStoredPosition(200, 200);

    for (bool moveAll : {false, true}) {
        SCOPED_TRACE(moveAll);
        TRecordingWriter writer;
        const int keyX = Manifestations().posX();
        const TPoint freeAt = free->position();
        const int col0 = fPedigree.getSymbol(0)->col();
        // 255 pixels right and 100 up: 25 and -10 grid units.
        fPedigree.moveObjects({255, -100}, moveAll);

        EXPECT_EQ(fPedigree.getSymbol(0)->col(), col0 + 25);
        EXPECT_EQ(anchoredSymbol->col(), 50);
        EXPECT_EQ(anchoredSymbol->row(), 20);
        const auto details = writer.callsTo(QStringLiteral("saveIndDetail"));
        ASSERT_EQ(details.size(), 2u);
        EXPECT_EQ(details[0].symbol, fPedigree.getSymbol(0));
        EXPECT_EQ(details[1].symbol, fPedigree.getSymbol(2));
        for (const TWriterCall &call : details)
            EXPECT_EQ(call.symFields, (setSymInfo{siPx, siPy}));

        const auto objects = writer.callsTo(QStringLiteral("savePedigreeObject"));
        EXPECT_EQ(anchored->position(), (TPoint{500, 300}));
        if (!moveAll) {
            EXPECT_TRUE(objects.empty());
            EXPECT_EQ(free->position(), freeAt);
            EXPECT_EQ(Manifestations().posX(), keyX);
            continue;
        }
        // The three boxes, then the free annotation; the anchored one stays.
        ASSERT_EQ(objects.size(), 4u);
        EXPECT_EQ(objects[0].screenObject, &Manifestations());
        EXPECT_EQ(objects[3].screenObject, free);
        EXPECT_EQ(free->position(), (freeAt + TPoint{250, -100}));
        EXPECT_EQ(Manifestations().posX(), keyX + 250);
    }
}

// ---- the texts below a symbol kept off the lines ----

// Peter (column 33) and Mary (column 40) in row 10 with two children in row 24: the line down
// from the couple runs at x 365, through those of Mary's texts that reach that far left (wider
// than 70 pixels), and the line over the children at y 190. Mary's texts are written a line of
// 13 pixels apart from y 114.
class TextsBesideTheLines : public PedigreeDrawing
{
protected:
    void SetUp() override
    {
        PedigreeDrawing::SetUp();
        fSettings.setShowTestResults(true);
        fSettings.setSibLineHt(43);
        TSymbol *peter = addAt(33, 10, male);
        peter->setFirstName(QStringLiteral("Peter"));
        fMary = addAt(40, 10, female);
        fMary->setFirstName(QStringLiteral("Mary"));
        auto couple = std::make_unique<TRelationship>();
        couple->setMum(fMary);
        couple->setDad(peter);
        for (const int col : {30, 50}) {
            TSymbol *child = addAt(col, 24, male);
            child->setMumID(1);
            child->setDadID(0);
            couple->addChild(child);
        }
        fCouple = fPedigree.addRelationship(std::move(couple));
    }
    /** A positive result of the test with its description, shown below the result. */
    void addResult(const QString &test, const QString &description)
    {
        fMary->addTestResult(true, 0, 0, 1, 1, test, description, false, false);
    }
    /** The text written, by its words. */
    TRect written(const QString &text) const
    {
        const auto record = textRecord(text);
        EXPECT_TRUE(record.has_value()) << text.toStdString();
        return record ? record->rect : TRect{};
    }
    /** The texts and the letter on an arrow that a partner or child line runs through. */
    std::vector<QString> crossedTexts() const
    {
        std::vector<QString> crossed;
        for (const TCanvasRecord &line : fCanvas.recordsOf(TCanvasOp::LineTo)) {
            const TRect span{std::min(line.points[0].X, line.points[1].X),
                             std::min(line.points[0].Y, line.points[1].Y),
                             std::max(line.points[0].X, line.points[1].X),
                             std::max(line.points[0].Y, line.points[1].Y)};
            for (const TCanvasRecord &text : texts())
                if (span.Left < text.rect.Right && text.rect.Left < span.Right + 1
                    && span.Top < text.rect.Bottom && text.rect.Top < span.Bottom + 1)
                    crossed.push_back(text.text);
        }
        return crossed;
    }

    TSymbol *fMary = nullptr;
    TRelationship *fCouple = nullptr;
};

// A result is read whole: where the line runs through a line written under a result's first
// (its description, or the rest of a result broken where it is wide), the result's first line
// moves aside with it, the lines one under the other as written, and the texts above stay
// under Mary.
TEST_F(TextsBesideTheLines, aResultMovesWholeFromItsFirstLine)
{
    struct Result
    {
        QString test;
        int kind; // 1 positive or negative, 3 described
        QString description;
        std::vector<QString> lines; // as written, one under the other
    };
    struct Case
    {
        const char *name;
        std::vector<Result> results;
        std::vector<QString> staying; // under Mary
    };
    const QString wide = QStringLiteral("c.5266dupC in exon 20");
    const QString afp = QStringLiteral("AFP");
    const QString mlh1 = QStringLiteral("MLH1");
    const QString narrow = QStringLiteral("c.68del");
    const std::vector<Case> cases{
        {"the first result's description crossed",
         {{afp, 1, wide, {QStringLiteral("AFP +ve"), wide}},
          {mlh1, 1, narrow, {QStringLiteral("MLH1 +ve"), narrow}}},
         {QStringLiteral("Mary")}},
        {"the second result's description crossed",
         {{afp, 1, narrow, {QStringLiteral("AFP +ve"), narrow}},
          {mlh1, 1, wide, {QStringLiteral("MLH1 +ve"), wide}}},
         {QStringLiteral("Mary"), QStringLiteral("AFP +ve"), narrow}},
        // Wider than the 150 pixels a text may take: broken after the test's name.
        {"the second line of a result broken in two crossed",
         {{afp,
           3,
           QStringLiteral("c.5266dupC_in_exon_20"),
           {afp, QStringLiteral("c.5266dupC_in_exon_20")}}},
         {QStringLiteral("Mary")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fMary->testResults().clear();
        for (const Result &result : c.results)
            fMary->addTestResult(
                true, 0, 0, 1, result.kind, result.test, result.description, false, false);
        fCanvas.clearRecords();
        draw(oScreen);

        EXPECT_EQ(crossedTexts(), std::vector<QString>{});
        for (const QString &text : c.staying)
            EXPECT_NEAR(written(text).Left + written(text).Right, 800, 1) << text.toStdString();
        for (const Result &result : c.results)
            for (std::size_t i = 1; i < result.lines.size(); ++i) {
                SCOPED_TRACE(result.lines[i].toStdString());
                const TRect above = written(result.lines[i - 1]);
                const TRect line = written(result.lines[i]);
                // Centred on one x (a width odd and one even), a line lower.
                EXPECT_NEAR(above.Left + above.Right, line.Left + line.Right, 1);
                EXPECT_EQ(line.Top, above.Bottom);
            }
    }
}

// Mary's proband arrow comes from the lower right, where her results stand once they moved
// aside from the line: it keeps clear of them where they are written.
TEST_F(TextsBesideTheLines, theProbandArrowKeepsClearOfTheTextsWhereTheyMoved)
{
    addResult(QStringLiteral("AFP"), QStringLiteral("c.5266dupC in exon 20"));
    addResult(QStringLiteral("MLH1"), QStringLiteral("c.68del"));
    addResult(QStringLiteral("MSH2"), QStringLiteral("c.942+3A>T"));
    fMary->setProbandStatus(proband);
    fMary->setProbandPos(pLRight);
    fPedigree.addProband(fMary);
    draw(oScreen);

    const TRect last = written(QStringLiteral("c.942+3A>T"));
    EXPECT_GT(last.Left + last.Right, 802) << "the results stand beside the line";
    const auto arrows = fCanvas.recordsOf(TCanvasOp::Polygon);
    ASSERT_EQ(arrows.size(), 1u);
    TRect arrow = written(QStringLiteral("P"));
    for (const TPoint &p : arrows.front().points)
        arrow = {std::min(arrow.Left, p.X),
                 std::min(arrow.Top, p.Y),
                 std::max(arrow.Right, p.X),
                 std::max(arrow.Bottom, p.Y)};
    for (const TCanvasRecord &text : texts()) {
        if (text.text == QStringLiteral("P"))
            continue;
        EXPECT_FALSE(arrow.Left < text.rect.Right && text.rect.Left < arrow.Right
                     && arrow.Top < text.rect.Bottom && text.rect.Top < arrow.Bottom)
            << text.text.toStdString();
    }
}

// A consultand's letter, written white on her filled symbol, leaves its font on the canvas:
// the couple's name is written after it in the font it was placed by, not white and bold.
TEST_F(TextsBesideTheLines, theCouplesNameIsWrittenInTheFontItWasPlacedBy)
{
    fSettings.setConsultandC(true);
    TDrawingControls controls = fSettings.DrawingControls();
    controls.include(dcShowMarriageNames);
    fSettings.setDrawingControls(controls);
    fCouple->setName(QStringLiteral("m. 1970"));
    fMary->setProbandStatus(consultand);
    fPedigree.addProband(fMary);
    fCanvas.setPixelColour(clBlack);
    draw(oScreen);

    const auto letter = textRecord(QStringLiteral("C"));
    ASSERT_TRUE(letter.has_value());
    EXPECT_EQ(letter->font.Color, clWhite);
    const auto name = textRecord(QStringLiteral("m. 1970"));
    ASSERT_TRUE(name.has_value());
    EXPECT_NE(name->font.Color, clWhite);
    EXPECT_EQ(name->font.Style & fsBold, 0u);
}

} // namespace
