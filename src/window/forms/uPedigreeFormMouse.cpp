#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uGraphics.h"
#include "model/forms/uAnnotationForm.h"
#include "model/uPedigree.h"
#include "ui_uPedigreeForm.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uPedigreeObject.h"
#include "window/uUndoManager.h"

#include <QGuiApplication>
#include <QLineEdit>

#include <exception>
#include <vector>

// The pedigree window's mouse: selection, dragging, the first individual, pop-up menus and the
// in-place editor.

namespace {

/**
 * The rows of the edited individuals (the selected ones when none is named) spaced where their
 * texts now run into a neighbour's; a failure is told and stays inside the event handler.
 */
void spaceRowsAfterTextEdit(TPedigreeObject &object, const std::vector<int> &edited)
{
    try {
        if (edited.empty())
            object.spaceRowsOfSelectedAfterTextEdit();
        else
            object.spaceRowsAfterTextEdit(edited);
    } catch (const std::exception &error) {
        TPedigreeForm::tellChangeNotCompleted(error);
    }
}

/** The labels of an individual that are edited in place; all others are not. */
bool editableInPlace(eItemIDs item)
{
    switch (item) {
    case iiFirstName:
    case iiLastName:
    case iiComment:
    case iiAddInfo:
    case iiDOB:
    case iiAge:
    case iiDiagnosisAge:
    case iiAddress1:
    case iiAddress2:
    case iiCity:
    case iiCounty:
    case iiCountry:
    case iiZip:
    case iiMaidenname:
    case iiKnownas:
    case iiDod:
        return true;
    default:
        return false;
    }
}

} // namespace

void TPedigreeForm::DisplayBoxMouseDown(Qt::MouseButton Button,
                                        Qt::KeyboardModifiers Shift,
                                        int X,
                                        int Y)
{
    PedigreeObject().MouseDown(Button, Shift, X, Y);
    DisplayBox()->update();
}

void TPedigreeForm::DisplayBoxMouseMove(Qt::KeyboardModifiers Shift, int X, int Y)
{
    if (closingDown)
        return;
    TPedigreeObject &object = PedigreeObject();
    object.MouseMove(Shift, X, Y, this);
    // The drag, band and outline are drawn over the drawing at the next paint.
    if (object.movingObject() || object.drawingRectangle() || object.drawingFree())
        DisplayBox()->update();
}

void TPedigreeForm::DisplayBoxMouseUp(Qt::MouseButton Button,
                                      Qt::KeyboardModifiers Shift,
                                      int X,
                                      int Y)
{
    TPedigreeObject &object = PedigreeObject();
    TPedigree &pedigree = object.Pedigree();
    // The positions before the drop are kept first, so that the drag can be undone.
    if (object.movingObject() && object.mouseMoved() && pedigree.numSymbolsSelected() > 0)
        if (TUndoRedoManager *manager = undoManager())
            manager->ExecCommand(std::make_shared<TMoveUndoRec>(&pedigree));
    object.MouseUp(Button, Shift, X, Y);

    if (pedigree.numSymbols() == 0) {
        if (Button == Qt::LeftButton || Button == Qt::RightButton) {
            const TPoint origin = drawingOrigin();
            object.CreateFirstSymbol(Button == Qt::LeftButton, X + origin.X, Y + origin.Y);
        }
    } else if (Button == Qt::RightButton) {
        // Below an allele the menu opens lower, clear of the allele box it is about.
        const ePopupMenu kind = popupMenuFor(pedigree.manifestationsSelected(),
                                             pedigree.numSymbolsSelected(),
                                             pedigree.SelectedMarkerSym() != nullptr,
                                             pedigree.lineSelected());
        const int lower = kind == pmAllele ? 32 : 0;
        popupAt(kind, DisplayBox()->mapToGlobal(QPoint(X, Y + lower)));
    }

    // Ends the anchoring cursor of "Anchor to symbol".
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    DisplayBox()->unsetCursor();
    fCurrentPopupIdx = -1;
    if (object.generationMoved() && ::settings().CentrePedigreeInWindow())
        fCheckCentrePositions = true;
    updateActions();
    DisplayBox()->update();
}

void TPedigreeForm::DisplayBoxDblClick()
{
    TPedigreeObject &object = PedigreeObject();
    TPedigree &pedigree = object.Pedigree();
    bool handled = false;
    try {
        handled = object.DblClick();
    } catch (const std::exception &error) {
        // The edit was taken back; no annotation is begun in its place.
        tellChangeNotCompleted(error);
        DisplayBox()->update();
        return;
    }
    if (handled) {
        if (TStringEditDetail *detail = pedigree.StringEditDetail()) {
            if (editableInPlace(detail->itemID)) {
                QLineEdit *editor = fUi->InPlaceEdit;
                if (!fInPlaceEditConnected) {
                    connect(
                        editor, &QLineEdit::returnPressed, this, [this] { InPlaceEditEnter(); });
                    fInPlaceEditConnected = true;
                }
                editor->setText(detail->value);
                // The editor is a child of the drawing area, which is its offset.
                editor->move(detail->position.X, detail->position.Y);
                editor->show();
                editor->setFocus();
                editCount = 0;
            } else {
                pedigree.editCompleted(false);
            }
        } else {
            // The individual's form was shown for the double-clicked symbol.
            spaceRowsAfterTextEdit(object, {});
        }
        setManifestationsPanel();
    } else if (!pedigree.IsReadOnlyPedigree()) {
        // Nothing handled it: a new annotation at the drawing origin.
        object.addAnnotation(*annotationEditor());
    }
    DisplayBox()->update();
}

TAnnotationForm *TPedigreeForm::annotationEditor()
{
    // The message memo form is an annotation form too; only the editor itself will do.
    for (TAnnotationForm *form : findChildren<TAnnotationForm *>())
        if (form->metaObject() == &TAnnotationForm::staticMetaObject)
            return form;
    return new TAnnotationForm(this);
}

void TPedigreeForm::InPlaceEditEnter()
{
    QLineEdit *editor = fUi->InPlaceEdit;
    editor->hide();
    TPedigree &pedigree = PedigreeObject().Pedigree();
    int edited = -1;
    if (TStringEditDetail *detail = pedigree.StringEditDetail()) {
        detail->value = editor->text();
        edited = detail->ind;
    }
    pedigree.editCompleted(true);
    if (edited != -1)
        spaceRowsAfterTextEdit(PedigreeObject(), {edited});
    editCount = 2;
    DisplayBox()->update();
}
