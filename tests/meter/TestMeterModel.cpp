// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeEnvironment.h"
#include "MeterModel.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Records what the tick asks to be shown, in order.
class RecordingView : public MeterView {
public:
    // Each Show adds a fixed label, and tests compare these lists exactly, so any change of
    // wording here must be matched in every expected list.
    void ShowCounterTotal() override { Calls << QStringLiteral("CounterTotal"); }
    void ShowGraph() override { Calls << QStringLiteral("Graph"); }
    void ShowRates() override { Calls << QStringLiteral("Rates"); }
    void ShowTrayImage(int index) override { Calls << QStringLiteral("TrayImage %1").arg(index); }
    void ShowQuota() override { Calls << QStringLiteral("Quota"); }
    void ShowQuotaReached() override { Calls << QStringLiteral("QuotaReached"); }
    // The time is formatted to the second, so expected entries such as "Time 10:00:05" depend on
    // the fake clock.
    void ShowTime(const QTime& time) override { Calls << QStringLiteral("Time ") + time.toString(u"HH:mm:ss"); }
    void ShowDuration(double) override { Calls << QStringLiteral("Duration"); }
    // ShowAddresses records nothing, so address refreshes never appear in any expected list of
    // calls.
    void ShowAddresses() override {}
    // The offer is recorded as its enum's integer value, and expected entries are built the same
    // way in UpdateOfferTold_data.
    void ShowUpdateOffer(UpdateOffer offer) override { Calls << QStringLiteral("UpdateOffer %1").arg(int(offer)); }

    QStringList Calls;
};

// Builds one interface row, always named eth0, with the given index and in and out counters.
InterfaceRow Row(uint32_t index, uint64_t in, uint64_t out)
{
    return InterfaceRow{index, in, out, QStringLiteral("eth0")};
}

// A model past its start-up, as the main window builds it, with the view's record emptied.
std::unique_ptr<MeterModel> Started(FakeEnvironment& env, RecordingView& view)
{
    // Open, StartupInit and StartAnimation must come in this order, and AnimationStep is stepped
    // until it returns true. AnimationGatesTheTick shows that the table is not read during this
    // time.
    auto model = std::make_unique<MeterModel>(env, view);
    model->Open();
    model->StartupInit();
    model->StartAnimation();
    while (!model->AnimationStep()) {
    }
    // Clearing the record here makes the first Tick's calls stand alone.
    view.Calls.clear();
    return model;
}

// The view's calls of each of `count` ticks.
QList<QStringList> Ticks(MeterModel& model, RecordingView& view, int count)
{
    // Each entry holds only its own tick's calls, because the record is cleared before every Tick.
    QList<QStringList> ticks;
    for (int i = 0; i < count; ++i) {
        view.Calls.clear();
        model.Tick();
        ticks << view.Calls;
    }
    return ticks;
}

// The messages waiting in the ticker, in order; the queue is empty afterwards.
QStringList TakeTickerMessages(Ticker& ticker)
{
    QStringList messages;
    // The loop ends only once TickerSlot has brought QueueLength to zero. Message is read after
    // each call, so each queued text is collected in order.
    while (ticker.QueueLength() > 0) {
        ticker.TickerSlot();
        messages << ticker.Message();
    }
    return messages;
}

// A channel worker that records the probes and requests it is given and answers nothing.
class SilentWorker : public CommandPoster {
public:
    // Requests and probes are only stored for the tests to read. Nothing is ever answered, so a
    // test that needs an answer gives it itself through ProbeAnswered.
    void SetRequest(const QByteArray& request) override { Requests << request; }
    void Probe(const QUrl& url) override { Probes << url; }
    void Stop() override {}

    QList<QByteArray> Requests;
    QList<QUrl> Probes;
};

// This reply carries the address 203.0.113.7. It is used both for the ticker messages and for the
// geo lookup page.
const QByteArray AddressReply = "<comm-xml><CMD>12001</CMD><RES>0</RES><IP>203.0.113.7</IP></comm-xml>";

