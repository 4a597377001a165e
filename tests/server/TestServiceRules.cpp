// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServiceRules.h"

#include <QTest>

namespace {

const IpAddress Caller = *IpAddress::Parse("203.0.113.7");

// Only Version and Force are set; every other field, such as TrustedProxies, keeps its default.
ServiceConfig Config(const char* version = "7.04", bool force = false)
{
    ServiceConfig config;
    config.Version = version;
    config.Force = force;
    return config;
}

Reply PostXmlField(const QByteArray& value, const ServiceConfig& config = Config())
{
    // The value is posted as the one multipart field named XML, not sent as a file; the last
    // member has the same meaning as asFile in FormShapes.
    return AnswerCommandPost(true, {{"XML", value.toStdString(), false}}, Caller, config);
}

std::vector<std::string> ToStrings(const QStringList& list)
{
    std::vector<std::string> strings;
    for (const QString& item : list)
        strings.push_back(item.toStdString());
    return strings;
}

std::vector<AddressRange> Ranges(const QStringList& texts)
{
    std::vector<AddressRange> ranges;
    for (const QString& text : texts)
        ranges.push_back(AddressRange::Parse(text.toStdString()).value());
    return ranges;
}

} // namespace

class TestServiceRules : public QObject {
    Q_OBJECT

private slots:
    void Commands_data();
    void Commands();
    void FormShapes_data();
    void FormShapes();
    void UnknownCallerAddress();

    void CallerAddressRule_data();
    void CallerAddressRule();
    void AddressRanges_data();
    void AddressRanges();

    void EscapeMarkup_data();
    void EscapeMarkup();
    void GeoLookupPageShowsTheAddressEscaped_data();
    void GeoLookupPageShowsTheAddressEscaped();
    void GeoLookupPageWithoutAddress();
    void UpdatePageTellsTheVersion();
    void LogLine_data();
    void LogLine();
};

