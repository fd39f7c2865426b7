/*
 * Checks TPedigree::appendPedigree, which merges one family into another: who is asked, where the
 * added individuals land, how indices and database ids change, and what a cancel or a failed store
 * leaves behind. The fixture puts a scripted match form and a recording writer in place, so a test
 * fills both families, scripts the form's answer, appends, then reads the base family and the
 * recorded calls. Individuals refer to each other by index, so the number of individuals already
 * in the base is the shift that most expectations rest on.
 */
#include "TRecordingWriter.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uPresenter.h"
#include "model/uAnnotations.h"
#include "model/uGeneticMarkers.h"
#include "model/uHideMatchForms.h"
#include "model/uManifestationStatus.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uProbands.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

/** A match form that gives the scripted pair with its answer. */
class TScriptedMatch final : public IMatchGenerationsForm
{
public:
    int showMatchGenerations(TPedigree &basePedigree,
                             TPedigree &addedPedigree,
                             int &selectedBaseIndex,
                             int &selectedAddedIndex) override
    {
        ++shown;
        shownBase = &basePedigree;
        shownAdded = &addedPedigree;
        // The caller's indices are written only on mrOk, so a cancelled form leaves them as they
        // were passed in.
        if (answer == mrOk) {
            selectedBaseIndex = base;
            selectedAddedIndex = added;
        }
        return answer;
    }
    int answer = mrOk;
    int base = 0;
    int added = 0;
    int shown = 0;
    // Addresses are kept rather than copies, so a test can tell that the base and the added family
    // arrived in the right order.
    TPedigree *shownBase = nullptr;
    TPedigree *shownAdded = nullptr;
};

/** One individual of a family for placing: its grid row and column, visible or not. */
struct TPlace
{
    int row;
    int col;
    bool visible = true;
};

// Adds the places in list order, so in an empty pedigree the position in the list is the index
// that setMumID, the scripted choice and the expectations use. Nobody is linked to anyone here;
// tests set relations afterwards.
void fill(TPedigree &pedigree, const std::vector<TPlace> &places)
{
    for (const TPlace &p : places) {
        TSymbol *sym = pedigree.addSymbol();
        sym->setRow(p.row);
        sym->setCol(p.col);
        sym->setVisible(p.visible);
    }
}

} // namespace

// Both families start empty for each test. The members are constructed in declaration order, so
// the settings exist before fSettingsInPlace takes them, and fMatch and fWriter are there before
// the first individual is added.
class PedigreeAppend : public ::testing::Test
{
protected:
    // The separation is fixed at 12 because the placing cases count on it: with a single base
    // generation at row 10, the next added generations go to 22 and 34.
    PedigreeAppend() { fSettings.setVerticalSeparation(12); }
    ~PedigreeAppend() override
    {
        // The destructor body runs before the members are destroyed, so the individuals are freed
        // while the settings, form and writer still exist.
        fBase.FreeObjects();
        fAdded.FreeObjects();
    }

    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TFreshInstance<TScriptedMatch, IMatchGenerationsForm> fMatch;
    TRecordingWriter fWriter;
    TPedigree fBase;
    TPedigree fAdded;
};

// A cancel must come before any change: the mother index would read 2 instead of 0 if the shift by
// the two base individuals had already been applied.
TEST_F(PedigreeAppend, CancellingTheMatchFormLeavesBothFamiliesAsTheyWere)
{
    fill(fBase, {{10, 5}, {10, 9}});
    fill(fAdded, {{0, 0}, {12, 0}});
    fAdded.getSymbol(1)->setMumID(0);
    fMatch->answer = mrCancel;

    fBase.appendPedigree(fAdded);

    EXPECT_EQ(fMatch->shown, 1);
    EXPECT_EQ(fMatch->shownBase, &fBase);
    EXPECT_EQ(fMatch->shownAdded, &fAdded);
    EXPECT_EQ(fBase.numSymbols(), 2);
    EXPECT_EQ(fAdded.numSymbols(), 2);
    EXPECT_EQ(fAdded.getSymbol(1)->MumID(), 0);
    EXPECT_EQ(fAdded.getSymbol(1)->row(), 12);
    EXPECT_TRUE(fWriter.calls().empty());
}

