// SPDX-License-Identifier: GPL-3.0-or-later
#include "TransferQuota.h"

#include "Globals.h"
#include "IniFile.h"
#include "LogFile.h"
#include "UsageAggregation.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

const QString Section = QStringLiteral("Quota");
const QString Month = QStringLiteral("Month");
const QString Week = QStringLiteral("Week");

// The buttons stop at 999.5; anything far beyond that in the file was not written by us.
constexpr double MaxAmount = 1e6;
// Room for the largest 64-bit byte count in gigabytes, so the quota text stays fixed-point.
constexpr int TextPrecision = 10;
constexpr double Step = 0.5;
// The share of the allowance whose use is told once per period.
constexpr double WarningShare = 0.8;

// The date-time value of a date's midnight: its day number.
double DayValue(const QDate& date)
{
    return double(QDate(1899, 12, 30).daysTo(date));
}

// The day startDay stands for in the month of `day`: the month's last day when it is shorter.
QDate StartInMonthOf(const QDate& day, int startDay)
{
    const QDate first(day.year(), day.month(), 1);
    return first.addDays(std::min(startDay, first.daysInMonth()) - 1);
}

// used × lengthDays ÷ passedDays in whole bytes, held at the end of qint64; the use itself
// while nothing of the period has passed.
qint64 Projection(qint64 used, double lengthDays, double passedDays)
{
    if (used <= 0 || !(passedDays > 0))
        return used;
    const long double projected = static_cast<long double>(used) * lengthDays / passedDays;
    // 2^63, the first value past the end of qint64.
    if (projected >= 0x1p63L)
        return std::numeric_limits<qint64>::max();
    return std::llround(projected);
}

QLocale WithoutGroups(QLocale locale)
{
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

// The user's separator, or a full stop from a file written under another locale. Not-a-number,
// infinite, negative and absurd amounts read as 0.
double ReadAmount(const QString& text)
{
    bool ok = false;
    double value = WithoutGroups(QLocale()).toDouble(text, &ok);
    if (!ok)
        value = WithoutGroups(QLocale::c()).toDouble(text, &ok);
    if (!ok || std::signbit(value) || !(value <= MaxAmount))
        return 0;
    return value;
}

// Any integer other than 0 is on.
bool ReadSwitch(const QString& text)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    return ok && value != 0;
}

} // namespace

TransferQuota::TransferQuota(std::function<void(const QString&)> postMessage) : Post(std::move(postMessage)) {}

void TransferQuota::LoadQuotaFile(const QString& path)
{
    QuotaAmount = 0;
    QuotaOn = false;
    QuotaPeriod = Month;
    IniFile file;
    // A missing or unreadable file reads as empty and so has no marker.
    file.Load(path);
    if (file.Value(Section, QStringLiteral("Exists")).isEmpty())
        return;
    QuotaAmount = ReadAmount(file.Value(Section, QStringLiteral("QuotaSet")));
    QuotaOn = ReadSwitch(file.Value(Section, QStringLiteral("QuotaOn")));
    const QString period = file.Value(Section, QStringLiteral("QuotaPeriod"));
    if (!period.isEmpty())
        QuotaPeriod = period;
}

bool TransferQuota::SaveQuotaFile(const QString& path, QString* error) const
{
    IniFile file;
    file.Load(path);
    file.SetValue(Section, QStringLiteral("Exists"), QStringLiteral("YES"));
    file.SetValue(Section, QStringLiteral("QuotaSet"),
                  WithoutGroups(QLocale()).toString(QuotaAmount, 'f', QLocale::FloatingPointShortest));
    file.SetValue(Section, QStringLiteral("QuotaOn"), QuotaOn ? QStringLiteral("1") : QStringLiteral("0"));
    file.SetValue(Section, QStringLiteral("QuotaPeriod"), QuotaPeriod);
    return file.Save(path, error);
}

QuotaPeriodRange TransferQuota::PeriodOf(const QString& period, int startDay, const QDate& today)
{
    if (period == Week) {
        // The days InWeekOf counts, at most six on either side of today.
        QuotaPeriodRange week{today, today};
        while (InWeekOf(week.First.addDays(-1), today))
            week.First = week.First.addDays(-1);
        while (InWeekOf(week.Last.addDays(1), today))
            week.Last = week.Last.addDays(1);
        return week;
    }
    if (startDay < 1 || startDay > 31)
        startDay = 1;
    QDate first = StartInMonthOf(today, startDay);
    if (first > today)
        first = StartInMonthOf(today.addMonths(-1), startDay);
    return {first, StartInMonthOf(first.addMonths(1), startDay).addDays(-1)};
}

