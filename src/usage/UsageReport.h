// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TransferQuota.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QtGlobal>

class RecordList;

// The usage report of the command line (tallybird --report): the totals of today, this week,
// this month and this year, and the last seven dates with sessions, newest first, as the reports
// window shows them, and the transfer quota. A report given no quota's standing has the quota
// off.
namespace UsageReport {

// Two tables for a terminal: the period rows in the reports window's texts, then each active
// day's megabytes; between them, while the quota is on, the line
//   Quota  40.1 GB of 50.0 GB this month (to 14 Jan), about 56.8 GB at this rate
// Lines end with "\n".
QString ReportText(const RecordList& records, const QDate& today, const QuotaStanding& quota = {});

// One JSON object:
//   {"today": {"download": bytes, "upload": bytes, "total": bytes, "duration_seconds": s},
//    "week": {...}, "month": {...}, "year": {...},
//    "recent_days": [{"date": "YYYY-MM-DD", "download": bytes, "upload": bytes}, ...],
//    "quota": {"enabled": true, "period": "month" or "week", "start": "YYYY-MM-DD",
//              "end": "YYYY-MM-DD", "allowance": bytes, "used": bytes, "projected": bytes}}
// with "quota": {"enabled": false} while the quota is off. Every figure is a whole number; a
// day that is not a calendar date has a null date.
QByteArray ReportJson(const RecordList& records, const QDate& today, const QuotaStanding& quota = {});

// A duration in days as whole seconds, rounded; 0 for a negative one, as its text shows
// 00:00:00, and held at the end of qint64.
qint64 DurationSeconds(double days);

} // namespace UsageReport
