#include "foundation/uPresenter.h"
#include "foundation/uRezuzDate.h"
#include "model/uAnnotations.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"
#include "model/uSymbols.h"
#include "window/uEditTransaction.h"
#include "window/uPedigreeObject.h"
#include "window/uQuickEditForms.h"
#include "window/uStructuredPedigree.h"

#include <vector>

// The controller's sequences that take individuals, links and partnerships away, hide and show
// them, and save what the quick forms changed. Each runs the family's operation first; the
// layout then follows.

namespace {

/** A couple the family reported, with at least one partner. */
bool reported(int mum, int dad)
{
    return mum != -1 || dad != -1;
}

/** What the quick individual form changes of an individual, as it stood when taken. */
class TQuickFormFields
{
public:
    explicit TQuickFormFields(const TSymbol &symbol)
        : fFirstName(symbol.FirstName())
        , fLastName(symbol.LastName())
        , fMaidenName(symbol.maidenName())
        , fIndividualID(symbol.individualID())
        , fAge(symbol.ageStr())
        , fAdditionalInfo(symbol.AdditionalInfo())
        , fState(symbol.IndState())
    {
        fBirth.Assign(symbol.DOB());
        fDeath.Assign(symbol.DOD());
    }
    void putBack(TSymbol &symbol) const
    {
        symbol.setIndState(fState);
        symbol.setFirstName(fFirstName);
        symbol.setLastName(fLastName);
        symbol.setMaidenName(fMaidenName);
        symbol.setIndividualID(fIndividualID);
        symbol.setAgeStr(fAge);
        symbol.setAdditionalInfo(fAdditionalInfo);
        symbol.DOB().Assign(fBirth);
        symbol.DOD().Assign(fDeath);
    }

private:
    QString fFirstName;
    QString fLastName;
    QString fMaidenName;
    QString fIndividualID;
    QString fAge;
    QStringList fAdditionalInfo;
    eIndState fState;
    TRezuzDate fBirth;
    TRezuzDate fDeath;
};

/** What the additional quick edit form changes of an individual, as it stood when taken. */
class TAdditionalFormFields
{
public:
    explicit TAdditionalFormFields(const TSymbol &symbol)
        : fSex(symbol.sex())
        , fNumInd(symbol.numIndsRepresented())
        , fAdoption(symbol.AdoptionStatus())
        , fHealthNum(symbol.healthNum())
        , fHealthNumFormat(symbol.HealthNumFormat())
        , fHealthNumVerified(symbol.healthNumVerified())
    {}
    void putBack(TSymbol &symbol) const
    {
        symbol.setSex(fSex);
        symbol.setNumIndsRepresented(fNumInd);
        symbol.setAdoptionStatus(fAdoption);
        // The number is laid out for the format it is set under.
        symbol.setHealthNumFormat(fHealthNumFormat);
        symbol.setHealthNum(fHealthNum);
        symbol.setHealthNumVerified(fHealthNumVerified);
    }

private:
    eSexes fSex;
    int fNumInd;
    eAdoptionStatus fAdoption;
    QString fHealthNum;
    eHealthNumFormats fHealthNumFormat;
    bool fHealthNumVerified;
};

} // namespace

void TPedigreeObject::BreakPedigreeLinks()
{
    storedOrTakenBack([this] { breakLinksOfSelected(); });
}

void TPedigreeObject::breakLinksOfSelected()
{
    bool useGraphWiz = false;
    resetStructuredPedigree(false, useGraphWiz);
    // Taken before: BreakLinks answers only the last individual it handled.
    std::vector<int> selected;
    for (int i = 0; i < fPedigree->numSelectedObjects(); ++i)
        if (auto *symbol = dynamic_cast<TSymbol *>(fPedigree->getSelection(i)))
            selected.push_back(fPedigree->indexOfSymbol(symbol));
    int mum = -1;
    int dad = -1;
    int mum1 = -1;
    int dad1 = -1;
    const int last = fPedigree->BreakLinks(mum, dad, mum1, dad1);
    if (fStructuredPedigree) {
        if (reported(mum, dad))
            fStructuredPedigree->removeFamily(mum, dad);
        if (reported(mum1, dad1))
            fStructuredPedigree->removeFamily(mum1, dad1);
        // Each individual handled leaves its parents' family, up to the last one handled.
        if (last != -1)
            for (const int idx : selected) {
                fStructuredPedigree->BreakLinksToParents(idx);
                if (idx == last)
                    break;
            }
    }
    remakePartnerships();
}

