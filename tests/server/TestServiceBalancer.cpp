// SPDX-License-Identifier: GPL-3.0-or-later
#include "RawHttp.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace RawRequests;

namespace {

// Bounds each wait on a process in this file: a copy's start, the wait for a copy or nginx to
// exit, and the wait for nginx to accept connections.
constexpr int WaitMs = 10000;
// Split into halves at 5000: tickets below it run at once, the rest wait for the restart. The stop
// comes once 2500 have been answered.
constexpr int Requests = 10000;
constexpr int Clients = 8;

// Built once and only read by all client threads.
const QByteArray Command = Post(Multipart(Part("XML", Command12001)));

// The body a copy returns for a 12001 command, holding the address it took for the caller.
QByteArray Reply12001(const QByteArray& address)
{
    return "<comm-xml><CMD>12001</CMD><RES>0</RES><IP>" + address + "</IP></comm-xml>";
}

// A port on 127.0.0.1 that nobody listens on now.
int FreePort()
{
    // Binding port 0 on the loopback address lets the kernel choose an unused port; getsockname
    // then reads back the number it chose.
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(socket, reinterpret_cast<const sockaddr*>(&address), length);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket);
    return ntohs(address.sin_port);
}

// One copy of the built service at 127.0.0.1:`port`, nginx its trusted proxy, its log written to
// `log`; false when it did not say that it listens.
bool StartCopy(QProcess& copy, int port, const QString& log)
{
    // The copy's standard error goes to the log file, so the line read here comes from its
    // standard output.
    const QString listen = QStringLiteral("127.0.0.1:%1").arg(port);
    copy.setStandardErrorFile(log);
    copy.start(QStringLiteral(SERVICE_BINARY), {"--listen", listen, "--trusted-proxy", "127.0.0.1"});
    const QDeadlineTimer deadline(WaitMs);
    // waitForReadyRead fails when the copy exits or the remaining time runs out, so the whole wait
    // stays within WaitMs.
    while (!copy.canReadLine()) {
        if (!copy.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    // Only the first whole line counts, and it must match exactly, including the newline.
    return copy.readLine() == "listening on " + listen.toUtf8() + '\n';
}

// The requests a copy answered, from the log it wrote.
int AnsweredIn(const QString& log)
{
    QFile file(log);
    // Counts log lines ending in status 200. It returns -1 when the log cannot be opened, which
    // fails every "> 0" check.
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count(" 200\n")) : -1;
}

} // namespace

// Two copies of the built service behind Debian's nginx, run by the test without root, with the
// example configuration from server/ on ports of the test's own.
class TestServiceBalancer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void EveryRequestAnsweredWhileACopyRestarts();
    void CallersKeepTheirAddresses();

private:
    // Holds the logs, both configuration files and nginx's pid and temporary directories; it is
    // removed with the test object.
    QTemporaryDir Prefix;
    QProcess Copies[2];
    int CopyPorts[2] = {};
    QProcess Nginx;
    int NginxPort = 0;
};

void TestServiceBalancer::initTestCase()
{
    // With paths given, findExecutable searches only these directories, not PATH.
    const QString nginx = QStandardPaths::findExecutable(QStringLiteral("nginx"), {"/usr/sbin", "/usr/local/sbin"});
    if (nginx.isEmpty())
        QSKIP("nginx is not installed");
    QVERIFY(Prefix.isValid());

    for (int i = 0; i < 2; ++i) {
        CopyPorts[i] = FreePort();
        QVERIFY(StartCopy(Copies[i], CopyPorts[i], Prefix.filePath(QStringLiteral("copy%1.log").arg(i))));
    }
    NginxPort = FreePort();

    QFile exampleFile(QStringLiteral(NGINX_EXAMPLE));
    QVERIFY(exampleFile.open(QIODevice::ReadOnly));
    QByteArray example = exampleFile.readAll();
    // Returns whether the text was there, so the QVERIFYs fail when the example no longer holds
    // the expected lines.
    const auto replace = [&example](const QByteArray& from, const QByteArray& to) {
        const bool found = example.contains(from);
        example.replace(from, to);
        return found;
    };
    QVERIFY(replace("server 127.0.0.1:8080;", "server 127.0.0.1:" + QByteArray::number(CopyPorts[0]) + ';'));
    QVERIFY(replace("server 127.0.0.1:8081;", "server 127.0.0.1:" + QByteArray::number(CopyPorts[1]) + ';'));
    QVERIFY(replace("listen 80;", "listen 127.0.0.1:" + QByteArray::number(NginxPort) + ';'));
    QFile site(Prefix.filePath(QStringLiteral("tallybird-service.conf")));
    QVERIFY(site.open(QIODevice::WriteOnly) && site.write(example) == example.size());
    site.close();

    // Every path nginx would write to lies in the prefix.
    const QByteArray prefix = Prefix.path().toUtf8();
    // "daemon off" and "master_process off" keep nginx as the single foreground process this
    // QProcess owns, so terminate reaches it. Every path is in the prefix, so no system directory
    // needs root.
    const QByteArray main = "daemon off;\n"
                            "master_process off;\n"
                            "pid " +
                            prefix +
                            "/nginx.pid;\n"
                            "error_log stderr warn;\n"
                            "events { worker_connections 1024; }\n"
                            "http {\n"
                            "    access_log off;\n"
                            "    client_body_temp_path " +
                            prefix +
                            "/client_body;\n"
                            "    proxy_temp_path " +
                            prefix +
                            "/proxy;\n"
                            "    fastcgi_temp_path " +
                            prefix +
                            "/fastcgi;\n"
                            "    uwsgi_temp_path " +
                            prefix +
                            "/uwsgi;\n"
                            "    scgi_temp_path " +
                            prefix +
                            "/scgi;\n"
                            "    include " +
                            prefix +
                            "/tallybird-service.conf;\n"
                            "}\n";
    QFile conf(Prefix.filePath(QStringLiteral("nginx.conf")));
    QVERIFY(conf.open(QIODevice::WriteOnly) && conf.write(main) == main.size());
    conf.close();

    Nginx.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Nginx.start(nginx, {"-p", Prefix.path() + u'/', "-c", conf.fileName(), "-e", "stderr"});
    QVERIFY(Nginx.waitForStarted(WaitMs));
    const QDeadlineTimer deadline(WaitMs);
    bool listening = false;
    // waitForFinished(10) is used as a 10 ms pause that also ends the loop early if nginx exits.
    while (!listening && !deadline.hasExpired() && Nginx.state() == QProcess::Running) {
        listening = RawConnection(NginxPort).IsConnected();
        Nginx.waitForFinished(10);
    }
    QVERIFY2(listening, "nginx did not start");
}

