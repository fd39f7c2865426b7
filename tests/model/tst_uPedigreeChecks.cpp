/*
 * Runs a pedigree's checks on small hand-built families and looks at what they change, write and
 * report: wrong or circular parentage, consanguinity and kinship, the disease key, the ethnicity
 * list and the debug dump. Family holds the pedigree together with a recording writer and
 * settings, and WrongSex and Cousins fill it with fixed families in their constructors.
 * Individuals are addressed by the index at which they were added. Answers to expected messages
 * are queued before the check starts; the messages shown and the writes recorded are compared
 * afterwards. A test whose set-up would count among the writes clears the writer first.
 */
#include "TFakeLookups.h"
#include "TRecordingWriter.h"
#include "TScriptedPresenter.h"
#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "foundation/uSettingsHelpers.h"
#include "model/uDebugDump.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace {

class Family : public ::testing::Test
{
protected:
    Family()
    {
        // The manifestations and the presenter live outside the fixture, so what an earlier test
        // left in them has to go before this family is built.
        resetManifestationState();
        scriptedPresenter().reset();
    }
    ~Family() override { resetManifestationState(); }

    // Adds an individual; parents are list indexes, -1 for none.
    int add(eSexes sex, int mum = -1, int dad = -1, const char *firstName = "")
    {
        // The parent indexes are stored as given and not looked up here, so a parent may be named
        // before being added: add(female, -1, 1) as the first call points at the second
        // individual.
        TSymbol *s = fPedigree.addSymbol();
        s->setSex(sex);
        s->setMumID(mum);
        s->setDadID(dad);
        s->setFirstName(QString::fromUtf8(firstName));
        fSymbols.push_back(s);
        return int(fSymbols.size()) - 1;
    }
    TRelationship *couple(int mum, int dad)
    {
        auto relationship = std::make_unique<TRelationship>();
        relationship->setMum(symbol(mum));
        relationship->setDad(symbol(dad));
        return fPedigree.addRelationship(std::move(relationship));
    }
    // at() throws on an index outside the list. A -1 turns into a huge unsigned number and throws
    // too, so couple() needs two individuals who were already added.
    TSymbol *symbol(int index) { return fSymbols.at(std::size_t(index)); }

    // Every answer is OK; the messages are kept by the presenter.
    void answerOk(int count)
    {
        for (int i = 0; i < count; ++i)
            scriptedPresenter().answerMessage(mrOk);
    }
    const std::vector<TMessageRequest> &messages() { return scriptedPresenter().messages; }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // pedigree goes while the writer and the settings are still there.
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TRecordingWriter fWriter;
    TPedigree fPedigree;
    std::vector<TSymbol *> fSymbols;
};

// ---- Parentage ----

TEST_F(Family, ownParentLinkIsDroppedInMemoryOnly)
{
    const int mum = add(female);
    add(male);
    add(female, mum);
    // This individual gets index 3, so father 3 is the individual itself, while the link to mother
    // 0 is sound and has to stay.
    const int self = add(male, mum, 3);
    // Drops what building the family recorded, so that an empty list below means the check itself
    // wrote nothing.
    fWriter.clear();

    fPedigree.checkParentsAndSelf();

    EXPECT_EQ(symbol(self)->DadID(), -1);
    EXPECT_EQ(symbol(self)->MumID(), mum);
    EXPECT_TRUE(fWriter.calls().empty());
    EXPECT_TRUE(messages().empty());
}

// 0 is a man entered as mother of 2 and 3 (with father 1, a woman) and of 5 (with father 4).
class WrongSex : public Family
{
protected:
    WrongSex()
    {
        add(male);
        add(female);
        add(female, 0, 1);
        add(male, 0, 1);
        add(male);
        add(female, 0, 4);
    }
};

