#pragma once

// Short sequences of edits that add relatives through the pedigree window's own actions on the
// stored family "10" (10011 and 10012 the parents of the twins 10013 and 10014, 10017 the
// daughter's partner), run alike on every engine: after each, the family the window holds is
// the family read back from the database, and where Undo takes the sequence back, the family
// before it. The user answers Yes to "Make partner parent of the children?" and is told nothing
// else, but for the refusals a sequence meets.

#include "TFamilyConsistency.h"
#include "TScriptedPresenter.h"
#include "foundation/uPresenter.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uPedigreeObject.h"
#include "window/uUndoManager.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <initializer_list>
#include <map>
#include <ostream>
#include <string>
#include <utility>

inline std::string sequenceLines(const QStringList &list)
{
    return list.join(QLatin1Char('\n')).toStdString();
}

/**
 * The window's actions on individuals known by database id, or by the name a step gave; and
 * changes made to the stored family behind the window, which then reads the family again.
 */
class TRelativesSteps
{
public:
    TRelativesSteps(TPedigreeForm &form, QSqlDatabase database, std::function<void()> reopen)
        : fForm(form)
        , fDatabase(std::move(database))
        , fReopen(std::move(reopen))
    {}

    TPedigree &pedigree() { return fForm.PedigreeObject().Pedigree(); }
    int indexOf(const std::string &who)
    {
        const auto named = fNames.find(who);
        const QString id = named != fNames.end() ? named->second : QString::fromStdString(who);
        for (int i = 0; i < pedigree().numSymbols(); ++i)
            if (pedigree().getSymbol(i)->getDBID(PedigreeDB) == id)
                return i;
        return -1;
    }
    /** The database id of the individual at idx, or "-" for none. */
    QString idAt(int idx)
    {
        const TSymbol *symbol = idx >= 0 ? pedigree().getSymbol(idx) : nullptr;
        return symbol ? symbol->getDBID(PedigreeDB) : QStringLiteral("-");
    }
    /** The database ids of the individual's mother and father, "mum+dad". */
    std::string parentsOf(const std::string &who)
    {
        const int idx = indexOf(who);
        if (idx < 0)
            return "nobody " + who;
        const TSymbol &s = *pedigree().getSymbol(idx);
        return (idAt(s.MumID()) + QLatin1Char('+') + idAt(s.DadID())).toStdString();
    }
    /** The database id of the individual at the index of its pregnancy number, "-" for none. */
    std::string pregnancyOf(const std::string &who)
    {
        const int idx = indexOf(who);
        return idx < 0 ? "nobody " + who
                       : idAt(pedigree().getSymbol(idx)->PregnancyNum()).toStdString();
    }
    /** The database ids of those the sequence named, "mum+dad". */
    std::string couple(const std::string &mum, const std::string &dad)
    {
        return (idAt(indexOf(mum)) + QLatin1Char('+') + idAt(indexOf(dad))).toStdString();
    }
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

    void hide(const char *who)
    {
        select({who});
        fForm.PedigreeObject().HideSelectedSymbols();
    }
    void remove(const char *who)
    {
        select({who});
        fForm.DeleteSymbolClick();
    }
    void undo() { fForm.UndoActionExecute(); }
    /**
     * Undo is refused with these words (answered OK): the family in the window stays as it
     * was, and the step stays ready to be taken back.
     */
    void undoRefused(const char *told)
    {
        const QStringList before = family();
        const int steps = undoManager()->CanUndo();
        scriptedPresenter().answerMessage(mrOk);
        fForm.UndoActionExecute();
        EXPECT_EQ(sequenceLines(family()), sequenceLines(before)) << "after: " << told;
        EXPECT_EQ(undoManager()->CanUndo(), steps);
        fRefusals.emplace_back(told);
    }
    void breakLinks(std::initializer_list<const char *> who)
    {
        select(who);
        fForm.BreakPedigreeLinksActionExecute();
    }
    void dizygoticTwins(const char *one, const char *other)
    {
        select({one, other});
        fForm.DizygoticTwinExecute();
    }
    /** "Add sister" with the two selected, in the order given: the one without parents joins. */
    void sisterOfBoth(const char *one, const char *other)
    {
        select({one, other});
        fForm.AddSisRActionExecute();
    }
    /** "Add parents" with the three selected in the order given, the child among them. */
    void parentsFromThree(std::initializer_list<const char *> clicked)
    {
        select(clicked);
        fForm.AddParentActionExecute(false);
    }
    void addToPregnancy(const char *one, const char *other)
    {
        select({one, other});
        fForm.AddToPregnancyActionExecute();
    }
    /** The statements change the stored family; the window then opens it again. */
    void stored(std::initializer_list<const char *> statements)
    {
        for (const char *statement : statements) {
            QSqlQuery query(fDatabase);
            ASSERT_TRUE(query.exec(QString::fromLatin1(statement)))
                << statement << ": " << query.lastError().text().toStdString();
        }
        fReopen();
    }

