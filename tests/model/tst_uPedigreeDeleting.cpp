/*
 * Exercises the pedigree's changes to selected individuals: deleting them, breaking their family
 * links, toggling their states and handing their data to a host's edit routine. PedigreeDeleting
 * supplies a pedigree with a recording writer, and its helpers build individuals, partnerships and
 * selections. A test builds a family, clears the writer where set-up writes would count, selects
 * and makes the call, then compares the family in memory with the writes in the order recorded.
 * Couples are kept in three places, the partnerships, the attributes entries and the childless
 * list, so tests that build several families in a row empty them separately.
 */
#include "TRecordingWriter.h"
#include "TScriptedPresenter.h"
#include "foundation/uAnsi.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "model/uAnnotations.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"

#include <QDate>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace {

class PedigreeDeleting : public ::testing::Test
{
protected:
    PedigreeDeleting()
    {
        fSettings.setResolution(254, 254);
        fSettings.setScaling(1.0f);
        fSettings.setSeparationUnits(300);
        scriptedPresenter().reset();
    }
    ~PedigreeDeleting() override
    {
        // Runs before the members are destroyed, so the individuals are freed while the writer and
        // the settings are still in place.
        fPedigree.FreeObjects();
        scriptedPresenter().reset();
    }

    /** A new individual with the parents given, stored under 101 + its index. */
    int person(eSexes sex, int mum = -1, int dad = -1)
    {
        auto symbol = std::make_unique<TSymbol>();
        symbol->setSex(sex);
        symbol->setMumID(mum);
        symbol->setDadID(dad);
        TSymbol *added = fPedigree.addSymbol(std::move(symbol));
        // The index is asked back from the pedigree and not counted here, so it stays right when a
        // test frees the family and builds another.
        const int index = fPedigree.indexOfSymbol(added);
        added->setDBID(PedigreeDB, QString::number(101 + index));
        added->setPedigreeDBID(101 + index);
        return index;
    }

    /** A partnership of the kind and its attributes entry, stored under dbID (-1: not stored). */
    TRelationship *couple(int mum,
                          int dad,
                          std::initializer_list<int> children,
                          ePartnershipTypes kind = ptNormal,
                          int dbID = -1)
    {
        auto made = std::make_unique<TRelationship>();
        made->setMum(sym(mum));
        made->setDad(sym(dad));
        // Lists the children in the partnership only. Their own mother and father links come from
        // person(), and a test that wants a consistent family has to give both.
        for (const int child : children)
            made->addChild(sym(child));
        made->setPartnershipType(kind);
        made->setPedigreeDBID(dbID);
        TRelationship *added = fPedigree.addRelationship(std::move(made));
        // The attributes entry is looked up by the pair and made if there is none. It repeats the
        // kind and the stored number because it is separate from the partnership and can outlast
        // it, as when clearRelationships() is called.
        TFamAttributes *entry = fPedigree.famAttributes().locateWithCreate(sym(mum), sym(dad));
        entry->setFamType(kind);
        entry->setRelDBID(dbID);
        return added;
    }

    /** Selects the individuals in turn; the last one picked leads the selection. */
    void select(std::initializer_list<int> indexes)
    {
        // Starts from an empty selection, since every pick below is added to what is there.
        fPedigree.clearSelections();
        for (const int i : indexes)
            fPedigree.selectSymbol(i, true);
    }

    TSymbol *sym(int i) const { return fPedigree.getSymbol(i); }

    /** The saveIndividual calls of one individual, by their field sets, in order. */
    std::vector<setSymInfo> savesOf(int i) const
    {
        std::vector<setSymInfo> fields;
        for (const TWriterCall &call : fWriter.callsTo(QStringLiteral("saveIndividual")))
            if (call.index == i)
                fields.push_back(call.symFields);
        return fields;
    }

    /** The deletion numbers written with the pedigree, in order. */
    QStringList deletionNumbersWritten() const
    {
        QStringList numbers;
        for (const TWriterCall &call : fWriter.callsTo(QStringLiteral("refreshPedigreeData"))) {
            // Any other field written with the pedigree fails the test here, so the values
            // gathered can be read as deletion numbers and nothing else.
            EXPECT_EQ(call.pedFields, setPedInfo{piDeletionNum});
            numbers += call.values;
        }
        return numbers;
    }

    // The pair has to match in this order, mother then father, with -1 for a missing partner. All
    // entries are counted, so a couple entered twice gives 2 and fails a test that expects 1.
    int noIssueEntries(int mum, int dad) const
    {
        int found = 0;
        for (int k = 0; k < fPedigree.noIssueRelationshipList.getNumInList(); ++k) {
            const TNoIssueRelationship *entry = fPedigree.noIssueRelationshipList.getRelationship(k);
            if (entry->partner1() == mum && entry->partner2() == dad)
                ++found;
        }
        return found;
    }

    // The pedigree is declared last and so destroyed first, before the writer and the settings it
    // works with.
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TRecordingWriter fWriter;
    TPedigree fPedigree;
};

} // namespace

// ---- deleting ----

