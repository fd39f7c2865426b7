// The mouse on the drawing: what a click hits, dragging the selection and dropping it, the
// release on a partnership line, the double click on each kind of object, anchors and the
// annotation editor.

#include "foundation/uAttributes.h"
#include "foundation/uCanvas.h"
#include "foundation/uMessageDialog.h"
#include "model/uDrawnBoxes.h"
#include "model/uGeneticMarkers.h"
#include "model/uLines.h"
#include "model/uManifestations.h"
#include "model/uModelForms.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace {

/**
 * The drawn objects draw their drag outline on the canvas they are given; a drag is painted
 * only as an overlay at repaint, so between paint events they are given this canvas, which
 * draws nothing.
 */
class TNoDrawingCanvas final : public TCanvas
{
public:
    bool fontHasGlyph(char32_t) override { return true; }
    TColor pixel(int, int) override { return clNone; }
    TRect clipRect() const override { return {}; }
    void setClipRect(const TRect &) override {}
    void resetClipRect() override {}
    int pixelsPerInchX() const override { return 96; }
    int pixelsPerInchY() const override { return 96; }

protected:
    void doLine(const TPoint &, const TPoint &) override {}
    void doPolyline(const std::vector<TPoint> &) override {}
    void doPolygon(const std::vector<TPoint> &) override {}
    void doRectangle(const TRect &) override {}
    void doFillRect(const TRect &) override {}
    void doEllipse(const TRect &) override {}
    void doPie(const TRect &, const TPoint &, const TPoint &) override {}
    void doArc(const TRect &, const TPoint &, const TPoint &) override {}
    void doTextOut(const TPoint &, const QString &) override {}
    TSize doTextExtent(const QString &) override { return {}; }
    void doStretchDraw(const TRect &, const QImage &) override {}
};

TCanvas &noDrawing()
{
    static TNoDrawingCanvas canvas;
    return canvas;
}

bool shiftOrCtrl(Qt::KeyboardModifiers shift)
{
    return shift.testAnyFlags(Qt::ShiftModifier | Qt::ControlModifier);
}

/** An annotation whose document holds nothing (a stream of only the terminating zero counts). */
bool isEmptyDocument(const QByteArray &stream)
{
    return stream.isEmpty() || stream.at(0) == '\0';
}

} // namespace

// ---- the selected partnership line ----

void TPedigree::selectLine(TLine *line, int relationship, int lineIndex)
{
    // One line is selected at a time: the release acts on it alone.
    if (fSelectedLine && fSelectedLine != line) {
        const int at = fSelectedObjects.IndexOf(fSelectedLine);
        if (at >= 0) {
            fSelectedLine->setIsSelected(notSelected);
            fSelectedObjects.Delete(at);
        }
    }
    fSelectedLine = line;
    fRelationshipSelected = relationship;
    fSelectedLineIndex = lineIndex;
}

void TPedigree::keepSelectedLine()
{
    if (!fSelectedLine)
        return;
    // The old line may be freed: its address is only compared.
    const int at = fSelectedObjects.IndexOf(fSelectedLine);
    const auto dragged =
        std::find_if(fDragOutlines.begin(), fDragOutlines.end(), [this](const TDragOutline &d) {
            return d.object == fSelectedLine;
        });
    TRelationship *relationship = getRelationship(fRelationshipSelected);
    TLine *line = relationship ? relationship->getLine(fSelectedLineIndex) : nullptr;
    // A line laid out anew starts notSelected, even where it took the old one's address.
    if (at >= 0 && line == fSelectedLine && line->isSelected() != notSelected)
        return;
    if (at < 0 || !line) {
        if (at >= 0)
            fSelectedObjects.Delete(at);
        if (dragged != fDragOutlines.end())
            fDragOutlines.erase(dragged);
        fSelectedLine = nullptr;
        return;
    }
    fSelectedObjects.Delete(at);
    fSelectedObjects.Insert(at, line);
    line->setIsSelected(ssSecondary);
    relationship->setLineLimits(fSelectedLineIndex);
    if (dragged != fDragOutlines.end()) {
        line->startMove(noDrawing());
        TPoint delta = dragged->delta;
        line->hasMoved(noDrawing(), delta);
        dragged->object = line;
        dragged->delta = delta;
    }
    fSelectedLine = line;
}