    // The relative the action adds is known by `name` from then on; a partner made for the
    // selected individual on the way, by `partner` when one is given.
    void daughterOf(const char *who, const char *name, const char *partner = nullptr)
    {
        adding(who, name, partner, [this] { fForm.AddDauActionExecute(Qt::NoModifier); });
    }
    /** A daughter of the two selected together, in the order given. */
    void daughterOfBoth(const char *one, const char *other, const char *name)
    {
        addingTo(
            {one, other}, name, nullptr, [this] { fForm.AddDauActionExecute(Qt::NoModifier); });
    }
    void sonOf(const char *who, const char *name, const char *partner = nullptr)
    {
        adding(who, name, partner, [this] { fForm.AddSonActionExecute(Qt::NoModifier); });
    }
    /** A son of the individual alone: the action with Ctrl, which makes no other parent. */
    void sonOfAlone(const char *who, const char *name)
    {
        adding(who, name, nullptr, [this] { fForm.AddSonActionExecute(Qt::ControlModifier); });
    }
    void miscarriageOf(const char *who, const char *name, const char *partner = nullptr)
    {
        adding(who, name, partner, [this] { fForm.MiscarriageActionExecute(Qt::NoModifier); });
    }
    void sisterROf(const char *who, const char *name)
    {
        adding(who, name, nullptr, [this] { fForm.AddSisRActionExecute(); });
    }
    void brotherROf(const char *who, const char *name)
    {
        adding(who, name, nullptr, [this] { fForm.AddBroRActionExecute(); });
    }
    void motherOf(const char *who, const char *name)
    {
        adding(who, name, nullptr, [this] { fForm.AddMotherActionExecute(); });
    }
    void fatherOf(const char *who, const char *name)
    {
        adding(who, name, nullptr, [this] { fForm.AddFatherActionExecute(); });
    }
    void partnerLOf(const char *who, const char *name)
    {
        adding(who, name, nullptr, [this] { fForm.AddPartnerLActionExecute(); });
    }

    /**
     * "Add sister" with the two selected is refused with these words (answered OK): the family
     * in the window stays as it was.
     */
    void sisterOfBothRefused(const char *one, const char *other, const char *told)
    {
        select({one, other});
        const QStringList before = family();
        scriptedPresenter().answerMessage(mrOk);
        fForm.AddSisRActionExecute();
        EXPECT_EQ(sequenceLines(family()), sequenceLines(before)) << "after: " << told;
        fRefusals.emplace_back(told);
    }
    /** The words of each refusal met, in order. */
    const std::vector<std::string> &refusals() const { return fRefusals; }

