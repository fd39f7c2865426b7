#include "database/uPedigreeDB.h"
#include "dataentry/forms/uPedigreeInfoForm.h"
#include "dataentry/forms/uSymbolMeanings.h"
#include "model/uPedigree.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uPedigreeObject.h"

void TPedigreeForm::PedigreeActionExecute()
{
    showPedigreeInformation(PedigreeObject().Pedigree(), PedigreeObject().databaseSource(), this);
    // The name and number the drawing shows may have changed.
    repaintDrawing();
}

void TPedigreeForm::SymbolsMeaningActionExecute()
{
    TPedigree &pedigree = PedigreeObject().Pedigree();
    TPedigreeDBSource *source = PedigreeObject().databaseSource();
    TSymbolMeanings meanings = pedigree.symbolMeaningsArray();
    if (!editSymbolMeanings(meanings,
                            sfUser,
                            QStringLiteral("Edit pedigree symbol meanings"),
                            source ? source->symbolMeaningWidth() : -1,
                            this))
        return;
    // A read-only family shows the meanings until it is closed; its stored ones stay. Meanings
    // that cannot be stored are not shown either: the family keeps those it had.
    if (source && !pedigree.IsReadOnlyPedigree() && pedigree.DBPedigreeID() >= 0) {
        try {
            source->saveSymbolMeanings(pedigree.DBPedigreeID(), meanings, pedigree, nullptr);
        } catch (const TDatabaseError &) {
            return; // told by the source, and nothing of it kept
        }
    }
    pedigree.symbolMeaningsArray() = meanings;
    setSymbolsPanelMeanings();
}

void TPedigreeForm::DefMeaningsActionExecute()
{
    TSymbolMeaningsForm form(this);
    form.editProgramMeanings(sfDefault);
}
