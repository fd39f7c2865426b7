/*
 * Checks how a pedigree grows: adding parents, a child, a sibling or a partner, and joining
 * siblings. build() sets up a small family from index lists, select() marks people, and an
 * operation runs; the outcome, the family and the writes are then turned into short texts and
 * compared with a table. A scripted presenter supplies the user's answers and keeps the messages,
 * so answers are queued after build(), which resets it, and before the operation. Refusals go
 * through the same path, with a picture of the family taken beforehand. Later tests cover deletion
 * numbers, last names and informants.
 */
#include "TRecordingWriter.h"
#include "TScriptedPresenter.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uDBCommand.h"
#include "foundation/uPedigreeSources.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

// ---- small families ----
//
// Each person is a sex letter (F, M, U) with its parents' indexes and its generation; the
// partnerships are listed as mother, father (-1 for none) and children.

struct TPerson
{
    // Field order matters, since the families fill this struct by position: {female, 0, 1, 1} is a
    // woman with mother 0 and father 1 in generation 1.
    eSexes sex;
    // An index into the people of the same family, -1 for none. Being a number, it may point to
    // someone later in the list.
    int mum = -1;
    int dad = -1;
    int generation = 0;
    int pregnancy = -1; // members of one multiple pregnancy share the number
};

struct TCouple
{
    int mum;
    int dad;
    std::vector<int> children;
};

// A family as plain data. An index means a position in people, which build() turns into the same
// symbol index. Parents, couples and childless entries are stated separately and build() does not
// derive one from another, so a new family has to keep them in agreement.
struct TSmallFamily
{
    std::vector<TPerson> people;
    std::vector<TCouple> couples;
    std::vector<std::pair<int, int>> childless; // entries of the couples without children
};

const TSmallFamily kLoneWoman{{{female}}, {}, {}};
const TSmallFamily kLoneMan{{{male}}, {}, {}};
const TSmallFamily kLoneUnknown{{{sexUnknown}}, {}, {}};
// Two strangers of one generation: a woman and a man.
const TSmallFamily kStrangers{{{female}, {male}}, {}, {}};
// A childless couple, listed as such.
const TSmallFamily kCouple{{{female}, {male}}, {{0, 1, {}}}, {{0, 1}}};
// A couple with a daughter and a son.
const TSmallFamily kFamily{
    {{female}, {male}, {female, 0, 1, 1}, {male, 0, 1, 1}}, {{0, 1, {2, 3}}}, {}};
// The same with an unrelated man of the children's generation.
const TSmallFamily kFamilyAndStranger{
    {{female}, {male}, {female, 0, 1, 1}, {male, 0, 1, 1}, {male, -1, -1, 1}},
    {{0, 1, {2, 3}}},
    {}};
// A mother alone with two children.
const TSmallFamily kSingleMother{
    {{female}, {female, 0, -1, 1}, {male, 0, -1, 1}}, {{0, -1, {1, 2}}}, {}};
// A father alone with two children.
const TSmallFamily kSingleFather{
    {{male}, {female, -1, 0, 1}, {male, -1, 0, 1}}, {{-1, 0, {1, 2}}}, {}};
// A mother alone with a child, and a man of her generation.
const TSmallFamily kSingleMotherAndMan{{{female}, {male}, {female, 0, -1, 1}}, {{0, -1, {2}}}, {}};
// A childless couple and a young man below them, without parents.
const TSmallFamily kCoupleAndYoung{{{female}, {male}, {male, -1, -1, 1}}, {{0, 1, {}}}, {{0, 1}}};
// A woman and a man of one generation, and a girl below them: no partnership.
const TSmallFamily kTwoAndYoung{{{female}, {male}, {female, -1, -1, 1}}, {}, {}};
// A woman above a man without parents.
const TSmallFamily kWomanAboveMan{{{female}, {male, -1, -1, 1}}, {}, {}};
// Three generations drawn upside down: a mother alone at the bottom, her daughter alone above
// her, the daughter's son at the top; and a man without parents beside the daughter.
const TSmallFamily kDescentUpwards{
    {{female, -1, -1, 2}, {female, 0, -1, 1}, {male, 1, -1, 0}, {male, -1, -1, 1}},
    {{0, -1, {1}}, {1, -1, {2}}},
    {}};
// Twins without parents, and the daughter of the one alone.
const TSmallFamily kTwinsAndNiece{
    {{female, -1, -1, 0, 0}, {male, -1, -1, 0, 0}, {female, 0, -1, 1}}, {{0, -1, {2}}}, {}};

QString sexLetter(eSexes sex)
{
    return sexToText(sex).left(1);
}

QString fieldsText(setSymInfo fields)
{
    // An empty field set stands for a complete new individual. Otherwise just the two parent
    // fields are named, so a set holding neither gives an empty text.
    if (fields.isEmpty())
        return QStringLiteral("new");
    QStringList names;
    if (fields.contains(siMum))
        names << QStringLiteral("mum");
    if (fields.contains(siDad))
        names << QStringLiteral("dad");
    return names.join(QLatin1Char(' '));
}

// Fixture that builds families, runs operations on them and renders the result as text. The
// renderings list people by index, so newcomers appear at the end and one string comparison covers
// the entire state.
class PedigreeBuilding : public ::testing::Test
{
protected:
    PedigreeBuilding()
    {
        fSettings.setResolution(254, 254);
        fSettings.setScaling(1.0f);
        fSettings.setHalfSymWidth(150);
        fSettings.setSeparationUnits(300);
        fSettings.setRelLineWidth(3);
        // The presenter is shared by the process, so messages or unused answers from an earlier
        // test are dropped here, and again in the destructor.
        scriptedPresenter().reset();
    }
    ~PedigreeBuilding() override
    {
        // The destructor body runs before the members are destroyed, so the symbols go while the
        // settings and the writer still exist.
        fPedigree.FreeObjects();
        scriptedPresenter().reset();
    }

