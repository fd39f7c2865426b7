#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uMessageDialog.h"
#include "model/uAnnotations.h"
#include "model/uKeyPlacement.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"
#include "model/uSymbols.h"
#include "window/uPedigreeObject.h"
#include "window/uStructuredPedigree.h"
#include "window/uWindowMessages.h"

#include <cmath>

// The controller's mouse: selection, rubber band, free-hand outline and dragging, and the
// storing of what was moved.

namespace {

/** Whether exactly Ctrl is held: a drop with it anchors what moved. */
bool ctrlAlone(Qt::KeyboardModifiers shift)
{
    return (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
           == Qt::ControlModifier;
}

/** The dashed black pen of width 1 the mouse's outlines are drawn with. */
void setOutlinePen(TCanvas &canvas)
{
    canvas.pen().Style = psDash;
    canvas.pen().Width = 1;
    canvas.pen().Color = clBlack;
    canvas.pen().Mode = pmCopy;
    canvas.brush().Style = bsClear;
}

} // namespace

void TPedigreeObject::clearMouseFlags()
{
    fDrawingRectangle = false;
    fDrawingFree = false;
    fMovingObject = false;
    fMouseMoved = false;
}

// ---- button down, move, up and double-click ----

void TPedigreeObject::MouseDown(Qt::MouseButton /*Button*/,
                                Qt::KeyboardModifiers Shift,
                                int X,
                                int Y)
{
    clearMouseFlags();
    if (fPerformingDblClick) {
        fPerformingDblClick = false;
        return;
    }
    rubberBandDrawn = false;
    timesRectDrawn = 0;
    fGenerationMoved = false;
    const TPoint point{X, Y};
    if (fPedigree->clickedOnObject(Shift, point, mouseObjectPresent, true)) {
        fMovingObject = true;
    } else {
        if (Shift.testFlag(Qt::ControlModifier)) {
            fDrawingFree = true;
            thePolygon.clear();
            thePolygon.reserve(kMaxOutlinePoints);
            thePolygon.push_back(point);
        } else {
            fDrawingRectangle = true;
        }
        // With Shift the band adds to what is selected, so the selection stays.
        if (!Shift.testFlag(Qt::ShiftModifier))
            fPedigree->clearSelections();
    }
    fOrigin = point;
    fMovePt = point;
}

void TPedigreeObject::MouseMove(Qt::KeyboardModifiers /*Shift*/, int X, int Y, QObject *window)
{
    fMouseMoved = true;
    const TPoint point{X, Y};
    if (fMovingObject) {
        fPedigree->drawSelection(point - fOrigin);
        fMovePt = point;
    } else if (fDrawingRectangle) {
        fMovePt = point;
    } else if (fDrawingFree) {
        fMovePt = point;
        if (int(thePolygon.size()) < kMaxOutlinePoints)
            thePolygon.push_back(point);
    } else {
        int idx = -1;
        if (fPedigree->mouseOverSymbol(idx, X, Y)) {
            postWindowMessage(window, kPopupInformationMessage, idx);
            clearMouseFlags();
        }
    }
}

void TPedigreeObject::MouseUp(Qt::MouseButton &Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    // The flags are cleared however the release ends, so the next press starts afresh.
    struct TClearFlags
    {
        TPedigreeObject *object;
        ~TClearFlags() { object->clearMouseFlags(); }
    } clearFlags{this};
    const TPoint point{X, Y};
    if (fMouseMoved && (fDrawingRectangle || fDrawingFree || fMovingObject)) {
        if (fDrawingRectangle)
            endRubberBand(Shift);
        else if (fDrawingFree)
            endFreeHand(point);
        else
            endDrag(Shift, point);
        Button = Qt::LeftButton;
    } else if (!fMouseMoved) {
        bool aborting = false;
        int mum = -1;
        int dad = -1;
        fPedigree->mouseUp(aborting, Button, Shift, mum, dad);
        // An aborted partnership is already gone from the family; the layout lets the couple
        // go too, or the next partnerships made from it would bring the line back.
        if (aborting && fStructuredPedigree)
            fStructuredPedigree->removeFamily(mum, dad);
        fPedigree->clickedOnObject(Shift, point, mouseObjectPresent, false);
    }
}

void TPedigreeObject::endRubberBand(Qt::KeyboardModifiers Shift)
{
    rubberBand = normalizedRect(TRect{fOrigin.X, fOrigin.Y, fMovePt.X, fMovePt.Y});
    fPedigree->checkObjectsSelected(Shift.testFlag(Qt::ShiftModifier), rubberBand);
    rubberBandDrawn = true;
}

void TPedigreeObject::endFreeHand(const TPoint &point)
{
    if (int(thePolygon.size()) < kMaxOutlinePoints)
        thePolygon.push_back(point);
    fMovePt = point;
    fPedigree->SelectSymbolsInPolygon(thePolygon);
    const int answer = showMessageDialog(
        QStringLiteral("Selecting symbols"),
        QStringLiteral("Do you want to see only these symbols?"),
        QStringLiteral(
            "They are not removed from the database but the current session will become readonly!"),
        cbYes | cbNo,
        0,
        tiInformation);
    thePolygon.clear();
    if (answer != mrYes)
        return;
    fPedigree->HideUnselectedSymbols();
    fPedigree->clearSelections();
    fPedigree->setIsPartialPedigree(true);
}

void TPedigreeObject::endDrag(Qt::KeyboardModifiers Shift, const TPoint &point)
{
    // The drop is one edit: the places before it are kept for Undo first, and when what moved
    // cannot be stored, everything that moved goes back where it stood.
    bool movedGen = false;
    storedOrTakenBack([&] {
        if (fPedigree->numSymbolsSelected() > 0)
            recordMove();
        bool isALine = false;
        bool reset = false;
        fPedigree->endMove(point - fOrigin, Shift, isALine, reset, movedGen);
        if (!isALine)
            storeMovedObjects(ctrlAlone(Shift));
        if (reset) {
            bool useGraphWiz = false;
            if (!fStructuredPedigree)
                resetStructuredPedigree(true, useGraphWiz);
            fStructuredPedigree->setIndividualPositions(true, false, -1, -1, false);
            savePositions();
        }
    });
    fGenerationMoved = movedGen;
}

bool TPedigreeObject::DblClick()
{
    clearMouseFlags();
    fPerformingDblClick = true;
    // An annotation double-clicked alone is edited as the annotation command edits it, its
    // text stored as one edit.
    if (fPedigree->numSelectedObjects() == 1 && fPedigree->AnnotationSelected()) {
        editAnnotation();
        return true;
    }
    // Whatever else the double-click ends in (the individual data form, an allele), it is one
    // edit; an edit that failed is passed on.
    bool handled = false;
    editedInIndividualForm([&] { handled = fPedigree->performDblClick(); });
    return handled;
}

void TPedigreeObject::CreateFirstSymbol(bool isMale, int X, int Y)
{
    fPedigree->CreateFirstSymbol(isMale, X, Y);
}

// ---- the overlays drawn over the screen drawing ----

void TPedigreeObject::drawMouseOverlays(TCanvas &canvas)
{
    const TPen pen = canvas.pen();
    const TBrush brush = canvas.brush();
    setOutlinePen(canvas);
    if (fMovingObject && fPedigree->dragOutlineShown()) {
        fPedigree->drawDragOutlines(canvas);
    } else if (fDrawingRectangle && fMouseMoved) {
        canvas.rectangle(normalizedRect(TRect{fOrigin.X, fOrigin.Y, fMovePt.X, fMovePt.Y}));
    } else if (fDrawingFree && !thePolygon.empty()) {
        // The kept points, and a line on to where the mouse is now (past the last kept one).
        std::vector<TPoint> points = thePolygon;
        points.push_back(fMovePt);
        canvas.polyline(points);
    }
    canvas.pen() = pen;
    canvas.brush() = brush;
}

// ---- storing what was moved ----

namespace {
// The largest anchor deviation the pedigree database gives back for a drawn object.
constexpr int kMaxStoredDeviation = 100;
} // namespace

bool TPedigreeObject::anchorToNearestSymbol(TScreenObject &object)
{
    auto *annotation = dynamic_cast<TAnnotation *>(&object);
    auto *key = dynamic_cast<TManifestations *>(&object);
    TPedigree &pedigree = *fPedigree;
    const double scale = double(settings().scaling());
    const int nearest = fStructuredPedigree ? fStructuredPedigree->getNearestSymbol(object) : -1;
    TSymbol *anchor = pedigree.getSymbol(nearest);
    if ((!annotation && !key) || !anchor || scale == 0)
        return false;
    TPedigreeDBSource *db = databaseSource();
    IPedigreeWriter &writer = pedigreeWriter();
    // The individual's corner and the object's, both on the screen: an annotation keeps its box
    // unscaled.
    const TPoint at = anchorCorner(*anchor);
    const double left = key ? key->drawnX0() : annotation->objectRect().Left * scale;
    const double top = key ? key->drawnY0() : annotation->objectRect().Top * scale;
    const int xDev = int(std::nearbyint((left - at.X) / scale));
    const int yDev = int(std::nearbyint((top - at.Y) / scale));
    if (annotation && (xDev > kMaxStoredDeviation || yDev > kMaxStoredDeviation)) {
        // The stored row keeps a deviation up to its limit only: an annotation further from
        // every individual stays free, at its own position, so it comes back where it was.
        annotation->setAnchorToSymbol(-1);
        annotation->setAnchorXDev(0);
        annotation->setAnchorYDev(0);
        if (db)
            db->savePedigreeObject(pedigree, *annotation, nullptr);
        else
            writer.savePedigreeObject(pedigree, *annotation, nullptr);
        return true;
    }
    object.setAnchorToSymbol(nearest);
    object.setAnchorXDev(xDev);
    object.setAnchorYDev(yDev);
    if (key) {
        key->setAnchorx0(at.X);
        key->setAnchory0(at.Y);
        if (db)
            db->saveManifestationsPos(*key, pedigree);
        else
            writer.savePosition(*key, pedigree);
    } else {
        annotation->setAnchorx0(at.X);
        annotation->setAnchory0(at.Y);
        if (db)
            db->savePedigreeObject(pedigree, *annotation, nullptr);
        else
            writer.savePedigreeObject(pedigree, *annotation, nullptr);
    }
    return true;
}

void TPedigreeObject::storeMovedObjects(bool anchoring)
{
    if (fStructuredPedigree)
        fStructuredPedigree->setInitialGenerations(true, 0);
    TPedigree &pedigree = *fPedigree;
    TPedigreeDBSource *db = databaseSource();
    IPedigreeWriter &writer = pedigreeWriter();
    try {
        for (int i = 0; i < pedigree.numSelectedObjects(); ++i) {
            TScreenObject *object = pedigree.getSelection(i);
            if (auto *symbol = dynamic_cast<TSymbol *>(object)) {
                symbol->setAnchorToSymbol(-1);
                if (anchoring) {
                    symbol->setAnchorXDev(symbol->col() - symbol->prevCol());
                    symbol->setAnchorYDev(symbol->row() - symbol->prevRow());
                }
                const setSymInfo fields{siPx, siPy, siAnchors};
                const int idx = pedigree.indexOfSymbol(symbol);
                if (db)
                    db->saveIndividual(fields, *symbol, idx, pedigree, nullptr);
                else
                    writer.saveIndividual(fields, *symbol, idx, pedigree, nullptr);
                continue;
            }
            if (dynamic_cast<TAnnotation *>(object) || dynamic_cast<TManifestations *>(object))
                anchorToNearestSymbol(*object);
        }
    } catch (const TDatabaseError &) {
        // The database layer told the user; what was stored before stays stored.
    }
}
