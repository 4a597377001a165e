// SPDX-License-Identifier: GPL-3.0-or-later
#include "RawHttp.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <signal.h>
#include <sys/resource.h>

#include <memory>
#include <thread>

using namespace RawRequests;

namespace {

// Upper bound in milliseconds for each wait on the child process or on a socket, so a hung service
// ends the test instead of stalling it.
constexpr int WaitMs = 10000;

// The built service, started with `arguments`; the port it says it listens on, or 0.
int StartService(QProcess& process, const QStringList& arguments)
{
    // SERVICE_BINARY is defined by the build as the path of the program under test.
    process.start(QStringLiteral(SERVICE_BINARY), arguments);
    // One deadline covers all the reads, so several partial chunks together cannot wait longer
    // than WaitMs.
    const QDeadlineTimer deadline(WaitMs);
    // Waits for a whole first line on standard output, since the announcement may arrive in
    // several reads.
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(int(deadline.remainingTime())))
            return 0;
    }
    // The first line must be exactly this, newline included, on a loopback address; anything else
    // yields 0, which callers reject with port > 0. Example: "listening on [::1]:41234\n" gives
    // 41234.
    static const QRegularExpression listening(QStringLiteral(R"(^listening on (127\.0\.0\.1|\[::1\]):(\d+)\n$)"));
    const QRegularExpressionMatch match = listening.match(QString::fromUtf8(process.readLine()));
    return match.hasMatch() ? match.captured(2).toInt() : 0;
}