// Uses TEST instead of the fixture, so no scripted form is put in place and matchGenerationsForm()
// gives its default answer.
TEST(PedigreeAppendWithoutWindow, TheMatchFormAnswersCancelAndNothingIsAppended)
{
    TRecordingWriter writer;
    TPedigree base;
    TPedigree added;
    fill(base, {{10, 5}});
    fill(added, {{0, 0}});
    // Values that are no valid index in these one-person families, so an overwrite by the form
    // would show.
    int baseIndex = 7;
    int addedIndex = 8;
    EXPECT_EQ(matchGenerationsForm().showMatchGenerations(base, added, baseIndex, addedIndex),
              mrCancel);
    EXPECT_EQ(baseIndex, 7);
    EXPECT_EQ(addedIndex, 8);

    base.appendPedigree(added);

    EXPECT_EQ(base.numSymbols(), 1);
    EXPECT_EQ(added.numSymbols(), 1);
    EXPECT_TRUE(writer.calls().empty());
}

// With no one to choose in the base there is no generation to align with, so the added rows and
// columns stay as they are. The deleted individual still occupies index 0, which makes the shift
// 1: mother index 0 becomes 1.
TEST_F(PedigreeAppend, AFamilyWithNobodyToLineUpWithTakesTheAddedWithoutAsking)
{
    // Only someone deleted: nobody to pick, yet the added still come after that index.
    fill(fBase, {{10, 5}});
    fBase.getSymbol(0)->setDeleteSymbol(1);
    fill(fAdded, {{0, 3}, {12, 4}});
    fAdded.getSymbol(1)->setMumID(0);

    fBase.appendPedigree(fAdded);

    EXPECT_EQ(fMatch->shown, 0);
    ASSERT_EQ(fBase.numSymbols(), 3);
    EXPECT_EQ(fBase.getSymbol(2)->MumID(), 1);
    EXPECT_EQ(fBase.getSymbol(1)->row(), 0);
    EXPECT_EQ(fBase.getSymbol(2)->row(), 12);
    EXPECT_EQ(fBase.getSymbol(2)->col(), 4);
    const std::vector<TWriterCall> stored = fWriter.callsTo(QStringLiteral("saveAppendedIndividuals"));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].index, 1) << "stored from the first added individual on";
}

