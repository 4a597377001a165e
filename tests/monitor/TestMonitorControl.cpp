// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeEnvironment.h"
#include "MonitorControl.h"

#include <QTest>

#include <limits>

// Registers ScriptedReading with Qt's meta-type system, so that Readings, a QList of it, can be a
// QTest data column in the _data functions below.
Q_DECLARE_METATYPE(ScriptedReading)

namespace {

using Readings = QList<ScriptedReading>;

// The three fields are, in order: the result UpdateInterfaces must return, the rows served, and
// whether the read throws. This one returns NotSupported and serves no rows.
const ScriptedReading Failed{TableResult::NotSupported, {}, false};
// Success, yet no rows, so no interface is seen on that tick.
const ScriptedReading Empty{TableResult::Success, {}, false};
// Only the Throws flag matters here; Apply expects std::runtime_error rather than a result.
const ScriptedReading Throwing{TableResult::Success, {}, true};

// Applies the readings in turn; a throwing one must leave UpdateInterfaces by its exception.
void Apply(TMonControl& monitor, const Readings& readings)
{
    // One fake table serves the whole sequence. It is re-scripted with a single reading before
    // each update, so every UpdateInterfaces call gets the reading at hand. A failing check inside
    // returns from Apply only, so the caller's own checks still run afterwards.
    FakeInterfaceTable table;
    for (const ScriptedReading& reading : readings) {
        table.Script({reading});
        if (reading.Throws)
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, monitor.UpdateInterfaces(table));
        else
            QCOMPARE(monitor.UpdateInterfaces(table), reading.Result);
    }
}

// Collects the descriptions in record order, from index 0 to Count() - 1, so a test can check both
// which records exist and the order they were made in.
QStringList Descriptions(const TMonControl& monitor)
{
    QStringList descriptions;
    for (int i = 0; i < monitor.Count(); ++i)
        descriptions << monitor.Items(i).Description;
    return descriptions;
}

// Age 0 is the newest sample, so this lists each record's latest received delta as RxAt gives it,
// narrowed to int.
QList<int> NewestRx(const TMonControl& monitor)
{
    QList<int> deltas;
    for (int i = 0; i < monitor.Count(); ++i)
        deltas << monitor.Items(i).RxAt(0);
    return deltas;
}

// Equal counters in both directions, so both histories must come out alike.
InterfaceRow Row(uint32_t index, uint64_t counter, const QString& description)
{
    // Width and Counted keep their defaults; only the left lambda in SelectedDeltas_data clears
    // Counted.
    return {index, counter, counter, description};
}

} // namespace

// Each slot with a _data twin runs once per newRow, fetching that row's columns with QFETCH.
class TestMonitorControl : public QObject {
    Q_OBJECT

private slots:
    void Deltas_data();
    void Deltas();
    void DirectionsKeptApart();
    void AverageAndMax_data();
    void AverageAndMax();
    void HistoryAcrossTheWrap_data();
    void HistoryAcrossTheWrap();
    void Records_data();
    void Records();
    void UnreadableTick_data();
    void UnreadableTick();
    void ReleaseAfterLongAbsence_data();
    void ReleaseAfterLongAbsence();
    void LookupsAfterRelease_data();
    void LookupsAfterRelease();
    void SelectedDeltas_data();
    void SelectedDeltas();
    void ReadingsThatCoverSeconds_data();
    void ReadingsThatCoverSeconds();
};

