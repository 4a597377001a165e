// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServiceRoutes.h"

#include <httplib.h>

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <thread>

namespace {

const QByteArray Boundary = "tallybird-test";
const QByteArray MultipartType = "multipart/form-data; boundary=" + Boundary;

QByteArray Part(const QByteArray& name, const QByteArray& value)
{
    return "--" + Boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
}

QByteArray Multipart(const QByteArray& parts)
{
    return parts + "--" + Boundary + "--\r\n";
}

const QByteArray Command12001 = "XML=<comm-xml><CMD>12001</CMD></comm-xml>";
const QByteArray Reply12001 = "<comm-xml><CMD>12001</CMD><RES>0</RES><IP>127.0.0.1</IP></comm-xml>";

// A body of exactly `size` bytes that holds a good 12001 command, padded with the blanks the
// service trims off the command.
QByteArray BodyOfSize(qsizetype size)
{
    const qsizetype frame = Multipart(Part("XML", "")).size() + Command12001.size();
    return Multipart(Part("XML", Command12001 + QByteArray(size - frame, ' ')));
}

// Whether `data` begins with a whole response: its headers and as many bytes as they announce.
bool IsWholeResponse(const QByteArray& data)
{
    const qsizetype headersEnd = data.indexOf("\r\n\r\n");
    if (headersEnd < 0)
        return false;
    static const QRegularExpression length(QStringLiteral("\r\nContent-Length: (\\d+)\r\n"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = length.match(QString::fromLatin1(data.left(headersEnd + 2)));
    return match.hasMatch() && data.size() >= headersEnd + 4 + match.captured(1).toLongLong();
}

} // namespace

// The routes on a real socket at 127.0.0.1, served from this process: what the library does
// before our rules run (limits, multipart parsing) and the glue around them.
class TestServiceHttp : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void Bodies_data();
    void Bodies();
    void RawExchanges_data();
    void RawExchanges();
    void ForwardedFor_data();
    void ForwardedFor();
    void Pages_data();
    void Pages();

private:
    httplib::Client Client() const;
    QByteArray Exchange(const QByteArrayList& requests) const;

    std::unique_ptr<httplib::Server> Server;
    std::thread Listener;
    int Port = 0;
};

void TestServiceHttp::initTestCase()
{
    ServiceConfig config;
    config.Version = "8.1";
    // Trusted, so that the forwarded-for glue can be shown from here.
    config.TrustedProxies.push_back(*AddressRange::Parse("127.0.0.1"));
    Server = std::make_unique<httplib::Server>();
    SetUpService(*Server, config, [](const std::string&) {});
    Port = Server->bind_to_any_port("127.0.0.1");
    QVERIFY(Port > 0);
    Listener = std::thread([this] { Server->listen_after_bind(); });
    QTRY_VERIFY_WITH_TIMEOUT(Server->is_running(), 10000);
}

void TestServiceHttp::cleanupTestCase()
{
    if (Listener.joinable()) {
        Server->stop();
        Listener.join();
    }
}

httplib::Client TestServiceHttp::Client() const
{
    httplib::Client client("127.0.0.1", Port);
    client.set_connection_timeout(10);
    client.set_read_timeout(10);
    client.set_write_timeout(10);
    return client;
}

// Sends each request once the answer to the one before has come whole, on one connection, and
// returns all that came back until the service closed it.
QByteArray TestServiceHttp::Exchange(const QByteArrayList& requests) const
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return {};
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(Port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QByteArray answer;
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        const QDeadlineTimer deadline(10000);
        bool open = true;
        for (qsizetype i = 0; open && i < requests.size(); ++i) {
            const QByteArray& request = requests[i];
            if (::send(socket, request.constData(), std::size_t(request.size()), MSG_NOSIGNAL) != request.size())
                break;
            const bool last = i + 1 == requests.size();
            const qsizetype answered = answer.size();
            pollfd readable{socket, POLLIN, 0};
            while ((last || !IsWholeResponse(answer.mid(answered))) &&
                   ::poll(&readable, 1, int(deadline.remainingTime())) > 0) {
                char buffer[4096];
                const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    open = false;
                    break;
                }
                answer.append(buffer, got);
            }
        }
    }
    ::close(socket);
    return answer;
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
    QTest::newRow("a megabyte, not multipart")
        << QByteArray("text/plain") << QByteArray(1024 * 1024, 'x') << 413 << error("request body too large");
}

void TestServiceHttp::Bodies()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QByteArray, reply);

    const httplib::Result result =
        Client().Post(std::string(CommandPath), body.toStdString(), contentType.toStdString());
    QVERIFY2(result, httplib::to_string(result.error()).c_str());
    QCOMPARE(result->status, status);
    QCOMPARE(QByteArray::fromStdString(result->body), reply);
    QVERIFY(QByteArray::fromStdString(result->get_header_value("Content-Type")).startsWith("text/plain"));
}

