// SPDX-License-Identifier: GPL-3.0-or-later
#include "Globals.h"
#include "LogFile.h"
#include "UsageReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

// Binary units throughout: 1 KB is 1024 bytes, so the fixture's 3 * MB + 512 * KB is 3,670,016
// bytes and 2 * GB is 2,147,483,648.
constexpr qint64 KB = 1024;
constexpr qint64 MB = 1024 * KB;
constexpr qint64 GB = 1024 * MB;

// Saturday 12 December 2026.
const QDate Today(2026, 12, 12);

// Turns a local day and time of day into the value ToDateTimeValue makes, the form the records
// take for their start and end times; minute defaults to 0 so most calls give only the hour.
double At(const QDate& day, int hour, int minute = 0)
{
    return ToDateTimeValue(QDateTime(day, QTime(hour, minute)));
}

// Folder is declared before List, so it is built first and its path exists when the record list is
// constructed on it; the trailing slash is part of the folder path the list is given.
struct TestLog {
    QTemporaryDir Folder;
    RecordList List{Folder.path() + u'/'};

    // Makes a new record and fills all four fields inside ChangeRecord's callback, so each call
    // adds exactly one record in the order of the calls.
    void Add(double start, double end, qint64 received, qint64 sent)
    {
        List.ChangeRecord(List.CreateRecord(), [&](TAccessLog& record) {
            record.SetStartTime(start);
            record.SetEndTime(end);
            record.SetBytesReceived(received);
            record.SetBytesSent(sent);
        });
    }
};

// Two sessions today, one of them never updated (no EndTime), one earlier this week, one last
// month and one a year ago.
struct FixtureLog : TestLog {
    // Worked totals for Today, 12 December 2026: today holds the 3.5 MB session and the 0.5 MB
    // one, so 4.0 MB down and 300 KB up over 01:30:00. The week and the month add 10 December,
    // giving 14 MB, 1.3 MB and 02:30:00. The year also adds 30 November (2 GB), giving 03:30:00.
    // The 2025 session is outside the year but still counts as an active day.
    FixtureLog()
    {
        Add(At(QDate(2025, 12, 12), 12), At(QDate(2025, 12, 12), 13), 5 * MB, 0);
        Add(At(QDate(2026, 11, 30), 12), At(QDate(2026, 11, 30), 13), 2 * GB, 100 * MB);
        Add(At(QDate(2026, 12, 10), 8), At(QDate(2026, 12, 10), 9), 10 * MB, MB);
        Add(At(Today, 9), At(Today, 10, 30), 3 * MB + 512 * KB, 300 * KB);
        // End time 0: the expected duration for today is only the 90 minutes of the session
        // before, so this record adds bytes but no time.
        Add(At(Today, 11), 0, 512 * KB, 0);
    }
};

// The JSON shape of one period in ReportJson's output; total is passed in rather than summed so
// that a test can give it the saturated value.
QJsonObject Period(qint64 download, qint64 upload, qint64 total, qint64 seconds)
{
    return {{"download", download}, {"upload", upload}, {"total", total}, {"duration_seconds", seconds}};
}

// One entry of the recent_days array: an ISO date with that day's download and upload bytes.
QJsonObject Day(const char* date, qint64 download, qint64 upload)
{
    return {{"date", date}, {"download", download}, {"upload", upload}};
}

} // namespace

class TestUsageReport : public QObject {
    Q_OBJECT

private slots:
    void init();
    void Text();
    void EmptyLog();
    void Json();
    void Quota_data();
    void Quota();
    void DayThatIsNoDate();
    void ClockSetBack();
    void DurationSeconds_data();
    void DurationSeconds();
};

