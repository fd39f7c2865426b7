/*
 * Grows a family in memory while a database writer stores each change, then loads it into a second
 * pedigree and compares the two. The fixture first stores a family of one woman and only then puts
 * the writer in place, so later changes reach SQLite through the writer. fPedigree is the family
 * being built and fLoaded the copy read back. The tests cover growing a family, a childless
 * couple, and an informant's comment and permission.
 */
#include "TSQLiteSource.h"
#include "database/uPedigreeDBWriter.h"
#include "foundation/uPedigreeSources.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"

#include <optional>

// A family grown through the model's building operations with the pedigree database as the
// writer, then read back from SQLite.

namespace {

// Starts each test with one stored woman, Ann, at position 0. The tests refer to people by
// position, so the order in which symbols are added matters.
class PedigreeBuildingStored : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        fSource->setBasePedigree(nullptr);
        scriptedPresenter().reset();
        // A stored family of one woman.
        TSymbol *woman = fPedigree.addSymbol();
        woman->setSex(female);
        woman->setFirstName(QStringLiteral("Ann"));
        fPedigree.setPedigreeNumber(QStringLiteral("GROW1"));
        ASSERT_EQ(fSource->createPedigreeInDB(fPedigree, true, true, nullptr, false), cpOK);
        ASSERT_TRUE(fSource->savePedigree(fPedigree, false));
        // The writer needs a stored family to add to, so it is made after the save. It must also
        // exist before the scoped instance that makes it the current writer.
        fWriter.emplace(*fSource);
        fWriterInPlace.emplace(*fWriter);
    }
    void TearDown() override
    {
        // The scoped instance goes first, so the current writer never refers to a destroyed
        // object.
        fWriterInPlace.reset();
        fWriter.reset();
        fPedigree.FreeObjects();
        fLoaded.FreeObjects();
        scriptedPresenter().reset();
        TSQLiteSourceTest::TearDown();
    }

    void select(int idx) { fPedigree.selectSymbol(idx, false); }
    void load()
    {
        // A failed assertion in here leaves only this helper, and the calling test goes on with
        // whatever fLoaded holds.
        QString info = fPedigree.PedigreeNumber();
        bool boxSet = false;
        ASSERT_EQ(fSource->getPedigree(601, fLoaded, info, TCheckDBPedigree(), boxSet, false), 0);
    }
    int relationshipRows()
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM Relationships WHERE PedigreeID=")
                      + QString::number(fPedigree.DBPedigreeID()))
            .toInt();
    }

    // The writer is declared before its scoped instance, so even without TearDown the members
    // would be destroyed in the right order.
    std::optional<TPedigreeDBWriter> fWriter;
    std::optional<TScopedInstance<IPedigreeWriter>> fWriterInPlace;
    TPedigree fPedigree;
    TPedigree fLoaded;
};

} // namespace

// Positions as the family grows: 0 Ann, 1 and 2 her parents, 3 her partner, 4 their daughter, 5
// the daughter's brother, 6 and 7 the two strangers, 8 and 9 the strangers' new mother and father.
// The numbers in the checks below are these positions.
TEST_F(PedigreeBuildingStored, AFamilyGrownOnScreenReadsBackAsItWasLeft)
{
    int mum = -1;
    int dad = -1;
    int sym = -1;
    int selected = -1;
    select(0);
    // The result is the number of people added: two parents here, and one each for the partner and
    // the sibling further down.
    ASSERT_EQ(fPedigree.addParents(mum, dad, sym, false, false, false, true), 2);
    select(0);
    eDirections direction = dRight;
    bool given = false;
    ASSERT_EQ(fPedigree.addPartner(direction, sym, selected, false, given), 1);
    // One row is for Ann's parents and one for Ann and her partner.
    EXPECT_EQ(relationshipRows(), 2);
    select(0);
    ASSERT_TRUE(fPedigree.addChild(female, sym, mum, dad, -1, -1, false));
    select(4);
    ASSERT_EQ(fPedigree.addSibling(male, mum, dad, sym, selected), 1);
    // Two strangers made siblings: both get new parents.
    TSymbol *first = fPedigree.addSymbol();
    first->setSex(male);
    TSymbol *second = fPedigree.addSymbol();
    second->setSex(female);
    // The strangers were added straight to the model, so the test has to store them itself. The
    // numbers 6 and 7 are their positions in the pedigree.
    pedigreeWriter().saveIndividual(setSymInfo{}, *first, 6, fPedigree, nullptr);
    pedigreeWriter().saveIndividual(setSymInfo{}, *second, 7, fPedigree, nullptr);
    fPedigree.selectSymbol(7, false);
    // The second call passes true so that the first stranger stays selected, as connectSiblings
    // needs both.
    fPedigree.selectSymbol(6, true);
    int newSym = -1;
    bool addedToSibship = true;
    ASSERT_TRUE(fPedigree.connectSiblings(newSym, mum, dad, addedToSibship));
    EXPECT_TRUE(scriptedPresenter().messages.empty());

    load();
    // The sizes must agree before the loop, which reads both pedigrees by the same index.
    ASSERT_EQ(fLoaded.numSymbols(), fPedigree.numSymbols());
    for (int i = 0; i < fPedigree.numSymbols(); ++i) {
        SCOPED_TRACE(i);
        const TSymbol &made = *fPedigree.getSymbol(i);
        const TSymbol &read = *fLoaded.getSymbol(i);
        EXPECT_EQ(read.sex(), made.sex());
        EXPECT_EQ(read.MumID(), made.MumID());
        EXPECT_EQ(read.DadID(), made.DadID());
        EXPECT_EQ(read.DeleteSymbol(), made.DeleteSymbol());
    }
    // The parents without information are deleted with numbers 0 and 1, and the family's
    // next number is stored: a reload hands out 2 next.
    EXPECT_EQ(fLoaded.getSymbol(1)->DeleteSymbol(), 0);
    EXPECT_EQ(fLoaded.getSymbol(2)->DeleteSymbol(), 1);
    EXPECT_EQ(fLoaded.nextDeletionNum(), 2);
    EXPECT_EQ(fLoaded.getSymbol(4)->MumID(), 0);
    EXPECT_EQ(fLoaded.getSymbol(4)->DadID(), 3);
    EXPECT_EQ(fLoaded.getSymbol(5)->MumID(), 0);
    EXPECT_EQ(fLoaded.getSymbol(7)->MumID(), 8);
    EXPECT_EQ(fLoaded.getSymbol(7)->DadID(), 9);

    // Rows of the partnerships: unknown parents, the couple, the strangers' parents.
    EXPECT_EQ(relationshipRows(), 3);
    TFamAttributes *unknown =
        fLoaded.famAttributes().locate(fLoaded.getSymbol(1), fLoaded.getSymbol(2));
    // A missing partnership must stop the test here, before the pointer is used.
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->lineType(), rlNoInfoOnParents);
    EXPECT_NE(fLoaded.famAttributes().locate(fLoaded.getSymbol(0), fLoaded.getSymbol(3)), nullptr);
    // The couple has children now: it is not listed as childless.
    EXPECT_EQ(fLoaded.noIssueRelationshipList.getNumInList(), 0);
}