// ---- hit test ----

void TPedigree::makePrimary(TSymbol *symbol)
{
    // The symbol picked last is the one primary symbol, so it heads the selection.
    for (TScreenObject *object : fSelectedObjects)
        if (object != symbol)
            object->setIsSelected(ssSecondary);
    symbol->setIsSelected(ssPrimary);
}

bool TPedigree::clickedOnObject(Qt::KeyboardModifiers shift,
                                const TPoint &pt,
                                bool &alreadyPresent,
                                bool mouseDown)
{
    keepSelectedLine();
    bool result = false;
    fLineSelected = false;
    fSelectedMarkerSym = nullptr;
    TScreenObject *hit = nullptr;

    // Symbols: where they overlap the last in the list is hit, and only it is marked.
    TSymbol *hitSymbol = nullptr;
    for (const auto &symbol : fSymbols)
        if (symbol->mouseIsOver(pt) && symbol->visible())
            hitSymbol = symbol.get();
    if (hitSymbol) {
        makePrimary(hitSymbol);
        hitSymbol->setSelectedStr(-1);
        hit = hitSymbol;
        result = true;
    }

    TLine *hitLine = nullptr;
    int hitRelationship = -1;
    int hitIndex = -1;
    if (!hit) {
        for (int r = 0; r < numRelationships(); ++r) {
            const TRelationship &relationship = *fRelationships[std::size_t(r)];
            for (int l = 0; l < relationship.numLines(); ++l) {
                TLine *line = relationship.getLine(l);
                if (line && line->isSelectable && line->mouseIsOver(pt)) {
                    hitLine = line;
                    hitRelationship = r;
                    hitIndex = l;
                }
            }
        }
        if (hitLine) {
            hitLine->setIsSelected(ssSecondary);
            fRelationships[std::size_t(hitRelationship)]->setLineLimits(hitIndex);
            hit = hitLine;
            result = true;
            fLineSelected = true;
        }
    }

    if (!hit) {
        for (TDrawnBox *box : boxes())
            if (box->mouseIsOver(pt) && box->visible())
                hit = box;
        if (!hit)
            for (const auto &annotation : fAnnotations)
                if (annotation->mouseIsOver(pt) && annotation->visible())
                    hit = annotation.get();
        if (hit) {
            hit->setIsSelected(ssSecondary);
            result = true;
        }
    }

    if (!hit) {
        // A text item selects its symbol for an in-place edit; it is not dragged.
        TSymbol *owner = nullptr;
        int item = -1;
        for (std::size_t i = 0; i < fStrings.size(); ++i) {
            TSymbol *symbol = getSymbol(fStrings[i]->symbolID());
            if (symbol && symbol->visible() && fStrings[i]->mouseIsOver(pt)) {
                owner = symbol;
                item = int(i);
            }
        }
        if (owner) {
            makePrimary(owner);
            owner->setSelectedStr(item);
            hit = owner;
        }
    }

    if (!hit && settings().ShowGeneticMarkers())
        for (const auto &symbol : fSymbols) {
            int marker = 0;
            int allele = 0;
            if (symbol->Markers().selected(pt, marker, allele)) {
                fSelectedMarker = marker;
                fSelectedAllele = allele;
                fSelectedMarkerSym = symbol.get();
            }
        }

    const int idx = hit ? fSelectedObjects.IndexOf(hit) : -1;
    if (hit) {
        if (mouseDown) {
            if (idx < 0) {
                if (!shiftOrCtrl(shift))
                    clearSelections();
                fSelectedObjects.Add(hit);
            }
        } else if (!shiftOrCtrl(shift)) {
            clearSelections();
            fSelectedObjects.Add(hit);
            hit->setIsSelected(ssPrimary);
        } else if (alreadyPresent && shift.testFlag(Qt::ControlModifier)) {
            hit->setIsSelected(notSelected);
            fSelectedObjects.Remove(hit);
        }
    }
    alreadyPresent = idx != -1;
    if (hitLine)
        selectLine(hitLine, hitRelationship, hitIndex);

    startDragOutlines();
    putPrimaryFirst();
    return result;
}

