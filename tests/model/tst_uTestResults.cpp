/*
 * These tests pin down how the record types of the model behave when they are created, copied and
 * indexed. The copy tests share two helpers: one fills a record with values away from the
 * defaults, the other compares two records getter by getter, and Assign runs in between. A
 * property added to the record has to go into both helpers, or the copy tests pass without looking
 * at it. The remaining tests build small records directly and check defaults, index limits and the
 * separation of sibling fields.
 */
#include "model/uTestResults.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Every property away from its default, each to a value no other property has
// where the type allows it, so a property copied from the wrong field or not at
// all shows.
void fillEveryProperty(TRiskInfoRec &r)
{
    r.setID(77);
    r.setBoadiceaTest(btMutation);
    r.setBoadiceaTestResult(trBRCA2Positive);
    // The marker properties share one type with few values, so neighbouring ones alternate between
    // positive and negative. A copy that takes the value of the marker next to it then shows.
    r.setER(mvPositive);
    r.setPR(mvNegative);
    r.setHER2(mvPositive);
    r.setCK14(mvNegative);
    r.setCK56(mvPositive);
    r.setIDCGrade(bg3);
    r.setOophorectomy(true);
    r.setOophorectomyAge(45);
    r.setMLH1(mvNegative);
    r.setMSH2(mvPositive);
    r.setMSH6(mvNegative);
    r.setCDKN2A(mvPositive);
    r.setMSI(mvNegative);
    r.setCRClocation(clDistal);
    r.setExtraColonic(true);
    r.setMenarcheAge(12);
    r.setMenopauseStatus(2);
    r.setMenopauseAge(51);
    r.setHyperplasia(3);
    r.setAtypical(true);
    r.setLCIS(true);
    r.setHRTUse(4);
    r.setHRTLength(6);
    r.setHRTType(7);
    r.setHRTAgo(8);
    r.setHeight(1.68f);
    r.setWeight(61.5f);
}

// The checks are EXPECT, not ASSERT, so one run reports all properties that differ. Height and
// weight are compared exactly, which holds because a copied float is not recalculated.
void expectSameProperties(const TRiskInfoRec &a, const TRiskInfoRec &b)
{
    EXPECT_EQ(a.ID(), b.ID());
    EXPECT_EQ(a.BoadiceaTest(), b.BoadiceaTest());
    EXPECT_EQ(a.BoadiceaTestResult(), b.BoadiceaTestResult());
    EXPECT_EQ(a.ER(), b.ER());
    EXPECT_EQ(a.PR(), b.PR());
    EXPECT_EQ(a.HER2(), b.HER2());
    EXPECT_EQ(a.CK14(), b.CK14());
    EXPECT_EQ(a.CK56(), b.CK56());
    EXPECT_EQ(a.IDCGrade(), b.IDCGrade());
    EXPECT_EQ(a.Oophorectomy(), b.Oophorectomy());
    EXPECT_EQ(a.OophorectomyAge(), b.OophorectomyAge());
    EXPECT_EQ(a.MLH1(), b.MLH1());
    EXPECT_EQ(a.MSH2(), b.MSH2());
    EXPECT_EQ(a.MSH6(), b.MSH6());
    EXPECT_EQ(a.CDKN2A(), b.CDKN2A());
    EXPECT_EQ(a.MSI(), b.MSI());
    EXPECT_EQ(a.CRClocation(), b.CRClocation());
    EXPECT_EQ(a.ExtraColonic(), b.ExtraColonic());
    EXPECT_EQ(a.MenarcheAge(), b.MenarcheAge());
    EXPECT_EQ(a.MenopauseStatus(), b.MenopauseStatus());
    EXPECT_EQ(a.MenopauseAge(), b.MenopauseAge());
    EXPECT_EQ(a.Hyperplasia(), b.Hyperplasia());
    EXPECT_EQ(a.Atypical(), b.Atypical());
    EXPECT_EQ(a.LCIS(), b.LCIS());
    EXPECT_EQ(a.HRTUse(), b.HRTUse());
    EXPECT_EQ(a.HRTLength(), b.HRTLength());
    EXPECT_EQ(a.HRTType(), b.HRTType());
    EXPECT_EQ(a.HRTAgo(), b.HRTAgo());
    EXPECT_EQ(a.Height(), b.Height());
    EXPECT_EQ(a.Weight(), b.Weight());
}

// Gives its own class name, so the refusal message can be checked for naming the source's real
// class.
class TOtherPersistent : public TPersistent
{
public:
    QString ClassName() const override { return QStringLiteral("TOtherPersistent"); }
};

} // namespace

