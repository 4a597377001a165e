// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileSizeLimit.h"
#include "Globals.h"
#include "LogFile.h"
#include "TransferQuota.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <limits>

class TestTransferQuota : public QObject {
    Q_OBJECT

private slots:
    void init();
    void QuotaUsedCountsPeriod_data();
    void QuotaUsedCountsPeriod();
    void OnlyReceivedBytesCount();
    void PeriodOf_data();
    void PeriodOf();
    void MonthlyPeriodsTileTheCalendar();
    void QuotaUsedFollowsTheStartDay();
    void Standing_data();
    void Standing();
    void WarningDue_data();
    void WarningDue();
    void NotificationTexts_data();
    void NotificationTexts();
    void CheckQuota_data();
    void CheckQuota();
    void UpDown_data();
    void UpDown();
    void SwitchAndPeriodMessages();
    void QuotaText_data();
    void QuotaText();
    void SaveAndLoad();
    void Load_data();
    void Load();
    void SaveKeepsUnknownLines();
    void CommaLocale();
    void SaveToMissingFolderFails();
    void SaveFailureKeepsOldFile();
};

namespace {

constexpr qint64 GB = 1024LL * 1024 * 1024;

struct Fixture {
    QTemporaryDir Dir;
    // Dir is declared before Records, so the temporary folder exists when the record list is built
    // on its path.
    RecordList Records{Dir.path() + u'/'};
    QStringList Posted;
    // Each message the quota posts is appended to Posted, which the tests compare in order.
    TransferQuota Quota{[this](const QString& text) { Posted << text; }};

    QString QuotaPath() const { return Dir.filePath(TransferQuota::FileName); }

    void AddRecord(const QDateTime& start, qint64 received, qint64 sent = 0)
    {
        // Each call creates a fresh record and fills it in one change; sent bytes default to 0, so
        // most rows give only received bytes.
        Records.ChangeRecord(Records.CreateRecord(), [&](TAccessLog& record) {
            record.SetStartTime(ToDateTimeValue(start));
            record.SetBytesReceived(received);
            record.SetBytesSent(sent);
        });
    }

