// SPDX-License-Identifier: GPL-3.0-or-later
#include "Addresses.h"

#include <QTest>

class TestAddresses : public QObject {
    Q_OBJECT

private slots:
    void ReadingDisplaySteps();
    void ReplyMidDisplay();
    void RestartBeginsAgain();
    void LocalAddress_data();
    void LocalAddress();
    void PublicAddressReply_data();
    void PublicAddressReply();
    void GeoLookupEncodesTheQuery();
};

// Start shows "reading." and each of the next three Steps adds one dot; the fourth Step replaces
// the caption with whatever the callback returns and ends the display, so the callback runs once,
// on that step only.
void TestAddresses::ReadingDisplaySteps()
{
    ReadingDisplay display;
    display.Start();
    QVERIFY(display.Active());
    QVERIFY(display.ReadingLook());
    QCOMPARE(display.Caption(), QStringLiteral("reading."));
    int finalCalls = 0;
    // Counts its calls so the test can show that Step leaves the callback alone until the final
    // step.
    const auto final = [&finalCalls] {
        ++finalCalls;
        return QStringLiteral("192.168.1.20");
    };
    for (const char* expected : {"reading..", "reading...", "reading...."}) {
        display.Step(final);
        QCOMPARE(display.Caption(), QString::fromLatin1(expected));
    }
    QCOMPARE(finalCalls, 0);
    display.Step(final);
    QCOMPARE(display.Caption(), QStringLiteral("192.168.1.20"));
    QVERIFY(!display.ReadingLook());
    QVERIFY(!display.Active());
    QCOMPARE(finalCalls, 1);
}

// The step count survives SetCaption: after one step the caption becomes the address, the next two
// steps grow dots on it ("203.0.113.7." then "203.0.113.7.."), and the fourth step overall still
// ends the display with the callback's value.
void TestAddresses::ReplyMidDisplay()
{
    ReadingDisplay display;
    display.Start();
    display.Step([] { return QString(); });
    display.SetCaption(QStringLiteral("203.0.113.7"));
    display.Step([] { return QString(); });
    QCOMPARE(display.Caption(), QStringLiteral("203.0.113.7."));
    display.Step([] { return QString(); });
    QCOMPARE(display.Caption(), QStringLiteral("203.0.113.7.."));
    QVERIFY(display.ReadingLook());
    display.Step([] { return QStringLiteral("203.0.113.7"); });
    QCOMPARE(display.Caption(), QStringLiteral("203.0.113.7"));
    QVERIFY(!display.ReadingLook());
}

// A finished display can be started again, and Start resets the caption, the reading look and the
// active flag.
void TestAddresses::RestartBeginsAgain()
{
    ReadingDisplay display;
    display.Start();
    for (int i = 0; i < 4; ++i)
        display.Step([] { return QStringLiteral("10.0.0.2"); });
    QVERIFY(!display.Active());
    display.Start();
    QCOMPARE(display.Caption(), QStringLiteral("reading."));
    QVERIFY(display.ReadingLook());
    QVERIFY(display.Active());
}

void TestAddresses::LocalAddress_data()
{
    QTest::addColumn<QStringList>("hostAddresses");
    QTest::addColumn<QString>("defaultRoute");
    QTest::addColumn<QString>("expected");
    // The last non-loopback host address wins even when the default route names another of the
    // host's addresses.
    QTest::newRow("the last one") << QStringList{"192.168.1.20", "10.0.0.5"} << "192.168.1.20" << "10.0.0.5";
    QTest::newRow("loopback skipped") << QStringList{"192.168.1.20", "127.0.1.1"} << QString() << "192.168.1.20";
    QTest::newRow("only loopback") << QStringList{"127.0.1.1"} << "192.168.1.20" << "192.168.1.20";
    QTest::newRow("name not resolved") << QStringList{} << "192.168.1.20" << "192.168.1.20";
    // With neither a usable host address nor a default route the result is an empty string.
    QTest::newRow("nothing at all") << QStringList{"127.0.0.1"} << QString() << QString();
}

void TestAddresses::LocalAddress()
{
    QFETCH(QStringList, hostAddresses);
    QFETCH(QString, defaultRoute);
    QFETCH(QString, expected);
    QCOMPARE(ChooseLocalAddress(hostAddresses, defaultRoute), expected);
}

