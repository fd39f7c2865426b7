// The page "Test results" of the individual data form.
#include "dataentry/forms/uTestResultsPage.h"
#include "uIndDataForm.h"
#include "ui_uIndDataForm.h"

#include <QLayout>

void TIndDataForm::makeTestResultsPage()
{
    fTestResultsPage = new TTestResultsPage(fUi->TestResultsPage);
    fUi->TestResultsPage->layout()->addWidget(fTestResultsPage);
}

void TIndDataForm::prepareTestResultsPage()
{
    // Showing steps 18 and 20: the results of a stored individual, else the note.
    fTestResultsPage->showIndividual(fSymbol, basePedigree, fReadOnly, databaseSource);
}

void TIndDataForm::closeTestResultsPage()
{
    fTestResultsPage->closePage();
}
