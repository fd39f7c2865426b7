/*
 * Runs each sequence of added relatives on the window's family, with a callback that reads the
 * same family back from the database.
 */
#include "TEditingInDatabase.h"
#include "TRelativesAddedSequences.h"
#include "window/uUndoManager.h"

// The sequences that add relatives on the family "10" of the SQLite fixture database.

namespace {

class RelativesAddedReopened : public FormEditingInDatabase,
                               public ::testing::WithParamInterface<TRelativesSequence>
{
};

TEST_P(RelativesAddedReopened, TheWindowHoldsWhatIsStoredAndUndoTakesItAllBack)
{
    runRelativesSequence(*fWindow, GetParam(), pedigreeDB(), [this] {
        // The old symbols are freed and the history is begun again before loading, so that nothing
        // from before the reading remains in the window.
        window().FreeObjects();
        undoManager()->startAgain();
        QString number = QStringLiteral("10");
        bool boxSet = false;
        ASSERT_EQ(window().loadPedigree(QString(), -1, 601, number, QString(), fSources, 0, boxSet),
                  0);
    });
}

INSTANTIATE_TEST_SUITE_P(Sequences,
                         RelativesAddedReopened,
                         ::testing::ValuesIn(kRelativesSequences),
                         relativesSequenceName);

} // namespace
