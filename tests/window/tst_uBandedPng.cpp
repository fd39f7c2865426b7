#include "TFamilyGenerator.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uCanvas.h"
#include "model/uAnnotations.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "window/uPedigreeObject.h"
#include "window/uStructureUtils.h"
#include "window/uStructuredPedigree.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

namespace {

// A note in rich text, two lines, so it spans more than one band of eight rows.
const QByteArray kNote = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Calibri;}}\\pard\\b\\f0\\fs24 "
                         "Seen in clinic\\par\\b0 Letter sent\\par}";

/**
 * The bitmap drawing of generated families: names and comments under the symbols, partners,
 * sibships, twins, first cousins who marry, diseases in colours and hatchings with their key, a
 * proband and a consultand with her letter, a free note and one anchored to an individual,
 * and the generations' numerals.
 */
class BandedPng : public ::testing::Test
{
protected:
    BandedPng()
    {
        fSettings.setShowFirstName(true);
        fSettings.setShowLastName(true);
        fSettings.setShowComment(true);
        fSettings.setConsultandC(true);
        fSettings.setShowRomanNumeralsOnPrintout(true);
        setDrawingOrigin(0, 0);
    }
    ~BandedPng() override
    {
        fStructure.reset();
        fObject.FreeObjects();
    }

    /** The family of the seed, laid out afresh, in place of any before. */
    void build(std::uint32_t seed)
    {
        fStructure.reset();
        fObject.FreeObjects();
        fRels->clear();
        fKey.emplace();
        // Colours and hatchings of three diseases, and their key.
        TManifestations &key = Manifestations();
        key.addManifestation(QStringLiteral("Breast cancer"), 0x3030E0, 1, 501, QString());
        key.addManifestation(QStringLiteral("Bowel cancer"), 0x30A030, 9, 502, QString());
        key.addManifestation(QStringLiteral("Melanoma"), 0x800080, 3, 503, QString());
        key.setStoredPosition(80, 40);
        TPedigree &pedigree = fObject.Pedigree();
        TFamilyPlan plan;
        plan.seed = seed;
        plan.cousinMarriagesInAll = 2;
        plan.identicalTwinPairs = 3;
        const TMemoryFamily family = TFamilyGenerator::generate(plan);
        for (int i = 0; i < family.individualCount(); ++i) {
            const TMemoryFamily::TPerson &person = family.person(i);
            TSymbol *symbol = pedigree.addSymbol();
            symbol->setSex(person.male ? male : female);
            symbol->setFirstName(QStringLiteral("Person%1").arg(i));
            symbol->setLastName(QStringLiteral("Family%1").arg(i % 5));
            if (i % 3 == 0)
                symbol->setComment({QStringLiteral("Note on %1").arg(i)});
            symbol->setMumID(person.mother);
            symbol->setDadID(person.father);
            int index = -1;
            bool changed = false;
            for (int m = 0; m < i % 4 && i % 5 == 0; ++m)
                symbol->addManifestation(m, 0, 0, 0, 0, index, changed, -1);
            if (person.twin >= 0) {
                symbol->setTwinID(person.twin);
                symbol->setPregnancyType(person.identicalTwin ? Identical_Twin : Dizygous_Twin);
                symbol->setPregnancyNum(1 + std::min(i, person.twin));
            }
        }
        for (const TMemoryFamily::TPartnership &couple : family.partnerships()) {
            auto partnership = std::make_unique<TRelationship>();
            partnership->setMum(pedigree.getSymbol(couple.mother));
            partnership->setDad(pedigree.getSymbol(couple.father));
            // Descendants marry only spouses from outside or their first cousins.
            partnership->setConsanguineous(couple.consanguineous
                                           || (couple.mother >= 0 && couple.father >= 0
                                               && family.person(couple.mother).mother >= 0
                                               && family.person(couple.father).mother >= 0));
            for (int i = 0; i < family.individualCount(); ++i)
                if (family.person(i).mother == couple.mother
                    && family.person(i).father == couple.father)
                    partnership->addChild(pedigree.getSymbol(i));
            pedigree.addRelationship(std::move(partnership));
        }
        bool useGraph = false;
        fStructure = TStructuredPedigree::Create(pedigree, false, useGraph, false);

        const int last = pedigree.numSymbols() - 1;
        pedigree.getSymbol(last)->setProbandStatus(proband);
        pedigree.addProband(pedigree.getSymbol(last));
        for (int i = last - 1; i >= 0; --i)
            if (pedigree.getSymbol(i)->sex() == female) {
                pedigree.getSymbol(i)->setProbandStatus(consultand);
                pedigree.addProband(pedigree.getSymbol(i));
                break;
            }

        auto free = std::make_unique<TAnnotation>();
        free->stream() = kNote;
        free->setPX(60);
        free->setPY(45);
        free->copyPosition();
        pedigree.addAnnotation(std::move(free));
        auto anchored = std::make_unique<TAnnotation>();
        anchored->stream() = kNote;
        anchored->setAnchorToSymbol(last / 2);
        anchored->setAnchorXDev(20);
        anchored->setAnchorYDev(-30);
        pedigree.addAnnotation(std::move(anchored));
    }

