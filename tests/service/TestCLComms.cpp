// SPDX-License-Identifier: GPL-3.0-or-later
#include "CLComms.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

namespace {

// A good reply to the public address command: its CMD matches the queued command, RES is 0 and no
// "error" text appears in any case, so dispatch hands it whole to the public address handler.
const QString Reply12001 = QStringLiteral("<comm-xml><CMD>12001</CMD><RES>0</RES><IP>203.0.113.7</IP></comm-xml>");
// The good reply to the update check; its CMD routes it to the update handler, and its other
// fields reach the handler as they stand.
const QString Reply12400 =
    QStringLiteral("<comm-xml><CMD>12400</CMD><RES>0</RES><VERSION>7.10</VERSION><FORCE>N</FORCE></comm-xml>");

// A worker that records what it is given.
class FakePoster : public CommandPoster {
public:
    // Each post is appended, so the list size counts how often the channel sent, repeats included.
    void SetRequest(const QByteArray& request) override { Requests.append(request); }
    // Records each probe target; OnlineProbe checks that exactly one was asked for, and only with
    // a worker and a probe URL.
    void Probe(const QUrl& url) override { Probes.append(url); }
    // Counted rather than recorded, because only the number of stops is checked.
    void Stop() override { ++Stops; }

    QList<QByteArray> Requests;
    QList<QUrl> Probes;
    int Stops = 0;
};

// A channel with a fake worker, a recorded trace and recording handlers.
struct Channel {
    Channel()
    {
        // The raw pointer is taken before ownership moves into the channel; it stays usable only
        // while the channel still owns this worker, so a case that calls SetPoster again must stop
        // reading it.
        auto fake = std::make_unique<FakePoster>();
        Poster = fake.get();
        Comms.SetPoster(std::move(fake));
        // Both handlers only record the reply text, so a case can tell which handler ran, how
        // often and with what text.
        Comms.SetPublicAddressHandler([this](const QString& reply) { PublicAddressReplies.append(reply); });
        Comms.SetUpdateHandler([this](const QString& reply) { UpdateReplies.append(reply); });
        // Set online because the queueing helpers drop their command while offline, as
        // OfflineQueuesNothing shows.
        Comms.SetOnline(true);
    }
    // Queue timer steps, as the timer would make them.
    void Steps(int count)
    {
        // Calls the timer slot directly, so a case takes any number of steps at once instead of
        // waiting a second per step.
        for (int i = 0; i < count; ++i)
            Comms.tmrCommandQueueTimer();
    }

    // Declared before Comms so the trace exists when Comms is built and, members being destroyed
    // in reverse order, still exists while Comms is destroyed.
    QStringList Trace;
    // No parent object; every line the channel traces lands in Trace.
    CommandChannel Comms{nullptr, [this](const QString& line) { Trace.append(line); }};
    // Not owning: the channel owns and deletes the worker.
    FakePoster* Poster = nullptr;
    QStringList PublicAddressReplies;
    QStringList UpdateReplies;
};

// The body a post carries: "XML=" followed by the command's Latin-1 bytes, e.g.
// "XML=<comm-xml><CMD>12001</CMD></comm-xml>" for the public address command.
QByteArray Request(const QString& command)
{
    return "XML=" + command.toLatin1();
}

} // namespace

// Checks the reply parsing helpers, the exact command texts, the queue of commands sent one at a
// time by the timer, the dispatch of replies to handlers, the online probe and the worker's
// lifetime.
class TestCLComms : public QObject {
    Q_OBJECT

private slots:
    void GetNodeVal_data();
    void GetNodeVal();
    void IsErrorReply_data();
    void IsErrorReply();
    void CommandTexts();

    void EmptyCommandIsRefused();
    void QueuedCommandIsTraced();
    void OfflineQueuesNothing();
    void CommandsAreSentOneAfterAnother();
    void CommandInFlightIsOfferedAgainOnTheEleventhStep();
    void Dispatch_data();
    void Dispatch();
    void BusyUntilTheHandlerReturns();
    void HandlerThatThrowsFreesTheChannel();
    void WithoutWorkerCommandsFailQuietly();
    void TimerRunsOnlyWhileSomethingWaits();
    void OnlineProbe_data();
    void OnlineProbe();
    void WorkerIsStoppedWithTheChannel();
    void ChannelDoesNotLoadQtNetwork();
};

