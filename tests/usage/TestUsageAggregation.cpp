// SPDX-License-Identifier: GPL-3.0-or-later
#include "Globals.h"
#include "LogFile.h"
#include "UsageAggregation.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

using namespace UsageAggregation;

namespace {

// Whole megabytes are 2^20 bytes; the chart figures below are byte sums divided by this and cut
// toward zero.
constexpr qint64 MB = 1024 * 1024;
constexpr qint64 Max = std::numeric_limits<qint64>::max();
constexpr qint64 Min = std::numeric_limits<qint64>::min();

// A record as the tests write it: date-time values, so that corrupt ones can be written too.
struct Session {
    // Date-time values in days: one second is 1.0 / 86400, as the live-totals tick steps. End of 0
    // stands for a session with no end time.
    double Start = 0;
    double End = 0;
    qint64 Received = 0;
    qint64 Sent = 0;
};
using Sessions = QList<Session>;

// Noon by default, so a session lies well inside its day and no time zone offset moves it to
// another date.
double At(const QDate& day, int hour = 12, int minute = 0, int second = 0)
{
    return ToDateTimeValue(QDateTime(day, QTime(hour, minute, second)));
}

// A session of an hour at noon.
Session Noon(const QDate& day, qint64 received, qint64 sent = 0)
{
    // Ends at 13:00, so each such session adds exactly 1/24 of a day of duration.
    return {At(day), At(day, 13), received, sent};
}

// Each record goes to the end of the list through CreateRecord and is filled inside ChangeRecord,
// so the list learns of the change as it would from a live session.
void Append(RecordList& list, const Session& session)
{
    list.ChangeRecord(list.CreateRecord(), [&](TAccessLog& record) {
        record.SetStartTime(session.Start);
        record.SetEndTime(session.End);
        record.SetBytesReceived(session.Received);
        record.SetBytesSent(session.Sent);
    });
}

// Folder is declared before List on purpose: members are built in declaration order, so the folder
// exists when the list takes its path, and it is removed when the Log goes out of scope.
struct Log {
    QTemporaryDir Folder;
    RecordList List{Folder.path() + u'/'};

    explicit Log(const Sessions& sessions = {})
    {
        for (const Session& session : sessions)
            Append(List, session);
    }
};

// Collects one column of figures so that QCOMPARE shows whole lists on failure.
QList<qint64> ReceivedMB(const std::vector<ChartEntry>& entries)
{
    QList<qint64> values;
    for (const ChartEntry& entry : entries)
        values << entry.ReceivedMB;
    return values;
}

QList<qint64> SentMB(const std::vector<ChartEntry>& entries)
{
    QList<qint64> values;
    for (const ChartEntry& entry : entries)
        values << entry.SentMB;
    return values;
}

} // namespace

namespace UsageAggregation {
// Declared in UsageAggregation so that QCOMPARE finds it by argument-dependent lookup; 17
// significant digits show durations that differ only in their last bits.
char* toString(const PeriodSums& sums)
{
    return QTest::toString(QStringLiteral("received %1, sent %2, %3 days")
                               .arg(sums.Received)
                               .arg(sums.Sent)
                               .arg(sums.DurationDays, 0, 'g', 17));
}
} // namespace UsageAggregation

// Lets a list of sessions be a column of test data.
Q_DECLARE_METATYPE(Sessions)

class TestUsageAggregation : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function.
    void init();

    void RecordPeriods_data();
    void RecordPeriods();
    void FormatPeriod_data();
    void FormatPeriod();
    void SumsSaturate_data();
    void SumsSaturate();
    void WholeMegabytes_data();
    void WholeMegabytes();

    void RecentDays_data();
    void RecentDays();
    void MonthDays_data();
    void MonthDays();
    void YearMonths_data();
    void YearMonths();
    void ReportYears_data();
    void ReportYears();

    void LiveTotalsEqualFreshSums();
};

