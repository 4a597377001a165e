// SPDX-License-Identifier: GPL-3.0-or-later
#include "Settings.h"
#include "TransferCounter.h"

#include <QTest>

class TestTransferCounter : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void CountsOneDirection_data();
    void CountsOneDirection();
    void StopKeepsTotalStartRestartsFromZero();
    void DirectionChangeWhileRunning();
    void DirectionChangeWhileStopped();
    void GradientFollowsDirection();
};

namespace {

struct Fixture {
    QStringList Posted;
    // Posted is declared before Counter, so the list already exists when the counter's callback
    // appends each posted message to it.
    TransferCounter Counter{[this](const QString& text) { Posted << text; }};
};

} // namespace

void TestTransferCounter::initTestCase()
{
    // Expected texts such as "9:30:15 AM" and "2.00 KB" depend on the default locale; no test in
    // this file changes it, so setting it once before all tests suffices.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestTransferCounter::CountsOneDirection_data()
{
    QTest::addColumn<bool>("upload");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("text");
    QTest::newRow("download") << false << qint64(2048) << "2.00 KB";
    QTest::newRow("upload") << true << qint64(512) << "512 bytes";
}

void TestTransferCounter::CountsOneDirection()
{
    QFETCH(bool, upload);
    QFETCH(qint64, total);
    QFETCH(QString, text);

    Fixture f;
    f.Counter.Step({4096, 4096}); // stopped: nothing counts
    if (upload)
        f.Counter.btnCounterUpDownClick(QTime(9, 0));
    f.Counter.btnCounterStateClick(QTime(9, 30, 15));
    // The download row counts the first value, 2048, shown as "2.00 KB"; the upload row counts the
    // second, 512, which stays below a kilobyte and is shown in bytes.
    f.Counter.Step({2048, 512});
    QCOMPARE(f.Counter.Total(), total);
    QCOMPARE(f.Counter.TotalText(), text);
    QCOMPARE(f.Counter.StartTimeText(), QStringLiteral("9:30:15 AM"));
    QCOMPARE(f.Counter.StateCaption(), QStringLiteral("Stop Counter"));
    QCOMPARE(f.Posted.last(), QStringLiteral("Counter Started"));
}

void TestTransferCounter::StopKeepsTotalStartRestartsFromZero()
{
    Fixture f;
    QCOMPARE(f.Counter.StateCaption(), QStringLiteral("Start Counter"));
    QCOMPARE(f.Counter.DirectionCaption(), QStringLiteral("Count Download"));
    f.Counter.btnCounterStateClick(QTime(10, 0));
    f.Counter.Step({1000, 0});
    f.Counter.btnCounterStateClick(QTime(10, 1));
    // Steps after stopping are ignored: the total stays at 1000 and the start time at 10:00.
    f.Counter.Step({5000, 0});
    QCOMPARE(f.Counter.Total(), 1000);
    QCOMPARE(f.Counter.StartTimeText(), QStringLiteral("10:00:00 AM"));
    QCOMPARE(f.Counter.StateCaption(), QStringLiteral("Start Counter"));

    // Starting again clears the total and takes the new start time.
    f.Counter.btnCounterStateClick(QTime(10, 5));
    QCOMPARE(f.Counter.Total(), 0);
    QCOMPARE(f.Counter.TotalText(), QStringLiteral("0 bytes"));
    QCOMPARE(f.Counter.StartTimeText(), QStringLiteral("10:05:00 AM"));
    QCOMPARE(f.Posted, QStringList({"Counter Started", "Counter Stopped", "Counter Started"}));
}

void TestTransferCounter::DirectionChangeWhileRunning()
{
    Fixture f;
    f.Counter.btnCounterStateClick(QTime(10, 0));
    f.Counter.Step({1000, 300});
    f.Posted.clear();
    // Changing direction while running stops the counter and clears the total; the start time then
    // reads as zeros rather than a clock time.
    f.Counter.btnCounterUpDownClick(QTime(10, 2));
    QCOMPARE(f.Posted, QStringList({"Count Upload Set", "Counter Stopped"}));
    QVERIFY(!f.Counter.Running());
    QVERIFY(f.Counter.CountUpload());
    QCOMPARE(f.Counter.Total(), 0);
    QCOMPARE(f.Counter.StartTimeText(), QStringLiteral("00:00:00"));
    QCOMPARE(f.Counter.DirectionCaption(), QStringLiteral("Count Upload"));
}

void TestTransferCounter::DirectionChangeWhileStopped()
{
    Fixture f;
    f.Counter.btnCounterUpDownClick(QTime(10, 0));
    // Two toggles while stopped return to download and post no stop message.
    f.Counter.btnCounterUpDownClick(QTime(10, 0));
    QCOMPARE(f.Posted, QStringList({"Count Upload Set", "Count Download Set"}));
    QVERIFY(!f.Counter.Running());
    QCOMPARE(f.Counter.DirectionCaption(), QStringLiteral("Count Download"));
}

void TestTransferCounter::GradientFollowsDirection()
{
    SettingsRecord settings;
    settings.iColorRxHigh = 255;
    settings.iColorRxLow = 128;
    settings.iColorTxHigh = 65280;
    settings.iColorTxLow = 32768;
    Fixture f;
    using Pair = std::pair<QColor, QColor>;
    // A stopped counter shows the white-to-grey pair whatever the settings hold.
    QCOMPARE(f.Counter.Gradient(settings), Pair(Qt::white, QColor(0xCF, 0xCF, 0xCF)));
    f.Counter.btnCounterStateClick(QTime(10, 0));
    // Running downloads take the Rx pair and uploads the Tx pair; the expected colours show 255
    // becoming red 0xFF and 65280 becoming green 0xFF.
    QCOMPARE(f.Counter.Gradient(settings), Pair(QColor(0xFF, 0, 0), QColor(0x80, 0, 0)));
    f.Counter.btnCounterUpDownClick(QTime(10, 0));
    QCOMPARE(f.Counter.Gradient(settings), Pair(QColor(0, 0xFF, 0), QColor(0, 0x80, 0)));
}

QTEST_APPLESS_MAIN(TestTransferCounter)
#include "TestTransferCounter.moc"
