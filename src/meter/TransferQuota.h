// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

class RecordList;

// The days of a quota period, the first and the last included.
struct QuotaPeriodRange {
    QDate First;
    QDate Last;

    qint64 Days() const { return First.daysTo(Last) + 1; }
    bool operator==(const QuotaPeriodRange&) const = default;
};

// The quota at a moment, as the command line reports it; the figures are bytes, a gigabyte
// being 2^30 of them.
struct QuotaStanding {
    bool Enabled = false;
    bool Weekly = false;
    QuotaPeriodRange Period;
    qint64 AllowanceBytes = 0;
    qint64 UsedBytes = 0;
    // The use at the period's end if it goes on as so far: used × the period's length ÷ the
    // part of it that has passed.
    qint64 ProjectedBytes = 0;
};

// The download allowance of the current month or ISO week, its file "Quota.tbp", and the
// rules of the quota panel's buttons and of its notifications. Status messages go out through
// postMessage.
class TransferQuota {
public:
    static inline const QString FileName = QStringLiteral("Quota.tbp");
    // The quota's gigabyte.
    static constexpr double BytesPerGB = 1024.0 * 1024.0 * 1024.0;

    explicit TransferQuota(std::function<void(const QString&)> postMessage);

    // Reads the file, or applies the defaults when it is missing, unreadable or unmarked.
    void LoadQuotaFile(const QString& path);
    // Writes Exists, QuotaSet, QuotaOn and QuotaPeriod through QSaveFile; false with a reason
    // when it cannot.
    bool SaveQuotaFile(const QString& path, QString* error = nullptr) const;

    // The period that holds today: with "Week" the ISO week's days that lie in today's calendar
    // year; otherwise the month from startDay to the day before it in the next month. A start
    // day past a month's end is that month's last day; one outside 1 to 31 counts as 1, the
    // calendar month.
    static QuotaPeriodRange PeriodOf(const QString& period, int startDay, const QDate& today);
    QuotaPeriodRange CurrentPeriod(const QDate& today) const { return PeriodOf(QuotaPeriod, QuotaStartDay, today); }
    // The received bytes of the records whose StartTime's date lies in the period, held at the
    // ends of qint64.
    static qint64 ReceivedIn(const RecordList& records, const QuotaPeriodRange& period);
    // The received bytes, in gigabytes, of the records in the period of `period` that holds today.
    static double QuotaUsed(const RecordList& records, const QString& period, const QDate& today, int startDay = 1);
    // QuotaUsedGB = QuotaUsed while on, 0 while off.
    void RefreshQuota(const RecordList& records, const QDate& today);
    // While on and the allowance is reached: posts "Transfer Quota Exceeded", switches checking
    // off and returns true; the caller shows the warning and refreshes.
    bool CheckQuota();
    // The quota at `now`, from the records; not enabled while off.
    QuotaStanding Standing(const RecordList& records, const QDateTime& now) const;

    // While on and below the allowance, the use of the last refresh has reached 80 % of it.
    bool WarningDue() const;
    // "80 % of your 50.0 GB monthly quota used (40.1 GB), 9 days left": the days from today to
    // the period's last day, both counted.
    QString WarningText(const QDate& today) const;
    // "50.0 GB monthly quota reached".
    QString ReachedText() const;

    // The buttons; each returns whether anything changed (the caller then refreshes).
    bool btnQuotaUpClick();
    bool btnQuotaDownClick();
    void SetQuotaOn(bool on);
    void TogglePeriod();

    // A quantity as the panel shows it: three significant digits, one decimal, " GB".
    static QString QuotaText(double gigabytes);

    double QuotaAmount = 0;
    bool QuotaOn = false;
    QString QuotaPeriod = QStringLiteral("Month");
    double QuotaUsedGB = 0;
    // From the settings file, not the quota file.
    int QuotaStartDay = 1;

private:
    bool Weekly() const;
    // "monthly" or "weekly".
    QString PeriodAdjective() const;

    std::function<void(const QString&)> Post;
};
