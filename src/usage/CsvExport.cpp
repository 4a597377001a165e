// SPDX-License-Identifier: GPL-3.0-or-later
#include "CsvExport.h"

#include "Environment.h"
#include "SafeWrite.h"

#include <QAbstractItemModel>
#include <QFile>

namespace {

// Lines are gathered and written in blocks of about this size: one system call per row would
// make a long history slow to export.
constexpr qsizetype BlockSize = 64 * 1024;

bool AppendLines(const QString& path, int rowCount, const std::function<QStringList(int)>& rowAt, QString* error)
{
    QFile file(path);
    // Unbuffered, so that a full disk shows at the write that meets it, not at a later flush.
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    QByteArray block;
    for (int row = 0; written && row < rowCount; ++row) {
        block += CsvExport::Line(rowAt(row));
        if (block.size() >= BlockSize || row == rowCount - 1) {
            written = WriteAll(file, block);
            block.clear();
        }
    }
    if (written) {
        file.close();
        written = file.error() == QFileDevice::NoError;
    }
    if (!written && error)
        *error = FileErrorText(file);
    return written;
}

// Starts the tick again when the export ends, however it ends.
class TickPause {
public:
    TickPause(const std::function<bool()>& pauseTick, const std::function<void(bool)>& resumeTick)
        : Resume(resumeTick), WasTicking(pauseTick())
    {
    }
    ~TickPause() { Resume(WasTicking); }
    TickPause(const TickPause&) = delete;
    TickPause& operator=(const TickPause&) = delete;

private:
    const std::function<void(bool)>& Resume;
    const bool WasTicking;
};

} // namespace

namespace CsvExport {

QByteArray Line(const QStringList& fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += QStringLiteral(", ");
        line += u'"' + fields.at(i) + u'"';
    }
    line += QStringLiteral("\r\n");
    return line.toLocal8Bit();
}

bool AppendRows(const QString& path, const QList<QStringList>& rows, QString* error)
{
    return AppendLines(
        path, int(rows.size()), [&](int row) { return rows.at(row); }, error);
}

bool AppendRows(const QString& path, const QAbstractItemModel& model, QString* error)
{
    const int columns = model.columnCount();
    const auto rowAt = [&](int row) {
        QStringList fields;
        fields.reserve(columns);
        for (int column = 0; column < columns; ++column)
            fields << model.index(row, column).data(Qt::DisplayRole).toString();
        return fields;
    };
    return AppendLines(path, model.rowCount(), rowAt, error);
}

bool ExportList(Environment& env, QWidget* parent, const QAbstractItemModel& model,
                const std::function<bool()>& pauseTick, const std::function<void(bool)>& resumeTick,
                const ExportTexts& texts)
{
    const QString path = env.AskSaveFileName(parent, texts.DialogTitle, DialogFilter, DefaultSuffix);
    if (path.isEmpty())
        return false;
    QString error;
    bool written = false;
    {
        const TickPause paused(pauseTick, resumeTick);
        written = AppendRows(path, model, &error);
    }
    if (!written)
        env.ShowMessage(parent, texts.FailureLead + error);
    return written;
}

} // namespace CsvExport
