#include "TEditingInDatabase.h"
#include "TEditorLogOn.h"
#include "TFamilyConsistency.h"
#include "TLayoutFixture.h"
#include "TScriptedPresenter.h"
#include "TPlacedFamilyWindow.h"
#include "TWindowFixture.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "model/TRecordingWriter.h"
#include "model/uHideMatchForms.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uPedigreeObject.h"
#include "window/uQuickEditForms.h"
#include "window/uStructureUtils.h"
#include "window/uStructuredPedigree.h"
#include "window/uUndoManager.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;

/** The indexes the undo records of a group name, in the order they were executed. */
std::vector<int> deletedIn(const TUndoRedoGroupPtr &group)
{
    std::vector<int> ids;
    for (const TUndoRedoCommandPtr &command : group->UndoRedoCommands()) {
        const auto *record = dynamic_cast<const TDelUndoRec *>(command.get());
        ids.push_back(record ? record->delID() : -100);
    }
    return ids;
}

/**
 * The pedigree window on the Ash family, grid units of 10 pixels:
 *
 *   row 10  Ada (0, f) = Ben (1, m)
 *   row 30  Cara (2, f) = Eli (4, m)   Dan (3, m)
 *   row 50  Fay (5, f): Cara and Eli's
 */
class PedigreeFormEditing : public PlacedFamilyWindowFixture
{
protected:
    static constexpr int kAda = 0, kBen = 1, kCara = 2, kDan = 3, kEli = 4, kFay = 5;


    void build() override
    {
        object().FreeObjects();
        addPlacedPeople(pedigree(),
                        {{female, -1, -1, 10, 10},
                         {male, -1, -1, 30, 10},
                         {female, kAda, kBen, 10, 30},
                         {male, kAda, kBen, 50, 30},
                         {male, -1, -1, 30, 30},
                         {female, kCara, kEli, 20, 50}});
        layOutAsPlaced();
        startHistory();
        fWriter.clear();
    }

    std::string inconsistencies()
    {
        return joined(layoutInconsistencies(pedigree(), *object().StructuredPedigree()));
    }
    /** Everyone's links and place: "mum,dad@col,row" each, deleted ones marked. */
    QString links()
    {
        QStringList out;
        for (int i = 0; i < pedigree().numSymbols(); ++i)
            out << QStringLiteral("%1%2,%3@%4,%5")
                       .arg(person(i).isDeleted() ? QStringLiteral("x") : QString())
                       .arg(person(i).MumID())
                       .arg(person(i).DadID())
                       .arg(person(i).col())
                       .arg(person(i).row());
        return out.join(QLatin1Char(' '));
    }
    /** Whether the window stored the individual's position since the writer was cleared. */
    bool positionStored(int idx)
    {
        for (const TWriterCall &call : fWriter.callsTo(QStringLiteral("savePosition")))
            if (call.screenObject == &person(idx))
                return true;
        return false;
    }

};

} // namespace