// init runs before every test, so each report is formatted in US English: dates as 12/12/2026 and
// a point as the decimal mark.
void TestUsageReport::init()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// The recent-days table gives whole MB per day, newest first, and its Total row is the sum of
// those whole figures: 4 + 10 + 2048 + 5 = 2067 down, 0 + 1 + 100 + 0 = 101 up, where today's 300
// KB upload rounds to 0.
void TestUsageReport::Text()
{
    FixtureLog log;
    QCOMPARE(UsageReport::ReportText(log.List, Today),
             QStringLiteral("            Download    Upload    Total  Duration\n"
                            "Today         4.0 MB  300.0 KB   4.3 MB  01:30:00\n"
                            "This Week    14.0 MB    1.3 MB  15.3 MB  02:30:00\n"
                            "This Month   14.0 MB    1.3 MB  15.3 MB  02:30:00\n"
                            "This Year     2.0 GB  101.3 MB   2.1 GB  03:30:00\n"
                            "\n"
                            "Last 7 active days  Download MB  Upload MB\n"
                            "12/12/2026                    4          0\n"
                            "12/10/2026                   10          1\n"
                            "11/30/2026                 2048        100\n"
                            "12/12/2025                    5          0\n"
                            "Total                      2067        101\n"));
}

// With nothing logged every figure reads "0 bytes" and the header spacing differs from the
// fixture's table; the recent-days section shrinks to the single line "none".
void TestUsageReport::EmptyLog()
{
    QTemporaryDir folder;
    const RecordList empty(folder.path() + u'/');
    QCOMPARE(UsageReport::ReportText(empty, Today), QStringLiteral("            Download   Upload    Total  Duration\n"
                                                                   "Today        0 bytes  0 bytes  0 bytes  00:00:00\n"
                                                                   "This Week    0 bytes  0 bytes  0 bytes  00:00:00\n"
                                                                   "This Month   0 bytes  0 bytes  0 bytes  00:00:00\n"
                                                                   "This Year    0 bytes  0 bytes  0 bytes  00:00:00\n"
                                                                   "\n"
                                                                   "Last 7 active days: none\n"));
    // Every period is all zeros, recent_days is an empty array, and quota carries only enabled
    // false when no standing is passed.
    const QJsonObject zero = Period(0, 0, 0, 0);
    QCOMPARE(QJsonDocument::fromJson(UsageReport::ReportJson(empty, Today)).object(),
             (QJsonObject{{"today", zero},
                          {"week", zero},
                          {"month", zero},
                          {"year", zero},
                          {"recent_days", QJsonArray()},
                          {"quota", QJsonObject{{"enabled", false}}}}));
}

// The extra record of 2 January 2026 starts and ends at 9:00, so it adds bytes but no duration.
// Its download of Max - 5 plus the year's other downloads would pass 2^63 - 1, and the expected
// year download and total stay at Max. Its 7 bytes up simply join the year's upload.
void TestUsageReport::Json()
{
    FixtureLog log;
    // Near 2^63 the figures stay exact integers, and the total holds at the top.
    log.Add(At(QDate(2026, 1, 2), 9), At(QDate(2026, 1, 2), 9), std::numeric_limits<qint64>::max() - 5, 7);
    constexpr qint64 Max = std::numeric_limits<qint64>::max();

    const QByteArray json = UsageReport::ReportJson(log.List, Today);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // A parse failure would make every comparison below meaningless, so it is checked first.
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonObject expected{
        {"today", Period(4 * MB, 300 * KB, 4 * MB + 300 * KB, 5400)},
        {"week", Period(14 * MB, MB + 300 * KB, 15 * MB + 300 * KB, 9000)},
        {"month", Period(14 * MB, MB + 300 * KB, 15 * MB + 300 * KB, 9000)},
        {"year", Period(Max, 101 * MB + 300 * KB + 7, Max, 12600)},
        {"recent_days",
         // The record of 2 January came last, yet takes its place among the dates.
         QJsonArray{Day("2026-12-12", 4 * MB, 300 * KB), Day("2026-12-10", 10 * MB, MB),
                    Day("2026-11-30", 2 * GB, 100 * MB), Day("2026-01-02", Max - 5, 7), Day("2025-12-12", 5 * MB, 0)}},
        {"quota", QJsonObject{{"enabled", false}}}};
    QCOMPARE(document.object(), expected);
    // Checks the raw bytes as well: Max - 5 must be written out as the exact integer, which a
    // comparison of parsed JSON values alone does not prove.
    QVERIFY(json.contains("\"download\": 9223372036854775802"));
}

