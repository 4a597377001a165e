// SPDX-License-Identifier: GPL-3.0-or-later
#include "Globals.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <functional>

using TextCall = std::function<QString()>;
// Registers the std::function type with Qt's meta-type system, so a callable can sit in a QTest
// data column and be fetched by QFETCH.
Q_DECLARE_METATYPE(TextCall)

class TestGlobals : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void TextForms_data();
    void TextForms();
    void DateTimeValue_data();
    void DateTimeValue();
    void DateTimeValueEdges();
    void InWeekOf_data();
    void InWeekOf();
    void DateAndTimeFormats_data();
    void DateAndTimeFormats();
};

void TestGlobals::initTestCase()
{
    // A zone with clock changes, so that the 23- and 25-hour days are exercised.
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    // Checks that TZ took effect: noon on 1 July must be two hours ahead of UTC, or the
    // daylight-saving rows would test the machine's own zone.
    QCOMPARE(QDateTime(QDate(2026, 7, 1), QTime(12, 0)).offsetFromUtc(), 7200);
}

void TestGlobals::cleanup()
{
    // Puts back the system locale after each test, so a German row cannot leak into the next one.
    QLocale::setDefault(QLocale::system());
}

// Every text is written with a full stop; the German run expects a comma in its place.
void TestGlobals::TextForms_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<TextCall>("call");
    // Durations are rounded to whole milliseconds before the seconds are cut off. So 59.4 s shows
    // 00:00:59, but 59.9996 s becomes 60.000 s and shows 00:01:00; 0.99999999999 days likewise
    // shows 24:00:00 rather than wrapping.
    QTest::addColumn<QString>("expected");

    // A size moves up a unit only once it exceeds 1024 of the smaller unit, so 1024 stays "1024
    // bytes" and 1025 becomes "1.0 KB". FormatWholeUnits shows 1048576 as "1024 KB" and 1049600,
    // which is 1025 KB, as "1 MB", but 500 as "0 KB". Rate unit 1 multiplies by 8 into kbps, and
    // any unit other than 0 or 1 falls back to bytes.
    const struct {
        const char* Name;
        // Deferred, so the formatting runs in TextForms after the row's locale is the default, not
        // while the table is built.
        TextCall Call;
        // Durations are given in days: 1.5 days is "36:00:00". 417 days are 10008 hours, more than
        // four hour digits, so the hours show as "---". FormatFixed rounds halves away from zero
        // (0.25 to 0.3, -0.25 to -0.3) and drops the sign of a result that rounds to zero. Once
        // the whole part needs more digits than the precision of 7, it switches to exponent form,
        // as 9999999.96 does when it carries to 10000000.0. NaN gives an empty text.
        const char* Expected;
    } cases[] = {
        {"bytes1 1024", [] { return FormatBytes1(1024); }, "1024 bytes"},
        {"bytes1 1025", [] { return FormatBytes1(1025); }, "1.0 KB"},
        {"bytes1 1 MB", [] { return FormatBytes1(1048576); }, "1024.0 KB"},
        {"bytes1 1 MB + 1", [] { return FormatBytes1(1048577); }, "1.0 MB"},
        {"bytes1 1 GB", [] { return FormatBytes1(1073741824); }, "1024.0 MB"},
        {"bytes1 negative", [] { return FormatBytes1(-5); }, "-5 bytes"},
        {"bytes1 beyond precision", [] { return FormatBytes1(10000000 * 1073741824LL); }, "1.000000E+07 GB"},
        {"bytes2 1536", [] { return FormatBytes2(1536); }, "1.50 KB"},
        {"total 0", [] { return FormatTotal(0); }, "0.0 KB"},
        {"total 512", [] { return FormatTotal(512); }, "0.5 KB"},
        {"total 1 MB + 1", [] { return FormatTotal(1048577); }, "1.0 MB"},
        {"total 99999 GB", [] { return FormatTotal(99999 * 1073741824LL); }, "99999.0 GB"},
        {"total 100000 GB", [] { return FormatTotal(100000 * 1073741824LL); }, "1.0000E+05 GB"},
        {"rate 0", [] { return FormatRate(0, 1, 0); }, "0.0 KB/sec"},
        {"rate 1536 two decimals", [] { return FormatRate(1536, 2, 0); }, "1.50 KB/sec"},
        {"rate kilobits", [] { return FormatRate(1024, 1, 1); }, "8.0 kbps"},
        {"rate units 2 in bytes", [] { return FormatRate(1024, 1, 2); }, "1.0 KB/sec"},
        {"rate units -1 in bytes", [] { return FormatRate(1024, 1, -1); }, "1.0 KB/sec"},
        {"rate negative unscaled", [] { return FormatRate(-5, 1, 0); }, "-5.0 KB/sec"},
        {"rate number", [] { return FormatRateNumber(1024, 1, 1); }, "8.0"},
        {"whole 0", [] { return FormatWholeUnits(0); }, "0 bytes"},
        {"whole 500", [] { return FormatWholeUnits(500); }, "0 KB"},
        {"whole 1 MB", [] { return FormatWholeUnits(1048576); }, "1024 KB"},
        {"whole 1049600", [] { return FormatWholeUnits(1049600); }, "1 MB"},
        {"duration negative", [] { return FormatDuration(-0.1); }, "00:00:00"},
        {"duration 1.5", [] { return FormatDuration(1.5); }, "36:00:00"},
        {"duration 100 h", [] { return FormatDuration(100.0 / 24 + 61.0 / 86400); }, "100:01:01"},
        {"duration 9999 h", [] { return FormatDuration(416.66); }, "9999:50:24"},
        {"duration 10008 h", [] { return FormatDuration(417); }, "---:00:00"},
        {"duration seconds truncated", [] { return FormatDuration(59.4 / 86400); }, "00:00:59"},
        {"duration ms rounded up", [] { return FormatDuration(59.9996 / 86400); }, "00:01:00"},
        {"duration rounds to a day", [] { return FormatDuration(0.99999999999); }, "24:00:00"},
        {"duration infinite", [] { return FormatDuration(INFINITY); }, "---:00:00"},
        {"fixed half 0.25", [] { return FormatFixed(0.25, 1, 7); }, "0.3"},
        {"fixed half 0.05", [] { return FormatFixed(0.05, 1, 7); }, "0.1"},
        {"fixed half 1.45", [] { return FormatFixed(1.45, 1, 7); }, "1.5"},
        {"fixed half negative", [] { return FormatFixed(-0.25, 1, 7); }, "-0.3"},
        {"fixed half no decimals", [] { return FormatFixed(2.5, 0, 7); }, "3"},
        {"fixed below half", [] { return FormatFixed(0.994, 2, 7); }, "0.99"},
        {"fixed carry", [] { return FormatFixed(9.96, 1, 7); }, "10.0"},
        {"fixed negative zero", [] { return FormatFixed(-0.04, 1, 7); }, "0.0"},
        {"fixed tiny", [] { return FormatFixed(1e-300, 2, 7); }, "0.00"},
        {"fixed carry past precision", [] { return FormatFixed(9999999.96, 1, 7); }, "1.000000E+07"},
        {"fixed scientific rounded", [] { return FormatFixed(-123456789, 1, 7); }, "-1.234568E+08"},
        {"fixed not finite", [] { return FormatFixed(NAN, 1, 7); }, ""},
    };
    // Each case is added once per locale. The row name is prefixed with the locale's name, so the
    // two runs of a case can be told apart.
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German)}) {
        for (const auto& c : cases) {
            QTest::addRow("%s %s", qPrintable(locale.name()), c.Name)
                << locale << c.Call << QString::fromLatin1(c.Expected).replace(u'.', locale.decimalPoint());
        }
    }
}

