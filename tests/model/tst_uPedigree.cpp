/*
 * Exercises TPedigree: what it holds when new, what FreeObjects and ClearDBIDs reset, how
 * partnerships are ordered and written, how diagnoses reach a selection, and when editing is
 * barred. The fixture brings process-wide state, such as the disease key, the marker box, the
 * annotation counter and the logged-on user, to a known start, because pedigrees share it. Calls
 * to the database layer are collected by a TRecordingWriter and forms are answered by
 * TFakeModelForms, so tests compare recorded calls. A writer has to exist before the calls it is
 * to record, and is often cleared after the set-up.
 */
#include "TFakeModelForms.h"
#include "TFixtureFamily.h"
#include "TRecordingWriter.h"
#include "TScriptedPresenter.h"
#include "admin/uUserDetails.h"
#include "foundation/uAttributes.h"
#include "model/uGeneticMarkerBox.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uPedigreeBox.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace {

// The permission given here feeds into IsReadOnlyPedigree(): with kReader it is true whatever the
// pedigree's own flags say.
void logOn(bool mayWrite)
{
    TUserRow row;
    row.userID = QStringLiteral("tester");
    if (mayWrite)
        row.permissions.include(TUserDetails::kEditor);
    else
        row.permissions.include(TUserDetails::kReader);
    UserDetails().fillFromLogOn(row);
}

// Every test starts from the shared state of a fresh process: empty key and
// marker box, annotation numbering at 0, no forms, and a user who may write.
class Pedigree : public ::testing::Test
{
protected:
    Pedigree()
    {
        // 7 and 9 differ from each other and from the 0 of a new pedigree, so a test can tell that
        // FreeObjects took the separations from the settings.
        fSettings.setHorizontalSeparation(7);
        fSettings.setVerticalSeparation(9);
        resetManifestationState();
        resetAnnotationCounter();
        logOn(true);
    }
    ~Pedigree() override
    {
        // Logging on with an empty row drops the tester's permission, so a later test does not
        // inherit the right to write.
        UserDetails().fillFromLogOn(TUserRow{});
        resetManifestationState();
        resetAnnotationCounter();
    }

    // The pedigree takes ownership; the returned pointer is valid until the symbol is freed, for
    // example by FreeObjects.
    TSymbol *person(TPedigree &pedigree, eSexes sex)
    {
        auto symbol = std::make_unique<TSymbol>();
        symbol->setSex(sex);
        return pedigree.addSymbol(std::move(symbol));
    }

    // Either partner may be null. A dbID of -1 marks a partnership not stored yet, which
    // addRelationship writes as new; with an ID such as 812 it is treated as stored.
    std::unique_ptr<TRelationship> partnership(TSymbol *mum, TSymbol *dad, int dbID = -1)
    {
        auto relationship = std::make_unique<TRelationship>();
        relationship->setMum(mum);
        relationship->setDad(dad);
        relationship->setPedigreeDBID(dbID);
        return relationship;
    }

    // Members are destroyed in reverse order, after the destructor body. fSettingsInPlace is built
    // from fSettings, so fSettings has to be declared before it.
    TFreshInstance<TGeneticMarkerBox> fMarkerBox;
    TFreshInstance<TCrossingsList> fCrossings;
    TFreshInstance<TNoModelForms, IModelForms> fForms;
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
};

// ---- Lifecycle ----

TEST_F(Pedigree, newPedigreeHasTheInitialValues)
{
    // The shared meaning is set before the pedigree is built, so finding it in
    // symbolMeaningsArray() shows that a new pedigree takes its table from the shared one.
    symbolMeanings()[eCarrier] = QStringLiteral("carrier of the family variant");
    TPedigree pedigree;
    EXPECT_EQ(pedigree.numSymbols(), 0);
    EXPECT_EQ(pedigree.DBPedigreeID(), -1);
    EXPECT_EQ(pedigree.familyConsanguinity(), -1);
    EXPECT_EQ(pedigree.or_PedigreeSize(), -1);
    EXPECT_EQ(pedigree.or_currentSymbol(), -1);
    EXPECT_EQ(pedigree.or_DeletedIndex(), -1);
    EXPECT_EQ(pedigree.OtherDBType(), PedigreeDB);
    EXPECT_EQ(pedigree.HorzSep(), 0);
    EXPECT_TRUE(pedigree.ReviewDate().AllowFutureDates());
    EXPECT_FALSE(pedigree.DateCreated().AllowFutureDates());
    EXPECT_EQ(pedigree.symbolMeaningsArray()[eCarrier],
              QStringLiteral("carrier of the family variant"));
    EXPECT_EQ(pedigree.SelectedMarkerSym(), nullptr);
    EXPECT_EQ(pedigree.StringEditDetail(), nullptr);

    // The three shared boxes, in the drawing order.
    ASSERT_EQ(pedigree.numBoxes(), 3);
    // Addresses are compared because the boxes are shared instances: a copy with equal content
    // would fail.
    EXPECT_EQ(pedigree.getBox(0), &Manifestations());
    EXPECT_EQ(pedigree.getBox(1), &geneticMarkerBox());
    EXPECT_EQ(pedigree.getBox(2), &pedigreeBox());
}

// What FreeObjects puts back and what it leaves for the loader to set: every
// field is given a value other than its initial one first.
struct TFreeCase
{
    const char *field;
    std::function<void(TPedigree &)> set;
    std::function<bool(TPedigree &)> afterFree; // true when the field is as expected
};

