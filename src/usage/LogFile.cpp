// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogFile.h"

#include "SafeWrite.h"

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

LogFileError Error(const QString& text)
{
    return LogFileError(text.toLocal8Bit().toStdString());
}

LogFileError Error(const QFileDevice& file)
{
    return Error(FileErrorText(file));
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

void RecordList::ClearRecords()
{
    Records.clear();
}

void RecordList::StartRecord(TAccessLog& record, double now)
{
    record.SetStartTime(now);
    AppendRecord(record);
}

bool RecordList::FinishRecord(TAccessLog& record, double now, QString* error)
{
    record.SetEndTime(now);
    if (record.FileIndex >= 0)
        return RewriteLastRecord(record, error);
    try {
        AppendRecord(record);
    } catch (const LogFileError& failure) {
        if (error)
            *error = QString::fromLocal8Bit(failure.what());
        return false;
    }
    return true;
}

void RecordList::TouchNewest(double now)
{
    if (TAccessLog* newest = Newest())
        newest->SetEndTime(now);
}

bool RecordList::FinishNewest(double now, QString* error)
{
    TAccessLog* newest = Newest();
    return !newest || FinishRecord(*newest, now, error);
}

QString RecordList::LoadLog()
{
    QFile file(Path);
    if (!file.exists())
        return {};
    ClearRecords();
    if (file.size() > MaxFileSize)
        return MoveAside();
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw Error(file);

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
        for (qint64 offset = 0; offset < whole; offset += TAccessLog::Size) {
            TAccessLog& record = CreateRecord();
            std::memcpy(record.Record.data(), block.constData() + offset, TAccessLog::Size);
            record.FileIndex = RecordCount() - 1;
        }
        filled -= whole;
        std::memmove(block.data(), block.constData() + whole, size_t(filled));
    }
    return {};
}

QString RecordList::MoveAside()
{
    QString aside = Path + QStringLiteral(".bad");
    for (int n = 1; QFile::exists(aside); ++n)
        aside = Path + QStringLiteral(".bad.") + QString::number(n);
    QFile file(Path);
    if (!file.rename(aside))
        throw Error(QStringLiteral("%1 cannot be moved aside as %2: %3")
                        .arg(QDir::toNativeSeparators(Path), QDir::toNativeSeparators(aside), file.errorString()));
    return aside;
}

void RecordList::AppendRecord(const TAccessLog& record)
{
    // Records before this one that never reached the file go first, so the file keeps the
    // list's order.
    const auto first = std::find_if(Records.begin(), Records.end(), [](const auto& r) { return r->FileIndex < 0; });
    const auto last = std::find_if(first, Records.end(), [&](const auto& r) { return r.get() == &record; });
    if (last == Records.end())
        return;

    QFile file(Path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        throw Error(file);
    for (auto it = first; it != last + 1; ++it) {
        const qint64 boundary = file.size() / TAccessLog::Size * TAccessLog::Size;
        if (!file.seek(boundary))
            throw Error(file);
        if (!WriteAll(file, QByteArrayView((*it)->Record.data(), TAccessLog::Size))) {
            const LogFileError error = Error(file);
            // Part of a record would be read as the start of the next one.
            file.resize(boundary);
            throw error;
        }
        (*it)->FileIndex = boundary / TAccessLog::Size;
    }
}

bool RecordList::RewriteLastRecord(const TAccessLog& record, QString* error)
{
    QFile file(Path);
    const qint64 place = record.FileIndex * TAccessLog::Size;
    const bool written = file.open(QIODevice::ReadWrite | QIODevice::Unbuffered) &&
                         (record.FileIndex < 0 || file.size() < place + TAccessLog::Size ||
                          (file.seek(place) && WriteAll(file, QByteArrayView(record.Record.data(), TAccessLog::Size))));
    if (!written && error)
        *error = FileErrorText(file);
    return written;
}

void RecordList::RewriteLog()
{
    WriteRecordsExcept(nullptr);
}

void RecordList::DeleteRecord(const TAccessLog* record)
{
    const auto it = std::find_if(Records.begin(), Records.end(), [record](const auto& r) { return r.get() == record; });
    if (it == Records.end())
        return;
    WriteRecordsExcept(record);
    Records.erase(it);
}

void RecordList::WriteRecordsExcept(const TAccessLog* leftOut)
{
    QByteArray contents;
    contents.reserve(qsizetype(Records.size()) * TAccessLog::Size);
    for (const auto& record : Records) {
        if (record.get() != leftOut)
            contents.append(record->Record.data(), TAccessLog::Size);
    }
    QString error;
    if (!WriteWholeFile(Path, contents, &error))
        throw Error(error);
    qint64 index = 0;
    for (const auto& record : Records)
        record->FileIndex = record.get() == leftOut ? -1 : index++;
}

bool RecordList::DeleteLogFile(QString* error)
{
    QFile file(Path);
    if (!file.exists() || file.remove()) {
        for (const auto& record : Records)
            record->FileIndex = -1;
        return true;
    }
    if (error)
        *error = FileErrorText(file);
    return false;
}
