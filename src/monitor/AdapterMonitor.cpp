// SPDX-License-Identifier: GPL-3.0-or-later
#include "AdapterMonitor.h"

#include <algorithm>

namespace {

// The counters wrap at 2^32; a counter of 0 counts as no reading.
int32_t Delta(uint32_t last, uint32_t now)
{
    if (last == 0)
        return 0;
    return static_cast<int32_t>(now - last);
}

} // namespace

void TAdapterMon::Shift()
{
    Samples = std::min(Samples + 1, MaxSamples);
    std::copy_backward(RxHistory.begin(), RxHistory.end() - 1, RxHistory.end());
    std::copy_backward(TxHistory.begin(), TxHistory.end() - 1, TxHistory.end());
}

void TAdapterMon::RecordCounters(uint32_t inOctets, uint32_t outOctets)
{
    Shift();
    RxHistory[0] = Delta(LastInOctets, inOctets);
    TxHistory[0] = Delta(LastOutOctets, outOctets);
    LastInOctets = inOctets;
    LastOutOctets = outOctets;
    Missing = 0;
}

void TAdapterMon::RecordMissing()
{
    Shift();
    RxHistory[0] = 0;
    TxHistory[0] = 0;
    LastInOctets = 0;
    LastOutOctets = 0;
    ++Missing;
}

void TAdapterMon::RecordUnreadable()
{
    Shift();
    RxHistory[0] = 0;
    TxHistory[0] = 0;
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