void TestMonitorControl::Deltas_data()
{
    QTest::addColumn<QList<qint64>>("counters"); // -1: absent from the reading
    QTest::addColumn<QList<int>>("widths");      // the counters' width in bits, one per reading
    QTest::addColumn<QList<int>>("history");     // oldest first
    QTest::addColumn<qint64>("newest");          // the newest delta in full

    // all(64, 2) gives {64, 64}: the same width for every reading.
    const auto all = [](int bits, int readings) { return QList<int>(readings, bits); };
    // The rows below expect a delta outside int range to read as lowest or highest through RxAt
    // and TxAt, while NewestRx and NewestTx keep it in full.
    constexpr int lowest = std::numeric_limits<int>::min();
    constexpr int highest = std::numeric_limits<int>::max();

    // A record's first reading has nothing to subtract from, so its delta is 0.
    QTest::newRow("first reading") << QList<qint64>{1000000} << all(64, 1) << QList<int>{0} << 0LL;
    QTest::newRow("growth") << QList<qint64>{1000000, 1005000} << all(64, 2) << QList<int>{0, 5000} << 5000LL;
    // On 64-bit counters a fall is kept as a negative delta: 1000 - 1000000 = -999000.
    QTest::newRow("reset") << QList<qint64>{1000000, 1000} << all(64, 2) << QList<int>{0, -999000} << -999000LL;
    // 704 - 4294967000 is taken modulo 2^32: 296 to reach 2^32, then 704 more, 1000 in all.
    QTest::newRow("32-bit: wrap past 2^32")
        << QList<qint64>{4294967000, 704} << all(32, 2) << QList<int>{0, 1000} << 1000LL;
    // 500000000 - 3000000000 = -2500000000, and adding 2^32 gives 1794967296.
    QTest::newRow("32-bit: down by 2^31 or more reads as a wrap")
        << QList<qint64>{3000000000, 500000000} << all(32, 2) << QList<int>{0, 1794967296} << 1794967296LL;
    // With 64-bit counters, crossing 2^32 is plain growth: 4294968000 - 4294967000 = 1000.
    QTest::newRow("64-bit: past 2^32 without a wrap")
        << QList<qint64>{4294967000, 4294968000} << all(64, 2) << QList<int>{0, 1000} << 1000LL;
    // 3,003,254,822 bytes in one step: a long stall, or a second of a link above 17 Gbit/s.
    QTest::newRow("64-bit: 2^31 bytes or more counted in full")
        << QList<qint64>{1000000, 3004254822} << all(64, 2) << QList<int>{0, highest} << 3003254822LL;
    // 704 - 4294967000 = -4294966296 lies below the int range, so the history holds lowest.
    QTest::newRow("64-bit: down to a small value is a reset, not a wrap")
        << QList<qint64>{4294967000, 704} << all(64, 2) << QList<int>{0, lowest} << -4294966296LL;
    // If either of the two readings is 32-bit, the difference is taken modulo 2^32: 1704 -
    // 4294968000 + 2^32 = 1000.
    QTest::newRow("64-bit, then 32-bit: wrap rule")
        << QList<qint64>{4294968000, 1704} << QList<int>{64, 32} << QList<int>{0, 1000} << 1000LL;
    // 8589935296 - 4294967000 = 4294968296, and less 2^32 that is again 1000.
    QTest::newRow("32-bit, then 64-bit: wrap rule")
        << QList<qint64>{4294967000, 8589935296} << QList<int>{32, 64} << QList<int>{0, 1000} << 1000LL;
    // A new interface may start at 0 and carry a burst within its first second.
    QTest::newRow("first counters of 0") << QList<qint64>{0, 20086684} << all(64, 2) << QList<int>{0, 20086684}
                                         << 20086684LL;
    // 0 - 1000 = -1000, and the next reading grows from 0 by 5000.
    QTest::newRow("reset to 0, then growth")
        << QList<qint64>{1000, 0, 5000, 5600} << all(64, 4) << QList<int>{0, -1000, 5000, 600} << 600LL;
    // 0 - 4294967000 modulo 2^32 is 296.
    QTest::newRow("32-bit: wrap to 0, then growth")
        << QList<qint64>{4294967000, 0, 1000} << all(32, 3) << QList<int>{0, 296, 1000} << 1000LL;
    // The absent reading records 0. The return at 5000 is handled as a first reading and gives 0,
    // not 5000 - 2000; only 7000 - 5000 counts.
    QTest::newRow("absent, then back") << QList<qint64>{1000, 2000, -1, 5000, 7000} << all(64, 5)
                                       << QList<int>{0, 1000, 0, 0, 2000} << 2000LL;
    // Even a return at 0 restarts as a first reading, so the 700 is measured from it.
    QTest::newRow("absent, then back at 0")
        << QList<qint64>{1000, -1, 0, 700} << all(64, 4) << QList<int>{0, 0, 0, 700} << 700LL;
    // A record absent from the newest reading has 0 as its newest delta.
    QTest::newRow("absent in the newest reading")
        << QList<qint64>{1000, 2000, -1} << all(64, 3) << QList<int>{0, 1000, 0} << 0LL;
}

void TestMonitorControl::Deltas()
{
    QFETCH(QList<qint64>, counters);
    QFETCH(QList<int>, widths);
    QFETCH(QList<int>, history);
    QFETCH(qint64, newest);

    TAdapterMon record;
    for (qsizetype i = 0; i < counters.size(); ++i) {
        // A -1 wraps to a huge value here, but it is used only when the entry is not negative.
        const auto counter = quint64(counters[i]);
        if (counters[i] < 0)
            record.RecordMissing();
        else
            record.RecordCounters(counter, counter, widths[i] == 32 ? CounterWidth::Bits32 : CounterWidth::Bits64);
    }

    // Every reading adds one sample, an absent one included.
    QCOMPARE(record.SampleCount(), int(counters.size()));
    QList<int> rx, tx;
    // Ages count back from the newest sample at 0, so walking from the highest age down lists the
    // history oldest first, as the data column has it.
    for (int age = int(history.size()) - 1; age >= 0; --age) {
        rx << record.RxAt(age);
        tx << record.TxAt(age);
    }
    QCOMPARE(rx, history);
    QCOMPARE(tx, history);
    // One age past the recorded samples reads 0.
    QCOMPARE(record.RxAt(int(history.size())), 0);
    // The full delta, beyond int range where a row needs it.
    QCOMPARE(record.NewestRx(), newest);
    QCOMPARE(record.NewestTx(), newest);
}

// Received and sent counters are diffed separately: 1005000 - 1000000 = 5000, and 2500 - 2000 =
// 500.
void TestMonitorControl::DirectionsKeptApart()
{
    TAdapterMon record;
    record.RecordCounters(1000000, 2000, CounterWidth::Bits64);
    QCOMPARE(record.RxAt(0), 0);
    QCOMPARE(record.TxAt(0), 0);
    record.RecordCounters(1005000, 2500, CounterWidth::Bits64);
    QCOMPARE(record.RxAt(0), 5000);
    QCOMPARE(record.TxAt(0), 500);
}

