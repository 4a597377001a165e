// SPDX-License-Identifier: GPL-3.0-or-later
// The notifier against a private session bus with a fake org.freedesktop.Notifications, alone
// and as the quota's tick uses it across restarts; the desktop's own bus is never used.
#include "FakeEnvironment.h"
#include "FreedesktopNotifier.h"
#include "Globals.h"
#include "MeterModel.h"
#include "PrivateSessionBus.h"
#include "SilentView.h"
#include "TestFiles.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Records every Notify with its arguments; refuses with ErrorName when it is set.
class FakeNotifications : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString AppName;
        uint ReplacesId = 0;
        QString AppIcon;
        QString Summary;
        QString Body;
        QStringList Actions;
        QVariantMap Hints;
        int ExpireTimeout = 0;
    };
    QList<Call> Calls;
    QString ErrorName;

    // "summary: body" of each call.
    QStringList Texts() const
    {
        QStringList texts;
        for (const Call& call : Calls)
            texts << call.Summary + QStringLiteral(": ") + call.Body;
        return texts;
    }

public slots:
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout)
    {
        Calls << Call{appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout};
        if (!ErrorName.isEmpty())
            sendErrorReply(ErrorName, QStringLiteral("scripted refusal"));
        return uint(Calls.size());
    }
};

namespace {

const QString ClientName = QStringLiteral("notifier-client");
const QString ServiceName = QStringLiteral("notifications-side");
const QString NotificationsService = QStringLiteral("org.freedesktop.Notifications");
const QString NotificationsPath = QStringLiteral("/org/freedesktop/Notifications");
constexpr qint64 GB = 1024LL * 1024 * 1024;

// A fake environment whose notifications go over the bus, as the program's do.
class BusEnvironment : public FakeEnvironment {
public:
    explicit BusEnvironment(const QString& address)
        : BusNotifier([address] { return QDBusConnection::connectToBus(address, ClientName); })
    {
    }
    DesktopNotifier& Notifier() override { return BusNotifier; }

    FreedesktopNotifier BusNotifier;
};

// One run of the program for `ticks` seconds, from start-up to its end.
void RunProgram(FakeEnvironment& env, int ticks)
{
    SilentView view;
    MeterModel model(env, view);
    model.Open();
    model.StartupInit();
    model.StartAnimation();
    while (!model.AnimationStep()) {
    }
    for (int i = 0; i < ticks; ++i)
        model.Tick();
    model.Finish();
}

void AddSession(FakeEnvironment& env, const QDate& day, qint64 received)
{
    QVERIFY(QDir().mkpath(env.DataFolder()));
    RecordList log(env.DataFolder());
    log.LoadLog();
    log.ChangeRecord(log.CreateRecord(), [&](TAccessLog& record) {
        record.SetStartTime(ToDateTimeValue(QDateTime(day, QTime(12, 0))));
        record.SetBytesReceived(received);
    });
    log.RewriteLog();
}

} // namespace

class TestFreedesktopNotifier : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void Delivered();
    void Unanswered_data();
    void Unanswered();
    void NoBus();
    void QuotaNotificationsOncePerPeriod();

private:
    // The fake service on the bus, until cleanup.
    void Serve(FakeNotifications& service);
    // Every message the client sent before has reached the service, and its answer the client:
    // a call of the client's, answered after those before it.
    void Settle();

    PrivateSessionBus Bus;
};

void TestFreedesktopNotifier::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Bus.Start();
}

void TestFreedesktopNotifier::Serve(FakeNotifications& service)
{
    QDBusConnection bus = QDBusConnection::connectToBus(Bus.Address, ServiceName);
    QVERIFY(bus.isConnected());
    QVERIFY(bus.registerObject(NotificationsPath, &service, QDBusConnection::ExportAllSlots));
    QVERIFY(bus.registerService(NotificationsService));
}

void TestFreedesktopNotifier::Settle()
{
    const QDBusMessage answer =
        QDBusConnection::connectToBus(Bus.Address, ClientName)
            .call(QDBusMessage::createMethodCall(NotificationsService, NotificationsPath, NotificationsService,
                                                 QStringLiteral("GetCapabilities")),
                  QDBus::BlockWithGui, 5000);
    QCOMPARE(answer.type(), QDBusMessage::ReplyMessage);
    // The answers reach the notifier's watchers through the event loop.
    QCoreApplication::processEvents();
}

void TestFreedesktopNotifier::cleanup()
{
    QDBusConnection bus = QDBusConnection::connectToBus(Bus.Address, ServiceName);
    bus.unregisterService(NotificationsService);
    bus.unregisterObject(NotificationsPath);
}

void TestFreedesktopNotifier::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(ClientName);
    QDBusConnection::disconnectFromBus(ServiceName);
}

