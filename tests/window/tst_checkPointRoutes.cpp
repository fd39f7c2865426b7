#include "TCheckPointRoutes.h"

// Every route by which the window writes its family, inside a check-point on the library's
// embedded database: each joins the check-point, which Clear takes back whole and Post keeps
// whole.

namespace {

class CheckPointRoutes : public ::testing::TestWithParam<checkpointroutes::TRoute>,
                         public checkpointroutes::TRoutesWindow
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(prepareInstallation());
        ASSERT_NO_FATAL_FAILURE(openLibrary(true));
    }
    void TearDown() override { closeLibrary(); }
};

TEST_P(CheckPointRoutes, JoinsTheCheckPointThatClearTakesBackAndPostKeeps)
{
    checkpointroutes::expectRouteJoinsTheCheckPoint(*this, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Routes,
                         CheckPointRoutes,
                         ::testing::ValuesIn(checkpointroutes::kRoutes),
                         checkpointroutes::routeName);

} // namespace