// Requests written straight to the socket, for what a client library would not send: the
// answer is read until the service closes the connection.
void TestServiceHttp::RawExchanges_data()
{
    QTest::addColumn<QByteArrayList>("requests");
    QTest::addColumn<QByteArray>("statusLine");
    QTest::addColumn<QByteArray>("shown");

    const QByteArray next = "GET /reviewers.php HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // The body never comes: the service must answer from the headers alone, and what is sent
    // after its answer must not be taken for a request.
    QTest::newRow("chunked body refused unread")
        << QByteArrayList{"POST /mj82/tallybird8.php HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n"
                          "Content-Type: " +
                              MultipartType + "\r\n\r\n",
                          next}
        << QByteArray("HTTP/1.1 411 ") << QByteArray("<ERROR>a body needs a Content-Length</ERROR>");
    QTest::newRow("one request per connection")
        << QByteArrayList{"GET /credits.php HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", next} << QByteArray("HTTP/1.1 200 ")
        << QByteArray("<h1>Credits</h1>");
}

void TestServiceHttp::RawExchanges()
{
    QFETCH(QByteArrayList, requests);
    QFETCH(QByteArray, statusLine);
    QFETCH(QByteArray, shown);

    const QByteArray answer = Exchange(requests);
    QVERIFY2(answer.startsWith(statusLine), answer.constData());
    QVERIFY2(answer.contains(shown), answer.constData());
    QCOMPARE(answer.count("HTTP/1.1 "), 1);
}

void TestServiceHttp::ForwardedFor_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("ip");

    QTest::newRow("no header") << QStringList{} << QByteArray("127.0.0.1");
    QTest::newRow("one line") << QStringList{"198.51.100.1, 203.0.113.7"} << QByteArray("203.0.113.7");
    QTest::newRow("two lines") << QStringList{"198.51.100.1", "203.0.113.7"} << QByteArray("203.0.113.7");
    QTest::newRow("garbage") << QStringList{"<b>"} << QByteArray("127.0.0.1");
}

void TestServiceHttp::ForwardedFor()
{
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, ip);

    httplib::Headers headers;
    for (const QString& line : lines)
        headers.emplace("X-Forwarded-For", line.toStdString());
    const httplib::Result result =
        Client().Post(std::string(CommandPath), headers, Multipart(Part("XML", Command12001)).toStdString(),
                      MultipartType.toStdString());
    QVERIFY(result);
    QCOMPARE(result->status, 200);
    QCOMPARE(QByteArray::fromStdString(result->body),
             "<comm-xml><CMD>12001</CMD><RES>0</RES><IP>" + ip + "</IP></comm-xml>");
}

void TestServiceHttp::Pages_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("shown");

    QTest::newRow("root") << QByteArray("/") << 200 << QByteArray("<a href=\"update.php\">");
    QTest::newRow("geo lookup") << QByteArray("/geoip/tbgeo.php?v=7.04&k=q7md3z&ip=203.0.113.7") << 200
                                << QByteArray("<code>203.0.113.7</code>");
    QTest::newRow("geo lookup with markup") << QByteArray("/geoip/tbgeo.php?v=7.04&k=q7md3z&ip=%3Cscript%3E") << 200
                                            << QByteArray("<code>&lt;script&gt;</code>");
    QTest::newRow("update") << QByteArray("/update.php") << 200 << QByteArray("8.1");
    QTest::newRow("credits") << QByteArray("/credits.php") << 200 << QByteArray("<h1>Credits</h1>");
    QTest::newRow("reviewers") << QByteArray("/reviewers.php") << 200 << QByteArray("<h1>Reviewers</h1>");
    QTest::newRow("a dot is not any character") << QByteArray("/credits_php") << 404 << QByteArray("Not found");
    QTest::newRow("unknown page") << QByteArray("/admin.php") << 404 << QByteArray("Not found");
    QTest::newRow("command script with GET")
        << QByteArray("/mj82/tallybird8.php") << 405 << QByteArray("<ERROR>use POST</ERROR>");
}

void TestServiceHttp::Pages()
{
    QFETCH(QByteArray, path);
    QFETCH(int, status);
    QFETCH(QByteArray, shown);

    const httplib::Result result = Client().Get(path.toStdString());
    QVERIFY(result);
    QCOMPARE(result->status, status);
    const QByteArray body = QByteArray::fromStdString(result->body);
    QVERIFY2(body.contains(shown), body.constData());
    QVERIFY(!body.contains("<script>"));
    QCOMPARE(result->get_header_value("X-Content-Type-Options"), std::string("nosniff"));
}

QTEST_GUILESS_MAIN(TestServiceHttp)
#include "TestServiceHttp.moc"