bool TPedigree::mouseOverSymbol(int &idx, int x, int y) const
{
    bool over = false;
    for (std::size_t i = 0; i < fSymbols.size(); ++i)
        if (fSymbols[i]->mouseIsOver({x, y})) {
            idx = int(i);
            over = true;
        }
    return over;
}

// ---- dragging ----

void TPedigree::startDragOutlines()
{
    fDragOutlines.clear();
    fDragShown = false;
    for (TScreenObject *object : fSelectedObjects) {
        const auto *symbol = dynamic_cast<const TSymbol *>(object);
        if (symbol && symbol->SelectedStr() != -1)
            continue;
        try {
            object->startMove(noDrawing());
            fDragOutlines.push_back({object, {0, 0}});
        } catch (const std::exception &) {
            // That object is not dragged; the others are.
        }
    }
}

void TPedigree::drawSelection(const TPoint &mouseDelta)
{
    keepSelectedLine();
    for (TDragOutline &dragged : fDragOutlines) {
        if (fSelectedObjects.IndexOf(dragged.object) < 0)
            continue; // left the selection meanwhile
        TPoint delta = mouseDelta;
        try {
            dragged.object->hasMoved(noDrawing(), delta);
            dragged.delta = delta;
        } catch (const std::exception &) {
            // The outline stays where it was last drawn.
        }
    }
    fDragShown = !fDragOutlines.empty();
}

void TPedigree::drawDragOutlines(TCanvas &canvas)
{
    keepSelectedLine();
    if (!fDragShown)
        return;
    const TPen pen = canvas.pen();
    canvas.pen().Color = clBlack;
    canvas.pen().Style = psDot;
    for (const TDragOutline &dragged : fDragOutlines) {
        if (fSelectedObjects.IndexOf(dragged.object) < 0)
            continue; // left the selection (an annotation deleted meanwhile)
        const TRect r = offsetRect(dragged.object->objectRect(), dragged.delta.X, dragged.delta.Y);
        canvas.polyline({{r.Left, r.Top},
                         {r.Right, r.Top},
                         {r.Right, r.Bottom},
                         {r.Left, r.Bottom},
                         {r.Left, r.Top}});
    }
    canvas.pen() = pen;
}

void TPedigree::endMove(const TPoint &mouseDelta,
                        Qt::KeyboardModifiers shift,
                        bool &isALine,
                        bool &reset,
                        bool &movedGen)
{
    keepSelectedLine();
    isALine = fLineSelected;
    reset = false;
    fDragShown = false;
    fDragOutlines.clear();
    IPedigreeWriter &writer = pedigreeWriter();
    const bool soleMove =
        fSelectedObjects.Count() == 1 && shift == (Qt::ShiftModifier | Qt::ControlModifier);
    // The first write that fails ends the writing: the others still move, and the failure is
    // passed on once they have, so that the caller tells it once.
    std::exception_ptr failed;
    for (int i = 0; i < fSelectedObjects.Count(); ++i) {
        TScreenObject *object = fSelectedObjects.getItem(i);
        bool rowChanged = false;
        try {
            movedGen = false;
            auto *symbol = dynamic_cast<TSymbol *>(object);
            if (symbol) {
                symbol->setSoleSymToMove(soleMove);
                movedGen = soleMove;
            }
            object->endMove(noDrawing(), mouseDelta);
            if (symbol && symbol->RowDiff() != 0) {
                reset = true;
                rowChanged = true;
                const int symID = indexOfSymbol(symbol);
                auto pair = std::find_if(fGenerationDeviationPairs.begin(),
                                         fGenerationDeviationPairs.end(),
                                         [symID](const auto &p) { return p->SymID() == symID; });
                if (pair == fGenerationDeviationPairs.end()) {
                    fGenerationDeviationPairs.push_back(
                        std::make_unique<TGenerationDeviationPair>(symID, symbol->RowDiff()));
                } else {
                    (*pair)->setDeviation((*pair)->Deviation() + symbol->RowDiff());
                    if ((*pair)->Deviation() == 0)
                        fGenerationDeviationPairs.erase(pair);
                }
            }
        } catch (const std::exception &) {
            // One object that cannot be dropped leaves the others to be.
            continue;
        }
        if (failed)
            continue;
        try {
            // The pairs are stored with the family comment.
            if (rowChanged)
                writer.refreshPedigreeData(*this, setPedInfo{piComment}, QStringList{fComment});
            writer.savePosition(*object, *this);
        } catch (const std::exception &) {
            failed = std::current_exception();
        }
    }
    if (failed)
        std::rethrow_exception(failed);
    bool aborting = false;
    Qt::MouseButton button = Qt::LeftButton;
    int mum = -1;
    int dad = -1;
    mouseUp(aborting, button, Qt::NoModifier, mum, dad);
}

