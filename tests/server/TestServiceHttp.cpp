// SPDX-License-Identifier: GPL-3.0-or-later
#include "HttpService.h"
#include "ListenSocket.h"
#include "RawHttp.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using namespace RawRequests;

namespace {

const QByteArray Reply12001 = "<comm-xml><CMD>12001</CMD><RES>0</RES><IP>127.0.0.1</IP></comm-xml>";

// A body of exactly `size` bytes that holds a good 12001 command, padded with the blanks the
// service trims off the command.
QByteArray BodyOfSize(qsizetype size)
{
    const qsizetype frame = Multipart(Part("XML", "")).size() + Command12001.size();
    return Multipart(Part("XML", Command12001 + QByteArray(size - frame, ' ')));
}

// A GET whose request line and headers come to exactly `size` bytes.
QByteArray GetOfSize(qsizetype size)
{
    const QByteArray start = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Padding: ";
    return start + QByteArray(size - start.size() - 4, 'p') + "\r\n\r\n";
}

ServiceConfig TestConfig()
{
    ServiceConfig config;
    config.Version = "8.1";
    // Trusted, so that the forwarded-for glue can be shown from here.
    config.TrustedProxies.push_back(*AddressRange::Parse("127.0.0.1"));
    return config;
}

// The service in this process on 127.0.0.1 at a free port, its log lines kept.
class ServedHere {
    // Before the service, which may still log while it stops.
    std::mutex Mutex;
    std::condition_variable Written;
    QStringList Lines;

public:
    explicit ServedHere(std::chrono::seconds requestTimeout)
        : Service(TestConfig(), requestTimeout, [this](const std::string& line) { Append(line); })
    {
        const ListenSocket listening = OpenListenSocket("127.0.0.1", 0);
        if (listening.Socket >= 0 && Service.Start(listening.Socket, MaxConnections))
            Port = listening.Port;
    }

    QStringList LogLines()
    {
        const std::lock_guard lock(Mutex);
        return Lines;
    }

    // Whether a line from 127.0.0.1 ending in `ending` ("GET / 200") comes after the first `from`
    // lines, within `waitMs`.
    bool WaitForLogLine(const QString& ending, qsizetype from, int waitMs = 5000)
    {
        const QRegularExpression line(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ 127\.0\.0\.1 )") +
                                      QRegularExpression::escape(ending) + u'$');
        std::unique_lock lock(Mutex);
        return Written.wait_for(lock, std::chrono::milliseconds(waitMs), [&] {
            return std::any_of(Lines.cbegin() + std::min(from, Lines.size()), Lines.cend(),
                               [&](const QString& logged) { return line.match(logged).hasMatch(); });
        });
    }

    HttpService Service;
    int Port = 0;

private:
    void Append(const std::string& line)
    {
        {
            const std::lock_guard lock(Mutex);
            Lines.append(QString::fromStdString(line));
        }
        Written.notify_all();
    }
};

} // namespace

// The service on a real socket at 127.0.0.1, served from this process: the limits, the
// multipart parsing, keep-alive, the deadline and the log lines around the rules.
class TestServiceHttp : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void Bodies_data();
    void Bodies();
    void Refusals_data();
    void Refusals();
    void HeaderLimit_data();
    void HeaderLimit();
    void HeaderFloodIsCutShort();
    void KeepAlive_data();
    void KeepAlive();
    void TricklersDoNotStarveOthers();
    void DeadlineCuts_data();
    void DeadlineCuts();
    void StopRefusesNewCallersAtOnce();
    void ForwardedFor_data();
    void ForwardedFor();
    void Pages_data();
    void Pages();

private:
    // What the service answers to `request` on a connection of its own.
    RawResponse Exchange(const QByteArray& request);

    std::unique_ptr<ServedHere> Served;
};

void TestServiceHttp::initTestCase()
{
    Served = std::make_unique<ServedHere>(std::chrono::seconds(10));
    QVERIFY(Served->Port > 0);
}

void TestServiceHttp::cleanupTestCase()
{
    Served.reset();
}

RawResponse TestServiceHttp::Exchange(const QByteArray& request)
{
    RawConnection connection(Served->Port);
    if (!connection.IsConnected())
        return {};
    // A refused body may be cut off unsent; the answer still comes.
    connection.Send(request);
    return connection.Read();
}