// Samples one pixel in each of 21 segments at x = 6k + 2 and y = 5, so k = 0 reads x 2 and k = 20
// reads x 122. Any pixel that differs from the unlit colour counts as lit.
int LitSegments(const QImage& bar)
{
    int lit = 0;
    for (int k = 0; k < 21; ++k) {
        if (bar.pixelColor(6 * k + 2, 5) != QColor(0x47, 0x47, 0x47))
            ++lit;
    }
    return lit;
}

} // namespace

class TestMeterModel : public QObject {
    Q_OBJECT

private slots:
    void AnimationGatesTheTick();
    void TickShowsInOrder_data();
    void TickShowsInOrder();
    void DutiesFallDueOnTheirTicks();
    void FastLineOnSmallFixedScaleLightsAllSegments();
    void FailingStepEndsOnlyThatTick();
    void UpdateCheckOnlyWhenOnline_data();
    void UpdateCheckOnlyWhenOnline();
    void UpdateCheckFollowsTheChosenFrequency_data();
    void UpdateCheckFollowsTheChosenFrequency();
    void SessionLogLoadedAtStartUp_data();
    void SessionLogLoadedAtStartUp();
    void AdapterNamesFollowTheTable();
    void DamagedIPHistoryTold_data();
    void DamagedIPHistoryTold();
    void OnlineProbeAnswer_data();
    void OnlineProbeAnswer();
    void PublicAddressToldOnEveryReply();
    void UpdateOfferTold_data();
    void UpdateOfferTold();
    void GeoLookupPageNeedsAnAddress_data();
    void GeoLookupPageNeedsAnAddress();
};

void TestMeterModel::AnimationGatesTheTick()
{
    FakeEnvironment env;
    RecordingView view;
    MeterModel model(env, view);
    model.Open();
    model.StartupInit();
    model.StartAnimation();
    // Each of the first 19 steps returns false and lights one more segment, so step 1 shows 2 lit
    // segments and step 19 shows 20.
    for (int step = 1; step < 20; ++step) {
        QVERIFY(!model.AnimationStep());
        QVERIFY(model.AnimationRunning());
        QCOMPARE(LitSegments(model.RxLimitImage()), step + 1);
    }
    // The 20th step ends the animation with all 21 segments lit. A ReadCount of zero shows that
    // neither start-up nor the animation read the table.
    QVERIFY(model.AnimationStep());
    QVERIFY(!model.AnimationRunning());
    QCOMPARE(LitSegments(model.TxLimitImage()), 21);
    QCOMPARE(env.Table.ReadCount, 0);
}

void TestMeterModel::TickShowsInOrder_data()
{
    QTest::addColumn<QByteArray>("quota");
    QTest::addColumn<bool>("counting");
    QTest::addColumn<int>("tick");
    QTest::addColumn<QStringList>("calls");

    // The quota is present but off, so a tick shows Quota at its quota slot but never
    // QuotaReached.
    const QByteArray off = "[Quota]\nExists=YES\nQuotaSet=5\nQuotaOn=0\n";
    // On tick 1 no duty of the schedule falls due, so only the calls made on every tick appear, in
    // the view's fixed order.
    QTest::newRow("first tick") << off << false << 1 << QStringList{"Graph", "Rates", "Time 10:00:00", "Duration"};
    QTest::newRow("counter running") << off << true << 1
                                     << QStringList{"CounterTotal", "Graph", "Rates", "Time 10:00:00", "Duration"};
    QTest::newRow("tray image at the second")
        << off << false << 2 << QStringList{"Graph", "Rates", "TrayImage 1", "Time 10:00:00", "Duration"};
    QTest::newRow("quota at the sixteenth")
        << off << false << 16 << QStringList{"Graph", "Rates", "Quota", "Time 10:00:00", "Duration"};
    // A zero quota that is switched on is reached at the first quota refresh. Quota is then shown
    // a second time, after QuotaReached.
    QTest::newRow("quota reached") << QByteArray("[Quota]\nExists=YES\nQuotaSet=0\nQuotaOn=1\n") << false << 16
                                   << QStringList{"Graph", "Rates",         "Quota",   "QuotaReached",
                                                  "Quota", "Time 10:00:00", "Duration"};
}