    /** Builds the family into the emptied pedigree, then forgets the writes it took. */
    void build(const TSmallFamily &family)
    {
        // Lets one test build family after family on the same pedigree; symbol indexes start from
        // 0 again each time.
        fPedigree.FreeObjects();
        // Without this the deletion numbers would go on from the case before, and the expected
        // "x0" and "x1" would depend on the order of the table.
        fPedigree.setNextDeletionNum(0);
        for (std::size_t i = 0; i < family.people.size(); ++i) {
            const TPerson &person = family.people[i];
            TSymbol *symbol = fPedigree.addSymbol();
            symbol->setSex(person.sex);
            symbol->setMumID(person.mum);
            symbol->setDadID(person.dad);
            // Rows and drawing positions both grow with the generation, so an older generation
            // lies above a younger one: generation 1 is at row 10 and y 100. Operations on several
            // people read who is the parent from this.
            symbol->setRow(10 * person.generation);
            symbol->setCol(10 * int(i));
            symbol->setPX(100 * int(i));
            symbol->setPY(100 * person.generation);
            // Sharing the pregnancy number is what makes twins; the -1 of other people must not be
            // stored as if it were a pregnancy.
            if (person.pregnancy != -1) {
                symbol->setPregnancyNum(person.pregnancy);
                symbol->setPregnancyType(Twin_Type_Unknown);
            }
        }
        for (const TCouple &couple : family.couples) {
            auto relationship = std::make_unique<TRelationship>();
            relationship->setMum(fPedigree.getSymbol(couple.mum));
            // For a lone mother the father's index is -1, for which the lookup must give null;
            // partner() then shows the gap as "-", as in "0+-:1,2".
            relationship->setDad(fPedigree.getSymbol(couple.dad));
            for (int child : couple.children)
                relationship->addChild(fPedigree.getSymbol(child));
            // The pedigree takes over the relationship. An ASSERT ends this method and not the
            // calling test, and it needs a method that returns void.
            ASSERT_NE(fPedigree.addRelationship(std::move(relationship)), nullptr);
        }
        // The childless entries form a list of their own beside the partnerships, so a couple
        // without children appears in both.
        for (const auto &[first, second] : family.childless)
            fPedigree.noIssueRelationshipList.Add(first, second, ptNormal);
        // Building writes too. Clearing the writer last means that writes() shows nothing but what
        // the operation under test wrote.
        fWriter.clear();
        scriptedPresenter().reset();
    }

    /**
     * Selects the individuals so that an operation reads them in the order given: each pick goes
     * to the head of the selection, so they are picked from the last to the first.
     */
    void select(const std::vector<int> &list)
    {
        fPedigree.clearSelections();
        // For {1, 0} this picks 0 and then 1. Person 1 ends up at the head, so the operation reads
        // 1 first.
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            fPedigree.selectSymbol(*it, true);
    }

    int index(const TSymbol *symbol) const { return fPedigree.indexOfSymbol(symbol); }
    QString partner(const TSymbol *symbol) const
    {
        // A null partner is a normal case, a parent alone, and must not reach index().
        return symbol ? QString::number(index(symbol)) : QStringLiteral("-");
    }

    /** Everyone: sex, parents, "x" and the deletion number when deleted, "~" for a miscarriage. */
    QString people() const
    {
        // A woman with mother 1 and father 2 reads "F(1,2)"; one without parents who was deleted
        // first reads "F(-1,-1)x0".
        QStringList text;
        for (int i = 0; i < fPedigree.numSymbols(); ++i) {
            const TSymbol &symbol = *fPedigree.getSymbol(i);
            QString one = sexLetter(symbol.sex())
                          + QStringLiteral("(%1,%2)").arg(symbol.MumID()).arg(symbol.DadID());
            if (symbol.isDeleted())
                one += QStringLiteral("x%1").arg(symbol.DeleteSymbol());
            if (symbol.IndState() == Miscarriage)
                one += QLatin1Char('~');
            text << one;
        }
        return text.join(QLatin1Char(' '));
    }
    /** Each partnership as mother+father:children, with "/noinfo" for that line kind. */
    QString partnerships() const
    {
        // For example "1+2:0/noinfo" is mother 1, father 2, child 0 and the line kind for parents
        // without information. A childless couple ends in the bare colon, "0+1:".
        QStringList text;
        for (int r = 0; r < fPedigree.numRelationships(); ++r) {
            TRelationship &relationship = *fPedigree.getRelationship(r);
            QStringList children;
            for (int c = 0; c < relationship.numChildren(); ++c)
                children << QString::number(index(relationship.getChild(c)));
            QString one = partner(relationship.Mum()) + QLatin1Char('+')
                          + partner(relationship.Dad()) + QLatin1Char(':')
                          + children.join(QLatin1Char(','));
            if (relationship.lineType() == rlNoInfoOnParents)
                one += QStringLiteral("/noinfo");
            text << one;
        }
        return text.join(QLatin1Char(' '));
    }
    QString childless() const
    {
        // Keeps the stored order of the two partners, so "1-0" and "0-1" differ: a man who gets a
        // new wife must give "1-0", the woman first.
        QStringList text;
        const TNoIssueRelationshipList &list = fPedigree.noIssueRelationshipList;
        for (int i = 0; i < list.getNumInList(); ++i)
            text << QStringLiteral("%1-%2")
                        .arg(list.getRelationship(i)->partner1())
                        .arg(list.getRelationship(i)->partner2());
        return text.join(QLatin1Char(' '));
    }
    QString attributes() const
    {
        // The couples' attributes are a separate list from the partnerships, with a line kind of
        // their own, so both can be checked for "/noinfo".
        QStringList text;
        const TFamAttributesList &list = fPedigree.famAttributes();
        for (int i = 0; i < list.number(); ++i) {
            const TFamAttributes &entry = *list.getAttributes(i);
            QString one = partner(entry.Mum()) + QLatin1Char('+') + partner(entry.Dad());
            if (entry.lineType() == rlNoInfoOnParents)
                one += QStringLiteral("/noinfo");
            text << one;
        }
        return text.join(QLatin1Char(' '));
    }
    /** The writes in order: individuals with their fields, partnerships, pedigree values. */
    QString writes() const
    {
        // Joins the recorded calls in the order made, so a table row pins the sequence of writes
        // as well as their content.
        QStringList text;
        for (const TWriterCall &call : fWriter.calls()) {
            // Two calls can save a person, one by index and one by symbol. They get different
            // words, "ind" and "detail", so that the table can tell which was used.
            if (call.operation == QLatin1String("saveIndividual"))
                text << QStringLiteral("ind %1 %2").arg(call.index).arg(fieldsText(call.symFields));
            else if (call.operation == QLatin1String("saveIndDetail"))
                text << QStringLiteral("detail %1 %2")
                            .arg(index(call.symbol))
                            .arg(fieldsText(call.symFields));
            else if (call.operation == QLatin1String("saveRelationship"))
                text << QStringLiteral("rel ") + partner(call.relationship->Mum())
                            + QLatin1Char('+') + partner(call.relationship->Dad());
            else if (call.operation == QLatin1String("refreshPedigreeData")
                     && call.pedFields == setPedInfo{piDeletionNum})
                text << QStringLiteral("deletion ") + call.values.join(QLatin1Char(','));
            else
                text << call.operation;
        }
        return text.join(QStringLiteral("; "));
    }
    /** Everything the table compares, for the family left unchanged by a refusal. */
    QString everything() const
    {
        // The bars keep the four parts apart, so a change in one part cannot be mistaken for the
        // same text in another.
        return people() + QLatin1Char('|') + partnerships() + QLatin1Char('|') + childless()
               + QLatin1Char('|') + attributes();
    }

