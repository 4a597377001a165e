// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class RecordList;
class RateStatistics;
class TAccessLog;
struct TickDeltas;

// What the session steps of one tick did: the session's duration as it stood before the tick,
// and whether the log file was written, with the reason when a write failed.
struct SessionTick {
    double Duration = 0;
    // Every write of the log in this tick succeeded (false when none was due).
    bool LogWritten = false;
    // The first failure's reason, empty when none failed.
    QString LogError;

    void Note(bool written, const QString& error)
    {
        if (!written && LogError.isEmpty())
            LogError = error;
        LogWritten = LogError.isEmpty();
    }
};

// Keeps the record of the session in progress: a session opens at start-up, at the first tick
// of each new calendar day and after the log is cleared, mirrors the totals and addresses every
// tick, is written on the periodic-write tick and finished when the program ends. Each session
// opens by appending its record, so while logging the session is the list's newest record.
class SessionRecorder {
public:
    SessionRecorder(RecordList& records, RateStatistics& totals, TickDeltas& tick);

    // Zeroes the totals and the tick's deltas and appends a new record. Throws LogFileError
    // when the log cannot be written; the session is open all the same, and its record reaches
    // the file at the next write.
    void StartSession(const QDateTime& now);
    // Copies the totals into the record and finishes it in the file; false with the reason when
    // the file could not be written.
    bool StopSession(const QDateTime& now, QString* error = nullptr);

    // The session steps of the tick. A file that cannot be written ends none of them.
    SessionTick Tick(const QDateTime& now, const QString& localAddress, const QString& publicAddress,
                     bool periodicWrite);

    // Moves the session's start to now.
    void ResetTimer(const QDateTime& now);

    // Removes one record and rewrites the log. Deleting the session in progress opens a new
    // session, so the newest record is always the session's. Throws LogFileError; when
    // the log cannot be rewritten nothing is removed.
    void DeleteRecord(int index, const QDateTime& now);
    // Deletes the file, frees every record and opens a new session. Throws LogFileError; when
    // the file cannot be deleted nothing is cleared.
    void Clear(const QDateTime& now);

    bool Logging() const { return IsLogging; }

    // The session list's texts for a record: date, time, duration, upload, download.
    static QStringList RowTexts(const TAccessLog& record);
    // The reports' session list's texts: those of RowTexts, then the local and the remote address.
    static QStringList ReportRowTexts(const TAccessLog& record);
    // The question asked before a record is deleted.
    static QString DeleteQuestion(const TAccessLog& record);

private:
    // Closes the session and opens the next one at a change of the calendar day.
    void ChangeDay(const QDateTime& now, SessionTick& result);
    // Changes the session's record in memory, when a session is open.
    void ChangeSession(const std::function<void(TAccessLog&)>& change);

    RecordList& Records;
    RateStatistics& Totals;
    TickDeltas& CurrentTick;
    bool IsLogging = false;
};