TEST_F(Pedigree, freeObjectsResetsSomeFieldsAndKeepsTheOthers)
{
    TPedigree pedigree;
    // The setters pile up on one pedigree, so they must not undo each other; the rows for symbols
    // and for family attributes both add a symbol, for instance, and one FreeObjects has to clear
    // the two.
    const TFreeCase cases[] = {
        // Reset.
        {"symbols",
         [](TPedigree &p) { p.addSymbol(); },
         [](TPedigree &p) { return p.numSymbols() == 0; }},
        {"annotations",
         [](TPedigree &p) { p.addAnnotation(std::make_unique<TAnnotation>()); },
         [](TPedigree &p) { return p.numAnnotations() == 0; }},
        {"family attributes",
         [](TPedigree &p) { p.famAttributes().locateWithCreate(p.addSymbol(), nullptr); },
         [](TPedigree &p) { return p.famAttributes().number() == 0; }},
        {"no-issue list",
         [](TPedigree &p) { p.noIssueRelationshipList.Add(1, 2, ptNormal); },
         [](TPedigree &p) { return p.noIssueRelationshipList.Count() == 0; }},
        {"new individuals",
         [](TPedigree &p) {
             p.newIndList = {3, 4};
             p.numNewInds = 2;
         },
         [](TPedigree &p) { return p.newIndList.empty() && p.numNewInds == 0; }},
        {"name",
         [](TPedigree &p) { p.setName(QStringLiteral("Ash")); },
         [](TPedigree &p) { return p.name().isEmpty(); }},
        {"from database",
         [](TPedigree &p) { p.setFromDatabase(true); },
         [](TPedigree &p) { return !p.fromDatabase(); }},
        {"database id",
         [](TPedigree &p) { p.setDBPedigreeID(42); },
         [](TPedigree &p) { return p.DBPedigreeID() == -1; }},
        {"update flag",
         [](TPedigree &p) { p.setDBUpdated(true); },
         [](TPedigree &p) { return !p.DBUpdated(); }},
        {"positions set on input",
         [](TPedigree &p) { p.setPositionsSetOnInput(true); },
         [](TPedigree &p) { return !p.PositionsSetOnInput(); }},
        {"line selected",
         [](TPedigree &p) { p.setLineSelected(true); },
         [](TPedigree &p) { return !p.lineSelected(); }},
        {"read only",
         [](TPedigree &p) { p.setIsReadOnlyPedigree(true); },
         [](TPedigree &p) { return !p.IsTruelyReadOnly(); }},
        {"temporarily read only",
         [](TPedigree &p) { p.setIsTemporarilyReadOnly(true); },
         [](TPedigree &p) { return !p.IsTemporarilyReadOnly(); }},
        {"partial",
         [](TPedigree &p) { p.setIsPartialPedigree(true); },
         [](TPedigree &p) { return !p.IsPartialPedigree(); }},
        {"was updated",
         [](TPedigree &p) { p.setWasUpdated(true); },
         [](TPedigree &p) { return !p.WasUpdated(); }},
        {"separations from the settings",
         [](TPedigree &p) {
             // 1 and 2 are overwritten with 7 and 9, the separations of the fixture's settings,
             // not with the 0 of a new pedigree.
             p.setHorzSep(1);
             p.setVertSep(2);
         },
         [](TPedigree &p) { return p.HorzSep() == 7 && p.VertSep() == 9; }},
        {"deviation pairs",
         [](TPedigree &p) {
             p.GenerationDeviationPairs().push_back(
                 std::make_unique<TGenerationDeviationPair>(0, 2));
         },
         [](TPedigree &p) { return p.GenerationDeviationPairs().empty(); }},
        {"added individuals",
         [](TPedigree &p) { p.setNumAddedIndividuals(3); },
         [](TPedigree &p) { return p.NumAddedIndividuals() == 0; }},
        {"symbol meanings",
         [](TPedigree &p) { p.symbolMeaningsArray()[eQuery] = QStringLiteral("family's own"); },
         [](TPedigree &p) { return p.symbolMeaningsArray()[eQuery] == symbolMeanings()[eQuery]; }},
        // Kept: the loader sets them.
        {"family number",
         [](TPedigree &p) { p.setPedigreeNumber(QStringLiteral("FX-9")); },
         [](TPedigree &p) { return p.PedigreeNumber() == QStringLiteral("FX-9"); }},
        {"comment",
         [](TPedigree &p) { p.setComment(QStringLiteral("see letter")); },
         [](TPedigree &p) { return p.Comment() == QStringLiteral("see letter"); }},
        {"group", [](TPedigree &p) { p.setGroup(4); }, [](TPedigree &p) { return p.Group() == 4; }},
        {"reviewer",
         [](TPedigree &p) { p.setReviewBy(QStringLiteral("Dr Oak")); },
         [](TPedigree &p) { return p.ReviewBy() == QStringLiteral("Dr Oak"); }},
        {"review date",
         [](TPedigree &p) { p.ReviewDate().setAsDateTime(QDate(2030, 1, 2)); },
         [](TPedigree &p) { return p.ReviewDate().toQDate() == QDate(2030, 1, 2); }},
        {"deletion number",
         [](TPedigree &p) { p.setNextDeletionNum(5); },
         [](TPedigree &p) { return p.nextDeletionNum() == 5; }},
        {"reports",
         [](TPedigree &p) { p.Reports().append(QStringLiteral("risk")); },
         [](TPedigree &p) { return p.Reports().size() == 1; }},
        {"plastic",
         [](TPedigree &p) { p.setIsPlasticPedigree(true); },
         [](TPedigree &p) { return p.IsPlasticPedigree(); }},
        {"batch",
         [](TPedigree &p) { p.setIsPartOfBatch(true); },
         [](TPedigree &p) { return p.IsPartOfBatch(); }},
    };
    // FreeObjects runs once, after the last setter and before the first check, so the fields are
    // reset while the others are filled as well.
    for (const TFreeCase &c : cases)
        c.set(pedigree);
    pedigree.FreeObjects();
    for (const TFreeCase &c : cases)
        EXPECT_TRUE(c.afterFree(pedigree)) << c.field;
}

