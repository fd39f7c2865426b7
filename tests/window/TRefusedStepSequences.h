#pragma once

// Short sequences of edits made through the pedigree window on the stored family "10", in some
// of which the database goes away for one step (its table of individuals renamed, as a lock
// wait or a busy file makes a statement fail) and then comes back. After each sequence the
// family the window holds is compared, field by field, with the family read back from the
// database, and where Undo takes the whole sequence back, with the family before it. A fixture
// of each engine opens the window there and runs the table.

#include "TFamilyConsistency.h"
#include "TScriptedPresenter.h"
#include "foundation/uBaseClasses.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uPedigreeObject.h"
#include "window/uStructuredPedigree.h"
#include "window/uUndoManager.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

/**
 * The family a controller holds, by database id so that two readings compare: each
 * individual's place (column, row, generation and position in it), whether shown or deleted,
 * and its parents; each partnership with its partners and children; each couple's attributes;
 * the couples without children; and what does not fit between the family and its layout.
 */
inline QStringList familyOf(TPedigreeObject &object)
{
    TPedigree &family = object.Pedigree();
    const TStructuredPedigree *layout = object.StructuredPedigree();
    const auto id = [&family](int idx) {
        const TSymbol *symbol = idx >= 0 ? family.getSymbol(idx) : nullptr;
        return symbol ? symbol->getDBID(PedigreeDB) : QStringLiteral("-");
    };
    const auto idOf = [&](const TSymbol *symbol) {
        return symbol ? id(family.indexOfSymbol(symbol)) : QStringLiteral("-");
    };
    QStringList out;
    for (int i = 0; i < family.numSymbols(); ++i) {
        const TSymbol &s = *family.getSymbol(i);
        int generation = -1;
        int place = -1;
        if (layout)
            layout->locate(i, generation, place);
        out << QStringLiteral("person %1 at %2,%3 generation %4 place %5 shown %6 deleted %7 "
                              "mum %8 dad %9")
                   .arg(s.getDBID(PedigreeDB))
                   .arg(s.col())
                   .arg(s.row())
                   .arg(generation)
                   .arg(place)
                   .arg(s.visible())
                   .arg(s.isDeleted())
                   .arg(id(s.MumID()), id(s.DadID()));
    }
    for (int r = 0; r < family.numRelationships(); ++r) {
        const TRelationship &relationship = *family.getRelationship(r);
        QStringList kids;
        for (int c = 0; c < relationship.numChildren(); ++c)
            kids << idOf(relationship.getChild(c));
        kids.sort();
        out << QStringLiteral("partnership %1+%2 children %3")
                   .arg(idOf(relationship.Mum()), idOf(relationship.Dad()), kids.join(','));
    }
    for (int k = 0; k < family.famAttributes().number(); ++k) {
        const TFamAttributes &a = *family.famAttributes().getAttributes(k);
        out << QStringLiteral("couple %1+%2 \"%3\" \"%4\" type %5 consanguineous %6 "
                              "informal %7 no issue %8")
                   .arg(idOf(a.Mum()), idOf(a.Dad()), a.name(), a.Comments())
                   .arg(int(a.famType()))
                   .arg(a.consanguineous())
                   .arg(a.informal())
                   .arg(a.noissue());
    }
    const TNoIssueRelationshipList &childless = family.noIssueRelationshipList;
    for (int k = 0; k < childless.getNumInList(); ++k)
        out << QStringLiteral("childless %1+%2")
                   .arg(id(childless.getRelationship(k)->partner1()),
                        id(childless.getRelationship(k)->partner2()));
    out.sort();
    if (layout)
        for (const QString &fault : layoutInconsistencies(family, *layout))
            out << QStringLiteral("layout: ") + fault;
    return out;
}

/** The message's instruction; "the database's report" for the report of a failed statement. */
inline QString toldAs(const TMessageRequest &message)
{
    return message.instruction.startsWith(QLatin1String("An error occurred in the "))
               ? QStringLiteral("the database's report")
               : message.instruction;
}

/** The pedigree window on the stored family "10" of one engine, as the sequences use it. */
class TWindowOnStoredFamily
{
public:
    virtual ~TWindowOnStoredFamily() = default;
    virtual TPedigreeForm &form() = 0;
    /** The family read back from the database by a second controller, as a new window reads it. */
    virtual QStringList reopened() = 0;
    /** The table of individuals renamed beside the window (away), or given its name back. */
    virtual ::testing::AssertionResult individualsRenamed(bool away) = 0;

    TPedigree &pedigree() { return form().PedigreeObject().Pedigree(); }
    /** The index of the individual of that database id; -1 when there is none. */
    int indexOf(const char *id)
    {
        for (int i = 0; i < pedigree().numSymbols(); ++i)
            if (pedigree().getSymbol(i)->getDBID(PedigreeDB) == QLatin1String(id))
                return i;
        return -1;
    }
    /** Selects the individuals by database id. */
    void select(std::initializer_list<const char *> ids)
    {
        pedigree().clearSelections();
        bool add = false;
        for (const char *id : ids) {
            const int idx = indexOf(id);
            ASSERT_GE(idx, 0) << id;
            pedigree().selectSymbol(idx, add);
            add = true;
        }
    }
    /** The selection moved one step by Shift+Ctrl and the arrow key. */
    void keyMove(Qt::Key arrow)
    {
        form().FormKeyUp(arrow, Qt::ShiftModifier | Qt::ControlModifier);
    }
    /**
     * The step run while the table of individuals is away; it is refused, and the user is told
     * the database's report and, once, that the change could not be stored.
     */
    void refused(const std::function<void()> &step)
    {
        ASSERT_TRUE(individualsRenamed(true));
        for (int i = 0; i < 8; ++i)
            scriptedPresenter().answerMessage(mrOk);
        const std::size_t toldBefore = scriptedPresenter().messages.size();
        step();
        ASSERT_TRUE(individualsRenamed(false));
        QStringList told;
        for (std::size_t m = toldBefore; m < scriptedPresenter().messages.size(); ++m)
            told << toldAs(scriptedPresenter().messages[m]);
        EXPECT_EQ(joined(told),
                  joined({QStringLiteral("the database's report"),
                          QStringLiteral("The change could not be stored in the database.")}));
        ++fRefusals;
    }
    int undoSteps() { return undoManager()->CanUndo(); }
    int redoSteps() { return undoManager()->CanRedo(); }

