// SPDX-License-Identifier: GPL-3.0-or-later
#include "TransferQuota.h"

#include "Globals.h"
#include "IniFile.h"
#include "LogFile.h"

#include <QLocale>

#include <array>
#include <cmath>
#include <utility>

namespace {

const QString Section = QStringLiteral("Quota");
const QString Month = QStringLiteral("Month");
const QString Week = QStringLiteral("Week");

constexpr double BytesPerGB = 1024.0 * 1024.0 * 1024.0;
// The buttons stop at 999.5; anything far beyond that in the file was not written by us.
constexpr double MaxAmount = 1e6;
// Room for the largest 64-bit byte count in gigabytes, so the quota text stays fixed-point.
constexpr int TextPrecision = 10;
constexpr double Step = 0.5;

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

double TransferQuota::QuotaUsed(const RecordList& records, const QString& period, const QDate& today)
{
    // Which days of today's calendar year belong to the period, worked out once so that each
    // record costs one lookup. The week is the reports' week (InWeekOf).
    const bool byWeek = period == Week;
    const QDate newYear(today.year(), 1, 1);
    const int dayCount = today.daysInYear();
    std::array<bool, 366> inPeriod{};
    for (int i = 0; i < dayCount; ++i) {
        const QDate day = newYear.addDays(i);
        inPeriod[size_t(i)] = byWeek ? InWeekOf(day, today) : day.month() == today.month();
    }

    const double origin = double(QDate(1899, 12, 30).daysTo(newYear));
    // Unsigned, so corrupt counts wrap instead of overflowing.
    quint64 sum = 0;
    for (int i = 0; i < records.RecordCount(); ++i) {
        const std::optional<const TAccessLog> record = records.RecordAt(i);
        // The whole part of a date-time value is its day, also before day zero.
        const double day = std::trunc(record->StartTime()) - origin;
        if (day >= 0 && day < dayCount && inPeriod[size_t(day)])
            sum += quint64(record->BytesReceived());
    }
    return double(qint64(sum)) / BytesPerGB;
}

void TransferQuota::RefreshQuota(const RecordList& records, const QDate& today)
{
    QuotaUsedGB = QuotaOn ? QuotaUsed(records, QuotaPeriod, today) : 0;
}

bool TransferQuota::CheckQuota()
{
    if (!QuotaOn || QuotaUsedGB < QuotaAmount)
        return false;
    Post(QStringLiteral("Transfer Quota Exceeded"));
    QuotaOn = false;
    return true;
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
