// SPDX-License-Identifier: GPL-3.0-or-later
#include "MonitorControl.h"

#include <algorithm>
#include <limits>

namespace {

// Without the blanks and control characters around it; a view, so an unchanged description
// costs no copy.
QStringView TrimmedDescription(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.sliced(begin, end - begin);
}

// The whole seconds between two readings, at least one: a tick late or early by the timer's
// slack still covers one second.
int CoveredSeconds(qint64 msecs)
{
    return static_cast<int>(std::clamp<qint64>((msecs + 500) / 1000, 1, std::numeric_limits<int>::max()));
}

} // namespace

TAdapterMon* TMonControl::FindRecord(uint32_t ifIndex)
{
    const auto position = PositionOfIndex.constFind(ifIndex);
    return position == PositionOfIndex.cend() ? nullptr : Records[*position].get();
}

TAdapterMon& TMonControl::AddRecord(uint32_t ifIndex)
{
    PositionOfIndex.insert(ifIndex, Count());
    TAdapterMon& record = *Records.emplace_back(std::make_unique<TAdapterMon>());
    record.IfIndex = ifIndex;
    return record;
}

void TMonControl::IndexRecords()
{
    ++Revision;
    PositionOfIndex.clear();
    LastPositionOfDescription.clear();
    for (int i = 0; i < Count(); ++i) {
        PositionOfIndex.insert(Records[i]->IfIndex, i);
        LastPositionOfDescription.insert(Records[i]->Description, i);
    }
}

int TMonControl::UpdateInterfaces(InterfaceTable& table, std::optional<qint64> monotonicMsecs)
{
    const int result = table.ReadInterfaceTable(Rows);
    if (result != TableResult::Success || Rows.empty()) {
        // Nothing is known of this second: every record gets a zero delta but keeps its last
        // counters, so the next good reading counts this second's bytes once.
        for (const auto& record : Records)
            record->RecordUnreadable();
        Seconds = 1;
        return result;
    }
    Seconds = 1;
    if (monotonicMsecs) {
        if (LastGoodReadingMsecs)
            Seconds = CoveredSeconds(*monotonicMsecs - *LastGoodReadingMsecs);
        LastGoodReadingMsecs = monotonicMsecs;
    }

    for (const auto& record : Records)
        record->Present = false;

    bool reindex = false;
    for (const InterfaceRow& row : Rows) {
        const QStringView description = TrimmedDescription(row.Description);
        TAdapterMon* record = FindRecord(row.Index);
        if (!record) {
            if (description.contains(QLatin1String("qos"), Qt::CaseInsensitive))
                continue;
            record = &AddRecord(row.Index);
            reindex = true;
        }
        if (record->Description != description) {
            record->Description = description.toString();
            reindex = true;
        }
        record->RecordCounters(row.InOctets, row.OutOctets, row.Width, Seconds);
        record->Present = true;
        record->Counted = row.Counted;
    }

    for (auto it = Records.rbegin(); it != Records.rend(); ++it) {
        if (!(*it)->Present) {
            (*it)->RecordMissing();
            (*it)->Present = true;
        }
    }

    if (std::erase_if(Records, [](const auto& record) { return record->MissingReadings() >= ReleaseAfterMissing; }))
        reindex = true;
    if (reindex)
        IndexRecords();
    return result;
}

const TAdapterMon* TMonControl::LastWithDescription(const QString& description) const
{
    const auto position = LastPositionOfDescription.constFind(description);
    return position == LastPositionOfDescription.cend() ? nullptr : Records[*position].get();
}

const TAdapterMon* MonitoredRecord(const TMonControl& monitor, const QString& monitorAdapter)
{
    return monitor.LastWithDescription(monitorAdapter);
}

TickDeltas SelectTickDeltas(const TMonControl& monitor, int monitorAll, const QString& monitorAdapter)
{
    // A reset interface's negative delta says nothing of the others' traffic, so it counts as 0
    // before it is added.
    const auto nonNegative = [](int64_t delta) { return std::max<qint64>(delta, 0); };
    TickDeltas sum;
    sum.Seconds = monitor.ReadingSeconds();
    if (monitorAll == 1) {
        for (int i = 0; i < monitor.Count(); ++i) {
            const TAdapterMon& record = monitor.Items(i);
            if (record.Counted) {
                sum.Rx += nonNegative(record.NewestRx());
                sum.Tx += nonNegative(record.NewestTx());
            }
        }
    } else if (const TAdapterMon* record = MonitoredRecord(monitor, monitorAdapter)) {
        sum.Rx = nonNegative(record->NewestRx());
        sum.Tx = nonNegative(record->NewestTx());
    }
    return sum;
}
