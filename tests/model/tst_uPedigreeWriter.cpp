/*
 * The model reaches its database through pedigreeWriter() and its lookup tables through
 * modelLookups(), and these tests pin down what both give with and without a fake in place. A fake
 * puts itself in place when constructed and gives way to the former one when destroyed, so its
 * scope decides who answers. With none in place, calls are harmless and return empty values or -1.
 */
#include "TFakeLookups.h"
#include "TRecordingWriter.h"
#include "model/uModelLookups.h"
#include "model/uPedigreeWriter.h"

#include <gtest/gtest.h>

TEST(PedigreeWriter, withoutDatabaseWritesNothingAndKnowsNothing)
{
    // Holds only if no earlier test left a writer in place.
    ASSERT_FALSE(hasPedigreeWriter());
    QStringList out;
    EXPECT_EQ(pedigreeWriter().savePedigreeManifestation(0, &out), -1);
    EXPECT_FALSE(pedigreeWriter().testInDB(QStringLiteral("BRCA1")));
    pedigreeWriter().saveIndTest(1, {}, 0, 0, {}, 1, {}, false, -1, -1, &out);
    // Neither of the two save calls above may add to the list when there is no database.
    EXPECT_TRUE(out.isEmpty());
}

TEST(PedigreeWriter, recordingFakeIsInstalledWhileItLivesAndRestoresTheFormer)
{
    {
        TRecordingWriter outer;
        {
            TRecordingWriter inner;
            // Compared by address, since both writers are of the same type.
            EXPECT_EQ(&pedigreeWriter(), &inner);
        }
        EXPECT_EQ(&pedigreeWriter(), &outer);
    }
    EXPECT_FALSE(hasPedigreeWriter());
}

TEST(PedigreeWriter, recordingFakeKeepsCallsInOrderAndAnswersFromItsData)
{
    TRecordingWriter writer;
    writer.knownTests = {QStringLiteral("BRCA1")};
    writer.nextManifestationID = 40;
    QStringList out;
    EXPECT_TRUE(pedigreeWriter().testInDB(QStringLiteral("BRCA1")));
    // The known names are matched with regard to case.
    EXPECT_FALSE(pedigreeWriter().testInDB(QStringLiteral("brca1")));
    // Ids are handed out from nextManifestationID upwards, one per save: 40, then 41.
    EXPECT_EQ(pedigreeWriter().savePedigreeManifestation(3, &out), 40);
    // A null list is accepted, and the call is recorded as made without one.
    EXPECT_EQ(pedigreeWriter().savePedigreeManifestation(4, nullptr), 41);
    ASSERT_EQ(writer.calls().size(), 4u);
    // Calls 0 and 1 are the two testInDB questions, so the saves are at 2 and 3.
    EXPECT_EQ(writer.calls()[2].index, 3);
    EXPECT_TRUE(writer.calls()[2].withOutList);
    EXPECT_FALSE(writer.calls()[3].withOutList);
    // One entry only: the save given the list adds its name, and testInDB adds nothing.
    EXPECT_EQ(out, QStringList{QStringLiteral("savePedigreeManifestation")});
    EXPECT_EQ(writer.count(QStringLiteral("testInDB")), 2);
}

TEST(PedigreeWriter, recordingFakeThrowsAfterRecordingWhenToldTo)
{
    TRecordingWriter writer;
    writer.failWhen = [](const TWriterCall &call) { return call.testName == QStringLiteral("X"); };
    EXPECT_THROW(pedigreeWriter().saveIndTest(
                     2, QStringLiteral("X"), 0, 0, {}, 0, {}, false, -1, -1, nullptr),
                 std::runtime_error);
    // The call is counted although it threw, so tests can still see which write failed.
    EXPECT_EQ(writer.count(QStringLiteral("saveIndTest")), 1);
}

TEST(ModelLookups, emptyWithoutDataModuleAndFakeAnswersWhileItLives)
{
    EXPECT_TRUE(modelLookups().TestKinds().isEmpty());
    EXPECT_EQ(modelLookups().symbolAnalysisTag(mNormal), -1);
    {
        TFakeLookups lookups;
        lookups.ethnicities[3] = QStringLiteral("Ashkenazi");
        lookups.analysisTags[mNormal] = 304;
        EXPECT_EQ(modelLookups().EthnicityFromID(3), QStringLiteral("Ashkenazi"));
        EXPECT_EQ(modelLookups().EthnicityFromID(4), QString());
        EXPECT_EQ(modelLookups().symbolAnalysisTag(mNormal), 304);
        // A kind without an entry gives -1, the same answer as having no lookups at all.
        EXPECT_EQ(modelLookups().symbolAnalysisTag(qUR), -1);
    }
    // Id 3 was known inside the block, so an empty answer shows that the fake has gone.
    EXPECT_EQ(modelLookups().EthnicityFromID(3), QString());
}