void TestServiceHttp::Bodies_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");

    const auto error = [](const QByteArray& message) {
        return "<comm-xml><RES>1</RES><ERROR>" + message + "</ERROR></comm-xml>";
    };

    QTest::newRow("one XML field") << MultipartType << Multipart(Part("XML", Command12001)) << 200 << Reply12001;
    QTest::newRow("two XML fields") << MultipartType << Multipart(Part("XML", Command12001) + Part("XML", Command12001))
                                    << 400 << error("the body must hold one text field named XML");
    QTest::newRow("no XML field") << MultipartType << Multipart(Part("CMD", Command12001)) << 400
                                  << error("the body must hold one text field named XML");
    QTest::newRow("XML field as a file")
        << MultipartType
        << Multipart("--" + Boundary + "\r\nContent-Disposition: form-data; name=\"XML\"; filename=\"c.xml\"\r\n\r\n" +
                     Command12001 + "\r\n")
        << 400 << error("the body must hold one text field named XML");
    QTest::newRow("empty body") << MultipartType << QByteArray() << 400
                                << error("the body must hold one text field named XML");
    QTest::newRow("url-encoded form") << QByteArray("application/x-www-form-urlencoded") << Command12001 << 415
                                      << error("the body is not multipart/form-data");
    QTest::newRow("plain text") << QByteArray("text/plain") << Command12001 << 415
                                << error("the body is not multipart/form-data");
    QTest::newRow("multipart cut short") << MultipartType << Part("XML", Command12001).chopped(10) << 400
                                         << error("malformed request");
    QTest::newRow("multipart without boundary")
        << QByteArray("multipart/form-data") << Multipart(Part("XML", Command12001)) << 400
        << error("malformed request");
    QTest::newRow("exactly 64 KiB") << MultipartType << BodyOfSize(64 * 1024) << 200 << Reply12001;
    QTest::newRow("one byte over 64 KiB")
        << MultipartType << BodyOfSize(64 * 1024 + 1) << 413 << error("request body too large");
}

void TestServiceHttp::Bodies()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QByteArray, reply);

    const RawResponse response = Exchange(Post(body, contentType));
    QCOMPARE(response.Status, status);
    QCOMPARE(response.Body, reply);
    QVERIFY(response.Header("Content-Type").startsWith("text/plain"));
}

// Requests answered from their line and headers alone, their bodies never read: the answer comes
// though the body never does, the connection is closed after it, so that what was sent after it
// is never taken for a request, and the log line names the peer and what was read of the request.
void TestServiceHttp::Refusals_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("shown");
    QTest::addColumn<QString>("logged");

    const QByteArray head =
        "POST /mj82/tallybird8.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + MultipartType + "\r\n";
    const QByteArray next = Get("/reviewers.php");
    QTest::newRow("chunked body") << head + "Transfer-Encoding: chunked\r\n\r\n" + next << 411
                                  << QByteArray("<ERROR>a body needs a Content-Length</ERROR>")
                                  << QStringLiteral("POST /mj82/tallybird8.php 411");
    QTest::newRow("POST without a length")
        << head + "\r\n" + next << 411 << QByteArray("<ERROR>a body needs a Content-Length</ERROR>")
        << QStringLiteral("POST /mj82/tallybird8.php 411");
    QTest::newRow("100 MB announced, none sent") << head + "Content-Length: 104857600\r\n\r\n"
                                                 << 413 << QByteArray("<ERROR>request body too large</ERROR>")
                                                 << QStringLiteral("POST /mj82/tallybird8.php 413");
    QTest::newRow("a megabyte sent") << head + "Content-Length: 1048576\r\n\r\n" + QByteArray(1024 * 1024, 'x') << 413
                                     << QByteArray("<ERROR>request body too large</ERROR>")
                                     << QStringLiteral("POST /mj82/tallybird8.php 413");
    QTest::newRow("a body on a page, too large")
        << QByteArray("GET /credits.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 65537\r\n\r\n") << 413
        << QByteArray("<h1>Error 413</h1>") << QStringLiteral("GET /credits.php 413");
    QTest::newRow("headers over 16 KiB") << head + "X-Padding: " + QByteArray(16 * 1024, 'p') +
                                                "\r\nContent-Length: 10\r\n\r\n"
                                         << 431 << QByteArray("<ERROR>request headers too large</ERROR>")
                                         << QStringLiteral("POST /mj82/tallybird8.php 431");
    // Refused by the library itself: the method is not handed over, the path is when it was read.
    QTest::newRow("headers past the connection's memory")
        << "GET /credits.php HTTP/1.1\r\nX-Padding: " + QByteArray(64 * 1024, 'p') + "\r\n\r\n"
        << 431 << QByteArray() << QStringLiteral("- /credits.php 431");
    QTest::newRow("request line too long")
        << Get('/' + QByteArray(64 * 1024, 'p')) << 414 << QByteArray() << QStringLiteral("- - 400");
    QTest::newRow("not HTTP") << QByteArray("\x16\x03\x01\x02\x05\x01\x07\x01\xfc\x03\x03\r\n\r\n") << 0 << QByteArray()
                              << QStringLiteral("- - 400");
}