// The XML field's value as the program sends it, and malformed ones; the replies are compared
// whole, since the program reads them with an exact tag finder and drops any reply that says
// "error" anywhere.
void TestServiceRules::Commands_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    // A failure reply keeps its CMD element only when the command number could be read, as the
    // 12400 and unknown-command rows show; malformed has none.
    const QByteArray ok12001 = "<comm-xml><CMD>12001</CMD><RES>0</RES><IP>203.0.113.7</IP></comm-xml>";
    const QByteArray malformed = "<comm-xml><RES>1</RES><ERROR>malformed command</ERROR></comm-xml>";

    QTest::newRow("12001") << QByteArray("XML=<comm-xml><CMD>12001</CMD></comm-xml>") << QByteArray("7.04") << false
                           << 200 << ok12001;
    QTest::newRow("12001 with a further element")
        << QByteArray("XML=<comm-xml><CMD>12001</CMD><LANG>en</LANG></comm-xml>") << QByteArray("7.04") << false << 200
        << ok12001;
    // A trailing line break after the root is accepted, while any other text after it is refused.
    QTest::newRow("12001 with a line break after it")
        << QByteArray("XML=<comm-xml><CMD>12001</CMD></comm-xml>\r\n") << QByteArray("7.04") << false << 200 << ok12001;
    // VERSION and FORCE in the reply come from the config, not from the client: the client sends
    // 7.04 and gets 8.1 and Y back when the config says so.
    QTest::newRow("12400, not essential")
        << QByteArray("XML=<comm-xml><CMD>12400</CMD><VERSION>7.04</VERSION></comm-xml>") << QByteArray("7.04") << false
        << 200
        << QByteArray("<comm-xml><CMD>12400</CMD><RES>0</RES><VERSION>7.04</VERSION><FORCE>N</FORCE></comm-xml>");
    QTest::newRow("12400, essential")
        << QByteArray("XML=<comm-xml><CMD>12400</CMD><VERSION>7.04</VERSION></comm-xml>") << QByteArray("8.1") << true
        << 200 << QByteArray("<comm-xml><CMD>12400</CMD><RES>0</RES><VERSION>8.1</VERSION><FORCE>Y</FORCE></comm-xml>");
    // A missing or non-numeric VERSION gives 400 but keeps the CMD, because the command itself was
    // recognised.
    QTest::newRow("12400 without VERSION")
        << QByteArray("XML=<comm-xml><CMD>12400</CMD></comm-xml>") << QByteArray("7.04") << false << 400
        << QByteArray("<comm-xml><CMD>12400</CMD><RES>1</RES><ERROR>malformed command</ERROR></comm-xml>");
    QTest::newRow("12400 with a VERSION that is no number")
        << QByteArray("XML=<comm-xml><CMD>12400</CMD><VERSION>seven</VERSION></comm-xml>") << QByteArray("7.04")
        << false << 400
        << QByteArray("<comm-xml><CMD>12400</CMD><RES>1</RES><ERROR>malformed command</ERROR></comm-xml>");
    // A well-formed but unknown command number gets its own message, unlike the malformed rows.
    QTest::newRow("unknown command")
        << QByteArray("XML=<comm-xml><CMD>12002</CMD></comm-xml>") << QByteArray("7.04") << false << 400
        << QByteArray("<comm-xml><CMD>12002</CMD><RES>1</RES><ERROR>unknown command</ERROR></comm-xml>");

    // Every malformed row expects the same 400 and body. The root must be comm-xml, and CMD must
    // be its first child, in upper case, without attributes, holding only digits. A ten-digit CMD
    // is refused.
    const auto addMalformed = [&](const char* name, const QByteArray& value) {
        QTest::newRow(name) << value << QByteArray("7.04") << false << 400 << malformed;
    };
    addMalformed("nothing after XML=", "XML=");
    addMalformed("another root", "XML=<xml><CMD>12001</CMD></xml>");
    addMalformed("CMD not first", "XML=<comm-xml><VERSION>7.04</VERSION><CMD>12400</CMD></comm-xml>");
    addMalformed("cmd in lower case", "XML=<comm-xml><cmd>12001</cmd></comm-xml>");
    addMalformed("CMD with an attribute", "XML=<comm-xml><CMD id=\"1\">12001</CMD></comm-xml>");
    addMalformed("CMD not a number", "XML=<comm-xml><CMD>1200l</CMD></comm-xml>");
    addMalformed("CMD of ten digits", "XML=<comm-xml><CMD>1200112001</CMD></comm-xml>");
    addMalformed("markup in CMD", "XML=<comm-xml><CMD><b>12001</b></CMD></comm-xml>");
    addMalformed("close tag of another name", "XML=<comm-xml><CMD>12001</VERSION></comm-xml>");
    addMalformed("no closing root", "XML=<comm-xml><CMD>12001</CMD>");
    addMalformed("text after the root", "XML=<comm-xml><CMD>12001</CMD></comm-xml><CMD>12400</CMD>");
    addMalformed("an empty root", "XML=<comm-xml></comm-xml>");

    // The value must begin with exactly upper-case "XML=". Without it the request is refused with
    // its own message, even when a valid document follows.
    QTest::newRow("value without XML=")
        << QByteArray("<comm-xml><CMD>12001</CMD></comm-xml>") << QByteArray("7.04") << false << 400
        << QByteArray("<comm-xml><RES>1</RES><ERROR>the XML field must begin with XML=</ERROR></comm-xml>");
    QTest::newRow("value with xml= in lower case")
        << QByteArray("xml=<comm-xml><CMD>12001</CMD></comm-xml>") << QByteArray("7.04") << false << 400
        << QByteArray("<comm-xml><RES>1</RES><ERROR>the XML field must begin with XML=</ERROR></comm-xml>");
}

void TestServiceRules::Commands()
{
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, version);
    QFETCH(bool, force);
    QFETCH(int, status);
    QFETCH(QByteArray, body);

    // Each row builds a config from its version and force; the caller is always Caller.
    const Reply reply = PostXmlField(value, Config(version.constData(), force));
    QCOMPARE(reply.Status, status);
    QCOMPARE(QByteArray::fromStdString(reply.Body), body);
}

// The body must be one multipart text field named XML; anything else is refused whole.
void TestServiceRules::FormShapes_data()
{
    QTest::addColumn<bool>("multipart");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("asFile");
    QTest::addColumn<int>("status");

    // Only one multipart text field named XML passes. A body that is not multipart gets 415, and
    // every other shape gets 400.
    QTest::newRow("one XML field") << true << QStringList{"XML"} << false << 200;
    QTest::newRow("not multipart") << false << QStringList{} << false << 415;
    QTest::newRow("no field") << true << QStringList{} << false << 400;
    QTest::newRow("field named xml") << true << QStringList{"xml"} << false << 400;
    QTest::newRow("two XML fields") << true << QStringList{"XML", "XML"} << false << 400;
    QTest::newRow("XML and another field") << true << QStringList{"XML", "submit"} << false << 400;
    QTest::newRow("XML sent as a file") << true << QStringList{"XML"} << true << 400;
}

