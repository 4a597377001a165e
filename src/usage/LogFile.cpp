// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogFile.h"

#include "LargeBlock.h"
#include "SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// Records read at a time at loading: 64 KB, within the processor's second-level cache.
constexpr qint64 ReadChunkRecords = 630;

// Byte offsets within the 104-byte record. The gaps between them are the reserved bytes, which are
// carried through untouched.
constexpr int IdOffset = 0;
constexpr int StartTimeOffset = 8;
constexpr int EndTimeOffset = 16;
constexpr int BytesSentOffset = 32;
constexpr int BytesReceivedOffset = 40;
constexpr int LocalIPOffset = 48;
constexpr int RemoteIPOffset = 64;

template <typename T> T ReadField(const TAccessLog::Bytes& record, int offset)
{
    // qFromLittleEndian reads through a plain byte pointer, so a field at any offset of the char
    // array is read without alignment concerns.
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
    // Example: a damaged length byte of 200 reads only 15 bytes, the field's full width.
    return QString::fromLocal8Bit(record.data() + offset + 1, length);
}

void WriteShortString(TAccessLog::Bytes& record, int offset, const QString& text)
{
    // Whole characters only: the cut never splits a surrogate pair or a multi-byte sequence.
    QString characters = text.left(TAccessLog::ShortStringLength);
    QByteArray bytes;
    for (;;) {
        // Each pass first drops a trailing high surrogate, then encodes. For example, fifteen
        // characters whose last takes two bytes encode to 16 bytes, so one character is chopped
        // and 14 characters in 15 bytes are kept.
        if (!characters.isEmpty() && characters.back().isHighSurrogate())
            characters.chop(1);
        bytes = characters.toLocal8Bit();
        if (bytes.size() <= TAccessLog::ShortStringLength)
            break;
        characters.chop(1);
    }
    // Only bytes.size() bytes are copied. The length byte bounds what ReadShortString takes, so
    // older bytes past it are never read back.
    record[offset] = char(bytes.size());
    std::memcpy(record.data() + offset + 1, bytes.constData(), size_t(bytes.size()));
}

LogFileError Error(const QString& text)
{
    // Stored in local 8-bit form because runtime_error holds bytes. FinishRecord turns it back
    // with QString::fromLocal8Bit.
    return LogFileError(text.toLocal8Bit().toStdString());
}

LogFileError Error(const QFileDevice& file)
{
    return Error(FileErrorText(file));
}

// Shared by every list, so that no two lists of the run ever show the same revision.
std::atomic<quint64> LastRevision{0};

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

RecordList::RecordList(const QString& dataFolder) : Path(dataFolder + FileName)
{
    // Gives a new list its own revision at once, so it never shares a value with a list built
    // earlier.
    Changed();
}

void RecordList::Changed()
{
    // Pre-increment on the shared atomic: the run's first revision is 1, and two lists changing at
    // once still get distinct values.
    CurrentRevision = ++LastRevision;
}

std::optional<const TAccessLog> RecordList::RecordAt(int index) const
{
    if (index < 0 || index >= RecordCount())
        return std::nullopt;
    // Returned by value, so the caller's copy stays valid after the vector grows and moves its
    // records.
    return Records[size_t(index)];
}

std::optional<const TAccessLog> RecordList::Newest() const
{
    // On an empty list this asks for index -1 and so gets no record.
    return RecordAt(RecordCount() - 1);
}

void RecordList::ChangeRecord(int index, const std::function<void(TAccessLog&)>& change)
{
    if (index < 0 || index >= RecordCount())
        return;
    change(Records[size_t(index)]);
    // A change to the newest record leaves the revision as it is, so sums over the older records
    // stay valid.
    if (index != RecordCount() - 1)
        Changed();
}

int RecordList::CreateRecord()
{
    // emplace_back value-initialises the record, so every byte, reserved ones too, starts at zero.
    // The growth may move every record.
    Records.emplace_back().SetId(NextRecordId++);
    Changed();
    return RecordCount() - 1;
}

void RecordList::ClearRecords()
{
    Records.clear();
    // Nothing of an empty list is on the file. NextRecordId is left counting.
    WrittenCount = 0;
    Changed();
}

