#include "TRecordingCanvas.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uBoundsCanvas.h"
#include "foundation/uCanvas.h"
#include "model/uAnnotations.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr TColor kBackground = 0xC0FFC0;
constexpr int kDpi = 96;
// 1440 twips per inch at 96 pixels per inch.
constexpr double kTwipsPerPixel = 15.0;

/** An editor that answers with a scripted result and records what it was given. */
class TFakeAnnotationEditor : public IAnnotationEditor
{
public:
    QByteArray &annotationStream() override { return stream; }
    void setAnnotationName(const QString &value) override { name = value; }
    int showEditor(bool readOnly) override
    {
        shownStream = stream;
        shownReadOnly = readOnly;
        ++shown;
        stream = answerStream;
        return answer;
    }

    int answer = 2;
    QByteArray answerStream;
    QByteArray stream;
    QByteArray shownStream;
    QString name;
    bool shownReadOnly = false;
    int shown = 0;
};

/** An RTF document in 10-point Tahoma with a terminating zero, as annotations keep it. */
QByteArray rtf(const char *body)
{
    QByteArray bytes(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Tahoma;}}\\f0\\fs20 ");
    bytes.append(body);
    bytes.append("}");
    bytes.append('\0');
    return bytes;
}

/** The width of a text in 10-point Tahoma on a 96-dpi picture, in twips. */
double textTwips(const QString &text)
{
    installFontSubstitutions();
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(10);
    return QFontMetricsF(font, &device).horizontalAdvance(text) * kTwipsPerPixel;
}

class Annotations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetAnnotationCounter();
        setDrawingOrigin(0, 0);
        fSettings.setResolution(kDpi, kDpi);
        fSettings.setScaling(1.0f);
        fSettings.setBkColour(kBackground);
    }
    void TearDown() override
    {
        setDrawingOrigin(0, 0);
        resetAnnotationCounter();
    }

    /** The box filled by one drawing on a recording canvas; all zeros when none was. */
    static TCanvasRecord
    drawnBox(TAnnotation &annotation, eOutput output = oScreen, TRecordingCanvas *canvas = nullptr)
    {
        TRecordingCanvas own;
        TRecordingCanvas &target = canvas != nullptr ? *canvas : own;
        target.clearRecords();
        annotation.Draw(target, output, false);
        const auto fills = target.recordsOf(TCanvasOp::FillRect);
        return fills.empty() ? TCanvasRecord{} : fills.front();
    }

    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
};

TEST_F(Annotations, NamesCountFromOneForEachFamily)
{
    TAnnotation first;
    TAnnotation second;
    TAnnotation third;
    EXPECT_EQ(first.name(), QStringLiteral("\"Annotation 1\""));
    EXPECT_EQ(first.name().size(), 14);
    EXPECT_EQ(third.name(), QStringLiteral("\"Annotation 3\""));
    EXPECT_EQ(annotationCounter(), 3);
    EXPECT_TRUE(first.stream().isEmpty());
    EXPECT_TRUE(first.forPositioning);

    resetAnnotationCounter();
    TAnnotation nextFamily;
    EXPECT_EQ(nextFamily.name(), QStringLiteral("\"Annotation 1\""));
}

TEST_F(Annotations, AnEmptyDocumentDrawsNothingNotEvenTheOutline)
{
    for (const QByteArray &stream : {QByteArray(),
                                     QByteArray("\0", 1),
                                     rtf(""),
                                     rtf("\\par"),
                                     QByteArray("{\\rtf1 {\\pict 0102}}")}) {
        TAnnotation annotation;
        annotation.stream() = stream;
        annotation.setIsSelected(ssPrimary);
        annotation.setObjectRect({1, 2, 3, 4});
        TRecordingCanvas canvas;
        annotation.Draw(canvas, oScreen, false);
        EXPECT_TRUE(canvas.records().empty()) << stream.toStdString();
        EXPECT_EQ(annotation.objectRect(), (TRect{1, 2, 3, 4}));
    }
}

