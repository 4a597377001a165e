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
};

// The session log "atblogn.log" and every record of it in memory, oldest first. The newest
// record is the session in progress and the last record of the file. The file is opened and
// closed within each operation.
class RecordList {
public:
    static inline const QString FileName = QStringLiteral("atblogn.log");

    // dataFolder ends with a separator.
    explicit RecordList(const QString& dataFolder);

    QString FilePath() const { return Path; }
    int RecordCount() const { return int(Records.size()); }
    // None for an index outside 0 .. RecordCount - 1.
    TAccessLog* RecordAt(int index) const;
    TAccessLog* Newest() const;

    // A zero-filled record taking the run's next Id, appended to the list.
    TAccessLog& CreateRecord();
    // Removes the record from the list and frees it.
    void Destroy(const TAccessLog* record);
    // Frees every record; the Ids go on counting.
    void ClearRecords();

    // StartTime = now, then the record is appended to the file. Throws LogFileError.
    void StartRecord(TAccessLog& record, double now);
    // EndTime = now, then the file's last record is rewritten; never fails loudly.
    void FinishRecord(TAccessLog& record, double now);
    // The newest record's EndTime = now, in memory only.
    void TouchNewest(double now);
    // FinishRecord on the newest record, if any.
    void FinishNewest(double now);

    // Replaces the list with the file's whole records; a missing file leaves the list as it is.
    // Throws LogFileError; records read before the error stay.
    void LoadLog();
    // Writes the record at the last whole-record boundary, over any partial record. Throws.
    void AppendRecord(const TAccessLog& record);
    // Writes the record over the file's last whole record; failures are swallowed.
    void RewriteLastRecord(const TAccessLog& record) noexcept;
    // Writes every record anew, through a temporary file renamed over the old one. Throws.
    void RewriteLog();
    // Deletes the file; a failure is ignored.
    void DeleteLogFile();

private:
    QString Path;
    std::vector<std::unique_ptr<TAccessLog>> Records;
    qint32 NextRecordId = 0;
};
