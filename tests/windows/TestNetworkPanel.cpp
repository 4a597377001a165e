// SPDX-License-Identifier: GPL-3.0-or-later
#include "CLClasses.h"
#include "FakeEnvironment.h"
#include "LogFile.h"
#include "Main.h"
#include "ServiceProcess.h"
#include "Settings.h"
#include "TestFiles.h"
#include "WindowDriver.h"

#include <QFontMetrics>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Drives the network panel through a real service process, or through a worker whose replies the
// test writes. It also covers the local address, the channel left off by default, and the update
// offers.
class TestNetworkPanel : public QObject {
    Q_OBJECT

private slots:
    void PublicAddressFromTheService_data();
    void PublicAddressFromTheService();
    void ShowMapWaitsForTheAddress();
    void AddressOfEitherFamily_data();
    void AddressOfEitherFamily();
    void LocalAddressWithoutLoopback();
    void ChannelOffByDefault();
    void UpdateOffers_data();
    void UpdateOffers();
};

namespace {

// Every QTRY wait on the channel or the service gives up after 10 seconds.
constexpr int ReplyWaitMs = 10000;

// A running tallybird-service on 127.0.0.1 and a free port; stopped with the test.
class Service {
public:
    explicit Service(const QStringList& arguments = {})
    {
        // Listening on port 0 lets the service choose a free port. Port holds what StartService
        // returns, and each test checks it is above zero before using the service.
        Port = StartService(Process, QStringLiteral(SERVICE_BINARY),
                            QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")} + arguments);
    }
    ~Service()
    {
        // terminate asks the process to end, then up to 5 seconds are given for it to finish
        // before the object goes.
        Process.terminate();
        Process.waitForFinished(5000);
    }
    // The URL has no trailing slash, so the data rows can add one and check that both forms work.
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1").arg(Port); }

    QProcess Process;
    int Port = 0;
};

// The settings of a first run, pointed at a service; the worker is the real one, in process.
void UseService(FakeEnvironment& env, const QString& serviceUrl)
{
    QVERIFY(QDir().mkpath(env.DataFolder()));
    SettingsRecord settings;
    // The defaults are those of a first run on the clock's date. Only the service address is
    // changed from them.
    SettingsStore::ApplyDefaultSettings(settings, env.Now().date());
    settings.ServiceURL = serviceUrl;
    // The settings are written before the window starts, so Started reads them as a saved
    // configuration.
    QVERIFY(SettingsStore(env.DataFolder(), env.AutostartFolder(), env.ExecutablePath()).SaveSettings(settings));
    env.Online = true;
    // The real HTTP worker is built inside the test process and talks to whatever service the URL
    // names.
    env.MakeWorker = [](const ChannelWorkerConfig& config) { return std::make_unique<TCLHTTPThread>(config); };
}

// The ticker's messages over `seconds` ticks, each once.
QStringList TickerMessages(TfmMain& window, FakeEnvironment& env, int seconds)
{
    QStringList shown;
    for (int i = 0; i < seconds; ++i) {
        // The message is sampled once per one-second tick. A message is added only when it differs
        // from the last one kept. Empty messages are skipped and do not break a run, so "A", "",
        // "A", "B" yields "A", "B".
        RunSeconds(window, env, 1);
        const QString message = window.Model().StatusTicker().Message();
        if (!message.isEmpty() && (shown.isEmpty() || shown.last() != message))
            shown << message;
    }
    return shown;
}

// A worker that answers the probe at once and each request only when told.
class ScriptedWorker : public CommandPoster {
public:
    explicit ScriptedWorker(ChannelWorkerConfig config) : Config(std::move(config)) {}
    // Each request body is kept, so a test can wait until the window has asked for something.
    void SetRequest(const QByteArray& request) override { Requests << request; }
    void Probe(const QUrl&) override
    {
        // The probe answer is queued on Config.Receiver's event loop, so OnProbe(true) runs after
        // Probe returns, not inside it.
        QMetaObject::invokeMethod(
            Config.Receiver, [onProbe = Config.OnProbe] { onProbe(true); }, Qt::QueuedConnection);
    }
    void Stop() override {}
    // The reply goes straight to OnReply, so its effect on the model can be checked on the next
    // line without waiting.
    void Reply(const QByteArray& reply) { Config.OnReply(reply); }