    void WriteQuotaFile(const QByteArray& text) const
    {
        QFile file(QuotaPath());
        // Opening write-only truncates earlier content, so a test can rewrite the file between
        // loads.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QByteArray ReadQuotaFile() const
    {
        QFile file(QuotaPath());
        // Text mode turns CR LF into line feeds, so expected contents use \n alone; a missing file
        // reads as an empty array.
        return file.open(QIODevice::ReadOnly | QIODevice::Text) ? file.readAll() : QByteArray();
    }
};

} // namespace

void TestTransferQuota::init()
{
    // init runs before each test function; CommaLocale switches to German, so the locale is reset
    // here rather than once.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestTransferQuota::QuotaUsedCountsPeriod_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<bool>("counts");

    const QDate march3(2016, 3, 3); // a Thursday; its week began on Monday 29 February
    // Each row adds one 1 GB record, and the period rule decides whether QuotaUsed reports 1.0 or
    // 0.0.
    QTest::newRow("month: first second of March")
        << "Month" << march3 << QDateTime(QDate(2016, 3, 1), QTime(0, 0)) << true;
    QTest::newRow("month: last second of March")
        << "Month" << march3 << QDateTime(QDate(2016, 3, 31), QTime(23, 59, 59)) << true;
    // The period is judged by the start time: a session begun on 28 February counts as February
    // even if it ran into March.
    QTest::newRow("month: 28 February, running into March")
        << "Month" << march3 << QDateTime(QDate(2016, 2, 28), QTime(23, 0)) << false;
    QTest::newRow("month: this week, but February")
        << "Month" << march3 << QDateTime(QDate(2016, 2, 29), QTime(12, 0)) << false;
    QTest::newRow("month: March of last year")
        << "Month" << march3 << QDateTime(QDate(2015, 3, 3), QTime(12, 0)) << false;
    // Only the exact text "Week" selects weeks; lowercase "week" falls back to the month rule, so
    // 29 February is excluded.
    QTest::newRow("other text: month rule") << "week" << march3 << QDateTime(QDate(2016, 2, 29), QTime(12, 0)) << false;
    QTest::newRow("week: Monday in February") << "Week" << march3 << QDateTime(QDate(2016, 2, 29), QTime(0, 0)) << true;
    QTest::newRow("week: Sunday before") << "Week" << march3 << QDateTime(QDate(2016, 2, 28), QTime(23, 59)) << false;
    QTest::newRow("week: next Monday") << "Week" << march3 << QDateTime(QDate(2016, 3, 7), QTime(0, 0)) << false;

    const QDate newYear(2016, 1, 1); // a Friday in week 53 of 2015
    // Weeks are cut at the year boundary: 1 January 2016 opens its own week, so the last days of
    // December 2015 don't count though they share week 53.
    QTest::newRow("week 53: 1 January") << "Week" << newYear << QDateTime(newYear, QTime(8, 0)) << true;
    QTest::newRow("week 53: 31 December of the year before")
        << "Week" << newYear << QDateTime(QDate(2015, 12, 31), QTime(8, 0)) << false;
    QTest::newRow("week 53: 28 December of the year before")
        << "Week" << newYear << QDateTime(QDate(2015, 12, 28), QTime(0, 0)) << false;
    // 30 December 2014 lies in week 1 of 2015, as does 2 January 2014 in week 1 of 2014: a
    // session of almost a year ago is no part of this week.
    QTest::newRow("week 1 at both ends of the year")
        << "Week" << QDate(2014, 12, 30) << QDateTime(QDate(2014, 1, 2), QTime(8, 0)) << false;
    // Monday 29 December opens a week that ends on 31 December, so today, the 30th, includes it.
    QTest::newRow("week 1: Monday of the week, still in December")
        << "Week" << QDate(2014, 12, 30) << QDateTime(QDate(2014, 12, 29), QTime(8, 0)) << true;
}

void TestTransferQuota::QuotaUsedCountsPeriod()
{
    QFETCH(QString, period);
    QFETCH(QDate, today);
    QFETCH(QDateTime, start);
    QFETCH(bool, counts);

    Fixture f;
    f.AddRecord(start, GB);
    // An exact comparison holds because 1 GB divided by GB is exactly 1.0.
    QCOMPARE(TransferQuota::QuotaUsed(f.Records, period, today), counts ? 1.0 : 0.0);
}

void TestTransferQuota::OnlyReceivedBytesCount()
{
    Fixture f;
    const QDate today(2016, 3, 3);
    // Sent bytes never count, however large.
    f.AddRecord(QDateTime(today, QTime(9, 0)), 0, 5 * GB);
    QCOMPARE(TransferQuota::QuotaUsed(f.Records, QStringLiteral("Month"), today), 0.0);
    // Beyond 32 bits in sum.
    f.AddRecord(QDateTime(today, QTime(10, 0)), 3 * GB, 2 * GB);
    // Only received bytes add up: 3 GB plus 3.5 GB gives 6.5 GB, and the 2 GB sent are ignored.
    f.AddRecord(QDateTime(today, QTime(11, 0)), 3 * GB + GB / 2);
    QCOMPARE(TransferQuota::QuotaUsed(f.Records, QStringLiteral("Month"), today), 6.5);
}

void TestTransferQuota::PeriodOf_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<int>("startDay");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");