void TestUsageAggregation::init()
{
    // Month labels such as "Feb", the decimal point in "1.5 KB" and other formatted text below
    // assume this locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// Weeks here run Monday to Sunday; a period counts only in the current year, week, month or day,
// never in the same one of another year.
void TestUsageAggregation::RecordPeriods_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    // The periods the record counts in: Today, this Week, this Month, this Year.
    QTest::addColumn<QString>("periods");

    // 5 March 2026 is a Thursday whose week began on Monday 2 March.
    const QDate thursday(2026, 3, 5);
    QTest::newRow("today") << thursday << At(thursday, 0) << At(thursday, 1) << "TWMY";
    QTest::newRow("Monday of the week") << thursday << At(QDate(2026, 3, 2), 0) << At(thursday) << "WMY";
    // One second before Monday falls in March but in the week before.
    QTest::newRow("Sunday before") << thursday << At(QDate(2026, 3, 1), 23, 59, 59) << At(thursday) << "MY";
    // Wednesday 1 April: Monday 30 March is in its week but in the month before; an end of 0.0 is
    // a session not yet ended.
    QTest::newRow("this week, last month") << QDate(2026, 4, 1) << At(QDate(2026, 3, 30)) << 0.0 << "WY";
    QTest::newRow("same month of last year") << thursday << At(QDate(2025, 3, 5)) << At(QDate(2025, 3, 5), 13) << "";
    QTest::newRow("week 5 of last year") << QDate(2026, 1, 29) << At(QDate(2025, 1, 29)) << At(QDate(2025, 1, 29), 13)
                                         << "";
    // 2 January and 31 December 2024 both lie in an ISO week 1, of 2024 and of 2025.
    QTest::newRow("week 1 at both ends of the year")
        << QDate(2024, 12, 31) << At(QDate(2024, 1, 2)) << At(QDate(2024, 1, 2), 13) << "Y";
    // Friday 1 January 2027: its week began on Monday 28 December 2026.
    QTest::newRow("new year: the week's days of last year")
        << QDate(2027, 1, 1) << At(QDate(2026, 12, 31)) << At(QDate(2026, 12, 31), 13) << "";
    // Sunday 3 January 2027 lies ahead of Friday 1 January but in the same week, month and year,
    // so it counts there though not as today.
    QTest::newRow("new year: Sunday") << QDate(2027, 1, 1) << At(QDate(2027, 1, 3)) << At(QDate(2027, 1, 3), 13)
                                      << "WMY";

    // A session over midnight counts by the day it started, whichever day is today.
    const QDate tuesday(2026, 3, 3);
    const double beforeMidnight = At(tuesday, 23, 59, 58);
    const double afterMidnight = At(tuesday.addDays(1), 0, 0, 2);
    QTest::newRow("over midnight, on its day") << tuesday << beforeMidnight << afterMidnight << "TWMY";
    QTest::newRow("over midnight, the day after") << tuesday.addDays(1) << beforeMidnight << afterMidnight << "WMY";

    // Bad end times still count the record; only its duration becomes zero.
    QTest::newRow("no EndTime") << thursday << At(thursday) << 0.0 << "TWMY";
    QTest::newRow("EndTime before StartTime") << thursday << At(thursday, 13) << At(thursday) << "TWMY";
    QTest::newRow("years ahead") << thursday << At(QDate(2031, 3, 5)) << At(QDate(2031, 3, 5), 13) << "";
    // Values this large give no valid date, so the record counts nowhere.
    QTest::newRow("beyond the calendar") << thursday << 1e15 << 2e15 << "";
    QTest::newRow("not a number") << thursday << double(NAN) << At(thursday) << "";
}

// Checks both the period test on a start date and the sums over a one-record log, with the same
// expectation.
void TestUsageAggregation::RecordPeriods()
{
    QFETCH(QDate, today);
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(QString, periods);

    Log log({{start, end, 5000, 300}});
    // A record that ends before it starts (an old log, a clock step) adds no time.
    const PeriodSums counted{5000, 300, end > start ? end - start : 0};
    const QString letters = QStringLiteral("TWMY");
    for (const Period period : Periods) {
        // The letters are indexed by int(period), which ties the order Today, Week, Month, Year to
        // the enum values.
        const bool counts = periods.contains(letters.at(int(period)));
        // Only the start's date decides the periods, matching the over-midnight rows.
        QCOMPARE(InPeriod(period, DateOfDateTimeValue(start), today), counts);
        QCOMPARE(SumPeriod(log.List, period, today), counts ? counted : PeriodSums());
    }
}