struct PlacingCase
{
    // Also the source of the generated test name, so the names must still differ once everything
    // but letters and digits is removed.
    const char *name;
    std::vector<TPlace> base;
    std::vector<TPlace> added;
    // Index into base of the individual the form picks; addedChosen is the same for added. The two
    // picks are put in one generation, and the other added generations follow from there.
    int baseChosen;
    int addedChosen;
    // In the first case the added individual at row 12 is matched with base row 10, so it gets 10,
    // and the one a generation above gets 10 - 12 = -2. Columns shift by 9 - 0 + 6 = 15, giving 15
    // and 18.
    std::vector<int> rows; // of the added individuals after the merge
    std::vector<int> cols;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages; without it
// the struct would be printed as raw bytes.
void PrintTo(const PlacingCase &c, std::ostream *os)
{
    *os << c.name;
}

// Vertical separation 12. Columns: the base's largest visible column, less the added family's
// smallest, plus 6.
const PlacingCase kPlacingCases[] = {
    {"chosen one generation below: everyone one base generation lower",
     {{10, 5}, {22, 9}},
     {{0, 0}, {12, 3}},
     0,
     1,
     {-2, 10},
     {15, 18}},
    {"negative rows order as numbers",
     {{-20, 0}, {-8, 2}, {4, 4}},
     {{-30, 1}, {-18, 1}},
     1,
     0,
     {-8, 4},
     {10, 10}},
    {"rows 10 and 11 are one generation",
     {{10, 0}, {11, 1}, {30, 2}},
     {{0, 0}, {20, 0}},
     0,
     0,
     {10, 30},
     {8, 8}},
    {"rows 10 and 12 are two generations",
     {{10, 0}, {12, 1}, {30, 2}},
     {{0, 0}, {20, 0}},
     0,
     0,
     {10, 12},
     {8, 8}},
    {"one base generation: the rest below it by the vertical separation",
     {{10, 0}},
     {{0, 0}, {20, 0}, {40, 0}},
     0,
     0,
     {10, 22, 34},
     {6, 6, 6}},
    {"below the base generations at their own spacing",
     {{10, 0}, {30, 0}},
     {{0, 0}, {20, 0}, {40, 0}},
     0,
     0,
     {10, 30, 50},
     {6, 6, 6}},
    {"hidden base individuals neither make generations nor widen the family",
     {{10, 2}, {500, 100, false}},
     {{0, 4}, {20, 4}},
     0,
     0,
     {10, 22},
     {8, 8}},
    {"a base without visible individuals leaves rows and columns",
     {{10, 2, false}},
     {{0, 4}, {20, 5}},
     0,
     0,
     {0, 20},
     {4, 5}},
};

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// ::testing::TestWithParam would bring in a second Test base.
class AppendPlacing : public PedigreeAppend, public ::testing::WithParamInterface<PlacingCase>
{
};

// Rows are matched by generation, not by distance: with base rows 10, 11 and 30, the first two
// count as one generation, so added rows 0 and 20 become 10 and 30. With 10, 12 and 30 the second
// added generation lands on 12 instead.
TEST_P(AppendPlacing, placesTheAddedInTheBaseGenerationsRightOfTheBase)
{
    const PlacingCase &c = GetParam();
    fill(fBase, c.base);
    fill(fAdded, c.added);
    fMatch->base = c.baseChosen;
    fMatch->added = c.addedChosen;

    fBase.appendPedigree(fAdded);

    ASSERT_EQ(fBase.numSymbols(), int(c.base.size() + c.added.size()));
    std::vector<int> rows;
    std::vector<int> cols;
    // The added individuals follow the base ones in their own order, so reading from the old base
    // size on lines up with the expected lists.
    for (int i = int(c.base.size()); i < fBase.numSymbols(); ++i) {
        rows.push_back(fBase.getSymbol(i)->row());
        cols.push_back(fBase.getSymbol(i)->col());
    }
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(cols, c.cols);
}

INSTANTIATE_TEST_SUITE_P(Families,
                         AppendPlacing,
                         ::testing::ValuesIn(kPlacingCases),
                         [](const ::testing::TestParamInfo<PlacingCase> &info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, so spaces, colons and commas are dropped: "rows 10
                             // and 11 are one generation" becomes "rows10and11areonegeneration".
                             // The cast matters because std::isalnum is undefined for negative
                             // char values.
                             std::string name;
                             for (const char *p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

// Fills every kind of reference an added family can carry in this test, then checks three rules:
// indices grow by 3, -1 for "nobody" stays -1, and row ids of the other family are reset so that
// its stored rows are not taken for this family's.
TEST_F(PedigreeAppend, EveryIndexMovesWithTheAddedAndNoIdOfTheOtherFamilyStays)
{
    // Base: three individuals, the last deleted: the added ones start at index 3.
    fill(fBase, {{10, 0}, {10, 4}, {22, 2}});
    fBase.getSymbol(2)->setDeleteSymbol(1);

    // Added: a couple and their twins, the second twin anchored to its mother.
    fill(fAdded, {{0, 0}, {0, 4}, {12, 1}, {12, 3}});
    TSymbol *mum = fAdded.getSymbol(0);
    TSymbol *dad = fAdded.getSymbol(1);
    TSymbol *twin1 = fAdded.getSymbol(2);
    TSymbol *twin2 = fAdded.getSymbol(3);
    mum->setSex(female);
    dad->setSex(male);
    for (TSymbol *twin : {twin1, twin2}) {
        twin->setMumID(0);
        twin->setDadID(1);
        // The pregnancy number is an index too, here that of the first twin, so it has to shift
        // with the rest: 2 becomes 5.
        twin->setPregnancyNum(2);
        twin->setPregnancyType(Identical_Twin);
    }
    twin1->setTwinID(3);
    twin2->setTwinID(2);
    twin2->setAnchorToSymbol(0);
    for (int i = 0; i < fAdded.numSymbols(); ++i) {
        fAdded.getSymbol(i)->setDBID(PedigreeDB, QString::number(501 + i));
        fAdded.getSymbol(i)->setDBID(RezuzDB, QStringLiteral("R") + QString::number(i));
        fAdded.getSymbol(i)->setPedigreeDBID(501 + i);
    }
    int diagnosis = -1;
    bool changed = false;
    twin1->addManifestation(0, 40, 0, 0, 0, diagnosis, changed, 9001);

    auto note = std::make_unique<TAnnotation>();
    note->setAnchorToSymbol(1);
    note->setPedigreeDBID(77);
    // The raw pointer is kept because ownership passes to the pedigree; comparing it later shows
    // that the same object moved over rather than a copy.
    TAnnotation *annotation = fAdded.addAnnotation(std::move(note));
    auto freeNote = std::make_unique<TAnnotation>();
    freeNote->setPedigreeDBID(78);
    TAnnotation *freeAnnotation = fAdded.addAnnotation(std::move(freeNote));

    twin1->setProbandStatus(proband);
    TProband *record = fAdded.addProband(twin1);

    // The couple's risk row and the markers were the other family's.
    mum->RiskInfoRec().setID(41);
    dad->Markers().AddMarker(
        QStringLiteral("D1S1"), QStringLiteral("1"), 2, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 7, true);
    fAdded.noIssueRelationshipList.Add(1, 0, ptNormal);
    // A couple with no partner on either side. It refers to no individual, so it must not reach
    // the base, unlike the couple above, which moves from (1, 0) to (4, 3).
    fAdded.noIssueRelationshipList.Add(-1, -1, ptNormal);

    TFamAttributes *couple = fAdded.famAttributes().locateWithCreate(mum, dad);
    couple->setRelDBID(55);
    couple->setPRSChildID(2);
    // A couple record with one partner missing and no child: its database id must be cleared as
    // well, while its child index of -1 must not turn into 2.
    TFamAttributes *unlinked = fAdded.famAttributes().locateWithCreate(nullptr, dad);
    unlinked->setPRSChildID(-1);
    unlinked->setRelDBID(56);

    fMatch->base = 0;
    fMatch->added = 0;
    fBase.appendPedigree(fAdded);

    // An ASSERT, since the checks below read indices 3 to 6 and would go out of range if the
    // append had not happened.
    ASSERT_EQ(fBase.numSymbols(), 7);
    // The individuals themselves move into the base, so the pointers taken from fAdded above
    // remain usable in the checks below.
    EXPECT_EQ(fBase.getSymbol(3), mum);
    EXPECT_EQ(fBase.getSymbol(6), twin2);
    struct Expected
    {
        int mum, dad, twin, pregnancy, anchor;
    };
    // One row per added individual, in their order. The second twin was mother 0, father 1, twin
    // 2, pregnancy 2, anchor 0, and so becomes 3, 4, 5, 5, 3.
    const Expected expected[] = {
        {-1, -1, -1, -1, -1},
        {-1, -1, -1, -1, -1},
        {3, 4, 6, 5, -1},
        {3, 4, 5, 5, 3},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TSymbol *s = fBase.getSymbol(3 + i);
        EXPECT_EQ(s->MumID(), expected[i].mum);
        EXPECT_EQ(s->DadID(), expected[i].dad);
        EXPECT_EQ(s->TwinID(), expected[i].twin);
        EXPECT_EQ(s->PregnancyNum(), expected[i].pregnancy);
        EXPECT_EQ(s->anchorToSymbol(), expected[i].anchor);
        EXPECT_TRUE(s->getDBID(PedigreeDB).isEmpty());
        EXPECT_EQ(s->PedigreeDBID(), -1);
        EXPECT_EQ(s->getDBID(RezuzDB), QStringLiteral("R") + QString::number(i))
            << "links to other databases are the individual's own";
        EXPECT_EQ(s->PtNo(), QString::number(3 + i));
    }
    EXPECT_EQ(twin1->getManifestation(0)->IndManifestationDBID(), -1);
    EXPECT_EQ(mum->RiskInfoRec().ID(), -2) << "inserted for this family";
    ASSERT_EQ(dad->Markers().numMarkers(), 1);
    EXPECT_FALSE(dad->Markers().getMarker(0)->IsInDB());
    ASSERT_EQ(fBase.noIssueRelationshipList.Count(), 1) << "the couple of nobody stays behind";
    EXPECT_EQ(fBase.noIssueRelationshipList.getRelationship(0)->partner1(), 4);
    EXPECT_EQ(fBase.noIssueRelationshipList.getRelationship(0)->partner2(), 3);
    EXPECT_EQ(fAdded.noIssueRelationshipList.Count(), 0);

    ASSERT_EQ(fBase.numAnnotations(), 2);
    EXPECT_EQ(fBase.getAnnotation(0), annotation);
    EXPECT_EQ(annotation->anchorToSymbol(), 4);
    EXPECT_EQ(annotation->PedigreeDBID(), -1);
    EXPECT_EQ(freeAnnotation->anchorToSymbol(), -1);
    EXPECT_EQ(freeAnnotation->PedigreeDBID(), -1);

    ASSERT_EQ(fBase.numProbands(), 1);
    // Found by the new index 5, the old 2 plus 3, and still the record that addProband returned.
    EXPECT_EQ(fBase.indIsProband(5), record);
    EXPECT_EQ(fBase.probands(0), twin1);

    EXPECT_EQ(fBase.famAttributes().locate(mum, dad), couple);
    EXPECT_EQ(couple->relDBID(), -1);
    EXPECT_EQ(couple->PRSChildID(), 5);
    EXPECT_EQ(unlinked->relDBID(), -1);
    EXPECT_EQ(unlinked->PRSChildID(), -1);

    // The added family ends up empty, so the FreeObjects calls of the fixture do not meet the same
    // individual in both families.
    EXPECT_EQ(fAdded.numSymbols(), 0);
    EXPECT_EQ(fAdded.numAnnotations(), 0);
    EXPECT_EQ(fAdded.numProbands(), 0);
    EXPECT_EQ(fAdded.famAttributes().number(), 0);

    // The added individuals are stored in one go, once all of the family is in place.
    const std::vector<TWriterCall> &calls = fWriter.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].operation, QStringLiteral("saveAppendedIndividuals"));
    EXPECT_EQ(calls[0].pedigree, &fBase);
    EXPECT_EQ(calls[0].index, 3);
}

// Gives both families a couple, a childless relationship, an annotation and a proband, so that
// each list of the base would show something left over from the append.
TEST_F(PedigreeAppend, AStoreThatFailsLeavesTheFamilyAsItWas)
{
    fill(fBase, {{10, 0}, {10, 4}});
    TFamAttributes *baseCouple =
        fBase.famAttributes().locateWithCreate(fBase.getSymbol(0), fBase.getSymbol(1));
    fBase.noIssueRelationshipList.Add(0, 1, ptNormal);
    fBase.addAnnotation(std::make_unique<TAnnotation>());
    fBase.getSymbol(0)->setProbandStatus(proband);
    fBase.addProband(fBase.getSymbol(0));

    fill(fAdded, {{0, 0}, {0, 4}});
    fAdded.famAttributes().locateWithCreate(fAdded.getSymbol(0), fAdded.getSymbol(1));
    fAdded.noIssueRelationshipList.Add(0, 1, ptNormal);
    fAdded.addAnnotation(std::make_unique<TAnnotation>());
    fAdded.getSymbol(1)->setProbandStatus(proband);
    fAdded.addProband(fAdded.getSymbol(1));
    // The added family is numbered in another system, which the base would take, and brought a
    // disease to the key while it was read for appending.
    fAdded.setOtherDBType(VAZERADB);
    fAdded.getSymbol(0)->setDBID(VAZERADB, QStringLiteral("2001"));
    // Must exist before the disease is looked up, or the lookup would store it at once. The count
    // is taken before the lookup as well, so that it leaves the new disease out.
    const TManifestations::THeldBack heldBack(Manifestations());
    const int keyBefore = Manifestations().numManifestations();
    QString disease = QStringLiteral("Brought by the added family");
    Manifestations().findByName(disease, -1, 0, true, -1, QString());
    EXPECT_EQ(fWriter.count(QStringLiteral("savePedigreeManifestation")), 0)
        << "held back, not stored while read";
    // Only the store of the added individuals fails; other writer calls go through, so the failure
    // comes at the end of the merge, when there is something to undo.
    fWriter.failWhen = [](const TWriterCall &call) {
        return call.operation == QLatin1String("saveAppendedIndividuals");
    };

    fBase.appendPedigree(fAdded);

    EXPECT_EQ(fWriter.count(QStringLiteral("saveAppendedIndividuals")), 1);
    // The base never had its own system set here, so PedigreeDB is what it started with, and
    // VAZERADB would mean the added family's had stayed.
    EXPECT_EQ(fBase.OtherDBType(), PedigreeDB);
    EXPECT_EQ(Manifestations().numManifestations(), keyBefore);
    EXPECT_EQ(fBase.numSymbols(), 2);
    ASSERT_EQ(fBase.famAttributes().number(), 1);
    EXPECT_EQ(fBase.famAttributes().getAttributes(0), baseCouple);
    ASSERT_EQ(fBase.noIssueRelationshipList.Count(), 1);
    // Partner 1 is the base's own couple; the added couple would have been shifted by two to 2 and
    // 3.
    EXPECT_EQ(fBase.noIssueRelationshipList.getRelationship(0)->partner2(), 1);
    EXPECT_EQ(fBase.numAnnotations(), 1);
    ASSERT_EQ(fBase.numProbands(), 1);
    EXPECT_EQ(fBase.probands(0), fBase.getSymbol(0));
}