TEST_F(Pedigree, freeObjectsEmptiesASelectionOfFreedSymbols)
{
    TPedigree pedigree;
    pedigree.addSymbol();
    pedigree.addSymbol();
    // False starts a new selection and true adds to the present one, so both symbols are selected
    // when they are freed.
    pedigree.selectSymbol(0, false);
    pedigree.selectSymbol(1, true);
    // The selection refers to symbols the pedigree owns. Left in place it would point to freed
    // objects, and firstSelectedSymbol() would return one.
    pedigree.FreeObjects();
    EXPECT_EQ(pedigree.numSelectedObjects(), 0);
    EXPECT_EQ(pedigree.firstSelectedSymbol(), nullptr);
}

TEST_F(Pedigree, emptyingOnePedigreeClearsTheBoxesEveryPedigreeShares)
{
    TPedigree shown;
    TPedigree appended;
    QString disease = QStringLiteral("Bowel cancer");
    // The true argument adds the disease when the key does not hold it; later look-ups pass false
    // to leave the key as it is.
    Manifestations().findByName(disease, -1, 0, true, 7, QString());
    geneticMarkerBox().setAnchorToSymbol(3);
    ASSERT_EQ(Manifestations().numManifestations(), 1);

    // This pedigree was empty itself, yet the key and the marker anchor go back to their start for
    // the shown one as well. Freeing a second pedigree while another is on display therefore costs
    // the latter the content of these boxes.
    appended.FreeObjects();

    EXPECT_EQ(Manifestations().numManifestations(), 0);
    EXPECT_EQ(geneticMarkerBox().anchorToSymbol(), -1);
    EXPECT_EQ(shown.getBox(0), appended.getBox(0));
}

TEST_F(Pedigree, annotationNumberingRestartsForEachFamily)
{
    TPedigree pedigree;
    pedigree.addAnnotation(std::make_unique<TAnnotation>());
    pedigree.addAnnotation(std::make_unique<TAnnotation>());
    TAnnotation *third = pedigree.addAnnotation(std::make_unique<TAnnotation>());
    EXPECT_EQ(third->name(), QStringLiteral("\"Annotation 3\""));

    // This frees the three annotations, so third must not be used after it; the counter goes back
    // to 0 and the next annotation is number 1.
    pedigree.FreeObjects();
    TAnnotation *first = pedigree.addAnnotation(std::make_unique<TAnnotation>());
    EXPECT_EQ(first->name(), QStringLiteral("\"Annotation 1\""));
    // The quotation marks are part of the name: 12 characters of text and 2 marks make 14.
    EXPECT_EQ(first->name().size(), 14);
}

TEST_F(Pedigree, clearDBIDsMakesTheFamilyLookNeverStored)
{
    TPedigree pedigree;
    const TFixtureFamily f = buildFixtureFamily(pedigree);
    pedigree.setDBPedigreeID(12);
    // The IDs start at 300 so that none of these entries holds -1 before the call.
    for (int i = 0; i < pedigree.numRelationships(); ++i)
        pedigree.getRelationship(i)->setPedigreeDBID(300 + i);
    for (int i = 0; i < pedigree.famAttributes().number(); ++i)
        pedigree.famAttributes().getAttributes(i)->setRelDBID(300 + i);
    Manifestations().getManifestation(f.breastCancer)->setDBID(55);

    pedigree.ClearDBIDs(false);

    EXPECT_EQ(pedigree.DBPedigreeID(), -1);
    // The settings keep their own copy of the current ID, which has to follow.
    EXPECT_EQ(fSettings.currentDBPedigreeID(), -1);
    // A symbol's ID is text per database type, so a cleared one is empty where the others are -1.
    for (int i = 0; i < pedigree.numSymbols(); ++i)
        EXPECT_TRUE(pedigree.getSymbol(i)->getDBID(PedigreeDB).isEmpty()) << i;
    for (int i = 0; i < pedigree.numRelationships(); ++i)
        EXPECT_EQ(pedigree.getRelationship(i)->PedigreeDBID(), -1) << i;
    for (int i = 0; i < pedigree.famAttributes().number(); ++i)
        EXPECT_EQ(pedigree.famAttributes().getAttributes(i)->relDBID(), -1) << i;
    EXPECT_EQ(Manifestations().getManifestation(f.breastCancer)->DBID(), -1);
}

TEST_F(Pedigree, clearDBIDsDropsTheProbandRecordsOnlyWhenAsked)
{
    TRecordingWriter writer;
    TPedigree pedigree;
    const TFixtureFamily f = buildFixtureFamily(pedigree);
    pedigree.addProband(pedigree.getSymbol(f.mary));
    // Building the family and adding the proband may record calls; the count at the end has to
    // cover ClearDBIDs alone.
    writer.clear();

    pedigree.ClearDBIDs(false);
    EXPECT_EQ(pedigree.numProbands(), 1);

    // The argument asks for the proband records to go too. The status of Mary falls back to
    // noProband with her record, and this is done in memory: no saveIndividual follows.
    pedigree.ClearDBIDs(true);
    EXPECT_EQ(pedigree.numProbands(), 0);
    EXPECT_EQ(pedigree.getSymbol(f.mary)->probandStatus(), noProband);
    EXPECT_EQ(writer.count(QStringLiteral("saveIndividual")), 0);
}

