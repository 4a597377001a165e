// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionRecorder.h"

#include "Globals.h"
#include "LogFile.h"
#include "MonitorControl.h"
#include "RateStatistics.h"

// Holds references only: the record list, the totals and the tick's deltas must outlive the
// recorder, which changes them in place.
SessionRecorder::SessionRecorder(RecordList& records, RateStatistics& totals, TickDeltas& tick)
    : Records(records), Totals(totals), CurrentTick(tick)
{
}

namespace {

// Turns a monotonic span in milliseconds into days, the unit of the record times, so 43200000 ms
// gives 0.5.
constexpr double MsecsPerDay = 86400000.0;

// The record's address fields hold 15 characters. An address is stored whole or not at all: a
// cut IPv6 address would read as another, valid address.
QString RecordedAddress(const QString& address)
{
    return address.toLocal8Bit().size() <= TAccessLog::ShortStringLength ? address : QString();
}

} // namespace

void SessionRecorder::StartSession(const ClockReading& now)
{
    // Set before anything that can throw, so that when StartRecord below fails the session is
    // still open and later ticks keep updating it.
    IsLogging = true;
    Totals.ResetTotalRx();
    Totals.ResetTotalTx();
    // Clearing the deltas with the totals keeps the new record from taking on bytes counted in the
    // previous session.
    CurrentTick = TickDeltas();
    // The step this may report is dropped, since a session just opening has no earlier record for
    // a step to end.
    Clocks.Take(now);
    TimerStartMsecs = now.MonotonicMsecs;
    // With no previous tick, the first Tick of the session reports a Duration of 0.
    LastTickMsecs.reset();
    Records.StartRecord(Records.CreateRecord(), ToDateTimeValue(now.Wall));
}

bool SessionRecorder::StopSession(const ClockReading& now, QString* error)
{
    // With no open session there is nothing to finish, so this reports success without writing,
    // and a second call does no harm.
    if (!IsLogging)
        return true;
    // A step since the last tick (the program ends at the resume from a suspend) is not part of
    // the session either.
    const std::optional<double> stepped = Clocks.Take(now);
    // After a step the record ends at the time Take returns, not at the new wall time; with no
    // step it ends at wall-clock now.
    return FinishRecord(stepped.value_or(ToDateTimeValue(now.Wall)), error);
}

bool SessionRecorder::FinishRecord(double end, QString* error)
{
    // The totals are copied in before the write, so the file holds the bytes counted up to the
    // end.
    ChangeSession([this](TAccessLog& session) {
        session.SetBytesReceived(Totals.RecordRx());
        session.SetBytesSent(Totals.RecordTx());
    });
    return Records.FinishNewest(end, error);
}

SessionTick SessionRecorder::Tick(const ClockReading& now, const QString& localAddress, const QString& publicAddress,
                                  bool periodicWrite)
{
    SessionTick result;
    // Take runs on every tick, logging or not, so each step is measured against the previous
    // tick's reading.
    const std::optional<double> stepped = Clocks.Take(now);
    const std::optional<const TAccessLog> session = Records.Newest();
    if (!IsLogging || !session)
        return result;
    // A step is handled before a day change and keeps the same session; for a record last ticked
    // on 3 March and a tick on 4 March, the old record closes at now and a new session opens.
    if (stepped) {
        ChangeRecord(*stepped, now, false, result);
    } else if (session->EndTime() != 0 && DateOfDateTimeValue(session->EndTime()) != now.Wall.date()) {
        // A record that has not been through a tick yet (EndTime 0) never counts as another day.
        ChangeRecord(ToDateTimeValue(now.Wall), now, true, result);
    }
    // Runs after any ChangeRecord, so the totals and addresses land in the record just opened.
    ChangeSession([&](TAccessLog& record) {
        record.SetBytesReceived(Totals.RecordRx());
        record.SetBytesSent(Totals.RecordTx());
        record.SetLocalIP(RecordedAddress(localAddress));
        record.SetRemoteIP(RecordedAddress(publicAddress));
    });
    // Uses the previous tick's time, so with a start at 0 ms and ticks at 1000 and 2000 ms, the
    // first tick gives 0 and the second 1000 / 86400000 days.
    result.Duration = LastTickMsecs ? double(*LastTickMsecs - TimerStartMsecs) / MsecsPerDay : 0;
    LastTickMsecs = now.MonotonicMsecs;
    const double nowValue = ToDateTimeValue(now.Wall);
    Records.TouchNewest(nowValue);
    if (periodicWrite) {
        QString error;
        // Note keeps the reason of an earlier failure from ChangeRecord in the same tick, so the
        // first failure is the one reported.
        result.Note(Records.FinishNewest(nowValue, &error), error);
    }
    return result;
}

void SessionRecorder::ChangeRecord(double end, const ClockReading& now, bool newSession, SessionTick& result)
{
    QString error;
    // The next record is opened whether or not the old one was written, so a file that cannot be
    // written never ends the session.
    result.Note(FinishRecord(end, &error), error);
    try {
        if (newSession) {
            StartSession(now);
        } else {
            // Marks where the next record's own totals begin, while the session's totals keep
            // running.
            Totals.StartRecordHere();
            Records.StartRecord(Records.CreateRecord(), ToDateTimeValue(now.Wall));
        }
        // Records a success here so that LogWritten is true only when the finish write also
        // succeeded.
        result.Note(true, {});
    } catch (const LogFileError& failure) {
        // StartSession has already set IsLogging, so the session stays open and its record reaches
        // the file at the next write.
        result.Note(false, QString::fromLocal8Bit(failure.what()));
    }
}

void SessionRecorder::ChangeSession(const std::function<void(TAccessLog&)>& change)
{
    // The last record is taken as the session's, which holds because every session opens by
    // appending its record.
    if (IsLogging)
        Records.ChangeRecord(Records.RecordCount() - 1, change);
}

void SessionRecorder::ResetTimer(const ClockReading& now)
{
    TimerStartMsecs = now.MonotonicMsecs;
    // The record's StartTime moves to the wall time too, so the record's duration and the running
    // time restart together.
    ChangeSession([&](TAccessLog& session) { session.SetStartTime(ToDateTimeValue(now.Wall)); });
}

void SessionRecorder::DeleteRecord(int index, const ClockReading& now)
{
    if (index < 0 || index >= Records.RecordCount())
        return;
    // Worked out before the deletion, which changes the record count.
    const bool inProgress = IsLogging && index == Records.RecordCount() - 1;
    Records.DeleteRecord(index);
    // StartSession zeroes the totals, so the replacement session counts from zero.
    if (inProgress)
        StartSession(now);
}

void SessionRecorder::Clear(const ClockReading& now)
{
    QString error;
    // The file goes first; if it cannot be deleted, the throw leaves the records in memory as they
    // were.
    if (!Records.DeleteLogFile(&error))
        throw LogFileError(error.toLocal8Bit().toStdString());
    Records.ClearRecords();
    StartSession(now);
}

QString SessionRecorder::DeleteQuestion(const TAccessLog& record)
{
    const QDateTime start = FromDateTimeValue(record.StartTime());
    return QStringLiteral("Are you sure you want to delete the log entry dated: ") + FormatShortDate(start.date()) +
           QStringLiteral(", ") + FormatLongTime(start.time()) + QStringLiteral("?");
}
