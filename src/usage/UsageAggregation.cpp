// SPDX-License-Identifier: GPL-3.0-or-later
#include "UsageAggregation.h"

#include "Globals.h"
#include "LogFile.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace UsageAggregation {

namespace {

constexpr size_t MaxRecentDays = 7;
constexpr int FirstReportYear = 1900;
constexpr int LastReportYear = 9999;

// What the charts need of a record, taken once.
struct DatedBytes {
    double Start = 0;
    QDate Day;
    qint64 Received = 0;
    qint64 Sent = 0;
};

void Add(PeriodSums& sums, const TAccessLog& record)
{
    sums.Received = SaturatingAdd(sums.Received, record.BytesReceived());
    sums.Sent = SaturatingAdd(sums.Sent, record.BytesSent());
    // A record that ends before it starts (an older log, written across a clock step) adds
    // nothing rather than taking time away from the others.
    if (record.EndTime() > 0)
        sums.DurationDays += std::max(record.EndTime() - record.StartTime(), 0.0);
}

void Add(ChartEntry& entry, qint64 received, qint64 sent)
{
    entry.ReceivedBytes = SaturatingAdd(entry.ReceivedBytes, received);
    entry.SentBytes = SaturatingAdd(entry.SentBytes, sent);
    entry.ReceivedMB = WholeMegabytes(entry.ReceivedBytes);
    entry.SentMB = WholeMegabytes(entry.SentBytes);
}

ChartEntry DayEntry(const QDate& day)
{
    return {FormatShortDate(day), day};
}

// The records first .. last - 1, summed in one pass for each period that is wanted.
// Neighbouring records mostly start on the same day, so the periods of a day are worked out
// once per run of it.
std::array<PeriodSums, 4> SumRecords(const RecordList& records, int first, int last, const QDate& today,
                                     const std::array<bool, 4>& wanted)
{
    std::array<PeriodSums, 4> sums{};
    std::optional<QDate> knownDay;
    std::array<bool, 4> counts{};
    for (int i = first; i < last; ++i) {
        const TAccessLog record = *records.RecordAt(i);
        const QDate day = DateOfDateTimeValue(record.StartTime());
        if (day != knownDay) {
            knownDay = day;
            for (const Period period : Periods)
                counts[size_t(period)] = wanted[size_t(period)] && InPeriod(period, day, today);
        }
        for (const Period period : Periods) {
            if (counts[size_t(period)])
                Add(sums[size_t(period)], record);
        }
    }
    return sums;
}

// The records of one month, or of a whole year (month 0), in start order. A log written under
// a clock that was set back is out of that order; the stable sort keeps the log's order among
// records that started at the same time.
std::vector<DatedBytes> RecordsInStartOrder(const RecordList& records, int month, int year)
{
    std::vector<DatedBytes> found;
    for (int i = 0; i < records.RecordCount(); ++i) {
        const TAccessLog record = *records.RecordAt(i);
        const QDate day = DateOfDateTimeValue(record.StartTime());
        if (day.isValid() && day.year() == year && (month == 0 || day.month() == month))
            found.push_back({record.StartTime(), day, record.BytesReceived(), record.BytesSent()});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const DatedBytes& a, const DatedBytes& b) { return a.Start < b.Start; });
    return found;
}

} // namespace

qint64 SaturatingAdd(qint64 a, qint64 b)
{
    constexpr qint64 Max = std::numeric_limits<qint64>::max();
    constexpr qint64 Min = std::numeric_limits<qint64>::min();
    if (b > 0 && a > Max - b)
        return Max;
    if (b < 0 && a < Min - b)
        return Min;
    return a + b;
}

qint64 PeriodSums::Total() const
{
    return SaturatingAdd(Received, Sent);
}

PeriodTotals FormatPeriod(const PeriodSums& sums)
{
    return {FormatBytes1(sums.Received), FormatBytes1(sums.Sent), FormatBytes1(sums.Total()),
            FormatDuration(sums.DurationDays)};
}

bool InPeriod(Period period, const QDate& day, const QDate& today)
{
    if (!day.isValid() || !today.isValid())
        return false;
    switch (period) {
    case Period::Today:
        return day == today;
    case Period::Week:
        return InWeekOf(day, today);
    case Period::Month:
        return day.year() == today.year() && day.month() == today.month();
    case Period::Year:
        return day.year() == today.year();
    }
    return false;
}