// ---- the release on a partnership line ----

void TPedigree::mouseUp(
    bool &aborting, Qt::MouseButton &Button, Qt::KeyboardModifiers shift, int &mum, int &dad)
{
    aborting = false;
    mum = -1;
    dad = -1;
    if (!fLineSelected)
        return;
    keepSelectedLine();
    TLine *line = fSelectedLine;
    TRelationship *relationship = getRelationship(fRelationshipSelected);
    if (line && relationship) {
        IPedigreeWriter &writer = pedigreeWriter();
        // Storing an offset lays the lines out again, freeing the selected one: it leaves the
        // selection first.
        switch (line->lineRelationshipType()) {
        case rlPartner:
            // Applying the edited attributes lays the lines out again, freeing this one.
            fSelectedObjects.Remove(line);
            fSelectedLine = nullptr;
            editPartnership(*relationship, shift, false, aborting, mum, dad);
            if (aborting)
                relationship = nullptr; // removed with its lines
            break;
        case rlDescent:
            if (Button == Qt::RightButton) {
                relationship->setIsPossibleRelationship(!relationship->isPossibleRelationship());
                writer.saveRelationship(setRelInfo{riPossible}, *relationship, *this, nullptr);
                // The next layout starts from the stored attributes: keep them in step.
                fFamAttributes.locateWithCreate(relationship->Mum(), relationship->Dad())
                    ->setPossibleRelationship(relationship->isPossibleRelationship());
                return;
            }
            fSelectedObjects.Remove(line);
            fSelectedLine = nullptr;
            relationship->calculateDescentMove(*line);
            writer.saveRelationship(setRelInfo{riXShift, riYShift}, *relationship, *this, nullptr);
            fFamAttributes.locateWithCreate(relationship->Mum(), relationship->Dad())
                ->setDescentMoved(relationship->descentMove());
            break;
        case rlSib:
            fSelectedObjects.Remove(line);
            fSelectedLine = nullptr;
            relationship->calculateSibMove(*line);
            writer.saveRelationship(setRelInfo{riXShift, riYShift}, *relationship, *this, nullptr);
            fFamAttributes.locateWithCreate(relationship->Mum(), relationship->Dad())
                ->setSibLineMoved(relationship->sibLineMove());
            break;
        default:
            break;
        }
    }
    clearSelections();
    if (!aborting && relationship)
        if (TFamAttributes *entry = fFamAttributes.locate(relationship->Mum(), relationship->Dad()))
            entry->setDescentMoved(relationship->descentMove());
    fRelationshipSelected = -1;
    fLineSelected = false;
    fSelectedLine = nullptr;
    Button = Qt::LeftButton;
}

// ---- double click ----

