// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateCheck.h"

#include <QLocale>
#include <QTest>

// Checks UpdateCheck's handling of the service's update reply and its two date rules for automatic
// checks. HandleUpdateReply reads RES, VERSION and FORCE from a reply and compares VERSION as a
// number with the running version, which the rows treat as 7.04. The UpdateOffer it returns also
// depends on the manual flag that SetManual sets and that a reply with RES 0 clears.
// TakeAutomaticCheck decides whether a check is due on a given day and moves the saved date in
// place. NextCheckAfterChoice returns a new date when the frequency changes, and both get a fixed
// day, 31 January 2027, so no row depends on the clock.
Q_DECLARE_METATYPE(UpdateOffer)

class TestUpdateCheck : public QObject {
    Q_OBJECT

private slots:
    void Decision_data();
    void Decision();
    void ManualFlagShowsTheLatestVersionOnce();
    void AutomaticCheckFollowsTheFrequency_data();
    void AutomaticCheckFollowsTheFrequency();
    void ChangedFrequencyPlacesTheNextCheck_data();
    void ChangedFrequencyPlacesTheNextCheck();
};

namespace {

// Builds a reply as the service sends it, with the fixed CMD value. The three-argument arg fills
// RES, VERSION and FORCE in one pass, so a placeholder inside one value is not replaced by a later
// one.
QString Reply(const QString& res, const QString& version, const QString& force)
{
    return QStringLiteral("<comm-xml><CMD>12400</CMD><RES>%1</RES><VERSION>%2</VERSION><FORCE>%3</FORCE></comm-xml>")
        .arg(res, version, force);
}

} // namespace

void TestUpdateCheck::Decision_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<UpdateOffer>("expected");
    QTest::addColumn<bool>("manualAfter");
    const QString c = QStringLiteral("C");
    // 7.1 reads as 7.10, above 7.04, so a plain update is offered and an unset manual flag stays
    // unset.
    QTest::newRow("7.1 is newer than 7.04") << Reply("0", "7.1", "N") << false << c << UpdateOffer::Update << false;
    QTest::newRow("8 is newer") << Reply("0", "8", "N") << true << c << UpdateOffer::Update << true;
    QTest::newRow("7.04 is not newer") << Reply("0", "7.04", "N") << false << c << UpdateOffer::None << false;
    // 7.040 equals 7.04 as a number, though not as text, so the comparison is numeric. The user
    // asked for it, so the answer is LatestVersion and the flag is cleared.
    QTest::newRow("7.040 is not newer, asked for")
        << Reply("0", "7.040", "N") << true << c << UpdateOffer::LatestVersion << false;
    // Under a locale whose decimal separator is a comma, 7.1 is still read as seven point one, so
    // the version is not parsed with the default locale.
    QTest::newRow("comma locale") << Reply("0", "7.1", "N") << false << QStringLiteral("de_DE") << UpdateOffer::Update
                                  << false;
    QTest::newRow("comma locale, same version")
        << Reply("0", "7.04", "N") << true << QStringLiteral("de_DE") << UpdateOffer::LatestVersion << false;
    QTest::newRow("essential") << Reply("0", "7.1", "Y") << false << c << UpdateOffer::EssentialUpdate << false;
    // Only "Y" exactly makes an update essential.
    QTest::newRow("FORCE in lower case") << Reply("0", "7.1", "y") << false << c << UpdateOffer::Update << false;
    QTest::newRow("FORCE with a blank") << Reply("0", "7.1", "Y ") << false << c << UpdateOffer::Update << false;
    QTest::newRow("FORCE spelt out") << Reply("0", "7.1", "YES") << false << c << UpdateOffer::Update << false;
    // FORCE makes an update essential only when the version is newer: 7.04 with Y gives None.
    QTest::newRow("essential but not newer") << Reply("0", "7.04", "Y") << false << c << UpdateOffer::None << false;
    // A reply whose RES is not 0 offers nothing, even for version 9, and leaves the manual flag
    // set.
    QTest::newRow("RES not 0 keeps the manual flag") << Reply("1", "9", "N") << true << c << UpdateOffer::None << true;
    // A version with no number compares as the running one: when the user asked, it gives
    // LatestVersion.
    QTest::newRow("no number counts as running")
        << Reply("0", "seven", "N") << true << c << UpdateOffer::LatestVersion << false;
    // Without a VERSION element, and without the comm-xml wrapper, no offer is made.
    QTest::newRow("no VERSION element") << QStringLiteral("<CMD>12400</CMD><RES>0</RES>") << false << c
                                        << UpdateOffer::None << false;
}

void TestUpdateCheck::Decision()
{
    QFETCH(QString, reply);
    QFETCH(bool, manual);
    QFETCH(QString, locale);
    QFETCH(UpdateOffer, expected);
    QFETCH(bool, manualAfter);
    // The default locale reaches every QLocale built without arguments inside UpdateCheck, which
    // is how the comma rows take effect.
    QLocale::setDefault(QLocale(locale));
    UpdateCheck check;
    if (manual)
        check.SetManual();
    QCOMPARE(check.HandleUpdateReply(reply), expected);
    QCOMPARE(check.Manual(), manualAfter);
    // Restores the C locale so later rows start from the same default.
    QLocale::setDefault(QLocale::c());
}

void TestUpdateCheck::ManualFlagShowsTheLatestVersionOnce()
{
    // Two presses of "Check Now for Update": the first reply clears the flag before the second.
    UpdateCheck check;
    check.SetManual();
    // Setting the flag twice does not count twice: one reply clears it.
    check.SetManual();
    QCOMPARE(check.HandleUpdateReply(Reply("0", "7.04", "N")), UpdateOffer::LatestVersion);
    // With the flag cleared, the same version gives None instead of LatestVersion.
    QCOMPARE(check.HandleUpdateReply(Reply("0", "7.04", "N")), UpdateOffer::None);
}

