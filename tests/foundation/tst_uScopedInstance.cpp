#include "foundation/uScopedInstance.h"

#include <memory>
#include <optional>

#include <gtest/gtest.h>

namespace {

struct TWindowHook
{
    int window = 0;
};

int windowInPlace()
{
    const TWindowHook *hook = TScopedInstance<TWindowHook>::installed();
    return hook ? hook->window : 0;
}

// Two windows each put their hook in place for their lifetime; whichever closes first, the
// hook in place is always one that still lives, and none is left once both are gone.
TEST(ScopedInstance, scopesEndingInAnyOrderLeaveOnlyLiveInstancesInPlace)
{
    const struct
    {
        const char *order;
        int afterFirstCloses;
    } cases[] = {{"last opened closes first", 1}, {"first opened closes first", 2}};
    for (const auto &c : cases) {
        auto first = std::make_unique<TWindowHook>(TWindowHook{1});
        auto second = std::make_unique<TWindowHook>(TWindowHook{2});
        std::optional<TScopedInstance<TWindowHook>> firstInPlace(std::in_place, *first);
        std::optional<TScopedInstance<TWindowHook>> secondInPlace(std::in_place, *second);
        EXPECT_EQ(windowInPlace(), 2) << c.order;
        if (c.afterFirstCloses == 1) {
            secondInPlace.reset();
            second.reset();
            EXPECT_EQ(windowInPlace(), 1) << c.order;
            firstInPlace.reset();
        } else {
            firstInPlace.reset();
            first.reset();
            EXPECT_EQ(windowInPlace(), 2) << c.order;
            secondInPlace.reset();
        }
        EXPECT_EQ(windowInPlace(), 0) << c.order;
    }
}

// A test's scope opened inside the product's keeps nesting as before.
TEST(ScopedInstance, nestedScopesRestoreTheFormerInstance)
{
    TWindowHook product{1}, test{2}, inner{3};
    TScopedInstance<TWindowHook> productInPlace(product);
    {
        TScopedInstance<TWindowHook> testInPlace(test);
        {
            TScopedInstance<TWindowHook> innerInPlace(inner);
            EXPECT_EQ(windowInPlace(), 3);
        }
        EXPECT_EQ(windowInPlace(), 2);
    }
    EXPECT_EQ(windowInPlace(), 1);
}

} // namespace
