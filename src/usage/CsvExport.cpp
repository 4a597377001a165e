// SPDX-License-Identifier: GPL-3.0-or-later
#include "CsvExport.h"

#include "Environment.h"
#include "SafeWrite.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QStringEncoder>

namespace {

// Lines are gathered and written in blocks of about this size: one system call per row would
// make a long history slow to export.
constexpr qsizetype BlockSize = 64 * 1024;

// Adds the row's line at the end of bytes: the fields encoded straight into it, in the system's
// 8-bit encoding as toLocal8Bit() gives it, with no text of their own in between. Stateless, so
// that a lone surrogate at a field's end is replaced there, as in a line encoded whole.
void AppendLine(QByteArray& bytes, const QStringList& fields)
{
    QStringEncoder encoder(QStringEncoder::System, QStringConverter::Flag::Stateless);
    qsizetype length = 2;
    for (const QString& field : fields)
        length += 4 + field.size();
    const qsizetype start = bytes.size();
    bytes.resize(start + encoder.requiredSpace(length));
    char* end = bytes.data() + start;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            *end++ = ',';
            *end++ = ' ';
        }
        *end++ = '"';
        end = encoder.appendToBuffer(end, fields.at(i));
        *end++ = '"';
    }
    *end++ = '\r';
    *end++ = '\n';
    bytes.resize(end - bytes.constData());
}

bool AppendLines(const QString& path, int rowCount, const std::function<QStringList(int)>& rowAt, QString* error)
{
    QFile file(path);
    const bool existed = file.exists();
    // Unbuffered, so that a full disk shows at the write that meets it, not at a later flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        if (error)
            *error = FileErrorText(file);
        return false;
    }
    // Until the last line is in, a failure, or a row that cannot be read, takes back what this
    // export added: a row cut off mid-field would read as a damaged last line. A file it created
    // goes too. A file full to its limit can still be made shorter.
    struct TakeBack {
        QFile& File;
        const bool Existed;
        const qint64 Before;
        QString* Error;
        bool Done = false;
        ~TakeBack()
        {
            if (Done)
                return;
            File.close();
            const bool undone = Existed ? File.resize(Before) : File.remove();
            if (!undone && Error)
                *Error += QStringLiteral("; what was written could not be taken back: ") + File.errorString();
        }
    } takeBack{file, existed, file.size(), error};

    QByteArray block;
    block.reserve(BlockSize + 1024);
    bool written = true;
    for (int row = 0; written && row < rowCount; ++row) {
        AppendLine(block, rowAt(row));
        if (block.size() >= BlockSize || row == rowCount - 1) {
            written = WriteAll(file, block);
            block.resize(0);
        }
    }
    if (written) {
        file.close();
        written = file.error() == QFileDevice::NoError;
    }
    if (!written && error)
        *error = FileErrorText(file);
    takeBack.Done = written;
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
    QByteArray line;
    AppendLine(line, fields);
    return line;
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
        if (const QVariant texts = model.index(row, 0).data(RowTextsRole); texts.typeId() == QMetaType::QStringList)
            return texts.toStringList();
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
        env.ShowError(parent, texts.FailureLead + error);
    return written;
}

} // namespace CsvExport