qint64 TransferQuota::ReceivedIn(const RecordList& records, const QuotaPeriodRange& period)
{
    const double first = DayValue(period.First);
    const double last = DayValue(period.Last);
    qint64 sum = 0;
    for (int i = 0; i < records.RecordCount(); ++i) {
        const std::optional<const TAccessLog> record = records.RecordAt(i);
        // The whole part of a date-time value is its day, also before day zero.
        const double day = std::trunc(record->StartTime());
        if (day >= first && day <= last)
            sum = UsageAggregation::SaturatingAdd(sum, record->BytesReceived());
    }
    return sum;
}

double TransferQuota::QuotaUsed(const RecordList& records, const QString& period, const QDate& today, int startDay)
{
    return double(ReceivedIn(records, PeriodOf(period, startDay, today))) / BytesPerGB;
}

void TransferQuota::RefreshQuota(const RecordList& records, const QDate& today)
{
    QuotaUsedGB = QuotaOn ? QuotaUsed(records, QuotaPeriod, today, QuotaStartDay) : 0;
}

bool TransferQuota::CheckQuota()
{
    if (!QuotaOn || QuotaUsedGB < QuotaAmount)
        return false;
    Post(QStringLiteral("Transfer Quota Exceeded"));
    QuotaOn = false;
    return true;
}

QuotaStanding TransferQuota::Standing(const RecordList& records, const QDateTime& now) const
{
    if (!QuotaOn)
        return {};
    QuotaStanding standing;
    standing.Enabled = true;
    standing.Weekly = Weekly();
    standing.Period = CurrentPeriod(now.date());
    standing.AllowanceBytes = std::llround(QuotaAmount * BytesPerGB);
    standing.UsedBytes = ReceivedIn(records, standing.Period);
    const double passedDays = ToDateTimeValue(now) - DayValue(standing.Period.First);
    standing.ProjectedBytes = Projection(standing.UsedBytes, double(standing.Period.Days()), passedDays);
    return standing;
}

bool TransferQuota::WarningDue() const
{
    return QuotaOn && QuotaUsedGB < QuotaAmount && QuotaUsedGB >= WarningShare * QuotaAmount;
}

QString TransferQuota::WarningText(const QDate& today) const
{
    const qint64 daysLeft = today.daysTo(CurrentPeriod(today).Last) + 1;
    return QStringLiteral("%1 % of your %2 %3 quota used (%4), %5")
        .arg(QString::number(qRound(WarningShare * 100)), QuotaText(QuotaAmount), PeriodAdjective(),
             QuotaText(QuotaUsedGB),
             daysLeft == 1 ? QStringLiteral("1 day left") : QStringLiteral("%1 days left").arg(daysLeft));
}

QString TransferQuota::ReachedText() const
{
    return QStringLiteral("%1 %2 quota reached").arg(QuotaText(QuotaAmount), PeriodAdjective());
}

bool TransferQuota::Weekly() const
{
    return QuotaPeriod == Week;
}

QString TransferQuota::PeriodAdjective() const
{
    return Weekly() ? QStringLiteral("weekly") : QStringLiteral("monthly");
}

bool TransferQuota::btnQuotaUpClick()
{
    if (QuotaAmount > 999)
        return false;
    QuotaAmount += Step;
    Post(QStringLiteral("Transfer Quota Updated"));
    return true;
}

bool TransferQuota::btnQuotaDownClick()
{
    if (QuotaAmount <= 0)
        return false;
    QuotaAmount -= Step;
    Post(QStringLiteral("Transfer Quota Updated"));
    return true;
}

void TransferQuota::SetQuotaOn(bool on)
{
    QuotaOn = on;
    Post(on ? QStringLiteral("Transfer Quota is now On") : QStringLiteral("Transfer Quota is now Off"));
}

void TransferQuota::TogglePeriod()
{
    if (QuotaPeriod == Month) {
        QuotaPeriod = Week;
        Post(QStringLiteral("Transfer Quota Period is Weekly"));
    } else {
        QuotaPeriod = Month;
        Post(QStringLiteral("Transfer Quota Period is Monthly"));
    }
}

QString TransferQuota::QuotaText(double gigabytes)
{
    const double rounded = QString::number(gigabytes, 'g', 3).toDouble();
    return FormatFixed(rounded, 1, TextPrecision) + QStringLiteral(" GB");
}
