// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchEnvironment.h"
#include "Main.h"

#include <benchmark/benchmark.h>

namespace {

// One whole tick against the real interface table, with the repaint it causes, while the main
// window or the small window in its place is shown.
void RunTicks(benchmark::State& state, bool smallWindow)
{
    BenchApplication();
    BenchEnvironment environment;
    TfmMain window(environment);
    window.ShowAtStart();
    while (window.StartupRunning())
        window.tmrAnimTimer();
    if (smallWindow)
        window.btnSmallWindowClick();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        window.tmrSecTimerTimer();
        QCoreApplication::processEvents();
    }
}

} // namespace

static void BM_Tick(benchmark::State& state)
{
    RunTicks(state, false);
}
BENCHMARK(BM_Tick)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->Repetitions(10)->ReportAggregatesOnly();

static void BM_TickSmallWindow(benchmark::State& state)
{
    RunTicks(state, true);
}
BENCHMARK(BM_TickSmallWindow)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->Repetitions(10)
    ->ReportAggregatesOnly();