void TestMeterModel::TickShowsInOrder()
{
    QFETCH(QByteArray, quota);
    QFETCH(bool, counting);
    QFETCH(int, tick);
    QFETCH(QStringList, calls);

    FakeEnvironment env;
    // The quota file is written before Started, so the model's Open finds it.
    WriteFile(env.DataFolder() + TransferQuota::FileName, quota);
    RecordingView view;
    auto model = Started(env, view);
    // A running counter adds CounterTotal at the front of every tick's calls.
    if (counting)
        model->ToggleCounter();
    // Only the last of the `tick` ticks is compared; the earlier ones just carry the schedule
    // forward.
    QCOMPARE(Ticks(*model, view, tick).last(), calls);
}

void TestMeterModel::DutiesFallDueOnTheirTicks()
{
    FakeEnvironment env;
    RecordingView view;
    auto model = Started(env, view);
    const QString quotaFile = env.DataFolder() + TransferQuota::FileName;
    QList<int> trayImages;
    QList<int> quotaRefreshes;
    QList<int> quotaFileWritten;
    for (int tick = 1; tick <= 610; ++tick) {
        view.Calls.clear();
        // Deleting the file before each tick means that finding it afterwards shows it was written
        // on that very tick.
        QFile::remove(quotaFile);
        model->Tick();
        if (view.Calls.contains(QStringLiteral("TrayImage 1")))
            trayImages << tick;
        if (view.Calls.contains(QStringLiteral("Quota")))
            quotaRefreshes << tick;
        if (QFile::exists(quotaFile))
            quotaFileWritten << tick;
        // Tick 6 is the first ticker slot, where the ticker's first message is the quota-off
        // notice.
        if (tick == 6)
            QCOMPARE(model->StatusTicker().Message(), QStringLiteral("Transfer Quota is Off"));
    }
    // These lists match the tray image, quota slot and periodic write rows of the tick schedule
    // test, so the model follows that schedule.
    QCOMPARE(trayImages.first(9), QList<int>({2, 4, 6, 9, 11, 15, 17, 21, 23}));
    QCOMPARE(quotaRefreshes.first(3), QList<int>({16, 32, 48}));
    QCOMPARE(quotaFileWritten, QList<int>({300, 601}));
}

void TestMeterModel::FastLineOnSmallFixedScaleLightsAllSegments()
{
    FakeEnvironment env;
    // A fixed scale with a 4200-byte upper limit and a user colour for high rx. The test later
    // reads that colour at the first segment.
    WriteSettings(env, "MonitorAll=1\nAutoScale=0\nBandBytesUserSet=4200\niColorRxHigh=255\n");
    // Between the two readings rx grows by 50000 while tx does not change. That is far beyond
    // 4200, so every rx segment lights while tx shows only one.
    env.Table.Script({Reading({Row(2, 1000, 1000)}), Reading({Row(2, 51000, 1000)})});
    RecordingView view;
    auto model = Started(env, view);
    const QList<QStringList> ticks = Ticks(*model, view, 2);
    QCOMPARE(model->Graph().UpperLimitRx, 4200);
    QCOMPARE(LitSegments(model->RxLimitImage()), 21);
    QCOMPARE(model->RxLimitImage().pixelColor(2, 5), QColor(0xFF, 0, 0));
    QCOMPARE(LitSegments(model->TxLimitImage()), 1);
    // Filling the limit image does not cut the tick short: the calls that come after it still run.
    QVERIFY(ticks.last().contains(QStringLiteral("Time 10:00:00"))); // the rest of the tick ran
}

