// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchEnvironment.h"
#include "FakeEnvironment.h"
#include "LogFile.h"
#include "MeterModel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

constexpr qint64 SecondsPerDay = 24 * 60 * 60;
constexpr qint64 MonthSeconds = 30 * SecondsPerDay;

// Two interfaces whose counters grow by a varying amount at every reading, as a busy machine's
// would; it keeps the sums of what it fed in.
class GrowingTable : public InterfaceTable {
public:
    int ReadInterfaceTable(std::vector<InterfaceRow>& rows) override
    {
        rows.clear();
        // The first reading only starts the counting: its deltas are not traffic.
        if (Readings++ > 0) {
            const uint64_t rx = 1'000 + (Readings % 61) * 7'919;
            const uint64_t tx = 200 + (Readings % 13) * 1'301;
            WiredIn += rx;
            WiredOut += tx / 2;
            WirelessIn += rx / 3;
            WirelessOut += tx - tx / 2;
            FedIn += rx + rx / 3;
            FedOut += tx;
        }
        rows.push_back({1, WiredIn, WiredOut, QStringLiteral("eth0")});
        rows.push_back({2, WirelessIn, WirelessOut, QStringLiteral("wlan0")});
        return TableResult::Success;
    }

    qint64 FedIn = 0;
    qint64 FedOut = 0;

private:
    qint64 Readings = 0;
    uint64_t WiredIn = 5'000'000'000;
    uint64_t WiredOut = 900'000'000;
    uint64_t WirelessIn = 0;
    uint64_t WirelessOut = 0;
};

class MonthEnvironment : public FakeEnvironment {
public:
    InterfaceTable& Interfaces() override { return Growing; }
    // Set with the clock by the month's loop, so that reading it costs the fake nothing.
    qint64 MonotonicMsecs() const override { return Elapsed; }
    GrowingTable Growing;
    qint64 Elapsed = 0;
};

long ResidentKiB()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

// Thirty days of one-second ticks of the widget-free model, from day 1 at 12:00 to day 31 at
// 12:00, with the day changes, the periodic writes and the quota checks, against a fake clock
// and a growing interface table in a temporary data folder. Prints the resident memory at
// each simulated midnight; fails when the log or its totals differ from what was fed in, or
// when memory grows from day 2 to day 30.
static void BM_Month(benchmark::State& state)
{
    BenchApplication();
    for (auto _ : state) {
        MonthEnvironment env;
        env.Clock = QDateTime(QDate(2026, 1, 1), QTime(12, 0));
        SilentView view;
        MeterModel model(env, view);
        model.Open();
        model.StartupInit();
        model.StartAnimation();
        while (!model.AnimationStep()) {
        }

        std::vector<long> residentAtDay(32, 0);
        const QDateTime start = env.Clock;
        const double cpuBefore = ProcessCpuSeconds();
        for (qint64 second = 1; second <= MonthSeconds; ++second) {
            env.Clock = start.addSecs(second);
            env.Elapsed = second * 1000;
            model.Tick();
            if ((second + 12 * 60 * 60) % SecondsPerDay == 0)
                residentAtDay[env.Clock.date().day()] = ResidentKiB();
        }
        const double cpuSeconds = ProcessCpuSeconds() - cpuBefore;
        model.Finish();

        RecordList written(env.DataFolder());
        written.LoadLog();
        qint64 received = 0;
        qint64 sent = 0;
        for (int i = 0; i < written.RecordCount(); ++i) {
            received += written.RecordAt(i)->BytesReceived();
            sent += written.RecordAt(i)->BytesSent();
        }

        for (int day = 2; day <= 31; ++day)
            std::fprintf(stderr, "day %2d 00:00  VmRSS %6ld KiB\n", day, residentAtDay[day]);
        state.counters["us_per_tick"] = cpuSeconds * 1e6 / double(MonthSeconds);
        state.counters["records"] = written.RecordCount();
        state.counters["rss_day2_KiB"] = double(residentAtDay[2]);
        state.counters["rss_day30_KiB"] = double(residentAtDay[30]);
        state.counters["rss_growth_KiB"] = double(residentAtDay[30] - residentAtDay[2]);

        if (written.RecordCount() != 31)
            state.SkipWithError("the log does not hold one record per day");
        else if (received != env.Growing.FedIn || sent != env.Growing.FedOut)
            state.SkipWithError("the log's totals differ from what the table fed in");
        else if (residentAtDay[30] - residentAtDay[2] > 512)
            state.SkipWithError("memory grew from day 2 to day 30");
    }
}
BENCHMARK(BM_Month)->Unit(benchmark::kSecond)->Iterations(1)->MeasureProcessCPUTime();
