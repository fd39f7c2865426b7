#include "model/uAnnotations.h"

namespace {

int gAnnotationCounter = 0;

} // namespace

IAnnotationEditor::~IAnnotationEditor() = default;

TAnnotation::TAnnotation(IAnnotationEditor *form)
    : fParent(form)
{
    ++gAnnotationCounter;
    fName = QStringLiteral("\"Annotation %1\"").arg(gAnnotationCounter);
}

TAnnotation::~TAnnotation() = default;

TRect TAnnotation::calculatedPosition() const
{
    TRect r = objectRect();
    r.Left -= fWinLeft;
    r.Right -= fWinLeft;
    r.Top -= fWinTop;
    r.Bottom -= fWinTop;
    return r;
}

int annotationCounter()
{
    return gAnnotationCounter;
}

void resetAnnotationCounter()
{
    gAnnotationCounter = 0;
}
