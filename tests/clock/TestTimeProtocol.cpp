// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptedTimeServer.h"
#include "TimeProtocol.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

class TestTimeProtocol : public QObject {
    Q_OBJECT
private slots:
    void Exchange_data();
    void Exchange();
    void RefusedPort();
    void ReadTimeOut_data();
    void ReadTimeOut();
    void ServerTimeConversion_data();
    void ServerTimeConversion();
};

namespace {

// Read time-out used by ReadFrom. The silence row of Exchange_data spells out the same 300 in its
// expected message, so the two must change together.
constexpr int ShortTimeoutMs = 300;

TimeReading ReadFrom(const QString& host, quint16 port)
{
    TimeProtocolClient client;
    QSignalSpy finished(&client, &TimeProtocolClient::Finished);
    client.Read(host, port, ShortTimeoutMs);
    // Waits up to 5000 ms, far past the 300 ms time-out, and demands exactly one Finished. A
    // missing or repeated signal yields a reading with only Error set to "no Finished".
    if (!finished.wait(5000) || finished.size() != 1)
        return {.Error = QStringLiteral("no Finished")};
    // The TimeReading is the first argument of the spy's first recorded emission.
    return finished.first().first().value<TimeReading>();
}

} // namespace

void TestTimeProtocol::Exchange_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("close");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<quint32>("seconds");
    QTest::addColumn<QString>("error");
    const QByteArray time = ScriptedTimeServer::Seconds(3'978'000'000U);
    // close tells the scripted server to shut the line after sending. With false the connection
    // stays open, so the client must finish on the byte count or on its time-out.
    QTest::newRow("four bytes, then closed") << time << true << true << 3'978'000'000U << "";
    // An answer of 0 is still a successful read at this level; ServerTime is what turns 0 into no
    // time.
    QTest::newRow("answer 0") << ScriptedTimeServer::Seconds(0) << true << true << 0U << "";
    QTest::newRow("four bytes, line held open") << time << false << true << 3'978'000'000U << "";
    QTest::newRow("silence past the time-out")
        << QByteArray() << false << false << 0U << "did not answer within 300 ms";
    QTest::newRow("closed without an answer") << QByteArray() << true << false << 0U << "without an answer";
    QTest::newRow("fewer than four bytes") << time.left(3) << true << false << 0U << "after 3 of 4 bytes";
    QTest::newRow("more than four bytes") << time + "xy" << true << false << 0U << "more than 4 bytes";
    // A 1 MiB flood on a line held open must end in the too-many-bytes error rather than in a wait
    // for the time-out.
    QTest::newRow("a flood, held open") << QByteArray(1 << 20, 'x') << false << false << 0U << "more than 4 bytes";
}

void TestTimeProtocol::Exchange()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, close);
    QFETCH(bool, ok);
    QFETCH(quint32, seconds);
    QFETCH(QString, error);
    ScriptedTimeServer server(answer, close);
    QVERIFY(server.isListening());
    const TimeReading reading = ReadFrom(QStringLiteral("127.0.0.1"), server.serverPort());
    QCOMPARE(reading.Ok, ok);
    QCOMPARE(reading.Seconds, seconds);
    // Every text contains the empty string, so for the success rows, whose expected error is
    // empty, this check passes whatever Error holds. It only bites on failures, and prints the
    // actual message when it does.
    QVERIFY2(reading.Error.contains(error), qPrintable(reading.Error));
    QVERIFY(reading.ReadMs >= 0);
    QVERIFY(reading.ReadMs < 5000);
    // One connection per read: the client makes no second attempt, whatever the outcome.
    QCOMPARE(server.Connections, 1);
}

void TestTimeProtocol::RefusedPort()
{
    // Listening on port 0 picks a free port. When closed goes out of scope nothing listens there
    // any more, so the connect is refused.
    quint16 port = 0;
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        port = closed.serverPort();
    }
    const TimeReading reading = ReadFrom(QStringLiteral("127.0.0.1"), port);
    QVERIFY(!reading.Ok);
    QVERIFY2(reading.Error.contains(QStringLiteral("could not be reached")), qPrintable(reading.Error));
}

void TestTimeProtocol::ReadTimeOut_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("atLeastMs");
    QTest::addColumn<qint64>("belowMs");
    // Four bytes on a line held open are the whole answer: taken as they come, not at the
    // time-out, since the time they tell is the time of their arrival.
    QTest::newRow("four bytes, line held open")
        << ScriptedTimeServer::Seconds(3'978'000'000U) << true << qint64(0) << qint64(1250);
    // Silence must last at least the default 2500 ms and end well before 4500 ms, which shows the
    // default applies when Read is given no time-out.
    QTest::newRow("silence") << QByteArray() << false << qint64(2500) << qint64(4500);
}