TEST_F(PedigreeDeleting, OneCallSharesOneDeletionNumberAndTheNextCallTakesTheNext)
{
    const int mum = person(female);
    const int dad = person(male);
    const int first = person(female, mum, dad);
    const int second = person(male, mum, dad);
    const int third = person(female, mum, dad);
    // Traced: the first call gives 5 to both individuals and moves the counter to 6; the second
    // call gives 6 and moves it to 7. The values written are the counter after each call, hence
    // "6" and "7".
    fPedigree.setNextDeletionNum(5);
    fWriter.clear();

    select({first, second});
    // The last one picked leads the selection, and the selection order is the order deleted.
    EXPECT_EQ(fPedigree.DeleteSelectedSymbols(), (std::vector<int>{second, first}));
    EXPECT_EQ(sym(first)->DeleteSymbol(), 5);
    EXPECT_EQ(sym(second)->DeleteSymbol(), 5);
    EXPECT_FALSE(sym(first)->visible());
    EXPECT_EQ(fPedigree.numSelectedObjects(), 0) << "a following BreakLinks meets no one";

    select({third});
    EXPECT_EQ(fPedigree.DeleteSelectedSymbols(), std::vector<int>{third});
    EXPECT_EQ(sym(third)->DeleteSymbol(), 6);
    EXPECT_EQ(fPedigree.nextDeletionNum(), 7);
    EXPECT_EQ(deletionNumbersWritten(), (QStringList{QStringLiteral("6"), QStringLiteral("7")}));
    // Nobody leaves the list: every index still names its individual.
    EXPECT_EQ(fPedigree.numSymbols(), 5);
    // The deletion and the proband status go out in one save, and it comes before any other save
    // of this individual.
    EXPECT_EQ(savesOf(first).front(), (setSymInfo{siDelete, siProbandStatus}));
}

TEST_F(PedigreeDeleting, ChildrenVisibleOrNotLoseTheirLinkToTheDeletedParent)
{
    const int grandma = person(female);
    const int grandpa = person(male);
    const int mum = person(female, grandma, grandpa);
    const int dad = person(male);
    const int daughter = person(female, mum, dad);
    const int hiddenSon = person(male, mum, dad);
    const int uncle = person(male, grandma, grandpa);
    // Hidden but not deleted: the clean-up has to reach children by their parent links and not by
    // what is shown.
    sym(hiddenSon)->setVisible(false);
    fWriter.clear();

    select({mum});
    fPedigree.DeleteSelectedSymbols();

    EXPECT_EQ(sym(daughter)->MumID(), -1);
    EXPECT_EQ(sym(daughter)->DadID(), dad);
    // Only the mother's field is saved. The father was not deleted, so his link stays and has no
    // business in the write.
    EXPECT_EQ(savesOf(daughter), std::vector<setSymInfo>{setSymInfo{siMum}});
    EXPECT_EQ(sym(hiddenSon)->MumID(), -1);
    EXPECT_EQ(savesOf(hiddenSon), std::vector<setSymInfo>{setSymInfo{siMum}});
    // The grandparents keep a child, so they do not become childless.
    EXPECT_EQ(sym(uncle)->MumID(), grandma);
    EXPECT_EQ(noIssueEntries(grandma, grandpa), 0);
    EXPECT_EQ(fWriter.count(QStringLiteral("saveRelationship")), 0);
}