// The extractor wants the open tag exactly as "<NAME>", case and all, takes the text up to the
// first "</NAME>" after it, and returns NodeValError for every failure; only the first open tag is
// tried.
void TestCLComms::GetNodeVal_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("value");

    // Kept apart from the empty string: an empty element yields "", not this error, so a caller
    // can tell an absent element from an empty one.
    const QString error = NodeValError;
    QTest::newRow("command") << "CMD"
                             << "<comm-xml><CMD>12001</CMD></comm-xml>"
                             << "12001";
    QTest::newRow("tag in lower case") << "CMD"
                                       << "<comm-xml><cmd>12001</cmd></comm-xml>" << error;
    // Anything between the name and ">" breaks the match, whether an attribute or a single blank.
    QTest::newRow("open tag with an attribute") << "CMD"
                                                << "<CMD a=\"1\">12001</CMD>" << error;
    QTest::newRow("open tag with a space") << "CMD"
                                           << "<CMD >12001</CMD>" << error;
    QTest::newRow("empty element") << "RES"
                                   << "<RES></RES>"
                                   << "";
    QTest::newRow("two elements: the first counts") << "CMD"
                                                    << "<CMD>12001</CMD><CMD>12400</CMD>"
                                                    << "12001";
    QTest::newRow("no close tag") << "CMD"
                                  << "<CMD>12001" << error;
    QTest::newRow("close tag of another name") << "CMD"
                                               << "<CMD>12001</CMDX>" << error;
    // The ">" ends the name, so "<VERSIONX>" does not match "<VERSION>" and the search goes on to
    // the later element.
    QTest::newRow("longer name before") << "VERSION"
                                        << "<VERSIONX>1</VERSIONX><VERSION>2</VERSION>"
                                        << "2";
    // The close tag is looked for only after the open tag, so a stray one before it is passed
    // over.
    QTest::newRow("close tag before the open tag") << "CMD"
                                                   << "</CMD><CMD>12400</CMD>"
                                                   << "12400";
    // The value comes back raw: blanks, line breaks and entity text as written.
    QTest::newRow("nothing trimmed or decoded") << "IP"
                                                << "<IP> 1.2.3.4&amp;\n</IP>"
                                                << " 1.2.3.4&amp;\n";
    // The value runs to the first matching close tag, so a nested open tag of the same name
    // becomes part of it.
    QTest::newRow("markup inside the value") << "CMD"
                                             << "<CMD>1<CMD>2</CMD>"
                                             << "1<CMD>2";
    // The value and its close tag within 255 characters of the open tag.
    QTest::newRow("value and close tag of 255") << "CMD"
                                                << "<CMD>" + QString(249, 'v') + "</CMD>" << QString(249, 'v');
    // Worked limit: 250 value characters plus the 6 of "</CMD>" make 256, one past it, while 249
    // plus 6 make 255 and pass.
    QTest::newRow("value and close tag of 256") << "CMD"
                                                << "<CMD>" + QString(250, 'v') + "</CMD>" << error;
    // The first element breaks the length limit and the later short one is never tried, so the
    // result is the error, not "1".
    QTest::newRow("long value, a later element") << "CMD"
                                                 << "<CMD>" + QString(300, 'v') + "</CMD><CMD>1</CMD>" << error;
    QTest::newRow("empty source") << "CMD"
                                  << "" << error;
}

void TestCLComms::GetNodeVal()
{
    QFETCH(QString, name);
    QFETCH(QString, source);
    QFETCH(QString, value);
    // Qualified with "::" because inside the class the slot of the same name hides the free
    // function.
    QCOMPARE(::GetNodeVal(name, source), value);
}

