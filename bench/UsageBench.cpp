// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchEnvironment.h"
#include "FakeEnvironment.h"
#include "Globals.h"
#include "LogFile.h"
#include "TBReport.h"
#include "UsageAggregation.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int Records = 100000;
// 12 December 2026, a Saturday, at noon.
constexpr double Now = 46368.5;

// 100,000 hourly sessions up to now, the newest one in progress: eleven years and a half of
// history, the last week and month and year full of sessions.
void FillHistory(RecordList& list)
{
    for (int i = 0; i < Records; ++i) {
        list.ChangeRecord(list.CreateRecord(), [i](TAccessLog& record) {
            record.SetStartTime(Now - (Records - i) / 24.0);
            record.SetEndTime(Now - (Records - i - 1) / 24.0);
            record.SetBytesSent(1000 * i);
            record.SetBytesReceived(5000 * i);
        });
    }
}

// One tick of the session in progress: its bytes and EndTime move on.
void Tick(RecordList& list, qint64 tick)
{
    list.ChangeRecord(list.RecordCount() - 1, [tick](TAccessLog& record) {
        record.SetEndTime(Now + tick / 86400.0);
        record.SetBytesReceived(record.BytesReceived() + 1500);
        record.SetBytesSent(record.BytesSent() + 300);
    });
}

} // namespace

// The reports window's four period totals at each tick, kept by LiveTotals.
static void BM_LiveTotals(benchmark::State& state)
{
    QTemporaryDir folder;
    RecordList list(folder.path() + u'/');
    FillHistory(list);
    const QDate today = DateOfDateTimeValue(Now);
    UsageAggregation::LiveTotals live;
    benchmark::DoNotOptimize(live.Sums(list, today));
    qint64 tick = 0;
    for (auto _ : state) {
        Tick(list, ++tick);
        benchmark::DoNotOptimize(live.Sums(list, today));
    }
    state.counters["records"] = Records;
}
BENCHMARK(BM_LiveTotals)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly();

// The same four figures by four fresh passes over the log.
static void BM_FreshPeriodSums(benchmark::State& state)
{
    QTemporaryDir folder;
    RecordList list(folder.path() + u'/');
    FillHistory(list);
    const QDate today = DateOfDateTimeValue(Now);
    qint64 tick = 0;
    for (auto _ : state) {
        Tick(list, ++tick);
        for (const UsageAggregation::Period period : UsageAggregation::Periods)
            benchmark::DoNotOptimize(UsageAggregation::SumPeriod(list, period, today));
    }
    state.counters["records"] = Records;
}
BENCHMARK(BM_FreshPeriodSums)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly();

namespace {

// The reports window over the history, hidden, with the fake clock at the history's now.
struct ReportsOverHistory {
    ReportsOverHistory() : Log(Env.DataFolder())
    {
        BenchApplication();
        Env.Clock = FromDateTimeValue(Now);
        FillHistory(Log);
        Reports = std::make_unique<TfmTBReport>(
            Log, Env, [] { return false; }, [](bool) {});
    }

    // "Reports": the animation to its end, which loads every page.
    void Open()
    {
        Reports->ShowReports();
        while (Reports->Animating())
            Reports->tmr250Timer();
    }

    FakeEnvironment Env;
    RecordList Log;
    std::unique_ptr<TfmTBReport> Reports;
};

} // namespace

// The reports window's every-second update while it exists: the Current row and the four
// period rows, as texts in their labels.
static void BM_ReportLiveUpdate(benchmark::State& state)
{
    ReportsOverHistory window;
    window.Open();
    qint64 tick = 0;
    for (auto _ : state) {
        Tick(window.Log, ++tick);
        window.Reports->LiveUpdate(tick / 86400.0, 300 * tick, 1500 * tick);
    }
    state.counters["records"] = Records;
}
BENCHMARK(BM_ReportLiveUpdate)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly();

// Loading every page of the reports window at the end of its animation: the summary, the
// charts of this month and year, the year lists and the session list.
static void BM_ReportLoad(benchmark::State& state)
{
    ReportsOverHistory window;
    window.Open();
    for (auto _ : state)
        window.Open();
    state.counters["records"] = Records;
}
BENCHMARK(BM_ReportLoad)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
