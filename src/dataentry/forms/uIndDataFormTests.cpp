// The page "Test results" of the individual data form.
#include "uIndDataForm.h"

void TIndDataForm::makeTestResultsPage() {}

void TIndDataForm::prepareTestResultsPage() {}

void TIndDataForm::closeTestResultsPage() {}
