#include "../TRelativesAddedSequences.h"
#include "TWindowOnServer.h"
#include "window/uUndoManager.h"

#include <QObject>

#include <memory>
#include <optional>

// The sequences that add relatives on the family "10" of the loopback server's fixture
// database, read and stored through the window's pedigree source.

namespace {

class RelativesAddedMariaDb : public ::testing::TestWithParam<TRelativesSequence>,
                              public TWindowOnServer
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startOnServer(QStringLiteral("lineacor_relatives_added")));
        ASSERT_NO_FATAL_FAILURE(openFamilyTen());
    }
    void TearDown() override { endOnServer(); }
};

TEST_P(RelativesAddedMariaDb, TheWindowHoldsWhatIsStoredAndUndoTakesItAllBack)
{
    runRelativesSequence(*fWindow, GetParam(), fModule->PedigreeDBConnection.database(), [this] {
        fWindow->PedigreeObject().FreeObjects();
        undoManager()->startAgain();
        openFamilyTen();
    });
}

INSTANTIATE_TEST_SUITE_P(Sequences,
                         RelativesAddedMariaDb,
                         ::testing::ValuesIn(kRelativesSequences),
                         relativesSequenceName);

} // namespace
