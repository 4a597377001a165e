// SPDX-License-Identifier: GPL-3.0-or-later
// The timedated setter against a private session bus with a fake org.freedesktop.timedate1;
// the machine's clock is never touched.
#include "ClockSetter.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimeZone>

// Answers SetTime as scripted and records its arguments.
class FakeTimedate : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.timedate1")
public:
    QString ErrorName;
    QList<QVariantList> Calls;
    QList<bool> Interactive;

public slots:
    void SetTime(qlonglong usecUtc, bool relative, bool interactive)
    {
        Calls << QVariantList{usecUtc, relative, interactive};
        Interactive << message().isInteractiveAuthorizationAllowed();
        if (!ErrorName.isEmpty())
            sendErrorReply(ErrorName, QStringLiteral("scripted refusal"));
    }
};

class TestClockSetter : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void Answers_data();
    void Answers();
    void ServiceAbsent();

private:
    QProcess Daemon;
    QString Address;
};

namespace {

const QString ClientName = QStringLiteral("clock-client");
const QString ServiceName = QStringLiteral("service-side");

} // namespace

void TestClockSetter::initTestCase()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        QSKIP("dbus-daemon is not installed");
    Daemon.start(daemon,
                 {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QVERIFY(Daemon.waitForStarted(5000));
    while (!Daemon.canReadLine())
        QVERIFY2(Daemon.waitForReadyRead(5000), "dbus-daemon printed no address");
    Address = QString::fromUtf8(Daemon.readLine()).trimmed();
    QVERIFY(!Address.isEmpty());
}

void TestClockSetter::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(ClientName);
    QDBusConnection::disconnectFromBus(ServiceName);
    if (Daemon.state() != QProcess::NotRunning) {
        Daemon.terminate();
        Daemon.waitForFinished(5000);
    }
}

void TestClockSetter::Answers_data()
{
    QTest::addColumn<QString>("errorName");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("reason");
    QTest::newRow("set") << "" << int(ClockSetOutcome::Set) << "";
    QTest::newRow("access denied") << "org.freedesktop.DBus.Error.AccessDenied" << int(ClockSetOutcome::Refused)
                                   << "the right to change the system time was not given.";
    QTest::newRow("polkit refused") << "org.freedesktop.PolicyKit1.Error.NotAuthorized" << int(ClockSetOutcome::Refused)
                                    << "the right to change the system time was not given.";
    QTest::newRow("network time on") << "org.freedesktop.timedate1.AutomaticTimeSyncEnabled"
                                     << int(ClockSetOutcome::Refused)
                                     << "automatic network time synchronisation is on, and keeps the clock set.";
    QTest::newRow("other refusal") << "org.freedesktop.timedate1.Other" << int(ClockSetOutcome::Refused)
                                   << "the time service refused: scripted refusal";
}

void TestClockSetter::Answers()
{
    QFETCH(QString, errorName);
    QFETCH(int, outcome);
    QFETCH(QString, reason);
    QDBusConnection service = QDBusConnection::connectToBus(Address, ServiceName);
    QVERIFY(service.isConnected());
    FakeTimedate timedate;
    timedate.ErrorName = errorName;
    QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/timedate1"), &timedate,
                                   QDBusConnection::ExportAllSlots));
    QVERIFY(service.registerService(QStringLiteral("org.freedesktop.timedate1")));

    const QDateTime time(QDate(2026, 1, 21), QTime(16, 0, 0, 250), QTimeZone(3600));
    const ClockSetOutcome result = SetClockThroughTimedated(QDBusConnection::connectToBus(Address, ClientName), time);
    service.unregisterService(QStringLiteral("org.freedesktop.timedate1"));
    service.unregisterObject(QStringLiteral("/org/freedesktop/timedate1"));

    QCOMPARE(int(result.Outcome), outcome);
    QCOMPARE(result.Reason, reason);
    QCOMPARE(timedate.Calls.size(), 1);
    const QVariantList expected{qlonglong(time.toMSecsSinceEpoch()) * 1000, false, true};
    QCOMPARE(timedate.Calls.first(), expected);
    QCOMPARE(timedate.Interactive, QList<bool>{true});
}

void TestClockSetter::ServiceAbsent()
{
    const ClockSetOutcome result =
        SetClockThroughTimedated(QDBusConnection::connectToBus(Address, ClientName), QDateTime::currentDateTimeUtc());
    QCOMPARE(int(result.Outcome), int(ClockSetOutcome::ServiceAbsent));
}

QTEST_GUILESS_MAIN(TestClockSetter)
#include "TestClockSetter.moc"
