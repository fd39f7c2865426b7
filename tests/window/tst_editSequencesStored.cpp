#include "TEditingInDatabase.h"
#include "TFamilyConsistency.h"
#include "TRefusedStepSequences.h"
#include "TScriptedPresenter.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "window/uPedigreeObject.h"
#include "window/uStructuredPedigree.h"
#include "window/uUndoManager.h"

#include <QStringList>

#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>

// Short sequences of edits made in the pedigree window on the stored family "10", each of which
// once left the window showing one family and the database holding another. After each, the
// family the window holds is compared, field by field, with the family read back from the
// database; where Undo takes the whole sequence back, also with the family before it.

namespace {

constexpr Qt::KeyboardModifiers kShiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;

class EditSequencesStored : public FormEditingInDatabase
{
public:
    TPedigree &pedigree() { return window().Pedigree(); }
    TPedigreeObject &object() { return window(); }
    TPedigreeForm &form() { return *fWindow; }

    /** Selects the individuals by database id (a newcomer's as lastAdded gave it). */
    void select(std::initializer_list<QString> ids)
    {
        pedigree().clearSelections();
        bool add = false;
        for (const QString &id : ids) {
            const int idx = indexOfID(id.toLatin1().constData());
            ASSERT_GE(idx, 0) << id.toStdString();
            pedigree().selectSymbol(idx, add);
            add = true;
        }
    }
    /** The database id of the individual the last edit added (the last in the list). */
    QString lastAdded()
    {
        return pedigree().getSymbol(pedigree().numSymbols() - 1)->getDBID(PedigreeDB);
    }

    /** What the user was told since the last reset. */
    static QStringList told()
    {
        QStringList out;
        for (const TMessageRequest &message : scriptedPresenter().messages)
            out << message.instruction;
        return out;
    }

    /** The family read back from the database by a second controller, as a new window reads it. */
    QStringList reopened()
    {
        fObject.FreeObjects();
        QString number = QStringLiteral("10");
        bool boxSet = false;
        EXPECT_EQ(fObject.loadPedigree(QString(), -1, 601, number, QString(), fSources, 0, boxSet),
                  0);
        return familyOf(fObject);
    }
};

struct TSequence
{
    const char *name;
    std::function<void(EditSequencesStored &)> run;
    /** Undo took the whole sequence back: the family is as it was before it. */
    bool undone = false;
};

const TSequence kSequences[] = {
    {"aMotherHidden",
     [](EditSequencesStored &t) {
         t.select({"10012"});
         t.object().HideSelectedSymbols();
     }},
    {"aPartnerHidden",
     [](EditSequencesStored &t) {
         t.select({"10017"});
         t.object().HideSelectedSymbols();
     }},
    {"aSonAddedHisAuntMovedDownARowAPartnerAdded",
     [](EditSequencesStored &t) {
         t.select({"10014"});
         t.object().addChild(male, true, false, false);
         const QString grandson = t.lastAdded();
         t.select({"10013"});
         t.form().FormKeyUp(Qt::Key_Down, kShiftCtrl);
         t.select({grandson});
         t.object().addPartner(dRight);
     }},
    {"aKeyboardMoveUndone",
     [](EditSequencesStored &t) {
         t.select({"10013"});
         t.form().FormKeyUp(Qt::Key_Down, kShiftCtrl);
         t.form().UndoActionExecute();
     },
     true},
    {"aManWithAPartnerDeleted",
     [](EditSequencesStored &t) {
         t.select({"10014"});
         t.object().addSibling(male, dLeft);
         const QString brother = t.lastAdded();
         t.select({brother});
         t.object().addPartner(dRight);
         t.select({brother});
         t.form().DeleteSymbolClick();
     }},
};

class EachSequence : public EditSequencesStored, public ::testing::WithParamInterface<int>
{
};

TEST_P(EachSequence, TheWindowShowsWhatTheDatabaseGivesBack)
{
    const TSequence &sequence = kSequences[GetParam()];
    const QStringList before = familyOf(window());
    scriptedPresenter().reset();
    sequence.run(*this);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(joined(told()), "");
    const QStringList edited = familyOf(window());
    EXPECT_EQ(edited.filter(QStringLiteral("layout: ")).join('\n').toStdString(), "");
    EXPECT_EQ(reopened().join('\n').toStdString(), edited.join('\n').toStdString());
    if (sequence.undone) {
        EXPECT_EQ(edited.join('\n').toStdString(), before.join('\n').toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(EditSequencesStored,
                         EachSequence,
                         ::testing::Range(0, int(std::size(kSequences))),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(kSequences[info.param].name);
                         });

/** The sequences in which a step is refused, and a last child's deletion, on SQLite. */
class StepSequencesSQLite : public EditSequencesStored,
                            public TWindowOnStoredFamily,
                            public ::testing::WithParamInterface<TStepSequence>
{
public:
    TPedigreeForm &form() override { return *fWindow; }
    QStringList reopened() override { return EditSequencesStored::reopened(); }
    ::testing::AssertionResult individualsRenamed(bool away) override
    {
        QSqlQuery query(pedigreeDB());
        const QString sql =
            away ? QStringLiteral("ALTER TABLE Individuals RENAME TO IndividualsAway")
                 : QStringLiteral("ALTER TABLE IndividualsAway RENAME TO Individuals");
        if (query.exec(sql))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << query.lastError().text().toStdString();
    }
};

TEST_P(StepSequencesSQLite, TheWindowHoldsWhatIsStoredAndUndoTakesItAllBack)
{
    checkStepSequence(*this, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Sequences,
                         StepSequencesSQLite,
                         ::testing::ValuesIn(kStepSequences),
                         [](const ::testing::TestParamInfo<TStepSequence> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