    /**
     * The family the window holds, by database id, sorted: each individual's links, pregnancy,
     * sex, state, deletion and whether shown; each partnership with its children; the attributes
     * of each couple drawn or read back; the couples without children; then what does not fit
     * between the family and its layout.
     */
    QStringList family()
    {
        TPedigree &family = pedigree();
        const auto idOf = [&](const TSymbol *symbol) {
            return symbol ? idAt(family.indexOfSymbol(symbol)) : QStringLiteral("-");
        };
        QStringList out;
        for (int i = 0; i < family.numSymbols(); ++i) {
            const TSymbol &s = *family.getSymbol(i);
            out << QStringLiteral("person %1 mum %2 dad %3 twin %4 pregnancy %5 kind %6 sex %7 "
                                  "state %8 deleted %9 shown %10")
                       .arg(s.getDBID(PedigreeDB), idAt(s.MumID()), idAt(s.DadID()))
                       .arg(idAt(s.TwinID()), idAt(s.PregnancyNum()))
                       .arg(int(s.PregnancyType()))
                       .arg(int(s.sex()))
                       .arg(int(s.IndState()))
                       .arg(s.isDeleted())
                       .arg(s.visible());
        }
        for (int r = 0; r < family.numRelationships(); ++r) {
            TRelationship &relationship = *family.getRelationship(r);
            QStringList kids;
            for (int c = 0; c < relationship.numChildren(); ++c)
                kids << idOf(relationship.getChild(c));
            kids.sort();
            out << QStringLiteral("partnership %1+%2 children %3 noissue %4")
                       .arg(idOf(relationship.Mum()), idOf(relationship.Dad()), kids.join(u','))
                       .arg(relationship.Noissue());
        }
        for (int k = 0; k < family.famAttributes().number(); ++k) {
            const TFamAttributes &a = *family.famAttributes().getAttributes(k);
            out << QStringLiteral("couple %1+%2 \"%3\" \"%4\" type %5 noissue %6 informal %7 "
                                  "line %8")
                       .arg(idOf(a.Mum()), idOf(a.Dad()), a.name(), a.Comments())
                       .arg(int(a.famType()))
                       .arg(a.noissue())
                       .arg(a.informal())
                       .arg(int(a.lineType()));
        }
        const TNoIssueRelationshipList &childless = family.noIssueRelationshipList;
        for (int k = 0; k < childless.getNumInList(); ++k)
            out << QStringLiteral("childless %1+%2")
                       .arg(idAt(childless.getRelationship(k)->partner1()),
                            idAt(childless.getRelationship(k)->partner2()));
        out.sort();
        if (const TStructuredPedigree *layout = fForm.PedigreeObject().StructuredPedigree())
            for (const QString &fault : layoutInconsistencies(family, *layout))
                out << QStringLiteral("layout: ") + fault;
        return out;
    }

private:
    template <typename F>
    void adding(const char *who, const char *name, const char *partner, F &&action)
    {
        addingTo({who}, name, partner, std::forward<F>(action));
    }
    template <typename F>
    void addingTo(std::initializer_list<const char *> who,
                  const char *name,
                  const char *partner,
                  F &&action)
    {
        select(who);
        const int before = pedigree().numSymbols();
        action();
        ASSERT_GT(pedigree().numSymbols(), before) << name;
        fNames[name] = pedigree().getSymbol(pedigree().numSymbols() - 1)->getDBID(PedigreeDB);
        if (partner) {
            ASSERT_EQ(pedigree().numSymbols(), before + 2) << partner;
            fNames[partner] = pedigree().getSymbol(before)->getDBID(PedigreeDB);
        }
    }

    TPedigreeForm &fForm;
    QSqlDatabase fDatabase;
    std::function<void()> fReopen;
    std::map<std::string, QString> fNames;
    std::vector<std::string> fRefusals;
};

struct TRelativesSequence
{
    const char *name;
    std::function<void(TRelativesSteps &)> run;
    // How often the user is asked to make a new partner parent of the children (Yes each time).
    int questions;
    // Undo took everything back: the family is the one before the sequence.
    bool undoneWhole;
    // What the sequence should leave, checked on the window and on the family read back.
    std::function<void(TRelativesSteps &)> check;
    // A warning each opening of the family stored by the sequence gives (the first before any
    // question): its text ends so.
    const char *warnedOf = nullptr;
};

/**
 * Runs the sequence in the window, then compares the window with the family before it (where
 * Undo took it all back) and with the family `reopen` reads back from the database, which the
 * window stores in.
 */
