#pragma once

#include "TFakeModelForms.h"
#include "TFixtureFamily.h"
#include "TRecordingWriter.h"
#include "TScriptedPresenter.h"
#include "admin/uUserDetails.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "model/uAnnotations.h"
#include "model/uGeneticMarkerBox.h"
#include "model/uManifestations.h"
#include "model/uModelForms.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

/** An annotation editor that answers from a script and can replace the document. */
class TScriptedAnnotationEditor final : public IAnnotationEditor
{
public:
    QByteArray &annotationStream() override { return fStream; }
    void setAnnotationName(const QString &name) override { shownName = name; }
    int showEditor(bool readOnly) override
    {
        ++shown;
        shownReadOnly = readOnly;
        if (!newText.isNull())
            fStream = newText;
        return result;
    }

    int result = 2;
    QByteArray newText; // the document the user leaves (null: unchanged)
    int shown = 0;
    bool shownReadOnly = false;
    QString shownName;

private:
    QByteArray fStream;
};

/** The drawing settings the selection tests place symbols with, and the origin at 0. */
inline void useSelectionDrawingSettings(TViewAttributes &settings)
{
    settings.setResolution(254, 254);
    settings.setScaling(1.0f);
    settings.setHalfSymWidth(150);
    settings.setSeparationUnits(300);
    settings.setRelLineWidth(3);
    setDrawingOrigin(0, 0);
}

/**
 * The fixture family with every symbol placed in a 40-pixel square of its own (symbol i at
 * x = 100 + 60 i, y = 100), a writer, forms and a user who may write. Tests move symbols and
 * set rectangles of boxes and annotations where they need overlaps.
 */
class SelectionFixture : public ::testing::Test
{
protected:
    SelectionFixture()
    {
        useSelectionDrawingSettings(fSettings);
        resetManifestationState();
        resetAnnotationCounter();
        scriptedPresenter().reset();
        logOn(true);
        fFamily = buildFixtureFamily(fPedigree);
        for (int i = 0; i < fPedigree.numSymbols(); ++i)
            place(i, 100 + 60 * i, 100);
        fWriter.clear();
    }
    ~SelectionFixture() override
    {
        fPedigree.FreeObjects();
        UserDetails().fillFromLogOn(TUserRow{});
        resetManifestationState();
        resetAnnotationCounter();
    }

    static void logOn(bool mayWrite)
    {
        TUserRow row;
        row.userID = QStringLiteral("tester");
        row.permissions.include(mayWrite ? TUserDetails::kEditor : TUserDetails::kReader);
        UserDetails().fillFromLogOn(row);
    }

    /** Symbol i centred in a 40-pixel square with its top-left corner at (x, y). */
    void place(int i, int x, int y)
    {
        TSymbol *symbol = fPedigree.getSymbol(i);
        symbol->setPX(x + 20);
        symbol->setPY(y + 20);
        symbol->setObjectRect({x, y, x + 40, y + 40});
    }

    TAnnotation *annotation(const TRect &r)
    {
        auto made = std::make_unique<TAnnotation>(&fEditor);
        made->stream() = QByteArray("{\\rtf1 note}");
        made->setObjectRect(r);
        return fPedigree.addAnnotation(std::move(made));
    }

    /** Makes the disease key a visible box at r. */
    TManifestations &diseaseKey(const TRect &r)
    {
        Manifestations().setObjectRect(r);
        return Manifestations();
    }

    /** A press and release without moving, as the window makes them. */
    bool click(const TPoint &pt, Qt::KeyboardModifiers shift = Qt::NoModifier)
    {
        bool alreadyPresent = false;
        const bool hit = fPedigree.clickedOnObject(shift, pt, alreadyPresent, true);
        bool aborting = false;
        Qt::MouseButton button = Qt::LeftButton;
        int mum = -1;
        int dad = -1;
        fPedigree.mouseUp(aborting, button, shift, mum, dad);
        fPedigree.clickedOnObject(shift, pt, alreadyPresent, false);
        return hit;
    }

    /** The selection in order. */
    std::vector<TScreenObject *> selection() const
    {
        std::vector<TScreenObject *> result;
        for (int i = 0; i < fPedigree.numSelectedObjects(); ++i)
            result.push_back(fPedigree.getSelection(i));
        return result;
    }

    TSymbol *sym(int i) const { return fPedigree.getSymbol(i); }

    TFreshInstance<TGeneticMarkerBox> fMarkerBox;
    TFreshInstance<TCrossingsList> fCrossings;
    TFreshInstance<TNoModelForms, IModelForms> fNoForms;
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TScriptedAnnotationEditor fEditor;
    TRecordingWriter fWriter;
    TFakeModelForms fForms;
    TPedigree fPedigree;
    TFixtureFamily fFamily;
};
