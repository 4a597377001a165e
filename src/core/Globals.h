// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The version the program reports everywhere: windows, settings file, tray hint, update check.
inline const QString ProgramVersion = QStringLiteral("7.04");
inline const QString ProgramName = QStringLiteral("Tallybird");
// Names the desktop entry, the icon and the AppStream metadata, and ties windows to the entry.
inline const QString DesktopId = QStringLiteral("net.tallybird.Tallybird");

// Byte counts, rates and durations in the program's fixed text forms. Units are binary
// (1 KB = 1024 bytes); the decimal separator is that of QLocale().
QString FormatBytes1(qint64 count);
// The same with the decimal separator given, for a list that writes thousands of them.
QString FormatBytes1(qint64 count, QStringView separator);
QString FormatBytes2(qint64 count);
QString FormatTotal(qint64 count);
// Rate in bytes per second; unitsSetting is the "Units" setting (1 = kilobits).
QString FormatRate(qint64 bytesPerSecond, int decimals, int unitsSetting);
// FormatRate's number without its unit; empty when it cannot be formed.
QString FormatRateNumber(qint64 bytesPerSecond, int decimals, int unitsSetting);
QString RateUnit(int unitsSetting);
QString FormatWholeUnits(qint64 bytesPerSecond);
// A duration in days as hours:minutes:seconds.
QString FormatDuration(double days);

// The command line's tables: columns two blanks apart, each as wide as its widest cell, aligned
// right where rightAligned says so (left beyond its end), lines without trailing blanks, each
// ending with "\n".
QString TextTable(const QList<QStringList>& rows, const QList<bool>& rightAligned);

// Fixed-point text with halves rounded away from zero; falls back to scientific notation when
// the value has more than `precision` digits before the separator.
QString FormatFixed(double value, int decimals, int precision);
QString FormatFixed(double value, int decimals, int precision, QStringView separator);

// Date-time values as the session files store them: days since 30 December 1899, local time.
double ToDateTimeValue(const QDateTime& local);
QDateTime FromDateTimeValue(double value);
// The calendar date of a date-time value, without the time zone lookup a QDateTime makes.
QDate DateOfDateTimeValue(double value);
// Whether `day` lies in the Monday-to-Sunday week of `today` and in today's calendar year. The
// quota and the reports share this rule: the days of the week that belong to the year before
// (or after) do not count, so the first days of January never count again at the end of
// December, when the last days of the year already lie in the next year's week 1.
bool InWeekOf(const QDate& day, const QDate& today);

// The user's short date (always with a four-digit year) and long time (with seconds, without
// the time-zone name), from QLocale(). Every window and file uses these.
QString ShortDateFormat();
QString LongTimeFormat();
QString FormatShortDate(const QDate& date);
QString FormatLongTime(const QTime& time);
