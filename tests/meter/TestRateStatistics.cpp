// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColorSchemes.h"
#include "Globals.h"
#include "RateStatistics.h"
#include "Settings.h"

#include <QLocale>
#include <QTest>

#include <limits>

// Runs table-driven Qt tests over the meter's rate and total helpers: each *_data slot adds named
// columns and rows, and its partner slot fetches them by the same names and compares one call's
// result. The checks cover rate labels, session totals and their resets, the upper-limit percent,
// the tray image choice, the tray hint text and colour indices derived from settings. initTestCase
// sets the default locale once before any test slot runs, so every expected string can use a fixed
// decimal point. No GUI is needed.
class TestRateStatistics : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void RateLabel_data();
    void RateLabel();
    void Totals();
    void UpperLimitPercent_data();
    void UpperLimitPercent();
    void TrayImage_data();
    void TrayImage();
    void TrayHint_data();
    void TrayHint();
    void ColorIndices_data();
    void ColorIndices();
};

void TestRateStatistics::initTestCase()
{
    // US English makes decimals print with a point, as in "1.5 GB" and "1.50 KB/sec".
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestRateStatistics::RateLabel_data()
{
    QTest::addColumn<qint64>("rate");
    QTest::addColumn<int>("units");
    QTest::addColumn<QString>("text");

    QTest::newRow("idle") << 0LL << 0 << "0.0 KB/sec";
    QTest::newRow("idle in bits") << 0LL << 1 << "0.0 kbps";
    QTest::newRow("1 KB") << 1024LL << 0 << "1.0 KB/sec";
    // Units 1 turns bytes into bits: 1024 bytes/sec × 8 / 1024 = 8.0 kbps.
    QTest::newRow("1 KB in bits") << 1024LL << 1 << "8.0 kbps";
    // Only Units = 1 means bits.
    QTest::newRow("1 KB, units 2") << 1024LL << 2 << "1.0 KB/sec";
    QTest::newRow("1 KB, units -1") << 1024LL << -1 << "1.0 KB/sec";
}

void TestRateStatistics::RateLabel()
{
    QFETCH(qint64, rate);
    QFETCH(int, units);
    QFETCH(QString, text);

    QCOMPARE(RateLabelText(rate, units), text);
}

void TestRateStatistics::Totals()
{
    RateStatistics statistics;
    // Received adds up to 1073741824 + 536870912 = 1610612736, which is 1.5 × 1024³ and prints as
    // "1.5 GB"; sent stays at 512.
    statistics.AddTick({1073741824, 512});
    statistics.AddTick({536870912, 0});
    QCOMPARE(statistics.SessionRx, 1610612736);
    QCOMPARE(statistics.SessionTx, 512);
    QCOMPARE(FormatTotal(statistics.SessionRx), QStringLiteral("1.5 GB"));

    // Each reset restarts its own direction only.
    statistics.ResetTotalRx();
    // After ResetTotalRx, received restarts at 1024, while sent goes on from 512 to 1536.
    statistics.AddTick({1024, 1024});
    QCOMPARE(statistics.SessionRx, 1024);
    QCOMPARE(statistics.SessionTx, 1536);
    statistics.ResetTotalTx();
    QCOMPARE(statistics.SessionRx, 1024);
    QCOMPARE(statistics.SessionTx, 0);
}

void TestRateStatistics::UpperLimitPercent_data()
{
    QTest::addColumn<qint64>("rate");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<qint64>("percent");

    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    // The percent is rate / limit × 100, rounded: 50000 / 4200 gives 1190.47, so 1190, and it may
    // exceed 100; 2 / 3 gives 66.67, so 67.
    QTest::newRow("fixed scale below the rate") << 50000LL << 4200LL << 1190LL;
    QTest::newRow("half") << 3500LL << 7000LL << 50LL;
    QTest::newRow("rounded") << 2LL << 3LL << 67LL;
    QTest::newRow("no traffic") << 0LL << 4200LL << 0LL;
    // A limit of 0 yields 0, with no division.
    QTest::newRow("no limit yet") << 5000LL << 0LL << 0LL;
    // 10¹⁰ × 100 is 10¹², so the result needs 64 bits.
    QTest::newRow("beyond 32 bits") << 10000000000LL << 1LL << 1000000000000LL;
    // Multiplying the largest qint64 by 100 would overflow; this row expects the result to stay at
    // the largest value.
    QTest::newRow("largest rate") << largest << 1LL << largest;
}

void TestRateStatistics::UpperLimitPercent()
{
    QFETCH(qint64, rate);
    QFETCH(qint64, limit);
    QFETCH(qint64, percent);

    QCOMPARE(::UpperLimitPercent(rate, limit), percent);
}

void TestRateStatistics::TrayImage_data()
{
    QTest::addColumn<qint64>("rx");
    QTest::addColumn<qint64>("tx");
    QTest::addColumn<int>("image");

    // Image 1 is chosen only when both rates are zero; any traffic in either direction picks image
    // 0.
    QTest::newRow("idle") << 0LL << 0LL << 1;
    QTest::newRow("download only") << 1LL << 0LL << 0;
    QTest::newRow("upload only") << 0LL << 1LL << 0;
    QTest::newRow("both") << 1536LL << 512LL << 0;
}

void TestRateStatistics::TrayImage()
{
    QFETCH(qint64, rx);
    QFETCH(qint64, tx);
    QFETCH(int, image);

    QCOMPARE(TrayImageFor(rx, tx), image);
}

void TestRateStatistics::TrayHint_data()
{
    QTest::addColumn<qint64>("rx");
    QTest::addColumn<qint64>("tx");
    QTest::addColumn<int>("units");
    QTest::addColumn<QString>("rates");

    // The hint uses two decimals where the label uses one: 1536 / 1024 = 1.50 KB/sec, and in bits
    // 1536 × 8 / 1024 = 12.00 kbps.
    QTest::newRow("bytes") << 1536LL << 512LL << 0 << "Down: 1.50 KB/sec  Up: 0.50 KB/sec";
    QTest::newRow("bits") << 1536LL << 512LL << 1 << "Down: 12.00 kbps  Up: 4.00 kbps";
    QTest::newRow("idle") << 0LL << 0LL << 0 << "Down: 0.00 KB/sec  Up: 0.00 KB/sec";
    QTest::newRow("units 2 in bytes") << 1536LL << 512LL << 2 << "Down: 1.50 KB/sec  Up: 0.50 KB/sec";
    QTest::newRow("units -1 in bytes") << 1536LL << 512LL << -1 << "Down: 1.50 KB/sec  Up: 0.50 KB/sec";
}

void TestRateStatistics::TrayHint()
{
    QFETCH(qint64, rx);
    QFETCH(qint64, tx);
    QFETCH(int, units);
    QFETCH(QString, rates);

#ifdef Q_OS_WIN
    const QString lineBreak = QStringLiteral("\r\n");
#else
    const QString lineBreak = QStringLiteral("\n");
#endif
    QCOMPARE(TrayHintText(rx, tx, units), QStringLiteral("Tallybird ") + ProgramVersion + lineBreak + rates);
}

void TestRateStatistics::ColorIndices_data()
{
    QTest::addColumn<int>("rxHigh");
    QTest::addColumn<int>("txHigh");
    QTest::addColumn<int>("rxIndex");
    QTest::addColumn<int>("txIndex");

    QTest::newRow("first-run colours") << 255 << 65280 << 1 << 1;
    QTest::newRow("swapped") << 65280 << 255 << 2 << 2;
    QTest::newRow("pink download") << 16744703 << 65280 << 5 << 1;
    QTest::newRow("yellow and blue") << 65535 << 15649962 << 3 << 4;
    QTest::newRow("white") << 16777215 << 16777215 << 6 << 6;
    // Colours with no matching index, and the low variants, fall back to index 1.
    QTest::newRow("unknown colours") << 12345 << 0x123456 << 1 << 1;
    QTest::newRow("low colour is no high colour") << 128 << 32768 << 1 << 1;
}

void TestRateStatistics::ColorIndices()
{
    QFETCH(int, rxHigh);
    QFETCH(int, txHigh);
    QFETCH(int, rxIndex);
    QFETCH(int, txIndex);

    SettingsRecord settings;
    settings.iColorRxHigh = rxHigh;
    settings.iColorTxHigh = txHigh;
    // Both indices start at 4, so each row's expected value shows what DeriveColorIndices wrote,
    // including the fallback to 1.
    settings.RxColorIndex = 4;
    settings.TxColorIndex = 4;
    DeriveColorIndices(settings);
    QCOMPARE(settings.RxColorIndex, rxIndex);
    QCOMPARE(settings.TxColorIndex, txIndex);
}

QTEST_GUILESS_MAIN(TestRateStatistics)
#include "TestRateStatistics.moc"
