// SPDX-License-Identifier: GPL-3.0-or-later
// The quota's two notifications as the tick sends them: the 80 % one once per period, kept in the
// settings file across restarts, the reached one where the check switches the quota off, and the
// tray's balloon where no notification service answers.
#include "FakeEnvironment.h"
#include "Globals.h"
#include "IniFile.h"
#include "MeterModel.h"
#include "SilentView.h"
#include "TestFiles.h"

#include <QTest>

#include <memory>

namespace {

constexpr qint64 GB = 1024LL * 1024 * 1024;
const QString Warning = QStringLiteral("Tallybird: 80 % of your 50.0 GB monthly quota used (41.0 GB), 3 days left");
const QString Reached = QStringLiteral("Tallybird: 50.0 GB monthly quota reached");

// Counts the panel's "reached" showings.
class QuietView : public SilentView {
public:
    void ShowQuotaReached() override { ++ReachedShown; }

    int ReachedShown = 0;
};

// A run of the program: started as the main window starts it, ticked, then ended.
struct Run {
    Run(FakeEnvironment& env) : Model(std::make_unique<MeterModel>(env, View))
    {
        Model->Open();
        Model->StartupInit();
        Model->StartAnimation();
        while (!Model->AnimationStep()) {
        }
    }
    ~Run() { Model->Finish(); }

    void Ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            Model->Tick();
    }

    QuietView View;
    std::unique_ptr<MeterModel> Model;
};

// A session of an earlier run, added to the log in the data folder while no run holds it.
void AddSession(FakeEnvironment& env, const QDateTime& start, qint64 received)
{
    QVERIFY(QDir().mkpath(env.DataFolder()));
    RecordList log(env.DataFolder());
    log.LoadLog();
    log.ChangeRecord(log.CreateRecord(), [&](TAccessLog& record) {
        record.SetStartTime(ToDateTimeValue(start));
        record.SetEndTime(ToDateTimeValue(start.addSecs(3600)));
        record.SetBytesReceived(received);
    });
    log.RewriteLog();
}

// 50 GB a month from the 15th, counting every adapter: on 12 December the period runs from
// 15 November to 14 December.
void SetUp(FakeEnvironment& env, const QByteArray& settings = {})
{
    WriteSettings(env, "MonitorAll=1\nQuotaStartDay=15\n" + settings);
    WriteFile(env.DataFolder() + TransferQuota::FileName,
              "[Quota]\nExists=YES\nQuotaSet=50\nQuotaOn=1\nQuotaPeriod=Month\n");
}

QString SavedSetting(const FakeEnvironment& env, const QString& key)
{
    IniFile ini;
    ini.Load(env.SettingsPath());
    return ini.Value(QStringLiteral("Program"), key);
}

InterfaceRow Received(qint64 bytes)
{
    return InterfaceRow{2, quint64(bytes), 0, QStringLiteral("eth0")};
}

} // namespace

class TestQuotaNotifications : public QObject {
    Q_OBJECT

private slots:
    void init();
    void WarningOncePerPeriod();
    void ReachedOnce();
    void SwitchedOff();
    void WithoutService_data();
    void WithoutService();
};

