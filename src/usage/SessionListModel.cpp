// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionListModel.h"

#include "LogFile.h"
#include "SessionRecorder.h"

SessionListModel::SessionListModel(const RecordList& records, QObject* parent)
    : QAbstractTableModel(parent), Records(records)
{
}

void SessionListModel::Fill()
{
    beginResetModel();
    Rows = Records.RecordCount();
    NewestTexts = Rows > 0 ? SessionRecorder::RowTexts(*Records.RecordAt(Rows - 1)) : QStringList();
    endResetModel();
}

int SessionListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Rows;
}

int SessionListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SessionListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= Rows)
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(index.column() >= 2 ? Qt::AlignRight | Qt::AlignVCenter
                                                       : Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    if (index.row() == Rows - 1)
        return NewestTexts.value(index.column());
    const std::optional<const TAccessLog> record = Records.RecordAt(index.row());
    return record ? SessionRecorder::RowTexts(*record).value(index.column()) : QVariant();
}

QVariant SessionListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList headings{QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Duration"),
                                      QStringLiteral("Send"), QStringLiteral("Receive")};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return headings.value(section);
}
