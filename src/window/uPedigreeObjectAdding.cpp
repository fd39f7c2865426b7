/*
 * Adds relatives to the family shown in the window and puts everything back when the addition
 * throws. Most additions run inside two wrappers: the outer one records the family, its marks, the
 * selection and the undo history and restores them on an exception; the inner one gathers the
 * database writes into one edit. Within them the family object creates the newcomers and hands
 * back their indexes, the move is recorded with the count taken beforehand, and then the
 * structured layout, if there is one, places them. Symbol indexes link these steps, with -1 for
 * none. Newcomers stand at the end of the family's list, so taking back drops the last ones. An
 * individual made for an outside host has its own, smaller take-back and records no move.
 */
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "foundation/uMessageDialog.h"
#include "model/uAnnotations.h"
#include "model/uGeneticMarkerBox.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uPedigreeBox.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "window/uEditTransaction.h"
#include "window/uPedigreeObject.h"
#include "window/uStructuredPedigree.h"
#include "window/uUndoManager.h"

#include <QScopeGuard>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The controller's sequences that add relatives: the family makes the newcomers and writes
// them, the move is recorded for Undo over the individuals that were there before, then the
// layout fits the newcomers in beside their relatives and the positions are stored.

namespace {

// Tells the user why an addition does not go ahead. OK is the one button, so the dialog's answer
// is not looked at, and the callers return right after it.
void tellAdding(const QString &title,
                const QString &instruction,
                const QString &content = QString(),
                TTaskDialogIcon icon = tiInformation)
{
    showMessageDialog(title, instruction, content, cbOK, 0, icon);
}

bool detectingConsanguinity()
{
    // Read from the settings on each call, so switching the option affects the next edit without
    // any cached state to refresh.
    return settings().DrawingControls().contains(dcDetectCon);
}

/** Where a drawn object stands and what it is anchored to. */
struct TObjectPlace
{
    // Copies the values at once, so later changes to the object do not reach the record. It keeps
    // no link to the object; whoever restores must pass the same one.
    explicit TObjectPlace(const TScreenObject &object)
        : rect(object.objectRect())
        , position(object.position())
        , anchorTo(object.anchorToSymbol())
        , anchorXDev(object.anchorXDev())
        , anchorYDev(object.anchorYDev())
        , dbID(object.PedigreeDBID())
    {}
    void restore(TScreenObject &object) const
    {
        object.setObjectRect(rect);
        object.setPosition(position);
        object.setAnchorToSymbol(anchorTo);
        object.setAnchorXDev(anchorXDev);
        object.setAnchorYDev(anchorYDev);
        object.setPedigreeDBID(dbID);
    }