TEST_F(PedigreeDeleting, TheLastChildMakesACoupleChildlessOrDropsItsArrangement)
{
    struct Case
    {
        const char *name;
        ePartnershipTypes kind;
        bool dropped; // a donor or adoption arrangement goes instead
    };
    // Both outcomes start from a couple with one child. Normal, divorced and has-surrogate couples
    // stay and are marked childless; the donor and planned adoption kinds exist for the child and
    // go with it.
    const Case cases[] = {
        {"normal", ptNormal, false},
        {"divorced", ptDivorced, false},
        {"hasSurrogate", ptHasSurrogate, false},
        {"spermDonor", ptSpermDonor, true},
        {"surrogateOvumDonor", ptSurrogateOvumDonor, true},
        {"plannedAdoption", ptPlannedAdoption, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fPedigree.FreeObjects();
        // These two lists are emptied in addition to the freed individuals, so that no entry of
        // the previous case is found for the new couple, whose indexes are the same.
        fPedigree.noIssueRelationshipList.clear();
        fPedigree.famAttributes().clear();
        const int mum = person(female);
        const int dad = person(male);
        const int child = person(male, mum, dad);
        TRelationship *partnership = couple(mum, dad, {child}, c.kind, 40);
        fWriter.clear();
        std::optional<bool> noIssueWritten;
        // Used as a probe and not to cause a failure: it answers false each time, but runs during
        // the write and so catches the childless flag as the writer sees it. Looking at the
        // partnership after the call would not tell whether the flag was set in time.
        fWriter.failWhen = [&](const TWriterCall &call) {
            if (call.operation == QStringLiteral("saveRelationship"))
                noIssueWritten = call.relationship->Noissue();
            return false;
        };

        select({child});
        fPedigree.DeleteSelectedSymbols();
        // The function holds references to variables of this round of the loop, so it has to go
        // before they do.
        fWriter.failWhen = nullptr;

        const TFamAttributes *entry = fPedigree.famAttributes().locate(sym(mum), sym(dad));
        if (c.dropped) {
            // A dropped arrangement leaves no trace in any of the three places, and no childless
            // flag is written for a couple that is no longer there.
            EXPECT_EQ(entry, nullptr);
            EXPECT_EQ(fPedigree.numRelationships(), 0);
            EXPECT_EQ(noIssueEntries(mum, dad), 0);
            EXPECT_FALSE(noIssueWritten.has_value());
        } else {
            ASSERT_NE(entry, nullptr);
            EXPECT_TRUE(entry->noissue());
            EXPECT_EQ(noIssueEntries(mum, dad), 1);
            ASSERT_EQ(fWriter.callsTo(QStringLiteral("saveRelationship")).size(), 1u);
            EXPECT_EQ(fWriter.callsTo(QStringLiteral("saveRelationship"))[0].relFields,
                      setRelInfo{riNoIssue});
            EXPECT_EQ(fWriter.callsTo(QStringLiteral("saveRelationship"))[0].relationship,
                      partnership);
            EXPECT_EQ(noIssueWritten, true) << "the deleted child no longer counts";
            EXPECT_EQ(partnership->numChildren(), 0);
        }
    }
}

TEST_F(PedigreeDeleting, TheLastChildOfACoupleWhosePartnershipsWereClearedIsStillWrittenChildless)
{
    const int mum = person(female);
    const int dad = person(male);
    const int child = person(male, mum, dad);
    couple(mum, dad, {child}, ptNormal, 40);
    // Takes away the partnerships but leaves the attributes entry made by couple(), which still
    // holds the stored number 40.
    fPedigree.clearRelationships();
    fWriter.clear();
    std::optional<int> storedID;
    std::optional<bool> noIssueWritten;
    // The partnership handed to the writer is read during the call, and only its values are kept
    // for the checks below.
    fWriter.failWhen = [&](const TWriterCall &call) {
        if (call.operation == QStringLiteral("saveRelationship")) {
            storedID = call.relationship->PedigreeDBID();
            noIssueWritten = call.relationship->Noissue();
        }
        return false;
    };

    select({child});
    fPedigree.DeleteSelectedSymbols();

    // With no partnership left in the pedigree, the 40 shows that the write still reaches the
    // couple's stored row.
    EXPECT_EQ(storedID, 40);
    EXPECT_EQ(noIssueWritten, true);
}

TEST_F(PedigreeDeleting, ASingleParentLosingTheOnlyChildCountsOnlyChildrenOfThatParentAlone)
{
    const int mum = person(female);
    const int dad = person(male);
    // This child's pair is mother and no father, which counts as a different pair from mother and
    // father. Losing the child leaves the pair (mum, -1) without children, although the mother
    // still has a child with dad.
    const int onlyOfMum = person(female, mum, -1);
    const int ofBoth = person(male, mum, dad);
    fWriter.clear();

    select({onlyOfMum});
    fPedigree.DeleteSelectedSymbols();
    // The child of both parents is no child of the mother alone.
    EXPECT_EQ(noIssueEntries(mum, -1), 1);
    EXPECT_EQ(noIssueEntries(mum, dad), 0);
    EXPECT_EQ(sym(ofBoth)->MumID(), mum);
}

TEST_F(PedigreeDeleting, TheChildlessPartnershipsOfTheDeletedGoWithTheirStoredRows)
{
    const int woman = person(female);
    const int husband = person(male);
    const int laterHusband = person(male);
    // The first marriage is stored as row 71 and the second is not stored at all, so both have
    // entries to clear in memory but only one calls for a removal.
    couple(woman, husband, {}, ptNormal, 71);
    couple(woman, laterHusband, {}, ptNormal, -1);
    fPedigree.noIssueRelationshipList.Add(woman, husband, ptNormal);
    fPedigree.noIssueRelationshipList.Add(woman, laterHusband, ptNormal);
    // The status on the individual and the record in the pedigree's proband list are set
    // separately, so the deletion has to undo both.
    sym(woman)->setProbandStatus(proband);
    fPedigree.addProband(sym(woman));
    fWriter.clear();

    select({woman});
    fPedigree.DeleteSelectedSymbols();

    EXPECT_EQ(fPedigree.noIssueRelationshipList.getNumInList(), 0);
    EXPECT_EQ(fPedigree.famAttributes().locate(sym(woman), sym(husband)), nullptr);
    EXPECT_EQ(fPedigree.famAttributes().locate(sym(woman), sym(laterHusband)), nullptr);
    // Only the stored partnership has a row to remove.
    const auto removed = fWriter.callsTo(QStringLiteral("removeRelationship"));
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].index, 71);
    EXPECT_EQ(fPedigree.numProbands(), 0);
    EXPECT_EQ(sym(woman)->probandStatus(), noProband);
}

// A deleted member of a multiple pregnancy leaves it first: the one left of twins is a
// singleton, two left of triplets are twins, and the partnership still lists the others.
TEST_F(PedigreeDeleting, ADeletedTwinOrTripletLeavesItsPregnancyFirst)
{
    struct TCase
    {
        int members;
        ePregnancyType left;
    };
    // The case gives the number of members and the type expected for those left: from two, one
    // singleton; from three, two twins whose kind is not known.
    for (const TCase c : {TCase{2, Singleton}, TCase{3, Twin_Type_Unknown}}) {
        SCOPED_TRACE(c.members);
        fPedigree.FreeObjects();
        const int mum = person(female);
        const int dad = person(male);
        std::vector<int> children;
        for (int k = 0; k < c.members; ++k)
            children.push_back(person(male, mum, dad));
        TRelationship *partnership = couple(mum, dad, {});
        for (const int child : children) {
            partnership->addChild(sym(child));
            sym(child)->setPregnancyNum(children[0]);
            sym(child)->setPregnancyType(c.members == 2 ? Identical_Twin : Triplets_Etc);
            // The first child points at the second and every other child points at the first. With
            // triplets 2, 3 and 4, both 3 and 4 point at 2, so deleting 2 means that both have to
            // be given another twin or none.
            sym(child)->setTwinID(child == children[0] ? children[1] : children[0]);
        }

        select({children[0]});
        fPedigree.DeleteSelectedSymbols();

        // The deleted child is out of the pregnancy too, not just the ones who stay.
        EXPECT_EQ(sym(children[0])->PregnancyNum(), -1);
        for (std::size_t k = 1; k < children.size(); ++k) {
            const TSymbol *stays = sym(children[k]);
            EXPECT_EQ(stays->PregnancyType(), c.left);
            EXPECT_NE(stays->TwinID(), children[0]) << "no longer twinned with the deleted one";
        }
        EXPECT_EQ(fPedigree.numRelationships(), 1) << "the partnership stays for the others";
    }
}

TEST_F(PedigreeDeleting, EveryDeletedIndexIsAnsweredWithoutACap)
{
    // A caller-sized array of 4096 once left later deletions without undo or clean-up.
    const int many = 5000;
    for (int i = 0; i < many; ++i)
        person(i % 2 == 0 ? female : male);
    fPedigree.selectAll();
    // The order of the answer is not at issue here. The right size together with a sorted copy
    // that reads 0, 1, 2 and so on proves that each index is there exactly once.
    const std::vector<int> deleted = fPedigree.DeleteSelectedSymbols();
    ASSERT_EQ(int(deleted.size()), many);
    std::vector<int> sorted = deleted;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < many; ++i)
        ASSERT_EQ(sorted[std::size_t(i)], i);
    EXPECT_TRUE(sym(many - 1)->isDeleted());
}

