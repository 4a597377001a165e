// SPDX-License-Identifier: GPL-3.0-or-later
#include "InterfaceClasses.h"

#include <QTest>

namespace {

// Links written as "name fact fact ...", indexed from 1 in their order. Facts: "device" (a bus
// device is behind it), "wlan" or "wwan" (its device's type), "ether", "ppp", "pppoe" (a PPP link
// while PPPoE sessions exist), "route" (holds a default route), "kind=K", "master=NAME".
std::vector<LinkFacts> Links(const QStringList& lines)
{
    std::vector<LinkFacts> links;
    // Maps each link's name to its 1-based position before any link is built, so a "master=NAME"
    // fact can point at a link listed later; for "eth0 ... master=br0", "br0 ..." eth0 gets 1 and
    // br0 gets 2, and eth0's Master becomes 2.
    QHash<QString, uint32_t> indexes;
    for (const QString& line : lines)
        indexes.insert(line.section(u' ', 0, 0), uint32_t(indexes.size() + 1));
    for (const QString& line : lines) {
        // Splitting with SkipEmptyParts lets facts be separated by more than one space without
        // producing empty facts, which would otherwise reach qFatal.
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        LinkFacts& link = links.emplace_back();
        link.Name = words[0];
        // Every link's own Index comes from the first pass, so Index always matches its position
        // in the returned vector plus one.
        link.Index = indexes.value(link.Name);
        for (const QString& fact : words.mid(1)) {
            if (fact == "device")
                link.DeviceBacked = true;
            else if (fact == "wlan" || fact == "wwan")
                link.DeviceType = fact;
            else if (fact == "ether")
                link.Ethernet = true;
            else if (fact == "ppp" || fact == "pppoe")
                link.Ppp = true;
            else if (fact == "route")
                link.DefaultRoute = true;
            else if (fact.startsWith("kind="))
                link.KernelKind = fact.mid(5);
            else if (fact.startsWith("master="))
                link.Master = indexes.value(fact.mid(7));
            else
                qFatal("unknown fact %s", qPrintable(fact));
            // OR-ing keeps PppoeSession set once "pppoe" is seen, and "pppoe" also sets Ppp in the
            // branch above, so "ppp0 pppoe" yields a PPP link with a session while "ppp0 ppp"
            // yields one without.
            link.PppoeSession = link.PppoeSession || fact == "pppoe";
        }
    }
    return links;
}

} // namespace

// A data-driven test of ClassifyLinks and NeedsDefaultRoutes, plus a check that each rule gives a
// distinct reason text.
class TestInterfaceClasses : public QObject {
    Q_OBJECT

private slots:
    void ClassifyLinks_data();
    void ClassifyLinks();
    void ReasonsTellTheRulesApart();
};

