// The page "Markers" of the individual data form.
#include "uIndDataForm.h"

void TIndDataForm::makeMarkersPage() {}

void TIndDataForm::prepareMarkersPage() {}

void TIndDataForm::closeMarkersPage() {}
