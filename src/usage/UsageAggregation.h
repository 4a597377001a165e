// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <array>
#include <vector>

class RecordList;

// The figures the reports show, taken from the session log. A record belongs to a day, week,
// month or year by its StartTime alone; its whole bytes and duration count there. Sums
// saturate at the ends of qint64 instead of wrapping, so a corrupt record cannot turn a total
// negative.
namespace UsageAggregation {

enum class Period { Today, Week, Month, Year };
inline constexpr std::array<Period, 4> Periods{Period::Today, Period::Week, Period::Month, Period::Year};

// a + b, held at the ends of qint64 where the sum would leave its range.
qint64 SaturatingAdd(qint64 a, qint64 b);

struct PeriodSums {
    qint64 Received = 0;
    qint64 Sent = 0;
    // EndTime - StartTime of the records with an EndTime, in days.
    double DurationDays = 0;

    // Received + Sent, saturating.
    qint64 Total() const;
    bool operator==(const PeriodSums&) const = default;
};

// The four texts of a period: Download, Upload and Total by FormatBytes1, Duration by
// FormatDuration.
struct PeriodTotals {
    QString Download;
    QString Upload;
    QString Total;
    QString Duration;
};

PeriodTotals FormatPeriod(const PeriodSums& sums);

// Whether a record started on `day` counts in the period around `today`: the same day; the
// same Monday-to-Sunday week within the same calendar year (InWeekOf, the quota's week); the
// same month of the same year; the same year. An invalid day counts nowhere.
bool InPeriod(Period period, const QDate& day, const QDate& today);

// One pass over the log.
PeriodSums SumPeriod(const RecordList& records, Period period, const QDate& today);

// One bar: its label, and the received and sent bytes in whole megabytes (truncated).
struct ChartEntry {
    QString Label;
    QDate Date; // the day of a day's bar; the first of the month for a month's
    qint64 ReceivedMB = 0;
    qint64 SentMB = 0;
    // The sums the megabytes come from.
    qint64 ReceivedBytes = 0;
    qint64 SentBytes = 0;
};

// The last seven active days, newest first, and the megabytes of those days' records, each
// total turned into megabytes once after summing.
struct RecentDaysFigures {
    std::vector<ChartEntry> Days;
    qint64 ReceivedMB = 0;
    qint64 SentMB = 0;
};

// The seven latest dates on which a record started, each labelled with its short date and
// holding every record of that date, wherever the log has it (a clock set back puts older dates
// after newer ones). Records of older dates count nowhere.
RecentDaysFigures RecentDays(const RecordList& records);
// Days 1 to the last active day of the month, the days between active ones at zero, each
// labelled with its short date. Records are taken in start order, also when the log is not
// (the clock was set back), so no day shows twice.
std::vector<ChartEntry> MonthDays(const RecordList& records, int month, int year);
// One entry per active month of the year, in calendar order, labelled "Jan" .. "Dec".
std::vector<ChartEntry> YearMonths(const RecordList& records, int year);
// The years 1900 to 9999 that hold records, and currentYear, in ascending order.
std::vector<int> ReportYears(const RecordList& records, int currentYear);

// Bytes in whole megabytes, truncated toward zero.
qint64 WholeMegabytes(qint64 bytes);

// The four period sums, kept from tick to tick: the finished records are summed once, and the
// newest record, the session in progress, is added afresh at each call. A new day or a change
// to the log other than to its newest record (RecordList::Revision) makes a fresh sum. The
// figures are always those four fresh passes would give.
class LiveTotals {
public:
    std::array<PeriodSums, 4> Sums(const RecordList& records, const QDate& today);

private:
    std::array<PeriodSums, 4> Finished{};
    QDate SummedDay;
    quint64 SummedRevision = 0;
    int SummedCount = -1;
};

} // namespace UsageAggregation