// Each row gives the links in Links() notation, the expected classification of each link in the
// same order, and whether NeedsDefaultRoutes should report true.
void TestInterfaceClasses::ClassifyLinks_data()
{
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QStringList>("classes"); // "name kind counted|left-out", in the links' order
    QTest::addColumn<bool>("routesNeeded");

    QTest::newRow("wired NIC") << QStringList{"eth0 device ether"} << QStringList{"eth0 ethernet counted"} << false;
    QTest::newRow("Wi-Fi beside a wired NIC") << QStringList{"eth0 device ether", "wlan0 device wlan ether"}
                                              << QStringList{"eth0 ethernet counted", "wlan0 wifi counted"} << false;
    QTest::newRow("USB tethering") << QStringList{"usb0 device ether"} << QStringList{"usb0 ethernet counted"} << false;
    QTest::newRow("modem's wwan link, named by its driver")
        << QStringList{"wwan0 device kind=wwan"} << QStringList{"wwan0 wwan counted"} << false;
    QTest::newRow("modem's wwan link, named by its device type")
        << QStringList{"wwan0 device wwan"} << QStringList{"wwan0 wwan counted"} << false;
    QTest::newRow("device of another link type")
        << QStringList{"ib0 device"} << QStringList{"ib0 device counted"} << false;
    QTest::newRow("dial-up PPP beside a NIC") << QStringList{"eth0 device ether", "ppp0 ppp"}
                                              << QStringList{"eth0 ethernet counted", "ppp0 ppp counted"} << false;
    QTest::newRow("mobile modem's PPP alone") << QStringList{"ppp0 ppp"} << QStringList{"ppp0 ppp counted"} << false;
    // With a PPPoE session the underlying Ethernet NIC is counted and the PPP link is left out,
    // unlike plain "ppp" beside a NIC, where both are counted.
    QTest::newRow("PPPoE: its Ethernet device counts")
        << QStringList{"eth0 device ether", "ppp0 pppoe route"}
        << QStringList{"eth0 ethernet counted", "ppp0 pppoe left-out"} << false;
    QTest::newRow("container bridge and its veth")
        << QStringList{"eth0 device ether route", "docker0 kind=bridge ether",
                       "veth1a2b kind=veth ether master=docker0"}
        << QStringList{"eth0 ethernet counted", "docker0 bridge left-out", "veth1a2b veth left-out"} << false;
    // The NIC names br0 as master before br0 appears, which works only because Links() indexes
    // every name before resolving masters.
    QTest::newRow("virtual machine's bridge with the NIC as a port")
        << QStringList{"eth0 device ether master=br0", "br0 kind=bridge ether route", "vnet0 kind=tun ether master=br0"}
        << QStringList{"eth0 ethernet counted", "br0 bridge left-out", "vnet0 tun left-out"} << false;
    QTest::newRow("tun VPN holding the default route")
        << QStringList{"eth0 device ether", "tun0 kind=tun route"}
        << QStringList{"eth0 ethernet counted", "tun0 tun left-out"} << false;
    QTest::newRow("WireGuard over Wi-Fi") << QStringList{"wlan0 device wlan ether", "wg0 kind=wireguard route"}
                                          << QStringList{"wlan0 wifi counted", "wg0 wireguard left-out"} << false;
    QTest::newRow("vlan on a NIC, reporting the NIC's device")
        << QStringList{"eth0 device ether", "eth0.7 device ether kind=vlan"}
        << QStringList{"eth0 ethernet counted", "eth0.7 vlan left-out"} << false;
    QTest::newRow("macvlan on a NIC") << QStringList{"eth0 device ether", "mv0 kind=macvlan ether"}
                                      << QStringList{"eth0 ethernet counted", "mv0 macvlan left-out"} << false;
    QTest::newRow("bond with two NICs") << QStringList{"eth0 device ether master=bond0",
                                                       "eth1 device ether master=bond0", "bond0 kind=bond ether route"}
                                        << QStringList{"eth0 ethernet counted", "eth1 ethernet counted",
                                                       "bond0 bond left-out"}
                                        << false;
    QTest::newRow("dummy and ifb beside a NIC")
        << QStringList{"eth0 device ether", "dummy0 kind=dummy ether", "ifb0 kind=ifb ether"}
        << QStringList{"eth0 ethernet counted", "dummy0 dummy left-out", "ifb0 ifb left-out"} << false;
    QTest::newRow("virtual link of no known kind beside a NIC")
        << QStringList{"eth0 device ether", "odd0 ether kind=newkind"}
        << QStringList{"eth0 ethernet counted", "odd0 newkind left-out"} << false;
    // An empty kind still fills the middle field, so the expected string has two spaces between
    // the name and "left-out".
    QTest::newRow("virtual link of no kind beside a NIC")
        << QStringList{"eth0 device ether", "odd0 ether"} << QStringList{"eth0 ethernet counted", "odd0  left-out"}
        << false;

    // No link backed by a device or PPP: a container or a network namespace.
    QTest::newRow("namespace of veths, one holding the default route")
        << QStringList{"eth0 kind=veth ether route", "cni0 kind=bridge ether", "veth9 kind=veth ether master=cni0"}
        << QStringList{"eth0 veth counted", "cni0 bridge left-out", "veth9 veth left-out"} << true;
    // Without any default route every veth is counted; compare the row before, where only the veth
    // holding the route is.
    QTest::newRow("namespace of veths without any route")
        << QStringList{"eth0 kind=veth ether", "eth1 kind=veth ether"}
        << QStringList{"eth0 veth counted", "eth1 veth counted"} << true;
    QTest::newRow("namespace with a tunnel holding the default route")
        << QStringList{"eth0 kind=veth ether", "wg0 kind=wireguard route"}
        << QStringList{"eth0 veth counted", "wg0 wireguard left-out"} << true;
    // When a veth holds a default route, veths without one are left out even though a tunnel also
    // holds a route.
    QTest::newRow("namespace with a tunnel and a veth both holding a default route")
        << QStringList{"eth0 kind=veth ether route", "tun0 kind=tun route", "eth1 kind=veth ether"}
        << QStringList{"eth0 veth counted", "tun0 tun left-out", "eth1 veth left-out"} << true;
    // Tunnels and dummies stay left out here even though no link holds a route.
    QTest::newRow("namespace without any route: tunnels still left out")
        << QStringList{"eth0 kind=veth ether", "tun0 kind=tun", "dummy0 kind=dummy ether"}
        << QStringList{"eth0 veth counted", "tun0 tun left-out", "dummy0 dummy left-out"} << true;
    // A lone tunnel is counted because nothing else in the namespace could carry traffic.
    QTest::newRow("namespace with only a tunnel, which carries all there is")
        << QStringList{"wg0 kind=wireguard route"} << QStringList{"wg0 wireguard counted"} << true;
    QTest::newRow("container on a macvlan")
        << QStringList{"eth0 kind=macvlan ether route"} << QStringList{"eth0 macvlan counted"} << true;
    QTest::newRow("vlan reporting a device is no boundary")
        << QStringList{"eth0.7 device ether kind=vlan route", "eth1 kind=veth ether"}
        << QStringList{"eth0.7 vlan counted", "eth1 veth left-out"} << true;
    // An empty list is expected to need default routes and to classify nothing.
    QTest::newRow("no links") << QStringList{} << QStringList{} << true;
}