void TestUsageAggregation::FormatPeriod_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("sent");
    QTest::addColumn<double>("days");
    QTest::addColumn<QStringList>("texts");

    // The three byte texts are download, upload and their total; the last is
    // hours:minutes:seconds.
    QTest::newRow("empty") << 0LL << 0LL << 0.0 << QStringList{"0 bytes", "0 bytes", "0 bytes", "00:00:00"};
    // Total is 1536 + 1,048,577 = 1,050,113 bytes, still shown as 1.0 MB.
    QTest::newRow("units") << 1536LL << MB + 1 << 0.5 << QStringList{"1.5 KB", "1.0 MB", "1.0 MB", "12:00:00"};
    // Hours do not wrap at 24: 1.25 days shows 30 hours.
    QTest::newRow("30 hours") << 0LL << 0LL << 1.25 << QStringList{"0 bytes", "0 bytes", "0 bytes", "30:00:00"};
    // 10,000 hours no longer fit, and the hour field shows dashes.
    QTest::newRow("10,000 hours") << 0LL << 0LL << 10000 / 24.0
                                  << QStringList{"0 bytes", "0 bytes", "0 bytes", "---:00:00"};
    QTest::newRow("negative duration") << 0LL << 0LL << -0.5
                                       << QStringList{"0 bytes", "0 bytes", "0 bytes", "00:00:00"};
    // Max + Max saturates at Max, so the total text equals each part's.
    QTest::newRow("total held at the top")
        << Max << Max << 0.0 << QStringList{FormatBytes1(Max), FormatBytes1(Max), FormatBytes1(Max), "00:00:00"};
}

void TestUsageAggregation::FormatPeriod()
{
    QFETCH(qint64, received);
    QFETCH(qint64, sent);
    QFETCH(double, days);
    QFETCH(QStringList, texts);

    const PeriodTotals totals = UsageAggregation::FormatPeriod({received, sent, days});
    QCOMPARE((QStringList{totals.Download, totals.Upload, totals.Total, totals.Duration}), texts);
}

void TestUsageAggregation::SumsSaturate_data()
{
    QTest::addColumn<QList<qint64>>("counts");
    QTest::addColumn<qint64>("sum");
    QTest::addColumn<qint64>("total");

    // 5 + 7 - 2 = 10 each way; the total adds received and sent, 20.
    QTest::newRow("ordinary") << QList<qint64>{5, 7, -2} << 10LL << 20LL;
    // Max - 10 + 20 clamps at Max, and adding Max keeps it there instead of wrapping negative.
    QTest::newRow("near 2^63") << QList<qint64>{Max - 10, 20, Max} << Max << Max;
    QTest::newRow("corrupt negative counts") << QList<qint64>{Min + 5, -100, Min} << Min << Min;
    // Each sum fits, but received plus sent exceeds Max, so only Total() saturates.
    QTest::newRow("total alone at the top") << QList<qint64>{Max / 2 + 1} << Max / 2 + 1 << Max;
}

void TestUsageAggregation::SumsSaturate()
{
    QFETCH(QList<qint64>, counts);
    QFETCH(qint64, sum);
    QFETCH(qint64, total);

    const QDate today(2026, 3, 5);
    Log log;
    // Each count is both received and sent, with no end time, so the duration stays 0.
    for (const qint64 count : counts)
        Append(log.List, {At(today), 0, count, count});
    for (const Period period : Periods)
        QCOMPARE(SumPeriod(log.List, period, today), (PeriodSums{sum, sum, 0}));
    QCOMPARE(SumPeriod(log.List, Period::Today, today).Total(), total);
    const RecentDaysFigures recent = UsageAggregation::RecentDays(log.List);
    // All records share one date, so the recent days hold a single entry.
    QCOMPARE(recent.Days.at(0).ReceivedBytes, sum);
    QCOMPARE(recent.ReceivedMB, UsageAggregation::WholeMegabytes(sum));
    // The last entry of the month and of the year is the one holding today's records.
    QCOMPARE(UsageAggregation::MonthDays(log.List, 3, 2026).back().SentBytes, sum);
    QCOMPARE(UsageAggregation::YearMonths(log.List, 2026).back().SentBytes, sum);
}

void TestUsageAggregation::WholeMegabytes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("megabytes");

    QTest::newRow("1,048,575") << 1048575LL << 0LL;
    QTest::newRow("1,048,576") << 1048576LL << 1LL;
    // Division toward zero, not flooring: -1,048,575 gives 0, not -1.
    QTest::newRow("negative, toward zero") << -1048575LL << 0LL;
    // For a non-negative value the shift equals division by 2^20.
    QTest::newRow("largest") << Max << (Max >> 20);
}

