// SPDX-License-Identifier: GPL-3.0-or-later
#include "IPHelper.h"

#include <benchmark/benchmark.h>

// One reading of the machine's interface table, as every tick makes it.
static void BM_ReadInterfaceTable(benchmark::State& state)
{
    const auto table = CreateSystemInterfaceTable();
    std::vector<InterfaceRow> rows;
    if (table->ReadInterfaceTable(rows) != TableResult::Success) { // opens the socket outside the timing
        state.SkipWithError("the interface table cannot be read");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(table->ReadInterfaceTable(rows));
    }
    state.counters["interfaces"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_ReadInterfaceTable)->Unit(benchmark::kMicrosecond);