void TestInterfaceClasses::ClassifyLinks()
{
    QFETCH(QStringList, links);
    QFETCH(QStringList, classes);
    QFETCH(bool, routesNeeded);

    const std::vector<LinkFacts> facts = Links(links);
    // NeedsDefaultRoutes is checked on the same facts before classifying, so each row pins both
    // functions to one set of links.
    QCOMPARE(NeedsDefaultRoutes(facts), routesNeeded);
    const std::vector<InterfaceClass> classified = ::ClassifyLinks(facts);
    // The sizes must match before the loop, since it indexes facts with positions taken from
    // classified.
    QCOMPARE(classified.size(), facts.size());
    QStringList made;
    for (size_t i = 0; i < classified.size(); ++i) {
        // Each result is written in the same "name kind counted|left-out" form as the expected
        // column, e.g. "odd0", kind "" and not counted give "odd0  left-out".
        made << QStringLiteral("%1 %2 %3")
                    .arg(facts[i].Name, classified[i].Kind,
                         classified[i].Counted ? QStringLiteral("counted") : QStringLiteral("left-out"));
        // Every classification must carry some reason; the failure message is the line just built,
        // naming the link at fault.
        QVERIFY2(!classified[i].Reason.isEmpty(), qPrintable(made.constLast()));
    }
    // Comparing whole lists checks both the per-link results and that they come back in the links'
    // order.
    QCOMPARE(made, classes);
}

// A user reading `tallybird --interfaces` learns which rule applied: each situation, told by its
// last link, has a reason of its own.
void TestInterfaceClasses::ReasonsTellTheRulesApart()
{
    // Each situation's last link is the one whose reason is taken, and the earlier links only set
    // up the context that selects the rule.
    const QList<QStringList> situations{
        {"eth0 device ether"},
        {"bond0 kind=bond", "eth0 device ether master=bond0"},
        {"ppp0 ppp"},
        {"eth0 device ether", "ppp0 pppoe"},
        {"eth0 device ether", "br0 kind=bridge"},
        {"eth0 device ether", "veth0 kind=veth"},
        {"eth0 device ether", "tun0 kind=tun"},
        {"eth0 device ether", "eth0.2 kind=vlan"},
        {"eth0 device ether", "bond0 kind=bond"},
        {"eth0 device ether", "dummy0 kind=dummy"},
        {"eth0 device ether", "ifb0 kind=ifb"},
        {"eth0 device ether", "odd0"},
        {"eth1 kind=veth", "eth0 kind=veth route"},
        {"eth0 kind=veth route", "eth1 kind=veth"},
        {"eth0 kind=veth"},
        {"wg0 kind=wireguard route", "eth0 kind=veth"},
        {"wg0 kind=wireguard"},
    };
    // Keeping the first situation per reason lets a collision report both situations that produced
    // the same text.
    QHash<QString, QString> seen; // reason, situation
    for (const QStringList& links : situations) {
        const QString situation = links.join(QStringLiteral(", "));
        // back() relies on every situation holding at least one link, which each entry in the list
        // does.
        const QString reason = ::ClassifyLinks(Links(links)).back().Reason;
        // Two situations with the same reason fail here, naming the earlier and later situation
        // and the shared reason.
        QVERIFY2(!seen.contains(reason), qPrintable(seen.value(reason) + " and " + situation + ": " + reason));
        seen.insert(reason, situation);
    }
}

// The generated main runs the slots without a GUI application, and the moc include that follows is
// required because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestInterfaceClasses)
#include "TestInterfaceClasses.moc"