    const QString month = QStringLiteral("Month");
    // Start day 1 is the calendar month.
    QTest::newRow("calendar month") << month << 1 << QDate(2026, 3, 3) << QDate(2026, 3, 1) << QDate(2026, 3, 31);
    QTest::newRow("calendar month's last day")
        << month << 1 << QDate(2026, 12, 31) << QDate(2026, 12, 1) << QDate(2026, 12, 31);
    // With start day 15 a period runs from the 15th to the 14th of the next month, so the 14th
    // still belongs to the period that began a month earlier.
    QTest::newRow("15th: its first day") << month << 15 << QDate(2026, 12, 15) << QDate(2026, 12, 15)
                                         << QDate(2027, 1, 14);
    QTest::newRow("15th: before it, across the year's end")
        << month << 15 << QDate(2027, 1, 14) << QDate(2026, 12, 15) << QDate(2027, 1, 14);
    QTest::newRow("15th: the next period")
        << month << 15 << QDate(2027, 1, 15) << QDate(2027, 1, 15) << QDate(2027, 2, 14);
    // A start day past the month's end moves to the month's last day: with 31, February 2027
    // starts on the 28th, so the 27th still lies in the period from 31 January.
    QTest::newRow("31st: February of a common year starts on the 28th")
        << month << 31 << QDate(2027, 2, 27) << QDate(2027, 1, 31) << QDate(2027, 2, 27);
    QTest::newRow("31st: from 28 February")
        << month << 31 << QDate(2027, 2, 28) << QDate(2027, 2, 28) << QDate(2027, 3, 30);
    QTest::newRow("31st: February of a leap year starts on the 29th")
        << month << 31 << QDate(2028, 2, 28) << QDate(2028, 1, 31) << QDate(2028, 2, 28);
    QTest::newRow("31st: from 29 February")
        << month << 31 << QDate(2028, 2, 29) << QDate(2028, 2, 29) << QDate(2028, 3, 30);
    QTest::newRow("29th: common year") << month << 29 << QDate(2027, 2, 28) << QDate(2027, 2, 28) << QDate(2027, 3, 28);
    QTest::newRow("29th: leap year, the day before")
        << month << 29 << QDate(2028, 2, 28) << QDate(2028, 1, 29) << QDate(2028, 2, 28);
    // With start day 30, February 2027 starts on the 28th and runs to 29 March, so 1 March lies in
    // it.
    QTest::newRow("30th: in March after a short February")
        << month << 30 << QDate(2027, 3, 1) << QDate(2027, 2, 28) << QDate(2027, 3, 29);
    QTest::newRow("31st: April has 30 days")
        << month << 31 << QDate(2026, 5, 30) << QDate(2026, 4, 30) << QDate(2026, 5, 30);
    QTest::newRow("31st: New Year's Eve")
        << month << 31 << QDate(2026, 12, 31) << QDate(2026, 12, 31) << QDate(2027, 1, 30);
    // Start days outside 1 to 31 fall back to the calendar month.
    QTest::newRow("day 0 is the calendar month")
        << month << 0 << QDate(2027, 2, 10) << QDate(2027, 2, 1) << QDate(2027, 2, 28);
    QTest::newRow("day 32 is the calendar month")
        << month << 32 << QDate(2028, 2, 10) << QDate(2028, 2, 1) << QDate(2028, 2, 29);
    QTest::newRow("negative day is the calendar month")
        << month << -15 << QDate(2027, 1, 20) << QDate(2027, 1, 1) << QDate(2027, 1, 31);
    // Lowercase "week" is read as a month with start day 10, from 10 December to 9 January.
    QTest::newRow("other text: month") << "week" << 10 << QDate(2027, 1, 5) << QDate(2026, 12, 10) << QDate(2027, 1, 9);

    // The week ignores the start day and stays within the calendar year.
    const QString week = QStringLiteral("Week");
    QTest::newRow("week") << week << 15 << QDate(2016, 3, 3) << QDate(2016, 2, 29) << QDate(2016, 3, 6);
    // Friday 1 January 2016 opens a three-day week ending Sunday 3 January.
    QTest::newRow("week 53 from 1 January") << week << 1 << QDate(2016, 1, 1) << QDate(2016, 1, 1) << QDate(2016, 1, 3);
    QTest::newRow("week 1 to 31 December")
        << week << 1 << QDate(2014, 12, 30) << QDate(2014, 12, 29) << QDate(2014, 12, 31);
}

void TestTransferQuota::PeriodOf()
{
    QFETCH(QString, period);
    QFETCH(int, startDay);
    QFETCH(QDate, today);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    // QuotaPeriodRange is compared as a whole, so both First and Last must match.
    QCOMPARE(TransferQuota::PeriodOf(period, startDay, today), (QuotaPeriodRange{first, last}));
}

// For every start day and every day of a common year, a leap year and the year ends around them:
// the period holds the day, begins on the start day (or the month's last day), and the next one
// begins the day after it ends.
void TestTransferQuota::MonthlyPeriodsTileTheCalendar()
{
    const QString month = QStringLiteral("Month");
    for (int startDay = 1; startDay <= 31; ++startDay) {
        for (QDate today(2026, 12, 1); today <= QDate(2029, 1, 31); today = today.addDays(1)) {
            const QuotaPeriodRange period = TransferQuota::PeriodOf(month, startDay, today);
            const QString where = QStringLiteral("start day %1, %2").arg(startDay).arg(today.toString(Qt::ISODate));
            QVERIFY2(period.First <= today && today <= period.Last, qPrintable(where));
            // With start day 31, a February period begins on the 28th or 29th, since min clamps to
            // daysInMonth.
            QVERIFY2(period.First.day() == std::min(startDay, period.First.daysInMonth()), qPrintable(where));
            QVERIFY2(period.Days() >= 28 && period.Days() <= 31, qPrintable(where));
            QVERIFY2(TransferQuota::PeriodOf(month, startDay, period.Last.addDays(1)).First == period.Last.addDays(1),
                     qPrintable(where));
        }
    }
}

