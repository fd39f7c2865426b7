/*
 * Runs the shared step sequences against a window whose family is stored on the server. The
 * fixture supplies what checkStepSequence works through: the open form, a fresh reading of the
 * stored family, and a way to take the individuals' table away and bring it back.
 */
#include "../TRefusedStepSequences.h"
#include "TWindowOnServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

// The sequences in which a step is refused, and a last child's deletion, on the pedigree window
// opened on the stored family "10" of the loopback server.

namespace {

class StepSequencesMariaDb : public ::testing::TestWithParam<TStepSequence>,
                             public TWindowOnStoredFamily,
                             public TWindowOnServer
{
public:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startOnServer(QStringLiteral("lineacor_step_sequences")));
        ASSERT_NO_FATAL_FAILURE(openFamilyTen());
    }
    void TearDown() override
    {
        endOnServer();
        fReadBack.FreeObjects();
    }

    TPedigreeForm &form() override { return *fWindow; }
    QStringList reopened() override
    {
        // One object serves each reading, so the family loaded before is freed first.
        fReadBack.FreeObjects();
        QString number = QStringLiteral("10");
        bool boxSet = false;
        // EXPECT_EQ is needed here, as a fatal assertion cannot be used in a function that returns
        // a value.
        EXPECT_EQ(
            fReadBack.loadPedigree(QString(), -1, 601, number, QString(), fSources, 0, boxSet), 0);
        return familyOf(fReadBack);
    }
    ::testing::AssertionResult individualsRenamed(bool away) override
    {
        // With away true, Individuals becomes IndividualsAway, so statements naming Individuals
        // fail while its rows are kept; false reverses the rename.
        const QString table = fServer.database + QStringLiteral(".Individuals");
        const QString elsewhere = fServer.database + QStringLiteral(".IndividualsAway");
        return onMariaDbServer(fServer,
                               QStringLiteral("RENAME TABLE ")
                                   + (away ? table + QStringLiteral(" TO ") + elsewhere
                                           : elsewhere + QStringLiteral(" TO ") + table));
    }

    // Kept apart from the window's own pedigree, so a reading shows what is stored and not what
    // the window holds.
    TPedigreeObject fReadBack;
};

TEST_P(StepSequencesMariaDb, TheWindowHoldsWhatIsStoredAndUndoTakesItAllBack)
{
    checkStepSequence(*this, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Sequences,
                         StepSequencesMariaDb,
                         ::testing::ValuesIn(kStepSequences),
                         [](const ::testing::TestParamInfo<TStepSequence> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
