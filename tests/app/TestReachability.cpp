// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReachabilityLinux.h"

#include <QTest>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

namespace {

// A route message as the kernel sends it in a dump.
struct RouteMessage {
    // Value-initialized, so unset fields are zero. The 16-byte nlmsghdr is followed directly by
    // rtmsg, which lands where NLMSG_DATA of the header points.
    nlmsghdr Header{};
    rtmsg Route{};
};

} // namespace

class TestReachability : public QObject {
    Q_OBJECT

private slots:
    void NetworkManagerStates_data();
    void NetworkManagerStates();
    void DefaultRoutes_data();
    void DefaultRoutes();
};

void TestReachability::NetworkManagerStates_data()
{
    QTest::addColumn<unsigned>("state");
    QTest::addColumn<bool>("connected");

    // These are NetworkManager's state codes, named by each row. Only asleep, disconnected and
    // disconnecting are expected to count as offline.
    QTest::newRow("unknown") << 0u << true;
    QTest::newRow("asleep") << 10u << false;
    QTest::newRow("disconnected") << 20u << false;
    QTest::newRow("disconnecting") << 30u << false;
    QTest::newRow("connecting") << 40u << true;
    QTest::newRow("local only") << 50u << true;
    QTest::newRow("site") << 60u << true;
    QTest::newRow("global") << 70u << true;
}

// Only a state without any connection counts as offline, as an unknown or partial one may
// still reach the service.
void TestReachability::NetworkManagerStates()
{
    QFETCH(unsigned, state);
    QFETCH(bool, connected);
    // Each state is checked on its own; no bus is involved.
    QCOMPARE(StateIsConnected(state), connected);
}

void TestReachability::DefaultRoutes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("prefixLength");
    QTest::addColumn<int>("routeType");
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("isDefault");

    // A complete message is the header plus one rtmsg: NLMSG_LENGTH(12) is 12 + 16 = 28 bytes.
    const int full = int(NLMSG_LENGTH(sizeof(rtmsg)));
    QTest::newRow("IPv4 default") << int(RTM_NEWROUTE) << AF_INET << 0 << int(RTN_UNICAST) << int(RT_TABLE_MAIN)
                                  << full << true;
    QTest::newRow("IPv6 default") << int(RTM_NEWROUTE) << AF_INET6 << 0 << int(RTN_UNICAST) << int(RT_TABLE_MAIN)
                                  << full << true;
    // Table 100 is neither main nor local, and its zero-prefix unicast route is still expected to
    // count as default.
    QTest::newRow("default of a policy table") << int(RTM_NEWROUTE) << AF_INET << 0 << int(RTN_UNICAST) << 100
                                               << full << true;
    // A default route has a destination prefix length of 0; a /24 is a route to a local network
    // only.
    QTest::newRow("a local network") << int(RTM_NEWROUTE) << AF_INET << 24 << int(RTN_UNICAST) << int(RT_TABLE_MAIN)
                                     << full << false;
    // A zero-prefix route of type unreachable is expected not to count, even in the main table.
    QTest::newRow("unreachable default") << int(RTM_NEWROUTE) << AF_INET << 0 << int(RTN_UNREACHABLE)
                                         << int(RT_TABLE_MAIN) << full << false;
    // The local table is expected to be ignored even for a zero-prefix unicast route.
    QTest::newRow("local table") << int(RTM_NEWROUTE) << AF_INET << 0 << int(RTN_UNICAST) << int(RT_TABLE_LOCAL)
                                 << full << false;
    // A link message carries no rtmsg, so its type alone is expected to rule it out.
    QTest::newRow("not a route") << int(RTM_NEWLINK) << AF_INET << 0 << int(RTN_UNICAST) << int(RT_TABLE_MAIN)
                                 << full << false;
    // NLMSG_LENGTH(4) is 20 bytes, too short to hold the 12-byte rtmsg. The route fields are
    // filled in anyway, yet the result is expected to be false.
    QTest::newRow("cut short") << int(RTM_NEWROUTE) << AF_INET << 0 << int(RTN_UNICAST) << int(RT_TABLE_MAIN)
                               << int(NLMSG_LENGTH(4)) << false;
}

void TestReachability::DefaultRoutes()
{
    QFETCH(int, type);
    QFETCH(int, family);
    QFETCH(int, prefixLength);
    QFETCH(int, routeType);
    QFETCH(int, table);
    QFETCH(int, length);
    QFETCH(bool, isDefault);

    RouteMessage message;
    // Only the header claims the given length; the struct itself always has room for a full rtmsg,
    // so reading it stays within the object.
    message.Header.nlmsg_len = uint32_t(length);
    message.Header.nlmsg_type = uint16_t(type);
    message.Route.rtm_family = uint8_t(family);
    message.Route.rtm_dst_len = uint8_t(prefixLength);
    message.Route.rtm_type = uint8_t(routeType);
    // rtm_table is a single byte, so table 100 fits as it is.
    message.Route.rtm_table = uint8_t(table);
    QCOMPARE(IsDefaultRoute(&message.Header), isDefault);
}

QTEST_GUILESS_MAIN(TestReachability)
#include "TestReachability.moc"