void TestServiceHttp::Refusals()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QFETCH(QByteArray, shown);
    QFETCH(QString, logged);

    const qsizetype linesBefore = Served->LogLines().size();
    RawConnection connection(Served->Port);
    QVERIFY(connection.IsConnected());
    connection.Send(request);
    const RawResponse response = connection.Read();
    QCOMPARE(response.Status, status);
    QVERIFY2(response.Body.contains(shown), response.Body.constData());
    QVERIFY(connection.WaitClosed(5000));
    QVERIFY2(connection.Pending.isEmpty(), connection.Pending.constData());
    QVERIFY2(Served->WaitForLogLine(logged, linesBefore), qPrintable(Served->LogLines().join(u'\n')));
}

// The request line and the headers may come to 16 KiB together.
void TestServiceHttp::HeaderLimit_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");

    QTest::newRow("16 KiB") << GetOfSize(16 * 1024) << 200;
    QTest::newRow("one byte more") << GetOfSize(16 * 1024 + 1) << 431;
    // The library keeps a little memory per header line and refuses a great many of them early.
    QTest::newRow("a thousand short lines")
        << "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n" + QByteArray("A: b\r\n").repeated(1000) + "\r\n"
        << 431;
}

void TestServiceHttp::HeaderLimit()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);

    QCOMPARE(Exchange(request).Status, status);
}

