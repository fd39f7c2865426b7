#include "model/uAnnotations.h"

#include "foundation/uAttributes.h"
#include "foundation/uCanvas.h"
#include "foundation/uPresenter.h"
#include "foundation/uScopedInstance.h"

namespace {

int gAnnotationCounter = 0;

// The editor's answer that deletes the annotation's text.
constexpr int kDeleteText = mrAbort;

} // namespace

IAnnotationEditor::~IAnnotationEditor() = default;

IAnnotationEditor *installedAnnotationEditor()
{
    return TScopedInstance<IAnnotationEditor>::installed();
}

TAnnotation::TAnnotation(IAnnotationEditor *form)
    : fParent(form)
{
    ++gAnnotationCounter;
    fName = QStringLiteral("\"Annotation %1\"").arg(gAnnotationCounter);
}

TAnnotation::~TAnnotation() = default;

void TAnnotation::endMove(TCanvas &canvas, const TPoint &delta)
{
    TScreenObject::endMove(canvas, delta);
}

void TAnnotation::drawSelectionRectangle(TCanvas &canvas,
                                         eOutput /*outputType*/,
                                         eSelectionStates /*selectionState*/)
{
    const double scale = double(settings().scaling());
    const TRect r{int(fObjectRect.Left * scale) - 5,
                  int(fObjectRect.Top * scale) - 5,
                  int(fObjectRect.Right * scale) + 5,
                  int(fObjectRect.Bottom * scale) + 5};
    const TColor formerColour = canvas.pen().Color;
    canvas.pen().Color = clRed;
    drawOutline(canvas, r);
    canvas.pen().Color = formerColour;
}

bool TAnnotation::performDblClick(bool readOnly)
{
    if (fParent == nullptr)
        return false;
    fParent->annotationStream() = fStream;
    fParent->setAnnotationName(fName);
    const int result = fParent->showEditor(readOnly);
    // A read-only pedigree keeps what it has: the editor only showed the text.
    if (readOnly)
        return false;
    if (result == mrOk) {
        fStream = fParent->annotationStream();
        if (!fStream.isEmpty() && !fStream.endsWith('\0'))
            fStream.append('\0');
        return true;
    }
    if (result == kDeleteText) {
        fStream.clear();
        return true;
    }
    return false;
}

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