// Whichever write of a deletion fails, the family is put back as it stood before the call and
// the failure is passed on: the rows the deletion wrote are taken back by the caller's
// transaction, and nothing in memory may stay half deleted.
TEST_F(PedigreeDeleting, AFailedWritePutsTheFamilyBackAsItStoodAndIsPassedOn)
{
    // A stored couple with twins and a third child, the mother a proband with a record.
    const auto build = [this] {
        // Every round needs the same starting point, so the whole family is made anew, with the
        // same indexes: mother 0, father 1, twins 2 and 3, third child 4.
        fPedigree.FreeObjects();
        fPedigree.noIssueRelationshipList.clear();
        fPedigree.famAttributes().clear();
        const int mum = person(female);
        const int dad = person(male);
        const int twin1 = person(male, mum, dad);
        const int twin2 = person(male, mum, dad);
        const int third = person(female, mum, dad);
        for (const int twin : {twin1, twin2}) {
            sym(twin)->setPregnancyNum(twin1);
            sym(twin)->setPregnancyType(Identical_Twin);
            sym(twin)->setTwinID(twin == twin1 ? twin2 : twin1);
        }
        couple(mum, dad, {twin1, twin2, third}, ptNormal, 40);
        sym(mum)->setProbandStatus(proband);
        fPedigree.addProband(sym(mum));
        // An entry that has nothing to do with the couple itself. It names the third child, who is
        // deleted, so its removal is one more thing that has to be put back.
        fPedigree.noIssueRelationshipList.Add(dad, third, ptNormal);
        fPedigree.setNextDeletionNum(4);
        // Everyone but the father is deleted, with the twins picked apart from each other, so that
        // a failure can strike while some individuals are done and others are not.
        select({mum, twin1, third, twin2});
    };
    // Puts the state into lines of text, so that two states can be compared as a whole and a
    // difference can be read in the failure message. It covers the links, deletion, visibility,
    // proband and pregnancy values of each individual, the attributes entries, the childless list,
    // the proband records and the next deletion number. The partnerships are left out because they
    // are not restored, and are checked separately.
    const auto family = [this] {
        QStringList out;
        for (int i = 0; i < fPedigree.numSymbols(); ++i)
            out << QStringLiteral("%1,%2 d%3 v%4 p%5 t%6/%7/%8")
                       .arg(sym(i)->MumID())
                       .arg(sym(i)->DadID())
                       .arg(sym(i)->DeleteSymbol())
                       .arg(sym(i)->visible())
                       .arg(int(sym(i)->probandStatus()))
                       .arg(sym(i)->PregnancyNum())
                       .arg(int(sym(i)->PregnancyType()))
                       .arg(sym(i)->TwinID());
        // Couples are given by the indexes of their partners and not by pointer, so that the text
        // means the same in every round.
        for (int k = 0; k < fPedigree.famAttributes().number(); ++k) {
            const TFamAttributes &entry = *fPedigree.famAttributes().getAttributes(k);
            out << QStringLiteral("couple %1+%2 %3 %4 %5")
                       .arg(fPedigree.indexOfSymbol(entry.Mum()))
                       .arg(fPedigree.indexOfSymbol(entry.Dad()))
                       .arg(entry.noissue())
                       .arg(int(entry.famType()))
                       .arg(entry.relDBID());
        }
        for (int k = 0; k < fPedigree.noIssueRelationshipList.getNumInList(); ++k)
            out << QStringLiteral("childless %1+%2")
                       .arg(fPedigree.noIssueRelationshipList.getRelationship(k)->partner1())
                       .arg(fPedigree.noIssueRelationshipList.getRelationship(k)->partner2());
        for (int k = 0; k < fPedigree.numProbands(); ++k)
            out << QStringLiteral("proband %1").arg(fPedigree.indexOfSymbol(fPedigree.probands(k)));
        out << QStringLiteral("next %1").arg(fPedigree.nextDeletionNum());
        return out;
    };

    build();
    fWriter.clear();
    const std::vector<int> deleted = fPedigree.DeleteSelectedSymbols();
    ASSERT_EQ(deleted.size(), 4u);
    // A first run without failures tells how many writes the deletion makes. The loop then lets
    // each one fail in turn, so a write added later is covered without changing the test.
    const int writes = int(fWriter.calls().size());
    ASSERT_GE(writes, 6);
    for (int failing = 1; failing <= writes; ++failing) {
        SCOPED_TRACE(failing);
        build();
        const QStringList before = family();
        fWriter.clear();
        // The writer has already recorded the call when it asks this question, so the first write
        // sees a size of 1. With failing = 3, two writes go through and the third one fails.
        fWriter.failWhen = [&](const TWriterCall &) {
            return int(fWriter.calls().size()) == failing;
        };
        EXPECT_ANY_THROW(fPedigree.DeleteSelectedSymbols());
        fWriter.failWhen = nullptr;
        // The failed write is the last one: nothing is written after it, not even to undo what
        // went before. Putting back the family happens in memory only.
        EXPECT_EQ(int(fWriter.calls().size()), failing);
        EXPECT_EQ(family(), before);
        // The partnerships are the layout's to make again.
        EXPECT_EQ(fPedigree.numRelationships(), 0);
    }
}

