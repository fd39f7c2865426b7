#include "window/uUndoManager.h"

#include "model/uPedigree.h"
#include "model/uSymbols.h"

namespace {

std::unique_ptr<TUndoRedoManager> &theManager()
{
    static std::unique_ptr<TUndoRedoManager> manager;
    return manager;
}

} // namespace

void TMoveUndoRec::Execute()
{
    fMoveXYs = {};
    if (!basePedigree)
        return;
    const int n = basePedigree->numSymbols();
    fMoveXYs.Xs.reserve(std::size_t(n));
    fMoveXYs.Ys.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const TSymbol *symbol = basePedigree->getSymbol(i);
        fMoveXYs.Xs.push_back(symbol ? symbol->col() : 0);
        fMoveXYs.Ys.push_back(symbol ? symbol->row() : 0);
    }
}

void TUndoRedoManager::ExecCommand(const TUndoRedoCommandPtr &command)
{
    if (!command)
        return;
    // The command is kept even when it fails, as a group that has begun stays recorded.
    fUndoList.push_back(command);
    command->Execute();
}

QString TUndoRedoManager::Caption() const
{
    return fUndoList.empty() ? QStringLiteral("Undo") : fUndoList.front()->Caption();
}

TUndoRedoManager *undoManager()
{
    return theManager().get();
}

void setUndoManager(std::unique_ptr<TUndoRedoManager> manager)
{
    theManager() = std::move(manager);
}
