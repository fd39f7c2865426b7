// The page "Info for risks" of the individual data form.
#include "uIndDataForm.h"

void TIndDataForm::makeRiskInfoPage() {}

void TIndDataForm::prepareRiskInfoPage() {}

void TIndDataForm::applyRiskInfoPage() {}