void TestTransferQuota::QuotaUsedFollowsTheStartDay()
{
    Fixture f;
    // The records sit one second before the period, at its first moment, in its last hour and at
    // the first moment of the next.
    f.AddRecord(QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59)), 8 * GB);
    f.AddRecord(QDateTime(QDate(2026, 12, 15), QTime(0, 0)), GB);
    f.AddRecord(QDateTime(QDate(2027, 1, 14), QTime(23, 0)), 2 * GB);
    f.AddRecord(QDateTime(QDate(2027, 1, 15), QTime(0, 0)), 16 * GB);
    f.Quota.QuotaOn = true;
    f.Quota.QuotaStartDay = 15;
    // From 15 December to 14 January only the 1 GB and 2 GB records count, giving 3.0.
    f.Quota.RefreshQuota(f.Records, QDate(2027, 1, 5));
    QCOMPARE(f.Quota.QuotaUsedGB, 3.0);
    // The default start day is the calendar month, as it always was.
    f.Quota.QuotaStartDay = 1;
    // Calendar January holds the 2 GB of the 14th and the 16 GB of the 15th, giving 18.0.
    f.Quota.RefreshQuota(f.Records, QDate(2027, 1, 5));
    QCOMPARE(f.Quota.QuotaUsedGB, 18.0);
}

void TestTransferQuota::Standing_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<qint64>("used");
    QTest::addColumn<qint64>("projected");

    const QDateTime jan5(QDate(2027, 1, 5), QTime(12, 0)); // 21.5 of the 31 days from 15 December
    // The projection scales the used bytes by period length over elapsed time: 43 GB × 31 / 21.5 =
    // 62 GB.
    QTest::newRow("month from the 15th") << true << "Month" << jan5 << 43 * GB << 62 * GB;
    QTest::newRow("nothing used") << true << "Month" << jan5 << qint64(0) << qint64(0);
    // At the period's first moment nothing has elapsed, and the projection equals the used amount.
    QTest::newRow("the period's first moment")
        << true << "Month" << QDateTime(QDate(2026, 12, 15), QTime(0, 0)) << 43 * GB << 43 * GB;
    // Sunday noon: 6.5 of the 7 days.
    QTest::newRow("week") << true << "Week" << QDateTime(QDate(2027, 1, 10), QTime(12, 0)) << 13 * GB << 14 * GB;
    // One second into a 31-day period the projection passes the qint64 range and is expected to
    // stop at its maximum.
    QTest::newRow("beyond qint64") << true << "Month" << QDateTime(QDate(2026, 12, 15), QTime(0, 0, 1))
                                   << std::numeric_limits<qint64>::max() / 2 << std::numeric_limits<qint64>::max();
    // When off, only Enabled is checked.
    QTest::newRow("off") << false << "Month" << jan5 << qint64(0) << qint64(0);
}

void TestTransferQuota::Standing()
{
    QFETCH(bool, on);
    QFETCH(QString, period);
    QFETCH(QDateTime, now);
    QFETCH(qint64, used);
    QFETCH(qint64, projected);

    Fixture f;
    f.Quota.QuotaOn = on;
    f.Quota.QuotaAmount = 50;
    f.Quota.QuotaPeriod = period;
    f.Quota.QuotaStartDay = 15;
    // Outside the period on either side, and upload: none of it counts.
    f.AddRecord(QDateTime(QDate(2026, 12, 14), QTime(23, 0)), GB);
    f.AddRecord(QDateTime(QDate(2027, 1, 15), QTime(0, 0)), GB);
    f.AddRecord(now, 0, GB);
    // A used amount of 0 adds no record.
    if (used > 0)
        f.AddRecord(now, used);

    const QuotaStanding standing = f.Quota.Standing(f.Records, now);
    QCOMPARE(standing.Enabled, on);
    if (!on)
        return;
    QCOMPARE(standing.Weekly, period == u"Week");
    // Period must agree with CurrentPeriod for the same day.
    QCOMPARE(standing.Period, f.Quota.CurrentPeriod(now.date()));
    // QuotaAmount 50 is in GB, so the allowance is 50 × 2^30 bytes.
    QCOMPARE(standing.AllowanceBytes, 50 * GB);
    QCOMPARE(standing.UsedBytes, used);
    QCOMPARE(standing.ProjectedBytes, projected);
}

