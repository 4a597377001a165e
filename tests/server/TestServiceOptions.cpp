// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServiceOptions.h"

#include <QTest>

namespace {

// Splits on single spaces and drops empty pieces, so an empty command line yields no arguments and
// only the defaults apply. Every accepted row without --version expects back the "7.04" passed
// here as the version.
ParsedOptions Parse(const QString& commandLine)
{
    std::vector<std::string> arguments;
    // A space always starts a new argument, so no row can hold an argument that contains a space.
    for (const QString& argument : commandLine.split(u' ', Qt::SkipEmptyParts))
        arguments.push_back(argument.toStdString());
    return ParseOptions(arguments, "7.04");
}

} // namespace

// Checks ParseOptions against whole command lines. An accepted line must leave Error empty and
// fill each field as its row says. A refused one must give an error that begins with the option at
// fault or with "unknown argument".
class TestServiceOptions : public QObject {
    Q_OBJECT

private slots:
    void Accepted_data();
    void Accepted();
    void Refused_data();
    void Refused();
    void TrustedProxiesAddUp();
};

void TestServiceOptions::Accepted_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<QString>("listenText");

    QTest::newRow("defaults") << ""
                              << "127.0.0.1" << 8080 << "7.04" << false << 10 << "127.0.0.1:8080";
    QTest::newRow("all addresses") << "--listen 0.0.0.0:9000"
                                   << "0.0.0.0" << 9000 << "7.04" << false << 10 << "0.0.0.0:9000";
    // Options take their value either as the next argument or after "=", as the rows marked "with
    // =" show.
    QTest::newRow("free port, with =") << "--listen=127.0.0.1:0"
                                       << "127.0.0.1" << 0 << "7.04" << false << 10 << "127.0.0.1:0";
    // IPv6 hosts are written in brackets and stored without them, and ListenAddressText adds the
    // brackets back: "[::1]:8080" gives host "::1" and the text "[::1]:8080".
    QTest::newRow("IPv6 loopback") << "--listen [::1]:8080"
                                   << "::1" << 8080 << "7.04" << false << 10 << "[::1]:8080";
    QTest::newRow("IPv6 any") << "--listen [::]:80"
                              << "::" << 80 << "7.04" << false << 10 << "[::]:80";
    QTest::newRow("version and force") << "--version 8.1 --force"
                                       << "127.0.0.1" << 8080 << "8.1" << true << 10 << "127.0.0.1:8080";
    QTest::newRow("whole-number version") << "--version=8"
                                          << "127.0.0.1" << 8080 << "8" << false << 10 << "127.0.0.1:8080";
    QTest::newRow("request timeout") << "--request-timeout 30"
                                     << "127.0.0.1" << 8080 << "7.04" << false << 30 << "127.0.0.1:8080";
    // The timeout rows mark the ends of the accepted range, 1 and 3600 seconds; Refused_data holds
    // 0 and 3601 just beyond them.
    QTest::newRow("shortest request timeout, with =")
        << "--request-timeout=1"
        << "127.0.0.1" << 8080 << "7.04" << false << 1 << "127.0.0.1:8080";
    QTest::newRow("longest request timeout") << "--request-timeout 3600"
                                             << "127.0.0.1" << 8080 << "7.04" << false << 3600 << "127.0.0.1:8080";
}

void TestServiceOptions::Accepted()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, version);
    QFETCH(bool, force);
    QFETCH(int, timeout);
    QFETCH(QString, listenText);

    const ParsedOptions parsed = Parse(commandLine);
    // The error is compared first, so a failed parse shows its message instead of a mismatch on
    // some default field.
    QCOMPARE(QString::fromStdString(parsed.Error), QString());
    QCOMPARE(QString::fromStdString(parsed.Options.ListenHost), host);
    QCOMPARE(parsed.Options.ListenPort, port);
    QCOMPARE(QString::fromStdString(parsed.Options.Config.Version), version);
    QCOMPARE(parsed.Options.Config.Force, force);
    QCOMPARE(parsed.Options.RequestTimeoutSeconds, timeout);
    // Host and port go back through ListenAddressText, so the printed address is checked against
    // the command line it came from.
    QCOMPARE(QString::fromStdString(ListenAddressText(parsed.Options.ListenHost, parsed.Options.ListenPort)),
             listenText);
}