// The standing is handed in complete, so these rows test only how it is written. Worked numbers:
// the allowance is 50 GB = 53,687,091,200 bytes; 43,057,807,360 bytes used is 40.1 GB; the
// 61,000,000,000 projected is about 56.8 GB.
void TestUsageReport::Quota_data()
{
    QTest::addColumn<bool>("weekly");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<qint64>("used");
    QTest::addColumn<qint64>("projected");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QJsonObject>("json");

    QTest::newRow("month across the year's end")
        << false << QDate(2026, 12, 15) << QDate(2027, 1, 14) << 43057807360LL << 61000000000LL
        << "Quota  40.1 GB of 50.0 GB this month (to 14 Jan), about 56.8 GB at this rate"
        << QJsonObject{{"enabled", true},           {"period", "month"},          {"start", "2026-12-15"},
                       {"end", "2027-01-14"},       {"allowance", 53687091200LL}, {"used", 43057807360LL},
                       {"projected", 61000000000LL}};
    // A weekly standing with nothing used still prints one decimal, "0.0 GB", and "week" in both
    // the text and the JSON.
    QTest::newRow("week") << true << QDate(2026, 12, 7) << QDate(2026, 12, 13) << 0LL << 0LL
                          << "Quota  0.0 GB of 50.0 GB this week (to 13 Dec), about 0.0 GB at this rate"
                          << QJsonObject{{"enabled", true},     {"period", "week"},           {"start", "2026-12-07"},
                                         {"end", "2026-12-13"}, {"allowance", 53687091200LL}, {"used", 0},
                                         {"projected", 0}};
}

// The quota's standing is TransferQuota's; the report writes it down.
void TestUsageReport::Quota()
{
    QFETCH(bool, weekly);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(qint64, used);
    QFETCH(qint64, projected);
    QFETCH(QString, line);
    QFETCH(QJsonObject, json);

    FixtureLog log;
    // Built in the order of the data columns: enabled, weekly or monthly, the first and last day,
    // the 50 GB allowance, then used and projected bytes.
    const QuotaStanding quota{true, weekly, {first, last}, 50 * GB, used, projected};
    const QByteArray report = UsageReport::ReportJson(log.List, Today, quota);
    QCOMPARE(QJsonDocument::fromJson(report)["quota"].toObject(), json);
    // Only the monthly row checks that the raw output writes the allowance as an exact integer
    // followed by a comma.
    if (!weekly)
        QVERIFY(report.contains("\"allowance\": 53687091200,"));
    // The other figures are those of the report without a quota.
    QJsonObject rest = QJsonDocument::fromJson(report).object();
    // Both reports lose their quota key before the comparison, so any other difference means the
    // quota changed the period or day figures.
    rest.remove(QStringLiteral("quota"));
    QJsonObject without = QJsonDocument::fromJson(UsageReport::ReportJson(log.List, Today)).object();
    without.remove(QStringLiteral("quota"));
    QCOMPARE(rest, without);

    // The line goes under the period table.
    const QStringList lines = UsageReport::ReportText(log.List, Today, quota).split(u'\n');
    const QStringList plain = UsageReport::ReportText(log.List, Today).split(u'\n');
    QCOMPARE(lines.mid(0, 5), plain.mid(0, 5));
    QCOMPARE(lines.at(5), line);
    QCOMPARE(lines.mid(6), plain.mid(5));
}

