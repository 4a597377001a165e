// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class RecordList;
class RateStatistics;
class TAccessLog;
struct TickDeltas;

// Keeps the record of the session in progress: a session opens at start-up, at the first tick
// of each new calendar day and after the log is cleared, mirrors the totals and addresses every
// tick, is written on the periodic-write tick and finished when the program ends.
class SessionRecorder {
public:
    SessionRecorder(RecordList& records, RateStatistics& totals, TickDeltas& tick);

    // Zeroes the totals and the tick's deltas and appends a new record. Throws LogFileError
    // when the log cannot be written; the session is open all the same.
    void StartSession(const QDateTime& now);
    // Copies the totals into the record and finishes it in the file.
    void StopSession(const QDateTime& now);

    // The session steps of the tick; returns the session's duration in days as it stood before
    // this tick (negative on a session's first tick). May throw LogFileError on a day change.
    double Tick(const QDateTime& now, const QString& localAddress, const QString& publicAddress, bool periodicWrite);

    // Moves the session's start to now.
    void ResetTimer(const QDateTime& now);

    // Removes one record and rewrites the log. Deleting the session in progress opens a new
    // session, so the recorder never writes through a freed record. Throws LogFileError.
    void DeleteRecord(int index, const QDateTime& now);
    // Frees every record, deletes the file and opens a new session. Throws LogFileError.
    void Clear(const QDateTime& now);

    bool Logging() const { return IsLogging; }
    TAccessLog* CurrentRecord() const { return Current; }

    // The session list's texts for a record: date, time, duration, upload, download.
    static QStringList RowTexts(const TAccessLog& record);
    // The question asked before a record is deleted.
    static QString DeleteQuestion(const TAccessLog& record);

private:
    RecordList& Records;
    RateStatistics& Totals;
    TickDeltas& CurrentTick;
    TAccessLog* Current = nullptr;
    bool IsLogging = false;
};