void TestMeterModel::FailingStepEndsOnlyThatTick()
{
    FakeEnvironment env;
    ScriptedReading failing;
    failing.Throws = true;
    // The good readings add 1024, then 2048 (4072 - 2024, measured across the failing read), then
    // 1024.
    env.Table.Script({Reading({Row(2, 1000, 0)}), Reading({Row(2, 2024, 0)}), failing, Reading({Row(2, 4072, 0)}),
                      Reading({Row(2, 5096, 0)})});
    RecordingView view;
    auto model = Started(env, view);
    // The first tick sets the base and the second counts 1024.
    Ticks(*model, view, 2);
    QCOMPARE(model->Rates().SessionRx, 1024);

    // The table throws: nothing of this tick is counted or shown.
    QCOMPARE(Ticks(*model, view, 1).last(), QStringList());
    QCOMPARE(model->Rates().SessionRx, 1024);
    Ticks(*model, view, 1);
    // The gap is measured from the last good reading, so the 2048 bytes that arrived around the
    // failure are not lost.
    QCOMPARE(model->Rates().SessionRx, 1024 + 2048);

    env.ClockThrows = true; // fails after the totals were added
    env.Clock = env.Clock.addSecs(5);
    // The table's failure did not count as a tick of the schedule, so this is its fourth.
    QCOMPARE(Ticks(*model, view, 1).last(), QStringList({"Graph", "Rates", "TrayImage 0"}));
    QCOMPARE(model->Rates().SessionRx, 1024 + 2048 + 1024);

    env.ClockThrows = false;
    // The fifth reading was used on the last tick, so this tick adds nothing to the session. With
    // the clock working again, Time and Duration come back.
    QCOMPARE(Ticks(*model, view, 1).last(), QStringList({"Graph", "Rates", "Time 10:00:05", "Duration"}));
    QCOMPARE(model->Rates().SessionRx, 1024 + 2048 + 1024);
}

void TestMeterModel::UpdateCheckOnlyWhenOnline_data()
{
    QTest::addColumn<bool>("online");
    QTest::addColumn<QList<int>>("dueAt");
    QTest::newRow("offline") << false << QList<int>{};
    QTest::newRow("online") << true << QList<int>{1181};
}

void TestMeterModel::UpdateCheckOnlyWhenOnline()
{
    QFETCH(bool, online);
    QFETCH(QList<int>, dueAt);

    FakeEnvironment env;
    RecordingView view;
    auto model = Started(env, view);
    model->ServiceChannel().SetOnline(online);
    // The click sets a manual request, which the Manual check at the end relies on. Removing the
    // answered command keeps the queue free of it.
    model->btnCheckNowClick();
    model->ServiceChannel().RemoveAnsweredCommand();
    QList<int> due;
    for (int i = 0; i < 3000; ++i) {
        // Ticks are numbered by table reads, starting from 1 because start-up read nothing. This
        // keeps them in step with the schedule's own count.
        const int tick = env.Table.ReadCount + 1;
        const qsizetype queued = model->ServiceChannel().Queue().count(UpdateCheckCommand());
        model->Tick();
        // A tick counts as due only if it raised the number of queued update-check commands.
        if (model->ServiceChannel().Queue().count(UpdateCheckCommand()) > queued)
            due << tick;
    }
    QCOMPARE(due, dueAt);
    // The automatic check is nobody's request: the latest version is not announced.
    QCOMPARE(model->Updates().Manual(), !online);
}

void TestMeterModel::UpdateCheckFollowsTheChosenFrequency_data()
{
    QTest::addColumn<int>("chkUpdate");
    QTest::addColumn<int>("nextInDays");
    QTest::addColumn<QList<int>>("dueAt");
    QTest::addColumn<int>("nextAfterInDays");

    // The fake clock stands on 12 December 2026.
    QTest::newRow("daily, due") << 0 << 0 << QList<int>{1181} << 1;
    QTest::newRow("weekly, overdue") << 1 << -30 << QList<int>{1181} << 7;
    QTest::newRow("monthly, due") << 2 << 0 << QList<int>{1181} << 31;
    QTest::newRow("never") << 3 << -30 << QList<int>{} << -30;
    QTest::newRow("held back") << 1 << 2 << QList<int>{} << 2;
}