TEST_F(Annotations, OneWordIsFittedWithAboutOneHundredTwipsToSpare)
{
    TAnnotation annotation;
    annotation.stream() = rtf("Consultand");
    const TRect box = drawnBox(annotation).rect;
    const double spareTwips =
        (box.Right - box.Left) * kTwipsPerPixel - textTwips(QStringLiteral("Consultand"));
    EXPECT_GE(spareTwips, 100 - kTwipsPerPixel);
    EXPECT_LE(spareTwips, 100 + 4 * kTwipsPerPixel);
    EXPECT_EQ(box.Left, 0);
    EXPECT_EQ(box.Top, 0);
    EXPECT_GT(box.Bottom, 0);
}

TEST_F(Annotations, SeveralLinesKeepTheirBreaksInTheNarrowestBox)
{
    TAnnotation oneLine;
    oneLine.stream() = rtf("Short");
    const TRect lineBox = drawnBox(oneLine).rect;

    TAnnotation lines;
    lines.stream() = rtf("Short\\par A much longer second line\\par Third");
    const TRect box = drawnBox(lines).rect;
    EXPECT_NEAR(box.Bottom - box.Top, 3 * (lineBox.Bottom - lineBox.Top), 2);
    const double spareTwips = (box.Right - box.Left) * kTwipsPerPixel
                              - textTwips(QStringLiteral("A much longer second line"));
    EXPECT_GE(spareTwips, 100 - kTwipsPerPixel);
    EXPECT_LE(spareTwips, 100 + 4 * kTwipsPerPixel);

    // A paragraph wider than the area drawn wraps there and keeps that many lines.
    TAnnotation wide;
    wide.stream() = rtf("one two three four five six seven eight nine ten eleven twelve");
    TRecordingCanvas narrow({0, 0, 150, 1000});
    const TRect wrapped = drawnBox(wide, oScreen, &narrow).rect;
    EXPECT_LE(wrapped.Right - wrapped.Left, 150 + 7);
    EXPECT_GT(wrapped.Bottom - wrapped.Top, 2 * (lineBox.Bottom - lineBox.Top));
}

TEST_F(Annotations, AnchoredAtTheIndividualFreeAtItsPositionLessTheOrigin)
{
    struct TCase
    {
        const char *what;
        int anchorToSymbol;
        float scale;
        TPoint expected; // device pixels
    };
    // Free at (200, 100) with the origin at (40, 20): unscaled (200 - 40 / scale, 100 - 20 /
    // scale). Anchored with deviations (0, -20) from the reference point (300, 150), which is at
    // the drawing scale: unscaled ((0 * scale + 300) / scale, (-20 * scale + 150) / scale).
    // Anchored counts from the anchor symbol alone, even with a zero deviation.
    for (const TCase &c : {TCase{"free", -1, 1.0f, {160, 80}},
                           TCase{"free", -1, 0.5f, {60, 30}},
                           TCase{"anchored", 3, 1.0f, {300, 130}},
                           TCase{"anchored", 3, 0.5f, {300, 140}}}) {
        fSettings.setScaling(c.scale);
        setDrawingOrigin(40, 20);
        TAnnotation annotation;
        annotation.stream() = rtf("Note");
        annotation.setPosition({200, 100});
        annotation.setAnchorToSymbol(c.anchorToSymbol);
        annotation.setAnchorXDev(0);
        annotation.setAnchorYDev(-20);
        annotation.setAnchorx0(300);
        annotation.setAnchory0(150);
        const TRect box = drawnBox(annotation).rect;
        EXPECT_EQ(box.Left, c.expected.X) << c.what << " at " << c.scale;
        EXPECT_EQ(box.Top, c.expected.Y) << c.what << " at " << c.scale;
    }
}

