/*
 * Runs the check that a refused copy touches no row, once for each entry of kRouteCases; each run
 * is labelled with the name its case carries.
 */
#include "TCopyBesideCheckPoint.h"

#include <gtest/gtest.h>

namespace {

using CopyBesideCheckPoint = copybesidecheckpoint::TCopyBesideCheckPoint<CopyPairsTest>;

TEST_P(CopyBesideCheckPoint, aCopyRouteIsRefusedBeforeItTouchesARow)
{
    expectRefusedBeforeARowIsTouched();
}

INSTANTIATE_TEST_SUITE_P(Routes,
                         CopyBesideCheckPoint,
                         ::testing::ValuesIn(copybesidecheckpoint::kRouteCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