void TestMonitorControl::AverageAndMax_data()
{
    QTest::addColumn<QList<int>>("deltas"); // after a first reading, oldest first
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("average");
    QTest::addColumn<int>("max");

    // (300 + 600 + 900) / 3 = 600.
    QTest::newRow("newest three") << QList<int>{300, 600, 900} << 3 << 600 << 900;
    // The first reading's zero is a sample of its own.
    QTest::newRow("window beyond the samples") << QList<int>{300, 600, 900} << 800 << 450 << 900;
    // The window of 2 holds 1 and 1, so the 5000 two readings back is left out.
    QTest::newRow("older burst outside the window") << QList<int>{5000, 1, 1} << 2 << 1 << 1;
    // (-5 + -2) / 2 = -3.5 truncates toward zero to -3, and the maximum does not go below 0.
    QTest::newRow("negative deltas") << QList<int>{-5, -2} << 2 << -3 << 0;
    // A window of 0 gives 0 for both the average and the maximum, with no division by zero.
    QTest::newRow("empty window") << QList<int>{300} << 0 << 0 << 0;

    // The newest zero deltas in a row are skipped, never an older delta.
    QTest::newRow("quiet newest readings, a burst inside the window") << QList<int>{5000, 0, 0} << 3 << 1666 << 5000;
    // The window of 2 holds only the two zeros, so no older delta is pulled in to replace them.
    QTest::newRow("quiet newest readings, the burst outside the window") << QList<int>{5000, 0, 0} << 2 << 0 << 0;
    // -5 / 2 truncates to -2.
    QTest::newRow("quiet readings after a reset") << QList<int>{-5, 0} << 2 << -2 << 0;
    // The 1000 has long left the kept history, so 1600 zeros average 0.
    QTest::newRow("quiet for longer than the history") << QList<int>{1000} + QList<int>(1700, 0) << 1600 << 0 << 0;
    QTest::newRow("a delta after a long quiet")
        << QList<int>{1000} + QList<int>(1700, 0) + QList<int>{3200} << 1600 << 2 << 3200;

    // 1199 deltas of 10 and 800 of 1000 make 2000 readings with the first.
    QList<int> twoThousand(1199, 10);
    twoThousand += QList<int>(800, 1000);
    // The newest 800 deltas are all 1000.
    QTest::newRow("2,000 readings, newest 800") << twoThousand << 800 << 1000 << 1000;
    // A window of 1601 is held to the 1600 kept samples: (800 × 1000 + 800 × 10) / 1600 = 505.
    QTest::newRow("2,000 readings, 1,600 kept") << twoThousand << 1601 << 505 << 1000;
}

void TestMonitorControl::AverageAndMax()
{
    QFETCH(QList<int>, deltas);
    QFETCH(int, window);
    QFETCH(int, average);
    QFETCH(int, max);

    TAdapterMon record;
    // Starting well above 0 lets negative deltas lower the counter without it going below zero.
    uint64_t counter = 1000000;
    record.RecordCounters(counter, counter, CounterWidth::Bits64);
    for (int delta : deltas) {
        counter += delta;
        record.RecordCounters(counter, counter, CounterWidth::Bits64);
    }

    // The count stops growing once the history is full.
    QCOMPARE(record.SampleCount(), std::min(int(deltas.size()) + 1, TAdapterMon::MaxSamples));
    QCOMPARE(record.AverageRxOver(window), average);
    QCOMPARE(record.AverageTxOver(window), average);
    QCOMPARE(record.MaxRxOver(window), max);
    QCOMPARE(record.MaxTxOver(window), max);
}

void TestMonitorControl::HistoryAcrossTheWrap_data()
{
    QTest::addColumn<int>("readings"); // the first gives 0, reading k after it 5000 - k
    QTest::addColumn<int>("age");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("average");
    QTest::addColumn<int>("max");

    // The deltas fall, so a window's maximum is its oldest delta, at the far end of the wrap.
    QTest::newRow("every slot but one written") << 1600 << 1599 << 0 << 1600 << 4197 << 4999;
    // An age that no reading has reached yet reads 0.
    QTest::newRow("never written slot") << 1600 << 1600 << 0 << 1600 << 4197 << 4999;
    // Reading k = 1600 gives 3400. The window of 1600 covers k = 1..1600: 6719200 / 1600 = 4199.
    QTest::newRow("newest back in the first slot") << 1601 << 0 << 3400 << 1600 << 4199 << 4999;
    // Age 1600 still reads the first reading's 0, one age beyond what the average and the maximum
    // cover.
    QTest::newRow("oldest age holds the first reading") << 1601 << 1600 << 0 << 1600 << 4199 << 4999;
    // The newest three are k = 1601, 1600 and 1599, that is 3399, 3400 and 3401.
    QTest::newRow("window across the wrap") << 1602 << 0 << 3399 << 3 << 3400 << 3401;
    // Age 1600 is now k = 1, with 4999. The window, asked for 1601, covers the newest 1600, k =
    // 2..1601: 6717600 / 1600 = 4198, with 4998 the largest.
    QTest::newRow("first reading overwritten") << 1602 << 1600 << 4999 << 1601 << 4198 << 4998;
    // The newest reading is k = 3206, so age 5 is k = 3201, with 1799. The ten newest run from
    // 1794 to 1803 and average 1798.
    QTest::newRow("second time round") << 3207 << 5 << 1799 << 10 << 1798 << 1803;
    // Age 1600 is k = 1606, with 3394. The window covers k = 1607..3206, from 3393 down to 1794,
    // averaging 2593.
    QTest::newRow("second time round, oldest age") << 3207 << 1600 << 3394 << 1601 << 2593 << 3393;
}