    TRect rect;
    TPoint position;
    int anchorTo;
    int anchorXDev;
    int anchorYDev;
    int dbID;
};

/**
 * What the window's edits change besides what the family's restore point holds: each
 * individual's hidden details, state, adoption, marks, place before a move, anchor and part in
 * a donor arrangement; the
 * places and anchors of the annotations, of the disease key, of the marker key and of the
 * pedigree box; and the individuals drawn off their generation's row.
 */
class TMarksRestorePoint
{
public:
    // Has to be built before the edit changes anything. The disease key, marker key and pedigree
    // box come from global accessors rather than from the argument, so restoring writes to
    // whatever objects those accessors return then.
    explicit TMarksRestorePoint(TPedigree &pedigree)
        : fKey(Manifestations())
        , fKeyPosX(Manifestations().posX())
        , fKeyPosY(Manifestations().posY())
        , fKeyAnchorX0(Manifestations().Anchorx0())
        , fKeyAnchorY0(Manifestations().Anchory0())
        , fMarkerKey(geneticMarkerBox())
        , fMarkerKeyPosX(geneticMarkerBox().posX())
        , fMarkerKeyPosY(geneticMarkerBox().posY())
        , fMarkerKeyAnchorX0(geneticMarkerBox().Anchorx0())
        , fMarkerKeyAnchorY0(geneticMarkerBox().Anchory0())
        , fPedigreeBox(pedigreeBox())
    {
        for (int i = 0; i < pedigree.numSymbols(); ++i) {
            const TSymbol &s = *pedigree.getSymbol(i);
            // Filled by position: the order must match the members of TIndividual. Five of them in
            // a row are plain ints, so a swapped pair would compile and restore the wrong values.
            fIndividuals.push_back({s.HideInfo(),
                                    s.IndState(),
                                    s.AdoptionStatus(),
                                    s.SymbolSet(),
                                    s.prevCol(),
                                    s.prevRow(),
                                    s.anchorToSymbol(),
                                    s.anchorXDev(),
                                    s.anchorYDev(),
                                    s.SurrogateOrDonor()});
        }
        for (int k = 0; k < pedigree.numAnnotations(); ++k) {
            const TAnnotation &a = *pedigree.getAnnotation(k);
            // Annotations are remembered by address, not by index, because adding or removing one
            // can shift the indexes of the others.
            fAnnotations.push_back(
                {&a, TObjectPlace(a), a.Anchorx0(), a.Anchory0(), a.winLeft(), a.winTop()});
        }
        // The values are copied out because the family owns the pairs through pointers, and
        // restoring destroys the pairs it holds at that time.
        for (const auto &pair : pedigree.GenerationDeviationPairs())
            fDeviations.emplace_back(pair->SymID(), pair->Deviation());
    }
    /**
     * Individuals added since keep what they have; annotations added since leave the family.
     */
    void restore(TPedigree &pedigree) const
    {
        // Individuals are matched by index, which relies on newcomers being appended. With 5
        // recorded and 7 present, indexes 0 to 4 are restored and 5 and 6 are left; with fewer
        // present than recorded, the smaller count keeps the loop inside the list.
        const int n = std::min(int(fIndividuals.size()), pedigree.numSymbols());
        for (int i = 0; i < n; ++i) {
            const TIndividual &was = fIndividuals[std::size_t(i)];
            TSymbol &s = *pedigree.getSymbol(i);
            s.setHideInfo(was.hideInfo);
            s.setIndState(was.state);
            s.setAdoptionStatus(was.adoption);
            s.setSymbolSet(was.marks);
            s.setPrevCol(was.prevCol);
            s.setPrevRow(was.prevRow);
            s.setAnchorToSymbol(was.anchorTo);
            s.setAnchorXDev(was.anchorXDev);
            s.setAnchorYDev(was.anchorYDev);
            s.setSurrogateOrDonor(was.donor);
        }
        // Runs from the end because the loop may remove entries: taking out index 2 of 3 leaves 0
        // and 1 where they were, while a forward loop would skip the one that moved down.
        for (int k = pedigree.numAnnotations() - 1; k >= 0; --k) {
            TAnnotation *annotation = pedigree.getAnnotation(k);
            // The recorded pointer is compared and never followed, so a record of an annotation
            // that has since gone does no harm. Such an annotation is not made again here.
            const auto was = std::find_if(
                fAnnotations.begin(), fAnnotations.end(), [annotation](const TAnnotationPlace &a) {
                    return a.annotation == annotation;
                });
            if (was == fAnnotations.end()) {
                pedigree.removeAnnotationObject(annotation);
                continue;
            }
            was->place.restore(*annotation);
            annotation->setAnchorx0(was->anchorX0);
            annotation->setAnchory0(was->anchorY0);
            // The rectangle goes back with the drawing origin it was recorded at: a paint under
            // a message of the edit may have recorded it again, scrolled elsewhere.
            annotation->setWinLeft(was->winLeft);
            annotation->setWinTop(was->winTop);
        }
        TManifestations &key = Manifestations();
        // TObjectPlace covers what all drawn objects share; the key's own coordinates and anchor
        // origin are kept beside it and have to be put back separately.
        fKey.restore(key);
        key.setStoredPosition(fKeyPosX, fKeyPosY);
        key.setAnchorx0(fKeyAnchorX0);
        key.setAnchory0(fKeyAnchorY0);
        TGeneticMarkerBox &markerKey = geneticMarkerBox();
        fMarkerKey.restore(markerKey);
        markerKey.setPosX(fMarkerKeyPosX);
        markerKey.setPosY(fMarkerKeyPosY);
        markerKey.setAnchorx0(fMarkerKeyAnchorX0);
        markerKey.setAnchory0(fMarkerKeyAnchorY0);
        // Comes after the coordinates and anchors are back, so that what it works out starts from
        // the restored values and not from those of the failed edit.
        markerKey.setScreenPosition();
        fPedigreeBox.restore(pedigreeBox());
        // A reference to the family's own list, which is replaced as a whole: pairs the edit added
        // vanish and pairs it dropped return. The old pair objects are destroyed, so no pointer to
        // one may be kept across a restore.
        auto &deviations = pedigree.GenerationDeviationPairs();
        deviations.clear();
        for (const auto &[symID, deviation] : fDeviations)
            deviations.push_back(std::make_unique<TGenerationDeviationPair>(symID, deviation));
    }

private:
    // The constructor fills this by position; a new member needs its value at the same place
    // there, and a line in restore.
    struct TIndividual
    {
        bool hideInfo;
        eIndState state;
        eAdoptionStatus adoption;
        TSymbolSets marks;
        int prevCol;
        int prevRow;
        int anchorTo;
        int anchorXDev;
        int anchorYDev;
        eSurrogateOrDonor donor;
    };
    struct TAnnotationPlace
    {
        // Serves as identity only; the family's annotation is not owned by this record.
        const TAnnotation *annotation;
        TObjectPlace place;
        int anchorX0;
        int anchorY0;
        int winLeft;
        int winTop;
    };
    // Entry i belongs to the symbol that had index i when the record was made.
    std::vector<TIndividual> fIndividuals;
    std::vector<TAnnotationPlace> fAnnotations;
    TObjectPlace fKey;
    int fKeyPosX;
    int fKeyPosY;
    int fKeyAnchorX0;
    int fKeyAnchorY0;
    TObjectPlace fMarkerKey;
    int fMarkerKeyPosX;
    int fMarkerKeyPosY;
    int fMarkerKeyAnchorX0;
    int fMarkerKeyAnchorY0;
    TObjectPlace fPedigreeBox;
    // Symbol ID first, deviation second, in the order the family's pairs are built from.
    std::vector<std::pair<int, int>> fDeviations;
};

} // namespace