void TestServiceRules::FormShapes()
{
    QFETCH(bool, multipart);
    QFETCH(QStringList, names);
    QFETCH(bool, asFile);
    QFETCH(int, status);

    std::vector<FormField> fields;
    for (const QString& name : names)
        fields.push_back({name.toStdString(), "XML=<comm-xml><CMD>12001</CMD></comm-xml>", asFile});
    // Whether the body is multipart is passed apart from the fields, so the "not multipart" row
    // gets 415 with no fields at all.
    const Reply reply = AnswerCommandPost(multipart, fields, Caller, Config());
    QCOMPARE(reply.Status, status);
    // A refused body must contain "error" in some letter case, and the accepted one must not.
    QCOMPARE(QByteArray::fromStdString(reply.Body).toLower().contains("error"), status != 200);
}

void TestServiceRules::UnknownCallerAddress()
{
    // With no known caller address, 12001 gets a 500 with an ERROR element and no IP element.
    const Reply reply =
        AnswerCommandPost(true, {{"XML", "XML=<comm-xml><CMD>12001</CMD></comm-xml>", false}}, std::nullopt, Config());
    QCOMPARE(reply.Status, 500);
    QVERIFY(QByteArray::fromStdString(reply.Body).contains("<ERROR>"));
    QVERIFY(!QByteArray::fromStdString(reply.Body).contains("<IP>"));
}

void TestServiceRules::CallerAddressRule_data()
{
    // peer is the socket's address, forwardedFor holds the X-Forwarded-For header lines in order,
    // trusted holds the proxy ranges, and expected is the resulting address text.
    QTest::addColumn<QString>("peer");
    QTest::addColumn<QStringList>("forwardedFor");
    QTest::addColumn<QStringList>("trusted");
    QTest::addColumn<QString>("expected");

    const QStringList proxy{"10.0.0.1"};
    const QStringList twoProxies{"10.0.0.1", "10.0.0.2"};

    // The header counts only when the peer lies in a trusted range.
    QTest::newRow("no proxy configured: header ignored")
        << "198.51.100.9" << QStringList{"203.0.113.7"} << QStringList{} << "198.51.100.9";
    QTest::newRow("peer not trusted: header ignored")
        << "198.51.100.9" << QStringList{"203.0.113.7"} << proxy << "198.51.100.9";
    QTest::newRow("trusted peer: the forwarded address")
        << "10.0.0.1" << QStringList{"203.0.113.7"} << proxy << "203.0.113.7";
    QTest::newRow("trusted peer without the header") << "10.0.0.1" << QStringList{} << proxy << "10.0.0.1";
    QTest::newRow("entries the caller wrote are passed over")
        << "10.0.0.1" << QStringList{"1.1.1.1, 192.0.2.5, 203.0.113.7"} << proxy << "203.0.113.7";
    QTest::newRow("chain of trusted proxies")
        << "10.0.0.1" << QStringList{"192.0.2.5, 203.0.113.7, 10.0.0.2"} << twoProxies << "203.0.113.7";
    QTest::newRow("trusted network") << "10.9.8.7" << QStringList{"203.0.113.7, 10.1.2.3"} << QStringList{"10.0.0.0/8"}
                                     << "203.0.113.7";
    // When every hop is trusted, the farthest one reached is taken.
    QTest::newRow("every hop trusted: the farthest one")
        << "10.0.0.1" << QStringList{"10.0.0.2"} << twoProxies << "10.0.0.2";
    // Several header lines are joined into one list in their order, so the last entry of the last
    // line is the nearest hop.
    QTest::newRow("header lines joined in order")
        << "10.0.0.1" << QStringList{"192.0.2.5", "203.0.113.7"} << proxy << "203.0.113.7";
    QTest::newRow("blanks around entries")
        << "10.0.0.1" << QStringList{"192.0.2.5 ,\t203.0.113.7 "} << proxy << "203.0.113.7";

    QTest::newRow("garbage from the trusted peer: the peer")
        << "10.0.0.1" << QStringList{"203.0.113.7, unknown"} << proxy << "10.0.0.1";
    QTest::newRow("garbage beyond a trusted hop: that hop")
        << "10.0.0.1" << QStringList{"garbage, 10.0.0.2"} << twoProxies << "10.0.0.2";
    QTest::newRow("garbage in the last header line")
        << "10.0.0.1" << QStringList{"203.0.113.7", "nonsense"} << proxy << "10.0.0.1";
    // An empty entry, a port, a leading zero, markup and a host name all count as unparsable, and
    // the result falls back to the peer.
    QTest::newRow("empty entry") << "10.0.0.1" << QStringList{"203.0.113.7,"} << proxy << "10.0.0.1";
    QTest::newRow("empty header") << "10.0.0.1" << QStringList{""} << proxy << "10.0.0.1";
    QTest::newRow("markup") << "10.0.0.1" << QStringList{"<b>203.0.113.7</b>"} << proxy << "10.0.0.1";
    QTest::newRow("address with a port") << "10.0.0.1" << QStringList{"203.0.113.7:5000"} << proxy << "10.0.0.1";
    QTest::newRow("leading zero") << "10.0.0.1" << QStringList{"203.0.113.07"} << proxy << "10.0.0.1";
    QTest::newRow("host name") << "10.0.0.1" << QStringList{"example.org"} << proxy << "10.0.0.1";

    QTest::newRow("IPv6 caller, shortest form")
        << "10.0.0.1" << QStringList{"2001:0db8:0:0:0:0:0:1"} << proxy << "2001:db8::1";
    QTest::newRow("IPv4-mapped peer as dotted IPv4")
        << "::ffff:198.51.100.9" << QStringList{} << QStringList{} << "198.51.100.9";
    QTest::newRow("IPv4-mapped peer trusted as IPv4")
        << "::ffff:10.0.0.1" << QStringList{"203.0.113.7"} << proxy << "203.0.113.7";
    QTest::newRow("IPv6 proxy") << "2001:db8::53" << QStringList{"203.0.113.7"} << QStringList{"2001:db8::/32"}
                                << "203.0.113.7";
    // The interface suffix after % is dropped from the text.
    QTest::newRow("link-local peer with its interface")
        << "fe80::1%eth0" << QStringList{} << QStringList{} << "fe80::1";
}