void TestMonitorControl::HistoryAcrossTheWrap()
{
    QFETCH(int, readings);
    QFETCH(int, age);
    QFETCH(int, at);
    QFETCH(int, window);
    QFETCH(int, average);
    QFETCH(int, max);

    TAdapterMon record;
    uint64_t counter = 1000000;
    record.RecordCounters(counter, counter, CounterWidth::Bits64);
    for (int k = 1; k < readings; ++k) {
        counter += 5000 - k;
        record.RecordCounters(counter, counter, CounterWidth::Bits64);
    }

    QCOMPARE(record.RxAt(age), at);
    QCOMPARE(record.TxAt(age), at);
    QCOMPARE(record.AverageRxOver(window), average);
    QCOMPARE(record.AverageTxOver(window), average);
    QCOMPARE(record.MaxRxOver(window), max);
    QCOMPARE(record.MaxTxOver(window), max);
}

void TestMonitorControl::Records_data()
{
    QTest::addColumn<Readings>("readings");
    QTest::addColumn<QStringList>("descriptions");
    QTest::addColumn<QList<int>>("newestRx");

    // The match ignores letter case, so neither the QoS row nor the qos row gets a record; only
    // eth0's 1500 - 1000 = 500 appears.
    QTest::newRow("qos in any letter case gets no record")
        << Readings{Reading({Row(1, 1000, "eth0"), Row(2, 1000, "Packet QoS Scheduler"), Row(3, 1000, "qos miniport")}),
                    Reading({Row(1, 1500, "eth0"), Row(2, 9000, "Packet QoS Scheduler"), Row(3, 9000, "qos miniport")})}
        << QStringList{"eth0"} << QList<int>{500};
    // The qos test applies when a record is made. A renamed record keeps its history and takes the
    // new description: 1400 - 1000 = 400.
    QTest::newRow("a record renamed to hold qos stays")
        << Readings{Reading({Row(1, 1000, "eth0")}), Reading({Row(1, 1400, "eth0 QoS")})} << QStringList{"eth0 QoS"}
        << QList<int>{400};
    // Indexes from 2^31 up to 2^32 - 1 stay distinct unsigned keys.
    QTest::newRow("indexes from 2^31 up")
        << Readings{Reading({Row(2147483648u, 1000, "tun0"), Row(4294967295u, 1000, "tun1")}),
                    Reading({Row(2147483648u, 1700, "tun0"), Row(4294967295u, 1900, "tun1")})}
        << QStringList{"tun0", "tun1"} << QList<int>{700, 900};
    // The record follows the index. Its description is replaced by the newest one, and the delta
    // runs on: 3000 - 1000.
    QTest::newRow("changed description keeps the record")
        << Readings{Reading({Row(1, 1000, "eth0")}), Reading({Row(1, 3000, "Ethernet")})} << QStringList{"Ethernet"}
        << QList<int>{2000};
    // Records are keyed by index, not by description.
    QTest::newRow("equal descriptions give two records")
        << Readings{Reading({Row(1, 1000, "eth0"), Row(2, 1000, "eth0")}),
                    Reading({Row(1, 1100, "eth0"), Row(2, 1200, "eth0")})}
        << QStringList{"eth0", "eth0"} << QList<int>{100, 200};
    // Leading blanks, the trailing newline, QChar(31) and the null characters are all removed.
    QTest::newRow("description trimmed of blanks and control characters")
        << Readings{Reading({Row(1, 1000, QStringLiteral("\t Intel PRO/1000 \n") + QChar(31) + QChar(0) + QChar(0))})}
        << QStringList{"Intel PRO/1000"} << QList<int>{0};
    // eth0 first appears in the second reading, so it comes after wlan0 and its first delta is 0.
    QTest::newRow("order of first appearance")
        << Readings{Reading({Row(2, 1000, "wlan0")}), Reading({Row(1, 1000, "eth0"), Row(2, 1600, "wlan0")})}
        << QStringList{"wlan0", "eth0"} << QList<int>{600, 0};
    // The second reading lists the rows swapped, yet each delta is taken against the same index.
    QTest::newRow("matched by index, not by table position")
        << Readings{Reading({Row(1, 1000, "eth0"), Row(2, 1000, "wlan0")}),
                    Reading({Row(2, 1200, "wlan0"), Row(1, 1100, "eth0")})}
        << QStringList{"eth0", "wlan0"} << QList<int>{100, 200};
    // eth0 misses one reading and returns at 5000 with delta 0, not 4000; wlan0 goes on with 1400
    // - 1300 = 100.
    QTest::newRow("absent interface keeps its record and returns as a first reading")
        << Readings{Reading({Row(1, 1000, "eth0"), Row(2, 1000, "wlan0")}), Reading({Row(2, 1300, "wlan0")}),
                    Reading({Row(1, 5000, "eth0"), Row(2, 1400, "wlan0")})}
        << QStringList{"eth0", "wlan0"} << QList<int>{0, 100};
}

