// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <memory>
#include <stdexcept>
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
    friend class RecordList;
    Bytes Record{};
    // The record's place in the file, counted in records; -1 until it has reached the file.
    qint64 FileIndex = -1;
};

// The session log "atblogn.log" and every record of it in memory, oldest first. The newest
// record is the session in progress. Each record knows its place in the file and is only ever
// written there; a record that could not be appended stays in the list and is appended at the
// next write, so a failed write never lands on an earlier session's bytes. The file is opened
// and closed within each operation.
class RecordList {
public:
    static inline const QString FileName = QStringLiteral("atblogn.log");
    // Ten million sessions: a larger file cannot be a real log.
    static constexpr qint64 MaxFileSize = qint64(1) << 30;

    // dataFolder ends with a separator.
    explicit RecordList(const QString& dataFolder);

    QString FilePath() const { return Path; }
    int RecordCount() const { return int(Records.size()); }
    // None for an index outside 0 .. RecordCount - 1.
    TAccessLog* RecordAt(int index) const;
    TAccessLog* Newest() const;

    // A zero-filled record taking the run's next Id, appended to the list.
    TAccessLog& CreateRecord();
    // Frees every record; the Ids go on counting.
    void ClearRecords();

    // StartTime = now, then the record is appended to the file. Throws LogFileError; the record
    // then waits for the next write.
    void StartRecord(TAccessLog& record, double now);
    // EndTime = now, then the record is written at its place in the file, or appended when it
    // has not reached the file yet. False with the reason when the file could not be written.
    bool FinishRecord(TAccessLog& record, double now, QString* error = nullptr);
    // The newest record's EndTime = now, in memory only.
    void TouchNewest(double now);
    // FinishRecord on the newest record, if any.
    bool FinishNewest(double now, QString* error = nullptr);

    // Replaces the list with the file's whole records; a missing file leaves the list as it is.
    // A file larger than MaxFileSize is renamed aside whole, as "atblogn.log.bad" (".bad.1",
    // ".bad.2", ... when taken), the list is emptied and the new name returned; otherwise the
    // result is empty. Throws LogFileError; records read before the error stay.
    QString LoadLog();
    // Appends every record up to and including this one that has not reached the file yet, each
    // at the last whole-record boundary, over any partial record. A failed write is cut back to
    // that boundary and throws LogFileError.
    void AppendRecord(const TAccessLog& record);
    // Writes a record that has reached the file over its own place. Nothing is written when the
    // file no longer reaches that place (it was deleted meanwhile). False with the reason when
    // the write fails.
    bool RewriteLastRecord(const TAccessLog& record, QString* error = nullptr);
    // Writes every record anew, through a temporary file renamed over the old one: on failure
    // the old file stays whole. Throws LogFileError.
    void RewriteLog();
    // Rewrites the file without the record, then frees it; when the file cannot be written the
    // record stays in the list and in the file. Throws LogFileError.
    void DeleteRecord(const TAccessLog* record);
    // Deletes the file; false with the reason when it exists and cannot be deleted.
    bool DeleteLogFile(QString* error = nullptr);

private:
    void WriteRecordsExcept(const TAccessLog* leftOut);
    QString MoveAside();

    QString Path;
    std::vector<std::unique_ptr<TAccessLog>> Records;
    qint32 NextRecordId = 0;
};