void TestAddresses::PublicAddressReply_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("expected"); // "-" for none
    // A reply is accepted only when RES is 0 and the IP element holds exactly one address; IPv6
    // comes back in lowercase shortest form and IPv4-mapped IPv6 as dotted IPv4.
    QTest::newRow("IPv4") << "<comm-xml><CMD>12001</CMD><RES>0</RES><IP>203.0.113.7</IP></comm-xml>"
                          << "203.0.113.7";
    // This reply has no comm-xml wrapper and its address is still read, so the wrapper is not
    // required.
    QTest::newRow("IPv6 whole") << "<CMD>12001</CMD><RES>0</RES><IP>2001:db8::8a2e:370:7334</IP>"
                                << "2001:db8::8a2e:370:7334";
    // An IPv4 caller of an IPv6 socket is an IPv4 address.
    QTest::newRow("IPv4-mapped") << "<CMD>12001</CMD><RES>0</RES><IP>::ffff:203.0.113.7</IP>" << "203.0.113.7";
    QTest::newRow("IPv4-mapped, capitals") << "<CMD>12001</CMD><RES>0</RES><IP>::FFFF:203.0.113.7</IP>"
                                           << "203.0.113.7";
    // The mapped form gives the same dotted result whether its IPv4 part is dotted or in
    // hexadecimal groups, and whether or not the zero groups are written out.
    QTest::newRow("IPv4-mapped, hexadecimal") << "<CMD>12001</CMD><RES>0</RES><IP>::ffff:cb00:7107</IP>"
                                              << "203.0.113.7";
    QTest::newRow("IPv4-mapped, written out") << "<CMD>12001</CMD><RES>0</RES><IP>0:0:0:0:0:ffff:cb00:7107</IP>"
                                              << "203.0.113.7";
    // Not mapped: the prefix differs, so the address stays IPv6.
    QTest::newRow("IPv4-translated stays IPv6") << "<CMD>12001</CMD><RES>0</RES><IP>64:ff9b::cb00:7107</IP>"
                                                << "64:ff9b::cb00:7107";
    // Leading zeros go, capitals become lowercase and the run of zero groups collapses to ::.
    QTest::newRow("IPv6 in its shortest form")
        << "<CMD>12001</CMD><RES>0</RES><IP>2001:0DB8:85A3:0000:0000:0000:0000:0008</IP>" << "2001:db8:85a3::8";
    QTest::newRow("RES not 0") << "<CMD>12001</CMD><RES>1</RES><IP>203.0.113.7</IP>" << "-";
    QTest::newRow("no IP element") << "<CMD>12001</CMD><RES>0</RES>" << "-";
    QTest::newRow("empty IP") << "<CMD>12001</CMD><RES>0</RES><IP></IP>" << "-";
    QTest::newRow("not an address") << "<CMD>12001</CMD><RES>0</RES><IP><script>x</script></IP>" << "-";
    // A dotted form with fewer than four parts is refused, both on its own and behind the mapped
    // prefix.
    QTest::newRow("short IPv4 form") << "<CMD>12001</CMD><RES>0</RES><IP>127.1</IP>" << "-";
    QTest::newRow("mapped short IPv4 form") << "<CMD>12001</CMD><RES>0</RES><IP>::ffff:127.1</IP>" << "-";
    // Surrounding blanks are not trimmed; the whole element text must be the address.
    QTest::newRow("address with blanks") << "<CMD>12001</CMD><RES>0</RES><IP> 203.0.113.7</IP>" << "-";
    QTest::newRow("non-Latin text") << QStringLiteral("<RES>0</RES><IP>２０３.0.113.7</IP>") << "-";
}

void TestAddresses::PublicAddressReply()
{
    QFETCH(QString, reply);
    QFETCH(QString, expected);
    const std::optional<QString> address = PublicAddressFromReply(reply);
    // value_or folds the empty result into "-", so one string column covers both outcomes.
    QCOMPARE(address.value_or(QStringLiteral("-")), expected);
}

void TestAddresses::GeoLookupEncodesTheQuery()
{
    // The URL is the base, the fixed path and version, then the key and the address as query
    // values; the key's blank, & and = are percent-encoded, while the IPv6 colons are left as they
    // are.
    QCOMPARE(GeoLookupUrl(QStringLiteral("http://127.0.0.1:8080"), QStringLiteral("q7md3z"),
                          QStringLiteral("203.0.113.7")),
             QStringLiteral("http://127.0.0.1:8080/geoip/tbgeo.php?v=7.04&k=q7md3z&ip=203.0.113.7"));
    // A key from the settings file cannot add keys of its own.
    QCOMPARE(GeoLookupUrl(QStringLiteral("http://127.0.0.1:8080"), QStringLiteral("a b&ip=1.2.3.4"),
                          QStringLiteral("2001:db8::1")),
             QStringLiteral("http://127.0.0.1:8080/geoip/tbgeo.php?v=7.04&k=a%20b%26ip%3D1.2.3.4&ip=2001:db8::1"));
}

// Runs the slots without constructing an application object, since nothing here needs an event
// loop.
QTEST_APPLESS_MAIN(TestAddresses)
#include "TestAddresses.moc"
