#pragma once

#include "foundation/uEnumerations.h"
#include "foundation/uGraphics.h"
#include "foundation/uScopedInstance.h"

#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

class TFamAttributes;
class TPedigree;

/**
 * A refused undo or redo, or an unbalanced transaction: what() holds the text shown, and
 * content() what the user may do about it (empty when nothing is said).
 */
class EUndoRedoError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    EUndoRedoError(const char *what, QString content)
        : std::runtime_error(what)
        , fContent(std::move(content))
    {}
    const QString &content() const { return fContent; }

    static constexpr const char *kUnmatchedTransaction =
        "Unmatched TUndoRedoManager.BeginTransaction and EndTransaction";
    static constexpr const char *kUndoInTransaction = "Cannot undo while in Transaction";
    static constexpr const char *kRedoInTransaction = "Cannot Redo while in Transaction";
    static constexpr const char *kUndoAlreadyCalled = "TUndoRedoCommandGroup.Undo already called";
    static constexpr const char *kRedoBeforeUndo =
        "Must call TUndoRedoCommandGroup.Undo before calling Redo.";

private:
    QString fContent;
};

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

/** Commands undone and redone as one step. */
class IUndoRedoCommandGroup : public IUndoRedoCommand
{
public:
    /** The commands in the order they were executed. */
    virtual const std::vector<TUndoRedoCommandPtr> &UndoRedoCommands() const = 0;
};

using TUndoRedoGroupPtr = std::shared_ptr<IUndoRedoCommandGroup>;

/**
 * The commands of one step. Undo runs them from the last to the first, Redo from the first to
 * the last; each may run only after the other (Undo first), else EUndoRedoError.
 */
class TUndoRedoCommandGroup : public IUndoRedoCommandGroup
{
public:
    /** Appends the command without executing it. */
    void add(TUndoRedoCommandPtr command) { FList.push_back(std::move(command)); }
    const std::vector<TUndoRedoCommandPtr> &UndoRedoCommands() const override { return FList; }

    void Execute() override;
    void Undo() override;
    void Redo() override;
    /** The first command's caption; "Undo" for an empty group. */
    QString Caption() const override;
    bool canRedo() const { return FCanRedo; }

private:
    friend class TUndoRedoManager;

    std::vector<TUndoRedoCommandPtr> FList;
    bool FCanRedo = false;
};

/** Every individual's column and row, by symbol index, and where the disease key stands. */
struct TXYs
{
    std::vector<int> Xs;
    std::vector<int> Ys;
    /** The key's position while it stands free (not anchored to an individual). */
    std::optional<TPoint> key;
};

/**
 * The positions of every individual and of a free disease key, taken just before a move. Undo
 * puts them back and keeps the positions it found, which Redo puts back in turn; each keeps what
 * it put back, so that a step taken back because it could not be stored can run again. A key
 * anchored since (the user placed it) keeps its place. Nothing is written: the caller lays the
 * family out again and stores the positions, as after any move.
 */
class TMoveUndoRec : public IUndoRedoCommand
{
public:
    explicit TMoveUndoRec(TPedigree *pedigree)
        : basePedigree(pedigree)
    {}
    /**
     * Only the first numKept individuals are taken: those that stood there before an addition.
     * The newcomers keep their places at Undo. A negative numKept takes every individual.
     */
    TMoveUndoRec(TPedigree *pedigree, int numKept)
        : basePedigree(pedigree)
        , fNumKept(numKept)
    {}
    void Execute() override;
    void Redo() override;
    void Undo() override;
    QString Caption() const override { return QStringLiteral("Previous position"); }

    /** The positions taken by Execute (or by Redo, for the next Undo). */
    const TXYs &moveXYs() const { return fMoveXYs; }

private:
    /** Keeps the positions now in found and puts those of wanted in their place. */
    void exchange(TXYs &found, TXYs &wanted);

    TPedigree *basePedigree; // not owned
    int fNumKept = -1;
    TXYs fMoveXYs;
    TXYs fRedoXYs; // the positions found at Undo
};

/**
 * The deletion of one individual, made before the deletion: it reads the individual's mother
 * and father, every individual that has it as mother or father, the members of its multiple
 * pregnancy, its partnerships (those without children apart) and whether its parents'
 * partnership was without issue. Execute does nothing (the caller deletes); Undo brings the
 * individual back, visible, with its parents that are not deleted (or, when it rejoins its
 * pregnancy, with the parents its co-twins have now: twins keep one pair), takes back the
 * "no issue" the deletion gave its parents' partnership as their last child, links the
 * children to it again (each with the members of its pregnancy that lack it too, hidden ones
 * as well: twins keep one pair), puts it back into its pregnancy with the members not deleted
 * (hidden ones too), puts back the entries of its partnerships whose partners are both back
 * (their rows stayed) and stores its childless partnerships again with their attributes,
 * writing each; Redo deletes it again through the model. When a parent link made since would
 * close the links it gives back into a circle (someone his own ancestor), Undo changes nothing
 * and throws EUndoRedoError with the words for the user.
 */
class TDelUndoRec : public IUndoRedoCommand
{
public:
    TDelUndoRec(TPedigree *pedigree, int delID);
    void Execute() override {}
    void Redo() override;
    void Undo() override;
    QString Caption() const override { return QStringLiteral("Get symbol back"); }

