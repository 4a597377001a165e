// SPDX-License-Identifier: GPL-3.0-or-later
#include "AdapterSelection.h"
#include "BenchEnvironment.h"
#include "MeterModel.h"
#include "MonitorControl.h"

#include <benchmark/benchmark.h>

namespace {

// A host of bridges or containers: many interfaces whose counters grow every reading. Every
// second one can be taken away, leaving its record to wait for its release.
class ManyInterfacesTable final : public InterfaceTable {
public:
    explicit ManyInterfacesTable(int count)
    {
        for (int i = 0; i < count; ++i)
            Interfaces.push_back({static_cast<uint32_t>(i + 2), 0, 0, QStringLiteral("br%1").arg(i + 1)});
    }

    int ReadInterfaceTable(std::vector<InterfaceRow>& rows) override
    {
        rows.clear();
        for (size_t i = 0; i < Interfaces.size(); ++i) {
            InterfaceRow& row = Interfaces[i];
            row.InOctets += 1500 * (i + 1);
            row.OutOctets += 300 * (i + 1);
            if (!HalfGone || i % 2 == 0)
                rows.push_back(row);
        }
        return TableResult::Success;
    }

    bool HalfGone = false;

private:
    std::vector<InterfaceRow> Interfaces;
};

// Runs tick once per benchmark iteration with the records in their steady state: histories
// full, and with gone interfaces, their records kept. Those come back for one untimed reading
// now and then, so the run never reaches their release.
template <typename Tick> void RunTicks(benchmark::State& state, ManyInterfacesTable& table, Tick tick)
{
    for (int i = 0; i < TAdapterMon::HistorySize; ++i)
        tick();
    const bool halfGone = state.range(1) != 0;
    table.HalfGone = halfGone;
    int sinceBack = 0;
    for (auto _ : state) {
        if (halfGone && ++sinceBack == TMonControl::ReleaseAfterMissing / 2) {
            state.PauseTiming();
            table.HalfGone = false;
            tick();
            table.HalfGone = true;
            sinceBack = 0;
            state.ResumeTiming();
        }
        tick();
    }
}

// The tick's steps over the records: the reading applied, the adapter list kept, and the deltas
// of all interfaces and of one.
void BM_MonitorTick(benchmark::State& state)
{
    ManyInterfacesTable table(static_cast<int>(state.range(0)));
    TMonControl monitor;
    QStringList adapters;
    const QString monitored = QStringLiteral("br%1").arg(state.range(0) / 2 + 1);
    RunTicks(state, table, [&] {
        monitor.UpdateInterfaces(table);
        SyncAdapterNames(adapters, monitor);
        benchmark::DoNotOptimize(SelectTickDeltas(monitor, 1, QString()));
        benchmark::DoNotOptimize(SelectTickDeltas(monitor, 0, monitored));
    });
    state.counters["records"] = monitor.Count();
}
BENCHMARK(BM_MonitorTick)
    ->ArgsProduct({{500}, {0, 1}})
    ->ArgNames({"interfaces", "halfgone"})
    ->Unit(benchmark::kMicrosecond);

class ManyInterfacesEnvironment : public BenchEnvironment {
public:
    explicit ManyInterfacesEnvironment(int count) : Table(count) {}
    InterfaceTable& Interfaces() override { return Table; }

    ManyInterfacesTable Table;
};

// The whole widget-free tick of the model, all interfaces monitored: the records, the adapter
// list, the rates, the graph's figures and images, the bars, the session and its log.
void BM_ModelTick(benchmark::State& state)
{
    BenchApplication();
    ManyInterfacesEnvironment environment(static_cast<int>(state.range(0)));
    SilentView view;
    MeterModel model(environment, view);
    model.Open();
    model.StartupInit();
    RunTicks(state, environment.Table, [&] { model.Tick(); });
    state.counters["records"] = model.Monitor().Count();
}
BENCHMARK(BM_ModelTick)
    ->ArgsProduct({{500}, {0, 1}})
    ->ArgNames({"interfaces", "halfgone"})
    ->Unit(benchmark::kMicrosecond);

} // namespace