TEST_F(PedigreeDeleting, TheDeleteKeyTakesTheSelectedAnnotationsLastFirstAndLeavesIndividuals)
{
    const int kept = person(female);
    auto note = [&](const char *text) {
        auto made = std::make_unique<TAnnotation>(nullptr);
        made->stream() = QByteArray(text);
        return fPedigree.addAnnotation(std::move(made));
    };
    TAnnotation *first = note("first");
    TAnnotation *second = note("second");
    TAnnotation *other = note("other");
    // Two notes and the individual lie inside the selection rectangle of 0 to 100, while the third
    // note at 500 lies outside it. The selection is therefore mixed, which is what the delete key
    // has to sort out.
    first->setObjectRect({10, 10, 20, 20});
    second->setObjectRect({30, 10, 40, 20});
    other->setObjectRect({500, 500, 510, 510});
    sym(kept)->setObjectRect({60, 10, 70, 20});
    fPedigree.checkObjectsSelected(false, TRect{0, 0, 100, 100});
    ASSERT_EQ(fPedigree.numSelectedObjects(), 3);
    // The expected order is taken from the selection as it stands, from its end to its start and
    // without the individual, so the test does not depend on the order in which the rectangle
    // picked the objects.
    std::vector<TScreenObject *> lastFirst;
    for (int k = fPedigree.numSelectedObjects() - 1; k >= 0; --k)
        if (fPedigree.getSelection(k) != sym(kept))
            lastFirst.push_back(fPedigree.getSelection(k));
    fWriter.clear();

    fPedigree.DeleteKeyPressed();

    const auto deleted = fWriter.callsTo(QStringLiteral("DeleteAnnotation"));
    ASSERT_EQ(deleted.size(), 2u);
    EXPECT_EQ(deleted[0].screenObject, lastFirst[0]);
    EXPECT_EQ(deleted[1].screenObject, lastFirst[1]);
    EXPECT_EQ(fPedigree.numAnnotations(), 1);
    EXPECT_EQ(fPedigree.getAnnotation(0), other);
    // The notes leave the selection as they are deleted, and the individual stays both selected
    // and in the family.
    EXPECT_EQ(fPedigree.numSelectedObjects(), 1);
    EXPECT_EQ(fPedigree.getSelection(0), sym(kept));
    EXPECT_FALSE(sym(kept)->isDeleted());
}

// ---- breaking links ----

