// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClockSync.h"
#include "ScriptedTimeServer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class TestClockSync : public QObject {
    Q_OBJECT
private slots:
    void TimelineAfterPress();
    void SecondPressRepeats();
    void CloseDuringWaitSetsNothing();
    void ClockNotSet_data();
    void ClockNotSet();
    void FailedExchangeLeavesWindowUsable_data();
    void FailedExchangeLeavesWindowUsable();
    void HeldOpenLineSetsTheClockAtOnce();
    void SilentServerFailsAfterTheReadTimeOut();
};

namespace {

constexpr quint32 AnswerSeconds = 3'978'000'000U; // 21 January 2026 16:00:00 UTC
// A fixed +1 hour offset, so the times shown do not depend on the machine's time zone.
const QTimeZone Zone(3600);
// The system time given to ClockSync at start. It lies 60 seconds before ServerTimeNow, so system
// and server times can be told apart.
const QDateTime Opened(QDate(2026, 1, 21), QTime(16, 59, 0), Zone);

// A ClockSync against a scripted server, recording what it would set the clock to.
struct Fixture {
    // By default the server sends AnswerSeconds as its four bytes and closes the line, and the
    // read time-out is 300 ms.
    explicit Fixture(QByteArray answer = ScriptedTimeServer::Seconds(AnswerSeconds), bool close = true,
                     int readTimeoutMs = 300)
        : Server(std::move(answer), close)
    {
        Sync = std::make_unique<ClockSync>(
            ClockSync::Server{QStringLiteral("127.0.0.1"), Server.serverPort(), readTimeoutMs, Zone},
            [this](const QDateTime& time, QString* reason) {
                Set << time;
                *reason = Refusal;
                return Refusal.isEmpty();
            },
            Opened);
    }

    // Each Step advances the shown times by one second: three steps after opening, SystemTimeShown
    // is Opened plus 3 seconds.
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            Sync->Step();
    }

    // Declared before Sync so that it is built first and its port is known when Sync is made.
    ScriptedTimeServer Server;
    std::unique_ptr<ClockSync> Sync;
    QList<QDateTime> Set;
    QString Refusal;
};

QDateTime ServerTimeNow()
{
    // AnswerSeconds is 16:00 UTC, which is 17:00 in Zone, so this is the time the server reports.
    return QDateTime(QDate(2026, 1, 21), QTime(17, 0, 0), Zone);
}

} // namespace

void TestClockSync::TimelineAfterPress()
{
    Fixture f;
    QVERIFY(f.Server.isListening());
    f.Sync->Press();
    QVERIFY(f.Sync->Waiting());
    QVERIFY(!f.Sync->ButtonEnabled());

    // During the three-step wait the clock counts on from Opened and no connection has been made
    // yet.
    f.Steps(3);
    QCOMPARE(f.Server.ConnectionsSoFar(), 0);
    QCOMPARE(f.Sync->SystemTimeShown, Opened.addSecs(3));

    // The fourth step starts the exchange; the wait that follows allows up to 5 seconds for the
    // answer.
    f.Steps(1);
    QTRY_VERIFY_WITH_TIMEOUT(f.Sync->InternetTimeValid, 5000);
    QCOMPARE(f.Server.Connections, 2);
    QCOMPARE(f.Set.size(), 1);
    QCOMPARE(f.Set.first().toUTC(), ServerTimeNow().toUTC());
    QCOMPARE(f.Sync->InternetTimeShown, ServerTimeNow());
    QVERIFY(!f.Sync->Waiting());
    QVERIFY(!f.Sync->ButtonEnabled());

    // The result is shown two steps after the answer, with None in between. By then both times
    // read the server's time plus 2 seconds.
    f.Steps(1);
    QCOMPARE(f.Sync->Shown(), ClockSync::Outcome::None);
    f.Steps(1);
    QCOMPARE(f.Sync->Shown(), ClockSync::Outcome::Synchronised);
    QVERIFY(f.Sync->ButtonEnabled());
    QCOMPARE(f.Sync->SystemTimeShown, ServerTimeNow().addSecs(2));
    QCOMPARE(f.Sync->InternetTimeShown, ServerTimeNow().addSecs(2));

    // Both advance together from now on, and nothing is read or set again.
    f.Steps(5);
    QCOMPARE(f.Sync->SystemTimeShown, f.Sync->InternetTimeShown);
    QCOMPARE(f.Sync->SystemTimeShown, ServerTimeNow().addSecs(7));
    QCOMPARE(f.Server.Connections, 2);
    QCOMPARE(f.Set.size(), 1);
}