void RecordList::StartRecord(int index, double now)
{
    ChangeRecord(index, [now](TAccessLog& record) { record.SetStartTime(now); });
    // A throw from AppendRecord passes through with StartTime already set in memory. The record
    // stays beyond WrittenCount for the next append.
    AppendRecord(index);
}

bool RecordList::FinishRecord(int index, double now, QString* error)
{
    ChangeRecord(index, [now](TAccessLog& record) { record.SetEndTime(now); });
    // Already on the file: only its own 104 bytes are overwritten.
    if (index < WrittenCount)
        return RewriteLastRecord(index, error);
    try {
        AppendRecord(index);
    } catch (const LogFileError& failure) {
        if (error)
            *error = QString::fromLocal8Bit(failure.what());
        return false;
    }
    return true;
}

void RecordList::TouchNewest(double now)
{
    ChangeRecord(RecordCount() - 1, [now](TAccessLog& record) { record.SetEndTime(now); });
}

bool RecordList::FinishNewest(double now, QString* error)
{
    // An empty list has nothing to finish and counts as success.
    return Records.empty() || FinishRecord(RecordCount() - 1, now, error);
}

QString RecordList::LoadLog()
{
    return Load(true);
}

void RecordList::ReadLog()
{
    Load(false);
}

QString RecordList::Load(bool moveAsideOversized)
{
    QFile file(Path);
    // Returns before ClearRecords, so a missing file keeps what the list held.
    if (!file.exists())
        return {};
    // Cleared before the size check, so an oversized file, whether moved aside or refused, leaves
    // the list empty.
    ClearRecords();
    const qint64 size = file.size();
    if (size > MaxFileSize) {
        if (moveAsideOversized)
            return MoveAside();
        throw Error(QStringLiteral("%1: larger than %2 bytes, so not a session log")
                        .arg(QDir::toNativeSeparators(Path))
                        .arg(MaxFileSize));
    }
    // Unbuffered: reads go from the file straight into the chunk, without a second copy in QFile's
    // buffer.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw Error(file);

    // Read through a small buffer and appended from it: a long log's block, new to the process,
    // is then written once, where reading straight into it needed blank records made first. The
    // buffer stays in the cache. A partial record at the end is left out.
    const qint64 wholeRecords = size / TAccessLog::Size;
    // The extra slot is for the record the session start-up creates next, which then needs no move
    // of the whole block.
    Records.reserve(size_t(wholeRecords) + 1);
    PrepareLargeBlock(Records.data(), Records.capacity() * sizeof(TAccessLog));
    // At most 630 records, 65520 bytes. An empty file, or one shorter than a record, gives an
    // empty chunk, and the loop never runs.
    std::vector<TAccessLog> chunk(std::min<qint64>(wholeRecords, ReadChunkRecords));
    char* const chunkBytes = reinterpret_cast<char*>(chunk.data());
    const qint64 chunkSize = qint64(chunk.size()) * TAccessLog::Size;
    qint64 left = wholeRecords * TAccessLog::Size;
    qint64 held = 0;
    qint64 read = 0;
    // A read may stop mid-record. With a 936-byte chunk, a read of 200 bytes appends one record
    // and moves the other 96 bytes to the chunk's front, so the next read asks for at most 840
    // more. The loop ends when all whole records are read, at an early end of file (0), or on an
    // error (-1).
    while (left > 0 && (read = file.read(chunkBytes + held, std::min(chunkSize - held, left))) > 0) {
        left -= read;
        held += read;
        const qint64 whole = held / TAccessLog::Size;
        Records.insert(Records.end(), chunk.data(), chunk.data() + whole);
        held -= whole * TAccessLog::Size;
        std::memmove(chunkBytes, chunkBytes + whole * TAccessLog::Size, size_t(held));
    }
    // Set before the error check, so records read before a failure count as on the file, each at
    // its index.
    WrittenCount = RecordCount();
    // Ids go on past the loaded count: after 9 loaded records with NextRecordId at 0, the next
    // created record gets Id 9.
    NextRecordId += WrittenCount;
    if (read < 0)
        throw Error(file);
    return {};
}