void TestMeterModel::UpdateCheckFollowsTheChosenFrequency()
{
    QFETCH(int, chkUpdate);
    QFETCH(int, nextInDays);
    QFETCH(QList<int>, dueAt);
    QFETCH(int, nextAfterInDays);

    FakeEnvironment env;
    RecordingView view;
    auto model = Started(env, view);
    const QDate today = env.Clock.date();
    // These settings are set after Started, so they replace whatever start-up loaded.
    model->Settings().ChkUpdate = chkUpdate;
    model->Settings().NextChkUpdate = today.addDays(nextInDays);
    model->ServiceChannel().SetOnline(true);
    model->btnCheckNowClick();
    model->ServiceChannel().RemoveAnsweredCommand();
    QList<int> due;
    for (int i = 0; i < 1300; ++i) {
        const int tick = env.Table.ReadCount + 1;
        const qsizetype queued = model->ServiceChannel().Queue().count(UpdateCheckCommand());
        model->Tick();
        if (model->ServiceChannel().Queue().count(UpdateCheckCommand()) > queued)
            due << tick;
    }
    QCOMPARE(due, dueAt);
    QCOMPARE(model->Settings().NextChkUpdate, today.addDays(nextAfterInDays));
    // A check held back leaves the user's own request standing.
    QCOMPARE(model->Updates().Manual(), dueAt.isEmpty());
}

// The three things start-up may find at the log's path: real records, a folder, or a file one byte
// over MaxFileSize.
enum class LogOnDisk { Records, Folder, Oversized };

void TestMeterModel::SessionLogLoadedAtStartUp_data()
{
    QTest::addColumn<LogOnDisk>("onDisk");
    QTest::addColumn<int>("records");
    // A part of each problem's text, in their order.
    QTest::addColumn<QStringList>("problems");

    // 3 + 1: the three sessions written to the log, plus the one that start-up opens after them.
    QTest::newRow("three sessions") << LogOnDisk::Records << 3 + 1 << QStringList{};
    // Only start-up's own session is counted, and both the read problem and the write problem are
    // reported, in that order.
    QTest::newRow("a folder in its place") << LogOnDisk::Folder << 1
                                           << QStringList{"The session log could not be read",
                                                          "The session could not be written to the log"};
    QTest::newRow("larger than any log") << LogOnDisk::Oversized << 1
                                         << QStringList{"is larger than any real log can be"};
}

// Start-up takes the log's records and starts a session after them; a log that cannot be read
// is told among the start-up problems, and one too large to be a log is kept aside.
void TestMeterModel::SessionLogLoadedAtStartUp()
{
    QFETCH(LogOnDisk, onDisk);
    QFETCH(int, records);
    QFETCH(QStringList, problems);

    FakeEnvironment env;
    RecordingView view;
    QVERIFY(QDir().mkpath(env.DataFolder()));
    const QString logPath = env.DataFolder() + RecordList::FileName;
    switch (onDisk) {
    case LogOnDisk::Records: {
        QByteArray log;
        for (qint32 id = 1; id <= 3; ++id) {
            TAccessLog record;
            record.SetId(id);
            // Each record's raw bytes, Size bytes apiece, are appended, so the log is 3 × Size
            // bytes long.
            log += QByteArray(reinterpret_cast<const char*>(&record), TAccessLog::Size);
        }
        WriteFile(logPath, log);
        break;
    }
    case LogOnDisk::Folder:
        QVERIFY(QDir().mkpath(logPath));
        break;
    case LogOnDisk::Oversized: {
        QFile file(logPath);
        // resize gives the file its length without writing any content.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(RecordList::MaxFileSize + 1));
        break;
    }
    }

    MeterModel model(env, view);
    model.Open();
    model.StartupInit();
    QCOMPARE(model.Records().RecordCount(), records);
    const QStringList met = model.TakeStartupProblems();
    QCOMPARE(met.size(), problems.size());
    for (int i = 0; i < problems.size(); ++i)
        QVERIFY2(met[i].contains(problems[i]), qPrintable(met[i]));
    if (onDisk == LogOnDisk::Records)
        QCOMPARE(model.Records().RecordAt(2)->Id(), 3);
    if (onDisk == LogOnDisk::Oversized) {
        // The oversized file is renamed with .bad and keeps its full length, while a fresh log
        // holds only the new session's record.
        QCOMPARE(QFileInfo(logPath + QStringLiteral(".bad")).size(), RecordList::MaxFileSize + 1);
        QCOMPARE(QFileInfo(logPath).size(), qint64(TAccessLog::Size));
    }
}