    QImage whole()
    {
        QImage probe(1, 1, QImage::Format_RGB32);
        TPainterCanvas measure(&probe);
        QImage bitmap;
        fObject.copyToBitmap(bitmap, measure);
        return bitmap;
    }

    bool writeBanded(const QString &file, QString &error, int bandRows)
    {
        QImage probe(1, 1, QImage::Format_RGB32);
        TPainterCanvas measure(&probe);
        return fObject.copyToPngFile(file, measure, error, bandRows);
    }

    TFreshInstance<TIndRelsList> fRels;
    /** The disease key of the family built last. */
    std::optional<TFreshInstance<TManifestations>> fKey;
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TPedigreeObject fObject;
    std::unique_ptr<TStructuredPedigree> fStructure;
    QTemporaryDir fFolder;
};

// The first row where two images differ, or -1.
int firstDifferingRow(const QImage &a, const QImage &b)
{
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), std::size_t(a.width()) * 4) != 0)
            return y;
    return -1;
}

using TFigures = std::function<void(TCanvas &)>;

// The drawing made on one white image of the whole size.
QImage drawnWhole(int width, int height, const TFigures &draw)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    TPainterCanvas canvas(&image);
    draw(canvas);
    return image;
}

// Whether the band writer, with bands of `rows` rows, writes a file showing exactly `expected`.
void expectWrittenAsDrawn(const QString &file,
                          const QImage &expected,
                          const TFigures &draw,
                          int rows)
{
    QString error;
    ASSERT_TRUE(bandedpng::writePng(
        file,
        expected.width(),
        expected.height(),
        [&](TCanvas &canvas, const std::function<void(bandedpng::TPainting)> &) { draw(canvas); },
        error,
        rows))
        << error.toStdString();
    QImageReader reader(file, "PNG");
    reader.setAllocationLimit(0);
    const QImage written = reader.read().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_EQ(firstDifferingRow(written, expected), -1);
}

} // namespace

TEST_F(BandedPng, TheFileShowsExactlyTheWholeBitmap)
{
    for (const std::uint32_t seed : {150u, 7u}) {
        SCOPED_TRACE(seed);
        // Each drawing is the first of a family just laid out, as an export's is.
        build(seed);
        const QImage expected = whole();
        // Symbols, lines, texts and the notes' letters: a drawing worth comparing.
        int black = 0;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                black += expected.pixel(x, y) == qRgb(0, 0, 0);
        ASSERT_GT(black, 10000);
        // Bands that split symbols, texts and notes in every way, down to the fewest rows.
        for (const int rows : {64, 32, 8}) {
            SCOPED_TRACE(rows);
            build(seed);
            const QString file = fFolder.filePath(QStringLiteral("family%1.png").arg(rows));
            QString error;
            ASSERT_TRUE(writeBanded(file, error, rows)) << error.toStdString();
            QImage written(file, "PNG");
            ASSERT_EQ(written.size(), expected.size());
            written = written.convertToFormat(QImage::Format_RGB32);
            EXPECT_EQ(firstDifferingRow(written, expected), -1);
        }
    }
}