inline void runRelativesSequence(TPedigreeForm &form,
                                 const TRelativesSequence &sequence,
                                 const QSqlDatabase &database,
                                 const std::function<void()> &reopen)
{
    TRelativesSteps steps(form, database, reopen);
    const QStringList before = steps.family();
    scriptedPresenter().reset();
    if (sequence.warnedOf)
        scriptedPresenter().answerMessage(mrOk);
    for (int q = 0; q < sequence.questions; ++q)
        scriptedPresenter().answerMessage(mrYes);
    sequence.run(steps);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    int asked = 0;
    std::vector<std::string> refused;
    for (const TMessageRequest &message : scriptedPresenter().messages) {
        const std::string instruction = message.instruction.toStdString();
        if (message.instruction == QLatin1String("Make partner parent of the children?"))
            ++asked;
        else if (std::find(steps.refusals().begin(), steps.refusals().end(), instruction)
                 != steps.refusals().end())
            refused.push_back(instruction);
        else if (sequence.warnedOf == nullptr
                 || !message.instruction.endsWith(QLatin1String(sequence.warnedOf)))
            ADD_FAILURE() << "told: " << message.instruction.toStdString() << " / "
                          << message.content.toStdString();
    }
    EXPECT_EQ(asked, sequence.questions) << "asked to make the partner parent of the children";
    EXPECT_EQ(refused, steps.refusals()) << "each refusal told once";
    const QStringList edited = steps.family();
    EXPECT_EQ(sequenceLines(edited.filter(QStringLiteral("layout: "))), "");
    if (sequence.undoneWhole) {
        EXPECT_EQ(sequenceLines(edited), sequenceLines(before));
    }
    if (sequence.check) {
        SCOPED_TRACE("in the window");
        sequence.check(steps);
    }

    scriptedPresenter().reset();
    if (sequence.warnedOf)
        scriptedPresenter().answerMessage(mrOk);
    reopen();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_EQ(sequenceLines(steps.family()), sequenceLines(edited));
    if (sequence.check) {
        SCOPED_TRACE("read back");
        sequence.check(steps);
    }
}

/** A sequence in a test's messages: its name. */
inline void PrintTo(const TRelativesSequence &sequence, std::ostream *os)
{
    *os << sequence.name;
}