void TestGlobals::TextForms()
{
    QFETCH(QLocale, locale);
    QFETCH(TextCall, call);
    QFETCH(QString, expected);
    // The formatting functions follow the default locale, so setting it here decides which decimal
    // separator the call produces.
    QLocale::setDefault(locale);
    QCOMPARE(call(), expected);
}

void TestGlobals::DateTimeValue_data()
{
    QTest::addColumn<QDateTime>("local");
    QTest::addColumn<double>("value");

    // Midnight on 1899-12-30 is value 0. Each whole day adds 1 and the time of day is the
    // fraction, so 18:00 adds 0.75.
    QTest::newRow("day zero") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << 0.0;
    QTest::newRow("evening") << QDateTime(QDate(2026, 12, 12), QTime(18, 0)) << 46368.75;
    QTest::newRow("last millisecond") << QDateTime(QDate(2026, 7, 1), QTime(23, 59, 59, 999))
                                      << 46204 + 86399999.0 / 86400000;
    // Noon on the 23-hour spring day is still .5: the fraction follows the wall clock, not the 11
    // hours actually elapsed since midnight. Likewise 18:00 on the 25-hour day is .75.
    QTest::newRow("23-hour day") << QDateTime(QDate(2026, 3, 29), QTime(12, 0)) << 46110.5;
    QTest::newRow("25-hour day") << QDateTime(QDate(2026, 10, 25), QTime(18, 0)) << 46320.75;
    // Before day zero the whole part is -1 and the fraction adds to its magnitude, so 06:00 on the
    // day before is -1.25 rather than -0.75.
    QTest::newRow("before day zero") << QDateTime(QDate(1899, 12, 29), QTime(6, 0)) << -1.25;
}