void TestUsageAggregation::WholeMegabytes()
{
    QFETCH(qint64, bytes);
    QFETCH(qint64, megabytes);
    QCOMPARE(UsageAggregation::WholeMegabytes(bytes), megabytes);
}

void TestUsageAggregation::RecentDays_data()
{
    QTest::addColumn<Sessions>("sessions");
    QTest::addColumn<QList<QDate>>("days");
    QTest::addColumn<QList<qint64>>("receivedMB");
    QTest::addColumn<QList<qint64>>("sentMB");
    QTest::addColumn<qint64>("totalReceivedMB");
    QTest::addColumn<qint64>("totalSentMB");

    // Three quarters of a megabyte down and a half up: a day of one session shows 0 MB, and
    // the totals are summed in bytes before they become megabytes.
    constexpr qint64 down = 3 * MB / 4;
    // Three such days give 2.25 MB down and 1.5 MB up, shown as totals of 2 and 1.
    constexpr qint64 up = MB / 2;
    const QDate first(2026, 3, 1);

    QTest::newRow("empty log") << Sessions{} << QList<QDate>{} << QList<qint64>{} << QList<qint64>{} << 0LL << 0LL;
    QTest::newRow("one session") << Sessions{Noon(first, 2 * MB, MB)} << QList<QDate>{first} << QList<qint64>{2}
                                 << QList<qint64>{1} << 2LL << 1LL;

    Sessions three;
    for (int day = 0; day < 3; ++day)
        three << Noon(first.addDays(day), down, up);
    QTest::newRow("three active days") << three << QList<QDate>{first.addDays(2), first.addDays(1), first}
                                       << QList<qint64>{0, 0, 0} << QList<qint64>{0, 0, 0} << 2LL << 1LL;

    // Nine days, the newest with two sessions; a day without sessions between them is skipped.
    Sessions nine;
    QList<QDate> newestSeven;
    // Day 7 is skipped; of the nine dates left, the seven newest are 2 to 6, 8 and 9, prepended so
    // the newest comes first.
    for (int day = 0; day < 10; ++day) {
        if (day == 7)
            continue;
        nine << Noon(first.addDays(day), down, up);
        if (day >= 2)
            newestSeven.prepend(first.addDays(day));
    }
    // A second, still open session on the newest date: 0.75 + 0.75 MB makes that day 1 MB down,
    // and 0.5 + 0.5 MB makes 1 MB up; eight sessions over the seven days give totals of 6 and 4,
    // so dates left out add nothing.
    nine << Session{At(first.addDays(9), 18), 0, down, up};
    QTest::newRow("nine active days") << nine << newestSeven << QList<qint64>{1, 0, 0, 0, 0, 0, 0}
                                      << QList<qint64>{1, 0, 0, 0, 0, 0, 0} << 6LL << 4LL;

    // The clock was set back between sessions: each date shows once, newest first, with all its
    // sessions.
    const auto december = [](int day) { return QDate(2026, 12, day); };
    // 13 December sums 5 + 11 = 16 MB down and 2 + 4 = 6 MB up although another date lies between
    // its sessions.
    QTest::newRow("clock set back") << Sessions{Noon(december(11), 3 * MB, MB), Noon(december(13), 5 * MB, 2 * MB),
                                                Noon(december(12), 7 * MB, 3 * MB), Noon(december(13), 11 * MB, 4 * MB)}
                                    << QList<QDate>{december(13), december(12), december(11)} << QList<qint64>{16, 7, 3}
                                    << QList<qint64>{6, 3, 1} << 26LL << 10LL;
    QTest::newRow("today split by an older day")
        << Sessions{Noon(december(12), 100 * MB), Noon(december(10), 4 * MB), Session{At(december(12), 18), 0, 26 * MB}}
        << QList<QDate>{december(12), december(10)} << QList<qint64>{126, 4} << QList<qint64>{0, 0} << 130LL << 0LL;
    // Eight dates, then a late record of the oldest, which stays out, and one of a kept date.
    Sessions eight;
    // Eight dates are one more than the chart holds, so 1 December is the one left out.
    for (int day = 1; day <= 8; ++day)
        eight << Noon(december(day), MB);
    // The late 9 MB of 1 December stays out with its date; 3 December grows to 1 + 2 = 3 MB, and
    // the totals are 7 + 2 = 9 MB down and 1 up.
    eight << Noon(december(1), 9 * MB) << Noon(december(3), 2 * MB, MB);
    QTest::newRow("an older date logged last")
        << eight
        << QList<QDate>{december(8), december(7), december(6), december(5), december(4), december(3), december(2)}
        << QList<qint64>{1, 1, 1, 1, 1, 3, 1} << QList<qint64>{0, 0, 0, 0, 0, 1, 0} << 9LL << 1LL;
    // A record whose start is no date is kept as a day of its own, after every date.
    QTest::newRow("a start that is no date")
        << Sessions{Noon(december(1), MB), Session{double(NAN), 0, 2 * MB}, Noon(december(2), 3 * MB)}
        << QList<QDate>{december(2), december(1), QDate()} << QList<qint64>{3, 1, 2} << QList<qint64>{0, 0, 0} << 6LL
        << 0LL;
}

