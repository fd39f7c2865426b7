#include "../TCheckPointRoutes.h"
#include "TMariaDbConnection.h"
#include "TMariaDbFixtureDatabase.h"
#include "TMariaDbServer.h"

// Every route by which the window writes its family, inside a check-point on a database of the
// loopback server that the library opens through its connections file: each joins the
// check-point, which Clear takes back whole and Post keeps whole.

namespace {

class CheckPointRoutesMariaDb : public ::testing::TestWithParam<checkpointroutes::TRoute>,
                                public checkpointroutes::TRoutesWindow
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fServer.load()) << "the MariaDB fixture did not run";
        ASSERT_NO_FATAL_FAILURE(prepareInstallation());
        ASSERT_TRUE(makeFixtureDatabase(fServer, QStringLiteral("lineacor_checkpoint_routes")));
        ASSERT_TRUE(writeMariaDbConnectionsFile(connectionsFile(), fServer, true));
        ASSERT_NO_FATAL_FAILURE(openLibrary(false));
    }
    void TearDown() override { closeLibrary(); }

    TMariaDbServer fServer;
};

TEST_P(CheckPointRoutesMariaDb, JoinsTheCheckPointThatClearTakesBackAndPostKeeps)
{
    checkpointroutes::expectRouteJoinsTheCheckPoint(*this, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Routes,
                         CheckPointRoutesMariaDb,
                         ::testing::ValuesIn(checkpointroutes::kRoutes),
                         checkpointroutes::routeName);

} // namespace