bool TPedigree::performDblClick()
{
    keepSelectedLine();
    const bool readOnly = IsReadOnlyPedigree();
    // Taken before an emptied annotation leaves the selection: false tells the window that
    // nothing was double-clicked, and it then adds an annotation there.
    const bool anySelected = !fSelectedObjects.isEmpty();
    try {
        for (int i = 0; i < fSelectedObjects.Count(); ++i) {
            TScreenObject *object = fSelectedObjects.getItem(i);
            if (auto *symbol = dynamic_cast<TSymbol *>(object)) {
                const int item = symbol->SelectedStr();
                if (item == -1) {
                    symbol->performDblClick(readOnly);
                    checkProbandStatus(symbol);
                } else if (item >= 0 && item < int(fStrings.size())) {
                    // A read-only family starts no edit (beginStringEdit answers nullptr).
                    beginStringEdit(indexOfSymbol(symbol), *fStrings[std::size_t(item)]);
                }
            } else if (object == &Manifestations()) {
                modelForms().showManifestationColourForm(*this, true);
            } else if (auto *annotation = dynamic_cast<TAnnotation *>(object)) {
                if (editAnnotation(*annotation)) {
                    removeAnnotationObject(annotation);
                    --i;
                }
            }
        }
    } catch (const std::exception &) {
        return false;
    }
    const bool alleleClicked = fSelectedMarkerSym != nullptr;
    if (alleleClicked && !readOnly)
        editSelectedAllele();
    // The user-table fields may have been changed on the individual data form.
    if (settings().showUserFields())
        settings().getUserData(DBPedigreeID(), *this);
    return anySelected || alleleClicked;
}

void TPedigree::editSelectedAllele()
{
    TIndMarker *marker = fSelectedMarkerSym->Markers().getMarker(fSelectedMarker);
    if (!marker || fSelectedAllele < 1 || fSelectedAllele > 4)
        return;
    TAllele &allele = marker->getAllele(fSelectedAllele);
    const std::optional<QString> answer =
        inputDialogOrCancel(QStringLiteral("Edit allele value"),
                            QStringLiteral("Value for ") + marker->Name(),
                            QString::number(allele.allele));
    if (!answer)
        return;
    bool ok = false;
    const int value = answer->trimmed().toInt(&ok);
    if (!ok)
        return;
    allele.allele = value;
    pedigreeWriter().writeIndMarkers(*fSelectedMarkerSym, nullptr);
}

void TPedigree::removeAnnotationObject(TAnnotation *annotation)
{
    fSelectedObjects.Remove(annotation);
    fSavedSelections.Remove(annotation);
    std::erase_if(fDragOutlines,
                  [annotation](const TDragOutline &d) { return d.object == annotation; });
    std::erase_if(fAnnotations, [annotation](const auto &a) { return a.get() == annotation; });
}

// ---- anchors and annotations ----

void TPedigree::RemoveAnchor()
{
    for (TSymbol *symbol = firstSelectedSymbol(); symbol; symbol = nextSelectedSymbol())
        unanchor(*symbol, indexOfSymbol(symbol));
}

void TPedigree::RemoveAnchors(bool always)
{
    for (std::size_t i = 0; i < fSymbols.size(); ++i)
        if (always || fSymbols[i]->anchorToSymbol() != -1)
            unanchor(*fSymbols[i], int(i));
}

void TPedigree::unanchor(TSymbol &symbol, int idx)
{
    symbol.setAnchorToSymbol(-1);
    symbol.setAnchorXDev(0);
    symbol.setAnchorYDev(0);
    pedigreeWriter().saveIndividual(setSymInfo{siAnchors}, symbol, idx, *this, nullptr);
}

bool TPedigree::editAnnotation(TAnnotation &annotation)
{
    // A read-only family shows the text for reading only and writes nothing.
    const bool readOnly = IsReadOnlyPedigree();
    if (!annotation.performDblClick(readOnly) || readOnly)
        return false;
    if (!isEmptyDocument(annotation.stream())) {
        pedigreeWriter().savePedigreeObject(*this, annotation, nullptr);
        return false;
    }
    pedigreeWriter().DeleteAnnotation(*this, annotation);
    return true;
}
