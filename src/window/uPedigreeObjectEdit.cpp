#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uDBCommand.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uRezuzDate.h"
#include "model/uAnnotations.h"
#include "model/uGeneticMarkers.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "model/uTestResults.h"
#include "window/uEditTransaction.h"
#include "window/uPedigreeObject.h"
#include "window/uStructuredPedigree.h"
#include "window/uQuickEditForms.h"
#include "window/uUndoManager.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// The controller's editing operations: each wraps one change of the family and writes it.

namespace {

/**
 * A new annotation's distance, in drawing pixels, from the view's corner when nobody pressed,
 * and its least distance from the drawing's top and left edges: the margin within which the
 * drawing moves free annotations beyond the family after a layout.
 */
constexpr int kNewAnnotationMargin = 50;

/** The selected individuals, in selection order. */
std::vector<TSymbol *> selectedSymbols(const TPedigree &pedigree)
{
    std::vector<TSymbol *> symbols;
    for (int i = 0; i < pedigree.numSelectedObjects(); ++i)
        if (auto *symbol = dynamic_cast<TSymbol *>(pedigree.getSelection(i)))
            symbols.push_back(symbol);
    return symbols;
}

/** Whether an individual that is not deleted has the one at idx as mother or father. */
bool hasChildren(const TPedigree &pedigree, int idx)
{
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        const TSymbol *symbol = pedigree.getSymbol(i);
        if (!symbol->isDeleted() && (symbol->MumID() == idx || symbol->DadID() == idx))
            return true;
    }
    return false;
}

/**
 * What the individual data form may change of an individual in memory, as it stood when the
 * form opened: its published properties, dates, texts, diagnoses, test results, risk record
 * and markers. Put back when what the form changed cannot be stored.
 */
class TIndividualFormFields
{
public:
    explicit TIndividualFormFields(TSymbol &symbol)
        : fSymbol(&symbol)
        , fAge(symbol.ageStr())
        , fHealthNum(symbol.healthNum())
        , fHealthNumFormat(symbol.HealthNumFormat())
        , fComment(symbol.comment())
        , fAdditionalInfo(symbol.AdditionalInfo())
        , fPopupInfo(symbol.PopupInfo())
    {
        for (const TPropertyInfo<TSymbol> &property : TSymbol::propertyTable())
            if (property.setter)
                fProperties.push_back({&property, property.getter(symbol)});
        fBirth.Assign(symbol.DOB());
        fDeath.Assign(symbol.DOD());
        for (int i = 0; i < symbol.numManifestations(); ++i) {
            const TIndManifestation &diagnosis = *symbol.getManifestation(i);
            fDiagnoses.push_back({diagnosis.ID(),
                                  diagnosis.IndManifestationDBID(),
                                  diagnosis.ManifestationTableDBID(),
                                  std::make_unique<TIndManifestation>(
                                      -1, diagnosis.ID(), diagnosis.ManifestationStatus())});
        }
        for (const std::unique_ptr<TTestResult> &result : symbol.testResults())
            fTestResults.push_back(*result);
        fRisk.Assign(symbol.RiskInfoRec());
        const TIndMarkers &markers = symbol.Markers();
        for (int m = 0; m < markers.numMarkers(); ++m)
            fMarkers.push_back(*markers.getMarker(m));
    }

    void putBack() const
    {
        TSymbol &symbol = *fSymbol;
        for (const TProperty &property : fProperties)
            property.info->setter(symbol, property.value);
        // The age's own text, not the one its code gives; the number laid out for its format.
        symbol.setAgeStr(fAge);
        symbol.setHealthNumFormat(fHealthNumFormat);
        symbol.setHealthNum(fHealthNum);
        symbol.DOB().Assign(fBirth);
        symbol.DOD().Assign(fDeath);
        symbol.setComment(fComment);
        symbol.setAdditionalInfo(fAdditionalInfo);
        symbol.setPopupInfo(fPopupInfo);
        symbol.clearManifestations();
        for (const TDiagnosis &diagnosis : fDiagnoses) {
            int index = -1;
            bool changed = false;
            symbol.addManifestation(diagnosis.position,
                                    diagnosis.statuses->ManifestationStatus(),
                                    index,
                                    changed,
                                    diagnosis.rowID,
                                    diagnosis.diseaseTableID);
        }
        symbol.testResults().clear();
        for (const TTestResult &result : fTestResults)
            symbol.testResults().push_back(std::make_unique<TTestResult>(result));
        symbol.RiskInfoRec().Assign(fRisk);
        TIndMarkers &markers = symbol.Markers();
        markers.Clear();
        for (const TIndMarker &was : fMarkers) {
            TIndMarker &marker = markers.AddMarker(was.Name(),
                                                   was.chromosome(),
                                                   0,
                                                   0,
                                                   0,
                                                   0,
                                                   0,
                                                   0,
                                                   0,
                                                   0,
                                                   0,
                                                   0,
                                                   0,
                                                   0,
                                                   was.DBID(),
                                                   was.IsInDB());
            for (int a = 1; a <= 4; ++a)
                marker.setAllele(a, was.getAllele(a));
            marker.setNAlleles(was.nAlleles());
        }
    }

private:
    struct TProperty
    {
        const TPropertyInfo<TSymbol> *info;
        QVariant value;
    };
    struct TDiagnosis
    {
        int position;
        int rowID;
        int diseaseTableID;
        std::unique_ptr<TIndManifestation> statuses; // holds a copy of the statuses
    };
    TSymbol *fSymbol;
    std::vector<TProperty> fProperties;
    QString fAge;
    QString fHealthNum;
    eHealthNumFormats fHealthNumFormat;
    TRezuzDate fBirth;
    TRezuzDate fDeath;
    QStringList fComment;
    QStringList fAdditionalInfo;
    QStringList fPopupInfo;
    std::vector<TDiagnosis> fDiagnoses;
    std::vector<TTestResult> fTestResults;
    TRiskInfoRec fRisk;
    std::vector<TIndMarker> fMarkers;
};

} // namespace

