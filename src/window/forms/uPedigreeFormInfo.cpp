#include "dataentry/forms/uPedigreeInfoForm.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uPedigreeObject.h"

void TPedigreeForm::PedigreeActionExecute()
{
    showPedigreeInformation(PedigreeObject().Pedigree(), PedigreeObject().databaseSource(), this);
    // The name and number the drawing shows may have changed.
    repaintDrawing();
}