void TestGlobals::DateTimeValue()
{
    QFETCH(QDateTime, local);
    QFETCH(double, value);
    QCOMPARE(ToDateTimeValue(local), value);
    QCOMPARE(FromDateTimeValue(value), local);
    QCOMPARE(DateOfDateTimeValue(value), local.date());
    // A UTC QDateTime of the same instant gives the same value, so the input is taken as an
    // instant and measured in local time.
    QCOMPARE(ToDateTimeValue(local.toUTC()), value);
}

void TestGlobals::DateTimeValueEdges()
{
    // A time of day that rounds to midnight is the start of the next day.
    QCOMPARE(FromDateTimeValue(46203.99999999999), QDateTime(QDate(2026, 7, 1), QTime(0, 0)));
    QCOMPARE(DateOfDateTimeValue(46203.99999999999), QDate(2026, 7, 1));
    // NaN, and a value far beyond any representable date, give an invalid QDateTime and QDate.
    QCOMPARE(FromDateTimeValue(NAN), QDateTime());
    QCOMPARE(DateOfDateTimeValue(NAN), QDate());
    QCOMPARE(FromDateTimeValue(1e300), QDateTime());
    QCOMPARE(DateOfDateTimeValue(1e300), QDate());
}

void TestGlobals::InWeekOf_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<bool>("inWeek");

    // Weeks run Monday to Sunday, so for Thursday 5 March 2026 the week is 2 to 8 March.
    const QDate thursday(2026, 3, 5);
    QTest::newRow("Monday") << thursday << QDate(2026, 3, 2) << true;
    QTest::newRow("Sunday") << thursday << QDate(2026, 3, 8) << true;
    QTest::newRow("Sunday before") << thursday << QDate(2026, 3, 1) << false;
    QTest::newRow("Monday after") << thursday << QDate(2026, 3, 9) << false;
    // A day with the same week number a year earlier is outside the week, so the year takes part
    // in the match.
    QTest::newRow("same week of last year") << thursday << QDate(2025, 3, 6) << false;
    // Thursday 31 December 2026: its week began on Monday 28 December and ends on 3 January.
    const QDate newYearsEve(2026, 12, 31);
    QTest::newRow("year's end: Monday") << newYearsEve << QDate(2026, 12, 28) << true;
    QTest::newRow("year's end: next year's days") << newYearsEve << QDate(2027, 1, 2) << false;
    QTest::newRow("year's end: week 1 of January") << newYearsEve << QDate(2026, 1, 1) << false;
    // Friday 1 January 2027: its Monday lies in December 2026.
    const QDate newYear(2027, 1, 1);
    QTest::newRow("new year: itself") << newYear << newYear << true;
    QTest::newRow("new year: Sunday after") << newYear << QDate(2027, 1, 3) << true;
    QTest::newRow("new year: last year's Thursday") << newYear << QDate(2026, 12, 31) << false;
    // An invalid day gives false.
    QTest::newRow("invalid day") << thursday << QDate() << false;
}

void TestGlobals::InWeekOf()
{
    QFETCH(QDate, today);
    QFETCH(QDate, day);
    QFETCH(bool, inWeek);
    // The leading :: calls the free function, not this slot of the same name.
    QCOMPARE(::InWeekOf(day, today), inWeek);
}

void TestGlobals::DateAndTimeFormats_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");

    // Short dates keep a four-digit year and long times carry seconds, each in the locale's own
    // order and separators.
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "3/7/2026"
                           << "2:05:09 PM";
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "07.03.2026"
                           << "14:05:09";
    QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "07/03/2026"
                           << "14:05:09";
    // Catalan writes the zone in brackets.
    QTest::newRow("ca_ES") << QLocale(QLocale::Catalan, QLocale::Spain) << "7/3/2026"
                           << "14:05:09";
}

void TestGlobals::DateAndTimeFormats()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, date);
    QFETCH(QString, time);
    QLocale::setDefault(locale);
    QCOMPARE(FormatShortDate(QDate(2026, 3, 7)), date);
    QCOMPARE(FormatLongTime(QTime(14, 5, 9)), time);
}

QTEST_APPLESS_MAIN(TestGlobals)
#include "TestGlobals.moc"