TEST_F(Pedigree, prepareForCopyMarksRiskRecordsAndMarkersForInsertion)
{
    TPedigree pedigree;
    TSymbol *symbol = pedigree.addSymbol();
    symbol->RiskInfoRec().setID(8);
    symbol->Markers().AddMarker(QStringLiteral("D17S250"),
                                QStringLiteral("17"),
                                1,
                                0,
                                0,
                                2,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                4,
                                true);

    pedigree.PrepareForCopy();

    EXPECT_EQ(symbol->RiskInfoRec().ID(), -2);
    EXPECT_FALSE(symbol->Markers().getMarker(0)->IsInDB());
}

TEST_F(Pedigree, addSymbolNumbersTheSymbolByItsIndex)
{
    TPedigree pedigree;
    // Seven symbols take the indexes 0 to 6, so the next one has index 7 and number 7.
    for (int i = 0; i < 7; ++i)
        pedigree.addSymbol();
    // Created after the seven, the writer sees the eighth call alone: addSymbol changes memory and
    // writes nothing.
    TRecordingWriter writer;
    TSymbol *added = pedigree.addSymbol();
    EXPECT_EQ(added->PtNo(), QStringLiteral("7"));
    EXPECT_EQ(pedigree.getSymbol(7), added);
    EXPECT_TRUE(writer.calls().empty());
}

// A family read from the database carries its stored numbers; a newcomer comes after the
// highest, the last one's, so that the family reads back in the same order.
TEST_F(Pedigree, addSymbolNumbersANewcomerAfterTheFamilysNumbers)
{
    struct Case
    {
        const char *name;
        std::vector<const char *> numbers;
        const char *next;
    };
    // The next number is the larger of the count and the last number plus 1. With 1, 2, 3, 10, 11,
    // 12, 20 that is 21 against a count of 7; with 0, 0, 1 it is 3, because the last number gives
    // 2 and the count is 3.
    const Case cases[] = {
        {"an empty family", {}, "0"},
        {"numbers 0 ... n-1", {"0", "1", "2"}, "3"},
        {"a start at 1", {"1", "2", "3"}, "4"},
        {"gaps above the count", {"1", "2", "3", "10", "11", "12", "20"}, "21"},
        {"numbers below the count", {"0", "0", "1"}, "3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TPedigree pedigree;
        for (const char *number : c.numbers)
            pedigree.addSymbol()->setPtNo(QString::fromLatin1(number));
        EXPECT_EQ(pedigree.addSymbol()->PtNo(), QString::fromLatin1(c.next));
    }
}

// ---- Partnerships ----

struct TSwapCase
{
    const char *name;
    int mumSex; // -1: no symbol
    int dadSex;
    bool swapped;
};

// A woman goes to Mum and a man to Dad unless both partners are of one sex: two women or two
// men keep the order their children name them in.
TEST_F(Pedigree, addRelationshipPutsTheWomanInMumUnlessBothAreOfOneSex)
{
    // A swap follows from a man given as Mum or a woman given as Dad, unless both have that sex.
    // One partner is enough: a man alone as Mum moves to Dad and leaves Mum null.
    const TSwapCase cases[] = {
        {"woman and man", female, male, false},
        {"man and woman", male, female, true},
        {"man and unknown", male, sexUnknown, true},
        {"unknown and woman", sexUnknown, female, true},
        {"two men", male, male, false},
        {"two women", female, female, false},
        {"two unknown", sexUnknown, sexUnknown, false},
        {"man alone as mum", male, -1, true},
        {"woman alone as dad", -1, female, true},
        {"woman alone as mum", female, -1, false},
    };
    for (const TSwapCase &c : cases) {
        TPedigree pedigree;
        // The sexes are kept as int so that -1 can mean no symbol; the cast to eSexes happens
        // after that test.
        TSymbol *first = c.mumSex < 0 ? nullptr : person(pedigree, eSexes(c.mumSex));
        TSymbol *second = c.dadSex < 0 ? nullptr : person(pedigree, eSexes(c.dadSex));
        TRelationship *added = pedigree.addRelationship(partnership(first, second));
        ASSERT_NE(added, nullptr) << c.name;
        EXPECT_EQ(added->Mum(), c.swapped ? second : first) << c.name;
        EXPECT_EQ(added->Dad(), c.swapped ? first : second) << c.name;
    }
}

TEST_F(Pedigree, addRelationshipWritesANewPartnershipAsNewWithItsAttributes)
{
    TRecordingWriter writer;
    TPedigree pedigree;
    TSymbol *woman = person(pedigree, female);
    TSymbol *man = person(pedigree, male);
    auto fresh = partnership(woman, man);
    fresh->setConsanguineous(true);
    fresh->setIsInformal(true);
    fresh->setNoissue(true);
    fresh->setPartnershipType(ptSeparated);
    fresh->setName(QStringLiteral("Ash-Birch"));
    fresh->setComments(QStringLiteral("met 1980"));
    fresh->setNoIssueReason(QStringLiteral("infertility"));
    // The line type is copied into the attributes entry, while the descent move of 400 and the
    // colour 255 are given to show that they are not.
    fresh->setLineType(rlAbove);
    fresh->setDescentMove(400);
    fresh->setLineColour(255);

    TRelationship *added = pedigree.addRelationship(std::move(fresh));

    ASSERT_EQ(writer.count(QStringLiteral("saveRelationship")), 1);
    const TWriterCall call = writer.calls().front();
    // An empty field set stands for a new record; a stored partnership comes with the fields to
    // update instead.
    EXPECT_TRUE(call.relFields.isEmpty());
    EXPECT_EQ(call.relationship, added);
    const TFamAttributes *entry = pedigree.famAttributes().locate(woman, man);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->consanguineous());
    EXPECT_TRUE(entry->informal());
    EXPECT_TRUE(entry->noissue());
    EXPECT_EQ(entry->famType(), ptSeparated);
    EXPECT_EQ(entry->name(), QStringLiteral("Ash-Birch"));
    EXPECT_EQ(entry->Comments(), QStringLiteral("met 1980"));
    EXPECT_EQ(entry->NoIssueReason(), QStringLiteral("infertility"));
    EXPECT_EQ(entry->lineType(), rlAbove);
    // What the partnership carries besides is not copied: a new entry starts unmoved.
    EXPECT_EQ(entry->descentMoved(), 0);
    EXPECT_EQ(entry->sibLineMoved(), 0);
    EXPECT_EQ(entry->relDBID(), -1);
    EXPECT_EQ(entry->PRSChildID(), -1);
    EXPECT_EQ(entry->LineColour(), 0);
    EXPECT_FALSE(entry->PossibleRelationship());
}

