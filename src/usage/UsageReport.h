// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QtGlobal>

class RecordList;

// The usage report of the command line (tallybird --report): the totals of today, this week,
// this month and this year, and the last seven dates with sessions, newest first, as the reports
// window shows them.
namespace UsageReport {

// Two tables for a terminal: the period rows in the reports window's texts, then each active
// day's megabytes. Lines end with "\n".
QString ReportText(const RecordList& records, const QDate& today);

// One JSON object:
//   {"today": {"download": bytes, "upload": bytes, "total": bytes, "duration_seconds": s},
//    "week": {...}, "month": {...}, "year": {...},
//    "recent_days": [{"date": "YYYY-MM-DD", "download": bytes, "upload": bytes}, ...]}
// Every figure is a whole number; a day that is not a calendar date has a null date.
QByteArray ReportJson(const RecordList& records, const QDate& today);

// A duration in days as whole seconds, rounded; 0 for a negative one, as its text shows
// 00:00:00, and held at the end of qint64.
qint64 DurationSeconds(double days);

} // namespace UsageReport