TEST_F(PedigreeDeleting, BreakingLinksUndoesTheArrangementByItsKind)
{
    struct Case
    {
        const char *name;
        ePartnershipTypes kind;
        bool womanFreed; // her donor role goes back to none
        bool manFreed;
    };
    // The kind decides who is freed: the man for a sperm donor, the woman for an ovum donor or
    // either surrogate kind, both for a planned adoption and neither for a couple that has a
    // surrogate.
    const Case cases[] = {
        {"spermDonor", ptSpermDonor, false, true},
        {"ovumDonor", ptOvumDonor, true, false},
        {"surrogate", ptSurrogate, true, false},
        {"surrogateOvumDonor", ptSurrogateOvumDonor, true, false},
        {"plannedAdoption", ptPlannedAdoption, true, true},
        {"hasSurrogate", ptHasSurrogate, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fPedigree.FreeObjects();
        fPedigree.noIssueRelationshipList.clear();
        fPedigree.famAttributes().clear();
        const int woman = person(female);
        const int man = person(male);
        const int child = person(sexUnknown, woman, man);
        // Both partners get a role whatever the kind, so that a role which ought to stay is seen
        // to stay and not just found missing.
        sym(woman)->setSurrogateOrDonor(sdOvumDonor);
        sym(man)->setSurrogateOrDonor(sdSpermDonor);
        couple(woman, man, {child}, c.kind, 55);
        // A childless entry for the same couple, to show that the break clears this list along
        // with the attributes entry.
        fPedigree.noIssueRelationshipList.Add(woman, man, ptNormal);
        fWriter.clear();

        select({child});
        // Started at 0, which is a valid index, so an expected -1 has to be put there by the call.
        int mum = 0, dad = 0, mum1 = 0, dad1 = 0;
        EXPECT_EQ(fPedigree.BreakLinks(mum, dad, mum1, dad1), child);

        EXPECT_EQ(mum, woman);
        EXPECT_EQ(dad, man);
        EXPECT_EQ(mum1, -1);
        EXPECT_EQ(dad1, -1);
        EXPECT_EQ(sym(child)->MumID(), -1);
        EXPECT_EQ(sym(child)->DadID(), -1);
        EXPECT_EQ(savesOf(child), std::vector<setSymInfo>{(setSymInfo{siMum, siDad})});
        // Each partner is saved only if the role changed, so the number of saves below follows the
        // same two flags.
        EXPECT_EQ(sym(woman)->SurrogateOrDonor(), c.womanFreed ? sdNone : sdOvumDonor);
        EXPECT_EQ(sym(man)->SurrogateOrDonor(), c.manFreed ? sdNone : sdSpermDonor);
        EXPECT_EQ(savesOf(woman).size(), c.womanFreed ? 1u : 0u);
        EXPECT_EQ(savesOf(man).size(), c.manFreed ? 1u : 0u);
        const auto saved = fWriter.callsTo(QStringLiteral("saveRelationship"));
        // A couple that has a surrogate gets its marriage type saved as well; the other kinds do
        // not. The stored row 55 is removed in either case.
        ASSERT_EQ(saved.size(), c.kind == ptHasSurrogate ? 1u : 0u);
        if (!saved.empty()) {
            EXPECT_EQ(saved[0].relFields, setRelInfo{riMarriageType});
        }
        const auto removed = fWriter.callsTo(QStringLiteral("removeRelationship"));
        ASSERT_EQ(removed.size(), 1u);
        EXPECT_EQ(removed[0].index, 55);
        EXPECT_EQ(fPedigree.famAttributes().locate(sym(woman), sym(man)), nullptr);
        EXPECT_EQ(noIssueEntries(woman, man), 0);
        EXPECT_EQ(fPedigree.numRelationships(), 0) << "cleared for the layout";
    }
}

TEST_F(PedigreeDeleting, BreakingLinksOfAChildOfANormalCoupleCutsOnlyItsOwnLinks)
{
    const int woman = person(female);
    const int man = person(male);
    const int child = person(male, woman, man);
    // The sister keeps the couple supplied with a child, so nothing is left empty when her brother
    // is cut off.
    const int sister = person(female, woman, man);
    couple(woman, man, {child, sister}, ptNormal, 12);
    fWriter.clear();

    select({child});
    int mum = 0, dad = 0, mum1 = 0, dad1 = 0;
    EXPECT_EQ(fPedigree.BreakLinks(mum, dad, mum1, dad1), child);
    // All four answers are -1 because no arrangement was undone. In the tests where one is undone,
    // they name the partners concerned.
    EXPECT_EQ((std::vector<int>{mum, dad, mum1, dad1}), (std::vector<int>{-1, -1, -1, -1}));
    EXPECT_EQ(sym(child)->MumID(), -1);
    EXPECT_EQ(sym(sister)->MumID(), woman);
    EXPECT_EQ(fWriter.count(QStringLiteral("removeRelationship")), 0);
    ASSERT_NE(fPedigree.famAttributes().locate(sym(woman), sym(man)), nullptr);
}

TEST_F(PedigreeDeleting, BreakingLinksRemovesADonorChildsArrangementAndASingleParentsOnlyChild)
{
    struct Case
    {
        const char *name;
        bool donorChild; // the child is the arrangement's donor child; else a lone parent's only
    };
    for (const Case c : {Case{"donorChild", true}, Case{"singleParent", false}}) {
        SCOPED_TRACE(c.name);
        fPedigree.FreeObjects();
        fPedigree.famAttributes().clear();
        const int woman = person(female);
        const int man = person(male);
        int child = -1;
        if (c.donorChild) {
            // No parents are given: this child is tied to the couple only by the child number set
            // on the arrangement, and that is the path the break has to follow.
            child = person(male);
            sym(woman)->setSurrogateOrDonor(sdSurrogate);
            TRelationship *arrangement = couple(woman, man, {}, ptNormal, 33);
            arrangement->setPRSChildID(child);
        } else {
            child = person(male, woman, -1);
            couple(woman, -1, {child}, ptNormal, 33);
        }
        fWriter.clear();

        select({child});
        int mum = 0, dad = 0, mum1 = 0, dad1 = 0;
        EXPECT_EQ(fPedigree.BreakLinks(mum, dad, mum1, dad1), child);
        if (c.donorChild) {
            // The couple comes back in the second pair of answers because it was found through the
            // arrangement. Parents found through the child's own links come back in the first
            // pair, as the lone mother does below.
            EXPECT_EQ((std::vector<int>{mum, dad, mum1, dad1}),
                      (std::vector<int>{-1, -1, woman, man}));
            EXPECT_EQ(sym(woman)->SurrogateOrDonor(), sdNone);
            EXPECT_EQ(fPedigree.famAttributes().locate(sym(woman), sym(man)), nullptr);
        } else {
            EXPECT_EQ((std::vector<int>{mum, dad, mum1, dad1}),
                      (std::vector<int>{woman, -1, -1, -1}));
            // The entry of a lone parent has no father, so it is looked up with a null pointer in
            // his place.
            EXPECT_EQ(fPedigree.famAttributes().locate(sym(woman), nullptr), nullptr);
        }
        const auto removed = fWriter.callsTo(QStringLiteral("removeRelationship"));
        ASSERT_EQ(removed.size(), 1u);
        EXPECT_EQ(removed[0].index, 33);
        EXPECT_EQ(fPedigree.numRelationships(), 0);
    }
}

TEST_F(PedigreeDeleting, BreakingLinksWithNoOneSelectedHandlesNoOne)
{
    person(female);
    int mum = 0, dad = 0, mum1 = 0, dad1 = 0;
    EXPECT_EQ(fPedigree.BreakLinks(mum, dad, mum1, dad1), -1);
    // Nothing is written, so a call with an empty selection has no side effect on the stored
    // family.
    EXPECT_TRUE(fWriter.calls().empty());
}

// ---- toggles ----

TEST_F(PedigreeDeleting, TheLifeStateTogglesOnlyBetweenAliveAndDeceasedWithoutADateOfDeath)
{
    struct Case
    {
        const char *name;
        eIndState from;
        bool withDateOfDeath;
        eIndState to;
    };
    // Only the first two rows change. A date of death holds the individual at deceased, and
    // pregnancy and stillbirth lie outside the toggle altogether.
    const Case cases[] = {
        {"alive", Alive, false, Deceased},
        {"deceased", Deceased, false, Alive},
        {"deceasedWithDate", Deceased, true, Deceased},
        {"pregnancy", Pregnancy, false, Pregnancy},
        {"stillbirth", Stillbirth, false, Stillbirth},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fPedigree.FreeObjects();
        const int i = person(female);
        sym(i)->setIndState(c.from);
        if (c.withDateOfDeath) {
            auto dod = std::make_unique<TRezuzDate>();
            dod->setAsDateTime(QDate(2001, 2, 3));
            sym(i)->setDOD(std::move(dod));
        }
        fWriter.clear();
        select({i});
        fPedigree.toggleLiveState();
        EXPECT_EQ(sym(i)->IndState(), c.to);
        // The state is saved once in every case, including those where it ends up the same as
        // before.
        EXPECT_EQ(savesOf(i), std::vector<setSymInfo>{setSymInfo{siIndState}});
    }
}

TEST_F(PedigreeDeleting, AdoptionAndProbandStatesGoRoundAndProbandRecordsFollow)
{
    const int i = person(female);
    select({i});
    // Four steps make a full round, and the last one is back at not adopted, where the individual
    // began.
    const eAdoptionStatus adoption[] = {
        Into_Family, Out_Of_Family, Possibly_Into_Family, Not_Adopted};
    for (const eAdoptionStatus expected : adoption) {
        fPedigree.toggleAdoptionState();
        EXPECT_EQ(sym(i)->AdoptionStatus(), expected);
    }
    struct Step
    {
        eProbands status;
        int records;
    };
    // Consultand and proband share a single record: the first step adds it, the second changes the
    // status without adding another, and the third takes it away.
    for (const Step step : {Step{consultand, 1}, Step{proband, 1}, Step{noProband, 0}}) {
        fPedigree.toggleProbandState();
        EXPECT_EQ(sym(i)->probandStatus(), step.status);
        EXPECT_EQ(fPedigree.numProbands(), step.records);
    }
    // Seven toggles give seven saves in the order made, each with just the field that was toggled.
    EXPECT_EQ(savesOf(i),
              (std::vector<setSymInfo>{setSymInfo{siAdoptionStatus},
                                       setSymInfo{siAdoptionStatus},
                                       setSymInfo{siAdoptionStatus},
                                       setSymInfo{siAdoptionStatus},
                                       setSymInfo{siProbandStatus},
                                       setSymInfo{siProbandStatus},
                                       setSymInfo{siProbandStatus}}));
}

// ---- the host's individual edit ----

namespace {

/** What the host's routine was handed, and how it answers. */
struct THostCall
{
    int tag = 0;
    int id = 0;
    QByteArray data;
    int length = 0;
    bool terminated = false; // a zero follows the text in the buffer
};

// Stands in for the host: it puts a routine in place for as long as the object lives and records
// what that routine is given. The routine keeps a pointer to this object, so the object must stay
// where it was built and not be copied or moved.
class RecordingHost
{
public:
    explicit RecordingHost(TDBs slot = PedigreeDB, bool answer = true)
    {
        fHost.slot = slot;
        fHost.callback = [this, answer](int tag, int *id, const char *data, int length) {
            THostCall call;
            call.tag = tag;
            call.id = *id;
            call.length = length;
            // Copies exactly the length that was announced, so the record does not depend on the
            // caller's buffer once the routine has returned.
            call.data = QByteArray(data, length);
            // Reads the byte just after the text, so the buffer handed over must be at least one
            // byte longer than the length given.
            call.terminated = data[length] == '\0';
            calls.push_back(call);
            return answer;
        };
    }
    /** The lines of the last call, decoded. */
    QStringList lines() const
    {
        // Needs at least one recorded call, so tests check the number of calls first. Since
        // split() keeps empty parts, blank fields hold their place and an entry can be found by
        // its position.
        return fromWindows1252(calls.back().data).split(QStringLiteral("\r\n"));
    }

    std::vector<THostCall> calls;

private:
    TPedigree::TIndEditHost fHost;
    TScopedInstance<TPedigree::TIndEditHost> fInPlace{fHost};
};

std::unique_ptr<TRezuzDate> dateOf(const QDate &day, TDateCertainties certainty = {})
{
    // With no certainty given the set is empty, which means that nothing about the date is marked
    // as missing or doubtful.
    auto date = std::make_unique<TRezuzDate>();
    date->setAsDateTime(day);
    date->setCertainty(certainty);
    return date;
}

} // namespace

TEST_F(PedigreeDeleting, TheHostReceivesTheIndividualsLinesInWindows1252)
{
    const int i = person(female);
    TSymbol &zoe = *sym(i);
    zoe.setLastName(QStringLiteral("Brontë"));
    zoe.setFirstName(QStringLiteral("Zoë"));
    zoe.setMaidenName(QStringLiteral("Ash"));
    zoe.setPreviousName(QStringLiteral("Birch"));
    zoe.setKnownAs(QStringLiteral("Zo"));
    zoe.setHealthNum(QStringLiteral("943 476 5919"));
    zoe.setIndState(Deceased);
    zoe.setDOB(dateOf(QDate(1950, 7, 4)));
    zoe.setDOD(dateOf(QDate(2010, 12, 25)));
    zoe.setAddressLineOne(QStringLiteral("1 Elm Row"));
    zoe.setAddressLineTwo(QStringLiteral("Fallowfield"));
    zoe.setCity(QStringLiteral("Manchester"));
    zoe.setCounty(QStringLiteral("Lancashire"));
    zoe.setZip(QStringLiteral("M1 1AA"));
    // person() has already stored 101 in the pedigree's slot. The different number in the user's
    // slot shows that the host's chosen slot decides which one it is handed.
    zoe.setDBID(userDB, QStringLiteral("4711"));
    RecordingHost host(userDB, false);
    select({i});

    TSymbol *edited = nullptr;
    EXPECT_FALSE(fPedigree.editIndSymbol(3, edited)) << "the host's answer";
    // The individual is reported even though the host answered no, so the caller can tell who was
    // offered for editing.
    EXPECT_EQ(edited, &zoe);
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].tag, 3);
    EXPECT_EQ(host.calls[0].id, 4711);
    EXPECT_TRUE(host.calls[0].terminated);
    // In Windows-1252 the letter ë is the single byte EB, where UTF-8 would take two. Each name
    // ends with a carriage return and a line feed.
    EXPECT_TRUE(host.calls[0].data.contains("Bront\xEB\r\nZo\xEB\r\n"));
    // The position of an entry is its meaning to the host, so empty fields are listed too. Both
    // dates are split into day, month and year without leading zeros, and the postcode is split at
    // its blank into two entries.
    const QStringList expected = {
        QStringLiteral("Brontë"), QStringLiteral("Zoë"), {}, QStringLiteral("Ash"),
        QStringLiteral("Birch"), QStringLiteral("Zo"), zoe.healthNum(), QStringLiteral("F"),
        QStringLiteral("1"), {}, QStringLiteral("28"), {}, {}, {},
        QStringLiteral("4"), QStringLiteral("7"), QStringLiteral("1950"),
        QStringLiteral("25"), QStringLiteral("12"), QStringLiteral("2010"),
        QStringLiteral("1 Elm Row"), QStringLiteral("Fallowfield"), QStringLiteral("Manchester"),
        QStringLiteral("Lancashire"), QStringLiteral("M1"), QStringLiteral("1AA"), {}};
    EXPECT_EQ(host.lines(), expected);
    // The length counts bytes of the encoded text, without the closing zero.
    EXPECT_EQ(host.calls[0].length, host.calls[0].data.size());
}