// An error reply is one containing "error" in any case anywhere, even inside a longer word,
// whatever RES says.
void TestCLComms::IsErrorReply_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("isError");

    QTest::newRow("public address") << Reply12001 << false;
    // The worker's failure text and the extractor's error both count as errors, which lets
    // dispatch drop them without calling a handler.
    QTest::newRow("worker's failure") << PostFailureText << true;
    QTest::newRow("extractor's failure") << NodeValError << true;
    QTest::newRow("upper case") << "<comm-xml><CMD>12001</CMD><RES>0</RES><MSG>ERROR</MSG></comm-xml>" << true;
    QTest::newRow("mixed case") << "eRrOr" << true;
    QTest::newRow("inside a word") << "<TERRORS>0</TERRORS>" << true;
    QTest::newRow("with RES 0") << "<CMD>12001</CMD><RES>0</RES><NOTE>Error</NOTE>" << true;
    // Only the five letters in a row count: a blank between them, a missing letter or an empty
    // reply is no error.
    QTest::newRow("split by a blank") << "err or" << false;
    QTest::newRow("cut short") << "erro" << false;
    QTest::newRow("empty") << "" << false;
}

void TestCLComms::IsErrorReply()
{
    QFETCH(QString, reply);
    QFETCH(bool, isError);
    QCOMPARE(::IsErrorReply(reply), isError);
}

void TestCLComms::CommandTexts()
{
    // Pins the exact texts, since each post carries them as they stand after "XML="; the update
    // check sends a fixed VERSION of its own.
    QCOMPARE(PublicAddressCommand(), QStringLiteral("<comm-xml><CMD>12001</CMD></comm-xml>"));
    QCOMPARE(UpdateCheckCommand(), QStringLiteral("<comm-xml><CMD>12400</CMD><VERSION>7.04</VERSION></comm-xml>"));
}

void TestCLComms::EmptyCommandIsRefused()
{
    Channel channel;
    // An empty command is refused outright: false, no trace line, nothing queued and the timer
    // left stopped.
    QVERIFY(!channel.Comms.QueueCommand(QString()));
    QVERIFY(channel.Trace.isEmpty());
    QVERIFY(channel.Comms.Queue().isEmpty());
    QVERIFY(!channel.Comms.QueueTimer().isActive());
}

void TestCLComms::QueuedCommandIsTraced()
{
    Channel channel;
    QVERIFY(channel.Comms.QueueCommand(QStringLiteral("<comm-xml><CMD>1</CMD></comm-xml>")));
    // Every queued command writes two trace lines: the command and a line of one blank.
    QCOMPARE(channel.Trace, QStringList({QStringLiteral("Queuing TX Command: <comm-xml><CMD>1</CMD></comm-xml>"),
                                         QStringLiteral(" ")}));
    QCOMPARE(channel.Comms.Queue(), QStringList{QStringLiteral("<comm-xml><CMD>1</CMD></comm-xml>")});
}

void TestCLComms::OfflineQueuesNothing()
{
    Channel channel;
    // While offline the helpers drop their commands with no trace line and leave the timer
    // stopped; back online, they queue in call order.
    channel.Comms.SetOnline(false);
    channel.Comms.QueuePublicAddressRequest();
    channel.Comms.QueueUpdateCheck();
    QVERIFY(channel.Comms.Queue().isEmpty());
    QVERIFY(channel.Trace.isEmpty());
    QVERIFY(!channel.Comms.QueueTimer().isActive());

    channel.Comms.SetOnline(true);
    channel.Comms.QueuePublicAddressRequest();
    channel.Comms.QueueUpdateCheck();
    QCOMPARE(channel.Comms.Queue(), QStringList({PublicAddressCommand(), UpdateCheckCommand()}));
}