void TestServiceRules::CallerAddressRule()
{
    QFETCH(QString, peer);
    QFETCH(QStringList, forwardedFor);
    QFETCH(QStringList, trusted);
    QFETCH(QString, expected);

    const std::optional<IpAddress> caller = CallerAddress(peer.toStdString(), ToStrings(forwardedFor), Ranges(trusted));
    // Every row here must yield an address; only the unknown-peer case in UnknownCallerAddress has
    // none.
    QVERIFY(caller);
    QCOMPARE(QString::fromStdString(caller->Text()), expected);
}

void TestServiceRules::AddressRanges_data()
{
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("contains");

    QTest::newRow("one address") << "10.0.0.1"
                                 << "10.0.0.1" << true;
    QTest::newRow("one address, another") << "10.0.0.1"
                                          << "10.0.0.2" << false;
    QTest::newRow("/8 inside") << "10.0.0.0/8"
                               << "10.255.1.1" << true;
    QTest::newRow("/8 outside") << "10.0.0.0/8"
                                << "11.0.0.1" << false;
    QTest::newRow("/20 on a byte's middle") << "172.16.0.0/20"
                                            << "172.16.15.255" << true;
    QTest::newRow("/20 just outside") << "172.16.0.0/20"
                                      << "172.16.16.0" << false;
    QTest::newRow("host bits in the range") << "192.168.1.7/24"
                                            << "192.168.1.200" << true;
    // Address families never mix: even an IPv4 /0 holds no IPv6 address.
    QTest::newRow("IPv4 /0 holds no IPv6") << "0.0.0.0/0"
                                           << "2001:db8::1" << false;
    QTest::newRow("IPv6 /32") << "2001:db8::/32"
                              << "2001:db8:ffff::1" << true;
    QTest::newRow("IPv6 /32 outside") << "2001:db8::/32"
                                      << "2001:db9::1" << false;
}

void TestServiceRules::AddressRanges()
{
    QFETCH(QString, range);
    QFETCH(QString, address);
    QFETCH(bool, contains);

    const std::optional<AddressRange> parsed = AddressRange::Parse(range.toStdString());
    QVERIFY(parsed);
    QCOMPARE(parsed->Contains(IpAddress::Parse(address.toStdString()).value()), contains);
}