void TestClockSync::SecondPressRepeats()
{
    Fixture f;
    f.Sync->Press();
    f.Steps(4);
    QTRY_VERIFY_WITH_TIMEOUT(f.Sync->InternetTimeValid, 5000);
    f.Steps(2);
    QCOMPARE(f.Sync->Shown(), ClockSync::Outcome::Synchronised);

    // Pressing again clears the last result and the server's time, and starts a new wait.
    f.Sync->Press();
    QCOMPARE(f.Sync->Shown(), ClockSync::Outcome::None);
    QVERIFY(!f.Sync->InternetTimeValid);
    QVERIFY(f.Sync->Waiting());
    // A press while the button is disabled does nothing.
    f.Steps(2);
    f.Sync->Press();
    QCOMPARE(f.Sync->SyncDelay, 3);
    // Still 2 connections: the press during the wait opened none.
    QCOMPARE(f.Server.ConnectionsSoFar(), 2);
    f.Steps(2);
    QTRY_VERIFY_WITH_TIMEOUT(f.Sync->InternetTimeValid, 5000);
    f.Steps(2);
    QCOMPARE(f.Sync->Shown(), ClockSync::Outcome::Synchronised);
    QCOMPARE(f.Server.Connections, 4);
    QCOMPARE(f.Set.size(), 2);
}

void TestClockSync::CloseDuringWaitSetsNothing()
{
    Fixture f;
    f.Sync->Press();
    f.Steps(3);
    // Destroying the ClockSync during the wait must not contact the server or call the setter
    // later.
    f.Sync.reset();
    QCOMPARE(f.Server.ConnectionsSoFar(), 0);
    QVERIFY(f.Set.isEmpty());
}

void TestClockSync::ClockNotSet_data()
{
    QTest::addColumn<quint32>("answer");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<int>("setterCalls");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QDateTime>("shown");
    QTest::newRow("no right") << AnswerSeconds << "the right to change the system time was not given." << 1
                              << "the right to change the system time was not given." << ServerTimeNow();
    QTest::newRow("network time on") << AnswerSeconds << "automatic network time synchronisation is on." << 1
                                     << "automatic network time synchronisation is on." << ServerTimeNow();
    // A zero answer is refused before the setter is called. The shown time is what zero means in
    // Zone, not a time the clock was set to.
    QTest::newRow("answer 0") << 0U << "" << 0 << "the time server answered 0, which is no time."
                              << QDateTime(QDate(1899, 12, 30), QTime(0, 0), Zone);
}

void TestClockSync::ClockNotSet()
{
    QFETCH(quint32, answer);
    QFETCH(QString, refusal);
    QFETCH(int, setterCalls);
    QFETCH(QString, reason);
    QFETCH(QDateTime, shown);
    Fixture f(ScriptedTimeServer::Seconds(answer));
    f.Refusal = refusal;
    f.Sync->Press();
    f.Steps(4);
    QTRY_VERIFY_WITH_TIMEOUT(f.Sync->InternetTimeValid, 5000);
    QCOMPARE(f.Set.size(), setterCalls);
    QCOMPARE(f.Sync->InternetTimeShown, shown);
    f.Steps(2);
    QCOMPARE(f.Sync->Shown(), ClockSync::Outcome::NotSet);
    QCOMPARE(f.Sync->NotSetReason(), reason);
    QVERIFY(f.Sync->ButtonEnabled());
    // The computer's time is left as it was, and the server's goes on beside it.
    QCOMPARE(f.Sync->SystemTimeShown, Opened.addSecs(6));
    QCOMPARE(f.Sync->InternetTimeShown, shown.addSecs(2));
}

