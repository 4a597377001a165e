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

void SessionRecorder::StopSession(const QDateTime& now)
{
    if (!Current)
        return;
    Current->SetBytesReceived(Totals.SessionRx);
    Current->SetBytesSent(Totals.SessionTx);
    Records.FinishRecord(*Current, ToDateTimeValue(now));
}

double SessionRecorder::Tick(const QDateTime& now, const QString& localAddress, const QString& publicAddress,
                             bool periodicWrite)
{
    if (!Current)
        return 0;
    // A record that has not been through a tick yet (EndTime 0) never counts as another day.
    if (Current->EndTime() != 0 && FromDateTimeValue(Current->EndTime()).date() != now.date()) {
        StopSession(now);
        StartSession(now);
    }
    Current->SetBytesReceived(Totals.SessionRx);
    Current->SetBytesSent(Totals.SessionTx);
    Current->SetLocalIP(localAddress);
    Current->SetRemoteIP(publicAddress);
    const double duration = Current->EndTime() - Current->StartTime();
    const double nowValue = ToDateTimeValue(now);
    Records.TouchNewest(nowValue);
    if (periodicWrite)
        Records.FinishNewest(nowValue);
    return duration;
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
    if (record != Current) {
        Records.Destroy(record);
        Records.RewriteLog();
        return;
    }
    Current = nullptr;
    Records.Destroy(record);
    // The new session opens even when the rewrite fails, so the tick always has a record.
    try {
        Records.RewriteLog();
    } catch (...) {
        StartSession(now);
        throw;
    }
    StartSession(now);
}

void SessionRecorder::Clear(const QDateTime& now)
{
    Current = nullptr;
    Records.ClearRecords();
    Records.DeleteLogFile();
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
