#include "../TRelativesAddedSequences.h"
#include "../TWindowFixture.h"
#include "TMariaDbFixtureDatabase.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDBWriter.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uBaseClasses.h"
#include "window/uStructureUtils.h"
#include "window/uUndoManager.h"

#include <QObject>

#include <memory>
#include <optional>

// The sequences that add relatives on the family "10" of the loopback server's fixture
// database, read and stored through the window's pedigree source.

namespace {

class RelativesAddedMariaDb : public ::testing::TestWithParam<TRelativesSequence>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fServer.load()) << "the MariaDB fixture did not run";
        ASSERT_TRUE(makeFixtureDatabase(fServer, QStringLiteral("lineacor_relatives_added")));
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
        ASSERT_NO_FATAL_FAILURE(open());
    }
    void TearDown() override
    {
        if (fWindow)
            fWindow->PedigreeObject().FreeObjects();
        fWindow.reset();
        fWriterInPlace.reset();
        fWriter.reset();
        fSources.clear();
        fModule.reset();
        fInstallation.reset();
    }
    /** The family "10" read into the window, as opening it does. */
    void open()
    {
        QString number = QStringLiteral("10");
        bool boxSet = false;
        ASSERT_EQ(fWindow->PedigreeObject().loadPedigree(
                      QString(), -1, 601, number, QString(), fSources, 0, boxSet),
                  0);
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
};

TEST_P(RelativesAddedMariaDb, TheWindowHoldsWhatIsStoredAndUndoTakesItAllBack)
{
    runRelativesSequence(*fWindow, GetParam(), [this] {
        fWindow->PedigreeObject().FreeObjects();
        undoManager()->startAgain();
        open();
    });
}

INSTANTIATE_TEST_SUITE_P(Sequences,
                         RelativesAddedMariaDb,
                         ::testing::ValuesIn(kRelativesSequences),
                         relativesSequenceName);

} // namespace