// The names offered for monitoring are worked out again only when an interface comes, is
// renamed or is released; between those ticks they stay as they were.
void TestMeterModel::AdapterNamesFollowTheTable()
{
    FakeEnvironment env;
    RecordingView view;
    // Builds a row with no outgoing traffic under a chosen name.
    auto named = [](uint32_t index, uint64_t in, const char* name) {
        return InterfaceRow{index, in, 0, QString::fromLatin1(name)};
    };
    env.Table.Script({Reading({named(2, 1000, "eth0")}), Reading({named(2, 1100, "eth0")}),
                      Reading({named(2, 1200, "eth0"), named(3, 500, "wlan0")}),
                      Reading({named(2, 1300, "Ethernet"), named(3, 600, "wlan0")}),
                      Reading({named(2, 1400, "Ethernet")})});
    const auto model = Started(env, view);
    // Nothing is on offer yet, because the table has not been read.
    QCOMPARE(model->AvailableAdapters(), QStringList());

    model->Tick();
    QCOMPARE(model->AvailableAdapters(), QStringList({"eth0"}));
    model->Tick();
    QCOMPARE(model->AvailableAdapters(), QStringList({"eth0"}));
    model->Tick();
    QCOMPARE(model->AvailableAdapters(), QStringList({"eth0", "wlan0"}));
    model->Tick();
    // Renaming index 2 counts as a change. The new name is listed after wlan0, and the old name
    // eth0 is gone.
    QCOMPARE(model->AvailableAdapters(), QStringList({"wlan0", "Ethernet"}));
    // Gone, wlan0 keeps its name on offer until its record is released.
    for (int tick = 1; tick < TMonControl::ReleaseAfterMissing; ++tick)
        model->Tick();
    QCOMPARE(model->AvailableAdapters(), QStringList({"wlan0", "Ethernet"}));
    // This is the ReleaseAfterMissing-th tick after the last one that saw wlan0, so its name is
    // dropped here.
    model->Tick();
    QCOMPARE(model->AvailableAdapters(), QStringList({"Ethernet"}));
}

void TestMeterModel::DamagedIPHistoryTold_data()
{
    QTest::addColumn<QByteArray>("history");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QStringList>("messages");

    // An unclosed document stands for an unreadable history.
    const QByteArray damaged = "<tallybird><IPS>";
    QTest::newRow("readable") << QByteArray("<tallybird><IPS></IPS></tallybird>") << QStringList{} << QStringList{};
    QTest::newRow("damaged") << damaged << QStringList{} << QStringList{"IP history set aside", "iphistory.xml.bad"};
    // The name it was really given, not the one it would have had.
    QTest::newRow("damaged, .bad taken") << damaged << QStringList{"iphistory.xml.bad"}
                                         << QStringList{"IP history set aside", "iphistory.xml.bad.1"};
    QTest::newRow("damaged, .bad and .bad.1 taken")
        << damaged << QStringList{"iphistory.xml.bad", "iphistory.xml.bad.1"}
        << QStringList{"IP history set aside", "iphistory.xml.bad.2"};
}