    TFreshInstance<TCrossingsList> fCrossings;
    TViewAttributes fSettings{nullptr};
    // Puts fSettings in place for the test; it has to follow that member so that it is undone
    // before the settings are destroyed.
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TRecordingWriter fWriter;
    // Declared last and therefore destroyed first, while the writer, the settings and the list of
    // crossings are still alive.
    TPedigree fPedigree;
};

// The operations as the table calls them: each returns its result and out-values as text.
using TOperation = std::function<QString(TPedigree &)>;

/** A result and the out-values, as "result name=value ...". */
QString outcome(int result, std::initializer_list<std::pair<const char *, int>> values)
{
    // Two parents made for person 0 read "2 mum=1 dad=2 sym=0".
    QString text = QString::number(result);
    for (const auto &[name, value] : values)
        text += QStringLiteral(" %1=%2").arg(QLatin1String(name)).arg(value);
    return text;
}

TOperation parents(bool noInfo, bool onlyIfNone = false, bool noMessage = false)
{
    // The captures are copies, because the returned function runs long after parents() has ended
    // and its arguments are gone.
    return [=](TPedigree &p) {
        // -9 is no valid index and differs from the -1 for "none". A value still at -9 afterwards
        // shows that the operation never set it, which the refusal table relies on.
        int mum = -9, dad = -9, sym = -9;
        const int result = p.addParents(mum, dad, sym, onlyIfNone, false, noMessage, noInfo);
        return outcome(result, {{"mum", mum}, {"dad", dad}, {"sym", sym}});
    };
}

// As parents(), but for the one missing parent of the given sex. On refusal addParent() leaves mum
// and dad untouched, so they read -9 where addParents() gives -1.
TOperation parent(eSexes sex)
{
    return [=](TPedigree &p) {
        int mum = -9, dad = -9, sym = -9;
        const int result = p.addParent(mum, dad, sym, sex);
        return outcome(result, {{"mum", mum}, {"dad", dad}, {"sym", sym}});
    };
}

TOperation child(eSexes sex, bool miscarriage = false)
{
    return [=](TPedigree &p) {
        int mum = -9, dad = -9, sym = -9;
        // addChild() answers with a bool, shown as 1 or 0 so that it fits the same text form as
        // the counts of the other operations.
        const bool result = p.addChild(sex, sym, mum, dad, -1, -1, miscarriage);
        return outcome(result ? 1 : 0, {{"mum", mum}, {"dad", dad}, {"sym", sym}});
    };
}

TOperation sibling(eSexes sex)
{
    return [=](TPedigree &p) {
        // selected tells which of the people marked was taken as the one who gets the sibling;
        // with two marked that need not follow from sym.
        int mum = -9, dad = -9, sym = -9, selected = -9;
        const int result = p.addSibling(sex, mum, dad, sym, selected);
        return outcome(result, {{"mum", mum}, {"dad", dad}, {"sym", sym}, {"selected", selected}});
    };
}

TOperation partnerFor(bool onlyIfNone = false)
{
    return [=](TPedigree &p) {
        // The direction is needed for the call but is not part of the outcome text.
        eDirections direction = dRight;
        int sym = -9, selected = -9;
        // Reports whether the partner became a parent of the existing children: 1 after the answer
        // yes, 0 after no or when nothing was asked.
        bool given = false;
        const int result = p.addPartner(direction, sym, selected, onlyIfNone, given);
        return outcome(result, {{"sym", sym}, {"selected", selected}, {"given", given ? 1 : 0}});
    };
}

TOperation siblings()
{
    return [](TPedigree &p) {
        int newSym = -9, mum = -9, dad = -9;
        // Tells the two ways of joining apart: 0 when new parents were made for both people, 1
        // when one of them joined the parents of the other.
        bool added = false;
        const bool result = p.connectSiblings(newSym, mum, dad, added);
        return outcome(result ? 1 : 0,
                       {{"new", newSym}, {"mum", mum}, {"dad", dad}, {"added", added ? 1 : 0}});
    };
}

} // namespace

