#pragma once

#include <QString>

#include <memory>
#include <vector>

class TPedigree;

/** An edit that can be taken back. */
class IUndoRedoCommand
{
public:
    virtual ~IUndoRedoCommand() = default;
    /** Performs or records the edit. */
    virtual void Execute() = 0;
    virtual void Redo() = 0;
    virtual void Undo() = 0;
    /** The text of the window's Undo action. */
    virtual QString Caption() const = 0;
};

using TUndoRedoCommandPtr = std::shared_ptr<IUndoRedoCommand>;

/** Every individual's column and row, by symbol index. */
struct TXYs
{
    std::vector<int> Xs;
    std::vector<int> Ys;
};

/** The positions of every individual, taken just before a move. */
class TMoveUndoRec : public IUndoRedoCommand
{
public:
    explicit TMoveUndoRec(TPedigree *pedigree)
        : basePedigree(pedigree)
    {}
    void Execute() override;
    void Redo() override {}
    void Undo() override {}
    QString Caption() const override { return QStringLiteral("Previous position"); }

    const TXYs &moveXYs() const { return fMoveXYs; }

private:
    TPedigree *basePedigree;
    TXYs fMoveXYs;
};

/**
 * The pedigree window's history of edits. For now it keeps what it is given: every executed
 * command becomes a group of its own.
 */
class TUndoRedoManager
{
public:
    /** Executes the command and keeps it. */
    void ExecCommand(const TUndoRedoCommandPtr &command);
    /** Groups that could be undone. */
    int CanUndo() const { return int(fUndoList.size()); }
    int CanRedo() const { return 0; }
    QString Caption() const;
    const std::vector<TUndoRedoCommandPtr> &commands() const { return fUndoList; }

private:
    std::vector<TUndoRedoCommandPtr> fUndoList;
};

/** The one manager of the library; null while no pedigree window exists. */
TUndoRedoManager *undoManager();
/** Replaces the manager by a new, empty one (null frees it). */
void setUndoManager(std::unique_ptr<TUndoRedoManager> manager);