TEST_F(PedigreeDeleting, TheHostsLinesForSexDatesAndPostcodes)
{
    struct Case
    {
        const char *name;
        eSexes sex;
        eIndState state;
        bool dateKnown;
        TDateCertainties certainty;
        const char *zip;
        QStringList expected; // sex, alive, day, month, year of birth, postcode parts
    };
    const auto l = [](std::initializer_list<const char *> texts) {
        QStringList list;
        for (const char *text : texts)
            list << QString::fromLatin1(text);
        return list;
    };
    // A missing day or month leaves its entry blank, while a doubtful year is still written. The
    // first postcode part holds four characters and the second five: "AB12345" has no blank and
    // gives "AB12" and nothing more, and "M1 1AAXYZ" gives "M1" and "1AAXY". Unknown and ambiguous
    // sex both become "U".
    const Case cases[] = {
        {"male", male, Alive, true, {}, "SW1A 1AA", l({"M", "0", "9", "3", "1971", "SW1A", "1AA"})},
        {"unknownSex", sexUnknown, Pregnancy, true, {}, "", l({"U", "1", "9", "3", "1971", "", ""})},
        {"ambiguousSex", sexAmbiguous, Alive, true, {}, "", l({"U", "0", "9", "3", "1971", "", ""})},
        {"nullDate", female, Alive, false, {}, "", l({"F", "0", "", "", "", "", ""})},
        {"noDay", female, Alive, true, {dcNoDay}, "", l({"F", "0", "", "3", "1971", "", ""})},
        {"yearOnly",
         female,
         Alive,
         true,
         {dcNoDay, dcNoMonth},
         "",
         l({"F", "0", "", "", "1971", "", ""})},
        {"uncertainYear", female, Alive, true, {dcYear}, "", l({"F", "0", "9", "3", "1971", "", ""})},
        {"noBlank", female, Alive, true, {}, "AB12345", l({"F", "0", "9", "3", "1971", "AB12", ""})},
        {"longInward",
         female,
         Alive,
         true,
         {},
         "M1 1AAXYZ",
         l({"F", "0", "9", "3", "1971", "M1", "1AAXY"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fPedigree.FreeObjects();
        const int i = person(c.sex);
        sym(i)->setIndState(c.state);
        if (c.dateKnown)
            sym(i)->setDOB(dateOf(QDate(1971, 3, 9), c.certainty));
        sym(i)->setZip(QString::fromLatin1(c.zip));
        // The lines can be made straight from an individual, so these cases need neither a host
        // nor a selection.
        const QStringList lines = TPedigree::indEditLines(*sym(i));
        ASSERT_EQ(lines.size(), 27);
        // Picks out the entries for sex, life state, date of birth and postcode by their places
        // among the 27. A field added in front of them would shift every one of these numbers.
        EXPECT_EQ((QStringList{lines[7], lines[8], lines[14], lines[15], lines[16], lines[24],
                               lines[25]}),
                  c.expected);
        EXPECT_EQ((QStringList{lines[17], lines[18], lines[19]}), (QStringList{{}, {}, {}}))
            << "no date of death";
    }
}

TEST_F(PedigreeDeleting, TheHostIsNotCalledWithoutARoutineASelectionOrANumericID)
{
    const int i = person(male);
    TSymbol *edited = nullptr;
    select({i});
    EXPECT_FALSE(fPedigree.editIndSymbol(1, edited)) << "no routine registered";

    // Registered from here on, so the remaining refusals cannot be put down to a missing routine.
    RecordingHost host(ExternalDB);
    fPedigree.clearSelections();
    EXPECT_FALSE(fPedigree.editIndSymbol(1, edited)) << "no one selected";

    // An empty text, one that starts with a letter and one with a decimal point are all refused,
    // because the host is handed a whole number. Each refusal shows one message, so one answer is
    // queued each time.
    for (const char *id : {"", "A12", "12.5"}) {
        SCOPED_TRACE(id);
        scriptedPresenter().reset();
        scriptedPresenter().answerMessage(mrOk);
        sym(i)->setDBID(ExternalDB, QString::fromLatin1(id));
        select({i});
        EXPECT_FALSE(fPedigree.editIndSymbol(1, edited));
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Editing symbol"));
        EXPECT_EQ(scriptedPresenter().messages[0].instruction,
                  QStringLiteral("This symbol is not known to the external database"));
    }
    // Looked at after all the refusals: the checks come before the host is called, and none of
    // them let a call through.
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(PedigreeDeleting, ATextLongerThanTheHostsBufferIsCutToIt)
{
    const int i = person(male);
    sym(i)->setDBID(PedigreeDB, QStringLiteral("7"));
    // The last name is the first line of the text, so a name 100 characters too long fills the
    // buffer by itself and the cut falls inside it.
    sym(i)->setLastName(QString(TPedigree::kIndEditBufferChars + 100, QLatin1Char('x')));
    RecordingHost host;
    select({i});
    TSymbol *edited = nullptr;
    EXPECT_TRUE(fPedigree.editIndSymbol(2, edited));
    ASSERT_EQ(host.calls.size(), 1u);
    // The text is cut to exactly the limit, and the closing zero comes on top of that. The host is
    // still called and its answer of true is passed on.
    EXPECT_EQ(host.calls[0].length, TPedigree::kIndEditBufferChars);
    EXPECT_TRUE(host.calls[0].terminated);
}
