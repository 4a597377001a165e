// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionRecorder.h"

#include "Globals.h"
#include "LogFile.h"
#include "MonitorControl.h"
#include "RateStatistics.h"

SessionRecorder::SessionRecorder(RecordList& records, RateStatistics& totals, TickDeltas& tick)
    : Records(records), Totals(totals), CurrentTick(tick)
{
}

void SessionRecorder::StartSession(const QDateTime& now)
{
    IsLogging = true;
    Totals.ResetTotalRx();
    Totals.ResetTotalTx();
    CurrentTick = TickDeltas();
    Current = &Records.CreateRecord();
    Records.StartRecord(*Current, ToDateTimeValue(now));
}

bool SessionRecorder::StopSession(const QDateTime& now, QString* error)
{
    if (!Current)
        return true;
    Current->SetBytesReceived(Totals.SessionRx);
    Current->SetBytesSent(Totals.SessionTx);
    return Records.FinishRecord(*Current, ToDateTimeValue(now), error);
}

SessionTick SessionRecorder::Tick(const QDateTime& now, const QString& localAddress, const QString& publicAddress,
                                  bool periodicWrite)
{
    SessionTick result;
    if (!Current)
        return result;
    // A record that has not been through a tick yet (EndTime 0) never counts as another day.
    if (Current->EndTime() != 0 && FromDateTimeValue(Current->EndTime()).date() != now.date())
        ChangeDay(now, result);
    Current->SetBytesReceived(Totals.SessionRx);
    Current->SetBytesSent(Totals.SessionTx);
    Current->SetLocalIP(localAddress);
    Current->SetRemoteIP(publicAddress);
    result.Duration = Current->EndTime() - Current->StartTime();
    const double nowValue = ToDateTimeValue(now);
    Records.TouchNewest(nowValue);
    if (periodicWrite) {
        QString error;
        result.Note(Records.FinishNewest(nowValue, &error), error);
    }
    return result;
}

void SessionRecorder::ChangeDay(const QDateTime& now, SessionTick& result)
{
    QString error;
    result.Note(StopSession(now, &error), error);
    try {
        StartSession(now);
        result.Note(true, {});
    } catch (const LogFileError& failure) {
        result.Note(false, QString::fromLocal8Bit(failure.what()));
    }
}

void SessionRecorder::ResetTimer(const QDateTime& now)
{
    if (Current)
        Current->SetStartTime(ToDateTimeValue(now));
}

void SessionRecorder::DeleteRecord(int index, const QDateTime& now)
{
    const TAccessLog* record = Records.RecordAt(index);
    if (!record)
        return;
    const bool inProgress = record == Current;
    Records.DeleteRecord(record);
    if (inProgress) {
        Current = nullptr;
        StartSession(now);
    }
}

void SessionRecorder::Clear(const QDateTime& now)
{
    QString error;
    if (!Records.DeleteLogFile(&error))
        throw LogFileError(error.toLocal8Bit().toStdString());
    Current = nullptr;
    Records.ClearRecords();
    StartSession(now);
}

QStringList SessionRecorder::RowTexts(const TAccessLog& record)
{
    const QDateTime start = FromDateTimeValue(record.StartTime());
    return {FormatShortDate(start.date()), FormatLongTime(start.time()),
            FormatDuration(record.EndTime() - record.StartTime()), FormatBytes1(record.BytesSent()),
            FormatBytes1(record.BytesReceived())};
}

QString SessionRecorder::DeleteQuestion(const TAccessLog& record)
{
    const QDateTime start = FromDateTimeValue(record.StartTime());
    return QStringLiteral("Are you sure you want to delete the log entry dated: ") + FormatShortDate(start.date()) +
           QStringLiteral(", ") + FormatLongTime(start.time()) + QStringLiteral("?");
}
