// The drawing fixtures hold what their descriptions promise, and each draws without failing.
#include "TDrawingFixtures.h"
#include "TRecordingCanvas.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "model/uAnnotations.h"
#include "model/uGeneticMarkers.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uRtfReader.h"
#include "model/uSymbolTypes.h"
#include "model/uSymbols.h"

#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// Each test starts from an empty pedigree with user symbols, a crossings list and settings that
// belong to the test alone. Members are built in the order declared and destroyed in reverse, so
// the settings exist before they are put in place and the pedigree goes before any of them. A
// member added here should keep that order.
class DrawingFixtures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        applyDrawingFixtureSettings(fSettings);
        setDrawingOrigin(0, 0);
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so the pedigree lets go of its
        // objects while the test's settings and lists still stand.
        fPedigree.FreeObjects();
        resetDrawingFixtureState();
    }

    TFreshInstance<TUserSymbolState> fUserSymbols;
    TFreshInstance<TCrossingsList> fCrossings;
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TPedigree fPedigree;
};

TEST_F(DrawingFixtures, ListedByName)
{
    QStringList names;
    for (const TDrawingFixture &fixture : drawingFixtures())
        names << fixture.name;
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("showcase"),
                           QStringLiteral("lines"),
                           QStringLiteral("annotated"),
                           QStringLiteral("alleles"),
                           QStringLiteral("separated"),
                           QStringLiteral("boxed"),
                           QStringLiteral("bars")}));
    // The names come from the list itself, so each listed fixture must also be found by the
    // lookup; an unknown name gives null, not some default fixture.
    for (const QString &name : names)
        EXPECT_NE(findDrawingFixture(name), nullptr) << name.toStdString();
    EXPECT_EQ(findDrawingFixture(QStringLiteral("none")), nullptr);
}

TEST_F(DrawingFixtures, ShowcaseHoldsEverySexStateMarkAndDiagnosisCount)
{
    buildShowcaseFamily(fPedigree);
    // The sets keep distinct values, so a set as large as its enum means that every value occurs
    // on at least one symbol, however many symbols share one.
    std::set<int> sexes, states, marks, diagnoses, adoption, donors;
    for (int i = 0; i < fPedigree.numSymbols(); ++i) {
        const TSymbol *s = fPedigree.getSymbol(i);
        sexes.insert(s->sex());
        states.insert(s->IndState());
        for (int m = 0; m < enumCount<eSymbolTypes>; ++m)
            if (s->SymbolSet().contains(eSymbolTypes(m)))
                marks.insert(m);
        diagnoses.insert(s->numManifestations());
        adoption.insert(s->AdoptionStatus());
        donors.insert(s->SurrogateOrDonor());
    }
    EXPECT_EQ(int(sexes.size()), enumCount<eSexes>);
    EXPECT_EQ(int(states.size()), enumCount<eIndState>);
    EXPECT_EQ(int(marks.size()), enumCount<eSymbolTypes> - 1); // every mark but clearSymbol
    // Asked count by count rather than by the size of the set, because symbols with other counts,
    // such as none at all, may be present too.
    for (int n = 1; n <= 7; ++n)
        EXPECT_TRUE(diagnoses.count(n)) << n << " diagnoses";
    EXPECT_EQ(int(adoption.size()), enumCount<eAdoptionStatus>);
    EXPECT_EQ(int(donors.size()), enumCount<eSurrogateOrDonor>);
}

TEST_F(DrawingFixtures, LinesHoldEveryPartnershipKindAndLinePosition)
{
    buildLinesFamily(fPedigree);
    std::set<int> kinds, positions, pregnancies;
    // Each flag gathers over all relationships, so one relationship with the trait is enough and
    // different ones may supply different traits.
    bool consanguineous = false, possible = false, informal = false, noIssue = false;
    bool singleParent = false, crossingChecked = false;
    for (int i = 0; i < fPedigree.numRelationships(); ++i) {
        TRelationship *r = fPedigree.getRelationship(i);
        kinds.insert(r->partnershipType());
        positions.insert(r->lineType());
        consanguineous = consanguineous || r->Consanguineous();
        possible = possible || r->isPossibleRelationship();
        informal = informal || r->isInformal();
        noIssue = noIssue || r->Noissue();
        singleParent = singleParent || !r->Mum() || !r->Dad();
        crossingChecked = crossingChecked || r->checkForLineCrossing();
        for (int p = 0; p < r->numMultiplePregnancies(); ++p)
            pregnancies.insert(r->getMultiplePregnancy(p)->size());
    }
    EXPECT_EQ(int(kinds.size()), enumCount<ePartnershipTypes>);
    EXPECT_EQ(int(positions.size()), enumCount<eRelLinePos>);
    EXPECT_TRUE(consanguineous && possible && informal && noIssue && singleParent
                && crossingChecked);
    EXPECT_TRUE(pregnancies.count(2) && pregnancies.count(3));
}

