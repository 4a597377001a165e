// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchEnvironment.h"
#include "Main.h"

#include <benchmark/benchmark.h>

// One whole tick of the shown main window against the real interface table, with the repaint
// it causes.
static void BM_Tick(benchmark::State& state)
{
    BenchApplication();
    BenchEnvironment environment;
    TfmMain window(environment);
    window.ShowAtStart();
    while (window.StartupRunning())
        window.tmrAnimTimer();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        window.tmrSecTimerTimer();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_Tick)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->Repetitions(10)->ReportAggregatesOnly();
