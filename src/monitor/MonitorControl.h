// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AdapterMonitor.h"
#include "IPHelper.h"

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

// The interface records, one per interface seen, matched from reading to reading by index,
// in the order of first appearance.
class TMonControl {
public:
    // A record absent for this many readings shows nothing any more and is released, so the
    // fresh indexes of VPN and container interfaces do not grow memory and tick time forever.
    static constexpr int ReleaseAfterMissing = TAdapterMon::MaxSamples;

    // One reading of the table applied to the records; returns the reading's result code.
    int UpdateInterfaces(InterfaceTable& table);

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
};

// The bytes received and sent in this tick by the monitored interfaces, never negative.
struct TickDeltas {
    qint64 Rx = 0;
    qint64 Tx = 0;
};

// The record that a single monitored interface reads from: the last one whose description is
// exactly monitorAdapter (letter case included), or none.
const TAdapterMon* MonitoredRecord(const TMonControl& monitor, const QString& monitorAdapter);

// All records summed when monitorAll is 1; otherwise the monitored record's deltas. A negative
// delta (the interface was reset) counts as 0, each record and direction on its own.
TickDeltas SelectTickDeltas(const TMonControl& monitor, int monitorAll, const QString& monitorAdapter);
