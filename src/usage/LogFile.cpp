// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

constexpr int IdOffset = 0;
constexpr int StartTimeOffset = 8;
constexpr int EndTimeOffset = 16;
constexpr int BytesSentOffset = 32;
constexpr int BytesReceivedOffset = 40;
constexpr int LocalIPOffset = 48;
constexpr int RemoteIPOffset = 64;

// Records read per block while loading: a 100,000-record log takes 25 reads.
constexpr qint64 LoadBlockRecords = 4096;

template <typename T> T ReadField(const TAccessLog::Bytes& record, int offset)
{
    return qFromLittleEndian<T>(record.data() + offset);
}

template <typename T> void WriteField(TAccessLog::Bytes& record, int offset, T value)
{
    qToLittleEndian<T>(value, record.data() + offset);
}

QString ReadShortString(const TAccessLog::Bytes& record, int offset)
{
    // A damaged length byte must not reach into the next field.
    const int length = std::min<int>(quint8(record[offset]), TAccessLog::ShortStringLength);
    return QString::fromLocal8Bit(record.data() + offset + 1, length);
}

void WriteShortString(TAccessLog::Bytes& record, int offset, const QString& text)
{
    // Whole characters only: the cut never splits a surrogate pair or a multi-byte sequence.
    QString characters = text.left(TAccessLog::ShortStringLength);
    QByteArray bytes;
    for (;;) {
        if (!characters.isEmpty() && characters.back().isHighSurrogate())
            characters.chop(1);
        bytes = characters.toLocal8Bit();
        if (bytes.size() <= TAccessLog::ShortStringLength)
            break;
        characters.chop(1);
    }
    record[offset] = char(bytes.size());
    std::memcpy(record.data() + offset + 1, bytes.constData(), size_t(bytes.size()));
}

LogFileError Error(const QFileDevice& file)
{
    return LogFileError(
        QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file.fileName()), file.errorString()).toStdString());
}

} // namespace

qint32 TAccessLog::Id() const
{
    return ReadField<qint32>(Record, IdOffset);
}

void TAccessLog::SetId(qint32 id)
{
    WriteField(Record, IdOffset, id);
}

double TAccessLog::StartTime() const
{
    return ReadField<double>(Record, StartTimeOffset);
}

void TAccessLog::SetStartTime(double value)
{
    WriteField(Record, StartTimeOffset, value);
}

double TAccessLog::EndTime() const
{
    return ReadField<double>(Record, EndTimeOffset);
}

void TAccessLog::SetEndTime(double value)
{
    WriteField(Record, EndTimeOffset, value);
}

qint64 TAccessLog::BytesSent() const
{
    return ReadField<qint64>(Record, BytesSentOffset);
}

void TAccessLog::SetBytesSent(qint64 value)
{
    WriteField(Record, BytesSentOffset, value);
}

qint64 TAccessLog::BytesReceived() const
{
    return ReadField<qint64>(Record, BytesReceivedOffset);
}

void TAccessLog::SetBytesReceived(qint64 value)
{
    WriteField(Record, BytesReceivedOffset, value);
}

QString TAccessLog::LocalIP() const
{
    return ReadShortString(Record, LocalIPOffset);
}

void TAccessLog::SetLocalIP(const QString& text)
{
    WriteShortString(Record, LocalIPOffset, text);
}

QString TAccessLog::RemoteIP() const
{
    return ReadShortString(Record, RemoteIPOffset);
}

void TAccessLog::SetRemoteIP(const QString& text)
{
    WriteShortString(Record, RemoteIPOffset, text);
}

RecordList::RecordList(const QString& dataFolder) : Path(dataFolder + FileName) {}

TAccessLog* RecordList::RecordAt(int index) const
{
    if (index < 0 || index >= RecordCount())
        return nullptr;
    return Records[size_t(index)].get();
}

TAccessLog* RecordList::Newest() const
{
    return Records.empty() ? nullptr : Records.back().get();
}

TAccessLog& RecordList::CreateRecord()
{
    auto record = std::make_unique<TAccessLog>();
    record->SetId(NextRecordId++);
    return *Records.emplace_back(std::move(record));
}

void RecordList::Destroy(const TAccessLog* record)
{
    const auto it = std::find_if(Records.begin(), Records.end(), [record](const auto& r) { return r.get() == record; });
    if (it != Records.end())
        Records.erase(it);
}

void RecordList::ClearRecords()
{
    Records.clear();
}

void RecordList::StartRecord(TAccessLog& record, double now)
{
    record.SetStartTime(now);
    AppendRecord(record);
}

void RecordList::FinishRecord(TAccessLog& record, double now)
{
    record.SetEndTime(now);
    RewriteLastRecord(record);
}

void RecordList::TouchNewest(double now)
{
    if (TAccessLog* newest = Newest())
        newest->SetEndTime(now);
}

void RecordList::FinishNewest(double now)
{
    if (TAccessLog* newest = Newest())
        FinishRecord(*newest, now);
}

void RecordList::LoadLog()
{
    QFile file(Path);
    if (!file.exists())
        return;
    ClearRecords();
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw Error(file);
    Records.reserve(size_t(file.size() / TAccessLog::Size));

    // Large blocks keep a long history quick to load; a partial record carries over to the
    // next block, and one left at the end of the file is ignored.
    QByteArray block(LoadBlockRecords * TAccessLog::Size, Qt::Uninitialized);
    qint64 filled = 0;
    for (;;) {
        const qint64 read = file.read(block.data() + filled, block.size() - filled);
        if (read < 0)
            throw Error(file);
        if (read == 0)
            break;
        filled += read;
        const qint64 whole = filled / TAccessLog::Size * TAccessLog::Size;
        for (qint64 offset = 0; offset < whole; offset += TAccessLog::Size)
            std::memcpy(CreateRecord().Record.data(), block.constData() + offset, TAccessLog::Size);
        filled -= whole;
        std::memmove(block.data(), block.constData() + whole, size_t(filled));
    }
}

void RecordList::AppendRecord(const TAccessLog& record)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        throw Error(file);
    if (!file.seek(file.size() / TAccessLog::Size * TAccessLog::Size))
        throw Error(file);
    if (file.write(record.Record.data(), TAccessLog::Size) != TAccessLog::Size)
        throw Error(file);
}

void RecordList::RewriteLastRecord(const TAccessLog& record) noexcept
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return;
    const qint64 count = file.size() / TAccessLog::Size;
    if (count == 0 || !file.seek((count - 1) * TAccessLog::Size))
        return;
    file.write(record.Record.data(), TAccessLog::Size);
}

void RecordList::RewriteLog()
{
    QSaveFile file(Path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(file);
    for (const auto& record : Records) {
        if (file.write(record->Record.data(), TAccessLog::Size) != TAccessLog::Size)
            throw Error(file);
    }
    if (!file.commit())
        throw Error(file);
}

void RecordList::DeleteLogFile()
{
    QFile::remove(Path);
}