void TestServiceRules::EscapeMarkup_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("escaped");

    QTest::newRow("plain") << QByteArray("203.0.113.7") << QByteArray("203.0.113.7");
    // &, <, >, " and ' each become an entity: named for the first four, numeric (&#39;) for the
    // quote.
    QTest::newRow("markup") << QByteArray("<a href='x'>\"&\"</a>")
                            << QByteArray("&lt;a href=&#39;x&#39;&gt;&quot;&amp;&quot;&lt;/a&gt;");
    // Control characters, the newline among them, become U+FFFD (bytes EF BF BD), while valid
    // multi-byte UTF-8 passes unchanged.
    QTest::newRow("control characters") << QByteArray("a\nb\x01", 4)
                                        << QByteArray("a\xEF\xBF\xBD"
                                                      "b\xEF\xBF\xBD");
    QTest::newRow("UTF-8 kept") << QByteArray("Zürich") << QByteArray("Zürich");
}

void TestServiceRules::EscapeMarkup()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, escaped);
    QCOMPARE(QByteArray::fromStdString(::EscapeMarkup(text.toStdString())), escaped);
}

void TestServiceRules::GeoLookupPageShowsTheAddressEscaped_data()
{
    QTest::addColumn<QByteArray>("ip");
    QTest::addColumn<QByteArray>("shown");

    QTest::newRow("address") << QByteArray("203.0.113.7") << QByteArray("<code>203.0.113.7</code>");
    QTest::newRow("script") << QByteArray("<script>alert(1)</script>")
                            << QByteArray("<code>&lt;script&gt;alert(1)&lt;/script&gt;</code>");
    // A value of 100 characters is shown as its first 64 followed by "...".
    QTest::newRow("long value shortened")
        << QByteArray(100, '1') << QByteArray("<code>") + QByteArray(64, '1') + QByteArray("...</code>");
}

void TestServiceRules::GeoLookupPageShowsTheAddressEscaped()
{
    QFETCH(QByteArray, ip);
    QFETCH(QByteArray, shown);

    const QByteArray page = QByteArray::fromStdString(GeoLookupPage(ip.toStdString()));
    QVERIFY2(page.contains(shown), page.constData());
    // No unescaped script tag may appear anywhere on the page, not only inside the code element.
    QVERIFY(!page.contains("<script>"));
}

void TestServiceRules::GeoLookupPageWithoutAddress()
{
    // Without an address the page must still say so, with the text "No address".
    QVERIFY(QByteArray::fromStdString(GeoLookupPage(std::nullopt)).contains("No address"));
}

void TestServiceRules::UpdatePageTellsTheVersion()
{
    // The version is always shown, and the word "essential" appears only when Force is set.
    const QByteArray plain = QByteArray::fromStdString(UpdatePage(Config("8.1", false)));
    QVERIFY(plain.contains("8.1"));
    QVERIFY(!plain.contains("essential"));
    QVERIFY(QByteArray::fromStdString(UpdatePage(Config("8.1", true))).contains("essential"));
}

void TestServiceRules::LogLine_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("plain") << QByteArray("/mj82/tallybird8.php")
                           << QByteArray("2024-05-01T12:00:00Z 127.0.0.1 POST /mj82/tallybird8.php 200");
    // A newline in the path is written as \x0a and each space as \x20, so the path stays one field
    // of one line and cannot add a log line.
    QTest::newRow("forged line") << QByteArray("/a\n2024-05-01T12:00:00Z 1.2.3.4 GET /b 200")
                                 << QByteArray("2024-05-01T12:00:00Z 127.0.0.1 POST "
                                               "/a\\x0a2024-05-01T12:00:00Z\\x201.2.3.4\\x20GET\\x20/b\\x20200 200");
    // The backslash itself becomes \x5c, so a path that already holds "\x0a" stays distinct from
    // an escaped newline.
    QTest::newRow("backslash") << QByteArray("/a\\x0a")
                               << QByteArray("2024-05-01T12:00:00Z 127.0.0.1 POST /a\\x5cx0a 200");
    // A 1000-byte path is cut to its first 256 bytes, followed by "...".
    QTest::newRow("long path shortened") << QByteArray(1000, 'a')
                                         << QByteArray("2024-05-01T12:00:00Z 127.0.0.1 POST ") + QByteArray(256, 'a') +
                                                "... 200";
}

void TestServiceRules::LogLine()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, line);

    const std::time_t when = 1714564800; // 2024-05-01 12:00:00 UTC
    // The expected text is fixed, so the timestamp must be formatted from the given time in UTC,
    // whatever the local time zone.
    QCOMPARE(QByteArray::fromStdString(RequestLogLine(when, "127.0.0.1", "POST", path.toStdString(), 200)), line);
}

QTEST_GUILESS_MAIN(TestServiceRules)
#include "TestServiceRules.moc"