// Two presses of the public address refresh: the second command is sent only once the first
// one's reply has been dispatched.
void TestCLComms::CommandsAreSentOneAfterAnother()
{
    Channel channel;
    channel.Comms.QueuePublicAddressRequest();
    channel.Comms.QueuePublicAddressRequest();
    // Queueing never posts; only a timer step does.
    QVERIFY(channel.Poster->Requests.isEmpty());

    // The first step posts the head command and marks the channel busy.
    channel.Steps(1);
    QCOMPARE(channel.Poster->Requests, QList<QByteArray>{Request(PublicAddressCommand())});
    QVERIFY(channel.Comms.Busy());
    // Busy steps post nothing; five stay well short of the re-offer after ten.
    channel.Steps(5);
    QCOMPARE(channel.Poster->Requests.size(), 1);

    // The reply goes to the handler, the head command is removed and the channel is free, with the
    // second command still waiting.
    channel.Comms.DispatchReply(Reply12001.toLatin1());
    QCOMPARE(channel.PublicAddressReplies, QStringList{Reply12001});
    QCOMPARE(channel.Comms.Queue(), QStringList{PublicAddressCommand()});
    QVERIFY(!channel.Comms.Busy());

    // Only now does a step post the second command.
    channel.Steps(1);
    QCOMPARE(channel.Poster->Requests.size(), 2);
    QCOMPARE(channel.Poster->Requests.at(1), Request(PublicAddressCommand()));
    channel.Comms.DispatchReply(Reply12001.toLatin1());
    QCOMPARE(channel.PublicAddressReplies.size(), 2);
    QVERIFY(channel.Comms.Queue().isEmpty());

    const QString sending = QStringLiteral("Sending: ") + PublicAddressCommand();
    const QString received = QStringLiteral("RX from Server: ") + Reply12001;
    const QString queued = QStringLiteral("Queuing TX Command: ") + PublicAddressCommand();
    const QString blank = QStringLiteral(" ");
    // Each queue call traces its command and a blank; each post traces "Sending:" with no blank
    // after it; each dispatch traces "RX from Server:" and a blank.
    QCOMPARE(channel.Trace,
             QStringList({queued, blank, queued, blank, sending, received, blank, sending, received, blank}));
}

void TestCLComms::CommandInFlightIsOfferedAgainOnTheEleventhStep()
{
    Channel channel;
    channel.Comms.QueueUpdateCheck();
    channel.Steps(1);
    // Steps 2 to 11 are busy steps: TicksBusy counts them to 10 and nothing more is posted.
    channel.Steps(10);
    QCOMPARE(channel.Poster->Requests.size(), 1);
    QCOMPARE(channel.Comms.TicksBusy(), 10);

    // Step 12 posts the same command again, keeps the channel busy and restarts TicksBusy at 0,
    // each post tracing its own "Sending:" line.
    channel.Steps(1);
    QCOMPARE(channel.Poster->Requests.size(), 2);
    QCOMPARE(channel.Poster->Requests.at(1), Request(UpdateCheckCommand()));
    QVERIFY(channel.Comms.Busy());
    QCOMPARE(channel.Comms.TicksBusy(), 0);
    QCOMPARE(channel.Trace.count(QStringLiteral("Sending: ") + UpdateCheckCommand()), 2);
    // Another eleven steps repeat the cycle, giving a third post.
    channel.Steps(11);
    QCOMPARE(channel.Poster->Requests.size(), 3);

    // The late reply of the first post answers the command, once.
    channel.Comms.DispatchReply(Reply12400.toLatin1());
    QCOMPARE(channel.UpdateReplies, QStringList{Reply12400});
    // The one reply removes the command whichever post it answers; with the queue empty the next
    // step posts nothing.
    QVERIFY(channel.Comms.Queue().isEmpty());
    channel.Steps(1);
    QCOMPARE(channel.Poster->Requests.size(), 3);
}