void TPedigreeObject::changeSex(eSexes sex)
{
    TPedigree &pedigree = *fPedigree;
    const QString title = QStringLiteral("Editing symbol");
    for (TSymbol *symbol : selectedSymbols(pedigree)) {
        if (symbol->sex() == sex) {
            showMessageDialog(title,
                              QStringLiteral("The sex of the symbol is already ") + sexToText(sex)
                                  + QStringLiteral("."),
                              QStringLiteral("No change will be made"),
                              cbCancel,
                              0,
                              tiInformation);
            continue;
        }
        const int answer =
            showMessageDialog(title,
                              QStringLiteral("Change sex from ") + sexToText(symbol->sex())
                                  + QStringLiteral(" to ") + sexToText(sex) + QStringLiteral("?"),
                              QStringLiteral("Click OK if sex to be changed, otherwise Cancel"),
                              cbOK | cbCancel,
                              0,
                              tiQuestion);
        if (answer != mrOk)
            continue;
        // Each individual's change is one edit, taken back with its sex when it cannot be
        // stored; the ones changed before it stay.
        const eSexes former = symbol->sex();
        try {
            storedOrTakenBack([&] {
                symbol->setSex(sex);
                pedigreeWriter().saveIndDetail(setSymInfo{siSex}, *symbol, pedigree);
                pedigree.partnersFollowSex(*symbol);
            });
        } catch (...) {
            symbol->setSex(former);
            throw;
        }
    }
}

void TPedigreeObject::SetNoIssue()
{
    TPedigree &pedigree = *fPedigree;
    TSymbol *symbol = pedigree.firstSelectedSymbol();
    if (!symbol)
        return;
    if (hasChildren(pedigree, pedigree.indexOfSymbol(symbol))) {
        showMessageDialog(QStringLiteral("Editing \"No issue\" status"),
                          QStringLiteral("This symbol has children!"),
                          QString(),
                          cbOK,
                          0,
                          tiInformation);
        return;
    }
    const bool former = symbol->NoIssue();
    try {
        storedOrTakenBack([&] {
            symbol->setNoIssue(!former);
            pedigreeWriter().saveIndDetail(setSymInfo{siNoIssue}, *symbol, pedigree);
        });
    } catch (...) {
        symbol->setNoIssue(former);
        throw;
    }
}

void TPedigreeObject::shiftSymbols(eDirections direction)
{
    storedOrTakenBack([&] {
        // The positions before the move are kept first, so that the move is one step of Undo.
        if (fPedigree->numSelectedObjects() > 0)
            recordMove();
        fPedigree->shiftSymbols(direction);
        storeMovedObjects(true);
    });
}

void TPedigreeObject::resetMarriageLines()
{
    if (!fStructuredPedigree)
        return;
    TPedigree &pedigree = *fPedigree;
    for (int r = 0; r < pedigree.numRelationships(); ++r) {
        TRelationship *relationship = pedigree.getRelationship(r);
        if (fStructuredPedigree->thereAreInterveningSymbols(*relationship))
            continue;
        relationship->setLineType(settings().RelLinePosSetting());
        pedigreeWriter().saveRelationship(setRelInfo{riRelType}, *relationship, pedigree, nullptr);
    }
}