std::vector<int> TPedigreeObject::DeleteSelectedSymbols()
{
    // The transaction takes back every row the edit wrote; the family in memory goes back
    // with it, so that it shows what is stored.
    const TPedigree::TDeletionRestorePoint before = fPedigree->deletionRestorePoint();
    try {
        return deleteSelectedAsOneEdit();
    } catch (...) {
        fPedigree->restoreDeletion(before);
        relayoutAfterFailedEdit();
        throw;
    }
}

std::vector<int> TPedigreeObject::deleteSelectedAsOneEdit()
{
    return writtenAsOneEdit(databaseSource(), *fPedigree, [this] {
        const std::vector<int> deleted = fPedigree->DeleteSelectedSymbols();
        // The family cleared its selection: nothing is left for BreakLinks to cut, so the donor
        // arrangements of the deleted stay with the other children they hold.
        breakLinksOfSelected();
        if (fStructuredPedigree)
            for (const int idx : deleted)
                fStructuredPedigree->deleteFromFamilies(idx, eWhoInFam{wfMum, wfDad, wfChild});
        remakePartnerships();
        bool useGraphWiz = false;
        resetStructuredPedigree(false, useGraphWiz);
        return deleted;
    });
}

void TPedigreeObject::removeCurrentMarriage()
{
    storedOrTakenBack([this] {
        bool aborting = false;
        int mum = -1;
        int dad = -1;
        fPedigree->removeCurrentMarriage(aborting, mum, dad);
        if (aborting && fStructuredPedigree)
            fStructuredPedigree->removeFamily(mum, dad);
    });
}

void TPedigreeObject::editCurrentMarriage(Qt::KeyboardModifiers shift)
{
    // The partnership form edits the family's copy of the couple's values, which the restore
    // point keeps; the partnership itself is made again from it when the edit is taken back.
    storedOrTakenBack([&] {
        bool aborting = false;
        int mum = -1;
        int dad = -1;
        fPedigree->editCurrentMarriage(aborting, mum, dad, shift);
        if (aborting && fStructuredPedigree)
            fStructuredPedigree->removeFamily(mum, dad);
    });
}

void TPedigreeObject::editAnnotation()
{
    TAnnotation *annotation = fPedigree->AnnotationSelected();
    if (!annotation)
        return;
    // What the editor gives is stored as one edit; when it cannot be, the text is put back.
    const QByteArray before = annotation->stream();
    bool emptied = false;
    try {
        storedOrTakenBack([&] { emptied = fPedigree->editAnnotation(*annotation); });
    } catch (...) {
        annotation->stream() = before;
        throw;
    }
    // An annotation whose text was emptied is gone from the database: the family lets it go.
    if (emptied)
        fPedigree->removeAnnotationObject(annotation);
}

void TPedigreeObject::editInfoSrc()
{
    fPedigree->AddSymAsSource(fPedigree->firstSelectedSymbol());
}

void TPedigreeObject::DeleteKeyPressed()
{
    if (!fPedigree->AnnotationSelected())
        return;
    // The rows go in one edit, from the last selected to the first; the annotations leave the
    // drawing only once that is stored, so that a failure leaves every one of them in place.
    std::vector<TAnnotation *> deleted;
    storedOrTakenBack([&] {
        for (int k = fPedigree->numSelectedObjects() - 1; k >= 0; --k)
            if (auto *annotation = dynamic_cast<TAnnotation *>(fPedigree->getSelection(k))) {
                pedigreeWriter().DeleteAnnotation(*fPedigree, *annotation);
                deleted.push_back(annotation);
            }
    });
    for (TAnnotation *annotation : deleted)
        fPedigree->removeAnnotationObject(annotation);
}

void TPedigreeObject::HideSymbolInformation()
{
    storedOrTakenBack([this] { fPedigree->HideSymbolInformation(); });
    // Information shown again writes the texts under the symbols again.
    spaceRowsOfSelectedAfterTextEdit();
}

void TPedigreeObject::UnhideSymbolInformation()
{
    storedOrTakenBack([this] { fPedigree->UnhideSymbolInformation(); });
    spaceRowsOfSelectedAfterTextEdit();
}