void TPedigreeObject::detectConsanguinityWhenAsked()
{
    if (detectingConsanguinity())
        fPedigree->detectConsanguinity();
}

// Runs the edit once and keeps its result if it returns normally, even when it returned early
// without adding anything. Any exception, whether from the family, the layout or the database,
// puts the recorded state back and is then passed on to the caller.
void TPedigreeObject::takenBackWhenNotStored(const std::function<void()> &adding)
{
    TPedigree &pedigree = *fPedigree;
    const TPedigree::TDeletionRestorePoint before = pedigree.deletionRestorePoint();
    const TMarksRestorePoint marksBefore(pedigree);
    const int existing = pedigree.numSymbols();
    // Selected individuals are noted by index; the cast passes over other selected objects, such
    // as annotations, which are handled separately when the edit fails.
    std::vector<int> selected;
    for (int i = 0; i < pedigree.numSelectedObjects(); ++i)
        if (auto *symbol = dynamic_cast<TSymbol *>(pedigree.getSelection(i)))
            selected.push_back(pedigree.indexOfSymbol(symbol));
    TUndoRedoManager *manager = undoManager();
    // There may be no undo manager, in which case no history point is taken and none is restored.
    const std::optional<TUndoRedoManager::THistoryPoint> history =
        manager ? std::optional(manager->historyPoint()) : std::nullopt;
    // A count and not a flag, because edits nest: adding a child with three symbols selected calls
    // addParents, which comes through here again, so the count goes 1, 2, 1, 0. The guard lies
    // outside the try block, so the edit still counts as under way while the catch block restores
    // and lays out again.
    ++fEditsUnderWay;
    const auto ended = qScopeGuard([this] { --fEditsUnderWay; });
    try {
        adding();
    } catch (...) {
        // No selection may keep a newcomer that is about to go: the individuals leave it, and
        // what else is selected (the annotations) is put aside until those selected before the
        // edit are selected again.
        for (int i = pedigree.numSelectedObjects() - 1; i >= 0; --i)
            if (auto *symbol = dynamic_cast<TSymbol *>(pedigree.getSelection(i)))
                pedigree.removeSelectedSymbolFromSelectionList(symbol);
        pedigree.saveSelections();
        pedigree.clearSelections();
        // Newcomers are the last symbols: with 5 before the edit and 7 now, indexes 6 and 5 go.
        // This precedes the restore point so that it meets no individuals it did not record.
        while (pedigree.numSymbols() > existing)
            pedigree.takeLastSymbol();
        pedigree.restoreDeletion(before);
        // An annotation the edit added leaves the family and what was put aside.
        marksBefore.restore(pedigree);
        // The first individual is selected with false, the later ones with true so that they join
        // it: for 3 and 7 the calls are (3, false) and (7, true). An index of -1, from a symbol
        // that was not found, is passed over.
        bool add = false;
        for (const int idx : selected)
            if (idx >= 0 && idx < existing) {
                pedigree.selectSymbol(idx, add);
                add = true;
            }
        pedigree.restoreSelections();
        // The steps the edit made are forgotten, and a step it undid or redid stays as it was.
        if (manager && history)
            manager->restoreHistory(*history);
        // Left until family, marks, selection and history are all back, since the layout is
        // rebuilt from them.
        relayoutAfterFailedEdit();
        // Passes on the same exception. In a nested edit the outer call then restores to its own,
        // earlier point.
        throw;
    }
}