// A line of /proc/PID/status or /proc/PID/limits, whose first number is taken.
qint64 ProcessFigure(const QProcess& process, const QString& file, const QString& key)
{
    // Reads from /proc, so this works only while the child is still running; -1 means the file or
    // the line was not found.
    QFile proc(QStringLiteral("/proc/%1/%2").arg(process.processId()).arg(file));
    if (!proc.open(QIODevice::ReadOnly))
        return -1;
    // The colon is optional and blanks follow it, which matches both "VmHWM:   12345 kB" in status
    // and "Max open files  1024  4096  files" in limits, where the first number is the soft limit.
    const QRegularExpression line(u'^' + QRegularExpression::escape(key) + QStringLiteral(R"(:?\s+(\d+))"),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(proc.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

bool CanListenOn(const char* address)
{
    // Binds a fresh IPv6 stream socket to the address with port 0 and reports whether the bind
    // succeeded. The socket is closed at once, so only the ability to bind is probed.
    sockaddr_in6 any{};
    any.sin6_family = AF_INET6;
    inet_pton(AF_INET6, address, &any.sin6_addr);
    const int socket = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool bound = ::bind(socket, reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0;
    ::close(socket);
    return bound;
}

} // namespace

// The built program on a loopback address at a port it chose itself.
class TestServiceProcess : public QObject {
    Q_OBJECT

private slots:
    void AnswersAndStopsOnSignal_data();
    void AnswersAndStopsOnSignal();
    void ListensAloneOnAFreePort_data();
    void ListensAloneOnAFreePort();
    void StopsWithinTwoSeconds_data();
    void StopsWithinTwoSeconds();
    void HeaderFloodsLeaveMemoryLow();
    void OpenFileLimit_data();
    void OpenFileLimit();
    void BadCommandLine();
};

void TestServiceProcess::AnswersAndStopsOnSignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
}

void TestServiceProcess::AnswersAndStopsOnSignal()
{
    QFETCH(int, signal);

    QProcess service;
    // The --version and --force given here are what the 12400 reply below must carry.
    const int port = StartService(service, {"--listen", "127.0.0.1:0", "--version", "8.1", "--force"});
    QVERIFY(port > 0);

    // What the program sends, and a forwarded-for header that nobody is trusted to send.
    const QByteArray headers = "Accept: text/plain\r\nX-Forwarded-For: 203.0.113.7\r\n";
    RawConnection connection(port);
    QVERIFY(connection.Send(Post(Multipart(Part("XML", Command12001)), MultipartType, headers)));
    const RawResponse address = connection.Read();
    QCOMPARE(address.Status, 200);
    QCOMPARE(address.Body, QByteArray("<comm-xml><CMD>12001</CMD><RES>0</RES><IP>127.0.0.1</IP></comm-xml>"));
    QVERIFY(address.Header("Content-Type").startsWith("text/plain"));

    // The second request goes over the same connection, so the service must keep it open after the
    // first reply.
    QVERIFY(connection.Send(
        Post(Multipart(Part("XML", "XML=<comm-xml><CMD>12400</CMD><VERSION>7.04</VERSION></comm-xml>")))));
    const RawResponse update = connection.Read();
    QCOMPARE(update.Status, 200);
    QCOMPARE(update.Body,
             QByteArray("<comm-xml><CMD>12400</CMD><RES>0</RES><VERSION>8.1</VERSION><FORCE>Y</FORCE></comm-xml>"));

    // The signal is sent directly so that both SIGTERM and SIGINT are covered; either must lead to
    // a normal exit with code 0.
    QCOMPARE(::kill(pid_t(service.processId()), signal), 0);
    QVERIFY(service.waitForFinished(WaitMs));
    QCOMPARE(service.exitStatus(), QProcess::NormalExit);
    QCOMPARE(service.exitCode(), 0);

    // Standard error must hold exactly one access line per request, two here. Each line carries a
    // UTC timestamp, the client address, the method, the path and the status.
    const QStringList log = QString::fromUtf8(service.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    static const QRegularExpression line(
        QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ 127\.0\.0\.1 POST /mj82/tallybird8\.php 200$)"));
    QCOMPARE(log.size(), 2);
    for (const QString& entry : log)
        QVERIFY2(line.match(entry).hasMatch(), qPrintable(entry));
}

// Port 0 takes a free port; a second service on the same port fails instead of sharing it and
// taking half of its callers.
void TestServiceProcess::ListensAloneOnAFreePort_data()
{
    // listen is the host as given to --listen, and address is the host the client connects to and
    // the one the 12001 reply must echo, written without brackets.
    QTest::addColumn<QString>("listen");
    QTest::addColumn<QByteArray>("address");

    QTest::newRow("IPv4") << "127.0.0.1" << QByteArray("127.0.0.1");
    QTest::newRow("IPv6") << "[::1]" << QByteArray("::1");
}

void TestServiceProcess::ListensAloneOnAFreePort()
{
    QFETCH(QString, listen);
    QFETCH(QByteArray, address);
    if (address == "::1" && !CanListenOn("::1"))
        QSKIP("this machine has no IPv6 loopback address");

    QProcess first;
    const int port = StartService(first, {"--listen", listen + ":0"});
    QVERIFY(port > 0);
    // The client connects to the same loopback address, so the IP in the reply equals that
    // address.
    RawConnection connection(port, nullptr, address.constData());
    QVERIFY(connection.Send(Post(Multipart(Part("XML", Command12001)))));
    QCOMPARE(connection.Read().Body, "<comm-xml><CMD>12001</CMD><RES>0</RES><IP>" + address + "</IP></comm-xml>");

    QProcess second;
    const QString taken = listen + u':' + QString::number(port);
    // A second process is started on the port the first reported. It must exit with code 1, print
    // no listening line, and name the taken address in its error.
    second.start(QStringLiteral(SERVICE_BINARY), {"--listen", taken});
    QVERIFY(second.waitForFinished(WaitMs));
    QCOMPARE(second.exitCode(), 1);
    QVERIFY(second.readAllStandardOutput().isEmpty());
    QVERIFY(second.readAllStandardError().contains("cannot listen on " + taken.toUtf8()));

    // terminate sends SIGTERM; the first service must still exit with code 0 after the second
    // start was refused.
    first.terminate();
    QVERIFY(first.waitForFinished(WaitMs));
    QCOMPARE(first.exitCode(), 0);
}

// Whatever the clients do, SIGTERM ends the service within two seconds.
void TestServiceProcess::StopsWithinTwoSeconds_data()
{
    // opening is sent by each client right after it connects, trickle is sent every 100 ms after
    // the signal, and clients is the number of connections opened.
    QTest::addColumn<QByteArray>("opening");
    QTest::addColumn<int>("awaited"); // the status that comes before the signal is sent; 0: none
    QTest::addColumn<QByteArray>("trickle");
    QTest::addColumn<int>("clients");

    // The header never ends, so the service holds a half-read request when the signal arrives.
    QTest::newRow("trickling headers") << QByteArray("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ") << 0
                                       << QByteArray("a") << 1;
    // "100 Continue" shows that the request is in progress, and the stop waits for it as long as it may.
    QTest::newRow("trickling a body")
        << Post(QByteArray(1000, 'a'), MultipartType, "Expect: 100-continue\r\n").chopped(1000) << 100
        << QByteArray("a") << 1;
    // A complete GET gets 200, and the connection is then left open and idle.
    QTest::newRow("kept alive") << Get("/") << 200 << QByteArray() << 1;
    // 500 connections that send nothing check that many idle sockets do not hold up the stop.
    QTest::newRow("500 silent") << QByteArray() << 0 << QByteArray() << 500;
}

void TestServiceProcess::StopsWithinTwoSeconds()
{
    QFETCH(QByteArray, opening);
    QFETCH(int, awaited);
    QFETCH(QByteArray, trickle);
    QFETCH(int, clients);

    QProcess service;
    const int port = StartService(service, {"--listen", "127.0.0.1:0"});
    QVERIFY(port > 0);
    // The vector keeps every connection open until the test ends, including during the stop.
    std::vector<std::unique_ptr<RawConnection>> connections;
    for (int i = 0; i < clients; ++i) {
        connections.push_back(std::make_unique<RawConnection>(port));
        QVERIFY(connections.back()->IsConnected());
        connections.back()->Send(opening);
    }
    // Waiting for the first status ensures the service has read the opening before the signal is
    // sent.
    if (awaited != 0)
        QCOMPARE(connections.front()->Read().Status, awaited);

    QElapsedTimer elapsed;
    elapsed.start();
    QCOMPARE(::kill(pid_t(service.processId()), SIGTERM), 0);
    // A byte every 100 ms from the first client while the service stops, for at most 3 s.
    for (int i = 0; i < 30 && service.state() != QProcess::NotRunning; ++i) {
        if (!trickle.isEmpty())
            connections.front()->Send(trickle);
        // waitForFinished(100) paces the trickle and also returns early once the service has
        // exited.
        service.waitForFinished(100);
    }
    // The loop may run up to 3 s, so a slow stop is measured rather than cut off; the 2000 ms
    // bound is checked separately.
    QVERIFY(service.state() == QProcess::NotRunning);
    QVERIFY2(elapsed.elapsed() < 2000, qPrintable(QString::number(elapsed.elapsed())));
    QCOMPARE(service.exitCode(), 0);
}

// Eight clients each send a million header lines (110 MB): each is refused with 431 after a
// little of it, and the service's resident memory never comes near what was sent.
void TestServiceProcess::HeaderFloodsLeaveMemoryLow()
{
    QProcess service;
    const int port = StartService(service, {"--listen", "127.0.0.1:0"});
    QVERIFY(port > 0);
    // Each line is 9 + 99 + 2 = 110 bytes, so one block of 600 lines is 66,000 bytes. 1,000,000 /
    // 600 = 1666 blocks make about 110 MB per client.
    const QByteArray lines = QByteArray("X-Flood: " + QByteArray(99, 'f') + "\r\n").repeated(600);
    std::vector<int> statuses(8);
    std::vector<qint64> sent(8);
    std::vector<std::thread> flooders;
    for (std::size_t client = 0; client < statuses.size(); ++client) {
        // Each thread writes only its own slots of statuses and sent, and the main thread reads
        // them only after join.
        flooders.emplace_back([&, client] {
            RawConnection connection(port);
            connection.Send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");
            for (int i = 0; i < 1'000'000 / 600; ++i) {
                // The loop stops when poll times out, when the service has something to read (its
                // reply), or when the socket can no longer be written.
                pollfd socket{connection.Descriptor(), POLLIN | POLLOUT, 0};
                if (::poll(&socket, 1, WaitMs) <= 0 || (socket.revents & POLLIN) != 0 ||
                    (socket.revents & POLLOUT) == 0)
                    break;
                // The non-blocking send may take part of the block or none of it. EAGAIN counts as
                // zero bytes and the loop polls again; any other error ends the loop.
                const ssize_t taken =
                    ::send(socket.fd, lines.constData(), std::size_t(lines.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
                if (taken < 0 && errno != EAGAIN)
                    break;
                sent[client] += std::max<ssize_t>(taken, 0);
            }
            // The reply is read after sending stops, and each client must find a 431 there.
            statuses[client] = connection.Read().Status;
        });
    }
    for (std::thread& flooder : flooders)
        flooder.join();
    for (std::size_t client = 0; client < statuses.size(); ++client) {
        QCOMPARE(statuses[client], 431);
        // Fewer than 4 MiB accepted per client shows that the service stopped reading soon after
        // refusing, rather than taking in the whole flood.
        QVERIFY2(sent[client] < 4 * 1024 * 1024, qPrintable(QString::number(sent[client])));
    }
    // VmHWM is the peak resident memory in KiB. It must stay under 32 MiB although the eight
    // clients together tried to send about 880 MB.
    const qint64 peakKiB = ProcessFigure(service, "status", "VmHWM");
    QVERIFY2(peakKiB > 0 && peakKiB < 32 * 1024, qPrintable(QString::number(peakKiB)));
    service.terminate();
    QVERIFY(service.waitForFinished(WaitMs));
}

// The service raises its soft limit of open files to hold its connections, and with a hard
// limit below that serves fewer and says so.
void TestServiceProcess::OpenFileLimit_data()
{
    // A hard value of -1 keeps the inherited hard limit. softAfter is the soft limit the service
    // must end with, and said is a text its standard error must contain; empty means no "at most"
    // notice at all.
    QTest::addColumn<int>("soft");
    QTest::addColumn<int>("hard");
    QTest::addColumn<int>("softAfter");
    QTest::addColumn<QByteArray>("said");

    // With a low soft limit and room above it, the soft limit is raised to 10064.
    QTest::newRow("soft limit low") << 1024 << -1 << 10064 << QByteArray();
    // With the hard limit at 256 the soft limit cannot rise. The notice names 192 connections, 64
    // below 256, the same margin as between 10064 and 10000.
    QTest::newRow("hard limit low") << 256 << 256 << 256
                                    << QByteArray("at most 192 connections at a time: the limit of open files is 256");
}

void TestServiceProcess::OpenFileLimit()
{
    QFETCH(int, soft);
    QFETCH(int, hard);
    QFETCH(int, softAfter);
    QFETCH(QByteArray, said);

    rlimit own{};
    getrlimit(RLIMIT_NOFILE, &own);
    // When hard is -1 the child inherits this process's hard limit, so the row is skipped if that
    // limit cannot reach softAfter.
    if (hard < 0 && own.rlim_max < rlim_t(softAfter))
        QSKIP("the hard limit of open files here is below what the service asks for");
    QProcess service;
    // The modifier runs in the child after fork and before exec, so the new limits apply only to
    // the service.
    service.setChildProcessModifier([soft, hard] {
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = rlim_t(soft);
        if (hard >= 0)
            limit.rlim_max = rlim_t(hard);
        setrlimit(RLIMIT_NOFILE, &limit);
    });
    const int port = StartService(service, {"--listen", "127.0.0.1:0"});
    QVERIFY(port > 0);
    // The first number on the "Max open files" line is the soft limit.
    QCOMPARE(ProcessFigure(service, "limits", "Max open files"), qint64(softAfter));
    RawConnection connection(port);
    QVERIFY(connection.Send(Get("/")));
    // One request checks that the service still serves under the given limits.
    QCOMPARE(connection.Read().Status, 200);
    service.terminate();
    QVERIFY(service.waitForFinished(WaitMs));
    // Standard error is read after exit, so it holds everything the service wrote.
    const QByteArray errors = service.readAllStandardError();
    if (said.isEmpty())
        QVERIFY2(!errors.contains("at most"), errors.constData());
    else
        QVERIFY2(errors.contains(said), errors.constData());
}

void TestServiceProcess::BadCommandLine()
{
    QProcess service;
    // A request timeout of 0 is out of range. The service must exit with code 2, unlike the 1 used
    // when it cannot listen, and print nothing on standard output.
    service.start(QStringLiteral(SERVICE_BINARY), {"--listen", "127.0.0.1:0", "--request-timeout", "0"});
    QVERIFY(service.waitForFinished(WaitMs));
    QCOMPARE(service.exitCode(), 2);
    QVERIFY(service.readAllStandardOutput().isEmpty());
    QVERIFY(service.readAllStandardError().contains("--request-timeout"));
}

QTEST_GUILESS_MAIN(TestServiceProcess)
#include "TestServiceProcess.moc"
