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
    // The box was recorded in unscaled pixels, less the drawing origin in force then; the drawing
    // draws it at the drawing scale. Where it stands in the drawing, without any origin, as every
    // other part of the extent does, however the window was scrolled.
    const double scale = settings().scaling() > 0 ? double(settings().scaling()) : 1.0;
    const auto placed = [scale](int unscaled, int origin) {
        return roundHalfEven(unscaled * scale) + origin;
    };
    const TRect r = objectRect();
    return {placed(r.Left, fWinLeft),
            placed(r.Top, fWinTop),
            placed(r.Right, fWinLeft),
            placed(r.Bottom, fWinTop)};
}

int annotationCounter()
{
    return gAnnotationCounter;
}

void resetAnnotationCounter()
{
    gAnnotationCounter = 0;
}
