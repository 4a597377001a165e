// SPDX-License-Identifier: GPL-3.0-or-later
#include "IPHelperLinux.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>

#include <QTest>

#include <cstring>
#include <vector>

namespace {

constexpr int VethIndex = 7;
const char VethName[] = "veth0";
// Beyond 2^32, as a fast link reaches within seconds; the kernel's 32-bit counters are their low bits.
constexpr quint64 Received = 5000000123;
constexpr quint64 Sent = 6000000456;

// One RTM_NEWLINK message as the kernel sends it: the link header, then the attributes in the
// order they were added.
class LinkMessage {
public:
    LinkMessage(int index, unsigned flags) : Bytes(NLMSG_LENGTH(sizeof(ifinfomsg)))
    {
        ifinfomsg info{};
        info.ifi_family = AF_UNSPEC;
        info.ifi_index = index;
        info.ifi_flags = flags;
        std::memcpy(Bytes.data() + NLMSG_HDRLEN, &info, sizeof(info));
    }

    void Add(unsigned short type, const void* data, size_t size)
    {
        const size_t at = NLMSG_ALIGN(Bytes.size());
        Bytes.resize(at + RTA_SPACE(size));
        const rtattr attribute{static_cast<unsigned short>(RTA_LENGTH(size)), type};
        std::memcpy(Bytes.data() + at, &attribute, sizeof(attribute));
        std::memcpy(Bytes.data() + at + RTA_LENGTH(0), data, size);
    }

    const nlmsghdr* Message()
    {
        nlmsghdr header{};
        header.nlmsg_len = static_cast<uint32_t>(Bytes.size());
        header.nlmsg_type = RTM_NEWLINK;
        std::memcpy(Bytes.data(), &header, sizeof(header));
        return reinterpret_cast<const nlmsghdr*>(Bytes.data());
    }

private:
    std::vector<char> Bytes;
};

// The veth link with the named attributes, in that order.
LinkMessage VethMessage(const QList<int>& attributes, unsigned flags)
{
    rtnl_link_stats64 stats64{};
    stats64.rx_bytes = Received;
    stats64.tx_bytes = Sent;
    rtnl_link_stats stats{};
    stats.rx_bytes = static_cast<uint32_t>(Received);
    stats.tx_bytes = static_cast<uint32_t>(Sent);

    LinkMessage message(VethIndex, flags);
    for (int type : attributes) {
        switch (type) {
        case IFLA_IFNAME:
            message.Add(IFLA_IFNAME, VethName, sizeof(VethName));
            break;
        case IFLA_STATS64:
            message.Add(IFLA_STATS64, &stats64, sizeof(stats64));
            break;
        case IFLA_STATS:
            message.Add(IFLA_STATS, &stats, sizeof(stats));
            break;
        }
    }
    return message;
}

} // namespace

class TestIPHelperLinux : public QObject {
    Q_OBJECT

private slots:
    void LinkMessageRow_data();
    void LinkMessageRow();
};

void TestIPHelperLinux::LinkMessageRow_data()
{
    QTest::addColumn<QList<int>>("attributes");
    QTest::addColumn<unsigned>("flags");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<quint64>("inOctets");
    QTest::addColumn<quint64>("outOctets");
    QTest::addColumn<bool>("counters64");

    const unsigned running = IFF_UP | IFF_RUNNING;
    const quint64 received32 = static_cast<uint32_t>(Received);
    const quint64 sent32 = static_cast<uint32_t>(Sent);
    QTest::newRow("64-bit counters, then 32-bit ones")
        << QList<int>{IFLA_IFNAME, IFLA_STATS64, IFLA_STATS} << running << true << Received << Sent << true;
    QTest::newRow("32-bit counters, then 64-bit ones")
        << QList<int>{IFLA_STATS, IFLA_IFNAME, IFLA_STATS64} << running << true << Received << Sent << true;
    QTest::newRow("32-bit counters only")
        << QList<int>{IFLA_IFNAME, IFLA_STATS} << running << true << received32 << sent32 << false;
    QTest::newRow("loopback left out") << QList<int>{IFLA_IFNAME, IFLA_STATS64, IFLA_STATS} << (running | IFF_LOOPBACK)
                                       << false << 0ULL << 0ULL << false;
}

void TestIPHelperLinux::LinkMessageRow()
{
    QFETCH(QList<int>, attributes);
    QFETCH(unsigned, flags);
    QFETCH(bool, listed);
    QFETCH(quint64, inOctets);
    QFETCH(quint64, outOctets);
    QFETCH(bool, counters64);

    LinkMessage message = VethMessage(attributes, flags);
    const std::optional<InterfaceRow> row = ::LinkMessageRow(message.Message());
    QCOMPARE(row.has_value(), listed);
    if (!listed)
        return;
    QCOMPARE(row->Index, uint32_t(VethIndex));
    QCOMPARE(row->Description, QString::fromLatin1(VethName));
    QCOMPARE(quint64(row->InOctets), inOctets);
    QCOMPARE(quint64(row->OutOctets), outOctets);
    QCOMPARE(row->Width == CounterWidth::Bits64, counters64);
}

QTEST_GUILESS_MAIN(TestIPHelperLinux)
#include "TestIPHelperLinux.moc"