TEST_F(Pedigree, addRelationshipWritesAStoredPartnershipWithItsTypeOnly)
{
    TRecordingWriter writer;
    TPedigree pedigree;
    TSymbol *woman = person(pedigree, female);
    TSymbol *man = person(pedigree, male);
    pedigree.addRelationship(partnership(woman, man, 812));

    ASSERT_EQ(writer.count(QStringLiteral("saveRelationship")), 1);
    // With the ID 812 the partnership counts as stored: the write names riRelType alone and no
    // attributes entry is made, but the partnership itself is still added to the pedigree.
    EXPECT_EQ(writer.calls().front().relFields, setRelInfo{riRelType});
    EXPECT_EQ(pedigree.famAttributes().number(), 0);
    EXPECT_EQ(pedigree.numRelationships(), 1);
}

TEST_F(Pedigree, addRelationshipRefusesAKnownCoupleAndOneWithoutPartners)
{
    TRecordingWriter writer;
    TPedigree pedigree;
    TSymbol *woman = person(pedigree, female);
    TSymbol *man = person(pedigree, male);
    ASSERT_NE(pedigree.addRelationship(partnership(woman, man)), nullptr);
    writer.clear();

    // The same couple given the other way round: the sex swap makes it the same
    // order. Two women keep their order; given again in it, they are refused as well.
    EXPECT_EQ(pedigree.addRelationship(partnership(man, woman)), nullptr);
    // One partner may be missing, but not both.
    EXPECT_EQ(pedigree.addRelationship(partnership(nullptr, nullptr)), nullptr);
    TSymbol *otherWoman = person(pedigree, female);
    TSymbol *thirdWoman = person(pedigree, female);
    ASSERT_NE(pedigree.addRelationship(partnership(otherWoman, thirdWoman)), nullptr);
    // The accepted pair of women has been written, so that call is dropped before the refusal is
    // checked.
    writer.clear();
    EXPECT_EQ(pedigree.addRelationship(partnership(otherWoman, thirdWoman)), nullptr);

    EXPECT_TRUE(writer.calls().empty());
    // Man and woman, and the two women: the three refused calls left the count at 2.
    EXPECT_EQ(pedigree.numRelationships(), 2);
}

// ---- Diagnoses of the selection ----

class PedigreeDiagnoses : public Pedigree
{
protected:
    // Selecting Gwen and then adding Mary puts Mary at the head as primary, so Mary comes first in
    // the recorded calls. The calls made while building the family are cleared.
    PedigreeDiagnoses()
    {
        f = buildFixtureFamily(pedigree);
        pedigree.selectSymbol(f.gwen, false);
        pedigree.selectSymbol(f.mary, true);
        writer.clear();
    }

    TSymbol *gwen() { return pedigree.getSymbol(f.gwen); }
    TSymbol *mary() { return pedigree.getSymbol(f.mary); }

    // The writer is declared before the pedigree, so it is there while the pedigree is built and
    // until after it is destroyed.
    TRecordingWriter writer;
    TPedigree pedigree;
    TFixtureFamily f;
};

TEST_F(PedigreeDiagnoses, minusOneClearsEveryDiagnosisAndTheAffectedMark)
{
    int index = -1;
    bool changed = false;
    // Mary has one diagnosis from the fixture family and gets breast cancer as a second, so her
    // list has to be emptied and not just shortened by one.
    mary()->addManifestation(f.breastCancer, 0, 0, 0, 0, index, changed, -1);
    ASSERT_EQ(mary()->numManifestations(), 2);

    // The first argument selects the mode: -1 removes the diagnoses, -2 goes by the name, and an
    // ID such as 907 goes by that ID. The last one asks for the details form.
    pedigree.addManifestation(-1, QString(), false);

    for (TSymbol *symbol : {gwen(), mary()}) {
        EXPECT_EQ(symbol->numManifestations(), 0);
        EXPECT_FALSE(symbol->SymbolSet().contains(stAffected));
    }
    // Two deletions for Mary and one for Gwen.
    EXPECT_EQ(writer.count(QStringLiteral("deleteIndManifestation")), 3);
    const auto saved = writer.callsTo(QStringLiteral("saveIndividual"));
    ASSERT_EQ(saved.size(), 2u);
    // Selection order: the primary (Mary, picked last) first.
    EXPECT_EQ(saved[0].symbol, mary());
    EXPECT_EQ(saved[0].index, f.mary);
    EXPECT_EQ(saved[0].symFields, setSymInfo{siSymSet});
    EXPECT_EQ(saved[1].symbol, gwen());
}