// Each row gives a raw reply and the replies each handler should receive.
void TestCLComms::Dispatch_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("publicAddressReplies");
    QTest::addColumn<QStringList>("updateReplies");

    const QStringList none;
    QTest::newRow("public address") << Reply12001.toLatin1() << QStringList{Reply12001} << none;
    QTest::newRow("update") << Reply12400.toLatin1() << none << QStringList{Reply12400};
    QTest::newRow("blanks, tabs, line breaks and controls around it")
        << " \t\r\n" + Reply12001.toLatin1() + "\r\n\x01 \0"_qba << QStringList{Reply12001} << none;
    // Dispatch does not check RES; that is left to the handler.
    QTest::newRow("RES other than 0 is the handler's to judge")
        << "<comm-xml><CMD>12001</CMD><RES>2</RES></comm-xml>"_qba
        << QStringList{QStringLiteral("<comm-xml><CMD>12001</CMD><RES>2</RES></comm-xml>")} << none;
    // An "error" anywhere keeps the handler from running even with RES 0.
    QTest::newRow("RES 0 with an error word")
        << "<comm-xml><CMD>12001</CMD><RES>0</RES><IP>Error</IP></comm-xml>"_qba << none << none;
    QTest::newRow("worker's failure") << PostFailureText.toLatin1() << none << none;
    // CMD must be present and equal the number exactly; the extractor does not trim, so a leading
    // blank fails.
    QTest::newRow("without CMD") << "<comm-xml><RES>0</RES></comm-xml>"_qba << none << none;
    QTest::newRow("command of another number") << "<comm-xml><CMD>12002</CMD></comm-xml>"_qba << none << none;
    QTest::newRow("command number with blanks") << "<comm-xml><CMD> 12001</CMD></comm-xml>"_qba << none << none;
    // Bytes that are not XML give no CMD, so no handler runs.
    QTest::newRow("not XML") << "\xff\xfe garbage"_qba << none << none;
    QTest::newRow("empty") << QByteArray() << none << none;
    // One character per byte: the bytes are not decoded as UTF-8.
    QTest::newRow("8-bit bytes") << "<CMD>12001</CMD><IP>\xe9\xff</IP>"_qba
                                 << QStringList{QStringLiteral("<CMD>12001</CMD><IP>\u00e9\u00ff</IP>")} << none;
}

// Every reply removes the first command, whatever it says; a handler runs only for a reply
// without "error" that names its command.
void TestCLComms::Dispatch()
{
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, publicAddressReplies);
    QFETCH(QStringList, updateReplies);

    Channel channel;
    // Two commands are queued and the first posted, so every row can show that only the head is
    // removed and the second stays waiting.
    channel.Comms.QueuePublicAddressRequest();
    channel.Comms.QueueUpdateCheck();
    channel.Steps(1);
    // Cleared so only the lines of the dispatch itself are checked.
    channel.Trace.clear();

    channel.Comms.DispatchReply(reply);
    QCOMPARE(channel.PublicAddressReplies, publicAddressReplies);
    QCOMPARE(channel.UpdateReplies, updateReplies);
    // Even failed, empty or unmatched replies remove the head command and free the channel.
    QCOMPARE(channel.Comms.Queue(), QStringList{UpdateCheckCommand()});
    QVERIFY(!channel.Comms.Busy());
    QCOMPARE(channel.Trace.size(), 2);
    QVERIFY(channel.Trace.at(0).startsWith(QStringLiteral("RX from Server: ")));
    QCOMPARE(channel.Trace.at(1), QStringLiteral(" "));
    // 16 is the length of "RX from Server: ", so this is the reply as traced.
    const QString shown = channel.Trace.at(0).mid(16);
    // The traced reply is trimmed too: empty, or with characters above code 32 at both ends.
    QVERIFY(shown.isEmpty() || (shown.front().unicode() > 32 && shown.back().unicode() > 32));
}

// A handler may open a modal box: the command stays in flight until it returns.
void TestCLComms::BusyUntilTheHandlerReturns()
{
    Channel channel;
    bool busyInHandler = false;
    QStringList queueInHandler;
    // Replaces the recording update handler to look at the channel from inside the call.
    channel.Comms.SetUpdateHandler([&](const QString&) {
        busyInHandler = channel.Comms.Busy();
        queueInHandler = channel.Comms.Queue();
    });
    channel.Comms.QueueUpdateCheck();
    channel.Comms.QueuePublicAddressRequest();
    channel.Steps(1);
    channel.Comms.DispatchReply(Reply12400.toLatin1());
    QVERIFY(busyInHandler);
    // Within the handler the command is already off the queue yet the channel still reports busy,
    // so a timer step during the call posts nothing.
    QCOMPARE(queueInHandler, QStringList{PublicAddressCommand()});
    // Busy clears only once the handler returns.
    QVERIFY(!channel.Comms.Busy());
}