// Each individual a deletion takes is a step of Undo of its own, in the order the user picked
// them. Each Undo brings the last one picked that is still deleted back, linked to parents and
// children where it stood; Redo deletes them again one by one. The family and its layout agree
// after each step.
TEST_F(PedigreeFormEditing, EachDeletedIndividualIsAStepThatUndoBringsBackAndRedoTakesAgain)
{
    struct Case
    {
        const char *name;
        std::vector<int> picked; // in the order picked: the steps' order
    };
    const Case cases[] = {
        {"a mother of a child", {kCara}},
        {"two", {kDan, kCara}},
        {"a parent and her child", {kAda, kCara}},
        {"a child and her parents", {kCara, kEli, kFay}},
        // The mother comes back first, while her child is still deleted.
        {"a mother and her child", {kFay, kCara}},
        {"a child and then her mother", {kCara, kFay}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        build();
        const QString before = links();
        const std::string couplesBefore = joined(couplesOf(pedigree()));
        const int steps = int(c.picked.size());
        pedigree().clearSelections();
        for (const int idx : c.picked)
            pedigree().selectSymbol(idx, true);

        fForm->DeleteSymbolClick();

        ASSERT_EQ(undoManager()->CanUndo(), steps);
        for (int k = 0; k < steps; ++k)
            EXPECT_EQ(deletedIn(undoManager()->undoList()[std::size_t(k)]),
                      std::vector<int>{c.picked[std::size_t(k)]});
        for (const int idx : c.picked)
            EXPECT_TRUE(person(idx).isDeleted()) << idx;
        EXPECT_EQ(inconsistencies(), "");

        for (int k = steps - 1; k >= 0; --k) {
            SCOPED_TRACE(k);
            fWriter.clear();
            fForm->UndoActionExecute();
            for (int j = 0; j < steps; ++j)
                EXPECT_EQ(person(c.picked[std::size_t(j)]).isDeleted(), j < k) << j;
            EXPECT_TRUE(positionStored(c.picked[std::size_t(k)])) << "laid out again and stored";
            EXPECT_EQ(inconsistencies(), "");
        }
        EXPECT_EQ(links(), before);
        EXPECT_EQ(joined(couplesOf(pedigree())), couplesBefore);
        EXPECT_EQ(undoManager()->CanUndo(), 0);
        EXPECT_EQ(undoManager()->CanRedo(), steps);

        for (int k = 0; k < steps; ++k) {
            SCOPED_TRACE(k);
            fForm->RedoActionExecute();
            for (int j = 0; j < steps; ++j)
                EXPECT_EQ(person(c.picked[std::size_t(j)]).isDeleted(), j <= k) << j;
            EXPECT_EQ(inconsistencies(), "");
        }
        EXPECT_EQ(undoManager()->CanUndo(), steps);
        EXPECT_EQ(undoManager()->CanRedo(), 0);
        EXPECT_TRUE(scriptedPresenter().messages.empty());
    }
}

// Three children of one couple picked one after another and deleted at once: one Undo brings
// back the child picked last, the next the one picked before it.
TEST_F(PedigreeFormEditing, OneUndoAfterDeletingThreeChildrenBringsBackTheLastPicked)
{
    object().FreeObjects();
    constexpr int kMum = 0, kDad = 1, kFirst = 2, kSecond = 3, kThird = 4;
    addPlacedPeople(pedigree(),
                    {{female, -1, -1, 10, 10},
                     {male, -1, -1, 30, 10},
                     {female, kMum, kDad, 0, 30},
                     {male, kMum, kDad, 20, 30},
                     {female, kMum, kDad, 40, 30}});
    layOutAsPlaced();
    startHistory();
    pedigree().clearSelections();
    for (const int child : {kFirst, kSecond, kThird})
        pedigree().selectSymbol(child, true);

    fForm->DeleteSymbolClick();
    ASSERT_EQ(undoManager()->CanUndo(), 3);

    fForm->UndoActionExecute();
    EXPECT_FALSE(person(kThird).isDeleted());
    EXPECT_TRUE(person(kSecond).isDeleted());
    EXPECT_TRUE(person(kFirst).isDeleted());
    fForm->UndoActionExecute();
    EXPECT_FALSE(person(kSecond).isDeleted());
    EXPECT_TRUE(person(kFirst).isDeleted());
    fForm->UndoActionExecute();
    EXPECT_FALSE(person(kFirst).isDeleted());
    EXPECT_EQ(inconsistencies(), "");
}

TEST_F(PedigreeFormEditing, NothingSelectedDeletesNothingAndRecordsNothing)
{
    pedigree().clearSelections();
    const QString before = links();
    fForm->DeleteSymbolClick();
    EXPECT_EQ(links(), before);
    EXPECT_EQ(undoManager()->CanUndo(), 0);
}

// The Delete key, with any modifiers, asks before individuals are deleted.
TEST_F(PedigreeFormEditing, TheDeleteKeyAsksAndDeletesOnYesOnly)
{
    struct Case
    {
        const char *name;
        std::initializer_list<int> selected;
        Qt::KeyboardModifiers modifiers;
        int answer; // 0: no question
        bool deleted;
    };
    const Case cases[] = {
        {"Yes", {kDan}, kNone, mrYes, true},
        {"No", {kDan}, kNone, mrNo, false},
        {"Shift+Ctrl, Yes", {kDan}, Qt::ShiftModifier | kCtrl, mrYes, true},
        {"nobody selected", {}, kNone, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        build();
        select(c.selected);
        scriptedPresenter().reset();
        if (c.answer)
            scriptedPresenter().answerMessage(c.answer);

        fForm->FormKeyUp(Qt::Key_Delete, c.modifiers);

        if (c.answer) {
            ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
            const TMessageRequest &asked = scriptedPresenter().messages[0];
            EXPECT_EQ(asked.title, QStringLiteral("Deleting symbols"));
            EXPECT_EQ(asked.instruction,
                      QStringLiteral("Do you want to delete the selected symbols?"));
            EXPECT_EQ(asked.icon, tiQuestion);
            EXPECT_EQ(asked.commonButtons, TCommonButtons(cbYes | cbNo));
        } else {
            EXPECT_TRUE(scriptedPresenter().messages.empty());
        }
        EXPECT_EQ(person(kDan).isDeleted(), c.deleted);
        EXPECT_EQ(undoManager()->CanUndo(), c.deleted ? 1 : 0);
    }
}

TEST_F(PedigreeFormEditing, OneCtrlZTakesBackOneStep)
{
    select({kDan});
    fForm->DeleteSymbolClick();
    select({kFay});
    fForm->DeleteSymbolClick();
    ASSERT_EQ(undoManager()->CanUndo(), 2);

    // As the keyboard sends it: the press runs Undo, the shortcut of its action; the release
    // that follows does nothing more.
    fForm->updateActions();
    QAction *undo = fForm->action(QStringLiteral("UndoAction"));
    ASSERT_NE(undo, nullptr);
    ASSERT_EQ(undo->shortcut(), QKeySequence(kCtrl | Qt::Key_Z));
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Z, kCtrl);
    QCoreApplication::sendEvent(fForm.get(), &release);

    EXPECT_EQ(undoManager()->CanUndo(), 1);
    EXPECT_EQ(undoManager()->CanRedo(), 1);
    EXPECT_FALSE(person(kFay).isDeleted());
    EXPECT_TRUE(person(kDan).isDeleted());

    // Ctrl+Alt+Z is not Undo.
    fForm->FormKeyUp(Qt::Key_Z, kCtrl | Qt::AltModifier);
    EXPECT_EQ(undoManager()->CanUndo(), 1);
}

TEST_F(PedigreeFormEditing, UndoAndRedoRefusedInATransactionAreToldAndChangeNothing)
{
    select({kDan});
    fForm->DeleteSymbolClick();
    struct Case
    {
        const char *name;
        void (TPedigreeForm::*routine)();
        const char *title;
        const char *text;
    };
    const Case cases[] = {
        {"Undo", &TPedigreeForm::UndoActionExecute, "Undo", EUndoRedoError::kUndoInTransaction},
        {"Redo", &TPedigreeForm::RedoActionExecute, "Redo", EUndoRedoError::kRedoInTransaction},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scriptedPresenter().reset();
        scriptedPresenter().answerMessage(mrOk);
        const QString before = links();
        undoManager()->BeginTransaction();
        (fForm.get()->*c.routine)();
        undoManager()->EndTransaction();
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_EQ(scriptedPresenter().messages[0].title, QString::fromUtf8(c.title));
        EXPECT_EQ(scriptedPresenter().messages[0].instruction, QString::fromUtf8(c.text));
        EXPECT_EQ(links(), before);
        EXPECT_EQ(undoManager()->CanUndo(), 1);
    }
}

TEST_F(PedigreeFormEditing, AMoveUndoneAndRedoneIsStoredWhereItStands)
{
    undoManager()->ExecCommand(std::make_shared<TMoveUndoRec>(&pedigree()));
    person(kDan).setCol(70);

    fWriter.clear();
    fForm->UndoActionExecute();
    EXPECT_EQ(person(kDan).col(), 50);
    EXPECT_TRUE(positionStored(kDan));
    EXPECT_EQ(inconsistencies(), "");

    fWriter.clear();
    fForm->RedoActionExecute();
    EXPECT_EQ(person(kDan).col(), 70);
    EXPECT_TRUE(positionStored(kDan));
    EXPECT_EQ(inconsistencies(), "");
}

TEST_F(PedigreeFormEditing, TheHideAndShowAndAdditionalEditRoutinesReachTheirForms)
{
    struct THideForm final : IHideUnhideForm
    {
        int showHideUnhide(TPedigree &p) override
        {
            p.getSymbol(kDan)->setVisible(false);
            return mrOk;
        }
    } hideForm;
    struct TAdditionalForm final : IAdditionalEditForm
    {
        int showAdditionalEdit(TSymbol &sym, bool) override
        {
            sym.setNumIndsRepresented(3);
            return mrOk;
        }
    } additionalForm;
    TScopedInstance<IHideUnhideForm> hideInPlace(hideForm);
    TScopedInstance<IAdditionalEditForm> additionalInPlace(additionalForm);

    fForm->HideUnhideActionExecute();
    EXPECT_FALSE(person(kDan).visible());
    EXPECT_EQ(inconsistencies(), "");

    // Someone who may write: on a read-only family the additional form's OK changes nothing.
    const TEditorLogOn editor;
    select({kCara});
    fWriter.clear();
    fForm->AddActionExecute();
    EXPECT_EQ(person(kCara).numIndsRepresented(), 3);
    EXPECT_EQ(fWriter.count(QStringLiteral("saveIndividual")), 1);
}

TEST_F(PedigreeFormEditing, AFailedWriteIsToldAndStaysInsideTheRoutine)
{
    select({kDan});
    fForm->DeleteSymbolClick();
    fWriter.failWhen = [](const TWriterCall &call) {
        return call.operation == QStringLiteral("saveIndividual");
    };
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_NO_THROW(fForm->UndoActionExecute());
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Undo"));
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              QStringLiteral("The change could not be completed."));
    EXPECT_EQ(scriptedPresenter().messages[0].icon, tiError);
}

