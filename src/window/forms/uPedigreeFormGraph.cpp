/*
 * Both routines first ask whether dot is set up and end with a message when it is not. The layout
 * routine then hands an undo record to the manager, forgets the last dot failure, lets the
 * controller place the family and repaints; when dot was not used, it tells the failure noted
 * during that run. The graph routine builds its window on the stack, lends it the form's printer
 * and turns an exception into a message.
 */
#include "foundation/uAnalysisData.h"
#include "foundation/uAttributes.h"
#include "foundation/uMessageDialog.h"
#include "model/uPedigree.h"
#include "window/forms/uPedigreeForm.h"
#include "window/forms/uPedigreeGraphForm.h"
#include "window/uPedigreeGraph.h"
#include "window/uPedigreeObject.h"
#include "window/uUndoManager.h"

#include <QApplication>
#include <QWidget>

#include <exception>
#include <memory>

// The pedigree window's routines that use the graph program dot: laying the family out from
// dot's layout (F3) and the marriage-node graph window.

namespace {

bool dotAvailable()
{
    return ::settings().getAnalysis(eaDot).isAvailable();
}

} // namespace

void TPedigreeForm::RedrawPositionsActionExecute()
{
    if (!dotAvailable()) {
        showMessageDialog(QStringLiteral("Redraw pedigree"),
                          QStringLiteral("GraphViz has not been installed or dot is missing."),
                          QStringLiteral("Install Graphviz and use the Attributes dialog Analyses "
                                         "tab to inform the program of its whereabouts."),
                          cbOK,
                          0,
                          tiInformation);
        return;
    }
    TPedigreeObject &object = PedigreeObject();
    bool graphUsed = false;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The destructor restores the cursor when the block is left, by an exception too, so the
        // arrow is back before a message opens below.
        struct TCursorBack
        {
            ~TCursorBack() { QApplication::restoreOverrideCursor(); }
        } cursorBack;
        // The record is made while the symbols still stand at their old places, so this has to
        // come before the layout. Without an undo manager the layout runs all the same.
        if (TUndoRedoManager *manager = undoManager())
            manager->ExecCommand(std::make_shared<TMoveUndoRec>(&object.Pedigree()));
        // Forgotten first, so that a failure read after the block belongs to this run.
        forgetLayoutDotFailure();
        graphUsed = object.SetPositionsUsingDirectedGraph();
    }
    DisplayBox()->update();
    if (!graphUsed) {
        // The built-in layout has placed the family; the user learns why dot's did not.
        const TDotFailure &failure = lastLayoutDotFailure();
        tellDotFailure(failure.reason.isEmpty() ? QStringLiteral("dot gave no layout.")
                                                : failure.reason,
                       failure.details);
    }
}

void TPedigreeForm::PedigreeGraphActionExecute()
{
    if (!dotAvailable()) {
        tellDotNotAvailable();
        return;
    }
    try {
        TPedigreeGraphForm graphWindow(this, PedigreeObject().Pedigree());
        graphWindow.setPrinter(&fPrinter);
        PedigreeObject().ViewPedigreeGraph(graphWindow);
    } catch (const std::exception &error) {
        showMessageDialog(QStringLiteral("Marriage node graph"),
                          QStringLiteral("The graph could not be shown."),
                          QString::fromLocal8Bit(error.what()),
                          cbOK,
                          0,
                          tiError);
    }
}
