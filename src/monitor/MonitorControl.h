// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AdapterMonitor.h"
#include "IPHelper.h"

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

// The interface records, one per interface seen, matched from reading to reading by index,
// in the order of first appearance.
class TMonControl {
public:
    // A record absent for this many readings shows nothing any more and is released, so the
    // fresh indexes of VPN and container interfaces do not grow memory and tick time forever.
    static constexpr int ReleaseAfterMissing = TAdapterMon::MaxSamples;

    // One reading of the table applied to the records; returns the reading's result code. Taken
    // at monotonicMsecs, the reading covers the whole seconds since the last good one, at least
    // one; without a time, one second.
    int UpdateInterfaces(InterfaceTable& table, std::optional<qint64> monotonicMsecs = std::nullopt);
    // The seconds the latest reading's deltas cover.
    int ReadingSeconds() const { return Seconds; }

    int Count() const { return static_cast<int>(Records.size()); }
    const TAdapterMon& Items(int i) const { return *Records[i]; }
    // The last record whose description is exactly description (letter case included), or none.
    const TAdapterMon* LastWithDescription(const QString& description) const;
    // Goes up whenever a record is added, renamed or released; a reading that only counts leaves
    // it, so what depends on the records' descriptions is worked out again only when it moves.
    quint64 RecordsRevision() const { return Revision; }

private:
    TAdapterMon* FindRecord(uint32_t ifIndex);
    TAdapterMon& AddRecord(uint32_t ifIndex);
    // Rebuilds both lookups from the records' order.
    void IndexRecords();

    std::vector<std::unique_ptr<TAdapterMon>> Records;
    std::vector<InterfaceRow> Rows;
    // Lookups into Records, so a tick costs the same per interface however many there are.
    QHash<uint32_t, int> PositionOfIndex;
    QHash<QString, int> LastPositionOfDescription;
    quint64 Revision = 0;
    std::optional<qint64> LastGoodReadingMsecs;
    int Seconds = 1;
};

// The bytes received and sent in this tick by the monitored interfaces, never negative, and the
// seconds they cover: one, or more after a stall (a stopped process, a machine too busy to run
// the tick). The totals take every byte; the rates are bytes per second.
struct TickDeltas {
    qint64 Rx = 0;
    qint64 Tx = 0;
    int Seconds = 1;

    TickDeltas PerSecond() const { return {Rx / Seconds, Tx / Seconds, 1}; }
};

// The record that a single monitored interface reads from: the last one whose description is
// exactly monitorAdapter (letter case included), or none.
const TAdapterMon* MonitoredRecord(const TMonControl& monitor, const QString& monitorAdapter);

// The records "All Connections (Adapters)" counts summed when monitorAll is 1; otherwise the
// monitored record's deltas, whatever its kind. A negative delta (the interface was reset) counts
// as 0, each record and direction on its own.
TickDeltas SelectTickDeltas(const TMonControl& monitor, int monitorAll, const QString& monitorAdapter);