void TestTransferQuota::WarningDue_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("used");
    QTest::addColumn<bool>("due");

    // Due from 80 % of the allowance up to but not including it; at the allowance the reached
    // notification applies, and an allowance of 0 never warns.
    QTest::newRow("below 80 %") << true << 50.0 << 39.9 << false;
    QTest::newRow("80 %") << true << 50.0 << 40.0 << true;
    QTest::newRow("just below the allowance") << true << 50.0 << 49.9 << true;
    QTest::newRow("reached: that is the other notification") << true << 50.0 << 50.0 << false;
    QTest::newRow("allowance 0") << true << 0.0 << 0.0 << false;
    QTest::newRow("off") << false << 50.0 << 45.0 << false;
}

void TestTransferQuota::WarningDue()
{
    QFETCH(bool, on);
    QFETCH(double, amount);
    QFETCH(double, used);
    QFETCH(bool, due);

    Fixture f;
    f.Quota.QuotaOn = on;
    f.Quota.QuotaAmount = amount;
    f.Quota.QuotaUsedGB = used;
    QCOMPARE(f.Quota.WarningDue(), due);
}

void TestTransferQuota::NotificationTexts_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("reached");

    // Days left count both today and the period's last day: 6 to 14 January is 9 days, and the
    // last day itself gives "1 day" in the singular.
    QTest::newRow("month: 9 days to 14 January")
        << "Month" << QDate(2027, 1, 6) << "80 % of your 50.0 GB monthly quota used (40.1 GB), 9 days left"
        << "50.0 GB monthly quota reached";
    QTest::newRow("month: its last day") << "Month" << QDate(2027, 1, 14)
                                         << "80 % of your 50.0 GB monthly quota used (40.1 GB), 1 day left"
                                         << "50.0 GB monthly quota reached";
    // Thursday 7 January to Sunday 10 January is 4 days.
    QTest::newRow("week: Thursday") << "Week" << QDate(2027, 1, 7)
                                    << "80 % of your 50.0 GB weekly quota used (40.1 GB), 4 days left"
                                    << "50.0 GB weekly quota reached";
}

void TestTransferQuota::NotificationTexts()
{
    QFETCH(QString, period);
    QFETCH(QDate, today);
    QFETCH(QString, warning);
    QFETCH(QString, reached);

    Fixture f;
    f.Quota.QuotaAmount = 50;
    // The amount 50 prints as "50.0 GB" and the used 40.1 as "40.1 GB", as QuotaText formats them.
    f.Quota.QuotaUsedGB = 40.1;
    f.Quota.QuotaPeriod = period;
    f.Quota.QuotaStartDay = 15;
    QCOMPARE(f.Quota.WarningText(today), warning);
    QCOMPARE(f.Quota.ReachedText(), reached);
}

void TestTransferQuota::CheckQuota_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<double>("amount");
    QTest::addColumn<qint64>("received");
    QTest::addColumn<double>("used");
    QTest::addColumn<bool>("exceeded");

    // Reaching the allowance counts as exceeded, so an allowance of 0 is exceeded with nothing
    // used.
    QTest::newRow("allowance of 0.0 GB") << true << 0.0 << qint64(0) << 0.0 << true;
    QTest::newRow("below") << true << 2.0 << GB << 1.0 << false;
    QTest::newRow("reached exactly") << true << 1.0 << GB << 1.0 << true;
    // When off, RefreshQuota leaves the used amount at 0 and CheckQuota reports nothing.
    QTest::newRow("off: nothing used or checked") << false << 0.0 << GB << 0.0 << false;
}