void TestMonitorControl::Records()
{
    QFETCH(Readings, readings);
    QFETCH(QStringList, descriptions);
    QFETCH(QList<int>, newestRx);

    TMonControl monitor;
    Apply(monitor, readings);
    QCOMPARE(Descriptions(monitor), descriptions);
    QCOMPARE(NewestRx(monitor), newestRx);
}

void TestMonitorControl::UnreadableTick_data()
{
    QTest::addColumn<Readings>("readings");
    QTest::addColumn<QList<int>>("history"); // newest first

    // A tick that learns nothing records 0; the next good reading carries both seconds once.
    QTest::newRow("failed reading") << Readings{Reading({Row(1, 1000, "eth0")}), Reading({Row(1, 3000, "eth0")}),
                                                Failed, Reading({Row(1, 6000, "eth0")})}
                                    << QList<int>{3000, 0, 2000, 0};
    // A successful read that lists no rows is handled the same way.
    QTest::newRow("reading without rows") << Readings{Reading({Row(1, 1000, "eth0")}), Reading({Row(1, 3000, "eth0")}),
                                                      Empty, Reading({Row(1, 6000, "eth0")})}
                                          << QList<int>{3000, 0, 2000, 0};
    // Both bad ticks record 0, and 4000 - 1000 = 3000 arrives in one sample.
    QTest::newRow("two failed readings") << Readings{Reading({Row(1, 1000, "eth0")}), Failed, Empty,
                                                     Reading({Row(1, 4000, "eth0")})}
                                         << QList<int>{3000, 0, 0, 0};
    // A throw ends the tick before any record is touched.
    QTest::newRow("throwing table") << Readings{Reading({Row(1, 1000, "eth0")}), Reading({Row(1, 3000, "eth0")}),
                                                Throwing, Reading({Row(1, 6000, "eth0")})}
                                    << QList<int>{3000, 2000, 0};
}

void TestMonitorControl::UnreadableTick()
{
    QFETCH(Readings, readings);
    QFETCH(QList<int>, history);

    TMonControl monitor;
    // These are all readings but the last, the bad tick among them; the record must still be there
    // afterwards.
    Apply(monitor, readings.first(readings.size() - 1));
    QCOMPARE(Descriptions(monitor), QStringList{"eth0"});
    // The last, good reading runs alone, after which no second record may have appeared.
    Apply(monitor, {readings.last()});
    QCOMPARE(Descriptions(monitor), QStringList{"eth0"});

    // The only record, eth0.
    const TAdapterMon& record = monitor.Items(0);
    // A throwing tick adds no sample, so its history is one shorter than that of a failed tick.
    QCOMPARE(record.SampleCount(), int(history.size()));
    QList<int> rx, tx;
    for (int age = 0; age < history.size(); ++age) {
        rx << record.RxAt(age);
        tx << record.TxAt(age);
    }
    QCOMPARE(rx, history);
    QCOMPARE(tx, history);
}

void TestMonitorControl::ReleaseAfterLongAbsence_data()
{
    QTest::addColumn<QList<int>>("absences"); // consecutive absent readings, one reading present between
    QTest::addColumn<bool>("released");

    // 1599 absent readings in a row keep the record.
    QTest::newRow("back after 1,599 readings") << QList<int>{1599} << false;
    // 1600 absent readings in a row release it.
    QTest::newRow("gone for 1,600 readings") << QList<int>{1600} << true;
    // Two stretches of 1000, split by one present reading, never reach 1600 in a row.
    QTest::newRow("a return restarts the count") << QList<int>{1000, 1000} << false;
}

void TestMonitorControl::ReleaseAfterLongAbsence()
{
    QFETCH(QList<int>, absences);
    QFETCH(bool, released);

    TMonControl monitor;
    FakeInterfaceTable table;
    for (int absence : absences) {
        // In each round, vpn0 is present once and then absent for the stretch that follows.
        table.Script({Reading({Row(7, 1000, "vpn0"), Row(1, 1000, "eth0")})});
        monitor.UpdateInterfaces(table);
        table.Script({Reading({Row(1, 1000, "eth0")})});
        for (int i = 0; i < absence; ++i)
            monitor.UpdateInterfaces(table);
    }
    // A released vpn0 leaves eth0 as the only record.
    const QStringList before = released ? QStringList{"eth0"} : QStringList{"vpn0", "eth0"};
    QCOMPARE(Descriptions(monitor), before);

    // The first reading brings vpn0 back: a released vpn0 is made anew after eth0, and a kept one
    // returns as a first reading. The second reading gives vpn0 +200/+300 and eth0 +500/+100.
    table.Script({Reading({Row(7, 1000, "vpn0"), Row(1, 1000, "eth0")}),
                  Reading({{7, 1200, 1300, "vpn0"}, {1, 1500, 1100, "eth0"}})});
    monitor.UpdateInterfaces(table);
    monitor.UpdateInterfaces(table);
    const QStringList after = released ? QStringList{"eth0", "vpn0"} : QStringList{"vpn0", "eth0"};
    QCOMPARE(Descriptions(monitor), after);
    // A kept record goes on with its full history; a released one starts afresh.
    const int vpn = released ? 1 : 0;
    // A kept record has seen more readings than the history holds; a released one has only the two
    // just made.
    QCOMPARE(monitor.Items(vpn).SampleCount(), released ? 2 : TAdapterMon::MaxSamples);

    // Over all records: 500 + 200 received and 100 + 300 sent.
    const TickDeltas all = SelectTickDeltas(monitor, 1, QString());
    QCOMPARE(all.Rx, 700);
    QCOMPARE(all.Tx, 400);
    // Only vpn0, found by its description.
    const TickDeltas one = SelectTickDeltas(monitor, 0, QStringLiteral("vpn0"));
    QCOMPARE(one.Rx, 200);
    QCOMPARE(one.Tx, 300);
}