TEST_F(PedigreeDiagnoses, byNameAddsTheDiseaseToTheKeyAndToEachIndividual)
{
    // Positions in the key start at 0, so the count before the call is the position a new entry
    // gets.
    const int before = Manifestations().numManifestations();
    pedigree.addManifestation(-2, QStringLiteral("Melanoma"), false);

    QString melanoma = QStringLiteral("Melanoma");
    const int position = Manifestations().findByName(melanoma, -1, 0, false, -1, QString());
    ASSERT_EQ(position, before);
    // hasManifestation() takes a position in the key and answers an index in the individual's own
    // list, where 0 or more means present. The two numbers are not interchangeable; the writer
    // gets the latter.
    EXPECT_GE(gwen()->hasManifestation(position), 0);
    EXPECT_GE(mary()->hasManifestation(position), 0);
    const auto saved = writer.callsTo(QStringLiteral("saveIndividualManifestation"));
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].index, mary()->hasManifestation(position));
}

TEST_F(PedigreeDiagnoses, byIdFindsOrAddsTheDiseaseUnderTheNameGiven)
{
    pedigree.addManifestation(907, QStringLiteral("Glioma"), false);
    // A new disease goes to the end of the key, so the last position is the one just added.
    const TManifestation *glioma =
        Manifestations().getManifestation(Manifestations().numManifestations() - 1);
    ASSERT_NE(glioma, nullptr);
    EXPECT_EQ(glioma->DBID(), 907);
    EXPECT_EQ(glioma->description(), QStringLiteral("Glioma"));
    const int diagnosis = mary()->hasManifestation(Manifestations().numManifestations() - 1);
    ASSERT_GE(diagnosis, 0);
    EXPECT_EQ(mary()->getManifestation(diagnosis)->ManifestationTableDBID(), 907);
}

TEST_F(PedigreeDiagnoses, aFailureForOneIndividualLeavesTheOthersDone)
{
    TSymbol *failing = mary();
    // Mary is primary and handled first, so her failure comes before Gwen's turn and would stop it
    // if addManifestation gave up at the first failure.
    writer.failWhen = [failing](const TWriterCall &call) {
        return call.operation == QStringLiteral("saveIndividualManifestation")
               && call.symbol == failing;
    };
    pedigree.addManifestation(-2, QStringLiteral("Melanoma"), false);
    // The failed call is recorded too, which makes two.
    EXPECT_EQ(writer.count(QStringLiteral("saveIndividualManifestation")), 2);
    QString melanoma = QStringLiteral("Melanoma");
    const int position = Manifestations().findByName(melanoma, -1, 0, false, -1, QString());
    EXPECT_GE(gwen()->hasManifestation(position), 0);
}

TEST_F(PedigreeDiagnoses, detailsFormAsksPerIndividualAndCancelAddsNothing)
{
    TFakeModelForms forms;
    // The answers are used in the order the forms appear, which is the selection order.
    forms.answers = {mrCancel, mrOk}; // Mary cancels, Gwen accepts
    forms.fillDiagnosis = [](TManifestationStatuses &statuses) { statuses.setAgeDiagnosed(1, 61); };
    const int marysBefore = mary()->numManifestations();

    pedigree.addManifestation(-2, QStringLiteral("Melanoma"), true);

    ASSERT_EQ(forms.shown.size(), 2u);
    EXPECT_EQ(forms.shown[0].form, QStringLiteral("diagnosis"));
    EXPECT_EQ(forms.shown[0].manifestationName, QStringLiteral("Melanoma"));
    EXPECT_EQ(mary()->numManifestations(), marysBefore);
    QString melanoma = QStringLiteral("Melanoma");
    const int position = Manifestations().findByName(melanoma, -1, 0, false, -1, QString());
    const int diagnosis = gwen()->hasManifestation(position);
    ASSERT_GE(diagnosis, 0);
    EXPECT_EQ(gwen()->getManifestation(diagnosis)->ManifestationStatus().getAgeDiagnosed(1), 61);
    // Cancel must prevent the write as well as the diagnosis, so Gwen's is the one save.
    const auto saved = writer.callsTo(QStringLiteral("saveIndividualManifestation"));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].symbol, gwen());
}

struct TNumCase
{
    int given;
    int stored;
};

TEST_F(Pedigree, addNumToSymbolSetsTheFirstSelectedAndWritesIt)
{
    // A symbol stands for at least one individual, so 0 is stored as 1; -1 is kept as given.
    const TNumCase cases[] = {{0, 1}, {1, 1}, {4, 4}, {-1, -1}};
    for (const TNumCase &c : cases) {
        TRecordingWriter writer;
        TPedigree pedigree;
        pedigree.addSymbol();
        TSymbol *chosen = pedigree.addSymbol();
        pedigree.selectSymbol(1, false);
        pedigree.addNumToSymbol(c.given);
        EXPECT_EQ(chosen->numIndsRepresented(), c.stored) << c.given;
        ASSERT_EQ(writer.count(QStringLiteral("saveIndDetail")), 1) << c.given;
        EXPECT_EQ(writer.calls().front().symFields, setSymInfo{siNumInd});
    }
}

TEST_F(Pedigree, addNumToSymbolWithoutSelectionDoesNothing)
{
    TRecordingWriter writer;
    TPedigree pedigree;
    pedigree.addSymbol();
    pedigree.addNumToSymbol(3);
    EXPECT_EQ(pedigree.getSymbol(0)->numIndsRepresented(), 1);
    EXPECT_TRUE(writer.calls().empty());
}

// ---- Accessors that reach further ----