TEST_F(Annotations, OnlyTheScreenRecordsTheBoxAndTheOrigin)
{
    fSettings.setScaling(0.5f);
    setDrawingOrigin(40, 20);
    for (const eOutput output : {oScreen, oBitmap, oPrinter, oMetafile, oPrintPreview}) {
        for (const bool forPositioning : {true, false}) {
            TAnnotation annotation;
            annotation.stream() = rtf("Result");
            annotation.setPosition({200, 100});
            annotation.forPositioning = forPositioning;
            const TRect device = drawnBox(annotation, output).rect;
            if (output == oScreen && forPositioning) {
                // Unscaled: twice the device box.
                EXPECT_EQ(annotation.objectRect().Left, 2 * device.Left);
                EXPECT_EQ(annotation.objectRect().Top, 2 * device.Top);
                EXPECT_NEAR(annotation.objectRect().Right, 2 * device.Right, 1);
                EXPECT_NEAR(annotation.objectRect().Bottom, 2 * device.Bottom, 1);
                EXPECT_EQ(annotation.winLeft(), 40);
                EXPECT_EQ(annotation.winTop(), 20);
                // Where the device drew it, without the origin in force then.
                EXPECT_NEAR(annotation.calculatedPosition().Left, device.Left + 40, 1);
                EXPECT_NEAR(annotation.calculatedPosition().Top, device.Top + 20, 1);
            } else {
                EXPECT_EQ(annotation.objectRect(), TRect{}) << output << forPositioning;
                EXPECT_EQ(annotation.winLeft(), 0);
            }
        }
    }
}

TEST_F(Annotations, PaperPicturesAndCopiesHaveAWhiteBackground)
{
    struct TCase
    {
        eOutput output;
        TColor background;
    };
    for (const TCase &c : {TCase{oPrinter, clWhite},
                           TCase{oMetafile, clWhite},
                           TCase{oCopy, clWhite},
                           TCase{oPrintPreview, clWhite},
                           TCase{oBitmap, clWhite},
                           TCase{oScreen, kBackground},
                           TCase{oTrial, kBackground}}) {
        TAnnotation annotation;
        annotation.stream() = rtf("Carrier");
        TRecordingCanvas canvas;
        canvas.brush().Color = clBlue;
        const TCanvasRecord fill = drawnBox(annotation, c.output, &canvas);
        EXPECT_EQ(fill.brush.Color, c.background) << c.output;
        EXPECT_EQ(fill.brush.Style, bsSolid);
        EXPECT_EQ(canvas.brush().Color, clBlue) << "the brush is put back";
    }

    // On a picture: the background around the text, the text in black over it.
    for (const TCase &c : {TCase{oPrinter, clWhite}, TCase{oScreen, kBackground}}) {
        QImage image(300, 100, QImage::Format_RGB32);
        image.fill(Qt::gray);
        TAnnotation annotation;
        annotation.stream() = rtf("\\b Carrier");
        annotation.setPosition({10, 10});
        TPainterCanvas canvas(&image);
        annotation.Draw(canvas, c.output, false);
        TRecordingCanvas sameArea({0, 0, 300, 100});
        const TRect box = drawnBox(annotation, c.output, &sameArea).rect;
        EXPECT_EQ(canvas.pixel(box.Right - 2, box.Top + 1), c.background) << c.output;
        EXPECT_EQ(canvas.pixel(box.Right + 2, box.Top + 1), fromQColor(Qt::gray));
        int dark = 0;
        for (int x = box.Left; x < box.Right; ++x)
            for (int y = box.Top; y < box.Bottom; ++y)
                if ((canvas.pixel(x, y) & 0xFF) < 0x40)
                    ++dark;
        EXPECT_GT(dark, 20) << c.output;
    }
}

