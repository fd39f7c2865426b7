#include "../TRefusedStepSequences.h"
#include "../TWindowFixture.h"
#include "TMariaDbFixtureDatabase.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDBWriter.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uBaseClasses.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uPedigreeObject.h"
#include "window/uStructureUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

// The sequences in which a step is refused, and a last child's deletion, on the pedigree window
// opened on the stored family "10" of the loopback server.

namespace {

class StepSequencesMariaDb : public ::testing::TestWithParam<TStepSequence>,
                             public TWindowOnStoredFamily
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(fServer.load()) << "the MariaDB fixture did not run";
        ASSERT_TRUE(makeFixtureDatabase(fServer, QStringLiteral("lineacor_step_sequences")));
        fInstallation.emplace(fServer);
        ASSERT_TRUE(fInstallation->ready());
        ASSERT_TRUE(fLibrary.isValid());
        fModule = std::make_unique<TPedigreeDataModule>();
        ASSERT_TRUE(fModule->openNamedConnection(fModule->PedigreeDBConnection,
                                                 QStringLiteral("PedigreeDB")));
        auto source = std::make_unique<TPedigreeDBSource>(&fOwner, fModule.get());
        ASSERT_TRUE(source->checkPedigreeConnection(false));
        fWriter = std::make_unique<TPedigreeDBWriter>(*source);
        fWriterInPlace.emplace(*fWriter);
        fSources.push_back(std::move(source));
        fWindow = std::make_unique<TPedigreeForm>(nullptr, false);
        QString info = QStringLiteral("10");
        bool boxSet = false;
        ASSERT_EQ(fWindow->PedigreeObject().loadPedigree(
                      QString(), -1, 601, info, QString(), fSources, 0, boxSet),
                  0);
    }
    void TearDown() override
    {
        if (fWindow)
            fWindow->PedigreeObject().FreeObjects();
        fWindow.reset();
        fReadBack.FreeObjects();
        fWriterInPlace.reset();
        fWriter.reset();
        fSources.clear();
        fModule.reset();
        fInstallation.reset();
    }

    TPedigreeForm &form() override { return *fWindow; }
    QStringList reopened() override
    {
        fReadBack.FreeObjects();
        QString number = QStringLiteral("10");
        bool boxSet = false;
        EXPECT_EQ(
            fReadBack.loadPedigree(QString(), -1, 601, number, QString(), fSources, 0, boxSet), 0);
        return familyOf(fReadBack);
    }
    ::testing::AssertionResult individualsRenamed(bool away) override
    {
        const QString table = fServer.database + QStringLiteral(".Individuals");
        const QString elsewhere = fServer.database + QStringLiteral(".IndividualsAway");
        return onMariaDbServer(fServer,
                               QStringLiteral("RENAME TABLE ")
                                   + (away ? table + QStringLiteral(" TO ") + elsewhere
                                           : elsewhere + QStringLiteral(" TO ") + table));
    }

    TMariaDbServer fServer;
    std::optional<TMariaDbInstallation> fInstallation;
    TTemporaryLibrary fLibrary;
    TNoPrinter fNoPrinter;
    TFreshInstance<TIndRelsList> fRels;
    QObject fOwner;
    std::unique_ptr<TPedigreeDataModule> fModule;
    std::unique_ptr<TPedigreeDBWriter> fWriter;
    std::optional<TScopedInstance<IPedigreeWriter>> fWriterInPlace;
    TPedigreeObject::TSourceList fSources;
    std::unique_ptr<TPedigreeForm> fWindow;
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
