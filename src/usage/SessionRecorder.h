// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClockWatch.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class RecordList;
class RateStatistics;
class TAccessLog;
struct TickDeltas;

// What the session steps of one tick did: the session's running time as it stood at the tick
// before, and whether the log file was written, with the reason when a write failed.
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
//
// Records hold local wall-clock times, and no record spans a step of the wall clock (NTP, a date
// set by hand, a resume from suspend) or a daylight-saving change: the record ends where the
// clock was last trusted, carried on by the monotonic clock, and a new one begins at the new wall
// time, with the totals and the session's running time going on.
class SessionRecorder {
public:
    SessionRecorder(RecordList& records, RateStatistics& totals, TickDeltas& tick);

    // Zeroes the totals and the tick's deltas and appends a new record. Throws LogFileError
    // when the log cannot be written; the session is open all the same, and its record reaches
    // the file at the next write.
    void StartSession(const ClockReading& now);
    // Copies the totals into the record and finishes it in the file; false with the reason when
    // the file could not be written.
    bool StopSession(const ClockReading& now, QString* error = nullptr);

    // The session steps of the tick. An address longer than the record's 15 characters is left
    // out of it. A file that cannot be written ends none of them.
    SessionTick Tick(const ClockReading& now, const QString& localAddress, const QString& publicAddress,
                     bool periodicWrite);

    // Moves the session's start to now, and its running time back to zero.
    void ResetTimer(const ClockReading& now);

    // Removes one record and rewrites the log. Deleting the session in progress opens a new
    // session, so the newest record is always the session's. Throws LogFileError; when
    // the log cannot be rewritten nothing is removed.
    void DeleteRecord(int index, const ClockReading& now);
    // Deletes the file, frees every record and opens a new session. Throws LogFileError; when
    // the file cannot be deleted nothing is cleared.
    void Clear(const ClockReading& now);

    bool Logging() const { return IsLogging; }

    // The question asked before a record is deleted.
    static QString DeleteQuestion(const TAccessLog& record);

private:
    // Finishes the session's record at `end` with the totals of its own.
    bool FinishRecord(double end, QString* error);
    // Closes the session's record at `end` and opens the next one at now: a new session at a
    // change of the calendar day, the same one going on where the wall clock stepped.
    void ChangeRecord(double end, const ClockReading& now, bool newSession, SessionTick& result);
    // Changes the session's record in memory, when a session is open.
    void ChangeSession(const std::function<void(TAccessLog&)>& change);

    RecordList& Records;
    RateStatistics& Totals;
    TickDeltas& CurrentTick;
    bool IsLogging = false;
    ClockWatch Clocks;
    // The session's running time, on the monotonic clock: from its start or its timer's reset
    // to the tick before the last one, so that it lags a tick as the record's duration does.
    qint64 TimerStartMsecs = 0;
    std::optional<qint64> LastTickMsecs;
};