PeriodSums SumPeriod(const RecordList& records, Period period, const QDate& today)
{
    std::array<bool, 4> wanted{};
    wanted[size_t(period)] = true;
    return SumRecords(records, 0, records.RecordCount(), today, wanted)[size_t(period)];
}

RecentDaysFigures RecentDays(const RecordList& records)
{
    // Kept newest date first. The log is in date order only while the clock never went back, so a
    // date's records may lie anywhere in it: each record joins its date's entry, and a date older
    // than the seven kept counts nowhere. A record with no date sorts after every date.
    RecentDaysFigures figures;
    std::vector<ChartEntry>& days = figures.Days;
    days.reserve(MaxRecentDays + 1);
    for (int i = 0; i < records.RecordCount(); ++i) {
        const TAccessLog record = *records.RecordAt(i);
        const QDate day = DateOfDateTimeValue(record.StartTime());
        auto place = std::find_if(days.begin(), days.end(), [&](const ChartEntry& entry) { return entry.Date <= day; });
        if (place == days.end() || place->Date != day) {
            if (place == days.end() && days.size() == MaxRecentDays)
                continue;
            place = days.insert(place, DayEntry(day));
            if (days.size() > MaxRecentDays)
                days.pop_back();
        }
        Add(*place, record.BytesReceived(), record.BytesSent());
    }
    qint64 received = 0;
    qint64 sent = 0;
    for (const ChartEntry& day : days) {
        received = SaturatingAdd(received, day.ReceivedBytes);
        sent = SaturatingAdd(sent, day.SentBytes);
    }
    figures.ReceivedMB = WholeMegabytes(received);
    figures.SentMB = WholeMegabytes(sent);
    return figures;
}

std::vector<ChartEntry> MonthDays(const RecordList& records, int month, int year)
{
    std::vector<ChartEntry> days;
    if (month < 1 || month > 12)
        return days;
    const std::vector<DatedBytes> found = RecordsInStartOrder(records, month, year);
    if (found.empty())
        return days;
    ChartEntry current = DayEntry(QDate(year, month, 1));
    for (const DatedBytes& record : found) {
        // In start order a record's day is never before the current one; should a corrupt
        // value say otherwise, it counts on the current day rather than looping.
        while (current.Date < record.Day) {
            days.push_back(current);
            current = DayEntry(current.Date.addDays(1));
        }
        Add(current, record.Received, record.Sent);
    }
    days.push_back(current);
    return days;
}

std::vector<ChartEntry> YearMonths(const RecordList& records, int year)
{
    static const std::array<QString, 12> Names{QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                                               QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"),
                                               QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                                               QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    std::vector<ChartEntry> months;
    for (const DatedBytes& record : RecordsInStartOrder(records, 0, year)) {
        if (months.empty() || months.back().Date.month() != record.Day.month())
            months.push_back({Names[size_t(record.Day.month() - 1)], QDate(year, record.Day.month(), 1)});
        Add(months.back(), record.Received, record.Sent);
    }
    return months;
}

std::vector<int> ReportYears(const RecordList& records, int currentYear)
{
    std::vector<int> years{currentYear};
    for (int i = 0; i < records.RecordCount(); ++i) {
        const QDate day = DateOfDateTimeValue(records.RecordAt(i)->StartTime());
        if (!day.isValid())
            continue;
        const int year = day.year();
        if (year >= FirstReportYear && year <= LastReportYear && year != years.back())
            years.push_back(year);
    }
    std::sort(years.begin(), years.end());
    years.erase(std::unique(years.begin(), years.end()), years.end());
    return years;
}

qint64 WholeMegabytes(qint64 bytes)
{
    return bytes / 1024 / 1024;
}

std::array<PeriodSums, 4> LiveTotals::Sums(const RecordList& records, const QDate& today)
{
    const int count = records.RecordCount();
    if (today != SummedDay || records.Revision() != SummedRevision || count != SummedCount) {
        Finished = SumRecords(records, 0, count - 1, today, {true, true, true, true});
        SummedDay = today;
        SummedRevision = records.Revision();
        SummedCount = count;
    }
    std::array<PeriodSums, 4> sums = Finished;
    if (const std::optional<const TAccessLog> newest = records.Newest()) {
        const QDate day = DateOfDateTimeValue(newest->StartTime());
        for (const Period period : Periods) {
            if (InPeriod(period, day, today))
                Add(sums[size_t(period)], *newest);
        }
    }
    return sums;
}

} // namespace UsageAggregation