void TestQuotaNotifications::init()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestQuotaNotifications::WarningOncePerPeriod()
{
    FakeEnvironment env;
    SetUp(env);
    AddSession(env, QDateTime(QDate(2026, 11, 14), QTime(12, 0)), 20 * GB); // the period before
    AddSession(env, QDateTime(QDate(2026, 12, 1), QTime(12, 0)), 30 * GB);
    // This run receives 11 GB more: the first reading only sets the counters.
    env.Table.Script({Reading({Received(0)}), Reading({Received(11 * GB)})});
    {
        Run run(env);
        run.Ticks(15);
        QCOMPARE(env.Notifications.Messages, QStringList());
        run.Ticks(1);
        QCOMPARE(env.Notifications.Messages, QStringList{Warning});
        // Kept at once, not only when the program ends.
        QCOMPARE(SavedSetting(env, QStringLiteral("QuotaNotified")), QStringLiteral("2026-11-15"));
        run.Ticks(64);
        QCOMPARE(env.Notifications.Messages, QStringList{Warning});
    }
    // A restart in the same period: not again.
    env.Clock = env.Clock.addDays(1);
    {
        Run run(env);
        run.Ticks(64);
    }
    QCOMPARE(env.Notifications.Messages, QStringList{Warning});

    // The next period, from 15 December.
    env.Notifications.Messages.clear();
    env.Clock = QDateTime(QDate(2026, 12, 16), QTime(9, 0));
    AddSession(env, QDateTime(QDate(2026, 12, 15), QTime(23, 0)), 45 * GB);
    {
        Run run(env);
        run.Ticks(64);
    }
    QCOMPARE(env.Notifications.Messages,
             QStringList{"Tallybird: 80 % of your 50.0 GB monthly quota used (45.0 GB), 30 days left"});
    QCOMPARE(SavedSetting(env, QStringLiteral("QuotaNotified")), QStringLiteral("2026-12-15"));
    QCOMPARE(env.TrayArea.Balloons, QStringList());
}

void TestQuotaNotifications::ReachedOnce()
{
    FakeEnvironment env;
    SetUp(env);
    // Past 80 % and the allowance at once: only the reached one is sent.
    AddSession(env, QDateTime(QDate(2026, 12, 1), QTime(12, 0)), 50 * GB);
    {
        Run run(env);
        run.Ticks(16);
        QCOMPARE(env.Notifications.Messages, QStringList{Reached});
        QCOMPARE(run.View.ReachedShown, 1);
        QVERIFY(!run.Model->Quota().QuotaOn);
        run.Ticks(64);
    }
    {
        Run run(env);
        run.Ticks(64);
    }
    QCOMPARE(env.Notifications.Messages, QStringList{Reached});
    QCOMPARE(SavedSetting(env, QStringLiteral("QuotaNotified")), QString());
}

void TestQuotaNotifications::SwitchedOff()
{
    FakeEnvironment env;
    SetUp(env, "QuotaNotify=0\n");
    AddSession(env, QDateTime(QDate(2026, 12, 1), QTime(12, 0)), 41 * GB);
    {
        Run run(env);
        run.Ticks(16);
        run.Model->Quota().QuotaAmount = 41;
        run.Ticks(16);
        // The panel still tells it.
        QCOMPARE(run.View.ReachedShown, 1);
    }
    QCOMPARE(env.Notifications.Messages, QStringList());
    QCOMPARE(SavedSetting(env, QStringLiteral("QuotaNotified")), QString());
}

void TestQuotaNotifications::WithoutService_data()
{
    QTest::addColumn<bool>("trayAvailable");
    QTest::addColumn<bool>("hiddenToTray");
    QTest::addColumn<bool>("balloon");

    QTest::newRow("window hidden to the tray") << true << true << true;
    // The icon shows only while the window is hidden: no balloon without it.
    QTest::newRow("window shown") << true << false << false;
    QTest::newRow("no notification area") << false << false << false;
}

void TestQuotaNotifications::WithoutService()
{
    QFETCH(bool, trayAvailable);
    QFETCH(bool, hiddenToTray);
    QFETCH(bool, balloon);

    FakeEnvironment env;
    env.Notifications.ServiceRuns = false;
    env.TrayArea.Available = trayAvailable;
    env.TrayArea.Visible = hiddenToTray;
    SetUp(env);
    AddSession(env, QDateTime(QDate(2026, 12, 1), QTime(12, 0)), 41 * GB);
    Run run(env);
    run.Ticks(16);
    run.Model->Quota().QuotaAmount = 41;
    run.Ticks(16);
    QCOMPARE(env.Notifications.Messages, (QStringList{Warning, "Tallybird: 41.0 GB monthly quota reached"}));
    QCOMPARE(env.TrayArea.Balloons, balloon ? env.Notifications.Messages : QStringList());
    // Told once, as if it had been shown.
    QCOMPARE(SavedSetting(env, QStringLiteral("QuotaNotified")), QStringLiteral("2026-11-15"));
}

QTEST_MAIN(TestQuotaNotifications)
#include "TestQuotaNotifications.moc"
