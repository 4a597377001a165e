// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeEnvironment.h"
#include "Globals.h"
#include "LogFile.h"
#include "Main.h"
#include "UsageAggregation.h"
#include "UsageReport.h"
#include "WindowDriver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <ctime>

// The wall clock steps (NTP, a date set by hand, a resume from suspend) and daylight saving
// changes while the meter runs, and the tick stalls. No record may span a step or end before it
// starts, and what the user reads must be the time the program really ran.
class TestClockSteps : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void RecordsEndWhereTheClockStepped_data();
    void RecordsEndWhereTheClockStepped();
    void StallKeepsTheBytesAndTheRate();
};

namespace {

constexpr int RxPerSecond = 200 * 1024;
constexpr int TxPerSecond = 10 * 1024;

// A date-time value as its day and time of day, also for a time the local clock skipped.
QString ValueText(double value)
{
    const QDate day = DateOfDateTimeValue(value);
    const double fraction = value - double(QDate(1899, 12, 30).daysTo(day));
    return day.toString(Qt::ISODate) + u' ' +
           QTime::fromMSecsSinceStartOfDay(int(std::llround(fraction * 86400000.0))).toString(u"hh:mm:ss");
}

QStringList RecordTexts(const RecordList& records)
{
    QStringList texts;
    for (int i = 0; i < records.RecordCount(); ++i) {
        const TAccessLog record = *records.RecordAt(i);
        texts << ValueText(record.StartTime()) + QStringLiteral(" - ") + ValueText(record.EndTime());
    }
    return texts;
}

// Steady traffic on eth0: one reading a second for as many seconds as the script will run.
void ScriptSteadyTraffic(FakeEnvironment& env, int readings)
{
    for (int i = 0; i <= readings; ++i)
        env.Table.Append(Reading({InterfaceRow{2, quint64(i) * RxPerSecond, quint64(i) * TxPerSecond, "eth0"}}));
}

} // namespace

void TestClockSteps::initTestCase()
{
    // Central European time with its rules written out, so no zone database is needed: summer
    // time from the last Sunday of March at 02:00 to the last Sunday of October at 03:00.
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    tzset();
}

void TestClockSteps::RecordsEndWhereTheClockStepped_data()
{
    // The script alternates seconds of running with steps of the wall clock, in seconds.
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QList<int>>("script");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QString>("onlineTime");

    QTest::newRow("set back an hour") << QDateTime(QDate(2026, 12, 12), QTime(14, 0)) << QList<int>{60, -3600, 30}
                                      << QStringList{"2026-12-12 14:00:00 - 2026-12-12 14:01:01",
                                                     "2026-12-12 13:01:01 - 2026-12-12 13:01:30"}
                                      << "00:01:29";
    QTest::newRow("set forward a day, as a resume from suspend")
        << QDateTime(QDate(2026, 12, 12), QTime(12, 0)) << QList<int>{30, 86400, 38}
        << QStringList{"2026-12-12 12:00:00 - 2026-12-12 12:00:31", "2026-12-13 12:00:31 - 2026-12-13 12:01:08"}
        << "00:01:07";
    QTest::newRow("set forward a month") << QDateTime(QDate(2026, 11, 10), QTime(12, 0))
                                         << QList<int>{5, 30 * 86400, 10}
                                         << QStringList{"2026-11-10 12:00:00 - 2026-11-10 12:00:06",
                                                        "2026-12-10 12:00:06 - 2026-12-10 12:00:15"}
                                         << "00:00:14";
    // Back across midnight, then past midnight again: the second crossing is a day change, which
    // starts a new session.
    QTest::newRow("set back across midnight")
        << QDateTime(QDate(2026, 12, 13), QTime(0, 0, 30)) << QList<int>{70, -180, 90}
        << QStringList{"2026-12-13 00:00:30 - 2026-12-13 00:01:41", "2026-12-12 23:58:41 - 2026-12-13 00:00:00",
                       "2026-12-13 00:00:00 - 2026-12-13 00:00:10"}
        << "00:00:09";
    // The clock goes back from 03:00 summer time to 02:00 winter time.
    QTest::newRow("summer time ends") << QDateTime(QDate(2026, 10, 25), QTime(2, 59, 2), Qt::OffsetFromUTC, 7200)
                                      << QList<int>{138}
                                      << QStringList{"2026-10-25 02:59:02 - 2026-10-25 03:00:00",
                                                     "2026-10-25 02:00:00 - 2026-10-25 02:01:20"}
                                      << "00:02:17";
    // The clock goes forward from 02:00 winter time to 03:00 summer time.
    QTest::newRow("summer time begins") << QDateTime(QDate(2026, 3, 29), QTime(1, 59, 10)) << QList<int>{138}
                                        << QStringList{"2026-03-29 01:59:10 - 2026-03-29 02:00:00",
                                                       "2026-03-29 03:00:00 - 2026-03-29 03:01:28"}
                                        << "00:02:17";
    QTest::newRow("steps within the tolerance")
        << QDateTime(QDate(2026, 12, 12), QTime(14, 0)) << QList<int>{10, 2, 10, -2, 10}
        << QStringList{"2026-12-12 14:00:00 - 2026-12-12 14:00:30"} << "00:00:29";
}