// ---- stored in SQLite (the window on family "10", TEditingInDatabase.h) ----

TEST_F(FormEditingInDatabase, ADeletedFatherComesBackStoredWithHisLinksAndGoesAgainOnRedo)
{
    TPedigree &pedigree = window().Pedigree();
    const int father = indexOfID("10011");
    const int daughter = indexOfID("10013");
    ASSERT_GE(father, 0);
    ASSERT_GE(daughter, 0);
    TSymbol &him = *pedigree.getSymbol(father);
    TSymbol &her = *pedigree.getSymbol(daughter);
    ASSERT_EQ(her.DadID(), father);
    const int hisMum = him.MumID();
    const int hisDad = him.DadID();
    pedigree.selectSymbol(father, false);

    fWindow->DeleteSymbolClick();
    EXPECT_NE(column("DeletionNum", him).toInt(), -1);
    EXPECT_EQ(column("DadID", her).toInt(), -1);

    fWindow->UndoActionExecute();
    EXPECT_EQ(column("DeletionNum", him).toInt(), -1);
    EXPECT_TRUE(column("Visible", him).toBool());
    EXPECT_EQ(column("MumID", him).toInt(), hisMum);
    EXPECT_EQ(column("DadID", him).toInt(), hisDad);
    EXPECT_EQ(column("DadID", her).toInt(), father);
    EXPECT_EQ(her.DadID(), father);
    EXPECT_EQ(joined(layoutInconsistencies(pedigree, *window().StructuredPedigree())), "");
    // Where he stands is stored.
    EXPECT_EQ(column("pX", him).toInt(), him.col());
    EXPECT_EQ(column("pY", him).toInt(), him.row());

    fWindow->RedoActionExecute();
    EXPECT_NE(column("DeletionNum", him).toInt(), -1);
    EXPECT_EQ(column("DadID", her).toInt(), -1);
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

// Undo and Redo lay the family out again and store the positions: only rows whose position
// changed are written.
TEST_F(FormEditingInDatabase, UndoAndRedoOfAMoveWriteOnlyTheRowThatMoved)
{
    TPedigree &pedigree = window().Pedigree();
    const int daughter = indexOfID("10013");
    ASSERT_GE(daughter, 0);
    TSymbol &her = *pedigree.getSymbol(daughter);
    const int col = her.col();
    int positionWrites = 0;
    const TFreshInstance<TStatementRecorder> recording([&positionWrites](const QString &sql,
                                                                         const QVariantList &) {
        if (sql.startsWith(QLatin1String("UPDATE individuals"), Qt::CaseInsensitive)
            && sql.contains(QLatin1String("pX"), Qt::CaseInsensitive))
            ++positionWrites;
        return true;
    });

    // Nothing moved: nothing written.
    window().relayoutAfterUndo();
    EXPECT_EQ(positionWrites, 0);

    undoManager()->ExecCommand(std::make_shared<TMoveUndoRec>(&pedigree));
    her.setCol(col + 40);
    window().relayoutAfterUndo();
    EXPECT_EQ(positionWrites, 1);
    EXPECT_EQ(column("pX", her).toInt(), col + 40);

    positionWrites = 0;
    fWindow->UndoActionExecute();
    EXPECT_EQ(positionWrites, 1);
    EXPECT_EQ(column("pX", her).toInt(), col);

    positionWrites = 0;
    fWindow->RedoActionExecute();
    EXPECT_EQ(positionWrites, 1);
    EXPECT_EQ(column("pX", her).toInt(), col + 40);
}

// ---- one edit, one transaction ----

namespace {

// The window on the stored family "10", its steps, and the family as stored and as held.
class StoredFamilySteps : public FormEditingInDatabase
{
public:
    void addSon()
    {
        select({"10012", "10011"});
        try {
            window().addChild(male, false, false, false);
        } catch (const TDatabaseError &) {
            // Told by the database layer.
        }
    }
    void deleteFather()
    {
        select({"10011"});
        fWindow->DeleteSymbolClick();
    }
    void undo() { fWindow->UndoActionExecute(); }

protected:
    void select(std::initializer_list<const char *> ids)
    {
        TPedigree &pedigree = window().Pedigree();
        pedigree.clearSelections();
        bool add = false;
        for (const char *id : ids) {
            pedigree.selectSymbol(indexOfID(id), add);
            add = true;
        }
    }
    // The family's stored individuals and partnerships, one line each.
    QStringList storedFamily()
    {
        QStringList rows;
        const QString family = QString::number(window().Pedigree().DBPedigreeID());
        for (const QString &sql :
             {QStringLiteral("SELECT InternalIndividualID, MumID, DadID, DeletionNum, Visible, pX, "
                             "pY FROM Individuals WHERE PedigreeID=%1 ORDER BY 1"),
              QStringLiteral("SELECT RelationshipID, Spouse1, Spouse2 FROM Relationships WHERE "
                             "PedigreeID=%1 ORDER BY 1")}) {
            QSqlQuery q(pedigreeDB());
            EXPECT_TRUE(q.exec(sql.arg(family)));
            while (q.next()) {
                QStringList values;
                for (int i = 0; i < q.record().count(); ++i)
                    values << q.value(i).toString();
                rows << values.join(QLatin1Char(' '));
            }
        }
        return rows;
    }
    // The family as held: each individual's links, deletion, proband status and pregnancy, the
    // couples' attributes and the couples without children.
    QStringList heldFamily()
    {
        const TPedigree &pedigree = window().Pedigree();
        QStringList held;
        for (int i = 0; i < pedigree.numSymbols(); ++i) {
            const TSymbol &sym = *pedigree.getSymbol(i);
            held << QStringLiteral("%1:%2,%3 d%4 v%5 p%6 t%7/%8/%9")
                        .arg(i)
                        .arg(sym.MumID())
                        .arg(sym.DadID())
                        .arg(sym.DeleteSymbol())
                        .arg(sym.visible())
                        .arg(int(sym.probandStatus()))
                        .arg(sym.PregnancyNum())
                        .arg(int(sym.PregnancyType()))
                        .arg(sym.TwinID());
        }
        TPedigree &family = window().Pedigree();
        for (int k = 0; k < family.famAttributes().number(); ++k) {
            const TFamAttributes &entry = *family.famAttributes().getAttributes(k);
            held << QStringLiteral("couple %1+%2 noissue%3 row%4")
                        .arg(family.indexOfSymbol(entry.Mum()))
                        .arg(family.indexOfSymbol(entry.Dad()))
                        .arg(entry.noissue())
                        .arg(entry.relDBID());
        }
        for (int k = 0; k < family.noIssueRelationshipList.getNumInList(); ++k)
            held << QStringLiteral("childless %1+%2")
                        .arg(family.noIssueRelationshipList.getRelationship(k)->partner1())
                        .arg(family.noIssueRelationshipList.getRelationship(k)->partner2());
        held << QString::fromStdString(joined(couplesOf(family)));
        return held;
    }
};

// A deletion whose second write fails, after the first went in, is taken back whole: none of
// its rows stay, the family in memory and its layout are as they were, no step is recorded for
// Undo, and the user is told. Tried again, it goes through.
TEST_F(StoredFamilySteps, ADeletionWhoseWriteFailsIsTakenBackWhole)
{
    const int father = indexOfID("10011");
    ASSERT_GE(father, 0);
    select({"10011"});
    const QStringList stored = storedFamily();
    const QStringList held = heldFamily();
    int writes = 0;
    std::optional<TFreshInstance<TStatementRecorder>> recording(
        std::in_place, [&writes](const QString &sql, const QVariantList &) {
            return sql.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) || ++writes != 2;
        });
    // The database's report, then the plain word that the change was not stored.
    for (int i = 0; i < 2; ++i)
        scriptedPresenter().answerMessage([](const TMessageRequest &) { return int(mrOk); });
    fWindow->DeleteSymbolClick();
    recording.reset();
    ASSERT_EQ(writes, 2) << "one write went in before the one that failed";
    ASSERT_EQ(scriptedPresenter().messages.size(), 2u);
    EXPECT_EQ(scriptedPresenter().messages.back().instruction,
              QStringLiteral("The change could not be stored in the database."));
    EXPECT_EQ(storedFamily(), stored);
    EXPECT_EQ(heldFamily(), held);
    EXPECT_FALSE(window().Pedigree().getSymbol(father)->isDeleted());
    EXPECT_EQ(joined(layoutInconsistencies(window().Pedigree(), *window().StructuredPedigree())),
              "");
    EXPECT_EQ(undoManager()->CanUndo(), 0);
    EXPECT_FALSE(scriptedPresenter().messages.empty());

    scriptedPresenter().reset();
    fWindow->DeleteSymbolClick();
    EXPECT_TRUE(window().Pedigree().getSymbol(father)->isDeleted());
    EXPECT_NE(storedFamily(), stored);
    EXPECT_EQ(undoManager()->CanUndo(), 1);
}

// Inside a check-point a deletion whose write fails goes back to where it began: the
// check-point's earlier edit stays, and is posted with it.
TEST_F(StoredFamilySteps, InACheckPointAFailedDeletionKeepsTheCheckPointsEarlierEdit)
{
    TPedigreeDBSource *db = window().databaseSource();
    ASSERT_NE(db, nullptr);
    scriptedPresenter().answerMessage([](const TMessageRequest &) { return int(mrOk); });
    ASSERT_TRUE(db->CreateCheckPoint(window().Pedigree()));
    select({"10013"});
    fWindow->DeleteSymbolClick();
    ASSERT_TRUE(window().Pedigree().getSymbol(indexOfID("10013"))->isDeleted());
    const QStringList earlier = storedFamily();
    const QStringList held = heldFamily();

    select({"10011"});
    int writes = 0;
    std::optional<TFreshInstance<TStatementRecorder>> recording(
        std::in_place, [&writes](const QString &sql, const QVariantList &) {
            for (const char *kept : {"SELECT", "SAVEPOINT", "ROLLBACK", "RELEASE"})
                if (sql.startsWith(QLatin1String(kept), Qt::CaseInsensitive))
                    return true;
            return ++writes != 2;
        });
    for (int i = 0; i < 2; ++i)
        scriptedPresenter().answerMessage([](const TMessageRequest &) { return int(mrOk); });
    fWindow->DeleteSymbolClick();
    recording.reset();
    ASSERT_EQ(writes, 2);
    EXPECT_EQ(scriptedPresenter().messages.back().instruction,
              QStringLiteral("The change could not be stored in the database."));
    EXPECT_EQ(storedFamily(), earlier);
    EXPECT_EQ(heldFamily(), held);
    EXPECT_EQ(undoManager()->CanUndo(), 1);

    ASSERT_TRUE(db->PostFromCheckPoint());
    EXPECT_EQ(storedFamily(), earlier);
}

class EditInOneTransaction;

// A step of the window on the stored family "10": what is done before it, then the step.
struct TEditStepCase
{
    const char *name;
    void (StoredFamilySteps::*before)();
    void (StoredFamilySteps::*step)();
};

class EditInOneTransaction : public StoredFamilySteps,
                             public ::testing::WithParamInterface<TEditStepCase>
{
};

// When a write of a step fails, none of the step's rows stay: what it wrote before the failure
// is rolled back with it, and an individual it added forgets the id of its rolled-back row.
TEST_P(EditInOneTransaction, AFailedWriteLeavesNothingOfTheStepStored)
{
    const TEditStepCase &c = GetParam();
    if (c.before)
        (this->*c.before)();
    const QStringList before = storedFamily();
    const int individuals = window().Pedigree().numSymbols();
    int writes = 0;
    std::optional<TFreshInstance<TStatementRecorder>> recording(
        std::in_place, [&writes](const QString &sql, const QVariantList &) {
            return sql.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) || ++writes != 2;
        });
    // The database's report and, from the window, the plain word that it was not stored.
    for (int i = 0; i < 2; ++i)
        scriptedPresenter().answerMessage([](const TMessageRequest &) { return int(mrOk); });
    (this->*c.step)();
    recording.reset();
    ASSERT_GE(writes, 2) << "the step writes more than one statement";
    EXPECT_EQ(storedFamily(), before);
    const TPedigree &pedigree = window().Pedigree();
    for (int i = individuals; i < pedigree.numSymbols(); ++i)
        EXPECT_TRUE(pedigree.getSymbol(i)->getDBID(PedigreeDB).isEmpty()) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Steps,
    EditInOneTransaction,
    ::testing::Values(TEditStepCase{"addingAChild", nullptr, &StoredFamilySteps::addSon},
                      TEditStepCase{"undoingADeletion",
                                    &StoredFamilySteps::deleteFather,
                                    &StoredFamilySteps::undo}),
    [](const ::testing::TestParamInfo<TEditStepCase> &info) {
        return std::string(info.param.name);
    });

} // namespace