// The write wrapper sits inside the restoring one, so a failure while the edit is being written or
// completed also puts the family in memory back. The reverse nesting would miss it.
void TPedigreeObject::storedOrTakenBack(const std::function<void()> &edit)
{
    takenBackWhenNotStored([&] { writtenAsOneEdit(databaseSource(), *fPedigree, edit); });
}

// Adds one parent of the given sex. The family fills in the indexes of mother, father and child,
// and -1 as the result ends the edit with nothing recorded or laid out.
void TPedigreeObject::addParent(eSexes sex)
{
    takenBackWhenNotStored([&] {
        writtenAsOneEdit(databaseSource(), *fPedigree, [&] {
            TPedigree &pedigree = *fPedigree;
            reassignGenerations();
            // Counted before the family grows, because recordMove needs to know where the
            // newcomers begin.
            const int existing = pedigree.numSymbols();
            int mum = -1;
            int dad = -1;
            int sym = -1;
            const int result = pedigree.addParent(mum, dad, sym, sex);
            if (result == -1)
                return;
            recordMove(existing);
            // The family wrote the child's new links with the parent it made.
            TSymbol *child = pedigree.getSymbol(sym);
            if (fStructuredPedigree && child) {
                fStructuredPedigree->checkFamily(sym, child);
                // With one parent still unknown, the layout places the parents above the child as
                // a new pair of links. With both known, the new one is placed beside the other: a
                // new mother 9 joins father 4 on his right, a new father joins the mother on her
                // left.
                if (mum == -1 || dad == -1) {
                    fStructuredPedigree->addParents(sym, mum, dad, true);
                } else if (sex == female) {
                    fStructuredPedigree->addPartner(dRight, mum, dad, result, true, false);
                } else {
                    fStructuredPedigree->addPartner(dLeft, dad, mum, result, true, false);
                }
            }
            ResetSymbolPositions(true);
        });
    });
}