void TestServiceOptions::Refused_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("errorStart");

    // Only the start of the error is compared, so the wording after the option name may change
    // without touching these rows.
    QTest::newRow("no port") << "--listen 127.0.0.1"
                             << "--listen";
    QTest::newRow("port too large") << "--listen 127.0.0.1:65536"
                                    << "--listen";
    QTest::newRow("port not a number") << "--listen 127.0.0.1:80x"
                                       << "--listen";
    QTest::newRow("negative port") << "--listen 127.0.0.1:-1"
                                   << "--listen";
    QTest::newRow("no address") << "--listen :8080"
                                << "--listen";
    // --listen takes only a literal IPv4 address or a bracketed IPv6 address, then a port of 0 to
    // 65535 in plain digits; a host name or an empty address is refused.
    QTest::newRow("host name") << "--listen localhost:8080"
                               << "--listen";
    QTest::newRow("IPv6 without brackets") << "--listen ::1:8080"
                                           << "--listen";
    QTest::newRow("IPv4 in brackets") << "--listen [127.0.0.1]:8080"
                                      << "--listen";
    // An option with nothing after it is refused rather than taken as empty; this holds for
    // --listen, --version and --request-timeout.
    QTest::newRow("listen without value") << "--listen"
                                          << "--listen";
    QTest::newRow("version not a number") << "--version seven"
                                          << "--version";
    // --version takes digits with at most one point; "7.04<b>" shows that text after a valid
    // number is refused, not cut off.
    QTest::newRow("version with markup") << "--version 7.04<b>"
                                         << "--version";
    QTest::newRow("version with two points") << "--version 7.0.4"
                                             << "--version";
    QTest::newRow("version without value") << "--version"
                                           << "--version";
    // --force takes no value. "--force Y" shows that a following word is not taken as its value
    // but as an unknown argument.
    QTest::newRow("force takes no value") << "--force=Y"
                                          << "unknown argument";
    QTest::newRow("stray argument") << "--force Y"
                                    << "unknown argument";
    QTest::newRow("request timeout zero") << "--request-timeout 0"
                                          << "--request-timeout";
    QTest::newRow("request timeout over an hour") << "--request-timeout 3601"
                                                  << "--request-timeout";
    QTest::newRow("request timeout with a unit") << "--request-timeout 10s"
                                                 << "--request-timeout";
    QTest::newRow("request timeout negative") << "--request-timeout -5"
                                              << "--request-timeout";
    QTest::newRow("request timeout in fractions") << "--request-timeout 0.5"
                                                  << "--request-timeout";
    QTest::newRow("request timeout without value") << "--request-timeout"
                                                   << "--request-timeout";
    // --trusted-proxy takes an address with an optional prefix length; a host name, a prefix over
    // 32 for IPv4, or an empty prefix is refused.
    QTest::newRow("proxy host name") << "--trusted-proxy proxy.example"
                                     << "--trusted-proxy";
    QTest::newRow("proxy prefix too long") << "--trusted-proxy 10.0.0.0/33"
                                           << "--trusted-proxy";
    QTest::newRow("proxy prefix empty") << "--trusted-proxy 10.0.0.0/"
                                        << "--trusted-proxy";
    QTest::newRow("unknown option") << "--port 80"
                                    << "unknown argument";
}

void TestServiceOptions::Refused()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, errorStart);

    const QString error = QString::fromStdString(Parse(commandLine).Error);
    // QVERIFY2 prints the actual error when the prefix does not match, which shows what the parser
    // said instead.
    QVERIFY2(error.startsWith(errorStart), qPrintable(error));
}

void TestServiceOptions::TrustedProxiesAddUp()
{
    // --trusted-proxy may be repeated, in both argument forms. Each use appends one range in
    // order, and IPv4 and IPv6 ranges may be mixed.
    const ParsedOptions parsed = Parse("--trusted-proxy 10.0.0.1 --trusted-proxy=2001:db8::/32");
    QCOMPARE(QString::fromStdString(parsed.Error), QString());
    const std::vector<AddressRange>& proxies = parsed.Options.Config.TrustedProxies;
    QCOMPARE(proxies.size(), std::size_t(2));
    // A lone address becomes a range holding that address. "2001:db8::/32" holds "2001:db8::7"
    // because their first 32 bits agree. The dereferences rely on these literals parsing.
    QVERIFY(proxies[0].Contains(*IpAddress::Parse("10.0.0.1")));
    QVERIFY(proxies[1].Contains(*IpAddress::Parse("2001:db8::7")));
}

QTEST_GUILESS_MAIN(TestServiceOptions)
#include "TestServiceOptions.moc"