TEST_F(PedigreeBuildingStored, AChildlessPartnerReadsBackListedWomanFirst)
{
    // A man's new partner is the woman of the childless couple, in memory and read back.
    TSymbol *man = fPedigree.getSymbol(0);
    man->setSex(male);
    // The stored woman is turned into a man, and the new sex is written before the partner is made
    // so that the database agrees with the model.
    pedigreeWriter().saveIndDetail(setSymInfo{siSex}, *man, fPedigree);
    select(0);
    int sym = -1;
    int selected = -1;
    eDirections direction = dLeft;
    bool given = false;
    ASSERT_EQ(fPedigree.addPartner(direction, sym, selected, false, given), 1);
    ASSERT_EQ(fPedigree.noIssueRelationshipList.getNumInList(), 1);
    // The new partner at position 1 comes first although the man at position 0 was there earlier.
    // The order follows sex, not position.
    EXPECT_EQ(fPedigree.noIssueRelationshipList.getRelationship(0)->partner1(), 1);
    EXPECT_EQ(fPedigree.noIssueRelationshipList.getRelationship(0)->partner2(), 0);

    load();
    ASSERT_EQ(fLoaded.noIssueRelationshipList.getNumInList(), 1);
    EXPECT_EQ(fLoaded.noIssueRelationshipList.getRelationship(0)->partner1(), 1);
    EXPECT_EQ(fLoaded.noIssueRelationshipList.getRelationship(0)->partner2(), 0);
}

// Two rounds are run on the same woman. The first stores a new source with permission, and the
// second changes its comment and withdraws the permission.
TEST_F(PedigreeBuildingStored, AnInformantsCommentAndPermissionAreStoredAndEditedAgain)
{
    struct Answer
    {
        const char *comment;
        bool permission;
    };
    TSymbol *woman = fPedigree.getSymbol(0);
    for (const Answer &answer : {Answer{"first visit", true}, Answer{"second visit", false}}) {
        SCOPED_TRACE(answer.comment);
        {
            TFreshInstance<TPedigreeSourceEditor> editor(
                TPedigreeSourceEditor{[&](TPedigreeSourceEdit &edit) {
                    edit.comment = QString::fromLatin1(answer.comment);
                    edit.permissionGiven = answer.permission;
                    return true;
                }});
            fPedigree.AddSymAsSource(woman);
        }

        // Both the people and the list of sources are emptied before each load, so nothing from
        // the first round can be counted in the second.
        fLoaded.FreeObjects();
        fLoaded.DetailsOfSources().Clear();
        load();
        // There is still one source after the second round, so the second answer changed the
        // stored one and did not add another.
        ASSERT_EQ(fLoaded.DetailsOfSources().num(), 1);
        const TPedigreeSourceDetail &read = *fLoaded.DetailsOfSources().getSource(0);
        EXPECT_EQ(read.Comment(), QString::fromLatin1(answer.comment));
        // The permission is read back through the kind of source: pskIndPermissionOK when given,
        // pskIndividual when not.
        EXPECT_EQ(read.SourceKind(), answer.permission ? pskIndPermissionOK : pskIndividual);
        EXPECT_EQ(QString::number(read.SourceID()), woman->getDBID(PedigreeDB));
    }
}
