// The page "Markers" of the individual data form.
#include "dataentry/forms/uMarkersPage.h"
#include "model/uSymbols.h"
#include "uIndDataForm.h"
#include "ui_uIndDataForm.h"

#include <QLayout>

void TIndDataForm::makeMarkersPage()
{
    fMarkersPage = new TMarkersPage(fUi->MarkersPage);
    fUi->MarkersPage->layout()->addWidget(fMarkersPage);
}

void TIndDataForm::prepareMarkersPage()
{
    // The window's own source, which holds the family's lock and check-point.
    fMarkersPage->setSource(databaseSource);
    fMarkersPage->showIndividual(fSymbol->getDBID(PedigreeDB), fSymbol->sex() == male, fReadOnly);
}

void TIndDataForm::closeMarkersPage()
{
    fMarkersPage->leavePage();
}
