// The page "Haplotype bars" of the individual data form.
#include "uIndDataForm.h"

void TIndDataForm::makeHaplotypeBarsPage() {}

void TIndDataForm::prepareHaplotypeBarsPage() {}

void TIndDataForm::applyHaplotypeBarsPage() {}