QString RecordList::MoveAside()
{
    QString error;
    const QString aside = MoveFileAside(Path, &error);
    // An empty name means MoveFileAside failed, with its reason left in error.
    if (aside.isEmpty())
        throw Error(error);
    return aside;
}

void RecordList::AppendRecord(int index)
{
    // Already on the file, or outside the list: nothing to write.
    if (index < WrittenCount || index >= RecordCount())
        return;
    QFile file(Path);
    // ReadWrite creates a missing file, which then has size 0 and is handled by the boundary
    // checks below.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        throw Error(file);
    // Rounds down to whole records: a 250-byte file gives 208, two records, and its last 42 bytes
    // get written over.
    const qint64 boundary = file.size() / TAccessLog::Size * TAccessLog::Size;
    if (boundary < qint64(WrittenCount) * TAccessLog::Size) {
        file.close();
        RewriteLog();
        return;
    }
    if (boundary > qint64(WrittenCount) * TAccessLog::Size)
        throw Error(QStringLiteral("%1: the file holds sessions that were not read, so no session is added to it")
                        .arg(QDir::toNativeSeparators(Path)));
    // Records before this one that never reached the file go first, so the file keeps the
    // list's order.
    for (; WrittenCount <= index; ++WrittenCount) {
        // Each record goes at its own index, so a retry after a failure lands at the same place.
        const qint64 place = qint64(WrittenCount) * TAccessLog::Size;
        if (!file.seek(place))
            throw Error(file);
        if (!WriteAll(file, RecordBytes(WrittenCount, WrittenCount + 1))) {
            // The error is taken before resize, which can change the file's error state.
            const LogFileError error = Error(file);
            // Part of a record would be read as the start of the next one.
            file.resize(place);
            throw error;
        }
    }
}

bool RecordList::RewriteLastRecord(int index, QString* error)
{
    QFile file(Path);
    const qint64 place = qint64(index) * TAccessLog::Size;
    // Short-circuit: an index not on the file, or a file ending before the record's end, counts as
    // written with nothing written. Only a failed open, seek or write gives false.
    const bool written = file.open(QIODevice::ReadWrite | QIODevice::Unbuffered) &&
                         (index < 0 || index >= WrittenCount || file.size() < place + TAccessLog::Size ||
                          (file.seek(place) && WriteAll(file, RecordBytes(index, index + 1))));
    if (!written && error)
        *error = FileErrorText(file);
    return written;
}

void RecordList::RewriteLog()
{
    // Only reached after WriteWholeLog returns, so a throw leaves WrittenCount as it was.
    WriteWholeLog(RecordBytes(0, RecordCount()));
    WrittenCount = RecordCount();
}

void RecordList::DeleteRecord(int index)
{
    if (index < 0 || index >= RecordCount())
        return;
    QByteArray contents;
    // The file is written before the record is erased, so a throw leaves the list and the file
    // still agreeing.
    contents.reserve(qsizetype(RecordCount() - 1) * TAccessLog::Size);
    contents.append(RecordBytes(0, index));
    contents.append(RecordBytes(index + 1, RecordCount()));
    WriteWholeLog(contents);
    Records.erase(Records.begin() + index);
    WrittenCount = RecordCount();
    Changed();
}

QByteArrayView RecordList::RecordBytes(int first, int last) const
{
    // Valid because TAccessLog is exactly its 104 bytes, as the header's static_assert checks.
    // first == last gives an empty view.
    return QByteArrayView(reinterpret_cast<const char*>(Records.data() + first),
                          qsizetype(last - first) * TAccessLog::Size);
}

void RecordList::WriteWholeLog(QByteArrayView contents)
{
    QString error;
    // WriteWholeFile's false becomes a LogFileError carrying its reason.
    if (!WriteWholeFile(Path, contents, &error))
        throw Error(error);
}

bool RecordList::DeleteLogFile(QString* error)
{
    QFile file(Path);
    // A file already gone counts as deleted. WrittenCount 0 then makes the next append write every
    // record from index 0.
    if (!file.exists() || file.remove()) {
        WrittenCount = 0;
        return true;
    }
    if (error)
        *error = FileErrorText(file);
    return false;
}
