// SPDX-License-Identifier: GPL-3.0-or-later
#include "UsageReport.h"

#include "Globals.h"
#include "UsageAggregation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QLocale>
#include <QStringList>

#include <array>
#include <cmath>
#include <limits>

namespace UsageReport {

namespace {

using namespace UsageAggregation;

// Multiplies a duration in days into seconds, so 0.5 days gives 43200.
constexpr double SecondsPerDay = 86400;

// Indexed by Period's value, so the order must stay Today, Week, Month, Year, as in the enum.
const std::array<QString, 4> PeriodNames{QStringLiteral("Today"), QStringLiteral("This Week"),
                                         QStringLiteral("This Month"), QStringLiteral("This Year")};
// The JSON keys, indexed by Period in the same order as PeriodNames.
const std::array<QString, 4> PeriodKeys{QStringLiteral("today"), QStringLiteral("week"), QStringLiteral("month"),
                                        QStringLiteral("year")};

// The first column is aligned left, the figures right.
const QList<bool> FiguresRight{false, true, true, true, true};

// Each period is summed by its own SumPeriod pass, so the log is read four times.
std::array<PeriodSums, 4> AllPeriods(const RecordList& records, const QDate& today)
{
    std::array<PeriodSums, 4> sums;
    for (const Period period : Periods)
        sums[size_t(period)] = SumPeriod(records, period, today);
    return sums;
}

QString GigabyteText(qint64 bytes)
{
    return TransferQuota::QuotaText(double(bytes) / TransferQuota::BytesPerGB);
}

// "Quota  40.1 GB of 50.0 GB this month (to 14 Jan), about 56.8 GB at this rate", or nothing
// while the quota is off.
QString QuotaLine(const QuotaStanding& quota)
{
    // Returns an empty string, so the text report adds no line at all while the quota is off.
    if (!quota.Enabled)
        return {};
    return QStringLiteral("Quota  %1 of %2 this %3 (to %4), about %5 at this rate\n")
        .arg(GigabyteText(quota.UsedBytes), GigabyteText(quota.AllowanceBytes),
             quota.Weekly ? QStringLiteral("week") : QStringLiteral("month"),
             QLocale().toString(quota.Period.Last, QStringLiteral("d MMM")), GigabyteText(quota.ProjectedBytes));
}

QJsonObject QuotaObject(const QuotaStanding& quota)
{
    // A quota that is off carries only the "enabled" key and none of the figures.
    if (!quota.Enabled)
        return {{QStringLiteral("enabled"), false}};
    return {{QStringLiteral("enabled"), true},
            {QStringLiteral("period"), quota.Weekly ? QStringLiteral("week") : QStringLiteral("month")},
            {QStringLiteral("start"), quota.Period.First.toString(Qt::ISODate)},
            {QStringLiteral("end"), quota.Period.Last.toString(Qt::ISODate)},
            {QStringLiteral("allowance"), quota.AllowanceBytes},
            {QStringLiteral("used"), quota.UsedBytes},
            {QStringLiteral("projected"), quota.ProjectedBytes}};
}

} // namespace

QString ReportText(const RecordList& records, const QDate& today, const QuotaStanding& quota)
{
    const std::array<PeriodSums, 4> sums = AllPeriods(records, today);
    // The heading row: an empty cell above the period names, then one heading for each figure
    // column.
    QList<QStringList> periods{{QString(), QStringLiteral("Download"), QStringLiteral("Upload"),
                                QStringLiteral("Total"), QStringLiteral("Duration")}};
    for (const Period period : Periods) {
        const PeriodTotals texts = FormatPeriod(sums[size_t(period)]);
        periods << QStringList{PeriodNames[size_t(period)], texts.Download, texts.Upload, texts.Total, texts.Duration};
    }

    const RecentDaysFigures recent = RecentDays(records);
    // The quota line, when there is one, sits between the periods table and the newline that comes
    // before the days table.
    QString text = TextTable(periods, FiguresRight) + QuotaLine(quota) + u'\n';
    if (recent.Days.empty())
        return text + QStringLiteral("Last 7 active days: none\n");
    QList<QStringList> days{
        {QStringLiteral("Last 7 active days"), QStringLiteral("Download MB"), QStringLiteral("Upload MB")}};
    for (const ChartEntry& day : recent.Days)
        days << QStringList{day.Label.isEmpty() ? QStringLiteral("?") : day.Label, QString::number(day.ReceivedMB),
                            QString::number(day.SentMB)};
    // The totals are turned into megabytes once after summing, so two days of 1.5 MB each show 1
    // and 1, but a Total of 3.
    days << QStringList{QStringLiteral("Total"), QString::number(recent.ReceivedMB), QString::number(recent.SentMB)};
    return text + TextTable(days, FiguresRight);
}

QByteArray ReportJson(const RecordList& records, const QDate& today, const QuotaStanding& quota)
{
    const std::array<PeriodSums, 4> sums = AllPeriods(records, today);
    QJsonObject report;
    for (const Period period : Periods) {
        const PeriodSums& figures = sums[size_t(period)];
        report.insert(PeriodKeys[size_t(period)],
                      QJsonObject{{QStringLiteral("download"), figures.Received},
                                  {QStringLiteral("upload"), figures.Sent},
                                  {QStringLiteral("total"), figures.Total()},
                                  {QStringLiteral("duration_seconds"), DurationSeconds(figures.DurationDays)}});
    }
    QJsonArray days;
    for (const ChartEntry& day : RecentDays(records).Days) {
        // A day that is not a valid date gives a JSON null rather than an empty string.
        const QJsonValue date = day.Date.isValid() ? QJsonValue(day.Date.toString(Qt::ISODate)) : QJsonValue();
        days.append(QJsonObject{{QStringLiteral("date"), date},
                                {QStringLiteral("download"), day.ReceivedBytes},
                                {QStringLiteral("upload"), day.SentBytes}});
    }
    report.insert(QStringLiteral("recent_days"), days);
    report.insert(QStringLiteral("quota"), QuotaObject(quota));
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}

qint64 DurationSeconds(double days)
{
    // The negated test also sends NaN to 0, since every comparison with NaN is false.
    if (!(days > 0))
        return 0;
    // Rounds to the nearest second, so 1.5 / 86400 days gives 2.
    const double seconds = std::round(days * SecondsPerDay);
    // 2^63, the first value past the end of qint64.
    if (seconds >= 0x1p63)
        return std::numeric_limits<qint64>::max();
    return qint64(seconds);
}

} // namespace UsageReport
