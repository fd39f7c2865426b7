#include "TRecordedResultsOnMariaDb.h"
#include "foundation/uKinship.h"
#include "risk/uNiceGuidelines.h"

#include <gtest/gtest.h>

namespace {

// The referral guidance's mutation statement on the server: its joins, lower() and the bound
// family id run there as on the embedded database.
class NiceGuidelinesMariaDb : public RecordedResultsOnMariaDb
{
};

TEST_F(NiceGuidelinesMariaDb, aPositiveResultOfABloodRelativeIsFoundOnTheServer)
{
    // Pedigree 7: the father (0) has "BRCA1" positive, the mother (1) "brca2" positive.
    TPedigree family;
    buildPreparationFamily(family, {{male}, {female}, {female, 1, 0}, {male, 1, 0}});
    family.setDBPedigreeID(7);
    TKinshipCalculator kinship(family);
    EXPECT_TRUE(relativeHasMutation(connection(), family, 2, kinship));

    // Pedigree 8: the one positive result is of individual 1, who married in.
    TPedigree other;
    buildPreparationFamily(other, {{male}, {female}});
    other.setDBPedigreeID(8);
    TKinshipCalculator otherKinship(other);
    EXPECT_FALSE(relativeHasMutation(connection(), other, 0, otherKinship));
    EXPECT_TRUE(scriptedPresenter().messages.empty()); // no database error was reported
}

} // namespace