TEST_F(BandedPng, AFileThatCannotBeMadeIsToldAsTheImageWriterTellsItAndNothingIsLeft)
{
    build(150);
    const QString file = fFolder.filePath(QStringLiteral("missing/family.png"));
    QImageWriter writer(file, "PNG");
    ASSERT_FALSE(writer.write(QImage(4, 4, QImage::Format_RGB32)));
    QString error;
    EXPECT_FALSE(writeBanded(file, error, 64));
    EXPECT_EQ(error, file + QStringLiteral(": ") + writer.errorString());
    EXPECT_TRUE(QDir(fFolder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(BandedPng, AFileWrittenAgainIsReplacedWhole)
{
    build(150);
    const QString file = fFolder.filePath(QStringLiteral("family.png"));
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(10'000'000, 'x'));
    }
    QString error;
    ASSERT_TRUE(writeBanded(file, error, 64)) << error.toStdString();
    EXPECT_LT(QFile(file).size(), 10'000'000);
    EXPECT_EQ(QImage(file, "PNG").size(), whole().size());
    // Only the file itself: no temporary one stays beside it.
    EXPECT_EQ(QDir(fFolder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("family.png")});
}

TEST_F(BandedPng, AnEmptyFamilyGivesTheSameBlankPicture)
{
    const QImage expected = whole();
    const QString file = fFolder.filePath(QStringLiteral("empty.png"));
    QString error;
    ASSERT_TRUE(writeBanded(file, error, 32)) << error.toStdString();
    const QImage written = QImage(file, "PNG").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_EQ(firstDifferingRow(written, expected), -1);
}

// Every figure the canvas draws, in every pen and brush, as the band writer plays it back.
TEST(BandedPngFigures, EveryFigureComesOutAsOnOneImage)
{
    installFontSubstitutions();
    const int width = 700;
    const int height = 300;
    QImage tile(8, 8, QImage::Format_RGB32);
    tile.fill(Qt::white);
    for (int i = 0; i < 8; ++i)
        tile.setPixel(i, (i * 3) % 8, qRgb(200, 0, 0));
    // Thin broken lines make the drawing one band; wide ones are drawn solid.
    const auto draw = [&tile](TCanvas &c, bool thinBroken) {
        const TBrushStyle brushes[] = {bsSolid, bsClear, bsHorizontal, bsFDiagonal, bsDiagCross};
        const TPenStyle pens[] = {psSolid, psDash, psDot, psDashDot};
        for (int i = 0; i < 5; ++i) {
            const int x = 20 + i * 130;
            const int width = 1 + 3 * (i % 3);
            const TPenStyle style = width == 1 && !thinBroken ? psSolid : pens[i % 4];
            c.pen() = TPen{TColor(0x000080 * (i % 2)), width, style, pmCopy};
            c.brush() = TBrush{TColor(0x40A040 + i), brushes[i], {}};
            c.rectangle(x, 13, x + 50, 61);
            c.ellipse(x + 60, 9, x + 110, 67);
            c.pie(x, 75, x + 50, 123, x + 50, 99, x + 25, 75);
            c.arc(x + 60, 75, x + 110, 123, x + 60, 99, x + 110, 80);
            c.polygon({{x, 135}, {x + 40, 170}, {x + 5, 190}, {x + 50, 140}});
            c.polyline({{x + 60, 140}, {x + 110, 190}, {x + 70, 190}});
            c.setTextAlign(i % 2 ? (taCenter | taBottom) : (taLeft | taBaseline));
            c.setBkMode(i % 2 ? bkOpaque : bkTransparent);
            c.font().Color = TColor(0x0000C0 * (i % 2));
            c.textOut(x + 40, 215, QStringLiteral("Ågnes Øster %1").arg(i));
        }
        c.brush() = TBrush{clWhite, bsSolid, tile};
        c.fillRect({20, 230, 200, 270});
        c.stretchDraw({220, 230, 260, 290}, tile);
        // A turned text and a line that erases itself where it crosses twice.
        c.font().Orientation = 900;
        c.textOut(300, 290, QStringLiteral("Turned"));
        c.font().Orientation = 0;
        c.pen() = TPen{clBlack, 1, psSolid, pmXor};
        c.moveTo(320, 5);
        c.lineTo(690, 295);
        c.moveTo(330, 5);
        c.lineTo(690, 290);
        // Drawn only inside the clip.
        c.setClipRect({400, 200, 520, 260});
        c.pen() = TPen{clRed, 5, psSolid, pmCopy};
        c.brush() = TBrush{clYellow, bsSolid, {}};
        c.ellipse(380, 180, 560, 300);
        c.resetClipRect();
        // What was drawn so far decides a colour, as the consultand's letter does.
        c.brush() = TBrush{c.pixel(45, 37) == clWhite ? clBlue : clGreen, bsSolid, {}};
        c.fillRect({600, 230, 690, 290});
    };

    struct TCase
    {
        bool thinBroken;
        std::initializer_list<int> rows;
    };
    for (const TCase &c : {TCase{false, {8, 16, 64}}, TCase{true, {16}}}) {
        const TFigures figures = [&](TCanvas &canvas) { draw(canvas, c.thinBroken); };
        const QImage expected = drawnWhole(width, height, figures);
        QTemporaryDir folder;
        for (const int rows : c.rows) {
            SCOPED_TRACE(testing::Message() << "broken " << c.thinBroken << ", rows " << rows);
            expectWrittenAsDrawn(
                folder.filePath(QStringLiteral("figures.png")), expected, figures, rows);
        }
    }
}

// Figures drawn again and again in the same pen, brush and shape, as hops and symbols are, at
// places that are and are not 8 pixels apart, far along a wide picture and across the band cuts:
// each comes out as drawing it there would.
TEST(BandedPngFigures, FiguresDrawnAgainElsewhereComeOutAsDrawnThere)
{
    installFontSubstitutions();
    const int width = 40'000;
    const int height = 180;
    const auto draw = [](TCanvas &c) {
        const TBrushStyle brushes[] = {bsSolid, bsClear, bsHorizontal, bsFDiagonal, bsDiagCross};
        const TPenStyle pens[] = {psSolid, psDash, psDot, psSolid, psDashDot};
        const int places[][2] = {{10, 6},
                                 {93, 11},
                                 {213, 30},
                                 {501, 77},
                                 {1203, 3},
                                 {9811, 54},
                                 {33'333, 25},
                                 {39'700, 101}};
        for (const auto &[x, y] : places)
            for (int i = 0; i < 5; ++i) {
                const int left = x + i * 55;
                const int width = i % 2 ? 1 : 3;
                c.pen() =
                    TPen{i == 3 ? clNone : TColor(0x000080 * (i % 2)), width, pens[i], pmCopy};
                c.brush() = TBrush{TColor(0x40A040 + i), brushes[i], {}};
                c.setBkMode(i % 2 ? bkOpaque : bkTransparent);
                c.rectangle(left, y, left + 21, y + 17);
                c.ellipse(left + 25, y, left + 50, y + 23);
                c.pie(left, y + 25, left + 24, y + 49, left + 24, y + 37, left + 12, y + 25);
                const int b = 5;
                const int hop = left + 30;
                c.moveTo(left + 20, y + 40);
                c.lineTo(hop - b, y + 40);
                c.arc(hop - b, y + 40 - b, hop + b, y + 40 + b, hop + b, y + 40, hop - b, y + 40);
                c.moveTo(hop + b, y + 40);
                c.lineTo(left + 50, y + 40);
                c.moveTo(left + 3, y + 52);
                c.lineTo(left + 45, y + 70);
                c.fillRect({left + 40, y + 55, left + 52, y + 68});
            }
    };
    const QImage expected = drawnWhole(width, height, draw);
    QTemporaryDir folder;
    for (const int rows : {8, 32}) {
        SCOPED_TRACE(rows);
        expectWrittenAsDrawn(folder.filePath(QStringLiteral("again.png")), expected, draw, rows);
    }
}

// Bands painted one by one, a few together, or all at once: the same pixels and the same file.
TEST(BandedPngFigures, BandsPaintedTogetherWriteTheSameFile)
{
    installFontSubstitutions();
    const int width = 300;
    const int height = 400;
    // Texts, frames and level lines that the band cuts pass through, and a note's lines that
    // every cut passes through.
    const auto draw = [](TCanvas &c) {
        for (int y = 4; y < height - 20; y += 13) {
            c.pen() = TPen{TColor(0x000080 * (y % 2)), 1 + y % 3, psSolid, pmCopy};
            c.brush() = TBrush{TColor(0x40A040 + y), y % 2 ? bsSolid : bsClear, {}};
            c.rectangle(10 + y % 17, y, 60 + y % 17, y + 17);
            c.moveTo(70, y + 5);
            c.lineTo(140, y + 5);
            c.setTextAlign(y % 2 ? (taCenter | taBottom) : (taLeft | taBaseline));
            c.textOut(150 + y % 23, y + 9, QStringLiteral("Ågnes %1").arg(y));
        }
    };
    const auto note = [](TCanvas &c) {
        c.font() = TFont{};
        c.setTextAlign(taLeft | taTop);
        c.setBkMode(bkTransparent);
        for (int y = 3; y < height; y += 11)
            c.textOut(230 + y % 7, y, QStringLiteral("Note %1").arg(y));
    };
    for (const bool withNote : {false, true}) {
        QImage expected(width, height, QImage::Format_RGB32);
        expected.fill(Qt::white);
        {
            TPainterCanvas canvas(&expected);
            draw(canvas);
            if (withNote)
                note(canvas);
        }
        QTemporaryDir folder;
        std::optional<QByteArray> first;
        for (const long long painted : {0LL, 40LL * width, bandedpng::kPaintedPixels}) {
            SCOPED_TRACE(testing::Message() << "note " << withNote << ", painted " << painted);
            const QString file = folder.filePath(QStringLiteral("figures.png"));
            QString error;
            ASSERT_TRUE(bandedpng::writePng(
                file,
                width,
                height,
                [&](TCanvas &canvas, const std::function<void(bandedpng::TPainting)> &later) {
                    draw(canvas);
                    if (withNote)
                        later(note);
                },
                error,
                8,
                painted))
                << error.toStdString();
            const QImage written = QImage(file, "PNG").convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(written.size(), expected.size());
            EXPECT_EQ(firstDifferingRow(written, expected), -1);
            QFile bytes(file);
            ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
            if (!first)
                first = bytes.readAll();
            else
                EXPECT_EQ(bytes.readAll(), *first);
        }
    }
}

// Texts in every style and from tiny to large, each alignment, placed so that the cuts of bands
// of 8 rows pass through their letters, their lines under and through them and their opaque
// ground: every pixel of them is written, however closely the writer bounds a text.
TEST(BandedPngFigures, TextsInEveryStyleAndSizeKeepAllTheirPixels)
{
    installFontSubstitutions();
    const int width = 900;
    const int height = 260;
    const auto draw = [](TCanvas &c) {
        const TFontStyles styles[] = {
            0, fsUnderline, fsStrikeOut, fsItalic, fsBold | fsItalic | fsUnderline};
        const unsigned aligns[] = {taLeft | taTop, taCenter | taBaseline, taRight | taBottom};
        int x = 10;
        int y = 12;
        for (int size = 5; size <= 29; size += 3)
            for (int s = 0; s < 5; ++s) {
                c.font() = TFont{};
                c.font().Height = -size;
                c.font().Style = styles[s];
                c.font().Color = TColor(0x200000 * s + size);
                c.setTextAlign(aligns[(size + s) % 3]);
                c.setBkMode(s % 2 ? bkOpaque : bkTransparent);
                c.brush() = TBrush{TColor(0xE0F0E0 - size), bsSolid, {}};
                const QString text = QStringLiteral("ÅgjÉ|y%1").arg(size);
                c.textOut(x, y, text);
                x += c.textWidth(text) + 14;
                if (x > 780) {
                    x = 10 + size % 7;
                    y += size + 3 + (y % 8 == 0 ? 1 : 0);
                }
            }
    };
    const QImage expected = drawnWhole(width, height, draw);
    QTemporaryDir folder;
    for (const int rows : {8, 16}) {
        SCOPED_TRACE(rows);
        expectWrittenAsDrawn(folder.filePath(QStringLiteral("texts.png")), expected, draw, rows);
    }
}