void TPedigreeObject::addAnnotation(IAnnotationEditor &form)
{
    auto annotation = std::make_unique<TAnnotation>(&form);
    form.annotationStream().clear();
    form.setAnnotationName(annotation->name());
    const int result = form.showEditor(false);
    if (result == mrOk && !form.annotationStream().isEmpty()) {
        QByteArray &stream = annotation->stream();
        stream = form.annotationStream();
        if (!stream.endsWith('\0'))
            stream.append('\0');
        // Where the user pressed last (the double click that asked for it) in the drawing, or
        // a margin in from the view's corner when nobody pressed, clear of what stands over
        // that corner. Never within the margin at the drawing's top and left edges: the
        // drawing sends a free annotation found there beyond the family at its next layout,
        // out of view. The box starts there until it is drawn.
        const TPoint origin = drawingOrigin();
        const double scale = settings().scaling() > 0 ? double(settings().scaling()) : 1.0;
        const TPoint pressed =
            fOrigin == TPoint{} ? TPoint{kNewAnnotationMargin, kNewAnnotationMargin} : fOrigin;
        const int x =
            std::max(kNewAnnotationMargin, int(std::lround((pressed.X + origin.X) / scale)));
        const int y =
            std::max(kNewAnnotationMargin, int(std::lround((pressed.Y + origin.Y) / scale)));
        annotation->setPX(x);
        annotation->setPY(y);
        const int left = x - int(std::lround(origin.X / scale));
        const int top = y - int(std::lround(origin.Y / scale));
        annotation->setObjectRect({left, top, left, top});
        // Anchored to its nearest individual as a move would leave it, and stored so, as one
        // edit: an annotation that cannot be stored leaves the drawing again.
        try {
            storedOrTakenBack([&] {
                TAnnotation *added = fPedigree->addAnnotation(std::move(annotation));
                if (!anchorToNearestSymbol(*added))
                    pedigreeWriter().savePedigreeObject(*fPedigree, *added, nullptr);
            });
        } catch (...) {
            form.annotationStream().clear();
            throw;
        }
    }
    form.annotationStream().clear();
}

void TPedigreeObject::RemoveAnchor()
{
    fPedigree->RemoveAnchor();
}

void TPedigreeObject::setProbands(eProbands probandState, bool alone)
{
    storedOrTakenBack([&] {
        if (alone)
            fPedigree->clearProbands(true);
        fPedigree->setProbands(probandState);
    });
}

void TPedigreeObject::changeSymbolSet(int tag)
{
    storedOrTakenBack([&] { fPedigree->changeSymbolSet(tag); });
}

void TPedigreeObject::EditSymbolDetails(int page)
{
    editedInIndividualForm([&] { fPedigree->EditSymbolDetails(page); });
}

void TPedigreeObject::editedInIndividualForm(const std::function<void()> &edit)
{
    // The form writes as the user works on its pages and again when it closes: all of it is
    // one edit. What was typed is put back before the family and its layout are.
    std::vector<TSymbol *> edited = selectedSymbols(*fPedigree);
    // A double-click on an allele edits the markers of its individual, selected or not.
    if (TSymbol *alleleOf = fPedigree->SelectedMarkerSym();
        alleleOf && std::find(edited.begin(), edited.end(), alleleOf) == edited.end())
        edited.push_back(alleleOf);
    std::vector<std::unique_ptr<TIndividualFormFields>> before;
    for (TSymbol *symbol : edited)
        before.push_back(std::make_unique<TIndividualFormFields>(*symbol));
    takenBackWhenNotStored([&] {
        try {
            writtenAsOneEdit(databaseSource(), *fPedigree, edit);
        } catch (...) {
            for (const std::unique_ptr<TIndividualFormFields> &fields : before)
                fields->putBack();
            throw;
        }
    });
}

void TPedigreeObject::ExportAsCSV()
{
    fPedigree->ExportAsCSV();
}

void TPedigreeObject::selectAll()
{
    fPedigree->selectAll();
}

void TPedigreeObject::addManifestation(int DBID, const QString &name)
{
    fPedigree->addManifestation(DBID, name, true);
}

void TPedigreeObject::updateQuickEdit()
{
    const bool on = !settings().QuickEdit();
    settings().setQuickEdit(on);
    fQuickIndForm = on ? makeQuickIndividualForm() : nullptr;
    if (on && fPedigree->numSymbolsSelected() == 0)
        fPedigree->selectFirstSymbol();
}

void TPedigreeObject::moveSelection(eDirections direction, bool add)
{
    TSymbol *first = fPedigree->firstSelectedSymbol();
    if (!first || !fStructuredPedigree)
        return;
    const int next = fStructuredPedigree->moveSelection(direction, *first);
    if (next < 0 || next >= fPedigree->numSymbols())
        return;
    fPedigree->selectSymbol(next, add);
}

// ---- the steps the editing sequences are made of ----

void TPedigreeObject::reassignGenerations()
{
    if (fStructuredPedigree)
        fStructuredPedigree->setInitialGenerations(true, 0);
}

void TPedigreeObject::recordMove(int existing)
{
    if (TUndoRedoManager *manager = undoManager())
        manager->ExecCommand(std::make_shared<TMoveUndoRec>(fPedigree.get(), existing));
}

void TPedigreeObject::remakePartnerships()
{
    if (!fStructuredPedigree)
        return;
    fStructuredPedigree->createRelationships(*fPedigree, recreateDBRelationships);
    rewriteRelationships();
}

void TPedigreeObject::updatePositionsAfterAddition(int newSym)
{
    if (!fStructuredPedigree)
        return;
    if (!settings().useSimplePositioning())
        fStructuredPedigree->setIndividualPositions(true, false, -1, -1, false);
    else if (newSym >= 0)
        fStructuredPedigree->spaceFromNewSym(newSym);
    // A newcomer under a key nobody placed moves it, in the same step.
    keepKeyClearOfFamily();
    // The database source writes only the positions that differ from those it stored.
    savePositions();
}