void TestMonitorControl::LookupsAfterRelease_data()
{
    QTest::addColumn<Readings>("readings");
    QTest::addColumn<QList<uint>>("indexes");
    QTest::addColumn<QList<int>>("newestRx");
    QTest::addColumn<QString>("monitored");
    QTest::addColumn<uint>("monitoredIndex"); // 0: none

    // Before the last reading every interface is read once, then the ones named are read for as
    // long as the others take to be released.
    QTest::newRow("released in the middle")
        << Readings{Reading({Row(1, 1000, "eth0"), Row(2, 1000, "vpn0"), Row(3, 1000, "wlan0")}),
                    Reading({Row(1, 1000, "eth0"), Row(3, 1000, "wlan0")}),
                    Reading({Row(3, 1300, "wlan0"), Row(1, 1400, "eth0")})}
        << QList<uint>{1, 3} << QList<int>{400, 300} << "wlan0" << 3u;
    // veth7 takes the freed index 2 as a new record, so its 9000 is a first reading with delta 0,
    // and no record is named vpn0 any more.
    QTest::newRow("released index taken by a new interface")
        << Readings{Reading({Row(1, 1000, "eth0"), Row(2, 1000, "vpn0")}), Reading({Row(1, 1000, "eth0")}),
                    Reading({Row(1, 1400, "eth0"), Row(2, 9000, "veth7")})}
        << QList<uint>{1, 2} << QList<int>{400, 0} << "vpn0" << 0u;
    // Index 3 goes, so the lookup finds the remaining eth0 at index 1.
    QTest::newRow("the later of equal descriptions released")
        << Readings{Reading({Row(1, 1000, "eth0"), Row(2, 1000, "wlan0"), Row(3, 1000, "eth0")}),
                    Reading({Row(1, 1000, "eth0"), Row(2, 1000, "wlan0")}),
                    Reading({Row(1, 1100, "eth0"), Row(2, 1200, "wlan0")})}
        << QList<uint>{1, 2} << QList<int>{100, 200} << "eth0" << 1u;
    // Index 1 goes, so the lookup finds eth0 at index 3.
    QTest::newRow("the earlier of equal descriptions released")
        << Readings{Reading({Row(1, 1000, "eth0"), Row(2, 1000, "wlan0"), Row(3, 1000, "eth0")}),
                    Reading({Row(2, 1000, "wlan0"), Row(3, 1000, "eth0")}),
                    Reading({Row(2, 1200, "wlan0"), Row(3, 1300, "eth0")})}
        << QList<uint>{2, 3} << QList<int>{200, 300} << "eth0" << 3u;
    // wlan0 at index 3 is renamed vpn0 in the last reading, and the lookup by vpn0 finds it rather
    // than the released index 2.
    QTest::newRow("renamed while another is released")
        << Readings{Reading({Row(1, 1000, "eth0"), Row(2, 1000, "vpn0"), Row(3, 1000, "wlan0")}),
                    Reading({Row(1, 1000, "eth0"), Row(3, 1000, "wlan0")}),
                    Reading({Row(1, 1100, "eth0"), Row(3, 1300, "vpn0")})}
        << QList<uint>{1, 3} << QList<int>{100, 300} << "vpn0" << 3u;
}

void TestMonitorControl::LookupsAfterRelease()
{
    QFETCH(Readings, readings);
    QFETCH(QList<uint>, indexes);
    QFETCH(QList<int>, newestRx);
    QFETCH(QString, monitored);
    QFETCH(uint, monitoredIndex);

    TMonControl monitor;
    FakeInterfaceTable table;
    // The first reading creates a record for every row.
    table.Script({readings[0]});
    monitor.UpdateInterfaces(table);
    // Repeating the second reading ReleaseAfterMissing times leaves the rows it lacks absent long
    // enough to be released.
    table.Script({readings[1]});
    for (int i = 0; i < TMonControl::ReleaseAfterMissing; ++i)
        monitor.UpdateInterfaces(table);
    // The last reading checks deltas and lookups after the release.
    table.Script({readings[2]});
    monitor.UpdateInterfaces(table);

    // The indexes of the remaining records, in record order.
    QList<uint> present;
    for (int i = 0; i < monitor.Count(); ++i)
        present << monitor.Items(i).IfIndex;
    QCOMPARE(present, indexes);
    QCOMPARE(NewestRx(monitor), newestRx);
    // A null result stands for no record with that description.
    const TAdapterMon* record = MonitoredRecord(monitor, monitored);
    QCOMPARE(record ? record->IfIndex : 0u, monitoredIndex);
}

