// SPDX-License-Identifier: GPL-3.0-or-later
#include "Globals.h"
#include "LogFile.h"
#include "TransferQuota.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

constexpr int Records = 100000;

// 100,000 hourly sessions ending in December 2026.
void FillHistory(RecordList& list)
{
    for (int i = 0; i < Records; ++i) {
        list.ChangeRecord(list.CreateRecord(), [i](TAccessLog& record) {
            record.SetStartTime(46100.0 - (Records - i) / 24.0);
            record.SetEndTime(46100.0 - (Records - i - 1) / 24.0);
            record.SetBytesSent(1000 * i);
            record.SetBytesReceived(5000 * i);
            record.SetLocalIP(QStringLiteral("192.168.1.20"));
            record.SetRemoteIP(QStringLiteral("203.0.113.5"));
        });
    }
}

// Bytes the heap has handed out, large blocks included.
size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

} // namespace

// Start-up load of a long history: 100,000 sessions, 10.4 MB, from a temporary folder, into a
// fresh list as at start-up. "heap_per_record" is what the loaded list holds on the heap. At
// start-up the list's block is memory the process has not touched yet: the freed heap goes back
// to the system before each load, which the allocator would otherwise hand the last load's block.
static void BM_LoadLog(benchmark::State& state)
{
    QTemporaryDir folder;
    {
        RecordList written(folder.path() + u'/');
        FillHistory(written);
        written.RewriteLog();
    }
    double heapPerRecord = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        state.ResumeTiming();
        const size_t before = HeapInUse();
        RecordList list(folder.path() + u'/');
        list.LoadLog();
        benchmark::DoNotOptimize(list.RecordCount());
        heapPerRecord = double(HeapInUse() - before) / list.RecordCount();
    }
    state.counters["records"] = Records;
    state.counters["heap_per_record"] = heapPerRecord;
}
BENCHMARK(BM_LoadLog)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly();

// The used amount of the quota, taken every sixteen seconds, over the same history.
static void BM_QuotaUsed(benchmark::State& state)
{
    QTemporaryDir folder;
    RecordList list(folder.path() + u'/');
    FillHistory(list);
    const QDate today = FromDateTimeValue(46100.0).date();
    for (auto _ : state) {
        benchmark::DoNotOptimize(TransferQuota::QuotaUsed(list, QStringLiteral("Month"), today));
        benchmark::DoNotOptimize(TransferQuota::QuotaUsed(list, QStringLiteral("Week"), today));
    }
}
BENCHMARK(BM_QuotaUsed)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly();