// Adds the missing parents of the selection. When there is no information on them, the structured
// layout is not told of any parents, and the positions are just reset.
void TPedigreeObject::addParents(bool noInfoOnParents)
{
    takenBackWhenNotStored([&] {
        writtenAsOneEdit(databaseSource(), *fPedigree, [&] {
            TPedigree &pedigree = *fPedigree;
            reassignGenerations();
            const int existing = pedigree.numSymbols();
            int mum = -1;
            int dad = -1;
            int sym = -1;
            const int result =
                pedigree.addParents(mum, dad, sym, false, false, false, noInfoOnParents);
            if (result == -1)
                return;
            recordMove(existing);
            TSymbol *child = pedigree.getSymbol(sym);
            if (!noInfoOnParents && fStructuredPedigree && child) {
                fStructuredPedigree->checkFamily(sym, child);
                // The family's result picks the layout step: 1 means one parent was made and joins
                // an existing one as a partner, while the other values place both parents over the
                // child.
                switch (result) {
                case 0:
                    fStructuredPedigree->addParents(sym, mum, dad, false);
                    break;
                case 1: {
                    // The parent made just now has the higher index: it joins the one selected.
                    const int lower = std::min(mum, dad);
                    const int higher = std::max(mum, dad);
                    const TSymbol *partner = pedigree.getSymbol(lower);
                    // Keeps a man to the left of a woman. With mother 2 already there and a new
                    // father 8, lower is 2, higher is 8 and the side is dLeft. A partner who is
                    // not female, or is not found, gets the newcomer on the right.
                    const eDirections side = partner && partner->sex() == female ? dLeft : dRight;
                    fStructuredPedigree->addPartner(side, higher, lower, 1, true, false);
                    break;
                }
                default:
                    fStructuredPedigree->addParents(sym, mum, dad, true);
                }
            }
            ResetSymbolPositions(true);
        });
    });
}

// Works in two ways. One selected individual gets a new sibling, after parents have been made for
// one without any; two selected are joined into one sibship. Sex and direction matter for a new
// sibling alone.
void TPedigreeObject::addSibling(eSexes sex, eDirections direction)
{
    takenBackWhenNotStored([&] {
        writtenAsOneEdit(databaseSource(), *fPedigree, [&] {
            TPedigree &pedigree = *fPedigree;
            const QString title = QStringLiteral("Adding siblings");
            reassignGenerations();
            const int selected = pedigree.numSymbolsSelected();
            if (selected == 0) {
                tellAdding(title, QStringLiteral("1 or 2 symbols must be selected"));
                return;
            }
            if (selected > 2) {
                tellAdding(title, QStringLiteral("Only 1 or 2 symbols can be selected"));
                return;
            }
            const int existing = pedigree.numSymbols();
            bool recorded = false;
            // The parents may be made and recorded before the sibling is. A second record would
            // split one addition into two moves, so later calls do nothing, and the count used is
            // still the one from before the parents.
            const auto recordOnce = [&] {
                if (!recorded)
                    recordMove(existing);
                recorded = true;
            };
            int newSym = -1;
            int mum = -1;
            int dad = -1;

            if (selected == 1) {
                int sym = -1;
                // Parents first for an individual without any; one that has them is left alone.
                if (pedigree.addParents(mum, dad, sym, true, false, true, false) > 0) {
                    recordOnce();
                    if (TSymbol *individual = pedigree.getSymbol(sym);
                        individual && fStructuredPedigree) {
                        fStructuredPedigree->addParents(sym, mum, dad, true);
                        fStructuredPedigree->checkFamily(sym, individual);
                    }
                    detectConsanguinityWhenAsked();
                }
                int selectedInd = -1;
                if (pedigree.addSibling(sex, mum, dad, newSym, selectedInd) == 0)
                    return;
                recordOnce();
                if (fStructuredPedigree) {
                    fStructuredPedigree->checkFamily(newSym, pedigree.getSymbol(newSym));
                    fStructuredPedigree->addSibling(newSym, direction, mum, dad, selectedInd, true);
                }
            } else {
                // The second call carries on from the first, so their order matters. Both indexes
                // are read before connectSiblings changes the family.
                const int first = pedigree.indexOfSymbol(pedigree.firstSelectedSymbol());
                const int second = pedigree.indexOfSymbol(pedigree.nextSelectedSymbol());
                bool addedToSibship = false;
                // Despite its name, newSym is here one of the two selected individuals, the one
                // brought into the other's sibship. With 3 and 6 selected and newSym at 3, the
                // joined one is 6.
                if (!pedigree.connectSiblings(newSym, mum, dad, addedToSibship))
                    return;
                recordOnce();
                // The one whose sibship was joined; its parents are new when neither had any.
                const int joined = first == newSym ? second : first;
                if (fStructuredPedigree) {
                    // In an existing sibship the parents already have their place, so checking the
                    // family is enough; otherwise the parents are new and have to be placed first.
                    if (addedToSibship)
                        fStructuredPedigree->checkFamily(joined, pedigree.getSymbol(joined));
                    else
                        fStructuredPedigree->addParents(joined, mum, dad, true);
                    fStructuredPedigree->checkFamily(newSym, pedigree.getSymbol(newSym));
                }
                detectConsanguinityWhenAsked();
            }
            recordOnce();
            remakePartnerships();
            updatePositionsAfterAddition(newSym);
        });
    });
}