// A million header lines (110 MB) are not read: the service answers once its limit is passed
// and takes no more.
void TestServiceHttp::HeaderFloodIsCutShort()
{
    RawConnection connection(Served->Port);
    QVERIFY(connection.Send("GET /credits.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    const QByteArray lines = QByteArray("X-Flood: " + QByteArray(99, 'f') + "\r\n").repeated(600);
    qint64 sent = 0;
    // Bounded: at most the million lines, each wait for the socket at most 10 s.
    for (int i = 0; i < 1'000'000 / 600; ++i) {
        pollfd socket{connection.Descriptor(), POLLIN | POLLOUT, 0};
        if (::poll(&socket, 1, 10000) <= 0 || (socket.revents & POLLIN) != 0 || (socket.revents & POLLOUT) == 0)
            break;
        const ssize_t taken =
            ::send(socket.fd, lines.constData(), std::size_t(lines.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (taken < 0 && errno != EAGAIN)
            break;
        sent += std::max<ssize_t>(taken, 0);
    }
    QCOMPARE(connection.Read().Status, 431);
    QVERIFY2(sent < 4 * 1024 * 1024, qPrintable(QString::number(sent)));
}

void TestServiceHttp::KeepAlive_data()
{
    QTest::addColumn<QByteArrayList>("requests");
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<bool>("closedAfter");

    const QByteArray command = Post(Multipart(Part("XML", Command12001)));
    QTest::newRow("pages and commands") << QByteArrayList{Get("/credits.php"), command, Get("/update.php"), command}
                                        << QList<int>{200, 200, 200, 200} << false;
    QTest::newRow("a refused command") << QByteArrayList{Post(Multipart(Part("CMD", Command12001))), Get("/")}
                                       << QList<int>{400, 200} << false;
    // Its body holds a request, which must be read as the body and not answered.
    QTest::newRow("a body on a GET")
        << QByteArrayList{"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 23\r\n\r\n" +
                              Get("/admin.php").left(23),
                          Get("/reviewers.php")}
        << QList<int>{200, 200} << false;
    QTest::newRow("HTTP/1.0") << QByteArrayList{"GET / HTTP/1.0\r\n\r\n"} << QList<int>{200} << true;
    QTest::newRow("Connection: close")
        << QByteArrayList{"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"} << QList<int>{200} << true;
}

void TestServiceHttp::KeepAlive()
{
    QFETCH(QByteArrayList, requests);
    QFETCH(QList<int>, statuses);
    QFETCH(bool, closedAfter);

    RawConnection connection(Served->Port);
    for (qsizetype i = 0; i < requests.size(); ++i) {
        QVERIFY(connection.Send(requests[i]));
        QCOMPARE(connection.Read().Status, statuses[i]);
    }
    if (closedAfter)
        QVERIFY(connection.WaitClosed(5000));
    QVERIFY2(connection.Pending.isEmpty(), connection.Pending.constData());
}

// Far more clients than the service has threads, each in the middle of its request: a normal
// request is answered at once, and they are all still connected, neither dropped nor served
// one after another.
void TestServiceHttp::TricklersDoNotStarveOthers()
{
    std::vector<std::unique_ptr<RawConnection>> tricklers;
    for (int i = 0; i < 200; ++i) {
        tricklers.push_back(std::make_unique<RawConnection>(Served->Port));
        QVERIFY(tricklers.back()->Send("GET /credits.php HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: a"));
    }
    RawConnection normal(Served->Port);
    QVERIFY(normal.Send(Post(Multipart(Part("XML", Command12001)))));
    const RawResponse response = normal.Read(5000);
    QCOMPARE(response.Status, 200);
    QCOMPARE(response.Body, Reply12001);
    for (const auto& trickler : tricklers)
        QVERIFY(!trickler->IsClosedNow());
}

// A request has the service's deadline from its first byte, however it trickles; the connection
// is then closed unanswered and the log names what was read. A second service, with a deadline
// of one second.
void TestServiceHttp::DeadlineCuts_data()
{
    QTest::addColumn<QByteArray>("opening");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QByteArray>("trickle");
    QTest::addColumn<QStringList>("logged");

    QTest::newRow("silent") << QByteArray() << false << QByteArray() << QStringList{"- - 408"};
    QTest::newRow("request line") << QByteArray("GET /cred") << false << QByteArray("i") << QStringList{"- - 408"};
    QTest::newRow("headers") << QByteArray("GET /credits.php HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ") << false
                             << QByteArray("a") << QStringList{"- /credits.php 408"};
    QTest::newRow("body") << Post(QByteArray(1000, 'a')).chopped(1000) << false << QByteArray("a")
                          << QStringList{"POST /mj82/tallybird8.php 408"};
    // The deadline starts again after an answer; a connection kept alive and left silent is
    // closed with no request to log.
    QTest::newRow("kept alive, then silent") << Get("/") << true << QByteArray() << QStringList{"GET / 200"};
}

void TestServiceHttp::DeadlineCuts()
{
    QFETCH(QByteArray, opening);
    QFETCH(bool, answered);
    QFETCH(QByteArray, trickle);
    QFETCH(QStringList, logged);

    ServedHere served(std::chrono::seconds(1));
    QVERIFY(served.Port > 0);
    RawConnection connection(served.Port);
    QElapsedTimer elapsed;
    elapsed.start();
    QVERIFY(connection.Send(opening));
    if (answered)
        QCOMPARE(connection.Read().Status, 200);
    // A byte every 100 ms, ten times as often as the deadline's seconds, for at most 4 s.
    bool closed = false;
    for (int i = 0; i < 40 && !closed; ++i) {
        if (!trickle.isEmpty())
            connection.Send(trickle);
        closed = connection.WaitClosed(100);
    }
    QVERIFY(closed);
    QVERIFY2(elapsed.elapsed() >= 900, qPrintable(QString::number(elapsed.elapsed())));
    QVERIFY2(connection.Pending.isEmpty(), connection.Pending.constData());
    // Once stopped, every line the service will write is written.
    served.Service.Stop(std::chrono::milliseconds(0));
    QStringList lines = served.LogLines();
    for (QString& line : lines)
        line = line.section(u' ', 2);
    QCOMPARE(lines, logged);
}

// Stopping refuses new callers at once, while a request in progress may still finish, told that
// its connection ends with it.
void TestServiceHttp::StopRefusesNewCallersAtOnce()
{
    ServedHere served(std::chrono::seconds(10));
    RawConnection inProgress(served.Port);
    const QByteArray body = Multipart(Part("XML", Command12001));
    const QByteArray request = Post(body, MultipartType, "Expect: 100-continue\r\n");
    // "100 Continue" tells that the service has read the headers and waits for the body.
    QVERIFY(inProgress.Send(request.chopped(body.size())));
    QCOMPARE(inProgress.Read().Status, 100);

    std::atomic<bool> stopped = false;
    std::thread stopper([&] {
        served.Service.Stop(std::chrono::milliseconds(5000));
        stopped = true;
    });
    bool refused = false;
    const QDeadlineTimer deadline(2000);
    while (!refused && !deadline.hasExpired())
        refused = !RawConnection(served.Port).IsConnected();
    const bool refusedWhileStopping = refused && !stopped;
    inProgress.Send(body);
    const RawResponse answer = inProgress.Read();
    stopper.join();
    QVERIFY(refusedWhileStopping);
    QCOMPARE(answer.Status, 200);
    QCOMPARE(answer.Body, Reply12001);
    QCOMPARE(answer.Header("Connection"), QByteArray("close"));
}

void TestServiceHttp::ForwardedFor_data()
{
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<QByteArray>("ip");

    QTest::newRow("no header") << QByteArray() << QByteArray("127.0.0.1");
    QTest::newRow("one line") << QByteArray("X-Forwarded-For: 198.51.100.1, 203.0.113.7\r\n")
                              << QByteArray("203.0.113.7");
    QTest::newRow("two lines") << QByteArray("X-Forwarded-For: 198.51.100.1\r\nX-Forwarded-For: 203.0.113.7\r\n")
                               << QByteArray("203.0.113.7");
    QTest::newRow("name in small letters")
        << QByteArray("x-forwarded-for: 203.0.113.9\r\n") << QByteArray("203.0.113.9");
    QTest::newRow("garbage") << QByteArray("X-Forwarded-For: <b>\r\n") << QByteArray("127.0.0.1");
}

void TestServiceHttp::ForwardedFor()
{
    QFETCH(QByteArray, headers);
    QFETCH(QByteArray, ip);

    const RawResponse response = Exchange(Post(Multipart(Part("XML", Command12001)), MultipartType, headers));
    QCOMPARE(response.Status, 200);
    QCOMPARE(response.Body, "<comm-xml><CMD>12001</CMD><RES>0</RES><IP>" + ip + "</IP></comm-xml>");
}

void TestServiceHttp::Pages_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("shown");

    QTest::newRow("root") << Get("/") << 200 << QByteArray("<a href=\"update.php\">");
    QTest::newRow("geo lookup") << Get("/geoip/tbgeo.php?v=7.04&k=q7md3z&ip=203.0.113.7") << 200
                                << QByteArray("<code>203.0.113.7</code>");
    QTest::newRow("geo lookup with markup")
        << Get("/geoip/tbgeo.php?v=7.04&k=q7md3z&ip=%3Cscript%3E") << 200 << QByteArray("<code>&lt;script&gt;</code>");
    QTest::newRow("geo lookup without ip") << Get("/geoip/tbgeo.php?ip") << 200 << QByteArray("No address was given");
    QTest::newRow("update") << Get("/update.php") << 200 << QByteArray("8.1");
    QTest::newRow("credits") << Get("/credits.php") << 200 << QByteArray("<h1>Credits</h1>");
    QTest::newRow("reviewers") << Get("/reviewers.php") << 200 << QByteArray("<h1>Reviewers</h1>");
    QTest::newRow("escaped path") << Get("/cred%69ts.php") << 200 << QByteArray("<h1>Credits</h1>");
    QTest::newRow("a dot is not any character") << Get("/credits_php") << 404 << QByteArray("Not found");
    QTest::newRow("unknown page") << Get("/admin.php") << 404 << QByteArray("Not found");
    QTest::newRow("page with POST") << Get("/credits.php", "POST") << 411 << QByteArray("Error 411");
    QTest::newRow("page with DELETE") << Get("/credits.php", "DELETE") << 404 << QByteArray("Not found");
    QTest::newRow("command script with GET")
        << Get("/mj82/tallybird8.php") << 405 << QByteArray("<ERROR>use POST</ERROR>");
    QTest::newRow("command script with PUT")
        << Get("/mj82/tallybird8.php", "PUT") << 404 << QByteArray("<ERROR>not found</ERROR>");
}

void TestServiceHttp::Pages()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QFETCH(QByteArray, shown);

    const RawResponse response = Exchange(request);
    QCOMPARE(response.Status, status);
    QVERIFY2(response.Body.contains(shown), response.Body.constData());
    QVERIFY(!response.Body.contains("<script>"));
    QCOMPARE(response.Header("X-Content-Type-Options"), QByteArray("nosniff"));
    QCOMPARE(response.Header("Cache-Control"), QByteArray("no-store"));
    if (status == 405)
        QCOMPARE(response.Header("Allow"), QByteArray("POST"));
}

QTEST_GUILESS_MAIN(TestServiceHttp)
#include "TestServiceHttp.moc"