void TestTransferQuota::CheckQuota()
{
    QFETCH(bool, on);
    QFETCH(double, amount);
    QFETCH(qint64, received);
    QFETCH(double, used);
    QFETCH(bool, exceeded);

    Fixture f;
    const QDate today(2016, 3, 3);
    f.AddRecord(QDateTime(today, QTime(9, 0)), received);
    f.Quota.QuotaOn = on;
    f.Quota.QuotaAmount = amount;
    f.Quota.RefreshQuota(f.Records, today);
    QCOMPARE(f.Quota.QuotaUsedGB, used);
    QCOMPARE(f.Quota.CheckQuota(), exceeded);
    // Exceeding switches the quota off and posts "Transfer Quota Exceeded" once.
    QCOMPARE(f.Quota.QuotaOn, on && !exceeded);
    QCOMPARE(f.Posted, exceeded ? QStringList{"Transfer Quota Exceeded"} : QStringList());
}

void TestTransferQuota::UpDown_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<double>("after");

    // Each click moves the amount by 0.5 GB between 0 and 999.5; a click at a bound returns false
    // and posts nothing.
    QTest::newRow("up from 0") << 0.0 << true << true << 0.5;
    QTest::newRow("up from 999.0") << 999.0 << true << true << 999.5;
    QTest::newRow("up from 999.5") << 999.5 << true << false << 999.5;
    QTest::newRow("down from 0.5") << 0.5 << false << true << 0.0;
    QTest::newRow("down from 0") << 0.0 << false << false << 0.0;
}

void TestTransferQuota::UpDown()
{
    QFETCH(double, amount);
    QFETCH(bool, up);
    QFETCH(bool, changed);
    QFETCH(double, after);

    Fixture f;
    f.Quota.QuotaAmount = amount;
    QCOMPARE(up ? f.Quota.btnQuotaUpClick() : f.Quota.btnQuotaDownClick(), changed);
    QCOMPARE(f.Quota.QuotaAmount, after);
    QCOMPARE(f.Posted, changed ? QStringList{"Transfer Quota Updated"} : QStringList());
}

void TestTransferQuota::SwitchAndPeriodMessages()
{
    Fixture f;
    f.Quota.SetQuotaOn(true);
    QVERIFY(f.Quota.QuotaOn);
    f.Quota.SetQuotaOn(false);
    QVERIFY(!f.Quota.QuotaOn);
    f.Quota.TogglePeriod();
    QCOMPARE(f.Quota.QuotaPeriod, QStringLiteral("Week"));
    f.Quota.TogglePeriod();
    QCOMPARE(f.Quota.QuotaPeriod, QStringLiteral("Month"));
    // Any period text other than "Week" toggles to "Month".
    f.Quota.QuotaPeriod = QStringLiteral("Fortnight");
    f.Quota.TogglePeriod();
    QCOMPARE(f.Quota.QuotaPeriod, QStringLiteral("Month"));
    // Each switch change posts a message, and each toggle posts the new period, including when an
    // unknown text becomes Month.
    QCOMPARE(f.Posted,
             QStringList({"Transfer Quota is now On", "Transfer Quota is now Off", "Transfer Quota Period is Weekly",
                          "Transfer Quota Period is Monthly", "Transfer Quota Period is Monthly"}));
}

void TestTransferQuota::QuotaText_data()
{
    QTest::addColumn<double>("gigabytes");
    QTest::addColumn<QString>("text");

    // Texts keep three significant digits and always show one decimal: 123.4 gives "123.0 GB",
    // 1.234 gives "1.2 GB".
    QTest::newRow("12.5") << 12.5 << "12.5 GB";
    QTest::newRow("0") << 0.0 << "0.0 GB";
    QTest::newRow("123.4: three digits") << 123.4 << "123.0 GB";
    QTest::newRow("10") << 10.0 << "10.0 GB";
    QTest::newRow("0.5") << 0.5 << "0.5 GB";
    QTest::newRow("1.234: one decimal") << 1.234 << "1.2 GB";
    // Rounding to three digits can add a digit: 99.95 becomes 100, shown as "100.0 GB".
    QTest::newRow("99.95 rounds up to 100") << 99.95 << "100.0 GB";
    QTest::newRow("999.5 rounds up to 1000") << 999.5 << "1000.0 GB";
    // The qint64 maximum over 2^30 is about 8.59e9 GB, rounded to three digits.
    QTest::newRow("largest byte total") << double(std::numeric_limits<qint64>::max()) / GB << "8590000000.0 GB";
}

void TestTransferQuota::QuotaText()
{
    QFETCH(double, gigabytes);
    QFETCH(QString, text);
    QCOMPARE(TransferQuota::QuotaText(gigabytes), text);
}

