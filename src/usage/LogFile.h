// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <vector>

// An input/output error of the session log, with the system's text.
class LogFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One session record, held byte for byte as the log file stores it: 104 little-endian bytes.
//   0 Id (int32)  4 reserved  8 StartTime (double)  16 EndTime (double)  24 reserved
//   32 BytesSent (int64)  40 BytesReceived (int64)  48 LocalIP  64 RemoteIP (short strings:
//   a length byte and 15 character bytes)  80 reserved
// Reserved bytes are zero in new records and kept as read in loaded ones.
class TAccessLog {
public:
    static constexpr int Size = 104;
    static constexpr int ShortStringLength = 15;
    using Bytes = std::array<char, Size>;

    qint32 Id() const;
    void SetId(qint32 id);
    // Date-time values: days since 30 December 1899, local time.
    double StartTime() const;
    void SetStartTime(double value);
    double EndTime() const;
    void SetEndTime(double value);
    qint64 BytesSent() const;
    void SetBytesSent(qint64 value);
    qint64 BytesReceived() const;
    void SetBytesReceived(qint64 value);
    // At most the first 15 characters are stored; the bytes behind a shorter text stay as they were.
    QString LocalIP() const;
    void SetLocalIP(const QString& text);
    QString RemoteIP() const;
    void SetRemoteIP(const QString& text);

    const Bytes& Data() const { return Record; }

private:
    Bytes Record{};
};

// The log is read straight into the list's storage, one record after the other.
static_assert(sizeof(TAccessLog) == TAccessLog::Size && std::is_trivially_copyable_v<TAccessLog>);

// The session log "atblogn.log" and every record of it in memory, oldest first, side by side in
// one block. The newest record is the session in progress. Records reach the file in the list's
// order, each at its own place (its index), so those that have reached it are always the
// list's first ones; a record that could not be appended stays in the list and is appended at
// the next write, so a failed write never lands on an earlier session's bytes. The list moves
// its records when it grows, so it hands out copies and takes indexes, never pointers. The file
// is opened and closed within each operation.
class RecordList {
public:
    static inline const QString FileName = QStringLiteral("atblogn.log");
    // Ten million sessions: a larger file cannot be a real log.
    static constexpr qint64 MaxFileSize = qint64(1) << 30;

    // dataFolder ends with a separator.
    explicit RecordList(const QString& dataFolder);

    QString FilePath() const { return Path; }
    int RecordCount() const { return int(Records.size()); }
    // A copy of the record; none for an index outside 0 .. RecordCount - 1. Const, so that a
    // change meant for the list cannot go to the copy: changes go through ChangeRecord.
    std::optional<const TAccessLog> RecordAt(int index) const;
    std::optional<const TAccessLog> Newest() const;
    // Changes a record in memory only; nothing for an index outside the list. The record is
    // lent for the call alone.
    void ChangeRecord(int index, const std::function<void(TAccessLog&)>& change);

    // Appends a zero-filled record taking the run's next Id; returns its index.
    int CreateRecord();
    // Frees every record; the Ids go on counting.
    void ClearRecords();

    // StartTime = now, then the record is appended to the file. Throws LogFileError; the record
    // then waits for the next write.
    void StartRecord(int index, double now);
    // EndTime = now, then the record is written at its place in the file, or appended when it
    // has not reached the file yet. False with the reason when the file could not be written.
    bool FinishRecord(int index, double now, QString* error = nullptr);
    // The newest record's EndTime = now, in memory only.
    void TouchNewest(double now);
    // FinishRecord on the newest record, if any.
    bool FinishNewest(double now, QString* error = nullptr);

    // Replaces the list with the file's whole records, with room for one more (the session
    // start-up opens); a missing file leaves the list as it is. A file larger than MaxFileSize
    // is renamed aside whole, as "atblogn.log.bad" (".bad.1", ".bad.2", ... when taken), the
    // list is emptied and the new name returned; otherwise the result is empty. Throws
    // LogFileError; records read before the error stay.
    QString LoadLog();
    // LoadLog for a reader that must leave the file as it is (the command-line report): a file
    // larger than MaxFileSize throws LogFileError instead of being moved aside.
    void ReadLog();

    // Goes up with every change to the records in memory, except a change to the newest
    // record's own fields (the session in progress, changed every tick): a figure summed over
    // the older records stays right while the revision stays. File writes change no record.
    // Values are unique within the run, also from one list to another.
    quint64 Revision() const { return CurrentRevision; }
    // Appends every record up to and including this one that has not reached the file yet, at
    // the last whole-record boundary, over any partial record. A failed write is cut back to
    // that boundary and throws LogFileError. When the file has lost records that had reached
    // it (deleted or cut short meanwhile), the whole log is written anew; when it holds records
    // the list does not (a load that failed part-way), nothing is written and LogFileError
    // thrown, as a record appended there would not be at its own place.
    void AppendRecord(int index);
    // Writes a record that has reached the file over its own place. Nothing is written when the
    // file no longer reaches that place (it was deleted meanwhile). False with the reason when
    // the write fails.
    bool RewriteLastRecord(int index, QString* error = nullptr);
    // Writes every record anew, through a temporary file renamed over the old one: on failure
    // the old file stays whole. Throws LogFileError.
    void RewriteLog();
    // Rewrites the file without the record, then frees it; when the file cannot be written the
    // record stays in the list and in the file. Nothing for an index outside the list. Throws
    // LogFileError.
    void DeleteRecord(int index);
    // Deletes the file; false with the reason when it exists and cannot be deleted.
    bool DeleteLogFile(QString* error = nullptr);

private:
    // The bytes of the records first .. last - 1, as the file stores them.
    QByteArrayView RecordBytes(int first, int last) const;
    void WriteWholeLog(QByteArrayView contents);
    QString MoveAside();
    QString Load(bool moveAsideOversized);
    void Changed();

    QString Path;
    std::vector<TAccessLog> Records;
    // Records 0 .. WrittenCount - 1 have reached the file, each at its index.
    int WrittenCount = 0;
    qint32 NextRecordId = 0;
    quint64 CurrentRevision = 0;
};
