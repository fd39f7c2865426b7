// The settings dialog made and filled from the settings, as "Attributes..." does at each showing.

#include "TPrintBench.h"
#include "admin/uUserDetails.h"
#include "window/forms/uOptionsForm.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

void logOn(bool administrator)
{
    TUserRow row;
    row.userID = QStringLiteral("bench");
    row.permissions.include(administrator ? TUserDetails::kAdministrator : TUserDetails::kEditor);
    UserDetails().fillFromLogOn(row);
}

/** Made and filled; argument 1: an administrator's dialog (with "Users"), 0: anybody else's. */
void BM_OptionsDialogMadeAndFilled(benchmark::State &state)
{
    logOn(state.range(0) != 0);
    for (auto _ : state) {
        TOptionsForm options(nullptr);
        options.activeTab = TOptionsForm::pgDrawing;
        options.FormShow();
        benchmark::DoNotOptimize(options.pageCount());
    }
    UserDetails().fillFromLogOn(TUserRow{});
}
BENCHMARK(BM_OptionsDialogMadeAndFilled)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/** Made, filled, shown offscreen and closed with OK, as the user sees it first. */
void BM_OptionsDialogShownAndClosed(benchmark::State &state)
{
    logOn(false);
    for (auto _ : state) {
        TOptionsForm options(nullptr);
        options.activeTab = TOptionsForm::pgDrawing;
        options.show();
        QApplication::processEvents();
        options.CloseBtnClick();
    }
    UserDetails().fillFromLogOn(TUserRow{});
}
BENCHMARK(BM_OptionsDialogShownAndClosed)->Unit(benchmark::kMillisecond);

} // namespace