void TestServiceBalancer::cleanupTestCase()
{
    // nginx stops first, so no request reaches a copy while the copies exit.
    Nginx.terminate();
    Nginx.waitForFinished(WaitMs);
    for (QProcess& copy : Copies) {
        copy.terminate();
        copy.waitForFinished(WaitMs);
    }
}

// Eight clients send 10,000 commands through nginx: the second copy is stopped while the first
// half goes, and the second half waits until it has been started again on its port. Every one is
// answered, by whichever copy is there.
void TestServiceBalancer::EveryRequestAnsweredWhileACopyRestarts()
{
    std::mutex mutex;
    std::condition_variable changed;
    int done = 0;
    bool restarted = false;
    // Waits at most 60 s and returns the condition's last value, so a stalled run fails instead of
    // hanging.
    const auto waitUntil = [&](const std::function<bool()>& condition) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60), condition);
    };
    std::atomic<int> next = 0;
    std::atomic<int> failed = 0;
    std::vector<std::thread> clients;
    for (int client = 0; client < Clients; ++client) {
        clients.emplace_back([&] {
            auto connection = std::make_unique<RawConnection>(NginxPort);
            // Each ticket number comes from the atomic counter and goes to one client only, so
            // exactly Requests commands are sent across all threads.
            for (int ticket = next++; ticket < Requests; ticket = next++) {
                // Tickets 0 to 4999 never wait, so done can reach 5000 before the restart. Tickets
                // from 5000 on hold their client until then.
                if (ticket >= Requests / 2)
                    waitUntil([&] { return restarted; });
                connection->Send(Command);
                const RawResponse response = connection->Read();
                if (response.Status != 200 || response.Body != Reply12001("127.0.0.1"))
                    failed += 1;
                // nginx ends a kept-alive connection after its thousandth request.
                if (response.Status == 0 || response.Header("Connection") == "close")
                    connection = std::make_unique<RawConnection>(NginxPort);
                {
                    // Changed under the mutex so waitUntil's conditions see it consistently.
                    // Waiters are notified after the lock is released.
                    const std::lock_guard lock(mutex);
                    done += 1;
                }
                changed.notify_all();
            }
        });
    }

    // At 2500 answers the first half is still in flight, so nginx must route around the stopped
    // copy.
    const bool stopReached = waitUntil([&] { return done >= Requests / 4; });
    ::kill(pid_t(Copies[1].processId()), SIGTERM);
    // The later exit code check of 0 shows the copy ended normally on SIGTERM.
    const bool stopped = Copies[1].waitForFinished(WaitMs);
    // Read after the copy exited, so the count is final.
    const int answeredBeforeStop = AnsweredIn(Prefix.filePath(QStringLiteral("copy1.log")));
    const bool halfDone = waitUntil([&] { return done == Requests / 2; });
    // Starts on the same port, so the upstream entry nginx has reaches the copy again. A new log
    // leaves copy1.log holding only the first run.
    const bool started = StartCopy(Copies[1], CopyPorts[1], Prefix.filePath(QStringLiteral("copy1-again.log")));
    {
        const std::lock_guard lock(mutex);
        // Set even when the start failed, so blocked clients continue; the failure is reported
        // through started.
        restarted = true;
    }
    changed.notify_all();
    // The threads are joined before any QVERIFY, because a failing check returns early, and
    // destroying a joinable std::thread calls std::terminate.
    for (std::thread& client : clients)
        client.join();

    QVERIFY(stopReached && halfDone);
    QVERIFY(stopped);
    QCOMPARE(Copies[1].exitCode(), 0);
    QVERIFY(started);
    QCOMPARE(done, Requests);
    QCOMPARE(failed.load(), 0);
    // Both copies took a share before the stop.
    QVERIFY(answeredBeforeStop > 0);
    QVERIFY(AnsweredIn(Prefix.filePath(QStringLiteral("copy0.log"))) > 0);
}

// With nginx as the trusted proxy, each caller is given its own address.
void TestServiceBalancer::CallersKeepTheirAddresses()
{
    for (int host = 2; host <= 9; ++host) {
        const QByteArray address = "127.0.0." + QByteArray::number(host);
        RawConnection connection(NginxPort, address.constData());
        QVERIFY2(connection.IsConnected(), address.constData());
        QVERIFY(connection.Send(Command));
        const RawResponse response = connection.Read();
        QCOMPARE(response.Status, 200);
        QCOMPARE(response.Body, Reply12001(address));
    }
}

// If initTestCase calls QSKIP, every test function is skipped.
QTEST_GUILESS_MAIN(TestServiceBalancer)
#include "TestServiceBalancer.moc"
