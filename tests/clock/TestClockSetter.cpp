// SPDX-License-Identifier: GPL-3.0-or-later
// The timedated setter against a private session bus with a fake org.freedesktop.timedate1;
// the machine's clock is never touched.
#include "ClockSetter.h"
#include "PrivateSessionBus.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QTest>
#include <QTimeZone>

// Answers SetTime as scripted and records its arguments.
class FakeTimedate : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.timedate1")
public:
    // A non-empty name makes SetTime answer with that D-Bus error; an empty name lets the call
    // succeed.
    QString ErrorName;
    // One entry per call, holding the call's three arguments in order.
    QList<QVariantList> Calls;
    // For each call, whether the caller allowed interactive authorisation, that is whether polkit
    // may ask the user.
    QList<bool> Interactive;

public slots:
    // Exported through ExportAllSlots. message() comes from QDBusContext and is valid only while a
    // call delivered over D-Bus is being handled.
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
    // The private bus is started once in initTestCase and shared by every test in this class.
    PrivateSessionBus Bus;
};

namespace {

// Named connections: connectToBus returns the existing connection for a name already in use, and
// cleanupTestCase drops both connections by these names.
const QString ClientName = QStringLiteral("clock-client");
const QString ServiceName = QStringLiteral("service-side");

} // namespace

void TestClockSetter::initTestCase()
{
    Bus.Start();
}

void TestClockSetter::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(ClientName);
    QDBusConnection::disconnectFromBus(ServiceName);
}

void TestClockSetter::Answers_data()
{
    QTest::addColumn<QString>("errorName");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("reason");
    // An empty error name means the call succeeds. Outcomes are stored as int so the data table
    // needs no meta-type for ClockSetOutcome.
    QTest::newRow("set") << "" << int(ClockSetOutcome::Set) << "";
    QTest::newRow("access denied") << "org.freedesktop.DBus.Error.AccessDenied" << int(ClockSetOutcome::Refused)
                                   << "the right to change the system time was not given.";
    QTest::newRow("polkit refused") << "org.freedesktop.PolicyKit1.Error.NotAuthorized" << int(ClockSetOutcome::Refused)
                                    << "the right to change the system time was not given.";
    QTest::newRow("network time on") << "org.freedesktop.timedate1.AutomaticTimeSyncEnabled"
                                     << int(ClockSetOutcome::Refused)
                                     << "automatic network time synchronisation is on, and keeps the clock set.";
    // An error name the setter does not know gets the service's own message appended to the
    // reason.
    QTest::newRow("other refusal") << "org.freedesktop.timedate1.Other" << int(ClockSetOutcome::Refused)
                                   << "the time service refused: scripted refusal";
}

void TestClockSetter::Answers()
{
    QFETCH(QString, errorName);
    QFETCH(int, outcome);
    QFETCH(QString, reason);
    QDBusConnection service = QDBusConnection::connectToBus(Bus.Address, ServiceName);
    QVERIFY(service.isConnected());
    FakeTimedate timedate;
    timedate.ErrorName = errorName;
    QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/timedate1"), &timedate,
                                   QDBusConnection::ExportAllSlots));
    QVERIFY(service.registerService(QStringLiteral("org.freedesktop.timedate1")));

    // A +1 hour offset and 250 ms make the conversion visible: the setter must send UTC
    // microseconds, so the 250 ms part arrives as 250000 microseconds.
    const QDateTime time(QDate(2026, 1, 21), QTime(16, 0, 0, 250), QTimeZone(3600));
    const ClockSetOutcome result = SetClockThroughTimedated(QDBusConnection::connectToBus(Bus.Address, ClientName), time);
    // The name and object are released so the next row can register them again, and so
    // ServiceAbsent finds no owner of the name.
    service.unregisterService(QStringLiteral("org.freedesktop.timedate1"));
    service.unregisterObject(QStringLiteral("/org/freedesktop/timedate1"));

    QCOMPARE(int(result.Outcome), outcome);
    QCOMPARE(result.Reason, reason);
    QCOMPARE(timedate.Calls.size(), 1);
    // Expected arguments: UTC microseconds, a non-relative time, and interactive set to true.
    const QVariantList expected{qlonglong(time.toMSecsSinceEpoch()) * 1000, false, true};
    QCOMPARE(timedate.Calls.first(), expected);
    QCOMPARE(timedate.Interactive, QList<bool>{true});
}

// Nothing owns org.freedesktop.timedate1 on the private bus here, because Answers unregisters it
// after every row.
void TestClockSetter::ServiceAbsent()
{
    const ClockSetOutcome result =
        SetClockThroughTimedated(QDBusConnection::connectToBus(Bus.Address, ClientName), QDateTime::currentDateTimeUtc());
    QCOMPARE(int(result.Outcome), int(ClockSetOutcome::ServiceAbsent));
}

QTEST_GUILESS_MAIN(TestClockSetter)
#include "TestClockSetter.moc"