// What is selected decides the course: one individual, given a new partner first if addParent is
// set; two, who must be partners already; three, which is passed to addParents. None or more than
// three is refused. Inside this method the parameter addParent hides the method of that name.
void TPedigreeObject::addChild(eSexes sex, bool addParent, bool isMiscarriage, bool toLeft)
{
    takenBackWhenNotStored([&] {
        writtenAsOneEdit(databaseSource(), *fPedigree, [&] {
            TPedigree &pedigree = *fPedigree;
            const int selected = pedigree.numSymbolsSelected();
            if (selected == 0) {
                tellAdding(QStringLiteral("Adding child"),
                           QStringLiteral("No symbols selected!"),
                           QString(),
                           tiError);
                return;
            }
            if (selected == 3) {
                // Goes through both wrappers a second time, nested in this edit; it does its own
                // counting and recording, so this method returns straight after it.
                addParents(false);
                return;
            }
            if (selected > 3) {
                tellAdding(QStringLiteral("Adding child"),
                           QStringLiteral("Too many symbols selected"),
                           QString(),
                           tiError);
                return;
            }
            const int existing = pedigree.numSymbols();
            // Set when making the partner has already recorded the move. With 10 individuals
            // before, the partner gets index 10 and the child 11, and the single record made with
            // 10 covers both.
            bool recorded = false;
            bool givenChildren = false;
            int selectedInd = pedigree.indexOfSymbol(pedigree.firstSelectedSymbol());

            if (selected == 1) {
                reassignGenerations();
                if (addParent) {
                    eDirections direction = dNone;
                    int partner = -1;
                    const int made =
                        pedigree.addPartner(direction, partner, selectedInd, true, givenChildren);
                    if (made > 0) {
                        recordMove(existing);
                        recorded = true;
                        const TSymbol *individual = pedigree.getSymbol(selectedInd);
                        // The new partner stands to the left of a woman and to the right of anyone
                        // else.
                        const eDirections side =
                            individual && individual->sex() == female ? dLeft : dRight;
                        if (fStructuredPedigree)
                            fStructuredPedigree->addPartner(
                                side, partner, selectedInd, made, true, givenChildren);
                    }
                }
            } else {
                TSymbol *one = pedigree.firstSelectedSymbol();
                TSymbol *other = pedigree.nextSelectedSymbol();
                TRelationship *relationship = nullptr;
                // Missing symbols are tested first, so arePartners is never asked about a null
                // pointer.
                if (!one || !other || !pedigree.arePartners(one, other, relationship)) {
                    tellAdding(
                        QStringLiteral("Adding parents"),
                        QStringLiteral("Selected symbols are not partners"),
                        QStringLiteral("Perhaps you meant to use the Mother or Father buttons "
                                       "(with or without the Ctrl button)."));
                    return;
                }
            }

            // Needed again after the call above, because a partner may have joined since; with two
            // selected this is the first call.
            reassignGenerations();
            int sym = -1;
            int mum = -1;
            int dad = -1;
            if (!pedigree.addChild(sex, sym, mum, dad, selectedInd, -1, isMiscarriage))
                return;
            if (!recorded)
                recordMove(existing);
            TSymbol *child = pedigree.getSymbol(sym);
            if (fStructuredPedigree && child) {
                fStructuredPedigree->addChild(sym, mum, dad, selectedInd, toLeft);
                fStructuredPedigree->checkFamily(sym, child);
            }
            updatePositionsAfterAddition(sym);
            // Children given the new partner: their couple is drawn and kept as a reopened
            // family has it.
            if (givenChildren)
                remakePartnerships();
            // Comes after the positions have been updated, since the line to an only child depends
            // on where the child ended up.
            if (fStructuredPedigree && child)
                fStructuredPedigree->checkOnlyChildLinePositions(*child);
        });
    });
}