TEST_F(Annotations, TheSelectionRectangleIsRedAroundTheScaledBox)
{
    fSettings.setScaling(0.5f);
    for (const eSelectionStates state : {ssPrimary, ssSecondary}) {
        TAnnotation annotation;
        annotation.stream() = rtf("Note");
        annotation.setPosition({101, 51});
        annotation.setIsSelected(state);
        TRecordingCanvas canvas;
        canvas.pen().Color = clGreen;
        annotation.Draw(canvas, oScreen, false);
        const auto outlines = canvas.recordsOf(TCanvasOp::Polyline);
        ASSERT_EQ(outlines.size(), 1u) << state;
        const TRect o = annotation.objectRect();
        const int l = int(o.Left * 0.5) - 5;
        const int t = int(o.Top * 0.5) - 5;
        const int r = int(o.Right * 0.5) + 5;
        const int b = int(o.Bottom * 0.5) + 5;
        EXPECT_EQ(outlines[0].points,
                  (std::vector<TPoint>{{l, t}, {r, t}, {r, b}, {l, b}, {l, t}}));
        EXPECT_EQ(outlines[0].pen.Color, clRed);
        EXPECT_EQ(canvas.pen().Color, clGreen);

        // Not on paper.
        canvas.clearRecords();
        annotation.Draw(canvas, oPrinter, false);
        EXPECT_TRUE(canvas.recordsOf(TCanvasOp::Polyline).empty());
    }
}

TEST_F(Annotations, DoubleClickTakesSavesDeletesOrLeavesTheText)
{
    const QByteArray original = rtf("Original");
    struct TCase
    {
        int answer;
        bool readOnly;
        bool result;
        QByteArray stream;
    };
    for (const TCase &c : {TCase{1, false, true, QByteArray("{\\rtf1 Edited}", 14) + '\0'},
                           TCase{3, false, true, QByteArray()},
                           TCase{2, false, false, original},
                           TCase{0, false, false, original},
                           TCase{1, true, false, original},
                           TCase{3, true, false, original}}) {
        TFakeAnnotationEditor editor;
        editor.stream = "left over";
        editor.answer = c.answer;
        editor.answerStream = QByteArray("{\\rtf1 Edited}");
        TAnnotation annotation(&editor);
        annotation.stream() = original;
        EXPECT_EQ(annotation.performDblClick(c.readOnly), c.result) << c.answer << c.readOnly;
        EXPECT_EQ(annotation.stream(), c.stream) << c.answer << c.readOnly;
        EXPECT_EQ(editor.shown, 1);
        EXPECT_EQ(editor.shownStream, original);
        EXPECT_EQ(editor.shownReadOnly, c.readOnly);
        EXPECT_EQ(editor.name, QStringLiteral("\"Annotation 1\""));
        resetAnnotationCounter();
    }

    TAnnotation withoutEditor;
    withoutEditor.stream() = original;
    EXPECT_FALSE(withoutEditor.performDblClick(false));
    EXPECT_EQ(withoutEditor.stream(), original);
}

TEST_F(Annotations, AHostileDocumentDrawsWhatCanBeRead)
{
    QByteArray deep("{\\rtf1 Deep ");
    deep.append(QByteArray(5000, '{'));
    deep.append("lost");
    QByteArray huge("{\\rtf1 ");
    for (int i = 0; i < 20000; ++i)
        huge.append("word\\par ");
    huge.append('}');
    // One paragraph of 20,000 words, each a run of its own: drawn cut into pieces.
    QByteArray longParagraph("{\\rtf1 ");
    for (int i = 0; i < 10000; ++i)
        longParagraph.append("\\b bold\\b0  plain ");
    longParagraph.append('}');
    for (const QByteArray &stream :
         {QByteArray("{\\rtf1 Kept {\\pict 0102ffee} {\\object x} text"),
          QByteArray("{\\rtf1 \\fs99999999999 Big \\u-5 \\'zz \\bin9999 x"),
          deep,
          huge,
          longParagraph}) {
        QImage image(400, 400, QImage::Format_RGB32);
        image.fill(Qt::white);
        TAnnotation annotation;
        annotation.stream() = stream;
        annotation.setPosition({5, 5});
        TPainterCanvas canvas(&image);
        annotation.Draw(canvas, oScreen, false);
        EXPECT_GT(annotation.objectRect().Right, annotation.objectRect().Left)
            << stream.left(40).toStdString();
        int dark = 0;
        for (int x = 0; x < 400; ++x)
            for (int y = 0; y < 40; ++y)
                if ((canvas.pixel(x, y) & 0xFF) < 0x40)
                    ++dark;
        EXPECT_GT(dark, 10) << stream.left(40).toStdString();
    }
}