    ChannelWorkerConfig Config;
    QList<QByteArray> Requests;
};

// The channel's worker made as a scripted one; `worker` points at it once the window made it.
void MakeScriptedWorker(FakeEnvironment& env, ScriptedWorker*& worker)
{
    // The lambda keeps a reference to the caller's pointer, which must outlive the window's start.
    // Ownership goes with the returned unique_ptr; `worker` only points at the worker.
    env.MakeWorker = [&worker](const ChannelWorkerConfig& config) {
        auto made = std::make_unique<ScriptedWorker>(config);
        worker = made.get();
        return made;
    };
}

} // namespace

void TestNetworkPanel::PublicAddressFromTheService_data()
{
    QTest::addColumn<QString>("ending"); // what the service setting ends with
    QTest::newRow("as typed") << QString();
    QTest::newRow("with its slash") << QStringLiteral("/");
}

void TestNetworkPanel::PublicAddressFromTheService()
{
    QFETCH(QString, ending);
    Service service;
    QVERIFY(service.Port > 0);
    FakeEnvironment env;
    env.HostAddressList = {QStringLiteral("192.168.1.20"), QStringLiteral("127.0.1.1")};
    UseService(env, service.Url() + ending);
    const std::unique_ptr<TfmMain> window = Started(env);
    // Exactly one worker config means the window built one channel.
    QCOMPARE(env.WorkerConfigs.size(), 1);
    // The command URL comes out the same whether or not the setting ends with "/", with no doubled
    // slash.
    QCOMPARE(env.WorkerConfigs.constFirst().CommandUrl, QUrl(service.Url() + QStringLiteral("/mj82/tallybird8.php")));

    // The probe of the service's root page answers, then the address is asked for and comes.
    QTRY_VERIFY_WITH_TIMEOUT(window->Model().Online(), ReplyWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(window->Model().PublicIPAddress(), QStringLiteral("127.0.0.1"), ReplyWaitMs);
    // Only the start of the label is checked here; the exact text is checked after the ticker has
    // run.
    QVERIFY(Text(*window, "lblIpExternal").startsWith(QStringLiteral("127.0.0.1")));

    // After 30 ticks the first three distinct ticker messages must come in this order.
    const QStringList messages = TickerMessages(*window, env, 30);
    QCOMPARE(messages.mid(0, 3), (QStringList{QStringLiteral("Reading public ip address"),
                                              QStringLiteral("Transfer Quota is Off"),
                                              QStringLiteral("Your ip address is 127.0.0.1")}));
    QCOMPARE(Text(*window, "lblIpExternal"), QStringLiteral("127.0.0.1"));
    QCOMPARE(Text(*window, "lbIPLocal"), QStringLiteral("192.168.1.20"));

    // The session record carries both addresses; the history holds the new one.
    const std::optional<const TAccessLog> session = window->Model().Records().Newest();
    QCOMPARE(session->LocalIP(), QStringLiteral("192.168.1.20"));
    QCOMPARE(session->RemoteIP(), QStringLiteral("127.0.0.1"));
    QCOMPARE(window->Model().History().Entries().size(), 1);
    // The history file is expected to hold the address inside an IP element.
    QVERIFY(ReadFile(window->Model().History().FilePath()).contains("<IP>127.0.0.1</IP>"));

    window->findChild<QPushButton*>(QStringLiteral("btnIPLookup"))->click();
    // The map button opens one URL on the service, built from its address and carrying the public
    // address as the ip parameter.
    QCOMPARE(env.OpenedUrls.value(0).toString(),
             service.Url() + QStringLiteral("/geoip/tbgeo.php?v=7.04&k=q7md3z&ip=127.0.0.1"));

    // The same address again: told again, not recorded again.
    window->findChild<QPushButton*>(QStringLiteral("btnRefrshExtIp"))->click();
    // The label falls back to the reading display as soon as the refresh is clicked.
    QCOMPARE(Text(*window, "lblIpExternal"), QStringLiteral("reading."));
    // An empty channel queue means the second reply has been handled.
    QTRY_VERIFY_WITH_TIMEOUT(window->Model().ServiceChannel().Queue().isEmpty(), ReplyWaitMs);
    QCOMPARE(window->Model().History().Entries().size(), 1);
    // The repeated address is still announced once in the ticker, though the history keeps a
    // single entry.
    QCOMPARE(window->Model().StatusTicker().QueueLength(), 1);
    // Six ticks are enough for the one queued message to be shown and leave the queue.
    RunSeconds(*window, env, 6);
    QCOMPARE(window->Model().StatusTicker().QueueLength(), 0);
    QCOMPARE(window->Model().StatusTicker().Message(), QStringLiteral("Your ip address is 127.0.0.1"));
}

// Online, with the address still on its way: "Show Map" opens nothing until it has come.
void TestNetworkPanel::ShowMapWaitsForTheAddress()
{
    FakeEnvironment env;
    // MakeScriptedWorker replaces the worker maker that UseService set, so it must be called after
    // it. The URL's text still builds the command and map URLs.
    UseService(env, QStringLiteral("http://127.0.0.1:9/"));
    ScriptedWorker* worker = nullptr;
    MakeScriptedWorker(env, worker);
    const std::unique_ptr<TfmMain> window = Started(env);
    QVERIFY(worker);
    QTRY_VERIFY_WITH_TIMEOUT(window->Model().Online(), ReplyWaitMs);
    // Online but without an address, the map button opens nothing.
    Click(*window, "btnIPLookup");
    QVERIFY(env.OpenedUrls.isEmpty());

    // The first request is the address request, sent after the queued probe answer.
    QTRY_COMPARE_WITH_TIMEOUT(worker->Requests.size(), 1, ReplyWaitMs);
    worker->Reply("<comm-xml><CMD>12001</CMD><RES>0</RES><IP>203.0.113.7</IP></comm-xml>");
    // The address is set by the time Reply returns, because OnReply runs synchronously.
    QCOMPARE(window->Model().PublicIPAddress(), QStringLiteral("203.0.113.7"));
    Click(*window, "btnIPLookup");
    // Exactly one URL is opened, by the second click, with the replied address.
    QCOMPARE(env.OpenedUrls,
             QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:9/geoip/tbgeo.php?v=7.04&k=q7md3z&ip=203.0.113.7"))});
}

// Whole means the text is shown at 13 px. Smaller means it is shown whole at 10 to 12 px. Elided
// means it is shown at 10 px, shortened in the middle, with the full address in the tooltip.
enum class AddressLook { Whole, Smaller, Elided };
Q_DECLARE_METATYPE(AddressLook)

void TestNetworkPanel::AddressOfEitherFamily_data()
{
    QTest::addColumn<QString>("replied"); // the IP element of the reply
    QTest::addColumn<QString>("address");
    QTest::addColumn<AddressLook>("look");
    QTest::addColumn<QString>("recorded"); // in the session record
    QTest::addColumn<QStringList>("messages");

    const QString told = QStringLiteral("Your ip address is");
    QTest::newRow("IPv4") << "203.0.113.7" << "203.0.113.7" << AddressLook::Whole << "203.0.113.7"
                          << QStringList{told + " 203.0.113.7"};
    QTest::newRow("the longest IPv4") << "255.255.255.255" << "255.255.255.255" << AddressLook::Whole
                                      << "255.255.255.255" << QStringList{told + " 255.255.255.255"};
    // An IPv4-mapped IPv6 reply is shown, announced and recorded as plain IPv4.
    QTest::newRow("IPv4-mapped") << "::ffff:203.0.113.7" << "203.0.113.7" << AddressLook::Whole << "203.0.113.7"
                                 << QStringList{told + " 203.0.113.7"};
    // An IPv6 address is announced and kept in the history, but the session record keeps an empty
    // remote address.
    QTest::newRow("IPv6, smaller") << "2001:db8:85a3::8" << "2001:db8:85a3::8" << AddressLook::Smaller << ""
                                   << QStringList{told + " 2001:db8:85a3::8"};
    QTest::newRow("IPv6, elided") << "2a02:8070:6389:7d00:1234:5678:9abc:def0"
                                  << "2a02:8070:6389:7d00:1234:5678:9abc:def0" << AddressLook::Elided << ""
                                  << QStringList{told, "2a02:8070:6389:7d0...34:5678:9abc:def0"};
}

// Whatever its family, the address reaches the label whole (or elided in its middle, whole in the
// tooltip), the ticker with its colons, and the history whole; the record holds it whole or not
// at all.
void TestNetworkPanel::AddressOfEitherFamily()
{
    QFETCH(QString, replied);
    QFETCH(QString, address);
    QFETCH(AddressLook, look);
    QFETCH(QString, recorded);
    QFETCH(QStringList, messages);

    FakeEnvironment env;
    UseService(env, QStringLiteral("http://127.0.0.1:9/"));
    ScriptedWorker* worker = nullptr;
    MakeScriptedWorker(env, worker);
    const std::unique_ptr<TfmMain> window = Started(env);
    QVERIFY(worker);
    QTRY_COMPARE_WITH_TIMEOUT(worker->Requests.size(), 1, ReplyWaitMs);
    // The row's text is put as Latin-1 between the IP tags of a reply that otherwise stays the
    // same.
    worker->Reply("<comm-xml><CMD>12001</CMD><RES>0</RES><IP>" + replied.toLatin1() + "</IP></comm-xml>");
    QCOMPARE(window->Model().PublicIPAddress(), address);

    // The ticker's messages come after the two of the start; the reading display ends before.
    QCOMPARE(TickerMessages(*window, env, 30).mid(2), messages);
    const auto* label = window->findChild<QLabel*>(QStringLiteral("lblIpExternal"));
    const QString shown = label->text();
    // Whatever the look, the shown text must fit the label's content width at the label's current
    // font.
    QVERIFY2(QFontMetrics(label->font()).horizontalAdvance(shown) <= label->contentsRect().width(), qPrintable(shown));
    // A tooltip appears only when the label's look is not Whole.
    QCOMPARE(label->toolTip(), look == AddressLook::Whole ? QString() : address);
    switch (look) {
    case AddressLook::Whole:
        QCOMPARE(shown, address);
        QCOMPARE(label->font().pixelSize(), 13);
        break;
    case AddressLook::Smaller:
        QCOMPARE(shown, address);
        QVERIFY(label->font().pixelSize() < 13 && label->font().pixelSize() >= 10);
        break;
    case AddressLook::Elided: {
        // Splitting on U+2026 must give exactly two parts, meaning one ellipsis. Those parts must
        // be a start and an end of the address.
        const QStringList ends = shown.split(QChar(0x2026));
        QCOMPARE(ends.size(), 2);
        QVERIFY2(address.startsWith(ends.first()) && address.endsWith(ends.last()), qPrintable(shown));
        QCOMPARE(label->font().pixelSize(), 10);
        break;
    }
    }

    // RemoteIP is the row's expected value, which is empty for IPv6.
    QCOMPARE(window->Model().Records().Newest()->RemoteIP(), recorded);
    // The history's newest entry holds the address whatever its family.
    QCOMPARE(window->Model().History().Entries().value(0).IP, address);
}

void TestNetworkPanel::LocalAddressWithoutLoopback()
{
    FakeEnvironment env;
    env.HostAddressList = {QStringLiteral("127.0.1.1")};
    env.RouteAddress = QStringLiteral("10.0.0.2");
    const std::unique_ptr<TfmMain> window = Started(env);
    QStringList captions{Text(*window, "lbIPLocal")};
    for (int i = 0; i < 4; ++i) {
        RunSeconds(*window, env, 1);
        captions << Text(*window, "lbIPLocal");
    }
    // The caption gains one dot per tick while reading, and the route address appears on the
    // fourth tick: five captions in all.
    QCOMPARE(captions, (QStringList{"reading.", "reading..", "reading...", "reading....", "10.0.0.2"}));
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("lbIPLocal"))->font().pixelSize(), 13);
    // One more tick passes before the session record is checked for the local address.
    RunSeconds(*window, env, 1);
    QCOMPARE(window->Model().Records().Newest()->LocalIP(), QStringLiteral("10.0.0.2"));
}

void TestNetworkPanel::ChannelOffByDefault()
{
    FakeEnvironment env;
    // Online is set, but the first-run defaults name no service, so no worker may be built.
    env.Online = true;
    const std::unique_ptr<TfmMain> window = Started(env);
    QVERIFY(env.WorkerConfigs.isEmpty());
    const QStringList messages = TickerMessages(*window, env, 12);
    // With no channel, the address reading is never announced and the public-address label stays
    // empty.
    QVERIFY(!messages.contains(QStringLiteral("Reading public ip address")));
    QCOMPARE(Text(*window, "lblIpExternal"), QString());
    QVERIFY(!window->Model().Online());
    // The channel's queue timer is not running, so no request is pending.
    QVERIFY(!window->Model().ServiceChannel().QueueTimer().isActive());
    window->findChild<QPushButton*>(QStringLiteral("btnIPLookup"))->click();
    QVERIFY(env.OpenedUrls.isEmpty());
}

void TestNetworkPanel::UpdateOffers_data()
{
    QTest::addColumn<QStringList>("serviceArguments");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("told");
    QTest::addColumn<bool>("pageOpened");
    QTest::addColumn<bool>("ended");
    // The two questions differ by text, and the row's answer decides what follows.
    const QString update = QStringLiteral("There is an update available for Tallybird.\nWould you like to update now?");
    const QString essential = QStringLiteral(
        "There is an essential update required for Tallybird.\nClick Yes to update now or No to close the application.");
    // The service gets a --version, plus --force for an essential update. The map URLs carry
    // v=7.04, and a service at 7.04 answers the manual check as the latest.
    QTest::newRow("newer, yes") << QStringList{"--version", "8.1"} << false << QList<bool>{true} << update
                                << QString() << true << false;
    QTest::newRow("newer, no") << QStringList{"--version", "7.1"} << false << QList<bool>{false} << update
                               << QString() << false << false;
    QTest::newRow("essential, yes") << QStringList{"--version", "8", "--force"} << false << QList<bool>{true}
                                    << essential << QString() << true << false;
    // Refusing an essential update is the only row that ends the program.
    QTest::newRow("essential, no") << QStringList{"--version", "8", "--force"} << false << QList<bool>{false}
                                   << essential << QString() << false << true;
    QTest::newRow("latest, asked for") << QStringList{"--version", "7.04"} << true << QList<bool>{} << QString()
                                       << QStringLiteral("You are running the latest version.") << false << false;
}

void TestNetworkPanel::UpdateOffers()
{
    QFETCH(QStringList, serviceArguments);
    QFETCH(bool, manual);
    QFETCH(QList<bool>, answers);
    QFETCH(QString, asked);
    QFETCH(QString, told);
    QFETCH(bool, pageOpened);
    QFETCH(bool, ended);

    Service service(serviceArguments);
    QVERIFY(service.Port > 0);
    FakeEnvironment env;
    UseService(env, service.Url());
    env.Answers = answers;
    const std::unique_ptr<TfmMain> window = Started(env);
    // The spy is made before the check, so it catches an exit that the answer triggers.
    QSignalSpy exits(window.get(), &TfmMain::ExitCompleted);
    QTRY_VERIFY_WITH_TIMEOUT(window->Model().Online(), ReplyWaitMs);
    // Only the manual check tells the user when the version is already the latest.
    if (manual)
        window->CheckNowForUpdate();
    else
        window->CheckForUpdate();
    // The wait ends on the first question or message, whichever comes.
    QTRY_VERIFY_WITH_TIMEOUT(!env.Questions.isEmpty() || !env.Messages.isEmpty(), ReplyWaitMs);

    // value(0) is an empty string when nothing was asked or told, which matches rows whose
    // expected text is empty.
    QCOMPARE(env.Questions.value(0), asked);
    QCOMPARE(env.Messages.value(0), told);
    // The update page is the service's /update.php, opened only after a yes.
    QCOMPARE(env.OpenedUrls.contains(QUrl(service.Url() + QStringLiteral("/update.php"))), pageOpened);
    QCOMPARE(exits.size(), ended ? 1 : 0);
    if (ended) {
        // The exit path ran: the session is finished in the log.
        QVERIFY(!window->Ticking());
        // A log loaded fresh from disk shows the newest session with an end time above zero, so it
        // was finished.
        RecordList log(env.DataFolder());
        log.LoadLog();
        QVERIFY(log.Newest()->EndTime() > 0);
    }
}

QTEST_MAIN(TestNetworkPanel)
#include "TestNetworkPanel.moc"