void TPedigreeObject::addPartner(eDirections direction)
{
    takenBackWhenNotStored([&] {
        writtenAsOneEdit(databaseSource(), *fPedigree, [&] {
            TPedigree &pedigree = *fPedigree;
            reassignGenerations();
            // The count decides how the family's result is read: 0 means success when two existing
            // individuals are joined, but no partner made when one was selected.
            const int selected = pedigree.numSymbolsSelected();
            const int existing = pedigree.numSymbols();
            // The family gets its own copy of the direction, so the layout below is still given
            // the one the caller asked for.
            eDirections side = direction;
            int sym = -1;
            int selectedInd = -1;
            bool givenChildren = false;
            const int made = pedigree.addPartner(side, sym, selectedInd, false, givenChildren);
            // One selected gets a new partner; two selected become partners unless refused (-1).
            // Any other count was refused (told) and changed nothing.
            const bool partnered = selected == 1 ? made == 1 : selected == 2 && made == 0;
            if (!partnered)
                return;
            recordMove(existing);
            // The family listed a childless partnership among its couples without issue itself.
            if (fStructuredPedigree)
                fStructuredPedigree->addPartner(
                    direction, sym, selectedInd, made, true, givenChildren);
            // Joining two existing individuals makes no newcomer, so -1 is passed; a new partner
            // is passed by index.
            updatePositionsAfterAddition(made > 0 ? sym : -1);
            // Children given the new partner: their couple is drawn and kept as a reopened
            // family has it.
            if (givenChildren)
                remakePartnerships();
            // Runs once the partnership exists, because joining two individuals who were there
            // before can make a couple of relatives.
            detectConsanguinityWhenAsked();
        });
    });
}

// Returns whether the family accepted the arrangement. False means it was refused and nothing was
// recorded; a failure leaves as an exception and not as false.
bool TPedigreeObject::addPRS(eSurrogateOrDonor kind)
{
    bool made = false;
    takenBackWhenNotStored([&] {
        made = writtenAsOneEdit(databaseSource(), *fPedigree, [&] {
            TPedigree &pedigree = *fPedigree;
            reassignGenerations();
            const int existing = pedigree.numSymbols();
            bool addedPartner = false;
            bool addedChild = false;
            int ids = -1;
            int idp = -1;
            int idc = -1;
            if (!pedigree.addPRS(kind, addedPartner, addedChild, ids, idp, idc))
                return false;
            recordMove(existing);
            if (fStructuredPedigree) {
                // The partner idp is placed beside ids, to the left for an ovum donor arrangement
                // and to the right for the other kinds.
                if (addedPartner && idp >= 0 && ids >= 0)
                    fStructuredPedigree->addPartner(
                        kind == sdSurrogateOvumDonor ? dLeft : dRight, idp, ids, 1, true, false);
                // The parents are read from the child itself, as the family's call hands back
                // indexes for the arrangement but not which of them is mother or father. Without a
                // new child the pointer is null and the step is skipped.
                if (const TSymbol *child = addedChild ? pedigree.getSymbol(idc) : nullptr)
                    fStructuredPedigree->addChild(idc, child->MumID(), child->DadID(), ids, false);
            }
            bool useGraphWiz = false;
            resetStructuredPedigree(true, useGraphWiz);
            if (keepKeyClearOfFamily())
                savePositions();
            return true;
        });
    });
    return made;
}

// The layout is reset before the twins are set, and partnerships are remade just when the family
// reports that it changed something. No individual is added, so no move is recorded here.
void TPedigreeObject::setTwins(ePregnancyType twinType)
{
    storedOrTakenBack([&] {
        bool useGraphWiz = false;
        resetStructuredPedigree(false, useGraphWiz);
        if (fPedigree->setTwins(twinType))
            remakePartnerships();
    });
}

