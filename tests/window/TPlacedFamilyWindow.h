#pragma once

#include "TFamilyConsistency.h"
#include "TLayoutFixture.h"
#include "TWindowFixture.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uScopedInstance.h"
#include "model/TRecordingWriter.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "window/uPedigreeObject.h"
#include "window/uStructureUtils.h"
#include "window/uUndoManager.h"

#include <initializer_list>
#include <memory>

/**
 * A pedigree window on a small family placed by hand on a grid of 10 pixels, the drawing at the
 * origin, its writes recorded. The test's fixture places its family in build(), which SetUp
 * calls and tests call again to start afresh.
 */
class PlacedFamilyWindowFixture : public WindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        useTenPixelGrid(fSettings);
        setDrawingOrigin(0, 0);
        makeForm();
        build();
    }
    void TearDown() override
    {
        object().FreeObjects();
        fForm.reset();
        WindowFixture::TearDown();
    }

    virtual void build() = 0;
    /** The family laid out from where its people stand, with an empty history. */
    void layOutAsPlaced()
    {
        pedigree().setPositionsSetOnInput(true);
        bool useGraphWiz = false;
        object().resetStructuredPedigree(true, useGraphWiz);
    }
    void startHistory() { undoManager()->startAgain(); }

    TSymbol &person(int i) { return *pedigree().getSymbol(i); }
    void select(std::initializer_list<int> indexes)
    {
        pedigree().clearSelections();
        for (const int idx : indexes)
            pedigree().selectSymbol(idx, true);
    }

    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TFreshInstance<TIndRelsList> fRels;
    TFreshInstance<TCrossingsList> fCrossings;
    TRecordingWriter fWriter;
};