TEST_F(WrongSex, eachWrongParentIsReportedOnce)
{
    // Man 0 is a mother in the pairs 0+1 and 0+4, with three children in all, and woman 1 is the
    // father of two. Two answers are still enough, because a parent is reported once whatever the
    // number of children or partners.
    answerOk(2);
    fPedigree.checkParentsAndSelf();

    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[0].instruction, QStringLiteral("Individual 0 is a male mother!"));
    EXPECT_EQ(messages()[1].instruction, QStringLiteral("Individual 1 is a female father!"));
    for (const TMessageRequest &message : messages()) {
        EXPECT_EQ(message.title, QStringLiteral("Checking parentage"));
        EXPECT_EQ(message.icon, tiWarning);
    }
}

TEST_F(WrongSex, inABatchTheyGoToTheLog)
{
    QTemporaryDir root;
    const QString formerRoot = folders::folderRoot();
    folders::setFolderRoot(root.path());
    ASSERT_TRUE(OpenBatchLogFile());
    fPedigree.setIsPartOfBatch(true);

    fPedigree.checkParentsAndSelf();
    CloseBatchLogFile();

    QFile log(batchLogFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()),
              QStringLiteral("     Individual 0 is a male mother!\r\n"
                             "     Individual 1 is a female father!\r\n"));
    EXPECT_TRUE(messages().empty());
    folders::setFolderRoot(formerRoot);
}

TEST_F(Family, parentWhoIsAlsoTheirParentsChildIsAnError)
{
    add(female, -1, 1);               // 0's father is 1 ...
    add(male, 0);                     // ... and 1's mother is 0
    fPedigree.setIsPartOfBatch(true); // shown even in a batch
    // The two links form one circle, but it is reported from both sides, so two answers are
    // needed. The sexes are right, female 0 as mother and male 1 as father, which keeps wrong-sex
    // warnings out of the count.
    answerOk(2);

    fPedigree.checkParentsAndSelf();

    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[0].instruction, QStringLiteral("A parent of 1 is also their child!"));
    EXPECT_EQ(messages()[1].instruction, QStringLiteral("A parent of 0 is also their child!"));
    EXPECT_EQ(messages()[0].title, QStringLiteral("Checking parentage"));
    EXPECT_EQ(messages()[0].icon, tiError);
}

struct FailedCheckCase
{
    const char *name;
    int individuals; // each its own mother: one distinct parent pair each
    int strayMother; // a mother index outside the family, or -1
    bool fails;
};

// Lets GoogleTest print a failing case by its name instead of by its bytes.
std::ostream &operator<<(std::ostream &out, const FailedCheckCase &c)
{
    return out << c.name;
}

// The last two rows stand on either side of the limit: 10000 different parent pairs pass and 10001
// fail. The first row fails with only three individuals, because mother index 99 belongs to no
// one.
const FailedCheckCase kFailedChecks[] = {
    {"motherOutsideTheFamily", 3, 99, true},
    {"tenThousandPairsPass", 10000, -1, false},
    {"oneMorePairFails", 10001, -1, true},
};

class FailedCheck : public Family, public ::testing::WithParamInterface<FailedCheckCase>
{
};

TEST_P(FailedCheck, endsWithTheParentalAssignmentMessage)
{
    const FailedCheckCase &c = GetParam();
    // add() is given the index it is about to hand out, so the pairs (0, -1), (1, -1) and so on
    // all differ and the number of individuals is the number of pairs.
    for (int i = 0; i < c.individuals; ++i)
        add(sexUnknown, i);
    if (c.strayMother != -1)
        symbol(0)->setMumID(c.strayMother);
    if (c.fails)
        answerOk(1);

    fPedigree.checkParentsAndSelf();

    ASSERT_EQ(messages().size(), c.fails ? 1u : 0u);
    if (c.fails) {
        EXPECT_EQ(messages()[0].title, QStringLiteral("Checking parents in pedigree"));
        EXPECT_EQ(messages()[0].instruction, QStringLiteral("Error in parental assignments"));
        EXPECT_EQ(messages()[0].content, QStringLiteral("Check all parents are of correct sex"));
        EXPECT_EQ(messages()[0].icon, tiInformation);
    }
}