TEST_F(Pedigree, settersPassTheIdsToTheSettingsAndTheFlagToTheForm)
{
    TPedigree pedigree;
    // Setting the family's identity has effects outside the pedigree: number and ID go to the
    // settings in place and the database flag to the forms object. Code that sets them on a second
    // pedigree changes these for the first one too.
    pedigree.setPedigreeNumber(QStringLiteral("FX-3"));
    pedigree.setDBPedigreeID(31);
    pedigree.setFromDatabase(true);
    EXPECT_EQ(fSettings.currentPedigree(), QStringLiteral("FX-3"));
    EXPECT_EQ(fSettings.currentDBPedigreeID(), 31);
    EXPECT_TRUE(modelForms().isFromDatabase());
}

TEST_F(Pedigree, dateSettersTakeTheDateOver)
{
    TPedigree pedigree;
    auto date = std::make_unique<TRezuzDate>();
    date->setAsDateTime(QDate(2020, 3, 4));
    const TRezuzDate *given = date.get();
    pedigree.setUpdatedDate(std::move(date));
    // The same address means the date object is taken over, not copied.
    EXPECT_EQ(&pedigree.UpdatedDate(), given);
    // Null is accepted and gives a null date; the accessor can still be called and answers
    // isNull().
    pedigree.setUpdatedDate(nullptr);
    EXPECT_TRUE(pedigree.UpdatedDate().isNull());
}

struct TReadOnlyCase
{
    const char *name;
    std::function<void(TPedigree &)> set;
};

TEST_F(Pedigree, anyReadOnlyStateMakesThePedigreeReadOnly)
{
    // Each flag is set alone on a fresh pedigree, so it has to be enough by itself.
    const TReadOnlyCase cases[] = {
        {"opened read only", [](TPedigree &p) { p.setIsReadOnlyPedigree(true); }},
        {"temporarily", [](TPedigree &p) { p.setIsTemporarilyReadOnly(true); }},
        {"partial", [](TPedigree &p) { p.setIsPartialPedigree(true); }},
        {"plastic", [](TPedigree &p) { p.setIsPlasticPedigree(true); }},
    };
    for (const TReadOnlyCase &c : cases) {
        TPedigree pedigree;
        EXPECT_FALSE(pedigree.IsReadOnlyPedigree()) << c.name;
        c.set(pedigree);
        EXPECT_TRUE(pedigree.IsReadOnlyPedigree()) << c.name;
    }
}

TEST_F(Pedigree, aUserWhoMayOnlyReadSeesEveryPedigreeReadOnly)
{
    logOn(false);
    TPedigree pedigree;
    EXPECT_TRUE(pedigree.IsReadOnlyPedigree());
    // Clearing the pedigree's flag does not lift the user's restriction; IsTruelyReadOnly()
    // reports the flag and leaves the user out.
    pedigree.setIsReadOnlyPedigree(false);
    EXPECT_TRUE(pedigree.IsReadOnlyPedigree());
    EXPECT_FALSE(pedigree.IsTruelyReadOnly());
}

TEST_F(Pedigree, cannotAddRelativesWarnsOnlyForAPartialPedigree)
{
    TPedigree pedigree;
    EXPECT_FALSE(pedigree.CannotAddRelatives());
    EXPECT_TRUE(scriptedPresenter().messages.empty());

    pedigree.setIsPartialPedigree(true);
    // The answer has to be queued before the call, which shows the message and needs a reply.
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_TRUE(pedigree.CannotAddRelatives());
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const TMessageRequest &message = scriptedPresenter().messages.front();
    EXPECT_EQ(message.title, QStringLiteral("Adding symbols to pedigree"));
    EXPECT_EQ(message.instruction, QStringLiteral("Symbols cannot be added to a partial pedigree"));
    EXPECT_EQ(message.content, QStringLiteral("Things get really messy otherwise"));
    EXPECT_EQ(message.commonButtons, TCommonButtons(cbOK));
    EXPECT_EQ(message.icon, int(tiWarning));
}

// ---- Selection ----

TEST_F(Pedigree, selectingAddsThePickedSymbolAtTheHeadAsPrimary)
{
    TPedigree pedigree;
    TSymbol *a = pedigree.addSymbol();
    TSymbol *b = pedigree.addSymbol();
    TSymbol *c = pedigree.addSymbol();
    pedigree.selectSymbol(0, false);
    pedigree.selectSymbol(2, true);
    // Selected in the order 0, 2, 1, the list reads 1, 2, 0, since a new pick goes to the head.
    pedigree.selectSymbol(1, true);

    ASSERT_EQ(pedigree.numSelectedObjects(), 3);
    EXPECT_EQ(pedigree.getSelection(0), b);
    EXPECT_EQ(b->isSelected(), ssPrimary);
    EXPECT_EQ(a->isSelected(), ssSecondary);
    EXPECT_EQ(c->isSelected(), ssSecondary);
    EXPECT_EQ(pedigree.getSelection(3), nullptr);
    EXPECT_EQ(pedigree.getSelection(-1), nullptr);

    // The walk: the primary first, then the others in selection order.
    EXPECT_EQ(pedigree.firstSelectedSymbol(), b);
    // nextSelectedSymbol() takes no argument: the pedigree keeps the place in the walk, so a walk
    // starts with firstSelectedSymbol() and must not be mixed with a second one.
    EXPECT_EQ(pedigree.nextSelectedSymbol(), c);
    EXPECT_EQ(pedigree.nextSelectedSymbol(), a);
    EXPECT_EQ(pedigree.nextSelectedSymbol(), nullptr);
    EXPECT_EQ(pedigree.selectedSymbol(), 1);

    // Without add the selection starts again.
    pedigree.selectSymbol(0, false);
    EXPECT_EQ(pedigree.numSelectedObjects(), 1);
    EXPECT_EQ(b->isSelected(), notSelected);
}