void TestTransferQuota::SaveAndLoad()
{
    Fixture f;
    f.Quota.QuotaAmount = 12.5;
    f.Quota.QuotaOn = true;
    f.Quota.QuotaPeriod = QStringLiteral("Week");
    QVERIFY(f.Quota.SaveQuotaFile(f.QuotaPath()));
    // Save writes the [Quota] section with the Exists=YES marker first, the switch as 1 or 0 and
    // the period text as it stands.
    QCOMPARE(f.ReadQuotaFile(), QByteArray("[Quota]\nExists=YES\nQuotaSet=12.5\nQuotaOn=1\nQuotaPeriod=Week\n"));

    Fixture g;
    // A second fixture loads the first one's file, so nothing carries over in memory.
    g.Quota.LoadQuotaFile(f.QuotaPath());
    QCOMPARE(g.Quota.QuotaAmount, 12.5);
    QVERIFY(g.Quota.QuotaOn);
    QCOMPARE(g.Quota.QuotaPeriod, QStringLiteral("Week"));
}

void TestTransferQuota::Load_data()
{
    QTest::addColumn<QByteArray>("file"); // null: no file
    QTest::addColumn<double>("amount");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("period");

    // Every row that fails the marker check yields the defaults: 0.0, off, Month.
    QTest::newRow("no file") << QByteArray() << 0.0 << false << "Month";
    QTest::newRow("no marker") << QByteArray("[Quota]\nQuotaSet=5\nQuotaOn=1\nQuotaPeriod=Week\n") << 0.0 << false
                               << "Month";
    QTest::newRow("empty marker") << QByteArray("[Quota]\nExists=\nQuotaSet=5\nQuotaOn=1\nQuotaPeriod=Week\n") << 0.0
                                  << false << "Month";
    // The marker counts only inside [Quota].
    QTest::newRow("marker in another section")
        << QByteArray("[Other]\nExists=YES\n[Quota]\nQuotaSet=5\nQuotaOn=1\n") << 0.0 << false << "Month";
    QTest::newRow("garbage") << QByteArrayLiteral("\xFF\xFE\x00\x01[Quota\n=\n\x80\nExists") << 0.0 << false << "Month";
    // A marker with no other keys still gives the defaults.
    QTest::newRow("marker only") << QByteArray("[Quota]\nExists=YES\n") << 0.0 << false << "Month";
    // QuotaOn is on for any integer other than 0, and off when its value is not an integer.
    QTest::newRow("any integer but 0 is on")
        << QByteArray("[Quota]\nExists=YES\nQuotaSet=2\nQuotaOn=7\n") << 2.0 << true << "Month";
    // Section names, keys and the marker value match in any case, and CR LF line ends are read.
    QTest::newRow("keys in any case, CR LF")
        << QByteArray("[quota]\r\nexists=yes\r\nquotaset=1.5\r\nquotaon=-1\r\nquotaperiod=Week\r\n") << 1.5 << true
        << "Week";
    QTest::newRow("unreadable switch is off")
        << QByteArray("[Quota]\nExists=YES\nQuotaSet=3\nQuotaOn=yes\n") << 3.0 << false << "Month";
    // The period text is kept as loaded even when unknown.
    QTest::newRow("unknown period kept") << QByteArray("[Quota]\nExists=YES\nQuotaPeriod=Fortnight\n") << 0.0 << false
                                         << "Fortnight";
    // An unreadable amount becomes 0 without stopping the other keys from loading.
    QTest::newRow("unreadable amount") << QByteArray("[Quota]\nExists=YES\nQuotaSet=ten\nQuotaOn=1\n") << 0.0 << true
                                       << "Month";
    // Amounts that are negative, not finite, absurdly large or written with a group separator all
    // load as 0.
    QTest::newRow("negative amount") << QByteArray("[Quota]\nExists=YES\nQuotaSet=-3\n") << 0.0 << false << "Month";
    QTest::newRow("absurd amount") << QByteArray("[Quota]\nExists=YES\nQuotaSet=1e300\n") << 0.0 << false << "Month";
    QTest::newRow("infinite amount") << QByteArray("[Quota]\nExists=YES\nQuotaSet=inf\n") << 0.0 << false << "Month";
    QTest::newRow("not a number") << QByteArray("[Quota]\nExists=YES\nQuotaSet=nan\n") << 0.0 << false << "Month";
    QTest::newRow("group separator") << QByteArray("[Quota]\nExists=YES\nQuotaSet=1,000\n") << 0.0 << false << "Month";
}