// The name becomes part of the test's name, so it has to be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Families,
                         FailedCheck,
                         ::testing::ValuesIn(kFailedChecks),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Consanguinity and kinship ----

// Grandparents 0 and 1; their children 2 (with partner 4) and 3 (with partner 5); the
// cousins 6 and 7 marry. 8 is 6's sister.
class Cousins : public Family
{
protected:
    Cousins()
    {
        add(male, -1, -1, "Grandad");
        add(female, -1, -1, "Gran");
        add(female, 1, 0, "Aunt");
        add(male, 1, 0, "Uncle");
        add(male, -1, -1, "AuntsHusband");
        add(female, -1, -1, "UnclesWife");
        add(male, 2, 4, "Cousin");
        add(female, 5, 3, "OtherCousin");
        add(female, 2, 4, "CousinsSister");
        fGrandparents = couple(1, 0);
        fAunt = couple(2, 4);
        fUncle = couple(5, 3);
        fCousins = couple(7, 6);
        // Marked as laid out already, so that a partnership whose lines must be made again can be
        // told by its flag going back to false.
        for (TRelationship *laidOut : {fGrandparents, fAunt, fUncle, fCousins})
            laidOut->setSetLines(true);
        fWriter.clear();
    }

    std::vector<TWriterCall> markWrites() const
    {
        return fWriter.callsTo(QStringLiteral("refreshPedigreeData"));
    }

    TRelationship *fGrandparents = nullptr;
    TRelationship *fAunt = nullptr;
    TRelationship *fUncle = nullptr;
    TRelationship *fCousins = nullptr;
};

TEST_F(Cousins, cousinMarriageIsConsanguineous)
{
    fPedigree.detectConsanguinity();

    // The cousins share two grandparents. Each gives a path of four links, 6-2-0-3-7 and
    // 6-2-1-3-7, worth (1/2)^5 = 1/32, which together make 1/16 = 0.0625.
    EXPECT_DOUBLE_EQ(fCousins->kinshipCoefficient(), 0.0625);
    EXPECT_TRUE(fCousins->Consanguineous());
    EXPECT_FALSE(fCousins->setLines()); // laid out again, with the double line
    const TFamAttributes *entry = fPedigree.famAttributes().locate(symbol(7), symbol(6));
    ASSERT_NE(entry, nullptr);
    EXPECT_DOUBLE_EQ(entry->kinship(), 0.0625);
    EXPECT_TRUE(entry->consanguineous());

    for (TRelationship *other : {fGrandparents, fAunt, fUncle}) {
        EXPECT_EQ(other->kinshipCoefficient(), 0);
        EXPECT_FALSE(other->Consanguineous());
        EXPECT_TRUE(other->setLines());
    }

    EXPECT_EQ(fPedigree.familyConsanguinity(), 2);
    const auto writes = markWrites();
    // One write for the family as a whole, not one for each of the four partnerships.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].pedFields, setPedInfo{piFamConsang});
    EXPECT_EQ(writes[0].values, QStringList{QStringLiteral("2")});
    EXPECT_EQ(fPedigree.anyConsanguinity(), QStringLiteral("Yes"));
}

TEST_F(Cousins, anyConsanguineousPartnershipMarksTheFamily)
{
    // The last partnership is not consanguineous; the cousins' still make the mark "yes".
    const int stranger = add(male, -1, -1, "Stranger");
    couple(8, stranger);
    fPedigree.detectConsanguinity();
    EXPECT_EQ(fPedigree.familyConsanguinity(), 2);
}

TEST_F(Family, familyWithoutConsanguinityIsMarkedNo)
{
    add(male);
    add(female);
    add(female, 1, 0);
    add(male);
    couple(1, 0);
    couple(2, 3);
    fWriter.clear();

    fPedigree.detectConsanguinity();

    EXPECT_EQ(fPedigree.familyConsanguinity(), 3);
    const auto writes = fWriter.callsTo(QStringLiteral("refreshPedigreeData"));
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].values, QStringList{QStringLiteral("3")});
    EXPECT_EQ(fPedigree.anyConsanguinity(), QStringLiteral("No"));
}