    int fRefusals = 0;
};

struct TStepSequence
{
    const char *name;
    /** What is done before the family is taken as it was before the sequence. */
    std::function<void(TWindowOnStoredFamily &)> prepare;
    std::function<void(TWindowOnStoredFamily &)> run;
    /** Undo took the whole sequence back: the family is as it was before it. */
    bool undone;
};

// 10011 and 10012 are the grandparents, 10013 and 10014 their twin children; 10013 has a
// childless partnership with 10017.
inline const TStepSequence kStepSequences[] = {
    {"aRefusedUndoOfAMoveDoneAgain",
     {},
     [](TWindowOnStoredFamily &t) {
         t.select({"10011"});
         t.keyMove(Qt::Key_Right);
         t.refused([&t] { t.form().UndoActionExecute(); });
         EXPECT_EQ(t.undoSteps(), 1) << "the step refused stays";
         t.form().UndoActionExecute();
     },
     true},
    {"aRefusedUndoDoneAgainAndTheDeletionBeforeItUndone",
     {},
     [](TWindowOnStoredFamily &t) {
         t.select({"10017"});
         t.form().DeleteSymbolClick();
         t.select({"10011"});
         t.keyMove(Qt::Key_Right);
         t.refused([&t] { t.form().UndoActionExecute(); });
         t.form().UndoActionExecute();
         t.form().UndoActionExecute();
         EXPECT_FALSE(t.pedigree().getSymbol(t.indexOf("10017"))->isDeleted());
     },
     true},
    {"aRefusedRedoOfAMoveDoneAgain",
     {},
     [](TWindowOnStoredFamily &t) {
         t.select({"10011"});
         t.keyMove(Qt::Key_Right);
         t.form().UndoActionExecute();
         t.refused([&t] { t.form().RedoActionExecute(); });
         EXPECT_EQ(t.redoSteps(), 1) << "the step refused stays";
         t.form().RedoActionExecute();
         EXPECT_EQ(t.undoSteps(), 1);
         t.form().UndoActionExecute();
     },
     true},
    {"aRefusedRedoOfADeletionDoneAgain",
     {},
     [](TWindowOnStoredFamily &t) {
         t.select({"10017"});
         t.form().DeleteSymbolClick();
         t.form().UndoActionExecute();
         t.refused([&t] { t.form().RedoActionExecute(); });
         t.form().RedoActionExecute();
         EXPECT_EQ(t.redoSteps(), 0);
     },
     false},
    {"aRefusedKeyboardMoveKeepsWhatCanBeRedone",
     {},
     [](TWindowOnStoredFamily &t) {
         t.select({"10011"});
         t.keyMove(Qt::Key_Right);
         t.form().UndoActionExecute();
         t.select({"10013"});
         t.refused([&t] { t.keyMove(Qt::Key_Down); });
         EXPECT_EQ(t.redoSteps(), 1) << "the redo list as it was";
         EXPECT_EQ(t.undoSteps(), 0);
         t.form().RedoActionExecute();
         EXPECT_EQ(t.undoSteps(), 1);
         t.form().UndoActionExecute();
     },
     true},
    {"aLastChildsDeletionUndone",
     [](TWindowOnStoredFamily &t) {
         t.select({"10017"});
         t.form().AddParentActionExecute();
     },
     [](TWindowOnStoredFamily &t) {
         t.select({"10017"});
         t.form().DeleteSymbolClick();
         t.form().UndoActionExecute();
     },
     true},
    {"aLastChildsDeletionUndoneAfterARefusal",
     [](TWindowOnStoredFamily &t) {
         t.select({"10017"});
         t.form().AddParentActionExecute();
     },
     [](TWindowOnStoredFamily &t) {
         t.select({"10017"});
         t.form().DeleteSymbolClick();
         t.refused([&t] { t.form().UndoActionExecute(); });
         t.form().UndoActionExecute();
     },
     true},
};

/**
 * Runs the sequence on the window: the family it leaves is the family read back, and the one
 * before it where Undo takes it all back; nothing is told but the refusals.
 */
inline void checkStepSequence(TWindowOnStoredFamily &t, const TStepSequence &sequence)
{
    scriptedPresenter().reset();
    if (sequence.prepare) {
        ASSERT_NO_FATAL_FAILURE(sequence.prepare(t));
    }
    const QStringList before = familyOf(t.form().PedigreeObject());
    scriptedPresenter().reset();
    ASSERT_NO_FATAL_FAILURE(sequence.run(t));
    // Each refusal was told its two messages, and nothing else was told.
    QStringList told;
    for (const TMessageRequest &message : scriptedPresenter().messages)
        told << message.instruction;
    EXPECT_EQ(told.size(), 2 * t.fRefusals) << joined(told);
    const QStringList edited = familyOf(t.form().PedigreeObject());
    EXPECT_EQ(joined(edited.filter(QStringLiteral("layout: "))), "");
    EXPECT_EQ(joined(t.reopened()), joined(edited));
    if (sequence.undone) {
        EXPECT_EQ(joined(edited), joined(before));
    }
}