// An unreadable history is set aside at start-up, and the ticker says so in texts that fit
// its strip.
void TestMeterModel::DamagedIPHistoryTold()
{
    QFETCH(QByteArray, history);
    QFETCH(QStringList, taken);
    QFETCH(QStringList, messages);

    FakeEnvironment env;
    RecordingView view;
    // Taking the earlier .bad names makes the history be set aside under the next free suffix.
    for (const QString& name : taken)
        WriteFile(env.DataFolder() + name, "earlier");
    WriteFile(env.DataFolder() + IPHistory::FileName, history);
    MeterModel model(env, view);
    model.Open();
    model.StartupInit();
    const QStringList told = TakeTickerMessages(model.StatusTicker());
    QCOMPARE(told, messages);
    for (const QString& text : told)
        QVERIFY2(text.size() <= 34, qPrintable(text));
    if (!messages.isEmpty())
        QCOMPARE(ReadFile(env.DataFolder() + messages.last()), history);
}

void TestMeterModel::OnlineProbeAnswer_data()
{
    QTest::addColumn<QString>("serviceUrl");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("answer"); // -1: no probe is asked for
    QTest::addColumn<bool>("online");
    QTest::addColumn<QStringList>("messages");

    // SilentWorker never sends anything, so this address is never contacted.
    const QString service = QStringLiteral("http://127.0.0.1:9");
    QTest::newRow("service answers") << service << true << 1 << true << QStringList{};
    QTest::newRow("service not reached") << service << true << 0 << false << QStringList{"Service not reached"};
    // A service URL that already ends in a slash still yields a probe of the root with a single
    // slash.
    QTest::newRow("service with its slash") << service + '/' << true << 1 << true << QStringList{};
    // With no connection no probe is asked for, yet the service is still told as not reached.
    QTest::newRow("no connection") << service << false << -1 << false << QStringList{"Service not reached"};
    // An empty service URL makes no worker at all and tells nothing.
    QTest::newRow("channel off") << QString() << true << -1 << false << QStringList{};
}

// The channel's probe asks for the service's root; when the service cannot be reached the
// ticker tells it once, and nothing is sent.
void TestMeterModel::OnlineProbeAnswer()
{
    QFETCH(QString, serviceUrl);
    QFETCH(bool, connected);
    QFETCH(int, answer);
    QFETCH(bool, online);
    QFETCH(QStringList, messages);

    FakeEnvironment env;
    WriteSettings(env, QStringLiteral("ServiceURL=") + serviceUrl + '\n');
    env.Online = connected;
    SilentWorker* worker = nullptr;
    // The factory keeps a raw pointer to the worker it makes, while the unique_ptr passes
    // ownership to the caller.
    env.MakeWorker = [&worker](const ChannelWorkerConfig&) {
        auto made = std::make_unique<SilentWorker>();
        worker = made.get();
        return made;
    };
    RecordingView view;
    MeterModel model(env, view);
    // The spy is attached before Open so that an OnlineKnown emitted during start-up is still
    // caught.
    QSignalSpy known(&model.ServiceChannel(), &CommandChannel::OnlineKnown);
    model.Open();
    model.StartupInit();
    QCOMPARE(worker != nullptr, !serviceUrl.isEmpty());
    if (answer >= 0) {
        // QTRY waits through the event loop, because the probe may be asked for only after
        // start-up returns.
        QTRY_COMPARE(worker->Probes.size(), 1);
        QCOMPARE(worker->Probes.constFirst(), QUrl(QStringLiteral("http://127.0.0.1:9/")));
        model.ServiceChannel().ProbeAnswered(answer == 1);
    }
    if (!serviceUrl.isEmpty())
        QTRY_COMPARE(known.size(), 1);
    // Lets events queued by the answer finish before the state is checked.
    QCoreApplication::processEvents();
    QCOMPARE(model.Online(), online);
    QCOMPARE(TakeTickerMessages(model.StatusTicker()), messages);
    // When online, only the public-address command is queued; otherwise the queue stays empty.
    QCOMPARE(model.ServiceChannel().Queue(), online ? QStringList{PublicAddressCommand()} : QStringList{});
}

