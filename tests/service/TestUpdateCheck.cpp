// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateCheck.h"

#include <QLocale>
#include <QTest>

Q_DECLARE_METATYPE(UpdateOffer)

class TestUpdateCheck : public QObject {
    Q_OBJECT

private slots:
    void Decision_data();
    void Decision();
    void ManualFlagShowsTheLatestVersionOnce();
};

namespace {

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
    QTest::newRow("7.1 is newer than 7.04") << Reply("0", "7.1", "N") << false << c << UpdateOffer::Update << false;
    QTest::newRow("8 is newer") << Reply("0", "8", "N") << true << c << UpdateOffer::Update << true;
    QTest::newRow("7.04 is not newer") << Reply("0", "7.04", "N") << false << c << UpdateOffer::None << false;
    QTest::newRow("7.040 is not newer, asked for")
        << Reply("0", "7.040", "N") << true << c << UpdateOffer::LatestVersion << false;
    QTest::newRow("comma locale") << Reply("0", "7.1", "N") << false << QStringLiteral("de_DE") << UpdateOffer::Update
                                  << false;
    QTest::newRow("comma locale, same version")
        << Reply("0", "7.04", "N") << true << QStringLiteral("de_DE") << UpdateOffer::LatestVersion << false;
    QTest::newRow("essential") << Reply("0", "7.1", "Y") << false << c << UpdateOffer::EssentialUpdate << false;
    QTest::newRow("essential but not newer") << Reply("0", "7.04", "Y") << false << c << UpdateOffer::None << false;
    QTest::newRow("RES not 0 keeps the manual flag") << Reply("1", "9", "N") << true << c << UpdateOffer::None << true;
    QTest::newRow("no number counts as running")
        << Reply("0", "seven", "N") << true << c << UpdateOffer::LatestVersion << false;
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
    QLocale::setDefault(QLocale(locale));
    UpdateCheck check;
    if (manual)
        check.SetManual();
    QCOMPARE(check.HandleUpdateReply(reply), expected);
    QCOMPARE(check.Manual(), manualAfter);
    QLocale::setDefault(QLocale::c());
}

void TestUpdateCheck::ManualFlagShowsTheLatestVersionOnce()
{
    // Two presses of "Check Now for Update": the first reply clears the flag before the second.
    UpdateCheck check;
    check.SetManual();
    check.SetManual();
    QCOMPARE(check.HandleUpdateReply(Reply("0", "7.04", "N")), UpdateOffer::LatestVersion);
    QCOMPARE(check.HandleUpdateReply(Reply("0", "7.04", "N")), UpdateOffer::None);
}

QTEST_APPLESS_MAIN(TestUpdateCheck)
#include "TestUpdateCheck.moc"