TEST_F(Annotations, RepeatedDrawingsGiveTheSameBox)
{
    TAnnotation first;
    first.stream() = rtf("Two\\par lines");
    const TRect before = drawnBox(first).rect;
    fSettings.setScaling(0.5f);
    const TRect halved = drawnBox(first).rect;
    fSettings.setScaling(1.0f);
    EXPECT_EQ(drawnBox(first).rect, before);
    EXPECT_NEAR(halved.Right, before.Right / 2, 1);

    TAnnotation fresh;
    fresh.stream() = first.stream();
    EXPECT_EQ(drawnBox(fresh).rect, before);

    // A changed document is laid out again.
    first.stream() = rtf("Two much longer\\par lines");
    EXPECT_GT(drawnBox(first).rect.Right, before.Right);
}

TEST_F(Annotations, TheTextIsDrawnAtTheScaleIntoAClippedArea)
{
    fSettings.setScaling(0.5f);
    QImage image(300, 150, QImage::Format_RGB32);
    image.fill(Qt::white);
    TAnnotation annotation;
    annotation.stream() = rtf("\\fs40 Affected");
    annotation.setPosition({200, 100});
    TPainterCanvas canvas(&image);
    canvas.setClipRect({90, 40, 200, 100});
    annotation.Draw(canvas, oBitmap, false);
    int dark = 0;
    int darkOutside = 0;
    for (int x = 0; x < 300; ++x)
        for (int y = 0; y < 150; ++y)
            if ((canvas.pixel(x, y) & 0xFF) < 0x40)
                ++(x >= 100 && y >= 50 && x < 200 && y < 100 ? dark : darkOutside);
    EXPECT_GT(dark, 20);
    EXPECT_EQ(darkOutside, 0);
}

