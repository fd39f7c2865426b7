// The drawing fixtures hold what their descriptions promise, and each draws without failing.
#include "TDrawingFixtures.h"
#include "TRecordingCanvas.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "model/uAnnotations.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uRtfReader.h"
#include "model/uSymbolTypes.h"
#include "model/uSymbols.h"

#include <QTextDocument>

#include <gtest/gtest.h>

#include <set>

namespace {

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
        fPedigree.FreeObjects();
        resetDrawingFixtureState();
    }

    TFreshInstance<TUserSymbols> fUserSymbols;
    TFreshInstance<TCrossingsList> fCrossings;
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TPedigree fPedigree;
};

TEST_F(DrawingFixtures, ListedByName)
{
    ASSERT_EQ(drawingFixtures().size(), 3u);
    for (const char *name : {"showcase", "lines", "annotated"})
        EXPECT_NE(findDrawingFixture(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(findDrawingFixture(QStringLiteral("none")), nullptr);
}

TEST_F(DrawingFixtures, ShowcaseHoldsEverySexStateMarkAndDiagnosisCount)
{
    buildShowcaseFamily(fPedigree);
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
    for (int n = 1; n <= 7; ++n)
        EXPECT_TRUE(diagnoses.count(n)) << n << " diagnoses";
    EXPECT_EQ(int(adoption.size()), enumCount<eAdoptionStatus>);
    EXPECT_EQ(int(donors.size()), enumCount<eSurrogateOrDonor>);
}

TEST_F(DrawingFixtures, LinesHoldEveryPartnershipKindAndLinePosition)
{
    buildLinesFamily(fPedigree);
    std::set<int> kinds, positions, pregnancies;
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
        anchored += a->anchorToSymbol() != -1;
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

TEST_F(DrawingFixtures, EachDrawsOnEveryOutputKind)
{
    for (const TDrawingFixture &fixture : drawingFixtures()) {
        fixture.build(fPedigree, nullptr);
        for (eOutput kind : {oScreen, oBitmap, oMetafile, oPrinter}) {
            TRecordingCanvas canvas(TRect{0, 0, 4000, 3000});
            bool overlaps = false;
            int oX = 0, oY = 0, width = 0, height = 0;
            fPedigree.getDimensions(canvas, oX, oY, width, height);
            fPedigree.draw(canvas, kind == oPrinter, kind, oX, overlaps);
            EXPECT_FALSE(canvas.records().empty()) << fixture.name.toStdString();
        }
    }
}

} // namespace