TEST_F(DrawingFixtures, AnnotatedHoldsFreeAndAnchoredDocumentsThatReadWhole)
{
    buildAnnotatedFamily(fPedigree);
    int anchored = 0;
    for (int i = 0; i < fPedigree.numAnnotations(); ++i) {
        const TAnnotation *a = fPedigree.getAnnotation(i);
        // The comparison adds 1 for an annotation tied to a symbol and 0 for a free one, whose
        // anchor is -1. The total must then lie strictly between 0 and the number of annotations,
        // which proves that both kinds are there.
        anchored += a->anchorToSymbol() != -1;
        // This has to stop the test, since the next line reads the last byte and an empty stream
        // has none.
        ASSERT_FALSE(a->stream().isEmpty());
        EXPECT_EQ(a->stream().back(), '\0');
    }
    EXPECT_EQ(fPedigree.numAnnotations(), int(annotationDocuments().size()));
    EXPECT_GT(anchored, 0);
    EXPECT_LT(anchored, fPedigree.numAnnotations());
    for (const TRtfSample &sample : annotationDocuments()) {
        QTextDocument document;
        EXPECT_FALSE(readRtf(sample.rtf, document).dropped) << sample.name.toStdString();
        EXPECT_FALSE(document.toPlainText().trimmed().isEmpty()) << sample.name.toStdString();
    }
}

// Each print type of the typed family shows its alleles where the drawing's extent reaches, and
// the bars show the bar row's colours rather than a typed marker's.
TEST_F(DrawingFixtures, MarkersAreDrawnInEachPrintTypeAndMeasured)
{
    struct
    {
        const char *fixture;
        TCanvasOp op;     // what only this way of drawing does
        const char *text; // Amy's first marker as drawn; empty for the bars
    } const cases[] = {
        {"alleles", TCanvasOp::TextOut, "2 4"},
        {"separated", TCanvasOp::TextOut, "2|4"},
        {"boxed", TCanvasOp::FillRect, "2"},
        {"bars", TCanvasOp::Polygon, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        // Nothing is freed between the passes, and symbol 4 is read as Amy in each of them, so a
        // build has to replace the family of the pass before rather than add to it.
        findDrawingFixture(QString::fromLatin1(c.fixture))->build(fPedigree, nullptr);
        TRecordingCanvas canvas(TRect{0, 0, 4000, 3000});
        bool overlaps = false;
        int oX = 0, oY = 0, width = 0, height = 0;
        fPedigree.draw(canvas, false, oScreen, 0, overlaps);
        fPedigree.getDimensions(canvas, oX, oY, width, height);
        EXPECT_FALSE(canvas.recordsOf(c.op).empty());
        const TSymbol &amy = *fPedigree.getSymbol(4);
        if (*c.text) {
            const auto texts = canvas.recordsOf(TCanvasOp::TextOut);
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&c](const auto &r) {
                return r.text == QString::fromLatin1(c.text);
            }));
            // The lowest allele box lies inside the measured drawing.
            const TRect last = amy.Markers().getMarker(3)->rect(1);
            // Vertical positions grow downwards: the box must end below Amy's own position, and
            // the measured height must reach at least as far as the box does.
            EXPECT_GT(last.Bottom, amy.pY());
            EXPECT_GE(height, last.Bottom);
        } else {
            const auto bars = canvas.recordsOf(TCanvasOp::Polygon);
            ASSERT_GE(bars.size(), 2u);
            // The canvas records the bars of the whole family in one list, so a single polygon
            // filled in this colour is enough.
            const bool amysBars = std::any_of(
                bars.begin(), bars.end(), [](const auto &r) { return r.brush.Color == 0xFF00FF; });
            EXPECT_TRUE(amysBars);
        }
    }
}

TEST_F(DrawingFixtures, EachDrawsOnEveryOutputKind)
{
    for (const TDrawingFixture &fixture : drawingFixtures()) {
        fixture.build(fPedigree, nullptr);
        for (eOutput kind : {oScreen, oBitmap, oMetafile, oPrinter}) {
            // A new canvas for each kind of output, so that records left by one kind cannot hide
            // that the next drew nothing.
            TRecordingCanvas canvas(TRect{0, 0, 4000, 3000});
            bool overlaps = false;
            int oX = 0, oY = 0, width = 0, height = 0;
            // Measured before drawing here, because the horizontal offset it fills in is handed on
            // to the draw call; the marker test draws first and passes 0.
            fPedigree.getDimensions(canvas, oX, oY, width, height);
            fPedigree.draw(canvas, kind == oPrinter, kind, oX, overlaps);
            EXPECT_FALSE(canvas.records().empty()) << fixture.name.toStdString();
        }
    }
}

} // namespace