    int delID() const { return fDelID; }
    int pa() const { return fPa; }
    int ma() const { return fMa; }

private:
    /** One individual whose mother (or father) the deleted individual was. */
    struct TChildLink
    {
        int child;
        bool asMother;
    };
    /** A member of the deleted individual's multiple pregnancy (itself too) as it stood. */
    struct TPregnancyMember
    {
        int index;
        int twinID;
        ePregnancyType type;
    };

    /** A partnership without children, as it stood: the deletion drops it with its row. */
    struct TChildlessCouple
    {
        int partner1;
        int partner2;
        ePartnershipTypes kind;
        std::shared_ptr<const TFamAttributes> attributes; // none when the couple had no entry
    };

    /**
     * The members of its pregnancy that stand there again once it is back: none when it
     * would stand alone.
     */
    std::vector<const TPregnancyMember *> pregnancyBack() const;
    /** The parent, when it is not deleted now; -1 otherwise. */
    int keptParent(int parent) const;
    /** The mother and father it comes back with. */
    std::pair<int, int> parentsBack() const;
    /** Whether the parent links Undo gives back would run in a circle with those there now. */
    bool linksBackRunInACircle() const;
    /** Puts the individual back into the pregnancy it left, with the members not deleted. */
    void rejoinPregnancy();
    /**
     * Lists the stored couple of its recorded parents among the couples without children when
     * it went to its co-twins' parents and none of theirs is shown.
     */
    void listIfChildless(int mum, int dad);
    /** Puts back the entries of its partnerships whose partners are both back. */
    void restoreCouples();
    /** Stores again each childless partnership whose partners are both back. */
    void restoreChildless();
    /** The parents' partnership has a child again: no longer without issue, as before. */
    void restoreParentsIssue();

    TPedigree *basePedigree; // not owned
    int fDelID;
    int fPa = -1;
    int fMa = -1;
    bool fParentsNoIssue = false; // the parents' partnership was without issue before
    std::vector<TChildLink> fChildren;
    int fPregnancyNum = -1;
    std::vector<TPregnancyMember> fPregnancy; // empty outside a multiple pregnancy
    std::vector<TChildlessCouple> fChildless;
    // Its partnerships with children (or made by the layout), as they stood.
    std::vector<std::shared_ptr<const TFamAttributes>> fCouples;
};

/**
 * The pedigree window's history of edits, as groups of commands. Outside a transaction every
 * executed command is a group of its own; inside one (BeginTransaction ... EndTransaction,
 * nested calls only counting) the commands join one group. Undo and redo are refused while a
 * transaction is open, and refusals leave both lists as they were. A new group empties the
 * redo list.
 */
class TUndoRedoManager
{
public:
    void BeginTransaction();
    /** Throws EUndoRedoError when no transaction is open (the level then stays below 0). */
    void EndTransaction();
    /**
     * Executes the command in the open group, or in a group of its own. The group is kept even
     * when Execute throws, and the exception is passed on.
     */
    void ExecCommand(const TUndoRedoCommandPtr &command);
    /**
     * Undoes the newest count groups, each moved to the redo list before it is undone (a
     * command that throws leaves its group there). Nothing for count 0 or less.
     */
    void Undo(int count = 1);
    /** Redoes the newest count groups of the redo list likewise. */
    void Redo(int count = 1);
    /** The number of groups that can be undone or redone. */
    int CanUndo() const { return int(FUndoList.size()); }
    int CanRedo() const { return int(FRedoList.size()); }
    /** The caption of the newest group that can be undone; "Undo" when there is none. */
    QString Caption() const;
    /** The nesting depth of open transactions (below 0 after an unmatched EndTransaction). */
    int transactLevel() const { return FTransactLevel; }
    /** The groups, the newest last. */
    const std::vector<TUndoRedoGroupPtr> &undoList() const { return FUndoList; }
    const std::vector<TUndoRedoGroupPtr> &redoList() const { return FRedoList; }
    /** Both lists as they stand, and whether each group of them was undone. */
    class THistoryPoint
    {
        friend class TUndoRedoManager;
        struct TGroupState
        {
            std::shared_ptr<TUndoRedoCommandGroup> group;
            bool undone;
        };
        std::vector<TUndoRedoGroupPtr> fUndoList;
        std::vector<TUndoRedoGroupPtr> fRedoList;
        std::vector<TGroupState> fGroups;
    };
    THistoryPoint historyPoint() const;
    /**
     * Puts the history back as the point holds it, each group undone or not as it was: the
     * steps of an edit, an Undo or a Redo that was taken back because it could not be stored
     * are forgotten, a step undone or redone stays where it was, ready to run again, and a redo
     * list a new step emptied is whole again. Nothing while a transaction is open.
     */
    void restoreHistory(const THistoryPoint &point);
    /** Forgets every group and any open transaction: the history starts again, empty. */
    void startAgain() { *this = TUndoRedoManager(); }

private:
    std::vector<TUndoRedoGroupPtr> FRedoList;
    std::vector<TUndoRedoGroupPtr> FUndoList;
    int FTransactLevel = 0;
    std::shared_ptr<TUndoRedoCommandGroup> FTransaction;
};

/**
 * The one manager of the library: the pedigree window puts its own in place while it lives
 * (`TScopedInstance<TUndoRedoManager>`), as do tests; null otherwise.
 */
TUndoRedoManager *undoManager();
