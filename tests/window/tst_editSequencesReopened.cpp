/*
 * Runs scripted edits on a pedigree window backed by a database and compares text snapshots of the
 * family taken before the edits, after them and after a reload. Each entry of the table supplies a
 * run step and possibly a check. The fixture gives both the means to select, delete, twin and look
 * up people, while the single parameterised test fixes the order of snapshot, run, compare, reopen
 * and compare again. People are looked up by database id throughout, because positions in the
 * pedigree need not be the same after a reload.
 */
#include "TEditingInDatabase.h"
#include "TFamilyConsistency.h"
#include "TScriptedPresenter.h"
#include "foundation/uBaseClasses.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uPedigreeObject.h"
#include "window/uUndoManager.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <string>

// Short sequences of edits made through the pedigree window on the stored family "10" (the
// daughter 10013 has a childless partnership with 10017, of a kind, "By choice", with
// comments). After each sequence the family in the window is the family read back from the
// database, and where Undo takes the sequence back, the family as it was before: individual by
// individual (parents, twin, pregnancy and its kind, deleted, shown) and partnership by
// partnership (kind, without issue, its reason, comments, name).

namespace {

// Declared ahead because the function signatures in the struct name the fixture, while the fixture
// in turn takes the struct as its test parameter.
class EditSequencesReopened;

struct TEditSequence
{
    // Also becomes the test's name once everything but letters and digits is dropped, so two
    // entries must differ in more than spaces or punctuation.
    const char *name;
    std::function<void(EditSequencesReopened &)> run;
    // Undo took everything back: the family is the one before the sequence.
    bool undoneWhole;
    // What the sequence should leave, checked on the window and on the family read back.
    std::function<void(EditSequencesReopened &)> check;
};

// Googletest builds a new fixture for each entry, so names such as D1 can be used again by the
// next sequence without clashing.
class EditSequencesReopened : public FormEditingInDatabase,
                              public ::testing::WithParamInterface<TEditSequence>
{
public:
    using FormEditingInDatabase::window;
    TPedigree &pedigree() { return window().Pedigree(); }
    /** The individual of that database id, or of that name given by the sequence. */
    int indexOf(const std::string &who)
    {
        // Names given by the sequence are tried first; anything else is taken as a literal
        // database id. The search is repeated on each call, so no index is kept across an edit or
        // a reload.
        const auto named = fNames.find(who);
        const QString id = named != fNames.end() ? named->second : QString::fromStdString(who);
        for (int i = 0; i < pedigree().numSymbols(); ++i)
            if (pedigree().getSymbol(i)->getDBID(PedigreeDB) == id)
                return i;
        return -1;
    }
    TSymbol &person(const std::string &who)
    {
        const int idx = indexOf(who);
        EXPECT_GE(idx, 0) << who;
        return *pedigree().getSymbol(idx);
    }
    // Selects exactly these people, in the order given. The first call passes add as false and
    // later ones pass true, so they extend the selection. An unknown person ends the helper with a
    // fatal failure, which the test body looks for once the sequence has run.
    void select(std::initializer_list<const char *> who)
    {
        pedigree().clearSelections();
        bool add = false;
        for (const char *one : who) {
            const int idx = indexOf(one);
            ASSERT_GE(idx, 0) << one;
            pedigree().selectSymbol(idx, add);
            add = true;
        }
    }
    void deleteSelected() { fWindow->DeleteSymbolClick(); }
    void undo() { fWindow->UndoActionExecute(); }
    void redo() { fWindow->RedoActionExecute(); }
    /** A child of the grandparents, known by the name given from then on. */
    void addChildOfGrandparents(const char *name, eSexes sex)
    {
        select({"10012", "10011"});
        // The count before the addition is also the index of the new child, as it is appended:
        // with 12 individuals before, the child is number 12, counting from 0. Its database id is
        // stored rather than that index, so the name still finds the child after the reload.
        const int before = pedigree().numSymbols();
        window().addChild(sex, false, false, false);
        ASSERT_EQ(pedigree().numSymbols(), before + 1) << name;
        fNames[name] = pedigree().getSymbol(before)->getDBID(PedigreeDB);
    }
    void makeTwins(const char *one, const char *other, ePregnancyType kind)
    {
        select({one, other});
        window().setTwins(kind);
    }
    /** The database id of the individual at idx, or "-" for none. */
    QString idAt(int idx)
    {
        // Turns a link held as an index into an id that can be compared across a reload; a
        // negative index means that there is no such person.
        const TSymbol *symbol = idx >= 0 ? pedigree().getSymbol(idx) : nullptr;
        return symbol ? symbol->getDBID(PedigreeDB) : QStringLiteral("-");
    }
    /** Whether the two are each other's twins, of that kind, in one pregnancy. */
    ::testing::AssertionResult twins(const char *one, const char *other, ePregnancyType kind)
    {
        const TSymbol &a = person(one);
        const TSymbol &b = person(other);
        const int ia = indexOf(one);
        const int ib = indexOf(other);
        // The link must run both ways. The test against -1 matters because two people without a
        // pregnancy would otherwise agree on -1 and pass as sharing one.
        if (a.TwinID() == ib && b.TwinID() == ia && a.PregnancyNum() != -1
            && a.PregnancyNum() == b.PregnancyNum() && a.PregnancyType() == kind
            && b.PregnancyType() == kind)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << one << " twin " << idAt(a.TwinID()).toStdString() << " pregnancy "
               << a.PregnancyNum() << " kind " << int(a.PregnancyType()) << ", " << other
               << " twin " << idAt(b.TwinID()).toStdString() << " pregnancy " << b.PregnancyNum()
               << " kind " << int(b.PregnancyType());
    }
    ::testing::AssertionResult single(const char *who)
    {
        // All three traces of a twin must be gone: the link, the pregnancy and the kind. One left
        // behind would mean that a group was only partly dissolved.
        const TSymbol &s = person(who);
        if (s.TwinID() == -1 && s.PregnancyNum() == -1 && s.PregnancyType() == Singleton)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << who << " twin " << idAt(s.TwinID()).toStdString() << " pregnancy "
               << s.PregnancyNum() << " kind " << int(s.PregnancyType());
    }

    /** The family in the window, one line for each individual and each partnership, sorted. */
    QStringList family()
    {
        // Parents, twin and pregnancy are all held as indexes, the pregnancy number being that of
        // an individual too, so each is written as a database id. Two snapshots then match even if
        // the individuals were loaded in another order.
        QStringList out;
        for (int i = 0; i < pedigree().numSymbols(); ++i) {
            const TSymbol &s = *pedigree().getSymbol(i);
            out << QStringLiteral("%1 mum %2 dad %3 twin %4 pregnancy %5 kind %6 del %7 vis %8")
                       .arg(s.getDBID(PedigreeDB), idAt(s.MumID()), idAt(s.DadID()))
                       .arg(idAt(s.TwinID()), idAt(s.PregnancyNum()))
                       .arg(int(s.PregnancyType()))
                       .arg(s.isDeleted())
                       .arg(s.visible());
        }
        // Free text is trimmed, so blanks at either end do not count as a difference between the
        // window and the database.
        for (int r = 0; r < pedigree().numRelationships(); ++r) {
            TRelationship &couple = *pedigree().getRelationship(r);
            out << QStringLiteral("couple %1+%2 kind %3 noissue %4 reason '%5' comments '%6' "
                                  "name '%7' informal %8")
                       .arg(idAt(pedigree().indexOfSymbol(couple.Mum())),
                            idAt(pedigree().indexOfSymbol(couple.Dad())))
                       .arg(int(couple.partnershipType()))
                       .arg(couple.Noissue())
                       .arg(couple.NoIssueReason().trimmed(),
                            couple.Comments().trimmed(),
                            couple.name().trimmed())
                       .arg(couple.isInformal());
        }
        // Sorting takes the order of individuals and partnerships out of the comparison.
        out.sort();
        return out;
    }
    /** The window closed and the family read again from the database, as a new window does. */
    void reopen()
    {
        // The old objects are freed and the undo manager restarted before loading, so what is
        // compared next comes from the database. A result other than 0 from the load is a fatal
        // failure.
        window().FreeObjects();
        undoManager()->startAgain();
        QString number = QStringLiteral("10");
        bool boxSet = false;
        ASSERT_EQ(window().loadPedigree(QString(), -1, 601, number, QString(), fSources, 0, boxSet),
                  0);
    }
    // One string with a line per entry lets a failed comparison show which individual or
    // partnership differs.
    static std::string lines(const QStringList &list)
    {
        return list.join(QLatin1Char('\n')).toStdString();
    }

    // Filled as children are added and kept through the reload, so a check can use the same names
    // both times.
    std::map<std::string, QString> fNames;
};

TEST_P(EditSequencesReopened, TheWindowHoldsWhatIsStoredAndUndoTakesItAllBack)
{
    const TEditSequence &sequence = GetParam();
    const QStringList before = family();
    scriptedPresenter().reset();
    sequence.run(*this);
    // A fatal assertion inside a helper only returns from that helper, and the sequence carries on
    // with its next step. This stops the test before it compares a family that was not edited as
    // intended.
    ASSERT_FALSE(HasFatalFailure());
    // No sequence is expected to show the user a message, so each one is reported as a failure,
    // without stopping the test.
    for (const TMessageRequest &message : scriptedPresenter().messages)
        ADD_FAILURE() << "told: " << message.instruction.toStdString();
    const QStringList edited = family();
    if (sequence.undoneWhole) {
        EXPECT_EQ(lines(edited), lines(before));
    }
    if (sequence.check) {
        SCOPED_TRACE("in the window");
        sequence.check(*this);
    }
    EXPECT_EQ(joined(layoutInconsistencies(pedigree(), *window().StructuredPedigree())), "");

    reopen();
    ASSERT_FALSE(HasFatalFailure());
    // The comparison is with the edited family, not the original one, so it holds for sequences
    // that leave changes behind as well as for those undone entirely.
    EXPECT_EQ(lines(family()), lines(edited));
    if (sequence.check) {
        SCOPED_TRACE("read back");
        sequence.check(*this);
    }
}

const TEditSequence kSequences[] = {
    {"a woman with a childless partnership deleted, and the deletion undone",
     [](EditSequencesReopened &t) {
         t.select({"10013"});
         t.deleteSelected();
         t.undo();
     },
     true,
     {}},
    {"the same deletion undone, done again and undone again",
     [](EditSequencesReopened &t) {
         t.select({"10013"});
         t.deleteSelected();
         t.undo();
         t.redo();
         t.undo();
     },
     true,
     {}},
    {"one twin deleted, the other hidden, and the deletion undone",
     [](EditSequencesReopened &t) {
         t.addChildOfGrandparents("D1", female);
         t.addChildOfGrandparents("D2", male);
         t.makeTwins("D1", "D2", Dizygous_Twin);
         t.select({"D1"});
         t.deleteSelected();
         t.select({"D2"});
         t.window().HideSelectedSymbols();
         // One undo is meant to bring back D1 while D2 stays hidden, although the hiding came
         // later. The added children and their twinning remain, which is why the entry is not
         // marked as wholly undone.
         t.undo();
     },
     false,
     [](EditSequencesReopened &t) {
         EXPECT_FALSE(t.person("D1").isDeleted());
         EXPECT_FALSE(t.person("D2").visible());
         EXPECT_TRUE(t.twins("D1", "D2", Dizygous_Twin));
     }},
    {"one twin hidden, the other deleted, and the deletion undone",
     [](EditSequencesReopened &t) {
         t.addChildOfGrandparents("D1", female);
         t.addChildOfGrandparents("D2", male);
         t.makeTwins("D1", "D2", Dizygous_Twin);
         t.select({"D2"});
         t.window().HideSelectedSymbols();
         t.select({"D1"});
         t.deleteSelected();
         // Tested in the middle of the run, since the undo that follows restores the pair and the
         // final check could no longer see this state.
         EXPECT_TRUE(t.single("D2")) << "a twin whose co-twin was deleted";
         t.undo();
     },
     false,
     [](EditSequencesReopened &t) { EXPECT_TRUE(t.twins("D1", "D2", Dizygous_Twin)); }},
    {"twins made again with a third",
     [](EditSequencesReopened &t) {
         t.addChildOfGrandparents("D1", female);
         t.addChildOfGrandparents("D2", male);
         t.addChildOfGrandparents("D3", male);
         t.makeTwins("D1", "D2", Dizygous_Twin);
         // D2 can belong to one pregnancy only, so pairing it with D3 takes it from D1, who is
         // left alone and must become a singleton.
         t.makeTwins("D2", "D3", Dizygous_Twin);
     },
     false,
     [](EditSequencesReopened &t) {
         EXPECT_TRUE(t.single("D1"));
         EXPECT_TRUE(t.twins("D2", "D3", Dizygous_Twin));
     }},
    {"one of triplets made a twin of the outsider",
     [](EditSequencesReopened &t) {
         t.addChildOfGrandparents("D1", female);
         t.addChildOfGrandparents("D2", male);
         t.addChildOfGrandparents("D3", male);
         t.addChildOfGrandparents("D4", female);
         t.makeTwins("D1", "D2", Dizygous_Twin);
         t.makeTwins("D1", "D3", Triplets_Etc);
         // D1 leaves the group of three for a new pair with D4. D2 and D3 stay together as twins,
         // but their kind is now expected to be unknown, and their pregnancy must differ from
         // D1's.
         t.makeTwins("D4", "D1", Dizygous_Twin);
     },
     false,
     [](EditSequencesReopened &t) {
         EXPECT_TRUE(t.twins("D2", "D3", Twin_Type_Unknown));
         EXPECT_TRUE(t.twins("D4", "D1", Dizygous_Twin));
         EXPECT_NE(t.person("D2").PregnancyNum(), t.person("D1").PregnancyNum());
     }},
    {"parents added to one twin after the twins' parents were deleted",
     [](EditSequencesReopened &t) {
         t.addChildOfGrandparents("D1", female);
         t.addChildOfGrandparents("D2", male);
         t.makeTwins("D1", "D2", Dizygous_Twin);
         t.select({"10011", "10012"});
         t.deleteSelected();
         t.select({"D1"});
         // Only D1 is selected, yet D2 must receive the same parents, as twins share them.
         t.window().addParents(false);
     },
     false,
     [](EditSequencesReopened &t) {
         const TSymbol &one = t.person("D1");
         const TSymbol &other = t.person("D2");
         // Checked before the comparison with the other twin, because two people without parents
         // would both hold -1 and count as equal.
         EXPECT_NE(one.MumID(), -1);
         EXPECT_NE(one.DadID(), -1);
         EXPECT_EQ(other.MumID(), one.MumID());
         EXPECT_EQ(other.DadID(), one.DadID());
         EXPECT_TRUE(t.twins("D1", "D2", Dizygous_Twin));
     }},
    {"one twin's links to its parents broken",
     [](EditSequencesReopened &t) {
         t.addChildOfGrandparents("D1", female);
         t.addChildOfGrandparents("D2", male);
         t.makeTwins("D1", "D2", Dizygous_Twin);
         t.select({"D1"});
         t.window().BreakPedigreeLinks();
     },
     false,
     [](EditSequencesReopened &t) {
         EXPECT_EQ(t.person("D1").MumID(), -1);
         // Breaking the links of D1 must leave D2 with its mother. Twins with different parents
         // cannot stand, so both end as singletons.
         EXPECT_EQ(t.person("D2").MumID(), t.indexOf("10012"));
         EXPECT_TRUE(t.single("D1"));
         EXPECT_TRUE(t.single("D2"));
     }},
};

INSTANTIATE_TEST_SUITE_P(Sequences,
                         EditSequencesReopened,
                         ::testing::ValuesIn(kSequences),
                         [](const ::testing::TestParamInfo<TEditSequence> &info) {
                             // Test names may not contain spaces or commas, so "twins made again
                             // with a third" becomes "twinsmadeagainwithathird". The cast is
                             // needed because isalnum is undefined for negative character values.
                             std::string name;
                             for (const char *c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

} // namespace