TEST_F(Family, familyWithoutPartnershipsKeepsItsMark)
{
    add(male);
    add(female);
    // With no partnership to judge there is no ground for a yes or a no, so the mark set
    // beforehand stays and nothing is written.
    fPedigree.setFamilyConsanguinity(1);
    fPedigree.detectConsanguinity();
    EXPECT_EQ(fPedigree.familyConsanguinity(), 1);
    EXPECT_TRUE(fWriter.calls().empty());
    EXPECT_EQ(fPedigree.anyConsanguinity(), QStringLiteral("Not known"));
}

TEST_F(Family, parentLoopIsReportedNotFollowed)
{
    // 0's mother is 1, 1's mother is 2 and 2's mother is 0: each its own ancestor.
    add(female, 1);
    add(female, 2);
    add(female, 0);
    add(male);
    add(male);
    couple(0, 3);
    couple(2, 4);
    // Both partnerships lead into the same circle, one through 0 and one through 2, but a single
    // message covers it.
    answerOk(1);

    fPedigree.detectConsanguinity();

    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].title, QStringLiteral("Checking parentage"));
    EXPECT_TRUE(messages()[0].content.contains(QStringLiteral("0, 1 and 2")));
    const TFamAttributes *entry = fPedigree.famAttributes().locate(symbol(0), symbol(3));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(std::isfinite(entry->kinship()));
    EXPECT_EQ(fPedigree.familyConsanguinity(), 3);
}

TEST_F(Family, parentLoopOfTheNextFamilyInTheSameObjectIsReportedAgain)
{
    const auto loadLoop = [this] {
        add(female, 1);
        add(female, 2);
        add(female, 0);
        add(male);
        couple(0, 3);
    };
    loadLoop();
    answerOk(1);
    fPedigree.detectConsanguinity();

    // The window loads every family into the same object.
    fPedigree.FreeObjects();
    loadLoop();
    answerOk(1);
    fPedigree.detectConsanguinity();

    EXPECT_EQ(messages().size(), 2u);
}

struct KinshipCase
{
    const char *name;
    std::vector<int> selected; // in the order picked; the last picked comes first
    double kinship;
};

std::ostream &operator<<(std::ostream &out, const KinshipCase &c)
{
    return out << c.name;
}

// The value halves with each generation added: siblings 2 and 3 have 1/4, aunt 2 and her brother's
// child 7 have 1/8, and the cousins 6 and 7 have 1/16. One or three selected individuals form no
// pair and give 0.
const KinshipCase kKinships[] = {
    {"parentAndChild", {0, 2}, 0.25},
    {"siblings", {2, 3}, 0.25},
    {"auntAndNephew", {2, 7}, 0.125},
    {"firstCousins", {6, 7}, 0.0625},
    {"unrelatedSpouses", {2, 4}, 0},
    {"oneSelected", {6}, 0},
    {"threeSelected", {6, 7, 8}, 0},
};

class Kinship : public Cousins, public ::testing::WithParamInterface<KinshipCase>
{
};