// A start time of NaN has no calendar day: the JSON gives its date as null and the text prints "?"
// in the date column, while the bytes still count.
void TestUsageReport::DayThatIsNoDate()
{
    QTemporaryDir folder;
    RecordList list(folder.path() + u'/');
    list.ChangeRecord(list.CreateRecord(), [](TAccessLog& record) {
        record.SetStartTime(NAN);
        record.SetBytesReceived(3 * MB);
    });
    const QJsonArray days = QJsonDocument::fromJson(UsageReport::ReportJson(list, Today))["recent_days"].toArray();
    // Upload is 0 because the record's BytesSent was never set.
    QCOMPARE(days, (QJsonArray{QJsonObject{{"date", QJsonValue()}, {"download", 3 * MB}, {"upload", 0}}}));
    QVERIFY(UsageReport::ReportText(list, Today)
                .contains(QStringLiteral("\n?                             3          0\n")));
}

// Sessions of the 11th, 13th, 12th and 13th, in that order: the text and the JSON list the three
// dates once each, newest first, as the reports window does.
void TestUsageReport::ClockSetBack()
{
    // The 13th is after Today (the 12th), yet it is still listed, and its two sessions merge into
    // one day: 5 + 11 = 16 MB down and 2 + 4 = 6 MB up. The Total is 16 + 7 + 3 = 26 and 6 + 3 + 1
    // = 10.
    TestLog log;
    log.Add(At(QDate(2026, 12, 11), 9), At(QDate(2026, 12, 11), 10), 3 * MB, MB);
    log.Add(At(QDate(2026, 12, 13), 9), At(QDate(2026, 12, 13), 10), 5 * MB, 2 * MB);
    log.Add(At(QDate(2026, 12, 12), 9), At(QDate(2026, 12, 12), 10), 7 * MB, 3 * MB);
    log.Add(At(QDate(2026, 12, 13), 11), At(QDate(2026, 12, 13), 12), 11 * MB, 4 * MB);

    QVERIFY(UsageReport::ReportText(log.List, Today)
                .endsWith(QStringLiteral("Last 7 active days  Download MB  Upload MB\n"
                                         "12/13/2026                   16          6\n"
                                         "12/12/2026                    7          3\n"
                                         "12/11/2026                    3          1\n"
                                         "Total                        26         10\n")));
    const QJsonArray days = QJsonDocument::fromJson(UsageReport::ReportJson(log.List, Today))["recent_days"].toArray();
    QCOMPARE(days, (QJsonArray{Day("2026-12-13", 16 * MB, 6 * MB), Day("2026-12-12", 7 * MB, 3 * MB),
                               Day("2026-12-11", 3 * MB, MB)}));
}

// DurationSeconds takes days and gives whole seconds, rounded: 1.5 s gives 2, and 1.25 days is
// 1.25 × 86400 = 108,000 s. Negative and NaN inputs give 0, and values too large for qint64,
// infinity included, give its maximum.
void TestUsageReport::DurationSeconds_data()
{
    QTest::addColumn<double>("days");
    QTest::addColumn<qint64>("seconds");

    QTest::newRow("four seconds") << 4 / 86400.0 << 4LL;
    QTest::newRow("a second and a half") << 1.5 / 86400 << 2LL;
    QTest::newRow("30 hours") << 1.25 << 108000LL;
    QTest::newRow("negative") << -0.5 << 0LL;
    QTest::newRow("not a number") << double(NAN) << 0LL;
    QTest::newRow("beyond qint64") << 1e300 << std::numeric_limits<qint64>::max();
    QTest::newRow("infinite") << double(INFINITY) << std::numeric_limits<qint64>::max();
}

void TestUsageReport::DurationSeconds()
{
    QFETCH(double, days);
    QFETCH(qint64, seconds);
    // QFETCH reads the current row's columns by the names given in DurationSeconds_data.
    QCOMPARE(UsageReport::DurationSeconds(days), seconds);
}

QTEST_GUILESS_MAIN(TestUsageReport)
#include "TestUsageReport.moc"
