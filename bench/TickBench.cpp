// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main.h"
#include "SystemEnvironment.h"

#include <QApplication>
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

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "tallybird_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

} // namespace

// One whole tick of the shown main window against the real interface table, with the repaint
// it causes.
static void BM_Tick(benchmark::State& state)
{
    Application();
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