void TestClockSteps::RecordsEndWhereTheClockStepped()
{
    QFETCH(QDateTime, start);
    QFETCH(QList<int>, script);
    QFETCH(QStringList, records);
    QFETCH(QString, onlineTime);

    FakeEnvironment env;
    env.Clock = start.toLocalTime();
    int running = 0;
    for (qsizetype i = 0; i < script.size(); i += 2)
        running += script[i];
    ScriptSteadyTraffic(env, running);
    auto window = Started(env);
    for (qsizetype i = 0; i < script.size(); ++i) {
        if (i % 2 == 0)
            RunSeconds(*window, env, script[i]);
        else
            env.StepWallClock(script[i]);
    }
    QCOMPARE(Text(*window, "lblDuration"), onlineTime);
    window->itemExitClick();

    const RecordList& log = window->Model().Records();
    QCOMPARE(RecordTexts(log), records);
    // Every record's duration is running time; together they are the whole run.
    double days = 0;
    qint64 received = 0;
    for (int i = 0; i < log.RecordCount(); ++i) {
        const TAccessLog record = *log.RecordAt(i);
        QVERIFY2(record.EndTime() >= record.StartTime(), qPrintable(RecordTexts(log).at(i)));
        days += record.EndTime() - record.StartTime();
        received += record.BytesReceived();
    }
    QCOMPARE(std::llround(days * 86400), running);
    QCOMPARE(received, qint64(running - 1) * RxPerSecond); // the first reading only sets the counters

    // The reports add the same running time: the year of the run holds all of it.
    const QDate lastDay = env.Clock.date();
    const UsageAggregation::PeriodSums year = UsageAggregation::SumPeriod(log, UsageAggregation::Period::Year, lastDay);
    QCOMPARE(std::llround(year.DurationDays * 86400), running);
    const QJsonObject report = QJsonDocument::fromJson(UsageReport::ReportJson(log, lastDay)).object();
    QCOMPARE(report.value(QStringLiteral("year")).toObject().value(QStringLiteral("duration_seconds")).toInteger(),
             running);
}

// A stall (the process stopped, the machine too busy) of three minutes while 200 KB/s flowed:
// the totals keep every byte, and the rates stay 200 KB/s.
void TestClockSteps::StallKeepsTheBytesAndTheRate()
{
    FakeEnvironment env;
    // The readings of the stall's seconds are never taken: the reading after it holds them all.
    for (int second : QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 189, 190, 191, 192, 193, 194, 195, 196, 197, 198})
        env.Table.Append(
            Reading({InterfaceRow{2, quint64(second) * RxPerSecond, quint64(second) * TxPerSecond, "eth0"}}));
    auto window = Started(env);
    RunSeconds(*window, env, 10);
    QCOMPARE(Text(*window, "lblDownload"), QStringLiteral("200.0 KB/sec"));

    env.Clock = env.Clock.addSecs(179);
    RunSeconds(*window, env, 1);
    QCOMPARE(Text(*window, "lblTotalRx"), FormatTotal(189LL * RxPerSecond));
    QCOMPARE(Text(*window, "lblTotalTx"), FormatTotal(189LL * TxPerSecond));
    QCOMPARE(Text(*window, "lblDownload"), QStringLiteral("200.0 KB/sec"));
    QCOMPARE(Text(*window, "lblUpload"), QStringLiteral("10.0 KB/sec"));
    QCOMPARE(Text(*window, "lblMax"), QStringLiteral("200 KB/sec"));
    QVERIFY2(env.TrayArea.ToolTip.endsWith(QStringLiteral("Down: 200.00 KB/sec  Up: 10.00 KB/sec")),
             qPrintable(env.TrayArea.ToolTip));
    QCOMPARE(window->Model().Graph().UpperLimitRx, RxPerSecond);

    RunSeconds(*window, env, 9);
    QCOMPARE(Text(*window, "lblMax"), QStringLiteral("200 KB/sec"));
    window->itemExitClick();
    QCOMPARE(window->Model().Records().Newest()->BytesReceived(), 198LL * RxPerSecond);
}

QTEST_MAIN(TestClockSteps)
#include "TestClockSteps.moc"