// Read with the default read time-out of 2500 ms.
void TestTimeProtocol::ReadTimeOut()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, ok);
    QFETCH(qint64, atLeastMs);
    QFETCH(qint64, belowMs);
    ScriptedTimeServer server(answer, false);
    TimeProtocolClient client;
    QSignalSpy finished(&client, &TimeProtocolClient::Finished);
    QElapsedTimer clock;
    clock.start();
    client.Read(QStringLiteral("127.0.0.1"), server.serverPort());
    QVERIFY(finished.wait(10000));
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(elapsed >= atLeastMs && elapsed < belowMs, qPrintable(QString::number(elapsed)));
    const TimeReading reading = finished.first().first().value<TimeReading>();
    QCOMPARE(reading.Ok, ok);
    if (ok) {
        QCOMPARE(reading.Seconds, 3'978'000'000U);
        // ReadMs is measured inside the client, so it cannot exceed the wall time measured around
        // the whole call.
        QVERIFY(reading.ReadMs <= elapsed);
    } else {
        QVERIFY2(reading.Error.contains(QStringLiteral("did not answer within 2500 ms")), qPrintable(reading.Error));
    }
}

void TestTimeProtocol::ServerTimeConversion_data()
{
    QTest::addColumn<quint32>("seconds");
    QTest::addColumn<qint64>("readMs");
    QTest::addColumn<QDateTime>("utc");
    const auto utc = [](int y, int mo, int d, int h, int mi, int s) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
    };
    // 2'208'988'800 seconds lands on 1970-01-01 00:00 UTC, so the count starts that many seconds
    // before the Unix epoch.
    QTest::newRow("1970") << 2'208'988'800U << qint64(0) << utc(1970, 1, 1, 0, 0, 0);
    QTest::newRow("2025") << 3'974'400'000U << qint64(0) << utc(2025, 12, 11, 0, 0, 0);
    // Half the read duration, rounded down to whole seconds, is added. 1999 ms gives 999.5 ms and
    // adds nothing, 2000 ms adds 1 s, and 4999 ms adds 2 s.
    QTest::newRow("half of 1999 ms is no whole second") << 3'974'400'000U << qint64(1999) << utc(2025, 12, 11, 0, 0, 0);
    QTest::newRow("half of 2000 ms") << 3'974'400'000U << qint64(2000) << utc(2025, 12, 11, 0, 0, 1);
    QTest::newRow("half of 4999 ms") << 3'974'400'000U << qint64(4999) << utc(2025, 12, 11, 0, 0, 2);
    // 0xFFFF'FFFF, the largest count, is 06:28:15 on 7 February 2036. A count of 1 is taken two
    // seconds later, in the next era, so small counts wrap forward instead of going back to the
    // start of the first era.
    QTest::newRow("last second of the era") << 0xFFFF'FFFFU << qint64(0) << utc(2036, 2, 7, 6, 28, 15);
    QTest::newRow("next era's first seconds") << 1U << qint64(0) << utc(2036, 2, 7, 6, 28, 17);
    QTest::newRow("next era, 2040") << 126'230'400U << qint64(0) << utc(2040, 2, 7, 6, 28, 16);
    // A count of 0, which would be the first second of the next era, yields an invalid QDateTime
    // instead.
    QTest::newRow("answer 0 is no time") << 0U << qint64(0) << QDateTime();
}

void TestTimeProtocol::ServerTimeConversion()
{
    QFETCH(quint32, seconds);
    QFETCH(qint64, readMs);
    QFETCH(QDateTime, utc);
    // Two hours east of UTC, fixed, so the result does not hang on the machine's zone.
    const QTimeZone zone(2 * 3600);
    const QDateTime time = ServerTime(seconds, readMs, zone);
    QCOMPARE(time.isValid(), utc.isValid());
    if (!utc.isValid())
        return;
    QCOMPARE(time.toUTC(), utc);
    // The result keeps the zone it was asked for. Its wall-clock time is the UTC time shifted by
    // that zone's two hours.
    QCOMPARE(time.timeZone(), zone);
    QCOMPARE(time.time(), utc.time().addSecs(2 * 3600));
}

QTEST_GUILESS_MAIN(TestTimeProtocol)
#include "TestTimeProtocol.moc"