void TPedigreeObject::ShowAll()
{
    const bool partial = fPedigree->IsPartialPedigree();
    try {
        storedOrTakenBack([this] {
            fPedigree->ShowAll();
            rebuildFromPositions();
        });
    } catch (...) {
        fPedigree->setIsPartialPedigree(partial);
        throw;
    }
}

void TPedigreeObject::HideSelectedSymbols()
{
    storedOrTakenBack([this] {
        fPedigree->HideSelectedSymbols();
        fPedigree->clearRelationships();
        remakePartnerships();
        bool useGraphWiz = false;
        resetStructuredPedigree(false, useGraphWiz);
    });
}

void TPedigreeObject::HideUnhideSymbols()
{
    // The form writes each individual shown or hidden as it closes: all of it is one edit.
    storedOrTakenBack([this] {
        if (fPedigree->HideUnhideSymbols())
            rebuildFromPositions();
    });
}

void TPedigreeObject::relayoutAfterUndo()
{
    rebuildFromPositions();
    // The key went back with the step; people the step left where they were (those added)
    // may stand under it again.
    keepKeyClearOfFamily();
    savePositions();
}

void TPedigreeObject::relayoutAfterFailedEdit()
{
    bool useGraphWiz = false;
    bool relationshipsError = false;
    fStructuredPedigree.reset();
    fStructuredPedigree = TStructuredPedigree::Create(*fPedigree, true, useGraphWiz, true);
    fStructuredPedigree->createRelationships(*fPedigree, relationshipsError);
}

void TPedigreeObject::rebuildFromPositions()
{
    bool useGraphWiz = false;
    fStructuredPedigree.reset();
    fStructuredPedigree = TStructuredPedigree::Create(*fPedigree, true, useGraphWiz, true);
    fStructuredPedigree->createRelationships(*fPedigree, recreateDBRelationships);
    rewriteRelationships();
}

// ---- the quick forms ----

void TPedigreeObject::QuickEdit(int vkVal)
{
    if (vkVal != Qt::Key_I)
        return;
    TSymbol *symbol = fPedigree->firstSelectedSymbol();
    if (!symbol)
        return;
    IQuickIndividualForm &form = fQuickIndForm ? *fQuickIndForm : quickIndividualForm();
    const TQuickFormFields before(*symbol);
    // "Manifestation" opens the individual's details from the form: what they write and what
    // the form changed are one edit, and all of it is put back when it cannot be stored.
    try {
        editedInIndividualForm([&] {
            if (form.showQuickIndividual(*symbol, *fPedigree) != mrOk)
                return;
            pedigreeWriter().saveIndividual(setSymInfo{siFirstName,
                                                       siSurname,
                                                       siMaidenName,
                                                       siDOB,
                                                       siDOD,
                                                       siIndState,
                                                       siAge,
                                                       siID,
                                                       siAddInfo},
                                            *symbol,
                                            fPedigree->indexOfSymbol(symbol),
                                            *fPedigree,
                                            nullptr);
        });
    } catch (...) {
        before.putBack(*symbol);
        throw;
    }
}

void TPedigreeObject::addEdit()
{
    TSymbol *symbol = fPedigree->firstSelectedSymbol();
    if (!symbol)
        return;
    const bool readOnly = fPedigree->IsReadOnlyPedigree();
    const eSexes formerSex = symbol->sex();
    const TAdditionalFormFields before(*symbol);
    if (additionalEditForm().showAdditionalEdit(*symbol, readOnly) != mrOk || readOnly)
        return;
    // What the form changed is put back when it cannot be stored.
    try {
        storedOrTakenBack([&] {
            pedigreeWriter().saveIndividual(
                setSymInfo{siSex, siNumInd, siAdoptionStatus, siNHSNum, siHNFormat, siHNVerified},
                *symbol,
                fPedigree->indexOfSymbol(symbol),
                *fPedigree,
                nullptr);
            // A new sex changes who is the mother of the partnership, as the window's sex
            // change does.
            if (symbol->sex() != formerSex)
                fPedigree->partnersFollowSex(*symbol);
        });
    } catch (...) {
        before.putBack(*symbol);
        throw;
    }
    // A health number now shown writes a line more under the symbol.
    spaceRowsAfterTextEdit({fPedigree->indexOfSymbol(symbol)});
}
