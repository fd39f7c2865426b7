#include "../TCheckPointRoutes.h"
#include "TWindowOnServer.h"

#include <QTemporaryDir>

// Every route by which the window writes its family, inside a check-point on a database of the
// loopback server: each joins the check-point, which Clear takes back whole and Post keeps whole.

namespace {

class CheckPointRoutesMariaDb : public ::testing::TestWithParam<checkpointroutes::TRoute>,
                                public TWindowOnServer,
                                public checkpointroutes::TRoutesWindow
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fFiles.isValid());
        ASSERT_NO_FATAL_FAILURE(startModuleOnServer(QStringLiteral("lineacor_checkpoint_routes")));
        ASSERT_NO_FATAL_FAILURE(openWindow(*fModule, fFiles.path()));
    }
    void TearDown() override
    {
        closeWindow();
        endOnServer();
    }

    QTemporaryDir fFiles;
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
