// The texts the import's match forms store, on the loopback MariaDB server, whose columns refuse
// a text longer than they keep: stored as the embedded database stores them.
#include "TMariaDbFixtureDatabase.h"
#include "TMatchTexts.h"
#include "database/uPedigreeDB.h"
#include "model/uManifestations.h"

#include <QObject>

#include <gtest/gtest.h>

#include <optional>

namespace {

/** The pedigree database of a fresh installation on the server, its module and its source. */
class MatchFormsMariaDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fServer.load()) << "the MariaDB fixture did not run";
        ASSERT_TRUE(makeFixtureDatabase(fServer, QStringLiteral("lineacor_match_texts")));
        fInstallation.emplace(fServer);
        ASSERT_TRUE(fInstallation->ready());
        fModule.emplace();
        ASSERT_TRUE(fModule->openNamedConnection(fModule->PedigreeDBConnection,
                                                 QStringLiteral("PedigreeDB")));
        fSource.emplace(&fOwner, &*fModule);
        fSourceInPlace.emplace(*fSource);
        Manifestations().setDiseaseTable(&fModule->PedigreeDiseaseTable);
    }
    void TearDown() override
    {
        Manifestations().setDiseaseTable(nullptr);
        scriptedPresenter().reset();
    }

    TMariaDbServer fServer;
    std::optional<TMariaDbInstallation> fInstallation;
    std::optional<TPedigreeDataModule> fModule;
    QObject fOwner;
    std::optional<TPedigreeDBSource> fSource;
    std::optional<TScopedInstance<TPedigreeDBSource>> fSourceInPlace;
};

} // namespace

TEST_F(MatchFormsMariaDb, matchTextsOverTheirColumnsAreCutAndFoundAgain)
{
    matchtexts::expectMatchTextsCutAndFoundAgain(*fModule, *fSource);
}

TEST_F(MatchFormsMariaDb, aMatchThatFailsMidwayLeavesEveryTable)
{
    matchtexts::expectFailedMatchesLeaveEveryTable(*fModule);
}
