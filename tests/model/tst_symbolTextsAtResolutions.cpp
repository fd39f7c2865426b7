#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uCanvas.h"
#include "foundation/uClock.h"
#include "foundation/uRezuzDate.h"
#include "foundation/uScopedInstance.h"
#include "model/uDrawingStrings.h"
#include "model/uFillPatterns.h"
#include "model/uGeneticMarkerBox.h"
#include "model/uPedigree.h"
#include "model/uPedigreeBox.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "model/uTestResults.h"

#include <QDate>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// The lines of text under a symbol drawn on a canvas of another resolution than the one the
// settings' text font was made at: the canvas writes the font's points in its own pixels, and
// each line must stand below the one before it.

namespace {

std::unique_ptr<TRezuzDate> date(int year, int month, int day)
{
    auto d = std::make_unique<TRezuzDate>();
    d->setAsDateTime(QDate(year, month, day));
    return d;
}

/** A canvas on an image of that many pixels an inch, as a window, a picture or a page is. */
struct TImageCanvas
{
    explicit TImageCanvas(int pixelsPerInch)
        : image(400, 300, QImage::Format_RGB32)
    {
        image.setDotsPerMeterX(int(std::lround(pixelsPerInch / 0.0254)));
        image.setDotsPerMeterY(int(std::lround(pixelsPerInch / 0.0254)));
        image.fill(Qt::white);
        canvas.emplace(&image);
    }
    QImage image;
    std::optional<TPainterCanvas> canvas;
};

/**
 * Parents far apart and their daughter below, at the program's own text font (made at the
 * screen's resolution); the mother shows her names, her dates, her age, a test result with its
 * description and a comment of two lines.
 */
class SymbolTextsAtResolutions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fSettings.setScaling(1.0f);
        fSettings.setSeparationUnits(100);
        fSettings.setShowGeneticMarkers(false);
        fSettings.setShowFirstName(true);
        fSettings.setShowLastName(true);
        fSettings.setShowDOB(true);
        fSettings.setShowDOD(true);
        fSettings.setShowAge(true);
        fSettings.setShowAgeUpR(false);
        fSettings.setShowTestResults(true);
        fSettings.setShowComment(true);
        fSettings.setCommentTopLeft(false);

        TSymbol *mother = add(female, 10, 10, -1, -1);
        mother->setFirstName(QStringLiteral("Margaret"));
        mother->setLastName(QStringLiteral("Hollingsworth"));
        mother->setIndState(Deceased);
        mother->setDOB(date(1931, 3, 12));
        mother->setDOD(date(1999, 11, 2));
        mother->setAgeStr(QStringLiteral("68"));
        auto test = std::make_unique<TTestResult>();
        test->ttResultOutput = QStringLiteral("BRCA1: +ve");
        test->ttAddDescription = true;
        test->ttDetail = QStringLiteral("c.68_69del");
        mother->testResults().push_back(std::move(test));
        mother->setComment({QStringLiteral("Seen in clinic"), QStringLiteral("with her sister")});
        TSymbol *father = add(male, 210, 10, -1, -1);
        father->setFirstName(QStringLiteral("Arthur"));
        father->setLastName(QStringLiteral("Hollingsworth"));
        father->setDOB(date(1929, 7, 1));
        TSymbol *daughter = add(female, 110, 60, 0, 1);
        daughter->setFirstName(QStringLiteral("Ruth"));
        daughter->setDOB(date(1960, 1, 5));
        auto couple = std::make_unique<TRelationship>();
        couple->setMum(mother);
        couple->setDad(father);
        couple->addChild(daughter);
        fPedigree.addRelationship(std::move(couple));
    }
    void TearDown() override { fPedigree.FreeObjects(); }

    TSymbol *add(eSexes sex, int col, int row, int mum, int dad)
    {
        auto symbol = std::make_unique<TSymbol>();
        symbol->setSex(sex);
        symbol->setMumID(mum);
        symbol->setDadID(dad);
        symbol->setCol(col);
        symbol->setRow(row);
        return fPedigree.addSymbol(std::move(symbol));
    }

    /** The boxes of each symbol's texts as the drawing measured them, in the order written. */
    std::map<int, std::vector<const TDrawingString *>> textsBySymbol() const
    {
        std::map<int, std::vector<const TDrawingString *>> bySymbol;
        for (const auto &text : fPedigree.drawingStrings())
            bySymbol[text->symbolID()].push_back(text.get());
        return bySymbol;
    }

    TFixedClock fClock{QDate(2020, 6, 15)};
    TDateFormatGuard fDateFormat{QStringLiteral("DD/MM/YYYY"), QLatin1Char('/')};
    TFreshInstance<TFillPatterns> fPatterns;
    TFreshInstance<TCrossingsList> fCrossings;
    TFreshInstance<TGeneticMarkerBox> fMarkerBox;
    TFreshInstance<TPedigreeBox> fBox;
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TPedigree fPedigree;
};

} // namespace

// At the screen's resolution, on a screen or picture of more pixels an inch and on a printer's
// page, the texts of one symbol stand in the order written, each wholly below the one before:
// none runs into another however many pixels the canvas writes the font's points in.
TEST_F(SymbolTextsAtResolutions, NoTextOfASymbolRunsIntoTheNext)
{
    const int fontResolution = fSettings.textFont().PixelsPerInch;
    for (const int pixelsPerInch : {fontResolution, 120, 144, 254, 300, 600}) {
        SCOPED_TRACE(pixelsPerInch);
        TImageCanvas page(pixelsPerInch);
        bool overlaps = false;
        fPedigree.draw(*page.canvas, false, oBitmap, 0, overlaps);

        const auto bySymbol = textsBySymbol();
        ASSERT_EQ(bySymbol.size(), 3u);
        // Names, age, dates, the result and its description, the comment's two lines: a
        // result wider than the symbol's column is broken into more.
        ASSERT_GE(bySymbol.at(0).size(), 8u);
        for (const auto &[symbol, texts] : bySymbol)
            for (std::size_t i = 1; i < texts.size(); ++i) {
                const TRect above = texts[i - 1]->calculatedPosition();
                const TRect below = texts[i]->calculatedPosition();
                EXPECT_GE(below.Top, above.Bottom)
                    << "symbol " << symbol << ": \"" << texts[i]->str().toStdString()
                    << "\" runs into \"" << texts[i - 1]->str().toStdString() << '"';
            }
    }
}