TEST_P(Kinship, ofExactlyTwoSelected)
{
    const KinshipCase &c = GetParam();
    // The first pick passes false and starts the selection; the later ones pass true and are added
    // to it.
    for (std::size_t i = 0; i < c.selected.size(); ++i)
        fPedigree.selectSymbol(c.selected[i], i > 0);
    // Filled beforehand, so that the cases with one or three selected prove that the strings are
    // emptied and not just left alone.
    QString s1 = QStringLiteral("x");
    QString s2 = QStringLiteral("x");

    EXPECT_DOUBLE_EQ(fPedigree.CalcKinship(s1, s2), c.kinship);

    if (c.selected.size() == 2) {
        EXPECT_EQ(s1, symbol(c.selected[1])->generalID());
        EXPECT_EQ(s2, symbol(c.selected[0])->generalID());
    } else {
        EXPECT_TRUE(s1.isEmpty());
        EXPECT_TRUE(s2.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, Kinship, ::testing::ValuesIn(kKinships), [](const auto &info) {
    return std::string(info.param.name);
});

TEST_F(Cousins, anyConsanguinityReadsTheMarkAndTheFlags)
{
    // A flag on a single partnership gives "Yes" whatever the mark says, as the rows with marks 3
    // and 1 show. Without a flag the mark decides: 2 is "Yes", 1 is "Not known", and both 3 and 0
    // are "No".
    const struct
    {
        int mark;
        bool flagged;
        const char *answer;
    } cases[] = {
        {2, false, "Yes"},
        {3, true, "Yes"},
        {1, true, "Yes"},
        {1, false, "Not known"},
        {3, false, "No"},
        {0, false, "No"},
    };
    for (const auto &c : cases) {
        fPedigree.setFamilyConsanguinity(c.mark);
        fAunt->setConsanguineous(c.flagged);
        EXPECT_EQ(fPedigree.anyConsanguinity(), QString::fromUtf8(c.answer))
            << "mark " << c.mark << ", flagged " << c.flagged;
    }
}

// ---- Diseases, ethnicities, debug dump ----

TEST_F(Family, diseaseStaysInTheKeyWhileAnyoneHasIt)
{
    Manifestations().addManifestation(QStringLiteral("Kept"), 1, 1, 11, QString());
    Manifestations().addManifestation(QStringLiteral("Unused"), 1, 1, 12, QString());
    add(female);
    add(male);
    int index = -1;
    bool changed = false;
    symbol(1)->addManifestation(0, 50, 0, 0, 0, index, changed, -1);
    symbol(1)->setDeleteSymbol(1); // deleted individuals still count

    fPedigree.checkManifestation(0);
    fPedigree.checkManifestation(1);

    EXPECT_TRUE(Manifestations().getManifestation(0)->isVisible());
    EXPECT_FALSE(Manifestations().getManifestation(1)->isVisible());
}

TEST_F(Family, ethnicitiesInOrderOfFirstAppearance)
{
    TFakeLookups lookups;
    lookups.ethnicities = {{3, QStringLiteral("Irish")}, {5, QStringLiteral("Polish")}};
    EXPECT_EQ(fPedigree.listEthnicities(), QStringLiteral("Not known"));

    // Traced: -1 adds nothing, 5 adds Polish, 3 adds Irish, the second 5 is a repeat and 7 is not
    // in the lookup, which leaves "Polish, Irish".
    for (const int ethnicity : {-1, 5, 3, 5, 7}) // 7 has no description
        fSymbols[std::size_t(add(female))]->setEthnicity(ethnicity);
    EXPECT_EQ(fPedigree.listEthnicities(), QStringLiteral("Polish, Irish"));
}

TEST_F(Family, debugDumpGoesToTheInstalledWriter)
{
    TPedigree *seen = nullptr;
    std::vector<int> values;
    {
        // The writer is in place for this block only. Its function fills seen and values by
        // reference, so both are declared outside the block to be read after it.
        TFreshInstance<TDebugDumpWriter> writer(
            TDebugDumpWriter{[&](TPedigree &pedigree, int x, int y, int w, int h) {
                seen = &pedigree;
                values = {x, y, w, h};
            }});
        fPedigree.DocumentPedigreeForDebug(-5, 7, 640, 480);
    }

    EXPECT_EQ(seen, &fPedigree);
    EXPECT_EQ(values, (std::vector<int>{-5, 7, 640, 480}));
    EXPECT_TRUE(messages().empty());
}

TEST_F(Family, debugDumpWithoutWriterSaysSo)
{
    ASSERT_FALSE(TScopedInstance<TDebugDumpWriter>::installed());
    answerOk(1);
    fPedigree.DocumentPedigreeForDebug(0, 0, 10, 10);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].title, QStringLiteral("Debug output"));
}

} // namespace