void TestMonitorControl::SelectedDeltas_data()
{
    QTest::addColumn<Readings>("readings");
    QTest::addColumn<int>("monitorAll");
    QTest::addColumn<QString>("adapter");
    QTest::addColumn<qint64>("rx");
    QTest::addColumn<qint64>("tx");

    // eth0 +5000/+2000, wlan0 +1000/+500, a second eth0 +300/+100, tun0 reset: -3000/+200.
    const Readings four{
        Reading({Row(1, 1000, "eth0"), Row(2, 1000, "wlan0"), Row(3, 1000, "eth0"), Row(4, 10000, "tun0")}),
        Reading({{1, 6000, 3000, "eth0"}, {2, 2000, 1500, "wlan0"}, {3, 1300, 1100, "eth0"}, {4, 7000, 10200, "tun0"}}),
    };
    // eth0 receives 3,003,254,822 bytes between two readings, more than a 32-bit delta holds.
    const Readings stall{
        Reading({Row(1, 1000000, "eth0"), Row(2, 1000, "wlan0")}),
        Reading({{1, 3004254822, 1000200, "eth0"}, {2, 1500, 1100, "wlan0"}}),
    };
    // A reset interface's negative delta is clamped before the sum, for each direction apart.
    QTest::newRow("all: a reset takes nothing from the others") << four << 1 << QString() << 6300LL << 2800LL;
    // tun0 loses 999000 received yet still adds its 200 sent: 5000 received, and 2000 + 200 sent.
    QTest::newRow("all: a download reset larger than the others' traffic")
        << Readings{Reading({Row(1, 1000, "eth0"), Row(4, 1000000, "tun0")}),
                    Reading({{1, 6000, 3000, "eth0"}, {4, 1000, 1000200, "tun0"}})}
        << 1 << QString() << 5000LL << 2200LL;
    // The same with the directions swapped: 5000 + 200 received, and tun0's sent loss clamped to
    // 0.
    QTest::newRow("all: an upload reset larger than the others' traffic")
        << Readings{Reading({Row(1, 1000, "eth0"), Row(4, 1000000, "tun0")}),
                    Reading({{1, 6000, 3000, "eth0"}, {4, 1000200, 1000, "tun0"}})}
        << 1 << QString() << 5200LL << 2000LL;
    // wlan0 is absent from the newest reading and adds 0 in each direction.
    QTest::newRow("all: an absent interface adds nothing")
        << Readings{Reading({Row(1, 1000, "eth0"), Row(2, 1000, "wlan0")}), Reading({{1, 6000, 3000, "eth0"}})} << 1
        << QString() << 5000LL << 2000LL;
    // 3003254822 + 500 received and 200 + 100 sent, held in qint64.
    QTest::newRow("all: a stall counted in full") << stall << 1 << QString() << 3003255322LL << 300LL;
    // The first reading's 0 is a baseline, so the whole counters count.
    QTest::newRow("all: counters that start at 0")
        << Readings{Reading({Row(1, 0, "veth0")}), Reading({{1, 20086684, 7556, "veth0"}})} << 1 << QString()
        << 20086684LL << 7556LL;
    // With no records, both sums are 0.
    QTest::newRow("all: no records") << Readings{Failed} << 1 << QString() << 0LL << 0LL;
    // The newest tick failed, so its samples are 0, though the tick before added 2000.
    QTest::newRow("all: a failed reading counts nothing")
        << Readings{Reading({Row(1, 1000, "eth0")}), Reading({Row(1, 3000, "eth0")}), Failed} << 1 << QString() << 0LL
        << 0LL;
    // monitorAll 0 selects the one record whose description is given.
    QTest::newRow("one: exact description") << four << 0 << "wlan0" << 1000LL << 500LL;
    // The description match is case-sensitive.
    QTest::newRow("one: letter case counts") << four << 0 << "WLAN0" << 0LL << 0LL;
    // Of the two eth0 records, the one at index 3, made later, is chosen: 300 and 100.
    QTest::newRow("one: the later of equal descriptions") << four << 0 << "eth0" << 300LL << 100LL;
    // tun0's received fall is clamped to 0 even when it is chosen alone; its 200 sent stands.
    QTest::newRow("one: a reset reads 0") << four << 0 << "tun0" << 0LL << 200LL;
    // No match gives 0 both ways.
    QTest::newRow("one: no such description") << four << 0 << "Dial-Up Connection" << 0LL << 0LL;
    // eth0 alone gives its received delta in full, and 1000200 - 1000000 sent.
    QTest::newRow("one: a stall counted in full") << stall << 0 << "eth0" << 3003254822LL << 200LL;

    // The bridge and the veth re-carry what eth0 counted; the tunnel, eth0's bytes once more.
    const auto left = [](InterfaceRow row) {
        // Counted false marks a row as left out of the sum over all records.
        row.Counted = false;
        return row;
    };
    const Readings relays{
        Reading({Row(1, 1000, "eth0"), left(Row(2, 1000, "docker0")), left(Row(3, 1000, "veth1")),
                 left(Row(4, 1000, "tun0"))}),
        Reading({{1, 21000, 6000, "eth0"},
                 left({2, 6000, 21000, "docker0"}),
                 left({3, 6000, 21000, "veth1"}),
                 left({4, 9000, 2000, "tun0"})}),
    };
    // Only eth0 is counted: 21000 - 1000 received and 6000 - 1000 sent.
    QTest::newRow("all: relays and tunnels add nothing") << relays << 1 << QString() << 20000LL << 5000LL;
    // tun0 alone gives 9000 - 1000 and 2000 - 1000, though the sum over all records leaves it out.
    QTest::newRow("one: a left-out interface chosen alone counts") << relays << 0 << "tun0" << 8000LL << 1000LL;
    // A VPN that connects between two readings: its second delta is no longer counted.
    QTest::newRow("all: the class of the newest reading counts")
        << Readings{Reading({Row(1, 1000, "eth0"), Row(4, 1000, "tun0")}),
                    Reading({{1, 3000, 2000, "eth0"}, left({4, 9000, 4000, "tun0"})})}
        << 1 << QString() << 2000LL << 1000LL;
}