void TestTransferQuota::Load()
{
    QFETCH(QByteArray, file);
    QFETCH(double, amount);
    QFETCH(bool, on);
    QFETCH(QString, period);

    Fixture f;
    // A null row writes no file, so the load finds nothing.
    if (!file.isNull())
        f.WriteQuotaFile(file);
    // Whatever was loaded before must not leak through.
    f.Quota.QuotaAmount = 7;
    // Presetting the opposite switch and Week means each expected value must come from the load
    // itself.
    f.Quota.QuotaOn = !on;
    f.Quota.QuotaPeriod = QStringLiteral("Week");
    f.Quota.LoadQuotaFile(f.QuotaPath());
    QCOMPARE(f.Quota.QuotaAmount, amount);
    // signbit rules out a negative zero, which would compare equal to 0.0.
    QVERIFY(!std::signbit(f.Quota.QuotaAmount));
    QCOMPARE(f.Quota.QuotaOn, on);
    QCOMPARE(f.Quota.QuotaPeriod, period);
}

void TestTransferQuota::SaveKeepsUnknownLines()
{
    Fixture f;
    // The existing file holds a comment line, another section, a blank line and an unknown key
    // inside [Quota].
    f.WriteQuotaFile("; note\n[Other]\nA=1\n\n[Quota]\nQuotaPeriod=Week\nColour=red\n");
    f.Quota.QuotaAmount = 1;
    QVERIFY(f.Quota.SaveQuotaFile(f.QuotaPath()));
    // Known keys already present are rewritten in place, unknown lines stay as they were, and
    // missing keys are appended after the last line of [Quota].
    QCOMPARE(f.ReadQuotaFile(), QByteArray("; note\n[Other]\nA=1\n\n[Quota]\nQuotaPeriod=Month\nColour=red\n"
                                           "Exists=YES\nQuotaSet=1\nQuotaOn=0\n"));
}

void TestTransferQuota::CommaLocale()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Fixture f;
    f.Quota.QuotaAmount = 1012.5;
    QVERIFY(f.Quota.SaveQuotaFile(f.QuotaPath()));
    // Saving writes the amount with the locale's decimal comma.
    QVERIFY(f.ReadQuotaFile().contains("\nQuotaSet=1012,5\n"));
    f.Quota.LoadQuotaFile(f.QuotaPath());
    QCOMPARE(f.Quota.QuotaAmount, 1012.5);
    QCOMPARE(TransferQuota::QuotaText(12.5), QStringLiteral("12,5 GB"));

    // A file written under a full-stop locale.
    f.WriteQuotaFile("[Quota]\nExists=YES\nQuotaSet=3.5\n");
    // Loading accepts a full stop as well as the locale's separator.
    f.Quota.LoadQuotaFile(f.QuotaPath());
    QCOMPARE(f.Quota.QuotaAmount, 3.5);
}

void TestTransferQuota::SaveToMissingFolderFails()
{
    Fixture f;
    QString error;
    // A folder that doesn't exist makes the save fail, and the error text names the path.
    QVERIFY(!f.Quota.SaveQuotaFile(f.Dir.filePath(QStringLiteral("missing/Quota.tbp")), &error));
    QVERIFY(error.contains(QStringLiteral("missing/Quota.tbp")));
}

void TestTransferQuota::SaveFailureKeepsOldFile()
{
    Fixture f;
    const QByteArray old("[Quota]\nExists=YES\nQuotaSet=2\nQuotaOn=1\nQuotaPeriod=Week\n");
    f.WriteQuotaFile(old);
    f.Quota.QuotaAmount = 12.5;
    QString error;
    bool saved;
    {
        // The save runs while a FileSizeLimit of 16 exists; the block ends it before the file is
        // read back.
        const FileSizeLimit limit(16);
        saved = f.Quota.SaveQuotaFile(f.QuotaPath(), &error);
    }
    QVERIFY(!saved);
    // The error is the path followed by the system's message.
    QCOMPARE(error, f.QuotaPath() + QStringLiteral(": File too large"));
    // The old content survives the failed save unchanged.
    QCOMPARE(f.ReadQuotaFile(), old);
}

QTEST_APPLESS_MAIN(TestTransferQuota)
#include "TestTransferQuota.moc"