/** The sequences' names as test names: their letters and digits. */
inline std::string relativesSequenceName(const ::testing::TestParamInfo<TRelativesSequence> &info)
{
    std::string name;
    for (const char *c = info.param.name; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name;
}

// The twins 10013 and 10014 are born of 10012 and 10011.
inline void expectTwinsOfTheParents(TRelativesSteps &t)
{
    EXPECT_EQ(t.parentsOf("10013"), "10012+10011");
    EXPECT_EQ(t.parentsOf("10014"), "10012+10011");
}

// The twins, and whoever else was named, are born of one pair of parents, and that is the
// pair given ("mum+dad" by database id).
inline void expectOnePregnancyOf(TRelativesSteps &t,
                                 const std::string &parents,
                                 std::initializer_list<const char *> others = {})
{
    EXPECT_EQ(t.parentsOf("10013"), parents);
    EXPECT_EQ(t.parentsOf("10014"), parents);
    for (const char *other : others)
        EXPECT_EQ(t.parentsOf(other), parents) << other;
}

// The stored partnership of the twins' parents is one couple, the mother 10012, with the row's
// name, comments and kind, drawn with the twins among its children and never as childless.
inline void expectTheParentsOneCouple(TRelativesSteps &t)
{
    expectTwinsOfTheParents(t);
    const QStringList family = t.family();
    EXPECT_EQ(
        sequenceLines(family.filter(QStringLiteral("couple ")).filter(QStringLiteral("10011"))),
        "couple 10012+10011 \"First marriage\" \"Met at school\" type 1 noissue 0 "
        "informal 0 line 0");
    const QStringList partnerships =
        family.filter(QStringLiteral("partnership ")).filter(QStringLiteral("10011"));
    ASSERT_EQ(partnerships.size(), 1) << sequenceLines(partnerships);
    EXPECT_TRUE(partnerships.front().startsWith(
        QStringLiteral("partnership 10012+10011 children 10013,10014")))
        << partnerships.front().toStdString();
    EXPECT_EQ(
        sequenceLines(family.filter(QStringLiteral("childless ")).filter(QStringLiteral("10011"))),
        "");
}

// The parents stay one couple, and the daughter D is a child of it.
inline void expectTheDaughterInTheParentsCouple(TRelativesSteps &t)
{
    expectTheParentsOneCouple(t);
    EXPECT_EQ(t.parentsOf("D"), "10012+10011");
}

inline void expectTheManInTheParentsCouple(TRelativesSteps &t)
{
    expectTheParentsOneCouple(t);
    EXPECT_EQ(t.parentsOf("10017"), "10012+10011");
}

// The parents' stored partnership (931, written mother first) and their sexes as another
// program may have left them.
constexpr const char *kParentsOfNoKnownSex =
    "UPDATE Individuals SET IndividualGender=2 WHERE InternalIndividualID IN (10011, 10012)";
constexpr const char *kParentsBothWomen =
    "UPDATE Individuals SET IndividualGender=1 WHERE InternalIndividualID IN (10011, 10012)";
constexpr const char *kParentsBothMen =
    "UPDATE Individuals SET IndividualGender=0 WHERE InternalIndividualID IN (10011, 10012)";
constexpr const char *kParentsWrittenFatherFirst =
    "UPDATE Relationships SET Spouse1=10011, Spouse2=10012 WHERE RelationshipID=931";
constexpr const char *kFatherOfNoKnownSex =
    "UPDATE Individuals SET IndividualGender=2 WHERE InternalIndividualID=10011";
constexpr const char *kMotherOfNoKnownSex =
    "UPDATE Individuals SET IndividualGender=2 WHERE InternalIndividualID=10012";

inline const TRelativesSequence kRelativesSequences[] = {
    {"a daughter of the father while the mother is hidden",
     [](TRelativesSteps &t) {
         t.hide("10012");
         t.daughterOf("10011", "D", "W");
     },
     0,
     false,
     [](TRelativesSteps &t) {
         expectTwinsOfTheParents(t);
         EXPECT_EQ(t.parentsOf("D"), t.couple("W", "10011"));
     }},
    {"a daughter of the father while the mother and one twin are hidden",
     [](TRelativesSteps &t) {
         t.hide("10012");
         t.hide("10013");
         t.daughterOf("10011", "D", "W");
     },
     0,
     false,
     [](TRelativesSteps &t) {
         expectTwinsOfTheParents(t);
         EXPECT_EQ(t.parentsOf("D"), t.couple("W", "10011"));
     }},
    {"a daughter of the mother after the father was deleted",
     [](TRelativesSteps &t) {
         t.remove("10011");
         t.daughterOf("10012", "D", "H");
     },
     1,
     false,
     [](TRelativesSteps &t) {
         EXPECT_EQ(t.parentsOf("10013"), t.couple("10012", "H"));
         EXPECT_EQ(t.parentsOf("10014"), t.couple("10012", "H"));
         EXPECT_EQ(t.parentsOf("D"), t.couple("10012", "H"));
     }},
    {"a daughter of the mother after the father was deleted, one twin hidden",
     [](TRelativesSteps &t) {
         t.remove("10011");
         t.hide("10013");
         t.daughterOf("10012", "D", "H");
     },
     1,
     false,
     [](TRelativesSteps &t) {
         EXPECT_EQ(t.parentsOf("10013"), t.couple("10012", "H"));
         EXPECT_EQ(t.parentsOf("10014"), t.couple("10012", "H"));
     }},
    {"a son of the mother while the father is hidden and one twin deleted, both undone",
     [](TRelativesSteps &t) {
         t.hide("10011");
         t.remove("10014");
         t.sonOf("10012", "S", "H");
         t.undo();
         t.undo();
     },
     0,
     false,
     [](TRelativesSteps &t) {
         expectTwinsOfTheParents(t);
         EXPECT_EQ(t.parentsOf("S"), t.couple("10012", "H"));
     }},
    {"a son of the mother after the father and one twin were deleted, both undone",
     [](TRelativesSteps &t) {
         t.remove("10011");
         t.remove("10014");
         t.sonOf("10012", "S", "H");
         t.undo();
         t.undo();
     },
     1,
     false,
     [](TRelativesSteps &t) {
         EXPECT_EQ(t.parentsOf("10013"), t.couple("10012", "H"));
         EXPECT_EQ(t.parentsOf("10014"), t.couple("10012", "H"));
         EXPECT_EQ(t.parentsOf("S"), t.couple("10012", "H"));
     }},
    {"a son of the mother after one twin and the father were deleted, all undone",
     [](TRelativesSteps &t) {
         t.remove("10014");
         t.remove("10011");
         t.sonOf("10012", "S", "H");
         t.undo();
         t.undo();
         t.undo();
     },
     1,
     false,
     [](TRelativesSteps &t) {
         EXPECT_EQ(t.parentsOf("10013"), t.couple("10012", "H"));
         EXPECT_EQ(t.parentsOf("10014"), t.couple("10012", "H"));
         EXPECT_EQ(t.parentsOf("S"), t.couple("10012", "H"));
     }},
    {"a partner for a man's child of no stated mother",
     [](TRelativesSteps &t) {
         t.brotherROf("10014", "B");
         t.sonOfAlone("B", "S");
         t.partnerLOf("B", "W");
     },
     1,
     false,
     [](TRelativesSteps &t) { EXPECT_EQ(t.parentsOf("S"), t.couple("W", "B")); }},
    // The layout made between the son and the partner loses the id of the row of the man
    // alone, which goes all the same when the son is given his mother.
    {"a partner for a man's child of no stated mother, another hidden in between",
     [](TRelativesSteps &t) {
         t.brotherROf("10014", "B");
         t.sonOfAlone("B", "S");
         t.hide("10017");
         t.partnerLOf("B", "W");
     },
     1,
     false,
     [](TRelativesSteps &t) { EXPECT_EQ(t.parentsOf("S"), t.couple("W", "B")); }},
    {"a partner for a man's child of no stated mother, another deleted in between",
     [](TRelativesSteps &t) {
         t.brotherROf("10014", "B");
         t.sonOfAlone("B", "S");
         t.remove("10017");
         t.partnerLOf("B", "W");
     },
     1,
     false,
     [](TRelativesSteps &t) { EXPECT_EQ(t.parentsOf("S"), t.couple("W", "B")); }},
    {"a partner for a man's child of no stated mother, the child's place undone in between",
     [](TRelativesSteps &t) {
         t.brotherROf("10014", "B");
         t.sonOfAlone("B", "S");
         t.undo();
         t.partnerLOf("B", "W");
     },
     1,
     false,
     [](TRelativesSteps &t) { EXPECT_EQ(t.parentsOf("S"), t.couple("W", "B")); }},
    {"a partner of a miscarriage",
     [](TRelativesSteps &t) {
         t.sonOf("10017", "S");
         t.miscarriageOf("10014", "M1", "W");
         t.miscarriageOf("10012", "M");
         t.brotherROf("M", "B");
         t.partnerLOf("M", "P");
     },
     0,
     false,
     [](TRelativesSteps &t) {
         EXPECT_EQ(t.parentsOf("M"), "10012+10011");
         EXPECT_EQ(t.parentsOf("B"), "10012+10011");
         EXPECT_EQ(t.parentsOf("M1"), t.couple("W", "10014"));
         EXPECT_EQ(t.parentsOf("S"), "10013+10017");
     }},
    {"a daughter of a miscarriage",
     [](TRelativesSteps &t) {
         t.miscarriageOf("10012", "M");
         t.daughterOf("M", "D", "P");
     },
     0,
     false,
     [](TRelativesSteps &t) { EXPECT_EQ(t.parentsOf("D"), t.couple("M", "P")); }},
    {"the father deleted",
     [](TRelativesSteps &t) { t.remove("10011"); },
     0,
     false,
     [](TRelativesSteps &t) {
         EXPECT_EQ(t.parentsOf("10013"), "10012+-");
         EXPECT_EQ(t.parentsOf("10014"), "10012+-");
     }},
    {"the father deleted and the deletion undone",
     [](TRelativesSteps &t) {
         t.remove("10011");
         t.undo();
     },
     0,
     true,
     expectTwinsOfTheParents},
    // A hidden co-twin is a co-twin still, as a hidden parent is a parent.
    {"a mother of a twin's brother after the mother was deleted, one twin hidden",
     [](TRelativesSteps &t) {
         t.remove("10012");
         t.hide("10013");
         t.brotherROf("10014", "B");
         t.motherOf("B", "M");
     },
     0,
     false,
     [](TRelativesSteps &t) { expectOnePregnancyOf(t, t.couple("M", "10011"), {"B"}); }},
    {"a mother of a twin's brother after the mother was deleted",
     [](TRelativesSteps &t) {
         t.remove("10012");
         t.brotherROf("10014", "B");
         t.motherOf("B", "M");
     },
     0,
     false,
     [](TRelativesSteps &t) { expectOnePregnancyOf(t, t.couple("M", "10011"), {"B"}); }},
    {"a father of a twin's brother after the father was deleted, one twin hidden",
     [](TRelativesSteps &t) {
         t.remove("10011");
         t.hide("10014");
         t.brotherROf("10013", "B");
         t.fatherOf("B", "F");
     },
     0,
     false,
     [](TRelativesSteps &t) { expectOnePregnancyOf(t, t.couple("10012", "F"), {"B"}); }},
    // The brother joined the twins' pregnancy while they lacked a father: he takes the father
    // back with them.
    {"a brother put into the twins' pregnancy after the father was deleted, both undone",
     [](TRelativesSteps &t) {
         t.remove("10011");
         t.brotherROf("10013", "B");
         t.addToPregnancy("10013", "B");
         t.undo();
         t.undo();
     },
     0,
     false,
     [](TRelativesSteps &t) { expectOnePregnancyOf(t, "10012+10011", {"B"}); }},
    {"a brother put into the twins' pregnancy after the father was deleted, one twin hidden, "
     "both undone",
     [](TRelativesSteps &t) {
         t.remove("10011");
         t.brotherROf("10013", "B");
         t.addToPregnancy("10013", "B");
         t.hide("10014");
         t.undo();
         t.undo();
     },
     0,
     false,
     [](TRelativesSteps &t) { expectOnePregnancyOf(t, "10012+10011", {"B"}); }},
    // A stored couple reads back whole whatever the order of two partners whose sexes do not
    // tell the mother: their children do.
    {"the parents of no known sex, written father first",
     [](TRelativesSteps &t) {
         t.stored({kParentsOfNoKnownSex, kParentsWrittenFatherFirst});
         t.daughterOf("10012", "D");
     },
     0,
     false,
     expectTheDaughterInTheParentsCouple},
    // Two mothers: the children's links still tell which one the family's lines call the
    // father, and the parentage check says that one is a woman.
    {"the parents both women, written father first",
     [](TRelativesSteps &t) {
         t.stored({kParentsBothWomen, kParentsWrittenFatherFirst});
         t.daughterOf("10012", "D");
     },
     0,
     false,
     expectTheDaughterInTheParentsCouple,
     " is a female father!"},
    {"the parents both women, both selected for a daughter, the father first",
     [](TRelativesSteps &t) {
         t.stored({kParentsBothWomen});
         t.daughterOfBoth("10011", "10012", "D");
     },
     0,
     false,
     expectTheDaughterInTheParentsCouple,
     " is a female father!"},
    {"the parents of no known sex, written mother first",
     [](TRelativesSteps &t) {
         t.stored({kParentsOfNoKnownSex});
         t.daughterOf("10012", "D");
     },
     0,
     false,
     expectTheDaughterInTheParentsCouple},
    // Selected the other way round from their couple, two whose sexes do not tell the mother
    // still have the daughter in their one couple.
    {"the parents both women, written father first, both selected for a daughter, the mother "
     "first",
     [](TRelativesSteps &t) {
         t.stored({kParentsBothWomen, kParentsWrittenFatherFirst});
         t.daughterOfBoth("10012", "10011", "D");
     },
     0,
     false,
     expectTheDaughterInTheParentsCouple,
     " is a female father!"},
    {"the parents of no known sex, written father first, both selected for a daughter, the "
     "mother first",
     [](TRelativesSteps &t) {
         t.stored({kParentsOfNoKnownSex, kParentsWrittenFatherFirst});
         t.daughterOfBoth("10012", "10011", "D");
     },
     0,
     false,
     expectTheDaughterInTheParentsCouple},
    {"the parents both men, both selected for a daughter, the father first",
     [](TRelativesSteps &t) {
         t.stored({kParentsBothMen});
         t.daughterOfBoth("10011", "10012", "D");
     },
     0,
     false,
     expectTheDaughterInTheParentsCouple,
     " is a male mother!"},
    // A woman and one of no known sex: her sex makes her the mother whatever the clicks.
    {"the father of no known sex, both selected for a daughter, the mother first",
     [](TRelativesSteps &t) {
         t.stored({kFatherOfNoKnownSex});
         t.daughterOfBoth("10012", "10011", "D");
     },
     0,
     false,
     expectTheDaughterInTheParentsCouple},
    // A man without parents given the couple as parents, the two clicked against the
    // couple's order: he joins their one couple as its child.
    {"the parents both women, selected with a man for his parents, the father last",
     [](TRelativesSteps &t) {
         t.stored({kParentsBothWomen});
         t.parentsFromThree({"10012", "10011", "10017"});
     },
     0,
     false,
     expectTheManInTheParentsCouple,
     " is a female father!"},
    {"the parents both men, selected with a man for his parents, the mother last",
     [](TRelativesSteps &t) {
         t.stored({kParentsBothMen});
         t.parentsFromThree({"10011", "10012", "10017"});
     },
     0,
     false,
     expectTheManInTheParentsCouple,
     " is a male mother!"},
    {"the mother of no known sex, selected with a man for his parents, the mother last",
     [](TRelativesSteps &t) {
         t.stored({kMotherOfNoKnownSex});
         t.parentsFromThree({"10011", "10012", "10017"});
     },
     0,
     false,
     expectTheManInTheParentsCouple},
    // The grandfather would take his granddaughter's parents, his own daughter among them.
    {"a sister of the daughter's daughter for the grandfather, refused",
     [](TRelativesSteps &t) {
         t.daughterOf("10013", "D");
         t.sisterOfBothRefused("D", "10011", "One symbol would be its own ancestor!");
     },
     0,
     false,
     [](TRelativesSteps &t) {
         expectTwinsOfTheParents(t);
         EXPECT_EQ(t.parentsOf("10011"), "-+-");
         EXPECT_EQ(t.parentsOf("D"), "10013+10017");
     }},
    // Once the daughter was deleted the grandfather could join her grandson's sibship; her
    // deletion taken back would make him his own granddaughter's son.
    {"the grandfather a sister of the daughter's grandson after the daughter was deleted, "
     "the deletion undone, refused",
     [](TRelativesSteps &t) {
         t.daughterOf("10013", "D");
         t.sonOfAlone("D", "H");
         t.remove("10013");
         t.sisterOfBoth("H", "10011");
         t.undo();
         t.undoRefused("One symbol would be its own ancestor!");
     },
     0,
     false,
     [](TRelativesSteps &t) {
         EXPECT_EQ(t.parentsOf("10011"), t.couple("D", "-"));
         EXPECT_EQ(t.parentsOf("H"), t.couple("D", "-"));
         EXPECT_EQ(t.parentsOf("D"), "-+10017");
     }},
    // The twins' pregnancy number (the mother's index) went to a new pair while one twin was
    // deleted: the twins back take another, and the two pregnancies stay apart, each with its
    // own parents.
    {"the mother and her new sister made twins after a twin was deleted, the deletion undone",
     [](TRelativesSteps &t) {
         t.remove("10014");
         t.sisterROf("10012", "S");
         t.dizygoticTwins("S", "10012");
         t.undo();
         t.undo();
     },
     0,
     false,
     [](TRelativesSteps &t) {
         expectTwinsOfTheParents(t);
         EXPECT_EQ(t.pregnancyOf("10014"), t.pregnancyOf("10013"));
         EXPECT_EQ(t.pregnancyOf("S"), t.pregnancyOf("10012"));
         EXPECT_NE(t.pregnancyOf("10013"), t.pregnancyOf("10012"));
         EXPECT_NE(t.pregnancyOf("10013"), "-");
         EXPECT_EQ(t.parentsOf("10012"), t.parentsOf("S"));
         EXPECT_NE(t.parentsOf("S"), "-+-");
     }},
    // Without children to name them, two of no known sex are read in their row's order.
    {"the parents of no known sex, written father first, both twins deleted",
     [](TRelativesSteps &t) {
         t.stored({kParentsOfNoKnownSex, kParentsWrittenFatherFirst});
         t.remove("10013");
         t.remove("10014");
     },
     0,
     false,
     [](TRelativesSteps &t) {
         EXPECT_EQ(
             sequenceLines(
                 t.family().filter(QStringLiteral("couple ")).filter(QStringLiteral("10011"))),
             "couple 10012+10011 \"First marriage\" \"Met at school\" type 1 noissue 1 "
             "informal 0 line 0");
     }},
    // The same when the links of both twins are cut: the couple is left without children.
    {"the parents of no known sex, written father first, the links of both twins broken",
     [](TRelativesSteps &t) {
         t.stored({kParentsOfNoKnownSex, kParentsWrittenFatherFirst});
         t.breakLinks({"10013", "10014"});
     },
     0,
     false,
     [](TRelativesSteps &t) {
         const QStringList family = t.family();
         EXPECT_EQ(sequenceLines(
                       family.filter(QStringLiteral("couple ")).filter(QStringLiteral("10011"))),
                   "couple 10012+10011 \"First marriage\" \"Met at school\" type 1 noissue 0 "
                   "informal 0 line 0");
         EXPECT_EQ(sequenceLines(family.filter(QStringLiteral("childless 10012"))),
                   "childless 10012+10011");
     }},
};