void TestMonitorControl::SelectedDeltas()
{
    QFETCH(Readings, readings);
    QFETCH(int, monitorAll);
    QFETCH(QString, adapter);
    QFETCH(qint64, rx);
    QFETCH(qint64, tx);

    TMonControl monitor;
    Apply(monitor, readings);
    // Row 500 shows the tick's deltas come from each selected record's newest sample.
    const TickDeltas tick = SelectTickDeltas(monitor, monitorAll, adapter);
    QCOMPARE(tick.Rx, rx);
    QCOMPARE(tick.Tx, tx);
}

void TestMonitorControl::ReadingsThatCoverSeconds_data()
{
    QTest::addColumn<QList<qint64>>("msecs");    // when each reading is taken; -1: it fails
    QTest::addColumn<QList<qint64>>("counters"); // received bytes of each reading
    QTest::addColumn<int>("seconds");            // that the newest reading covers
    QTest::addColumn<QList<int>>("history");     // bytes per second, newest first
    QTest::addColumn<qint64>("tickRx");          // the tick's bytes

    // 1000 ms is one second, so the rate is 2048 bytes per second.
    QTest::newRow("a second") << QList<qint64>{0, 1000} << QList<qint64>{0, 2048} << 1 << QList<int>{2048, 0} << 2048LL;
    // A timer that fires late or early by its slack still covers one second.
    QTest::newRow("a late tick") << QList<qint64>{0, 1450} << QList<qint64>{0, 2048} << 1 << QList<int>{2048, 0}
                                 << 2048LL;
    QTest::newRow("an early tick") << QList<qint64>{0, 600} << QList<qint64>{0, 2048} << 1 << QList<int>{2048, 0}
                                   << 2048LL;
    // 180000 ms cover 180 seconds. The 37068800 - 204800 = 36864000 bytes go in as one sample of
    // 36864000 / 180 = 204800 per second, while the tick keeps the whole 36864000.
    QTest::newRow("three minutes stopped") << QList<qint64>{0, 1000, 181000} << QList<qint64>{0, 204800, 37068800}
                                           << 180 << QList<int>{204800, 204800, 0} << 36864000LL;
    // A failed reading learns nothing; the next good one covers both seconds.
    QTest::newRow("after a failed reading") << QList<qint64>{0, 1000, -1, 3000} << QList<qint64>{0, 1000, 0, 5000} << 2
                                            << QList<int>{2000, 0, 1000, 0} << 4000LL;
    // (1000 - 90000) / 10 = -8900 per second goes into the history, while the tick's received
    // bytes are clamped to 0.
    QTest::newRow("a reset over a stall")
        << QList<qint64>{0, 10000} << QList<qint64>{90000, 1000} << 10 << QList<int>{-8900, 0} << 0LL;
}

void TestMonitorControl::ReadingsThatCoverSeconds()
{
    QFETCH(QList<qint64>, msecs);
    QFETCH(QList<qint64>, counters);
    QFETCH(int, seconds);
    QFETCH(QList<int>, history);
    QFETCH(qint64, tickRx);

    TMonControl monitor;
    FakeInterfaceTable table;
    for (qsizetype i = 0; i < msecs.size(); ++i) {
        // A failed reading is scripted where msecs is -1; its counter is not used.
        table.Script({msecs[i] < 0 ? Failed : Reading({Row(1, quint64(counters[i]), "eth0")})});
        // The second argument is the reading's time in milliseconds.
        monitor.UpdateInterfaces(table, msecs[i] < 0 ? 0 : msecs[i]);
    }
    QCOMPARE(monitor.ReadingSeconds(), seconds);
    QList<int> rx;
    for (int age = 0; age < history.size(); ++age)
        rx << monitor.Items(0).RxAt(age);
    QCOMPARE(rx, history);

    // All records are summed, which here is the single eth0 record.
    const TickDeltas tick = SelectTickDeltas(monitor, 1, QString());
    QCOMPARE(tick.Rx, tickRx);
    QCOMPARE(tick.Seconds, seconds);
    // PerSecond divides the tick's bytes by its seconds with integer division, for example
    // 36864000 / 180 = 204800.
    QCOMPARE(tick.PerSecond().Rx, tickRx / seconds);
}

QTEST_GUILESS_MAIN(TestMonitorControl)
#include "TestMonitorControl.moc"
