// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogFile.h"
#include "MonitorControl.h"
#include "RateStatistics.h"
#include "SessionRecorder.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

constexpr int Loaded = 5;

// What the list holds, as the file should hold it: every record at its own place.
QByteArray ListBytes(const RecordList& records)
{
    QByteArray bytes;
    for (int i = 0; i < records.RecordCount(); ++i)
        bytes.append(records.RecordAt(i)->Data().data(), TAccessLog::Size);
    return bytes;
}

// Both clocks at a wall time, on a machine whose wall clock never stepped.
ClockReading At(const QDateTime& wall)
{
    return {wall, wall.toMSecsSinceEpoch()};
}

enum class Step { NewDay, DeleteEarlier, DeleteSession, Clear };

} // namespace

Q_DECLARE_METATYPE(Step)

class TestSessionRecorder : public QObject {
    Q_OBJECT

private slots:
    void SessionStaysTheNewestRecord_data();
    void SessionStaysTheNewestRecord();
    void AddressesWholeOrLeftOut_data();
    void AddressesWholeOrLeftOut();
};

void TestSessionRecorder::SessionStaysTheNewestRecord_data()
{
    QTest::addColumn<Step>("step");
    QTest::addColumn<int>("records"); // after the step

    // The load leaves room for one session only, so the next day's record moves the list.
    QTest::newRow("a new day grows the list") << Step::NewDay << Loaded + 2;
    QTest::newRow("an earlier record deleted") << Step::DeleteEarlier << Loaded;
    QTest::newRow("the session deleted") << Step::DeleteSession << Loaded + 1;
    QTest::newRow("the log cleared") << Step::Clear << 1;
}

void TestSessionRecorder::SessionStaysTheNewestRecord()
{
    QFETCH(Step, step);
    QFETCH(int, records);

    QTemporaryDir folder;
    RecordList log(folder.path() + u'/');
    QByteArray file(Loaded * TAccessLog::Size, '\0');
    for (int i = 0; i < Loaded; ++i)
        qToLittleEndian<qint32>(i, file.data() + i * TAccessLog::Size);
    WriteFile(log.FilePath(), file);
    log.LoadLog();

    RateStatistics totals;
    TickDeltas tick;
    SessionRecorder recorder(log, totals, tick);
    QDateTime now(QDate(2026, 12, 31), QTime(23, 59, 50));
    recorder.StartSession(At(now));
    totals.SessionRx = 111;
    recorder.Tick(At(now = now.addSecs(1)), QStringLiteral("10.0.0.2"), QStringLiteral("203.0.113.9"), false);

    switch (step) {
    case Step::NewDay:
        recorder.Tick(At(now = now.addSecs(10)), QStringLiteral("10.0.0.2"), QStringLiteral("203.0.113.9"), false);
        QCOMPARE(log.RecordAt(Loaded)->BytesReceived(), 111); // the day that ended keeps its totals
        break;
    case Step::DeleteEarlier:
        recorder.DeleteRecord(0, At(now));
        break;
    case Step::DeleteSession:
        recorder.DeleteRecord(log.RecordCount() - 1, At(now));
        break;
    case Step::Clear:
        recorder.Clear(At(now));
        break;
    }

    // Whatever moved, the next tick's totals go to the session's record at its place in the file.
    totals.SessionRx = 777;
    totals.SessionTx = 55;
    const SessionTick written =
        recorder.Tick(At(now.addSecs(1)), QStringLiteral("10.0.0.3"), QStringLiteral("203.0.113.9"), true);
    QVERIFY(written.LogWritten);
    QCOMPARE(log.RecordCount(), records);
    QCOMPARE(log.Newest()->BytesReceived(), 777);
    QCOMPARE(log.Newest()->BytesSent(), 55);
    QCOMPARE(log.Newest()->LocalIP(), QStringLiteral("10.0.0.3"));
    for (int i = 0; i < log.RecordCount() - 1; ++i)
        QVERIFY(log.RecordAt(i)->BytesReceived() != 777);
    QCOMPARE(ReadFile(log.FilePath()), ListBytes(log));
}

void TestSessionRecorder::AddressesWholeOrLeftOut_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("recorded");

    QTest::newRow("IPv4") << "10.0.0.2" << "10.0.0.2";
    QTest::newRow("the longest IPv4") << "255.255.255.255" << "255.255.255.255";
    QTest::newRow("IPv6 of 15 characters") << "2001:db8:85a3::" << "2001:db8:85a3::";
    // Its first 15 characters would be 2001:db8:85a3::, another address.
    QTest::newRow("IPv6 of 16 characters") << "2001:db8:85a3::8" << "";
    QTest::newRow("IPv6 written out") << "2001:db8:85a3:1234:5678:8a2e:370:7334" << "";
    QTest::newRow("not known yet") << "" << "";
}

// An address is in the record whole or not at all, also where a shorter one stood before.
void TestSessionRecorder::AddressesWholeOrLeftOut()
{
    QFETCH(QString, address);
    QFETCH(QString, recorded);

    QTemporaryDir folder;
    RecordList log(folder.path() + u'/');
    RateStatistics totals;
    TickDeltas tick;
    SessionRecorder recorder(log, totals, tick);
    QDateTime now(QDate(2026, 12, 14), QTime(10, 0));
    recorder.StartSession(At(now));
    recorder.Tick(At(now = now.addSecs(1)), QStringLiteral("192.168.100.200"), QStringLiteral("198.51.100.20"), true);
    QVERIFY(recorder.Tick(At(now.addSecs(1)), address, address, true).LogWritten);

    RecordList reloaded(folder.path() + u'/');
    reloaded.LoadLog();
    for (const RecordList* records : {&log, &reloaded}) {
        QCOMPARE(records->Newest()->LocalIP(), recorded);
        QCOMPARE(records->Newest()->RemoteIP(), recorded);
    }
}

QTEST_GUILESS_MAIN(TestSessionRecorder)
#include "TestSessionRecorder.moc"
