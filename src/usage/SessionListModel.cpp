// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionListModel.h"

#include "LogFile.h"
#include "SessionRecorder.h"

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
    if (role != Qt::DisplayRole)
        return {};
    if (index.row() == Rows - 1)
        return NewestTexts.value(index.column());
    const std::optional<const TAccessLog> record = Records.RecordAt(index.row());
    return record ? Texts(*record).value(index.column()) : QVariant();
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

QStringList SessionListModel::Texts(const TAccessLog& record) const
{
    return Shown == Columns::Main ? SessionRecorder::RowTexts(record) : SessionRecorder::ReportRowTexts(record);
}

bool SessionListModel::RightAligned(int column) const
{
    // The byte counts are right-aligned in both lists; the main list's duration too.
    return Shown == Columns::Main ? column >= 2 : column == 3 || column == 4;
}
