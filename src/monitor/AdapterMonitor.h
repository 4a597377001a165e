// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "IPHelper.h"

#include <QString>

#include <array>
#include <cstdint>
#include <span>

// One interface's record: the per-reading byte deltas of both directions, newest first.
// Index n of a history is the delta of n readings ago for every record alike, so the graph
// can line records up column by column. The histories are rings: a reading writes one slot and
// moves no older one, so a record costs the same per tick however long its history.
// A reading normally covers one second; one that covers more (after a stall) keeps all its bytes
// in the newest deltas, for the totals, and its bytes per second in the histories, for the rates.
class TAdapterMon {
public:
    static constexpr int HistorySize = 1601;
    static constexpr int MaxSamples = 1600;

    // A reading of the interface's counters, as wide as the system keeps them, `seconds` after the
    // reading before.
    void RecordCounters(uint64_t inOctets, uint64_t outOctets, CounterWidth width, int seconds = 1);
    // The interface was absent from a reading: a zero delta, and its return counts as a first reading.
    void RecordMissing();
    // The table could not be read: a zero delta, but the last counters are kept so the next
    // good reading carries the traffic of both seconds.
    void RecordUnreadable();

    // The newest deltas in full, for the totals; the histories hold them per second, clamped to 32 bits.
    int64_t NewestRx() const { return NewestRxDelta; }
    int64_t NewestTx() const { return NewestTxDelta; }

    // The delta of n readings ago per second, clamped to the signed 32-bit range.
    int32_t RxAt(int n) const { return RxHistory.Deltas[Slot(n)]; }
    int32_t TxAt(int n) const { return TxHistory.Deltas[Slot(n)]; }
    int32_t AverageRxOver(int window) const { return AverageOver(RxHistory, window); }
    int32_t AverageTxOver(int window) const { return AverageOver(TxHistory, window); }
    int32_t MaxRxOver(int window) const { return MaxOver(RxHistory, window); }
    int32_t MaxTxOver(int window) const { return MaxOver(TxHistory, window); }

    int SampleCount() const { return Samples; }
    // Consecutive readings in which the interface was absent.
    int MissingReadings() const { return Missing; }

    uint32_t IfIndex = 0;
    QString Description;
    bool Present = false;
    // "All Connections (Adapters)" counts the interface, as its latest reading said.
    bool Counted = true;

private:
    struct History {
        // Slots never written hold 0, as the history of a new record reads.
        std::array<int32_t, HistorySize> Deltas{};
        // The newest deltas that are 0 in a row: a window's average and maximum skip them, so an
        // idle interface, or one gone and waiting for its release, costs next to nothing.
        int Quiet = 0;
    };

    // The slot of the delta of n readings ago.
    int Slot(int n) const { return Newest >= n ? Newest - n : Newest - n + HistorySize; }
    // The deltas from age from up to age to (not included), as at most two runs of the ring.
    std::array<std::span<const int32_t>, 2> Runs(const History& history, int from, int to) const;
    void Advance();
    void Store(History& history, int64_t delta);
    void RecordNewest(int64_t rx, int64_t tx, int seconds);
    int32_t AverageOver(const History& history, int window) const;
    int32_t MaxOver(const History& history, int window) const;

    History RxHistory;
    History TxHistory;
    int Newest = 0;
    int64_t NewestRxDelta = 0;
    int64_t NewestTxDelta = 0;
    // The counters of the previous reading, if there is one: any value, 0 included, is a reading.
    bool HasLastReading = false;
    uint64_t LastInOctets = 0;
    uint64_t LastOutOctets = 0;
    CounterWidth LastWidth = CounterWidth::Bits64;
    int Samples = 0;
    int Missing = 0;
};