void TPedigreeObject::breakMultiplePregnancy()
{
    storedOrTakenBack([&] {
        bool useGraphWiz = false;
        resetStructuredPedigree(false, useGraphWiz);
        const TSymbol *leaving = fPedigree->firstSelectedSymbol();
        // A pregnancy number of -1 marks an individual who is not part of a multiple pregnancy.
        // The test has to come before the break, which may change that number.
        if (!leaving || leaving->PregnancyNum() == -1)
            return;
        fPedigree->breakMultiplePregnancy();
        remakePartnerships();
    });
}

// ---- an individual for an outside host ----

bool TPedigreeObject::holdsStoredFamily(int pedigreeID) const
{
    // True when the window shows this family and the database lock is held for the same one. The
    // test for a negative ID keeps -1, the mark for none, from matching a family or lock that has
    // no ID either.
    const TPedigreeDBSource *db = databaseSource();
    return db && pedigreeID >= 0 && fPedigree->DBPedigreeID() == pedigreeID
           && db->heldLockID() == pedigreeID;
}

// Returns the new individual's database ID, or -1 when there is no database, the family is
// read-only or no numeric ID came back. idNum is written on success alone, so callers must check
// the result first.
int TPedigreeObject::addHostIndividual(int &idNum)
{
    TPedigree &pedigree = *fPedigree;
    TPedigreeDBSource *db = databaseSource();
    if (!db)
        return -1;
    // Shown in part, or read-only for the moment: a row added beside the window now would take
    // the number the window gives its next newcomer once it may write again.
    if (pedigree.IsReadOnlyPedigree()) {
        tellAdding(QStringLiteral("Creating individual"),
                   QStringLiteral("The pedigree window shows this family read-only, so no "
                                  "individual can be added to it now."),
                   QStringLiteral("Show the whole family, writable, and try again."),
                   tiWarning);
        return -1;
    }
    // A plain pointer to a symbol the family owns. It stays null until addSymbol has succeeded,
    // and must not be used after takeBack.
    TSymbol *added = nullptr;
    // Removes the newcomer only while he is still the last symbol. If the failure came before he
    // was added, the pointer is null and nobody is removed, so an existing individual cannot be
    // dropped by mistake.
    const auto takeBack = [&] {
        if (added && pedigree.numSymbols() > 0
            && pedigree.getSymbol(pedigree.numSymbols() - 1) == added)
            pedigree.takeLastSymbol();
    };
    try {
        writtenAsOneEdit(db, pedigree, [&] {
            // The row an outside host's new individual starts from: a man, alive, one person,
            // without parents.
            auto symbol = std::make_unique<TSymbol>();
            symbol->setSex(male);
            symbol->setIndState(Alive);
            symbol->setMumID(-1);
            symbol->setDadID(-1);
            // Added to the family before saving, because the row is written with his index, the
            // last in the list.
            added = pedigree.addSymbol(std::move(symbol));
            db->saveIndividual(setSymInfo{}, *added, pedigree.numSymbols() - 1, pedigree, nullptr);
        });
    } catch (...) {
        takeBack();
        throw;
    }
    // The flag tells an ID that is no number from a genuine value; without it a failed conversion
    // would look like ID 0.
    bool stored = false;
    const int id = added->getDBID(PedigreeDB).toInt(&stored);
    if (!stored) {
        takeBack();
        return -1;
    }
    idNum = added->PtNo().toInt();

    // Placed as a founder a source added: at the right of the top generation.
    try {
        // Kept apart from the write above, so that trouble with the positions does not take back
        // an individual whose row is stored. Exceptions other than a database error still reach
        // the caller.
        if (fStructuredPedigree) {
            // The list and the count describe the single newcomer to the layout. Both are emptied
            // afterwards, so he is not treated as new again by a later layout.
            pedigree.newIndList.assign(1, pedigree.numSymbols() - 1);
            pedigree.numNewInds = 1;
            fStructuredPedigree->setInitialGenerations(true, 1);
            pedigree.newIndList.clear();
            pedigree.numNewInds = 0;
            savePositions();
        } else {
            ResetSymbolPositions(true);
        }
    } catch (const TDatabaseError &) {
        // The database layer told the user; the individual's row stands, and his place is
        // stored with the next positions.
    }
    return id;
}