TEST(RiskInfoRec, newRecordIsNotStoredAndHoldsNoFindings)
{
    const TRiskInfoRec r;
    EXPECT_EQ(r.ID(), -1);
    EXPECT_EQ(r.BoadiceaTest(), btNone);
    EXPECT_EQ(r.ER(), mvNotDone);
    EXPECT_EQ(r.CRClocation(), clUnknown);
}

TEST(RiskInfoRec, assignFromAnotherRecordCopiesEveryPropertyWithTheId)
{
    TRiskInfoRec source;
    fillEveryProperty(source);
    TRiskInfoRec copy;
    copy.Assign(source);
    expectSameProperties(copy, source);

    // a second assignment overwrites everything again, back to the defaults
    const TRiskInfoRec blank;
    // A copy that skipped default values would pass the first half and fail here: the ID, for
    // example, must go from 77 back to -1.
    copy.Assign(blank);
    expectSameProperties(copy, blank);
}

TEST(RiskInfoRec, assignFromAnyOtherSourceIsRefusedAndChangesNothing)
{
    TRiskInfoRec target;
    fillEveryProperty(target);
    // The snapshot is itself made with Assign, so this test relies on copying between records
    // working.
    TRiskInfoRec before;
    before.Assign(target);

    const TOtherPersistent other;
    try {
        target.Assign(other);
        // Reached only if Assign did not throw. FAIL records the failure and leaves the test at
        // once.
        FAIL() << "assignment accepted";
    } catch (const EConvertError &e) {
        EXPECT_STREQ(e.what(), "Cannot assign a TOtherPersistent to a TRiskInfoRec.");
    }
    // A bare base object must be refused as well. The comparison after it covers both refused
    // calls.
    const TPersistent plain;
    EXPECT_THROW(target.Assign(plain), EConvertError);
    expectSameProperties(target, before);
}

TEST(RiskInfoRec, assignThroughTheBaseReferenceReachesTheRecordsOwnCopy)
{
    TRiskInfoRec source;
    fillEveryProperty(source);
    TRiskInfoRec copy;
    // The static type is now the base, so the call gets to the record's own copy only if that is a
    // virtual override. An overload taking just a TRiskInfoRec would satisfy the direct calls but
    // not this one.
    TPersistent &asBase = copy;
    asBase.Assign(source);
    expectSameProperties(copy, source);
}

TEST(AffectedRec, entriesAreNumberedOneToThree)
{
    TAffectedRec rec;
    // Entries 1 and 3 are set and 2 is left alone, so an index shifted by one would show in the
    // middle entry.
    rec.age[1] = 50;
    rec.age[3] = 70;
    rec.ageEstimated[2] = true;
    EXPECT_EQ(rec.age[1], 50);
    EXPECT_EQ(rec.age[2], 0);
    EXPECT_EQ(rec.age[3], 70);
    EXPECT_FALSE(rec.ageEstimated[1]);
    EXPECT_TRUE(rec.ageEstimated[2]);
    EXPECT_FALSE(rec.ageEstimated[3]);
}

TEST(AffectedRec, entryOutsideOneToThreeThrowsInsteadOfTouchingAnotherField)
{
    TAffectedRec rec;
    // A marker value in another field: an unchecked index that wrote past the entries could change
    // it.
    rec.currentAge = 33;
    EXPECT_THROW(rec.age[0] = 1, std::out_of_range);
    EXPECT_THROW(rec.age[4] = 1, std::out_of_range);
    EXPECT_THROW((void)rec.ageEstimated[0], std::out_of_range);
    // Indexing through a const reference must check its range too, as it may go through a separate
    // const overload.
    const TAffectedRec &constRec = rec;
    EXPECT_THROW((void)constRec.age[4], std::out_of_range);
    EXPECT_EQ(rec.currentAge, 33);
    EXPECT_EQ(rec.age[1], 0);
    EXPECT_EQ(rec.age[3], 0);
}

TEST(Samples, materialsStartNotStoredAndAreKeptApart)
{
    TSamples samples;
    EXPECT_FALSE(samples.sampleIsRequired);
    // Only one material is changed. The others must keep their defaults, which they would not if
    // the materials shared state.
    samples.DNA.isStored = true;
    samples.DNA.location = QStringLiteral("Freezer 2");
    EXPECT_FALSE(samples.Blood.isStored);
    EXPECT_FALSE(samples.Cells.isStored);
    EXPECT_TRUE(samples.Blood.location.isEmpty());
}
