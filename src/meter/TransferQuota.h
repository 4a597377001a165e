// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>

#include <functional>

class RecordList;

// The download allowance of the current month or ISO week, its file "Quota.tbp", and the
// rules of the quota panel's buttons. Status messages go out through postMessage.
class TransferQuota {
public:
    static inline const QString FileName = QStringLiteral("Quota.tbp");

    explicit TransferQuota(std::function<void(const QString&)> postMessage);

    // Reads the file, or applies the defaults when it is missing, unreadable or unmarked.
    void LoadQuotaFile(const QString& path);
    // Writes Exists, QuotaSet, QuotaOn and QuotaPeriod through QSaveFile; false with a reason
    // when it cannot.
    bool SaveQuotaFile(const QString& path, QString* error = nullptr) const;

    // The received bytes, in gigabytes, of the records that started in today's month (or ISO
    // week, with "Week") of today's calendar year.
    static double QuotaUsed(const RecordList& records, const QString& period, const QDate& today);
    // QuotaUsedGB = QuotaUsed while on, 0 while off.
    void RefreshQuota(const RecordList& records, const QDate& today);
    // While on and the allowance is reached: posts "Transfer Quota Exceeded", switches checking
    // off and returns true; the caller shows the warning and refreshes.
    bool CheckQuota();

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

private:
    std::function<void(const QString&)> Post;
};
