#include "database/uPedigreeDataModule.h"
#include "foundation/uMessageDialog.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uPedigreeObject.h"
#include "window/uUndoManager.h"

#include <exception>
#include <memory>
#include <utility>
#include <vector>

// The pedigree window's routines that delete individuals, take edits back and do them again,
// and open the hide-and-show and additional edit forms. A failure is told here and never
// reaches the event loop.

namespace {

template <typename F> void runRoutine(const QString &title, F &&routine)
{
    try {
        routine();
    } catch (const EUndoRedoError &error) {
        showMessageDialog(
            title, QString::fromUtf8(error.what()), error.content(), cbOK, 0, tiError);
    } catch (const std::exception &error) {
        TPedigreeForm::tellChangeNotCompleted(error, title);
    }
}

/**
 * One step of the history taken back (or done again). When a step moved, the family is laid
 * out again from where it then stands and the positions are stored: a redone move as well. The
 * step's rows are written in one transaction; when they cannot be stored, the family is put
 * back as it stood and the step stays where it was, ready to be taken again.
 */
void stepThroughHistory(TPedigreeObject &object, bool undo)
{
    TUndoRedoManager *manager = undoManager();
    if (!manager)
        return;
    object.storedOrTakenBack([&] {
        const int before = undo ? manager->CanUndo() : manager->CanRedo();
        if (undo)
            manager->Undo(1);
        else
            manager->Redo(1);
        if ((undo ? manager->CanUndo() : manager->CanRedo()) != before)
            object.relayoutAfterUndo();
    });
}

} // namespace

void TPedigreeForm::DeleteSymbolClick()
{
    runRoutine(QStringLiteral("Delete symbol"), [this] {
        TPedigreeObject &object = PedigreeObject();
        TPedigree &pedigree = object.Pedigree();
        // What Undo needs is read while the individuals still have their links.
        std::vector<std::shared_ptr<TDelUndoRec>> records;
        for (int i = 0; i < pedigree.numSelectedObjects(); ++i)
            if (auto *symbol = dynamic_cast<TSymbol *>(pedigree.getSelection(i)))
                records.push_back(
                    std::make_shared<TDelUndoRec>(&pedigree, pedigree.indexOfSymbol(symbol)));
        const std::vector<int> deleted = object.DeleteSelectedSymbols();
        TUndoRedoManager *manager = undoManager();
        if (!manager || deleted.empty())
            return;
        // One step per individual, in the order the user picked them: each Undo brings back
        // the last one picked that is still deleted. The family deletes the last picked first,
        // so the steps run against the order of the deletion.
        for (auto idx = deleted.rbegin(); idx != deleted.rend(); ++idx)
            for (const auto &record : records)
                if (record->delID() == *idx) {
                    manager->ExecCommand(record);
                    break;
                }
    });
    repaintDrawing();
}

void TPedigreeForm::UndoActionExecute()
{
    runRoutine(QStringLiteral("Undo"), [this] { stepThroughHistory(PedigreeObject(), true); });
    repaintDrawing();
}

void TPedigreeForm::RedoActionExecute()
{
    runRoutine(QStringLiteral("Redo"), [this] { stepThroughHistory(PedigreeObject(), false); });
    repaintDrawing();
}

void TPedigreeForm::HideUnhideActionExecute()
{
    runRoutine(QStringLiteral("Hide|Unhide symbols"),
               [this] { PedigreeObject().HideUnhideSymbols(); });
    repaintDrawing();
}

void TPedigreeForm::AddActionExecute()
{
    runRoutine(QStringLiteral("Additional edit"), [this] { PedigreeObject().addEdit(); });
    repaintDrawing();
}