TEST_F(Annotations, AKeptLayoutDrawsAsAFreshOneOnANewPicture)
{
    const auto picture = [](TAnnotation &annotation) {
        QImage image(300, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        TPainterCanvas canvas(&image);
        annotation.Draw(canvas, oScreen, false);
        return image;
    };
    TAnnotation kept;
    kept.stream() = rtf("{\\b Affected} since 2019\\par \\qc Proband");
    kept.setPosition({20, 10});
    const QImage first = picture(kept);
    // The picture it was laid out on is gone; the kept layout draws the same.
    EXPECT_EQ(picture(kept), first);
    TAnnotation fresh;
    fresh.stream() = kept.stream();
    fresh.setPosition({20, 10});
    EXPECT_EQ(picture(fresh), first);
}

TEST_F(Annotations, AKeptLayoutIsMadeAgainForAChangedTextScaleAreaOrResolution)
{
    struct TDrawing
    {
        QByteArray stream;
        float scale = 1.0f;
        int width = 500; // the picture's, and so the area drawn
        int dpi = kDpi;
    };
    const auto picture = [this](TAnnotation &annotation, const TDrawing &d) {
        fSettings.setScaling(d.scale);
        QImage image(d.width, 160, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(d.dpi / 0.0254));
        image.setDotsPerMeterY(qRound(d.dpi / 0.0254));
        image.fill(Qt::white);
        TPainterCanvas canvas(&image);
        annotation.Draw(canvas, oScreen, false);
        return image;
    };
    const TDrawing first{
        rtf("{\\b Affected} since 2019, seen with both parents\\par \\qc Proband")};
    struct TCase
    {
        const char *what;
        TDrawing next;
    };
    // The same length of text with other letters; half the scale; an area narrower than the
    // first line, which wraps; twice the resolution.
    for (const TCase &c :
         {TCase{"text",
                {rtf("{\\b Affected} since 2020, seen with both parents\\par \\qc Proband")}},
          TCase{"scale", {first.stream, 0.5f}},
          TCase{"area", {first.stream, 1.0f, 150}},
          TCase{"resolution", {first.stream, 1.0f, 500, 2 * kDpi}}}) {
        TAnnotation kept;
        kept.stream() = first.stream;
        kept.setPosition({10, 10});
        const QImage before = picture(kept, first);
        kept.stream() = c.next.stream;
        const QImage after = picture(kept, c.next);
        EXPECT_NE(after, before) << c.what;

        TAnnotation fresh;
        fresh.stream() = c.next.stream;
        fresh.setPosition({10, 10});
        EXPECT_EQ(after, picture(fresh, c.next)) << c.what;
        EXPECT_EQ(kept.objectRect(), fresh.objectRect()) << c.what;
    }
}

// A picture of the drawing, as large as the measure of the drawing found it, lays the text out in
// the room the window showed it in, or else in the room the first measure gave it: a larger
// picture does not let its lines run longer than the box the measure holds.
TEST_F(Annotations, APictureLaysTheTextOutInTheRoomItWasShownOrFirstMeasuredIn)
{
    const QByteArray stream = rtf("Affected since 2019, seen in clinic with both parents");
    for (const eOutput first : {oScreen, oTrial}) {
        SCOPED_TRACE(first == oScreen ? "shown" : "measured");
        TAnnotation annotation;
        annotation.stream() = stream;
        TRecordingCanvas narrow({0, 0, 150, 2000});
        const TRect placed = drawnBox(annotation, first, &narrow).rect;
        ASSERT_LT(placed.Right, 160) << "the line wraps in the narrow room";
        // A later measure in more room keeps the room too.
        TRecordingCanvas wide;
        EXPECT_EQ(drawnBox(annotation, oTrial, &wide).rect, placed);
        for (const eOutput picture : {oBitmap, oMetafile, oCopy})
            EXPECT_EQ(drawnBox(annotation, picture, &wide).rect, placed) << int(picture);
    }
    // Never shown nor measured, a picture takes its own area as the room.
    TAnnotation fresh;
    fresh.stream() = stream;
    TRecordingCanvas wide;
    EXPECT_GT(drawnBox(fresh, oBitmap, &wide).rect.Right, 200);
}

// A document too long to fit keeps the text its layout shaped when it is drawn on a bitmap,
// where every line gets drawn; on screen it shapes only the lines in view, as it draws them.
// Both draw the same pixels, also when the bitmap is drawn in bands that share the layout.
TEST_F(Annotations, ALongDocumentDrawnInBandsOnABitmapDrawsAsOnScreen)
{
    QByteArray body;
    static constexpr const char *kTurns[] = {
        "\\b ", "\\b0\\i ", "\\i0\\ul ", "\\ulnone ", "\\par "};
    for (int n = 0; body.size() < 50000; ++n)
        body += QByteArray(kTurns[n % 5]) + "Word" + QByteArray::number(n % 97) + ' ';
    const QByteArray stream = rtf(body.constData());
    constexpr int kWidth = 600;
    constexpr int kHeight = 2400;
    constexpr int kBandRows = 136;

    // A bitmap is white under the box, as paper is: the window here too.
    fSettings.setBkColour(clWhite);
    TAnnotation onScreen;
    onScreen.stream() = stream;
    onScreen.setPosition({5, 5});
    QImage screen(kWidth, kHeight, QImage::Format_RGB32);
    screen.fill(Qt::white);
    {
        TPainterCanvas canvas(&screen);
        onScreen.Draw(canvas, oScreen, false);
    }
    ASSERT_GT(onScreen.objectRect().Bottom, kHeight) << "the text runs past the picture";

    TAnnotation inBands;
    inBands.stream() = stream;
    inBands.setPosition({5, 5});
    QImage banded(kWidth, kHeight, QImage::Format_RGB32);
    for (int top = 0; top < kHeight; top += kBandRows) {
        QImage band(kWidth, kBandRows, QImage::Format_RGB32);
        band.fill(Qt::white);
        {
            TPainterCanvas canvas(&band);
            canvas.painter()->translate(0, -top);
            inBands.Draw(canvas, oBitmap, false);
        }
        QPainter copy(&banded);
        copy.drawImage(0, top, band);
    }
    EXPECT_TRUE(banded == screen);
}

// A measure for a picture cut at a row lays a text too long to fit out only down to that row: the
// box it measures reaches past the row, and no further than the whole text's, which every measure
// of the whole and the screen take. The cut picture drawn after it is, pixel for pixel, the one
// drawn after a measure of the whole text.
TEST_F(Annotations, AMeasureForACutPictureLaysALongTextOutDownToTheCut)
{
    QByteArray body;
    for (int n = 0; body.size() < 60000; ++n)
        body += "Seen in clinic " + QByteArray::number(n) + (n % 7 == 6 ? "\\par " : " ");
    const QByteArray stream = rtf(body.constData());
    constexpr int kWidth = 500;
    const auto measured = [](TAnnotation &annotation, std::optional<int> lowestWanted) {
        QImage device(16, 16, QImage::Format_RGB32);
        TPainterCanvas measuring(&device);
        TBoundsCanvas bounds(measuring);
        bounds.setClipRect({0, 0, kWidth, 16});
        if (lowestWanted)
            bounds.setLowestWanted(*lowestWanted);
        annotation.Draw(bounds, oTrial, false);
        return bounds.bounds();
    };
    const auto cutPicture = [](TAnnotation &annotation, int rows) {
        QImage image(kWidth, rows, QImage::Format_RGB32);
        image.fill(Qt::white);
        TPainterCanvas canvas(&image);
        annotation.Draw(canvas, oBitmap, false);
        return image;
    };
    const auto placed = [&stream] {
        auto annotation = std::make_unique<TAnnotation>();
        annotation->stream() = stream;
        annotation->setPosition({5, 40});
        return annotation;
    };
    const auto whole = placed();
    const TRect wholeBox = measured(*whole, std::nullopt);
    ASSERT_GT(wholeBox.Bottom, 4000) << "the text runs far past the cuts";

    struct TCase
    {
        const char *what;
        int cut;
        bool laidOutWhole;
    };
    for (const TCase &c : {TCase{"in the text", 900, false},
                           TCase{"above the text", 20, false},
                           TCase{"below the text", wholeBox.Bottom + 50, true}}) {
        SCOPED_TRACE(c.what);
        const auto cut = placed();
        const TRect box = measured(*cut, c.cut);
        EXPECT_EQ(box.Top, wholeBox.Top);
        EXPECT_EQ(box.Right, wholeBox.Right);
        EXPECT_GE(box.Bottom, std::min(c.cut, wholeBox.Bottom));
        if (c.laidOutWhole)
            EXPECT_EQ(box.Bottom, wholeBox.Bottom);
        else
            EXPECT_LT(box.Bottom, wholeBox.Bottom / 2);
        // Measured again down to the same row, it stays so.
        EXPECT_EQ(measured(*cut, c.cut), box);

        const int rows = std::min(c.cut, wholeBox.Bottom + 50);
        const auto fresh = placed();
        measured(*fresh, std::nullopt);
        EXPECT_TRUE(cutPicture(*cut, rows) == cutPicture(*fresh, rows));

        // The whole text's box, for a measure of the whole and for the window.
        EXPECT_EQ(measured(*cut, std::nullopt), wholeBox);
        const auto shown = placed();
        measured(*shown, c.cut);
        QImage screen(kWidth, 300, QImage::Format_RGB32);
        for (TAnnotation *annotation : {shown.get(), fresh.get()}) {
            TPainterCanvas canvas(&screen);
            annotation->Draw(canvas, oScreen, false);
        }
        EXPECT_EQ(shown->objectRect(), fresh->objectRect());
    }
}

} // namespace
