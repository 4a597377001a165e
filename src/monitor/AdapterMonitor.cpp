// SPDX-License-Identifier: GPL-3.0-or-later
#include "AdapterMonitor.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

// The bytes between two readings of a counter; a counter that went down was reset and gives a
// negative delta. The counters wrap at 2^32 only where the system gives 32-bit ones.
int64_t Delta(uint64_t last, uint64_t now, CounterWidth width)
{
    if (width == CounterWidth::Bits32)
        return static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(last));
    return static_cast<int64_t>(now - last);
}

int32_t ClampToInt32(int64_t delta)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(delta, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

void TAdapterMon::Advance()
{
    Samples = std::min(Samples + 1, MaxSamples);
    Newest = Newest + 1 == HistorySize ? 0 : Newest + 1;
}

void TAdapterMon::Store(History& history, int64_t delta)
{
    const int32_t clamped = ClampToInt32(delta);
    history.Deltas[Newest] = clamped;
    history.Quiet = clamped == 0 ? std::min(history.Quiet + 1, HistorySize) : 0;
}

void TAdapterMon::RecordNewest(int64_t rx, int64_t tx, int seconds)
{
    NewestRxDelta = rx;
    NewestTxDelta = tx;
    // Nearly every reading covers one second: no division for it.
    Store(RxHistory, seconds == 1 ? rx : rx / seconds);
    Store(TxHistory, seconds == 1 ? tx : tx / seconds);
}

void TAdapterMon::RecordCounters(uint64_t inOctets, uint64_t outOctets, CounterWidth width, int seconds)
{
    Advance();
    if (HasLastReading) {
        // Of a 32-bit reading on either side only the low 32 bits can be compared.
        const CounterWidth common = width == CounterWidth::Bits32 || LastWidth == CounterWidth::Bits32
                                        ? CounterWidth::Bits32
                                        : CounterWidth::Bits64;
        RecordNewest(Delta(LastInOctets, inOctets, common), Delta(LastOutOctets, outOctets, common),
                     std::max(seconds, 1));
    } else {
        RecordNewest(0, 0, 1);
    }
    LastInOctets = inOctets;
    LastOutOctets = outOctets;
    LastWidth = width;
    HasLastReading = true;
    Missing = 0;
}

void TAdapterMon::RecordMissing()
{
    Advance();
    RecordNewest(0, 0, 1);
    HasLastReading = false;
    ++Missing;
}

void TAdapterMon::RecordUnreadable()
{
    Advance();
    RecordNewest(0, 0, 1);
}

std::array<std::span<const int32_t>, 2> TAdapterMon::Runs(const History& history, int from, int to) const
{
    if (from >= to)
        return {};
    // Older deltas sit in lower slots, up to where the ring wraps; to never exceeds MaxSamples, so
    // the runs never overlap.
    const int newest = Slot(from);
    const int oldest = Slot(to - 1);
    const std::span<const int32_t> deltas(history.Deltas);
    if (oldest <= newest)
        return {deltas.subspan(oldest, newest - oldest + 1), {}};
    return {deltas.first(newest + 1), deltas.subspan(oldest)};
}

int32_t TAdapterMon::AverageOver(const History& history, int window) const
{
    const int n = std::min(window, Samples);
    if (n <= 0)
        return 0;
    int64_t sum = 0;
    for (std::span<const int32_t> run : Runs(history, history.Quiet, n))
        sum = std::accumulate(run.begin(), run.end(), sum);
    return static_cast<int32_t>(sum / n);
}

int32_t TAdapterMon::MaxOver(const History& history, int window) const
{
    const int n = std::min(window, Samples);
    int32_t result = 0;
    for (std::span<const int32_t> run : Runs(history, history.Quiet, n))
        result = std::accumulate(run.begin(), run.end(), result, [](int32_t a, int32_t b) { return std::max(a, b); });
    return result;
}