void TestUpdateCheck::AutomaticCheckFollowsTheFrequency_data()
{
    // chkUpdate is the frequency as the row names give it: 0 daily, 1 weekly, 2 monthly, 3 never.
    // next is the saved date before the call and nextAfter the date after it.
    QTest::addColumn<int>("chkUpdate");
    QTest::addColumn<QDate>("next");
    QTest::addColumn<bool>("due");
    QTest::addColumn<QDate>("nextAfter");

    // The last day of January makes the monthly step clamp: one month on is 28 February, as 2027
    // is not a leap year.
    const QDate today(2027, 1, 31);
    QTest::newRow("daily, due today") << 0 << today << true << QDate(2027, 2, 1);
    // An overdue date moves one period on from today, not from the old date: 31 January plus seven
    // days is 7 February.
    QTest::newRow("weekly, overdue") << 1 << QDate(2026, 6, 1) << true << QDate(2027, 2, 7);
    QTest::newRow("monthly, end of January") << 2 << today.addDays(-1) << true << QDate(2027, 2, 28);
    // Never is not due however old the date, and the date is left alone.
    QTest::newRow("never, overdue") << 3 << QDate(2026, 6, 1) << false << QDate(2026, 6, 1);
    QTest::newRow("weekly, tomorrow") << 1 << today.addDays(1) << false << today.addDays(1);
    // A date saved while the clock ran years ahead must not stop the checks until then.
    QTest::newRow("daily, a day ahead") << 0 << today.addDays(1) << false << today.addDays(1);
    // A saved date more than one period ahead counts as due, while exactly one period ahead is
    // kept. Due cases: two days ahead for daily, eight for weekly, 2099 for monthly.
    QTest::newRow("daily, two days ahead") << 0 << today.addDays(2) << true << QDate(2027, 2, 1);
    QTest::newRow("weekly, a week ahead") << 1 << today.addDays(7) << false << today.addDays(7);
    QTest::newRow("weekly, eight days ahead") << 1 << today.addDays(8) << true << QDate(2027, 2, 7);
    QTest::newRow("monthly, a month ahead") << 2 << QDate(2027, 2, 28) << false << QDate(2027, 2, 28);
    QTest::newRow("monthly, in 2099") << 2 << QDate(2099, 1, 2) << true << QDate(2027, 2, 28);
    QTest::newRow("never, in 2099") << 3 << QDate(2099, 1, 2) << false << QDate(2099, 1, 2);
    QTest::newRow("unreadable date") << 2 << QDate() << true << QDate(2027, 2, 28);
    QTest::newRow("the zero date") << 0 << QDate(1899, 12, 30) << true << QDate(2027, 2, 1);
    // Frequencies outside 0 to 3 act as weekly. 7 is due today and moves to 7 February. -1 with a
    // date two days ahead is within a week, so it is not due.
    QTest::newRow("unknown frequency is weekly") << 7 << today << true << QDate(2027, 2, 7);
    QTest::newRow("negative frequency is weekly") << -1 << today.addDays(2) << false << today.addDays(2);
}

void TestUpdateCheck::AutomaticCheckFollowsTheFrequency()
{
    QFETCH(int, chkUpdate);
    QFETCH(QDate, next);
    QFETCH(bool, due);
    QFETCH(QDate, nextAfter);

    // next is the local QFETCH copy, which TakeAutomaticCheck changes in place; the next line
    // checks the changed value.
    QCOMPARE(TakeAutomaticCheck(chkUpdate, next, QDate(2027, 1, 31)), due);
    QCOMPARE(next, nextAfter);
}

void TestUpdateCheck::ChangedFrequencyPlacesTheNextCheck_data()
{
    QTest::addColumn<int>("chkUpdate");
    QTest::addColumn<QDate>("next");
    QTest::addColumn<QDate>("nextAfter");

    const QDate today(2027, 1, 31);
    // A date later than today plus the new period is pulled in: 20 February becomes 1 February for
    // daily and 7 February for weekly.
    QTest::newRow("daily after monthly") << 0 << QDate(2027, 2, 20) << QDate(2027, 2, 1);
    QTest::newRow("weekly after monthly") << 1 << QDate(2027, 2, 20) << QDate(2027, 2, 7);
    // 5 February is earlier than today plus a month, 28 February, so it is kept and the switch
    // never postpones a check.
    QTest::newRow("monthly after weekly keeps the nearer date") << 2 << QDate(2027, 2, 5) << QDate(2027, 2, 5);
    // A date already past is returned unchanged, so the next automatic check still finds it due.
    QTest::newRow("overdue stays due") << 0 << QDate(2026, 1, 1) << QDate(2026, 1, 1);
    QTest::newRow("never keeps the date") << 3 << QDate(2027, 2, 20) << QDate(2027, 2, 20);
}

void TestUpdateCheck::ChangedFrequencyPlacesTheNextCheck()
{
    QFETCH(int, chkUpdate);
    QFETCH(QDate, next);
    QFETCH(QDate, nextAfter);

    QCOMPARE(NextCheckAfterChoice(chkUpdate, next, QDate(2027, 1, 31)), nextAfter);
}

// No QApplication is created: nothing here needs widgets or an event loop.
QTEST_APPLESS_MAIN(TestUpdateCheck)
#include "TestUpdateCheck.moc"
