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
    Records.StartRecord(Records.CreateRecord(), ToDateTimeValue(now));
}

bool SessionRecorder::StopSession(const QDateTime& now, QString* error)
{
    if (!IsLogging)
        return true;
    ChangeSession([this](TAccessLog& session) {
        session.SetBytesReceived(Totals.SessionRx);
        session.SetBytesSent(Totals.SessionTx);
    });
    return Records.FinishNewest(ToDateTimeValue(now), error);
}

SessionTick SessionRecorder::Tick(const QDateTime& now, const QString& localAddress, const QString& publicAddress,
                                  bool periodicWrite)
{
    SessionTick result;
    const std::optional<const TAccessLog> session = Records.Newest();
    if (!IsLogging || !session)
        return result;
    // A record that has not been through a tick yet (EndTime 0) never counts as another day.
    if (session->EndTime() != 0 && DateOfDateTimeValue(session->EndTime()) != now.date())
        ChangeDay(now, result);
    ChangeSession([&](TAccessLog& record) {
        record.SetBytesReceived(Totals.SessionRx);
        record.SetBytesSent(Totals.SessionTx);
        record.SetLocalIP(localAddress);
        record.SetRemoteIP(publicAddress);
        result.Duration = record.EndTime() - record.StartTime();
    });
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

void SessionRecorder::ChangeSession(const std::function<void(TAccessLog&)>& change)
{
    if (IsLogging)
        Records.ChangeRecord(Records.RecordCount() - 1, change);
}

void SessionRecorder::ResetTimer(const QDateTime& now)
{
    ChangeSession([&](TAccessLog& session) { session.SetStartTime(ToDateTimeValue(now)); });
}

void SessionRecorder::DeleteRecord(int index, const QDateTime& now)
{
    if (index < 0 || index >= Records.RecordCount())
        return;
    const bool inProgress = IsLogging && index == Records.RecordCount() - 1;
    Records.DeleteRecord(index);
    if (inProgress)
        StartSession(now);
}

void SessionRecorder::Clear(const QDateTime& now)
{
    QString error;
    if (!Records.DeleteLogFile(&error))
        throw LogFileError(error.toLocal8Bit().toStdString());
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

QStringList SessionRecorder::ReportRowTexts(const TAccessLog& record)
{
    return RowTexts(record) << record.LocalIP() << record.RemoteIP();
}

QString SessionRecorder::DeleteQuestion(const TAccessLog& record)
{
    const QDateTime start = FromDateTimeValue(record.StartTime());
    return QStringLiteral("Are you sure you want to delete the log entry dated: ") + FormatShortDate(start.date()) +
           QStringLiteral(", ") + FormatLongTime(start.time()) + QStringLiteral("?");
}
