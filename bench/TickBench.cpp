// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchApplication.h"
#include "Main.h"
#include "SystemEnvironment.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The real machine, but with its files in a temporary folder: the benchmark never touches the
// user's settings or autostart entry.
class BenchEnvironment : public SystemEnvironment {
public:
    QString DataFolder() const override { return Folder.path() + QStringLiteral("/data/"); }
    QString AutostartFolder() const override { return Folder.path() + QStringLiteral("/autostart"); }

private:
    QTemporaryDir Folder;
};

} // namespace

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