void TestCLComms::HandlerThatThrowsFreesTheChannel()
{
    Channel channel;
    // The handler's exception leaves DispatchReply, yet the channel ends up free.
    channel.Comms.SetPublicAddressHandler([](const QString&) { throw std::runtime_error("disk full"); });
    channel.Comms.QueuePublicAddressRequest();
    channel.Comms.QueueUpdateCheck();
    channel.Steps(1);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, channel.Comms.DispatchReply(Reply12001.toLatin1()));
    QVERIFY(!channel.Comms.Busy());
    // The next step therefore posts the waiting update check.
    channel.Steps(1);
    QCOMPARE(channel.Poster->Requests.constLast(), Request(UpdateCheckCommand()));
}

// Without a worker (the channel switched off) nothing leaves the machine: each command fails
// as a post without a connection would.
void TestCLComms::WithoutWorkerCommandsFailQuietly()
{
    QStringList trace;
    // Built without the Channel helper so no worker is ever set.
    CommandChannel comms(nullptr, [&](const QString& line) { trace.append(line); });
    int handled = 0;
    comms.SetPublicAddressHandler([&](const QString&) { ++handled; });
    comms.SetOnline(true);
    comms.QueuePublicAddressRequest();
    // One step pulls the command, traces "Sending:" and handles it as if the reply were the
    // worker's failure text: traced, no handler, command removed, channel free.
    comms.tmrCommandQueueTimer();
    QVERIFY(comms.Queue().isEmpty());
    QVERIFY(!comms.Busy());
    QCOMPARE(handled, 0);
    // mid(2) skips the queue line and its blank.
    QCOMPARE(trace.mid(2), QStringList({QStringLiteral("Sending: ") + PublicAddressCommand(),
                                        QStringLiteral("RX from Server: ") + PostFailureText, QStringLiteral(" ")}));
    // With nothing left, the next step stops the timer.
    comms.tmrCommandQueueTimer();
    QVERIFY(!comms.QueueTimer().isActive());
}

// The queue timer wakes the program only while a command waits or is in flight.
void TestCLComms::TimerRunsOnlyWhileSomethingWaits()
{
    Channel channel;
    // The timer fires every 1000 ms and stays stopped while the queue is empty.
    const QTimer& timer = channel.Comms.QueueTimer();
    QVERIFY(!timer.isActive());
    QCOMPARE(timer.interval(), 1000);

    channel.Comms.QueuePublicAddressRequest();
    // Queueing a command starts it.
    QVERIFY(timer.isActive());
    // The timer itself makes the step.
    QTRY_COMPARE_WITH_TIMEOUT(channel.Poster->Requests.size(), 1, 3000);
    // Busy steps keep it running.
    channel.Steps(3);
    QVERIFY(timer.isActive());

    channel.Comms.DispatchReply(Reply12001.toLatin1());
    // After the reply the next firing finds nothing waiting and stops the timer, posting nothing.
    QTRY_VERIFY_WITH_TIMEOUT(!timer.isActive(), 3000);
    QCOMPARE(channel.Poster->Requests.size(), 1);

    channel.Comms.QueueUpdateCheck();
    QVERIFY(timer.isActive());
    channel.Steps(1);
    // A failure reply frees the channel the same way, and one step then stops the timer.
    channel.Comms.DispatchReply(PostFailureText.toLatin1());
    channel.Steps(1);
    QVERIFY(!timer.isActive());
}

