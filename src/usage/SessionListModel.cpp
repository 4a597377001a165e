// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionListModel.h"

#include "CsvExport.h"
#include "Globals.h"
#include "LogFile.h"

#include <cmath>
#include <utility>

namespace {

constexpr qint64 MsecsPerDay = 86400000;

// The date and the time of day of a date-time value, as the fields of FromDateTimeValue's
// result, without the time zone lookup that building a local QDateTime makes: that lookup was
// most of the cost of a row. The time is the fraction's milliseconds, as ToDateTimeValue put
// them there; a value before day zero, or one whose fraction rounds to a whole day, takes the
// long way.
std::pair<QDate, QTime> DateAndTimeOf(double value)
{
    const QDate date = DateOfDateTimeValue(value);
    if (date.isValid() && value >= 0) {
        const double days = double(QDate(1899, 12, 30).daysTo(date));
        const qint64 msecs = std::llround((value - days) * MsecsPerDay);
        if (msecs >= 0 && msecs < MsecsPerDay)
            return {date, QTime::fromMSecsSinceStartOfDay(int(msecs))};
    }
    const QDateTime local = FromDateTimeValue(value);
    return {local.date(), local.time()};
}

} // namespace

SessionListModel::SessionListModel(const RecordList& records, Columns columns, QObject* parent)
    : QAbstractTableModel(parent), Records(records), Shown(columns)
{
}

void SessionListModel::Fill()
{
    beginResetModel();
    Rows = Records.RecordCount();
    NewestTexts = Rows > 0 ? Texts(*Records.RecordAt(Rows - 1)) : QStringList();
    endResetModel();
}

int SessionListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Rows;
}

int SessionListModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return Shown == Columns::Main ? MainColumnCount : ReportsColumnCount;
}

QVariant SessionListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= Rows)
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(RightAligned(index.column()) ? Qt::AlignRight | Qt::AlignVCenter
                                                                : Qt::AlignLeft | Qt::AlignVCenter);
    if (role == CsvExport::RowTextsRole)
        return RowTexts(index.row());
    if (role != Qt::DisplayRole)
        return {};
    return RowTexts(index.row()).value(index.column());
}

QVariant SessionListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList headings{QStringLiteral("Date"),     QStringLiteral("Time"),    QStringLiteral("Duration"),
                                      QStringLiteral("Send"),     QStringLiteral("Receive"), QStringLiteral("Local IP"),
                                      QStringLiteral("Remote IP")};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= columnCount())
        return {};
    return headings.value(section);
}

QStringList SessionListModel::RowTexts(int row) const
{
    if (row == Rows - 1)
        return NewestTexts;
    const std::optional<const TAccessLog> record = Records.RecordAt(row);
    return record ? Texts(*record) : QStringList();
}

// The list's texts: the short date and the long time of StartTime, FormatDuration,
// FormatBytes1 of the bytes sent and received; the reports window's list adds the addresses.
QStringList SessionListModel::Texts(const TAccessLog& record) const
{
    // Worked out again only when the locale changes.
    if (!Forms || Forms->Locale != QLocale())
        Forms = TextForms{QLocale(),    ShortDateFormat(), LongTimeFormat(), QLocale().decimalPoint(),
                          std::nullopt, QString()};
    const auto [date, time] = DateAndTimeOf(record.StartTime());
    if (Forms->LastDate != date) {
        Forms->LastDate = date;
        Forms->LastDateText = Forms->Locale.toString(date, Forms->DateFormat);
    }
    QStringList texts{Forms->LastDateText, Forms->Locale.toString(time, Forms->TimeFormat),
                      FormatDuration(record.EndTime() - record.StartTime()),
                      FormatBytes1(record.BytesSent(), Forms->Separator),
                      FormatBytes1(record.BytesReceived(), Forms->Separator)};
    if (Shown == Columns::Reports)
        texts << record.LocalIP() << record.RemoteIP();
    return texts;
}

bool SessionListModel::RightAligned(int column) const
{
    // The byte counts are right-aligned in both lists; the main list's duration too.
    return Shown == Columns::Main ? column >= 2 : column == 3 || column == 4;
}