TEST_F(PedigreeBuilding, EachOperationLinksWritesAndListsItsNewcomers)
{
    // One row gives the family, what is marked, the operation, the answers, and the expected text
    // of each rendering. The rows are independent, as the family is built anew for each.
    struct Case
    {
        const char *name;
        // A reference is enough, as the rows name the constants at the top, which outlive the
        // table.
        const TSmallFamily &family;
        // In the order the operation reads them, which can decide roles: {1, 0} of two strangers
        // adds a partner with selected=1 and sym=0, yet the woman 0 is still the mother.
        std::vector<int> selection;
        TOperation operation;
        // One answer for each question expected; an empty list also states that the user is not
        // asked anything.
        std::vector<int> answers; // the user's answers to the questions asked
        // For parents, a sibling and a partner the leading number counts the people made: 3 for a
        // sibling of a lone man, as his parents come first, and 0 where those marked suffice. A
        // sibling marked from among existing people gives -1. For a child and for joined siblings
        // it is simply 1 for success.
        const char *result;
        // Newcomers take the next free index. A lone woman given parents reads "F(1,2) F(-1,-1)
        // M(-1,-1)": she keeps index 0 and now points to 1 and 2.
        const char *people;
        // Shows whether a partnership was filled in or added. A partner who takes on a lone
        // mother's children turns "0+-:1,2" into "0+3:1,2"; one who does not leaves it and adds
        // "0+3:" beside it.
        const char *partnerships;
        // A couple must leave this list once it has a child: "0-1" becomes empty when a daughter
        // is added to the couple, though their partnership remains.
        const char *childless;
        // Compared separately, as this list need not mirror the partnerships: a new father for a
        // lone mother's child gives the partnership "0+3" and no entry here.
        const char *attributes;
        // The order is part of the expectation. With parents without information, the next
        // deletion number is written before each parent, "deletion 1; ind 1 new; deletion 2; ind 2
        // new", then the partnership, and last the child that refers to them.
        const char *writes;
    };
    const Case cases[] = {
        {"parents of a lone woman: mother, father, one partnership, three rows",
         kLoneWoman,
         {0},
         parents(false),
         {},
         "2 mum=1 dad=2 sym=0",
         "F(1,2) F(-1,-1) M(-1,-1)",
         "1+2:0",
         "",
         "1+2",
         "ind 1 new; ind 2 new; rel 1+2; ind 0 mum dad"},
        {"parents without information are deleted, their numbers written each time",
         kLoneWoman,
         {0},
         parents(true),
         {},
         "2 mum=1 dad=2 sym=0",
         "F(1,2) F(-1,-1)x0 M(-1,-1)x1",
         "1+2:0/noinfo",
         "",
         "1+2/noinfo",
         "deletion 1; ind 1 new; deletion 2; ind 2 new; rel 1+2; ind 0 mum dad"},
        {"two selected: the woman above becomes the mother and a father is made",
         kWomanAboveMan,
         {1, 0},
         parents(false),
         {},
         "1 mum=0 dad=2 sym=1",
         "F(-1,-1) M(0,2) M(-1,-1)",
         "0+2:1",
         "",
         "0+2",
         "ind 2 new; rel 0+2; ind 1 mum dad"},
        {"three selected partners take the child: their childless entry goes",
         kCoupleAndYoung,
         {1, 0, 2},
         parents(false),
         {},
         "0 mum=0 dad=1 sym=2",
         "F(-1,-1) M(-1,-1) M(0,1)",
         "0+1:2",
         "",
         "0+1",
         "ind 2 mum dad"},
        {"three selected who are not partners get a partnership with the child",
         kTwoAndYoung,
         {2, 0, 1},
         parents(false),
         {},
         "0 mum=0 dad=1 sym=2",
         "F(-1,-1) M(-1,-1) F(0,1)",
         "0+1:2",
         "",
         "0+1",
         "rel 0+1; ind 2 mum dad"},
        {"a father for a mother's child: her other children follow him",
         kSingleMother,
         {1},
         parent(male),
         {},
         "1 mum=0 dad=3 sym=1",
         "F(-1,-1) F(0,3) M(0,3) M(-1,-1)",
         "0+3:1,2",
         "",
         "",
         "ind 3 new; ind 2 dad; ind 1 mum dad"},
        {"a mother for a father's child: his other children follow her",
         kSingleFather,
         {2},
         parent(female),
         {},
         "1 mum=3 dad=0 sym=2",
         "M(-1,-1) F(3,0) M(3,0) F(-1,-1)",
         "3+0:1,2",
         "",
         "",
         "ind 3 new; ind 1 mum; ind 2 mum dad"},
        {"a man selected with a mother's child becomes its father: nobody is made",
         kSingleMotherAndMan,
         {2, 1},
         parent(male),
         {},
         "0 mum=0 dad=1 sym=2",
         "F(-1,-1) M(-1,-1) F(0,1)",
         "0+1:2",
         "",
         "0+-",
         "ind 2 mum dad"},
        {"a child of a lone woman: a partnership of her alone",
         kLoneWoman,
         {0},
         child(male),
         {},
         "1 mum=0 dad=-1 sym=1",
         "F(-1,-1) M(0,-1)",
         "0+-:1",
         "",
         "0+-",
         "rel 0+-; ind 1 new"},
        {"a child of a lone man has him as father",
         kLoneMan,
         {0},
         child(female),
         {},
         "1 mum=-1 dad=0 sym=1",
         "M(-1,-1) F(-1,0)",
         "-+0:1",
         "",
         "-+0",
         "rel -+0; ind 1 new"},
        {"a child of a man with a partner: the couple loses its childless entry",
         kCouple,
         {1},
         child(female),
         {},
         "1 mum=0 dad=1 sym=2",
         "F(-1,-1) M(-1,-1) F(0,1)",
         "0+1:2",
         "",
         "0+1",
         "ind 2 new"},
        {"a miscarriage of two selected strangers, the man first: she is the mother",
         kStrangers,
         {1, 0},
         child(sexUnknown, true),
         {},
         "1 mum=0 dad=1 sym=2",
         "F(-1,-1) M(-1,-1) U(0,1)~",
         "0+1:2",
         "",
         "0+1",
         "ind 2 new; rel 0+1"},
        {"a sibling of a child with parents joins their partnership",
         kFamily,
         {3},
         sibling(female),
         {},
         "1 mum=0 dad=1 sym=4 selected=3",
         "F(-1,-1) M(-1,-1) F(0,1) M(0,1) F(0,1)",
         "0+1:2,3,4",
         "",
         "0+1",
         "ind 4 new"},
        {"a sibling of a lone man: parents first, then the sibling beside him",
         kLoneMan,
         {0},
         sibling(female),
         {},
         "3 mum=1 dad=2 sym=3 selected=0",
         "M(1,2) F(-1,-1) M(-1,-1) F(1,2)",
         "1+2:0,3",
         "",
         "1+2",
         "ind 1 new; ind 2 new; rel 1+2; ind 0 mum dad; ind 3 new"},
        {"two selected: the one without parents joins the sibship and is written",
         kFamilyAndStranger,
         {2, 4},
         sibling(male),
         {},
         "-1 mum=0 dad=1 sym=4 selected=2",
         "F(-1,-1) M(-1,-1) F(0,1) M(0,1) M(0,1)",
         "0+1:2,3,4",
         "",
         "0+1",
         "ind 4 mum dad"},
        {"a partner for a woman: a man, their childless entry",
         kLoneWoman,
         {0},
         partnerFor(),
         {},
         "1 sym=1 selected=0 given=0",
         "F(-1,-1) M(-1,-1)",
         "0+1:",
         "0-1",
         "0+1",
         "ind 1 new; rel 0+1"},
        {"a partner for a man: a woman, listed first as the childless couple's woman",
         kLoneMan,
         {0},
         partnerFor(),
         {},
         "1 sym=1 selected=0 given=0",
         "M(-1,-1) F(-1,-1)",
         "1+0:",
         "1-0",
         "1+0",
         "ind 1 new; rel 1+0"},
        {"a partner for an individual of unknown sex is of unknown sex",
         kLoneUnknown,
         {0},
         partnerFor(),
         {},
         "1 sym=1 selected=0 given=0",
         "U(-1,-1) U(-1,-1)",
         "0+1:",
         "0-1",
         "0+1",
         "ind 1 new; rel 0+1"},
        {"a new partner agreed to be the father of a mother's children",
         kSingleMother,
         {0},
         partnerFor(),
         {mrYes},
         "1 sym=3 selected=0 given=1",
         "F(-1,-1) F(0,3) M(0,3) M(-1,-1)",
         "0+3:1,2",
         "",
         "",
         "ind 3 new; ind 1 dad; ind 2 dad"},
        {"a new partner refused the children: a childless partnership of its own",
         kSingleMother,
         {0},
         partnerFor(),
         {mrNo},
         "1 sym=3 selected=0 given=0",
         "F(-1,-1) F(0,-1) M(0,-1) M(-1,-1)",
         "0+-:1,2 0+3:",
         "0-3",
         "0+- 0+3",
         "ind 3 new; rel 0+3"},
        {"two selected, the man first: the woman is the mother of the partnership",
         kStrangers,
         {1, 0},
         partnerFor(),
         {},
         "0 sym=0 selected=1 given=0",
         "F(-1,-1) M(-1,-1)",
         "0+1:",
         "0-1",
         "0+1",
         "rel 0+1"},
        {"two selected, the second with a mother's children: the first becomes their father",
         kSingleMotherAndMan,
         {1, 0},
         partnerFor(),
         {mrYes},
         "0 sym=1 selected=0 given=1",
         "F(-1,-1) M(-1,-1) F(0,1)",
         "0+1:2",
         "",
         "",
         "ind 2 dad"},
        {"two strangers made siblings: new parents for both",
         kStrangers,
         {0, 1},
         siblings(),
         {},
         "1 new=1 mum=2 dad=3 added=0",
         "F(2,3) M(2,3) F(-1,-1) M(-1,-1)",
         "2+3:0,1",
         "",
         "2+3",
         "ind 2 new; ind 3 new; rel 2+3; ind 0 mum dad; ind 0 mum dad; ind 1 mum dad"},
        {"a stranger joins a sibship: the one with parents is written first",
         kFamilyAndStranger,
         {4, 2},
         siblings(),
         {},
         "1 new=4 mum=0 dad=1 added=1",
         "F(-1,-1) M(-1,-1) F(0,1) M(0,1) M(0,1)",
         "0+1:2,3,4",
         "",
         "0+1",
         "ind 2 mum dad; ind 4 mum dad"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        build(c.family);
        select(c.selection);
        // Queued after build(), which empties the presenter, and before the operation, which asks
        // while it runs.
        for (int answer : c.answers)
            scriptedPresenter().answerMessage(answer);

        // Must come first, as this line carries out the operation; the checks below read the state
        // it leaves. The comparisons use std::string so that a failure prints readable text.
        EXPECT_EQ(c.operation(fPedigree).toStdString(), std::string(c.result));
        EXPECT_EQ(people().toStdString(), std::string(c.people));
        EXPECT_EQ(partnerships().toStdString(), std::string(c.partnerships));
        EXPECT_EQ(childless().toStdString(), std::string(c.childless));
        EXPECT_EQ(attributes().toStdString(), std::string(c.attributes));
        EXPECT_EQ(writes().toStdString(), std::string(c.writes));
        // Together these two checks fix the number of questions: no answer may be left over, and
        // no message may have appeared beyond those answered.
        EXPECT_EQ(scriptedPresenter().pending(), 0u);
        EXPECT_EQ(scriptedPresenter().messages.size(), c.answers.size());
    }
}

TEST_F(PedigreeBuilding, TheQuestionsAskedAreTheChildrenQuestion)
{
    build(kSingleMother);
    select({0});
    // Declining leaves the children with their mother alone; this test looks just at the wording,
    // while the results of both answers are in the table above.
    scriptedPresenter().answerMessage(mrNo);
    partnerFor()(fPedigree);
    // Stops the test when no question came, since the next line reads the first message.
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const TMessageRequest &asked = scriptedPresenter().messages[0];
    EXPECT_EQ(asked.title, QStringLiteral("Adding partner"));
    EXPECT_EQ(asked.instruction, QStringLiteral("Make partner parent of the children?"));
    EXPECT_EQ(asked.commonButtons, cbYes | cbNo);
    EXPECT_EQ(asked.icon, tiQuestion);
}

TEST_F(PedigreeBuilding, ARefusalTellsWhyAndChangesNothing)
{
    // One refused operation with the complete message it must show. The family itself needs no
    // expected text, as it is compared with its own state before the call.
    struct Case
    {
        const char *name;
        const TSmallFamily &family;
        std::vector<int> selection;
        // The refusals include joins that would close a circle of descent. The operation has to
        // follow the parent links to see this, as the drawing alone would allow it.
        TOperation operation;
        // The out-values show how far the operation got. addParents() sets mum and dad to -1 even
        // when it refuses, addSibling() leaves its values at -9, and addPartner() may already
        // report the selected person, as with "selected=0".
        const char *result;
        const char *title; // nullptr: refused without a message
        const char *instruction;
        const char *content;
        int icon;
        // Also decides the scripted reply, so a row with another kind of button needs a matching
        // answer in the loop below.
        TCommonButtons buttons;
    };
    // In kDescentUpwards person 0 is the mother of 1 and 1 the mother of 2, yet 2 is drawn at the
    // top. By rows, marking 0 and 2 makes 2 the parent of 0, and the line would run 0, 1, 2 and
    // back to 0. With 1, 3 and 0 marked, the mother chosen would be 0's own daughter 1.
    const Case cases[] = {
        {"parents with nobody selected",
         kLoneWoman,
         {},
         parents(false),
         "-1 mum=-1 dad=-1 sym=-1",
         "Adding parents",
         "No symbols selected",
         "Please select a symbol.",
         tiInformation,
         cbOK},
        {"parents for a child that has one",
         kFamily,
         {2},
         parents(false),
         "-1 mum=-1 dad=-1 sym=2",
         "Adding parents",
         "This child already has at least one parent.",
         "",
         tiWarning,
         cbCancel},
        {"parents only where there are none",
         kFamily,
         {2},
         parents(false, true),
         "-1 mum=-1 dad=-1 sym=2",
         "Adding parents",
         "Only one symbol should be selected",
         "The selected symbol should not have any parents",
         tiInformation,
         cbOK},
        {"parents only where there are none, quietly",
         kFamily,
         {2},
         parents(false, true, true),
         "-1 mum=-1 dad=-1 sym=2",
         nullptr,
         "",
         "",
         0,
         0},
        {"parents of two of one generation",
         kStrangers,
         {0, 1},
         parents(false),
         "-1 mum=-1 dad=-1 sym=0",
         "Adding parents",
         "Symbols are from the same generation",
         "",
         tiError,
         cbOK},
        {"parents of three where the child has parents",
         kFamily,
         {0, 1, 3},
         parents(false),
         "-1 mum=-1 dad=-1 sym=3",
         "Adding parents",
         "This child already has at least one parent.",
         "",
         tiWarning,
         cbCancel},
        {"parents of four",
         kFamilyAndStranger,
         {0, 1, 2, 4},
         parents(false),
         "-1 mum=-1 dad=-1 sym=0",
         "Adding parents",
         "Too many symbols selected",
         "",
         tiInformation,
         cbOK},
        {"a parent with nobody selected",
         kLoneWoman,
         {},
         parent(female),
         "-1 mum=-9 dad=-9 sym=-9",
         "Adding parents",
         "No symbol selected.",
         "",
         tiInformation,
         cbOK},
        {"a mother for a child that has one",
         kSingleMother,
         {1},
         parent(female),
         "-1 mum=-9 dad=-9 sym=1",
         "Adding parents",
         "The symbol already has this parent defined.",
         "",
         tiInformation,
         cbOK},
        {"a parent of one generation",
         kStrangers,
         {0, 1},
         parent(male),
         "-1 mum=-9 dad=-9 sym=-9",
         "Adding a parent",
         "Symbols are from the same generation",
         "",
         tiError,
         cbOK},
        {"a woman as the father",
         kWomanAboveMan,
         {1, 0},
         parent(male),
         "-1 mum=-9 dad=-9 sym=-9",
         "Adding a parent",
         "Parent symbol is of the wrong sex",
         "",
         tiError,
         cbOK},
        {"a parent of three",
         kFamily,
         {0, 1, 2},
         parent(male),
         "-1 mum=-9 dad=-9 sym=-9",
         nullptr,
         "",
         "",
         0,
         0},
        {"a child with nobody selected",
         kLoneWoman,
         {},
         child(male),
         "0 mum=-9 dad=-9 sym=-9",
         "Editing pedigree",
         "No symbols selected",
         "Please select a symbol first",
         tiInformation,
         cbOK},
        {"a child of three",
         kFamily,
         {0, 1, 2},
         child(male),
         "0 mum=-9 dad=-9 sym=-9",
         "Editing pedigree",
         "Too many symbols selected",
         "A child can only be added to one symbol or to two parents",
         tiInformation,
         cbOK},
        {"a sibling with nobody selected",
         kLoneWoman,
         {},
         sibling(male),
         "0 mum=-9 dad=-9 sym=-9 selected=-9",
         "Adding sibling",
         "No symbols selected.",
         "Choose either one or two parents.",
         tiInformation,
         cbOK},
        {"a sibling of three",
         kFamily,
         {0, 1, 2},
         sibling(male),
         "0 mum=-9 dad=-9 sym=-9 selected=-9",
         "Adding sibling",
         "Too many symbols selected.",
         "Choose either one or two parents.",
         tiInformation,
         cbOK},
        {"two siblings that both have parents joined",
         kFamily,
         {2, 3},
         sibling(male),
         "0 mum=-9 dad=-9 sym=-9 selected=-9",
         nullptr,
         "",
         "",
         0,
         0},
        {"two without parents joined as siblings",
         kStrangers,
         {0, 1},
         sibling(male),
         "0 mum=-9 dad=-9 sym=-9 selected=-9",
         nullptr,
         "",
         "",
         0,
         0},
        {"a partner with nobody selected",
         kLoneWoman,
         {},
         partnerFor(),
         "0 sym=-9 selected=-9 given=0",
         "Adding a partner",
         "No symbols selected",
         "You must select one partner.",
         tiInformation,
         cbOK},
        {"a partner of three",
         kFamily,
         {0, 1, 2},
         partnerFor(),
         "0 sym=-9 selected=-9 given=0",
         "Adding a partner",
         "Too many symbols selected",
         "Select just one partner.",
         tiInformation,
         cbOK},
        {"a partner only for one without",
         kCouple,
         {0},
         partnerFor(true),
         "0 sym=-9 selected=0 given=0",
         nullptr,
         "",
         "",
         0,
         0},
        {"siblings of one",
         kLoneWoman,
         {0},
         siblings(),
         "0 new=-1 mum=-9 dad=-9 added=0",
         nullptr,
         "",
         "",
         0,
         0},
        {"siblings that both have parents",
         kFamily,
         {2, 3},
         siblings(),
         "0 new=-1 mum=-9 dad=-9 added=0",
         "Adding parents",
         "Both symbols have parents",
         "",
         tiInformation,
         cbOK},
        {"a parent and its child as siblings",
         kFamily,
         {0, 2},
         siblings(),
         "0 new=-1 mum=-9 dad=-9 added=0",
         "Connecting siblings",
         "One symbol is parent of the other!",
         "",
         tiInformation,
         cbOK},
        // Every join that would make someone his own ancestor, however the rows are drawn.
        {"parents of a woman from her grandson",
         kDescentUpwards,
         {0, 2},
         parents(false),
         "-1 mum=-1 dad=-1 sym=0",
         "Adding parents",
         "One symbol would be its own ancestor!",
         "",
         tiInformation,
         cbOK},
        {"a father of a woman from her grandson",
         kDescentUpwards,
         {0, 2},
         parent(male),
         "-1 mum=-9 dad=-9 sym=-9",
         "Adding a parent",
         "One symbol would be its own ancestor!",
         "",
         tiInformation,
         cbOK},
        {"parents of three, the mother the child's own daughter",
         kDescentUpwards,
         {1, 3, 0},
         parents(false),
         "-1 mum=-1 dad=-1 sym=0",
         "Adding parents",
         "One symbol is parent of the other!",
         "",
         tiInformation,
         cbOK},
        {"a woman joined to her grandson's sibship",
         kDescentUpwards,
         {2, 0},
         sibling(female),
         "0 mum=-9 dad=-9 sym=-9 selected=-9",
         "Adding sibling",
         "One symbol would be its own ancestor!",
         "",
         tiInformation,
         cbOK},
        {"a woman and her grandson as siblings",
         kDescentUpwards,
         {2, 0},
         siblings(),
         "0 new=-1 mum=-9 dad=-9 added=0",
         "Connecting siblings",
         "One symbol would be its own ancestor!",
         "",
         tiInformation,
         cbOK},
        {"a grandson as partner of a mother alone, parent of her child",
         kDescentUpwards,
         {0, 2},
         partnerFor(),
         "-1 sym=2 selected=0 given=0",
         "Adding a partner",
         "One symbol would be its own ancestor!",
         "",
         tiInformation,
         cbOK},
        // The twin follows her brother into the sibship of her own daughter.
        {"a twin and his niece as siblings",
         kTwinsAndNiece,
         {2, 1},
         siblings(),
         "0 new=-1 mum=-9 dad=-9 added=0",
         "Connecting siblings",
         "One symbol would be its own ancestor!",
         "",
         tiInformation,
         cbOK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        build(c.family);
        select(c.selection);
        // Taken after the selection and before the operation. Comparing texts catches a half-done
        // change, such as a partnership added before the refusal.
        const QString before = everything();
        // The presenter needs a reply for each message, and it has to be a button the message
        // offers: Cancel for a warning with just that button, otherwise OK.
        if (c.title)
            scriptedPresenter().answerMessage(c.buttons == cbCancel ? mrCancel : mrOk);

        EXPECT_EQ(c.operation(fPedigree).toStdString(), std::string(c.result));

        EXPECT_EQ(everything().toStdString(), before.toStdString());
        // Nothing may be written either; a change written and then undone in memory would pass the
        // check above but not this one.
        EXPECT_EQ(writes().toStdString(), std::string());
        // A quiet refusal has no message to compare. Checking that none appeared matters here, as
        // the row has no answer queued for it.
        if (!c.title) {
            EXPECT_TRUE(scriptedPresenter().messages.empty());
            continue;
        }
        // Exactly one message: the user is told once, and reading element 0 below needs it to
        // exist.
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        const TMessageRequest &told = scriptedPresenter().messages[0];
        EXPECT_EQ(told.title.toStdString(), std::string(c.title));
        EXPECT_EQ(told.instruction.toStdString(), std::string(c.instruction));
        EXPECT_EQ(told.content.toStdString(), std::string(c.content));
        EXPECT_EQ(told.icon, c.icon);
        EXPECT_EQ(told.commonButtons, c.buttons);
    }
}

TEST_F(PedigreeBuilding, CreateFamilyMakesOnlyTheParentOfItsSex)
{
    // An unknown sex asks for both parents; female or male asks for that one alone, and the other
    // side of the partnership stays empty.
    struct Case
    {
        eSexes sex;
        const char *people;
        const char *partnerships;
    };
    const Case cases[] = {
        {sexUnknown, "M(1,2) F(-1,-1) M(-1,-1)", "1+2:0"},
        {female, "M(1,-1) F(-1,-1)", "1+-:0"},
        {male, "M(-1,1) M(-1,-1)", "-+1:0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(sexLetter(c.sex).toStdString());
        // The child is person 0 in each case, so the first parent made gets index 1: the mother
        // for unknown and female, the father for male.
        build(kLoneMan);
        TSymbol *mother = nullptr;
        TSymbol *father = nullptr;
        int mum = -9;
        int dad = -9;
        TRelationship *relationship = nullptr;
        // The values declared above are filled in by this call. The child goes in by pointer and
        // is linked to the new parents in the same step.
        fPedigree.createFamily(
            c.sex, mother, father, mum, dad, relationship, fPedigree.getSymbol(0), false);
        EXPECT_EQ(people().toStdString(), std::string(c.people));
        EXPECT_EQ(partnerships().toStdString(), std::string(c.partnerships));
        EXPECT_EQ(relationship, fPedigree.getRelationship(0));
        // The index reported has to match the one stored in the child. With just a father made,
        // that means -1 for the mother and not the starting value -9.
        EXPECT_EQ(mum, fPedigree.getSymbol(0)->MumID());
        EXPECT_EQ(dad, fPedigree.getSymbol(0)->DadID());
    }
}

// The two parents a child is given, clicked in either order, are named by the child as their
// couple names them: the mother as the sexes tell her, or, where they do not, the couple's
// own mother. The child joins the one partnership; none is made beside it.
TEST_F(PedigreeBuilding, AChildOfTwoNamesThemAsTheirCoupleDoes)
{
    // Two of one generation (the first the couple's mother when they are partners) and a young
    // man without parents below them.
    const auto pair = [](eSexes first, eSexes second, bool partners) {
        // The vector types are spelled out because both sides of a conditional need one common
        // type, and a bare braced list has none. Partners get both a partnership and a childless
        // entry; others get neither.
        return TSmallFamily{{{first}, {second}, {male, -1, -1, 1}},
                            partners ? std::vector<TCouple>{{0, 1, {}}} : std::vector<TCouple>{},
                            partners ? std::vector<std::pair<int, int>>{{0, 1}}
                                     : std::vector<std::pair<int, int>>{}};
    };
    struct Case
    {
        const char *name;
        // Held by value, unlike in the tables above, because pair() returns a new family for each
        // row.
        TSmallFamily family;
    };
    const Case cases[] = {
        {"a woman and her partner of no known sex", pair(female, sexUnknown, true)},
        {"two women", pair(female, female, true)},
        {"two men", pair(male, male, true)},
        {"a man and his partner of no known sex", pair(sexUnknown, male, true)},
        {"a woman and one of no known sex, not partners", pair(female, sexUnknown, false)},
    };
    // Each way of giving two people a child is tried with either one clicked first. The outcome
    // must not depend on it, so the same checks serve the four routes and the five couples, twenty
    // runs in all.
    const struct
    {
        const char *name;
        std::vector<int> selection;
        TOperation operation;
        int child; // -1: the newcomer
    } routes[] = {
        {"a daughter, the first clicked last", {0, 1}, child(female), -1},
        {"a daughter, the first clicked first", {1, 0}, child(female), -1},
        {"the young man's parents, the first clicked last", {0, 1, 2}, parents(false), 2},
        {"the young man's parents, the first clicked first", {1, 0, 2}, parents(false), 2},
    };
    for (const Case &c : cases)
        for (const auto &route : routes) {
            SCOPED_TRACE(std::string(c.name) + ": " + route.name);
            build(c.family);
            select(route.selection);
            route.operation(fPedigree);
            // A newcomer is appended, so it has the highest index: 3 when a daughter joins the
            // three people, while the young man keeps his 2.
            const int childIndex = route.child >= 0 ? route.child : fPedigree.numSymbols() - 1;
            const TSymbol &child = *fPedigree.getSymbol(childIndex);
            // Person 0 is the mother in each case, even of two men, where the sexes cannot decide
            // and the couple's own order does. For the pair who are not partners, the woman's sex
            // decides.
            EXPECT_EQ(child.MumID(), 0);
            EXPECT_EQ(child.DadID(), 1);
            // A single entry proves that the child joined the existing partnership; a swapped pair
            // would have shown up as a second one, "1+0".
            EXPECT_EQ(partnerships().toStdString(), "0+1:" + std::to_string(childIndex));
            // Their childless entry has to go with the first child, whichever way round the two
            // were clicked.
            EXPECT_EQ(childless().toStdString(), "");
            EXPECT_EQ(scriptedPresenter().messages.size(), 0u);
        }
}

TEST_F(PedigreeBuilding, DeletionNumbersGoOnFromTheFamilysOwn)
{
    build(kLoneWoman);
    // Set after build(), which puts the number back to 0.
    fPedigree.setNextDeletionNum(7);
    select({0});
    parents(true)(fPedigree);
    // The mother takes 7 and the father 8, which leaves 9 as the next number.
    EXPECT_EQ(people().toStdString(), "F(1,2) F(-1,-1)x7 M(-1,-1)x8");
    EXPECT_EQ(fPedigree.nextDeletionNum(), 9);
    EXPECT_FALSE(fPedigree.getSymbol(1)->visible());
    // The next number is stored after each parent, first 8 and then 9. Checking the last value
    // shows that the stored number agrees with the one in memory.
    const auto stored = fWriter.callsTo(QStringLiteral("refreshPedigreeData"));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored.back().values, QStringList{QStringLiteral("9")});
}

TEST_F(PedigreeBuilding, ArePartnersFindsTheCoupleInEitherOrder)
{
    build(kFamilyAndStranger);
    TSymbol *woman = fPedigree.getSymbol(0);
    TSymbol *man = fPedigree.getSymbol(1);
    TRelationship *found = nullptr;
    // found is an out-value, and the same variable serves the calls below on purpose.
    EXPECT_TRUE(fPedigree.arePartners(man, woman, found));
    EXPECT_EQ(found, fPedigree.getRelationship(0));
    EXPECT_TRUE(fPedigree.arePartners(woman, man, found));
    // The stranger has no partnership with the woman. found still holds the couple from the call
    // before, so the null check proves that a failed search clears it.
    EXPECT_FALSE(fPedigree.arePartners(woman, fPedigree.getSymbol(4), found));
    EXPECT_EQ(found, nullptr);
}

TEST_F(PedigreeBuilding, ALastNameComesFromTheFatherElseTheMother)
{
    // The person's own name comes first, then the father's, then the mother's. An empty name
    // counts as absent, so "", "", "Birch" gives "Birch", and three empty names leave it empty.
    struct Case
    {
        const char *own;
        const char *father;
        const char *mother;
        const char *expected;
    };
    const Case cases[] = {
        {"", "Ash", "Birch", "Ash"},
        {"", "", "Birch", "Birch"},
        {"Elm", "Ash", "Birch", "Elm"},
        {"", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        // A new family for each row, as assignLastName() changes the daughter and a name she
        // already has would be kept.
        build(kFamily);
        fPedigree.getSymbol(0)->setLastName(QString::fromLatin1(c.mother));
        fPedigree.getSymbol(1)->setLastName(QString::fromLatin1(c.father));
        TSymbol *daughter = fPedigree.getSymbol(2);
        daughter->setLastName(QString::fromLatin1(c.own));
        fPedigree.assignLastName(daughter);
        EXPECT_EQ(daughter->LastName().toStdString(), std::string(c.expected));
    }
    // Here the father is missing altogether, not just nameless, so the search for a name has to
    // pass over an absent parent and reach the mother.
    build(kSingleMother);
    fPedigree.getSymbol(0)->setLastName(QStringLiteral("Oak"));
    fPedigree.assignLastName(fPedigree.getSymbol(1));
    EXPECT_EQ(fPedigree.getSymbol(1)->LastName(), QStringLiteral("Oak"));
}

TEST_F(PedigreeBuilding, AnInformantIsWrittenWithCommentAndPermissionOnlyOnOK)
{
    // ok is how the editor was closed, permission is what was ticked in it, and alreadyInformant
    // decides whether an entry exists beforehand to be changed instead of made.
    struct Case
    {
        const char *name;
        bool ok;
        bool permission;
        bool alreadyInformant;
    };
    const Case cases[] = {
        {"a new informant agreed", true, true, false},
        {"a new informant cancelled", false, false, false},
        {"an informant edited again", true, false, true},
        {"an informant's edit cancelled", false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        build(kLoneWoman);
        // Removes the informant added by the case before, who has the same number 812 and would
        // turn a new informant into an existing one.
        fPedigree.DetailsOfSources().Clear();
        fPedigree.setDBPedigreeID(44);
        TSymbol *woman = fPedigree.getSymbol(0);
        // The entry is found through this number: text on the symbol, a number in the list, where
        // locateDetail(812) looks it up.
        woman->setDBID(PedigreeDB, QStringLiteral("812"));
        woman->setFirstName(QStringLiteral("Ann"));
        if (c.alreadyInformant) {
            // No pedigree number is given to this entry, so it stays at 0. That is how the check
            // below can tell an edited entry from a new one.
            auto entry = std::make_unique<TPedigreeSourceDetail>();
            entry->setSourceID(812);
            entry->setPedigreeSourceID(3);
            entry->setComment(QStringLiteral("before"));
            fPedigree.DetailsOfSources().addSource(std::move(entry));
        }
        QString shownName;
        QString shownComment;
        {
            // Stands in for the dialog during this block. The function notes what it was shown,
            // fills in its input and returns whether OK was pressed.
            TFreshInstance<TPedigreeSourceEditor> editor(
                TPedigreeSourceEditor{[&](TPedigreeSourceEdit &edit) {
                    shownName = edit.symbolName;
                    shownComment = edit.comment;
                    // Changed even when the edit is then cancelled, so the cancelled cases show
                    // that the input reaches the entry on OK alone.
                    edit.comment = QStringLiteral("told us");
                    edit.permissionGiven = c.permission;
                    return c.ok;
                }});
            fPedigree.AddSymAsSource(woman);
        }

        // The editor must be offered the right person and the present comment: "before" for an
        // existing informant, nothing for a new one.
        EXPECT_EQ(shownName, woman->generalID());
        EXPECT_EQ(shownComment, c.alreadyInformant ? QStringLiteral("before") : QString());
        const TPedigreeSourceDetail *entry = fPedigree.DetailsOfSources().locateDetail(812);
        if (!c.ok) {
            EXPECT_TRUE(fWriter.calls().empty());
            // After cancelling, a new informant must not have been added, and an existing one must
            // still be there with its old comment.
            EXPECT_EQ(entry != nullptr, c.alreadyInformant);
            if (entry) {
                EXPECT_EQ(entry->Comment(), QStringLiteral("before"));
            }
            continue;
        }
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->Comment(), QStringLiteral("told us"));
        // A new entry gets the number of the open pedigree, 44. An entry that was there already
        // keeps what it had, here 0.
        EXPECT_EQ(entry->PedigreeID(), c.alreadyInformant ? 0 : 44);
        // The permission is stored as the kind of source, so an edit that takes it away also
        // changes the kind back.
        EXPECT_EQ(entry->SourceKind(), c.permission ? pskIndPermissionOK : pskIndividual);
        ASSERT_EQ(fWriter.calls().size(), 1u);
        const TWriterCall &written = fWriter.calls()[0];
        EXPECT_EQ(written.operation, QStringLiteral("updatePedigreeSource"));
        // Compares addresses: what is written is the entry in the list itself, so list and
        // database start from the same data.
        EXPECT_EQ(written.source, entry);
        // Names the two fields the editor can change, for a new entry as well as for an edited
        // one.
        EXPECT_EQ(written.sourceFields, (setPedSourceInfo{psiComment, psiSourceKind}));
    }
}