void TestClockSync::FailedExchangeLeavesWindowUsable_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("close");
    QTest::addColumn<QString>("message");
    // The server keeps the line open and sends nothing, so only the 300 ms read time-out ends the
    // exchange.
    QTest::newRow("silence") << QByteArray() << false << "did not answer within 300 ms";
    // Two bytes and then a closed line make a short answer.
    QTest::newRow("short answer") << QByteArray("ab") << true << "after 2 of 4 bytes";
    QTest::newRow("long answer") << QByteArray("abcdef") << true << "more than 4 bytes";
}

void TestClockSync::FailedExchangeLeavesWindowUsable()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, close);
    QFETCH(QString, message);
    Fixture f(answer, close);
    QSignalSpy failed(f.Sync.get(), &ClockSync::ExchangeFailed);
    f.Sync->Press();
    f.Steps(4);
    // The first argument of the ExchangeFailed signal is the message. It is printed if the check
    // fails.
    QVERIFY(failed.wait(5000));
    QVERIFY2(failed.first().first().toString().contains(message), qPrintable(failed.first().first().toString()));
    QVERIFY(!f.Sync->Waiting());
    QVERIFY(f.Sync->ButtonEnabled());
    QVERIFY(!f.Sync->InternetTimeValid);
    QVERIFY(f.Set.isEmpty());
    // Further steps open no new connection and show no result: after a failure the user has to
    // press again.
    f.Steps(4);
    QCOMPARE(f.Server.Connections, 1);
    QCOMPARE(f.Sync->Shown(), ClockSync::Outcome::None);
}

// A server that keeps the line open after its four bytes: the clock is set as they arrive, not
// when the read time-out ends the wait, which would leave it that much slow.
void TestClockSync::HeldOpenLineSetsTheClockAtOnce()
{
    // The line stays open and the default read time-out applies, so a client that waits for the
    // close would take the full time-out.
    Fixture f(ScriptedTimeServer::Seconds(AnswerSeconds), false, TimeProtocolClient::DefaultReadTimeoutMs);
    f.Sync->Press();
    f.Steps(3);
    QElapsedTimer exchange;
    exchange.start();
    f.Steps(1);
    QTRY_VERIFY_WITH_TIMEOUT(f.Sync->InternetTimeValid, 10000);
    // The exchange must finish within half the default time-out, showing that the four bytes alone
    // ended it.
    QVERIFY2(exchange.elapsed() < TimeProtocolClient::DefaultReadTimeoutMs / 2,
             qPrintable(QString::number(exchange.elapsed())));
    QCOMPARE(f.Set.size(), 1);
    QCOMPARE(f.Set.first().toUTC(), ServerTimeNow().toUTC());
    QCOMPARE(f.Server.Connections, 2);
}

// The window's server has no read time-out of its own: a server that says nothing is given up
// on after 2500 ms.
void TestClockSync::SilentServerFailsAfterTheReadTimeOut()
{
    ScriptedTimeServer server(QByteArray(), false);
    // The designated initialisers leave the read time-out at its default, which this test expects
    // to be 2500 ms.
    ClockSync sync(
        {.Host = QStringLiteral("127.0.0.1"), .Port = server.serverPort(), .Zone = Zone},
        [](const QDateTime&, QString*) { return true; }, Opened);
    QSignalSpy failed(&sync, &ClockSync::ExchangeFailed);
    sync.Press();
    for (int i = 0; i < 4; ++i)
        sync.Step();
    QElapsedTimer waited;
    waited.start();
    QVERIFY(failed.wait(10000));
    // The lower bound shows that the client waited for the whole time-out; the upper bound leaves
    // 2 seconds of slack for a slow machine.
    QVERIFY2(waited.elapsed() >= 2500 && waited.elapsed() < 4500, qPrintable(QString::number(waited.elapsed())));
    QVERIFY2(failed.first().first().toString().contains(QStringLiteral("did not answer within 2500 ms")),
             qPrintable(failed.first().first().toString()));
}

// Runs without a GUI. The event loop started by QSignalSpy::wait and QTRY_VERIFY delivers the
// socket events to ClockSync.
QTEST_GUILESS_MAIN(TestClockSync)
#include "TestClockSync.moc"
