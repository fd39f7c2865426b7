#include "TCheckPointRoutes.h"
#include "TSQLiteSource.h"
#include "TWindowFixture.h"
#include "foundation/uBaseClasses.h"
#include "window/uStructureUtils.h"

// Every route by which the window writes its family, inside a check-point on the SQLite fixture
// database: each joins the check-point, which Clear takes back whole and Post keeps whole.

namespace {

class CheckPointRoutes : public TSQLiteSourceTest,
                         public checkpointroutes::TRoutesWindow,
                         public ::testing::WithParamInterface<checkpointroutes::TRoute>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TSQLiteSourceTest::SetUp());
        ASSERT_TRUE(fLibrary.isValid());
        ASSERT_NO_FATAL_FAILURE(openWindow(*fModule, fDir.path()));
    }
    void TearDown() override
    {
        closeWindow();
        TSQLiteSourceTest::TearDown();
    }

    TTemporaryLibrary fLibrary;
    TNoPrinter fNoPrinter;
    TFreshInstance<TIndRelsList> fRels;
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
