#include "TRecordedResultsOnMariaDb.h"

#include <gtest/gtest.h>

namespace {

// On the server the test names are compared without case by the statement itself, as on the
// embedded database, and the family's id and the names go in as bound values.
class PreparationTestResultsMariaDb : public RecordedResultsOnMariaDb
{
};

TEST_F(PreparationTestResultsMariaDb, recordedResultsReachTheRowsWhateverTheCaseOfTheNames)
{
    expectPreparationTestResultsRead();
}

} // namespace