void TestUsageAggregation::RecentDays()
{
    QFETCH(Sessions, sessions);
    QFETCH(QList<QDate>, days);
    QFETCH(QList<qint64>, receivedMB);
    QFETCH(QList<qint64>, sentMB);
    QFETCH(qint64, totalReceivedMB);
    QFETCH(qint64, totalSentMB);

    Log log(sessions);
    const RecentDaysFigures recent = UsageAggregation::RecentDays(log.List);
    QList<QDate> dates;
    for (const ChartEntry& entry : recent.Days) {
        dates << entry.Date;
        // Every label is the short form of the entry's date, also for the invalid date.
        QCOMPARE(entry.Label, FormatShortDate(entry.Date));
    }
    QCOMPARE(dates, days);
    QCOMPARE(ReceivedMB(recent.Days), receivedMB);
    QCOMPARE(SentMB(recent.Days), sentMB);
    QCOMPARE(recent.ReceivedMB, totalReceivedMB);
    QCOMPARE(recent.SentMB, totalSentMB);
}

void TestUsageAggregation::MonthDays_data()
{
    QTest::addColumn<Sessions>("sessions");
    QTest::addColumn<int>("month");
    QTest::addColumn<QList<qint64>>("receivedMB");
    QTest::addColumn<QList<qint64>>("sentMB");

    const auto march = [](int day) { return QDate(2026, 3, day); };
    // Sessions of February, of March 2025 and of April stay out; the month runs from day 1 to the
    // 6th, its last day with a session, and the 6th sums 2.5 + 0.5 MB in bytes before it becomes 3
    // MB.
    QTest::newRow("the 3rd and the 6th") << Sessions{Noon(QDate(2026, 2, 27), 9 * MB), Noon(march(3), 3 * MB, MB),
                                                     Noon(QDate(2025, 3, 4), 9 * MB),  Noon(march(6), 2 * MB + MB / 2),
                                                     Noon(march(6), MB / 2),           Noon(QDate(2026, 4, 1), 9 * MB)}
                                         << 3 << QList<qint64>{0, 0, 3, 0, 0, 3} << QList<qint64>{0, 0, 1, 0, 0, 0};
    // The clock was set back between sessions: each day still shows once.
    QTest::newRow("out of start order") << Sessions{Noon(march(6), MB), Noon(march(3), 2 * MB), Noon(march(6), MB),
                                                    Noon(march(2), MB)}
                                        << 3 << QList<qint64>{0, 1, 2, 0, 0, 2} << QList<qint64>{0, 0, 0, 0, 0, 0};
    // A month without sessions, or one outside 1 to 12, gives no entries at all.
    QTest::newRow("no session in the month") << Sessions{Noon(march(3), MB)} << 4 << QList<qint64>{} << QList<qint64>{};
    QTest::newRow("month 13") << Sessions{Noon(march(3), MB)} << 13 << QList<qint64>{} << QList<qint64>{};
    QTest::newRow("month 0") << Sessions{Noon(march(3), MB)} << 0 << QList<qint64>{} << QList<qint64>{};
}

void TestUsageAggregation::MonthDays()
{
    QFETCH(Sessions, sessions);
    QFETCH(int, month);
    QFETCH(QList<qint64>, receivedMB);
    QFETCH(QList<qint64>, sentMB);

    Log log(sessions);
    const std::vector<ChartEntry> days = UsageAggregation::MonthDays(log.List, month, 2026);
    QCOMPARE(ReceivedMB(days), receivedMB);
    QCOMPARE(SentMB(days), sentMB);
    for (size_t i = 0; i < days.size(); ++i) {
        // Entry i is day i + 1 of the month, days without sessions included.
        QCOMPARE(days[i].Date, QDate(2026, month, int(i) + 1));
        QCOMPARE(days[i].Label, FormatShortDate(days[i].Date));
    }
}