void TestCLComms::OnlineProbe_data()
{
    // Each row: whether the system reports a connection, the URL to probe, whether a worker is
    // set, what the probe answers, and the online state expected.
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QString>("probeUrl");
    QTest::addColumn<bool>("withWorker");
    QTest::addColumn<int>("probeAnswer"); // -1: none is asked for
    QTest::addColumn<bool>("online");

    // Never contacted: the recording worker only stores it.
    const QString url = QStringLiteral("http://127.0.0.1:9/");
    // Without a connection the channel goes offline without probing; with one, it probes only when
    // it has both a worker and a URL, and otherwise counts as online.
    QTest::newRow("no connection") << false << url << true << -1 << false;
    QTest::newRow("connected, no probe URL") << true << QString() << true << -1 << true;
    QTest::newRow("connected, the channel off") << true << url << false << -1 << true;
    QTest::newRow("connected, the page opens") << true << url << true << 1 << true;
    QTest::newRow("connected, the page fails") << true << url << true << 0 << false;
}

// The answer always comes from the event loop, so start-up and the first paint never wait for
// it; the commands that wait on it are queued when it comes.
void TestCLComms::OnlineProbe()
{
    QFETCH(bool, reachable);
    QFETCH(QString, probeUrl);
    QFETCH(bool, withWorker);
    QFETCH(int, probeAnswer);
    QFETCH(bool, online);

    Channel channel;
    // Drops the recording worker; channel.Poster is not read afterwards in this case.
    if (!withWorker)
        channel.Comms.SetPoster(nullptr);
    // Starts offline so the probe's outcome is what sets the state.
    channel.Comms.SetOnline(false);
    QSignalSpy known(&channel.Comms, &CommandChannel::OnlineKnown);
    // Queues a command when the signal comes; the helper queues only while online, so the queue
    // size shows the state at that moment.
    connect(&channel.Comms, &CommandChannel::OnlineKnown, &channel.Comms,
            [&channel] { channel.Comms.QueuePublicAddressRequest(); });

    channel.Comms.StartOnlineProbe(reachable, QUrl(probeUrl));
    QCOMPARE(known.size(), 0);
    if (probeAnswer >= 0) {
        QCOMPARE(channel.Poster->Probes, QList<QUrl>{QUrl(probeUrl)});
        // Processing events alone does not answer a probe that was asked for.
        QCoreApplication::processEvents();
        QCOMPARE(known.size(), 0);
        // The worker's answer decides the state.
        channel.Comms.ProbeAnswered(probeAnswer == 1);
    } else if (withWorker) {
        QVERIFY(channel.Poster->Probes.isEmpty());
    }
    // Spins the event loop until the one emission arrives.
    QTRY_COMPARE(known.size(), 1);
    QCOMPARE(known.at(0).at(0).toBool(), online);
    QCOMPARE(channel.Comms.Online(), online);
    QCOMPARE(channel.Comms.Queue().size(), online ? 1 : 0);

    // A stray answer changes nothing.
    channel.Comms.ProbeAnswered(!online);
    QCOMPARE(channel.Comms.Online(), online);
    QCOMPARE(known.size(), 1);
}

void TestCLComms::WorkerIsStoppedWithTheChannel()
{
    int stops = 0;
    {
        // Adds its stop count to the outer variable as it is destroyed, since the worker cannot be
        // read once the channel has deleted it.
        class CountingPoster : public FakePoster {
        public:
            explicit CountingPoster(int& stops) : Count(stops) {}
            ~CountingPoster() override { Count += Stops; }
            int& Count;
        };
        // A default-built channel; no trace callback is needed here.
        CommandChannel comms;
        comms.SetPoster(std::make_unique<CountingPoster>(stops));
    }
    // The channel's destruction stopped the worker exactly once before deleting it.
    QCOMPARE(stops, 1);
}

// Qt Network costs over a megabyte once loaded; only the channel's module may bring it in.
void TestCLComms::ChannelDoesNotLoadQtNetwork()
{
#ifdef Q_OS_LINUX
    Channel channel;
    channel.Comms.QueuePublicAddressRequest();
    channel.Steps(1);
    // Lists every file mapped into this process, shared libraries included; the library name is
    // matched as a substring.
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    QVERIFY(!maps.readAll().contains("libQt6Network"));
#else
    // Other systems have no such file.
    QSKIP("Reads the process's memory map");
#endif
}

// Runs without a GUI application; the timer still fires through the core event loop.
QTEST_GUILESS_MAIN(TestCLComms)
#include "TestCLComms.moc"
