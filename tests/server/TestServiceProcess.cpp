// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServiceProcess.h"

#include <httplib.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <signal.h>

namespace {

constexpr int WaitMs = 10000;

// The built service, started with `arguments`; the port it listens on, or 0.
int StartService(QProcess& process, const QStringList& arguments)
{
    return StartService(process, QStringLiteral(SERVICE_BINARY), arguments, WaitMs);
}

httplib::Result PostCommand(int port, const std::string& command)
{
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(10);
    client.set_read_timeout(10);
    // What the program sends, and a forwarded-for header that nobody is trusted to send.
    const httplib::Headers headers{{"User-Agent", "Mozilla/4.0 (compatible;Tallybird)"},
                                   {"Accept", "text/plain"},
                                   {"X-Forwarded-For", "203.0.113.7"}};
    return client.Post("/mj82/tallybird8.php", headers, {{"XML", "XML=" + command, "", ""}});
}

} // namespace

// The built program on 127.0.0.1 at a port it chose itself.
class TestServiceProcess : public QObject {
    Q_OBJECT

private slots:
    void AnswersAndStopsOnSignal_data();
    void AnswersAndStopsOnSignal();
    void PortInUseIsAnError();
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
    const int port = StartService(service, {"--listen", "127.0.0.1:0", "--version", "8.1", "--force"});
    QVERIFY(port > 0);

    const httplib::Result address = PostCommand(port, "<comm-xml><CMD>12001</CMD></comm-xml>");
    QVERIFY(address);
    QCOMPARE(address->status, 200);
    QCOMPARE(address->body, std::string("<comm-xml><CMD>12001</CMD><RES>0</RES><IP>127.0.0.1</IP></comm-xml>"));
    QVERIFY(address->get_header_value("Content-Type").starts_with("text/plain"));

    const httplib::Result update = PostCommand(port, "<comm-xml><CMD>12400</CMD><VERSION>7.04</VERSION></comm-xml>");
    QVERIFY(update);
    QCOMPARE(update->status, 200);
    QCOMPARE(update->body,
             std::string("<comm-xml><CMD>12400</CMD><RES>0</RES><VERSION>8.1</VERSION><FORCE>Y</FORCE></comm-xml>"));

    QCOMPARE(::kill(pid_t(service.processId()), signal), 0);
    QVERIFY(service.waitForFinished(WaitMs));
    QCOMPARE(service.exitStatus(), QProcess::NormalExit);
    QCOMPARE(service.exitCode(), 0);

    const QStringList log = QString::fromUtf8(service.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    static const QRegularExpression line(
        QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ 127\.0\.0\.1 POST /mj82/tallybird8\.php 200$)"));
    QCOMPARE(log.size(), 2);
    for (const QString& entry : log)
        QVERIFY2(line.match(entry).hasMatch(), qPrintable(entry));
}

// Two services must never share a port and split its connections between them.
void TestServiceProcess::PortInUseIsAnError()
{
    QProcess first;
    const int port = StartService(first, {"--listen", "127.0.0.1:0"});
    QVERIFY(port > 0);

    QProcess second;
    second.start(QStringLiteral(SERVICE_BINARY), {"--listen", QStringLiteral("127.0.0.1:%1").arg(port)});
    QVERIFY(second.waitForFinished(WaitMs));
    QCOMPARE(second.exitCode(), 1);
    QVERIFY(second.readAllStandardOutput().isEmpty());
    QVERIFY(second.readAllStandardError().contains("cannot listen on 127.0.0.1:" + QByteArray::number(port)));

    first.terminate();
    QVERIFY(first.waitForFinished(WaitMs));
    QCOMPARE(first.exitCode(), 0);
}

void TestServiceProcess::BadCommandLine()
{
    QProcess service;
    service.start(QStringLiteral(SERVICE_BINARY), {"--listen", "127.0.0.1:0", "--version", "seven"});
    QVERIFY(service.waitForFinished(WaitMs));
    QCOMPARE(service.exitCode(), 2);
    QVERIFY(service.readAllStandardOutput().isEmpty());
    QVERIFY(service.readAllStandardError().contains("--version"));
}

QTEST_GUILESS_MAIN(TestServiceProcess)
#include "TestServiceProcess.moc"