void TestUsageAggregation::YearMonths_data()
{
    QTest::addColumn<Sessions>("sessions");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<qint64>>("receivedMB");

    // A session of another year between two of February does not end February's bar.
    QTest::newRow("February and April") << Sessions{Noon(QDate(2026, 2, 10), MB), Noon(QDate(2025, 12, 31), 9 * MB),
                                                    Noon(QDate(2026, 2, 20), MB), Noon(QDate(2026, 4, 1), 3 * MB),
                                                    Noon(QDate(2027, 1, 1), 9 * MB)}
                                        << QStringList{"Feb", "Apr"} << QList<qint64>{2, 3};
    QTest::newRow("out of start order") << Sessions{Noon(QDate(2026, 4, 1), MB), Noon(QDate(2026, 2, 10), MB),
                                                    Noon(QDate(2026, 4, 2), MB)}
                                        << QStringList{"Feb", "Apr"} << QList<qint64>{1, 2};
    // Built by a lambda called at once: month m gets m megabytes on its 28th.
    QTest::newRow("every month") <<
        [] {
            Sessions sessions;
            for (int month = 1; month <= 12; ++month)
                sessions << Noon(QDate(2026, month, 28), MB * month);
            return sessions;
        }() << QStringList{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"}
                                 << QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    QTest::newRow("no session in the year")
        << Sessions{Noon(QDate(2025, 2, 10), MB)} << QStringList{} << QList<qint64>{};
}

void TestUsageAggregation::YearMonths()
{
    QFETCH(Sessions, sessions);
    QFETCH(QStringList, labels);
    QFETCH(QList<qint64>, receivedMB);

    Log log(sessions);
    const std::vector<ChartEntry> months = UsageAggregation::YearMonths(log.List, 2026);
    QStringList names;
    for (const ChartEntry& entry : months) {
        names << entry.Label;
        // Each month's entry is dated on its first day.
        QCOMPARE(entry.Date.day(), 1);
    }
    QCOMPARE(names, labels);
    QCOMPARE(ReceivedMB(months), receivedMB);
}

void TestUsageAggregation::ReportYears_data()
{
    QTest::addColumn<QList<double>>("starts");
    QTest::addColumn<QList<int>>("years");

    // The current year is always offered, even for an empty log.
    QTest::newRow("empty log") << QList<double>{} << QList<int>{2026};
    QTest::newRow("years with sessions") << QList<double>{At(QDate(2024, 5, 1)), At(QDate(2022, 1, 1)),
                                                          At(QDate(2024, 6, 1)), At(QDate(2026, 1, 1))}
                                         << QList<int>{2022, 2024, 2026};
    QTest::newRow("a session years ahead") << QList<double>{At(QDate(2031, 5, 1))} << QList<int>{2026, 2031};
    // None of these values gives a year in the list; only 2025 joins the current year, and the
    // years come out ascending without duplicates.
    QTest::newRow("absurd dates") << QList<double>{0, -1e11, 1e11, 1e15, NAN, INFINITY, At(QDate(2025, 1, 1))}
                                  << QList<int>{2025, 2026};
}

void TestUsageAggregation::ReportYears()
{
    QFETCH(QList<double>, starts);
    QFETCH(QList<int>, years);

    Log log;
    for (const double start : starts)
        Append(log.List, {start, 0, 1, 1});
    const std::vector<int> found = UsageAggregation::ReportYears(log.List, 2026);
    QCOMPARE(QList<int>(found.begin(), found.end()), years);
}

void TestUsageAggregation::LiveTotalsEqualFreshSums()
{
    // 28 December 2026 is a Monday, so this week holds 3000 + 4000 + 5000 received, and the 2025
    // record counts in no period.
    Log log({Noon(QDate(2025, 12, 30), 1000, 10), Noon(QDate(2026, 3, 5), 2000, 20),
             Noon(QDate(2026, 12, 28), 3000, 30), Noon(QDate(2026, 12, 29), 4000, 40),
             Noon(QDate(2026, 12, 30), 5000, 50)});
    RecordList& list = log.List;
    QDate today(2026, 12, 30);
    double now = At(today, 20);
    // The open evening session, empty so far.
    Append(list, {now, now, 0, 0});

    LiveTotals live;
    // Returns an empty text when the cached sums of all four periods equal fresh ones, otherwise
    // names the step and period, so a failure shows where the cache went wrong.
    const auto mismatch = [&](const char* step) -> QString {
        const std::array<PeriodSums, 4> sums = live.Sums(list, today);
        for (const Period period : Periods) {
            const PeriodSums fresh = SumPeriod(list, period, today);
            if (!(sums[size_t(period)] == fresh))
                return QStringLiteral("%1, period %2: %3 instead of %4")
                    .arg(step)
                    .arg(int(period))
                    .arg(QString::fromLatin1(QScopedArrayPointer<char>(toString(sums[size_t(period)])).data()),
                         QString::fromLatin1(QScopedArrayPointer<char>(toString(fresh)).data()));
        }
        return {};
    };
    // One second later, as a recorder tick: the newest record's time moves to now, then it gains
    // the given bytes down and one byte up.
    const auto tick = [&](qint64 received) {
        now += 1.0 / 86400;
        list.TouchNewest(now);
        list.ChangeRecord(list.RecordCount() - 1, [&](TAccessLog& record) {
            record.SetBytesReceived(record.BytesReceived() + received);
            record.SetBytesSent(record.BytesSent() + 1);
        });
    };
    // Ends the current session with a last tick, finishes it and opens an empty one, the order a
    // session change takes.
    const auto newSession = [&] {
        tick(0);
        list.FinishNewest(now);
        Append(list, {now, now, 0, 0});
    };

    QCOMPARE(mismatch("first call"), QString());
    QCOMPARE(live.Sums(list, today)[size_t(Period::Week)].Received, 12000);
    for (int i = 0; i < 3; ++i) {
        tick(700);
        QCOMPARE(mismatch("tick"), QString());
    }
    // Today's 5000 plus three ticks of 700 gives 7100.
    QCOMPARE(live.Sums(list, today)[size_t(Period::Today)].Received, 7100);

    newSession();
    QCOMPARE(mismatch("new session"), QString());
    tick(800);
    QCOMPARE(mismatch("tick of the new session"), QString());

    // Index 3 is the record of 29 December: the cache must see changes to records other than the
    // newest.
    list.ChangeRecord(3, [](TAccessLog& record) { record.SetBytesReceived(99); });
    QCOMPARE(mismatch("an older record changed"), QString());
    // Index 2 is 28 December; deleting it shifts every later record down by one.
    list.DeleteRecord(2);
    QCOMPARE(mismatch("a record deleted"), QString());

    // The session of the evening is closed at midnight and a new one opened.
    today = today.addDays(1);
    now = At(today, 0);
    QCOMPARE(mismatch("day change, before the new session"), QString());
    newSession();
    tick(900);
    QCOMPARE(mismatch("day change"), QString());

    // 1 January 2027: the year's sums restart, so only the new session's 1000 counts.
    today = today.addDays(1);
    now = At(today, 0);
    QCOMPARE(mismatch("year change, before the new session"), QString());
    newSession();
    tick(1000);
    QCOMPARE(mismatch("year change"), QString());
    QCOMPARE(live.Sums(list, today)[size_t(Period::Year)].Received, 1000);

    // Figures near 2^63 saturate in the same order in both.
    Append(list, {now, now, Max - 1500, 0});
    tick(1000);
    QCOMPARE(mismatch("near 2^63"), QString());
    QCOMPARE(live.Sums(list, today)[size_t(Period::Today)].Received, Max);

    // The records are written to the file before they are cleared from the list.
    list.RewriteLog();
    list.ClearRecords();
    QCOMPARE(mismatch("cleared log"), QString());
    Append(list, {now, now, 0, 0});
    tick(10);
    QCOMPARE(mismatch("first session after clearing"), QString());
    // After loading from the file, the cache still has to agree with fresh sums.
    list.LoadLog();
    QCOMPARE(mismatch("loaded log"), QString());

    // Another list of as many records.
    Log other;
    while (other.List.RecordCount() < list.RecordCount())
        Append(other.List, Noon(today, 1));
    QCOMPARE(live.Sums(other.List, today)[size_t(Period::Today)], SumPeriod(other.List, Period::Today, today));
}

QTEST_GUILESS_MAIN(TestUsageAggregation)
#include "TestUsageAggregation.moc"
