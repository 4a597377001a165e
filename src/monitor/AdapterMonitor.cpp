// SPDX-License-Identifier: GPL-3.0-or-later
#include "AdapterMonitor.h"

#include <algorithm>
#include <limits>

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

void TAdapterMon::Shift()
{
    Samples = std::min(Samples + 1, MaxSamples);
    std::copy_backward(RxHistory.begin(), RxHistory.end() - 1, RxHistory.end());
    std::copy_backward(TxHistory.begin(), TxHistory.end() - 1, TxHistory.end());
}

void TAdapterMon::RecordNewest(int64_t rx, int64_t tx)
{
    NewestRxDelta = rx;
    NewestTxDelta = tx;
    RxHistory[0] = ClampToInt32(rx);
    TxHistory[0] = ClampToInt32(tx);
}

void TAdapterMon::RecordCounters(uint64_t inOctets, uint64_t outOctets, CounterWidth width)
{
    Shift();
    if (HasLastReading) {
        // Of a 32-bit reading on either side only the low 32 bits can be compared.
        const CounterWidth common = width == CounterWidth::Bits32 || LastWidth == CounterWidth::Bits32
                                        ? CounterWidth::Bits32
                                        : CounterWidth::Bits64;
        RecordNewest(Delta(LastInOctets, inOctets, common), Delta(LastOutOctets, outOctets, common));
    } else {
        RecordNewest(0, 0);
    }
    LastInOctets = inOctets;
    LastOutOctets = outOctets;
    LastWidth = width;
    HasLastReading = true;
    Missing = 0;
}

void TAdapterMon::RecordMissing()
{
    Shift();
    RecordNewest(0, 0);
    HasLastReading = false;
    ++Missing;
}

void TAdapterMon::RecordUnreadable()
{
    Shift();
    RecordNewest(0, 0);
}

int32_t TAdapterMon::AverageOver(const History& history, int window) const
{
    const int n = std::min(window, Samples);
    if (n <= 0)
        return 0;
    int64_t sum = 0;
    for (int i = 0; i < n; ++i)
        sum += history[i];
    return static_cast<int32_t>(sum / n);
}

int32_t TAdapterMon::MaxOver(const History& history, int window) const
{
    const int n = std::min(window, Samples);
    int32_t result = 0;
    for (int i = 0; i < n; ++i)
        result = std::max(result, history[i]);
    return result;
}
