// SPDX-License-Identifier: GPL-3.0-or-later
#include "MonitorControl.h"

#include <algorithm>

namespace {

QString TrimDescription(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

TAdapterMon* TMonControl::FindRecord(uint32_t ifIndex)
{
    for (const auto& record : Records) {
        if (record->IfIndex == ifIndex)
            return record.get();
    }
    return nullptr;
}

int TMonControl::UpdateInterfaces(InterfaceTable& table)
{
    const int result = table.ReadInterfaceTable(Rows);
    if (result != TableResult::Success || Rows.empty()) {
        // Nothing is known of this second: every record gets a zero delta but keeps its last
        // counters, so the next good reading counts this second's bytes once.
        for (const auto& record : Records)
            record->RecordUnreadable();
        return result;
    }

    for (const auto& record : Records)
        record->Present = false;

    for (const InterfaceRow& row : Rows) {
        const QString description = TrimDescription(row.Description);
        TAdapterMon* record = FindRecord(row.Index);
        if (!record) {
            if (description.contains(QLatin1String("qos"), Qt::CaseInsensitive))
                continue;
            Records.push_back(std::make_unique<TAdapterMon>());
            record = Records.back().get();
        }
        record->IfIndex = row.Index;
        if (record->Description != description)
            record->Description = description;
        record->RecordCounters(row.InOctets, row.OutOctets, row.Width);
        record->Present = true;
    }

    for (auto it = Records.rbegin(); it != Records.rend(); ++it) {
        if (!(*it)->Present) {
            (*it)->RecordMissing();
            (*it)->Present = true;
        }
    }

    std::erase_if(Records, [](const auto& record) { return record->MissingReadings() >= ReleaseAfterMissing; });
    return result;
}

const TAdapterMon* MonitoredRecord(const TMonControl& monitor, const QString& monitorAdapter)
{
    const TAdapterMon* found = nullptr;
    for (int i = 0; i < monitor.Count(); ++i) {
        if (monitor.Items(i).Description == monitorAdapter)
            found = &monitor.Items(i);
    }
    return found;
}

TickDeltas SelectTickDeltas(const TMonControl& monitor, int monitorAll, const QString& monitorAdapter)
{
    // A reset interface's negative delta says nothing of the others' traffic, so it counts as 0
    // before it is added.
    const auto counted = [](int64_t delta) { return std::max<qint64>(delta, 0); };
    TickDeltas sum;
    if (monitorAll == 1) {
        for (int i = 0; i < monitor.Count(); ++i) {
            sum.Rx += counted(monitor.Items(i).NewestRx());
            sum.Tx += counted(monitor.Items(i).NewestTx());
        }
    } else if (const TAdapterMon* record = MonitoredRecord(monitor, monitorAdapter)) {
        sum.Rx = counted(record->NewestRx());
        sum.Tx = counted(record->NewestTx());
    }
    return sum;
}