TEST_F(Pedigree, aHiddenOrUnknownSymbolIsNotSelectedButThePrimaryRuleRuns)
{
    TPedigree pedigree;
    TSymbol *a = pedigree.addSymbol();
    TSymbol *hidden = pedigree.addSymbol();
    hidden->setVisible(false);
    pedigree.selectSymbol(0, false);
    // Demoted by hand, so that a later ssPrimary can come just from the rule run inside
    // selectSymbol.
    a->setIsSelected(ssSecondary);

    pedigree.selectSymbol(1, true);
    // Index 9 does not exist. Although add is false, the present selection is kept: the count
    // stays 1.
    pedigree.selectSymbol(9, false);

    EXPECT_EQ(pedigree.numSelectedObjects(), 1);
    EXPECT_EQ(hidden->isSelected(), notSelected);
    EXPECT_EQ(a->isSelected(), ssPrimary); // the one selected symbol is primary again
}

TEST_F(Pedigree, symbolCountsAndWalksSkipOtherSelectedObjects)
{
    TPedigree pedigree;
    TSymbol *a = pedigree.addSymbol();
    pedigree.selectSymbol(0, false);
    // Setting the symbol that is selected already must not enter it a second time.
    pedigree.setSelectedSymbol(0);
    EXPECT_EQ(pedigree.numSymbolsSelected(), 1);
    EXPECT_FALSE(pedigree.manifestationsSelected());
    EXPECT_EQ(pedigree.firstSelectedSymbol(), a);
    EXPECT_EQ(pedigree.nextSelectedSymbol(), nullptr);
}

TEST_F(Pedigree, withoutPrimarySeveralSelectedSymbolsAllBecomePrimary)
{
    TPedigree pedigree;
    TSymbol *a = pedigree.addSymbol();
    TSymbol *b = pedigree.addSymbol();
    pedigree.selectSymbol(0, false);
    pedigree.selectSymbol(1, true);
    // Adding b had made a secondary, so now neither is primary; putPrimaryFirst() then makes both
    // primary instead of choosing one.
    b->setIsSelected(ssSecondary);
    pedigree.putPrimaryFirst();
    EXPECT_EQ(a->isSelected(), ssPrimary);
    EXPECT_EQ(b->isSelected(), ssPrimary);

    a->setIsSelected(ssSecondary);
    pedigree.putPrimaryFirst(); // b, primary, moves to the head
    EXPECT_EQ(pedigree.getSelection(0), b);
}

TEST_F(Pedigree, noPrimaryMeansNoFirstSelectedSymbol)
{
    TPedigree pedigree;
    EXPECT_EQ(pedigree.firstSelectedSymbol(), nullptr);
    EXPECT_EQ(pedigree.selectedSymbol(), -1);
    EXPECT_EQ(pedigree.numSymbolsSelected(), 0);
}

// ---- The individual's details form ----

TEST_F(Pedigree, editSymbolDetailsShowsTheFormAndRereadsShownMarkersWhenWritable)
{
    TRecordingWriter writer;
    TFakeModelForms forms;
    // Rereading needs markers shown and a writable form; this is the first condition, the false
    // passed to EditSymbolDetails the second.
    fSettings.setShowGeneticMarkers(true);
    // Called when the markers of an individual are read, this puts in the one the database holds.
    writer.indMarkers = [](TSymbol &symbol) {
        symbol.Markers().AddMarker(QStringLiteral("D13S260"),
                                   QStringLiteral("13"),
                                   1,
                                   0,
                                   0,
                                   2,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   2,
                                   true);
    };
    TSymbol symbol;
    symbol.setPedigreeDBID(61);
    // This marker is in memory and not in the answer of the writer, so it has to be gone
    // afterwards; a reread that merely added would leave two.
    symbol.Markers().AddMarker(
        QStringLiteral("stale"), QStringLiteral("1"), 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, true);

    symbol.EditSymbolDetails(3, false);

    ASSERT_EQ(forms.shown.size(), 1u);
    EXPECT_EQ(forms.shown[0].form, QStringLiteral("individual"));
    EXPECT_EQ(forms.shown[0].page, 3);
    EXPECT_EQ(forms.shown[0].symbol, &symbol);
    ASSERT_EQ(symbol.Markers().numMarkers(), 1);
    EXPECT_EQ(symbol.Markers().getMarker(0)->Name(), QStringLiteral("D13S260"));
    const auto opened = writer.callsTo(QStringLiteral("OpenIndMarkers"));
    ASSERT_EQ(opened.size(), 1u);
    // 61 is the symbol's pedigree database ID, the key by which its markers are read. What was
    // opened is closed again once.
    EXPECT_EQ(opened[0].index, 61);
    EXPECT_EQ(writer.count(QStringLiteral("CloseIndMarkers")), 1);
}

TEST_F(Pedigree, editSymbolDetailsLeavesMarkersWhenReadOnlyOrHidden)
{
    TRecordingWriter writer;
    TFakeModelForms forms;
    TSymbol symbol;
    symbol.Markers().AddMarker(
        QStringLiteral("kept"), QStringLiteral("1"), 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, true);

    fSettings.setShowGeneticMarkers(true);
    // A double click opens page 0, here read only with markers shown; the next call is writable
    // with markers hidden. Either condition missing is enough to keep the markers and to leave the
    // writer uncalled.
    EXPECT_TRUE(symbol.performDblClick(true));
    fSettings.setShowGeneticMarkers(false);
    symbol.EditSymbolDetails(0, false);

    EXPECT_EQ(forms.shown.size(), 2u);
    EXPECT_EQ(forms.shown[0].page, 0);
    EXPECT_TRUE(forms.shown[0].readOnly);
    EXPECT_EQ(symbol.Markers().numMarkers(), 1);
    EXPECT_TRUE(writer.calls().empty());
}

} // namespace