void TestFreedesktopNotifier::Delivered()
{
    FakeNotifications service;
    Serve(service);
    FreedesktopNotifier notifier([this] { return QDBusConnection::connectToBus(Bus.Address, ClientName); });
    QSignalSpy unanswered(&notifier, &DesktopNotifier::Unanswered);
    notifier.Notify(QStringLiteral("Tallybird"), QStringLiteral("50.0 GB monthly quota reached"));
    QTRY_COMPARE(service.Calls.size(), 1);

    const FakeNotifications::Call& call = service.Calls.first();
    QCOMPARE(call.AppName, ProgramName);
    QCOMPARE(call.ReplacesId, 0u);
    QCOMPARE(call.AppIcon, DesktopId);
    QCOMPARE(call.Summary, QStringLiteral("Tallybird"));
    QCOMPARE(call.Body, QStringLiteral("50.0 GB monthly quota reached"));
    QCOMPARE(call.Actions, QStringList());
    QCOMPARE(call.Hints, (QVariantMap{{QStringLiteral("desktop-entry"), DesktopId}}));
    QCOMPARE(call.ExpireTimeout, -1);
    // The answer has come back too: a notifier that took it for a failure would have said so.
    Settle();
    QCOMPARE(unanswered.size(), 0);
}

void TestFreedesktopNotifier::Unanswered_data()
{
    QTest::addColumn<bool>("served");

    QTest::newRow("no service on the bus") << false;
    QTest::newRow("the service refuses") << true;
}

void TestFreedesktopNotifier::Unanswered()
{
    QFETCH(bool, served);

    FakeNotifications service;
    service.ErrorName = QStringLiteral("org.freedesktop.Notifications.Error.Scripted");
    if (served)
        Serve(service);
    FreedesktopNotifier notifier([this] { return QDBusConnection::connectToBus(Bus.Address, ClientName); });
    QSignalSpy unanswered(&notifier, &DesktopNotifier::Unanswered);
    notifier.Notify(QStringLiteral("Tallybird"), QStringLiteral("text"));
    QVERIFY(unanswered.wait(5000));
    QCOMPARE(unanswered.first(), (QVariantList{QStringLiteral("Tallybird"), QStringLiteral("text")}));
    QCOMPARE(service.Calls.size(), served ? 1 : 0);
}

void TestFreedesktopNotifier::NoBus()
{
    FreedesktopNotifier notifier([] {
        return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("no-bus"));
    });
    QSignalSpy unanswered(&notifier, &DesktopNotifier::Unanswered);
    notifier.Notify(QStringLiteral("Tallybird"), QStringLiteral("text"));
    QCOMPARE(unanswered.size(), 1);
    QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
}

// 50 GB a month from the 15th: the 80 % one once, through two restarts, then the reached one
// once; the next period's 80 % one again.
void TestFreedesktopNotifier::QuotaNotificationsOncePerPeriod()
{
    FakeNotifications service;
    Serve(service);
    BusEnvironment env(Bus.Address);
    // Hidden to the tray, where a meter spends its day: a message not answered would show there.
    env.TrayArea.Visible = true;
    env.Clock = QDateTime(QDate(2027, 1, 6), QTime(10, 0));
    WriteSettings(env, "QuotaStartDay=15\n");
    WriteFile(env.DataFolder() + TransferQuota::FileName,
              "[Quota]\nExists=YES\nQuotaSet=50\nQuotaOn=1\nQuotaPeriod=Month\n");
    AddSession(env, QDate(2026, 12, 20), qint64(40.1 * GB));

    const QString warning = QStringLiteral("Tallybird: 80 % of your 50.0 GB monthly quota used (40.1 GB), 9 days left");
    RunProgram(env, 40);
    Settle();
    QCOMPARE(service.Texts(), QStringList{warning});
    RunProgram(env, 40);
    env.Clock = env.Clock.addDays(1);
    RunProgram(env, 40);
    Settle();
    QCOMPARE(service.Texts(), QStringList{warning});

    AddSession(env, QDate(2027, 1, 7), 10 * GB);
    RunProgram(env, 40);
    RunProgram(env, 40);
    Settle();
    const QString reached = QStringLiteral("Tallybird: 50.0 GB monthly quota reached");
    QCOMPARE(service.Texts(), (QStringList{warning, reached}));

    // From 15 January, with the quota switched on again.
    env.Clock = QDateTime(QDate(2027, 1, 20), QTime(10, 0));
    WriteFile(env.DataFolder() + TransferQuota::FileName,
              "[Quota]\nExists=YES\nQuotaSet=50\nQuotaOn=1\nQuotaPeriod=Month\n");
    AddSession(env, QDate(2027, 1, 16), 45 * GB);
    RunProgram(env, 40);
    RunProgram(env, 40);
    Settle();
    QCOMPARE(
        service.Texts(),
        (QStringList{warning, reached, "Tallybird: 80 % of your 50.0 GB monthly quota used (45.0 GB), 26 days left"}));
    // Every one was answered: none went to the tray instead.
    QCOMPARE(env.TrayArea.Balloons, QStringList());
}

QTEST_GUILESS_MAIN(TestFreedesktopNotifier)
#include "TestFreedesktopNotifier.moc"