void TestMeterModel::PublicAddressToldOnEveryReply()
{
    FakeEnvironment env;
    RecordingView view;
    auto model = Started(env, view);
    // Start-up's own messages are drained so that only the replies' messages are compared.
    TakeTickerMessages(model->StatusTicker());
    CommandChannel& channel = model->ServiceChannel();
    channel.DispatchReply(AddressReply);
    // The same address twice is told each time, but it is recorded in the history only once.
    channel.DispatchReply(AddressReply);
    channel.DispatchReply("<comm-xml><CMD>12001</CMD><RES>0</RES><IP>198.51.100.20</IP></comm-xml>");
    QCOMPARE(TakeTickerMessages(model->StatusTicker()),
             (QStringList{"Your ip address is 203.0.113.7", "Your ip address is 203.0.113.7",
                          "Your ip address is 198.51.100.20"}));
    // Only a new address is recorded.
    QCOMPARE(model->History().Entries().size(), 2);
    QCOMPARE(model->PublicIPAddress(), QStringLiteral("198.51.100.20"));
}

void TestMeterModel::UpdateOfferTold_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("calls");

    // Builds a reply with the given version and FORCE text.
    const auto reply = [](const char* version, const char* force) {
        return QByteArray("<comm-xml><CMD>12400</CMD><RES>0</RES><VERSION>") + version + "</VERSION><FORCE>" + force +
               "</FORCE></comm-xml>";
    };
    const QString update = QStringLiteral("UpdateOffer %1").arg(int(UpdateOffer::Update));
    QTest::newRow("newer") << reply("7.1", "N") << QStringList{"Program update available"} << QStringList{update};
    // A lower-case y still gives an ordinary update offer; only "Y" gives the essential one.
    QTest::newRow("newer, FORCE in lower case")
        << reply("8", "y") << QStringList{"Program update available"} << QStringList{update};
    // An essential update reaches only the view, with no ticker message.
    QTest::newRow("essential") << reply("8", "Y") << QStringList{}
                               << QStringList{QStringLiteral("UpdateOffer %1").arg(int(UpdateOffer::EssentialUpdate))};
    // Version 7.04 does not count as newer, so nothing is told or shown.
    QTest::newRow("not newer") << reply("7.04", "N") << QStringList{} << QStringList{};
}

void TestMeterModel::UpdateOfferTold()
{
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, calls);

    FakeEnvironment env;
    RecordingView view;
    auto model = Started(env, view);
    TakeTickerMessages(model->StatusTicker());
    model->ServiceChannel().DispatchReply(reply);
    QCOMPARE(TakeTickerMessages(model->StatusTicker()), messages);
    QCOMPARE(view.Calls, calls);
}

void TestMeterModel::GeoLookupPageNeedsAnAddress_data()
{
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("address");
    QTest::addColumn<QString>("page");

    // A page exists only when online with an address known, and its query carries the address from
    // AddressReply.
    QTest::newRow("online, no address yet") << true << false << QString();
    QTest::newRow("offline") << false << true << QString();
    QTest::newRow("online, an address") << true << true
                                        << QStringLiteral(
                                               "http://127.0.0.1:9/geoip/tbgeo.php?v=7.04&k=q7md3z&ip=203.0.113.7");
}

void TestMeterModel::GeoLookupPageNeedsAnAddress()
{
    QFETCH(bool, online);
    QFETCH(bool, address);
    QFETCH(QString, page);

    FakeEnvironment env;
    // The service URL ends with a slash, and the expected page still has a single slash before
    // geoip.
    WriteSettings(env, "ServiceURL=http://127.0.0.1:9/\n");
    RecordingView view;
    auto model = Started(env, view);
    model->ServiceChannel().SetOnline(online);
    if (address)
        model->ServiceChannel().DispatchReply(AddressReply);
    QCOMPARE(model->GeoLookupPage(), page);
}

QTEST_MAIN(TestMeterModel)
#include "TestMeterModel.moc"
