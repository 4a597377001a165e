// SPDX-License-Identifier: GPL-3.0-or-later
#include "IPHelperLinux.h"
#include "KernelLinks.h"

#include <fcntl.h>
#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Every built message describes this one link, and the parsed rows are checked against this index
// and name.
constexpr int VethIndex = 7;
const char VethName[] = "veth0";
// Beyond 2^32, as a fast link reaches within seconds; the kernel's 32-bit counters are their low bits.
constexpr quint64 Received = 5000000123;
// Differs from Received so that swapped counters would show; it is also beyond 2^32.
constexpr quint64 Sent = 6000000456;

// One message as the kernel sends it: its fixed header, then the attributes in the order they
// were added.
class KernelMessage {
public:
    // Bytes starts as the aligned nlmsghdr space plus the given fixed header. The nlmsghdr itself
    // is only written by Message(), so its length can include attributes added later.
    template <typename Header>
    KernelMessage(uint16_t type, const Header& header) : Type(type), Bytes(NLMSG_LENGTH(sizeof(Header)))
    {
        std::memcpy(Bytes.data() + NLMSG_HDRLEN, &header, sizeof(header));
    }

    // Each attribute starts at the aligned end of the message. The resize zero-fills the padding,
    // and the length field holds RTA_LENGTH(size) without padding, as the kernel writes it. For
    // "veth0" with its zero byte, the size is 6, the length 10 and the space taken 12. The offset
    // is remembered for SetLastAttributeLength.
    void Add(unsigned short type, const void* data, size_t size)
    {
        const size_t at = NLMSG_ALIGN(Bytes.size());
        LastAttribute = at;
        Bytes.resize(at + RTA_SPACE(size));
        const rtattr attribute{static_cast<unsigned short>(RTA_LENGTH(size)), type};
        std::memcpy(Bytes.data() + at, &attribute, sizeof(attribute));
        std::memcpy(Bytes.data() + at + RTA_LENGTH(0), data, size);
    }

    // The last attribute's length field set to another value than its size.
    void SetLastAttributeLength(unsigned short length)
    {
        // Only rta_len, the first field of the rtattr, is overwritten; the payload is left as it
        // was.
        std::memcpy(Bytes.data() + LastAttribute, &length, sizeof(length));
    }

    // The message ends size bytes early, as a truncated one would.
    void CutShort(size_t size) { Bytes.resize(Bytes.size() - size); }

    // Writes the nlmsghdr with the current size, so call it after every Add or CutShort. The
    // pointer points into Bytes and holds only until Bytes next changes.
    const nlmsghdr* Message()
    {
        nlmsghdr header{};
        header.nlmsg_len = static_cast<uint32_t>(Bytes.size());
        header.nlmsg_type = Type;
        std::memcpy(Bytes.data(), &header, sizeof(header));
        return reinterpret_cast<const nlmsghdr*>(Bytes.data());
    }

    // Message() is called for its header write; the bytes are then copied out.
    QByteArray Data()
    {
        Message();
        return QByteArray(Bytes.data(), static_cast<qsizetype>(Bytes.size()));
    }

private:
    uint16_t Type;
    std::vector<char> Bytes;
    size_t LastAttribute = 0;
};

// The veth link with the named attributes, in that order.
KernelMessage VethMessage(const QList<int>& attributes, unsigned flags)
{
    // Both counter blocks are filled, the 32-bit one with the low bits of each value, so a test
    // can tell which block a row was read from. Attribute types other than the three handled here
    // are skipped.
    rtnl_link_stats64 stats64{};
    stats64.rx_bytes = Received;
    stats64.tx_bytes = Sent;
    rtnl_link_stats stats{};
    stats.rx_bytes = static_cast<uint32_t>(Received);
    stats.tx_bytes = static_cast<uint32_t>(Sent);

    ifinfomsg info{};
    info.ifi_family = AF_UNSPEC;
    info.ifi_index = VethIndex;
    info.ifi_flags = flags;
    KernelMessage message(RTM_NEWLINK, info);
    for (int type : attributes) {
        switch (type) {
        case IFLA_IFNAME:
            // sizeof includes the terminating zero, as the kernel sends names.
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

// The veth link's stats: the counters attribute of the given payload size, after the attributes
// named, with the kernel's filter of 64-bit link counters.
KernelMessage VethStats(const QList<int>& before, size_t countersSize)
{
    // Only the 64-bit link counters are asked for in the header's filter.
    if_stats_msg header{};
    header.family = AF_UNSPEC;
    header.ifindex = VethIndex;
    header.filter_mask = IFLA_STATS_FILTER_BIT(IFLA_STATS_LINK_64);
    KernelMessage message(RTM_NEWSTATS, header);
    const char other[16] = {};
    for (int type : before)
        message.Add(static_cast<unsigned short>(type), other, type == IFLA_STATS_UNSPEC ? 4 : sizeof(other));
    rtnl_link_stats64 stats64{};
    stats64.rx_bytes = Received;
    stats64.tx_bytes = Sent;
    // A size of 0 leaves the counters out. A smaller size keeps only the start of the block, where
    // rx_bytes and tx_bytes come after rx_packets and tx_packets.
    if (countersSize > 0)
        message.Add(IFLA_STATS_LINK_64, &stats64, countersSize);
    return message;
}

// Attributes one after another, as a nested attribute's payload holds them.
class Attributes {
public:
    Attributes& Add(unsigned short type, const void* data, size_t size)
    {
        // The length field is the true one: the header plus the data, without padding.
        return AddWithLength(type, data, size, static_cast<unsigned short>(RTA_LENGTH(size)));
    }
    Attributes& Add(unsigned short type, const QByteArray& data) { return Add(type, data.constData(), data.size()); }
    // With a length field that need not match what follows.
    Attributes& AddWithLength(unsigned short type, const void* data, size_t size, unsigned short length)
    {
        const rtattr attribute{length, type};
        const qsizetype at = Bytes.size();
        Bytes.append(reinterpret_cast<const char*>(&attribute), sizeof(attribute));
        Bytes.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
        Bytes.resize(at + static_cast<qsizetype>(RTA_SPACE(size)), '\0');
        return *this;
    }

    // Passed whole as the payload of an enclosing attribute such as IFLA_LINKINFO.
    QByteArray Bytes;
};

// The link veth0 of the given link type with a name and the attributes given.
QByteArray LinkOfType(unsigned short type, const QList<std::pair<int, QByteArray>>& attributes)
{
    ifinfomsg info{};
    info.ifi_family = AF_UNSPEC;
    info.ifi_index = VethIndex;
    info.ifi_type = type;
    // Only IFF_UP is set, without IFF_LOOPBACK, so the parser lists the link.
    info.ifi_flags = IFF_UP;
    KernelMessage message(RTM_NEWLINK, info);
    message.Add(IFLA_IFNAME, VethName, sizeof(VethName));
    for (const auto& [attribute, data] : attributes)
        message.Add(static_cast<unsigned short>(attribute), data.constData(), size_t(data.size()));
    return message.Data();
}

// Netlink's 32-bit attributes are in host byte order, so the value's own bytes are used.
QByteArray Number(uint32_t value)
{
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof(value));
}

// A route of the given family, destination prefix length, header table and type, with the attributes given.
QByteArray Route(unsigned char family, unsigned char prefix, unsigned char table, unsigned char type,
                 const QList<std::pair<int, QByteArray>>& attributes)
{
    // A destination prefix length of 0 makes a default route; the other fields pick which of the
    // cases below applies.
    rtmsg route{};
    route.rtm_family = family;
    route.rtm_dst_len = prefix;
    route.rtm_table = table;
    route.rtm_type = type;
    route.rtm_protocol = RTPROT_BOOT;
    KernelMessage message(RTM_NEWROUTE, route);
    for (const auto& [attribute, data] : attributes)
        message.Add(static_cast<unsigned short>(attribute), data.constData(), size_t(data.size()));
    return message.Data();
}

// The next hops of a multipath route through the given interfaces.
QByteArray Hops(const QList<int>& indexes)
{
    // Each hop is a bare rtnexthop with no attributes of its own, so its length is its size and
    // the hops lie back to back.
    QByteArray hops;
    for (int index : indexes) {
        rtnexthop hop{};
        hop.rtnh_len = sizeof(hop);
        hop.rtnh_ifindex = index;
        hops.append(reinterpret_cast<const char*>(&hop), sizeof(hop));
    }
    return hops;
}

// The message in a buffer aligned as the kernel's messages are in the reading buffer.
std::vector<uint32_t> Aligned(const QByteArray& message)
{
    // Word elements give the 4-byte alignment the parser's casts rely on. The size is rounded up
    // to whole words: 43 bytes give (43 + 3) / 4 = 11 words, with one trailing zero byte.
    std::vector<uint32_t> aligned((message.size() + 3) / 4);
    std::memcpy(aligned.data(), message.constData(), message.size());
    return aligned;
}

// A link as a scripted kernel keeps it.
struct ScriptedLink {
    uint32_t Index;
    QString Name;
    bool Loopback;
    uint64_t InOctets;
    uint64_t OutOctets;
};

// A kernel with loopback, eth0 and wlan0, changed by the test between readings. Its notices of
// changes come at once unless held back.
class ScriptedLinkSource : public LinkSource {
public:
    // Loopback is never listed, matching the real link dump. A set LinksError yields no rows and
    // is returned as the result.
    int DumpLinks(std::vector<LinkRow>& rows) override
    {
        Dumps << QStringLiteral("links");
        rows.clear();
        for (const ScriptedLink& link : Links) {
            if (LinksError == 0 && !link.Loopback) {
                LinkRow& row = rows.emplace_back();
                row.Index = link.Index;
                row.InOctets = link.InOctets;
                row.OutOctets = link.OutOctets;
                row.Description = link.Name;
            }
        }
        return LinksError;
    }

    // Unlike the link dump, the stats rows include loopback, so the first stats dump holds an
    // index that no link dump has named. Stats rows carry no description.
    int DumpStats(std::vector<InterfaceRow>& rows) override
    {
        Dumps << QStringLiteral("stats");
        rows.clear();
        for (const ScriptedLink& link : Links) {
            if (StatsError == 0)
                rows.push_back({link.Index, link.InOctets, link.OutOctets, QString()});
        }
        return StatsError;
    }

    // A notice is reported once and then cleared. With Notices false, every call reports a change.
    bool LinksChanged() override { return std::exchange(Notice, false) || !Notices; }

    // Links without a kind or a device, and no routes: every link counts.
    int DumpDefaultRoutes(QSet<uint32_t>& indexes) override
    {
        indexes.clear();
        return 0;
    }
    bool PppoeSessions() override { return false; }
    SysfsDevice DeviceOf(const QString&, uint32_t) override { return {}; }

    QList<ScriptedLink> Links{
        {1, "lo", true, 0, 0},
        {2, "eth0", false, 0, 0},
        {3, "wlan0", false, 0, 0},
    };
    bool Notice = false; // a change waits to be told
    bool Notices = true; // false: no notices can be had
    // Set by a "stats error N" event and kept until another event changes it; 0 means the dump
    // works.
    int StatsError = 0;
    int LinksError = 0;
    QStringList Dumps; // of all readings so far
};

// Changes the scripted kernel as the event says, before a reading.
void Apply(ScriptedLinkSource& kernel, const QString& event)
{
    // Finds a link by index; the events below only name links that exist at that point.
    const auto link = [&](uint32_t index) {
        return std::find_if(kernel.Links.begin(), kernel.Links.end(),
                            [&](const ScriptedLink& each) { return each.Index == index; });
    };
    // wlan0's index 3 and eth0's index 2 are kept across events, so the rows can be compared by
    // index.
    if (event == "rename") {
        link(2)->Name = QStringLiteral("lan0");
        kernel.Notice = true;
    } else if (event == "add" || event == "add unnoticed") {
        // tun0 is added before the reading's counter raise, so it gets one raise in its first
        // reading.
        kernel.Links.append({5, "tun0", false, 0, 0});
        kernel.Notice = event == "add";
    } else if (event == "delete" || event == "delete unnoticed") {
        kernel.Links.erase(link(3));
        kernel.Notice = event == "delete";
    } else if (event == "notice") {
        kernel.Notice = true;
    } else if (event == "no notices") {
        kernel.Notices = false;
    } else if (event.startsWith("stats error ")) {
        // mid(12) skips "stats error " or "links error ", both 12 characters, so "stats error 95"
        // gives 95.
        kernel.StatsError = event.mid(12).toInt();
    } else if (event.startsWith("links error ")) {
        kernel.LinksError = event.mid(12).toInt();
    } else {
        // An empty event changes nothing; any other unknown text fails the test and names it.
        QVERIFY2(event.isEmpty(), qPrintable(event));
    }
}

bool Control(unsigned long request, void* argument)
{
    // The datagram socket exists only as a target for the ioctl and is closed whether or not the
    // ioctl succeeded.
    const int control = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const bool done = control >= 0 && ioctl(control, request, argument) == 0;
    if (control >= 0)
        close(control);
    return done;
}

// Adds or deletes a bridge, a link type that any kernel with bridging makes without hardware.
bool BridgeCommand(unsigned long request, const char* name)
{
    // SIOCBRADDBR and SIOCBRDELBR take the bridge name itself as their argument; the const_cast
    // only fits Control's void* argument.
    return Control(request, const_cast<char*>(name));
}

bool Rename(const char* from, const char* to)
{
    ifreq request{};
    // Copying at most IFNAMSIZ - 1 bytes keeps the terminating zero from the zero-initialised
    // request.
    std::strncpy(request.ifr_name, from, IFNAMSIZ - 1);
    std::strncpy(request.ifr_newname, to, IFNAMSIZ - 1);
    return Control(SIOCSIFNAME, &request);
}

} // namespace

class TestIPHelperLinux : public QObject {
    Q_OBJECT

private slots:
    void LinkMessageRow_data();
    void LinkMessageRow();
    void LinkMessageKind_data();
    void LinkMessageKind();
    void StatsMessageRow_data();
    void StatsMessageRow();
    void DefaultRouteMessage_data();
    void DefaultRouteMessage();
    void ReadingChoosesTheDump_data();
    void ReadingChoosesTheDump();
    void StatsDumpOfThisMachine();
    void DumpsOfManyLinks();
    void LinkChangesSeenAtTheNextReading();
};

// Rows read from a link message: 64-bit counters are preferred in whatever order the attributes
// come, and a loopback link gives no row.
void TestIPHelperLinux::LinkMessageRow_data()
{
    QTest::addColumn<QList<int>>("attributes");
    QTest::addColumn<unsigned>("flags");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<quint64>("inOctets");
    QTest::addColumn<quint64>("outOctets");
    QTest::addColumn<bool>("counters64");

    const unsigned running = IFF_UP | IFF_RUNNING;
    // The low 32 bits only: 5000000123 - 4294967296 = 705032827.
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

    // The message is rebuilt per row, so Message() writes a header that matches that row's
    // attributes.
    KernelMessage message = VethMessage(attributes, flags);
    const std::optional<InterfaceRow> row = ::LinkMessageRow(message.Message());
    QCOMPARE(row.has_value(), listed);
    if (!listed)
        return;
    QCOMPARE(row->Index, uint32_t(VethIndex));
    QCOMPARE(row->Description, QString::fromLatin1(VethName));
    QCOMPARE(quint64(row->InOctets), inOctets);
    QCOMPARE(quint64(row->OutOctets), outOctets);
    // Width tells which counter block was read, so later readings can handle a 32-bit counter's
    // wrap.
    QCOMPARE(row->Width == CounterWidth::Bits64, counters64);
}

void TestIPHelperLinux::LinkMessageKind_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("type");
    QTest::addColumn<uint>("master");
    QTest::addColumn<QString>("parent"); // bus and device

    // Wraps nested attributes as the IFLA_LINKINFO payload.
    const auto info = [](const Attributes& attributes) { return std::pair{int(IFLA_LINKINFO), attributes.Bytes}; };
    // Includes the terminating zero, as the kernel sends strings.
    const auto text = [](const char* value) { return QByteArray(value, qsizetype(std::strlen(value) + 1)); };
    // A 2-byte VLAN id nested inside IFLA_INFO_DATA, so that the kind can follow other nested
    // data.
    const QByteArray vlanData = Attributes().Add(IFLA_VLAN_ID, "\x07\x00", 2).Bytes;

    QTest::newRow("device with its parent, as Linux 5.16 on tells")
        << LinkOfType(ARPHRD_ETHER,
                      {{IFLA_PARENT_DEV_NAME, text("virtio2")}, {IFLA_PARENT_DEV_BUS_NAME, text("virtio")}})
        << "" << int(ARPHRD_ETHER) << 0u << "virtio virtio2";
    QTest::newRow("device of an older kernel") << LinkOfType(ARPHRD_ETHER, {}) << "" << int(ARPHRD_ETHER) << 0u << " ";
    QTest::newRow("bridge") << LinkOfType(ARPHRD_ETHER, {info(Attributes().Add(IFLA_INFO_KIND, text("bridge")))})
                            << "bridge" << int(ARPHRD_ETHER) << 0u << " ";
    QTest::newRow("port of a bridge") << LinkOfType(ARPHRD_ETHER, {info(Attributes().Add(IFLA_INFO_KIND, text("veth"))),
                                                                   {IFLA_MASTER, Number(3)}})
                                      << "veth" << int(ARPHRD_ETHER) << 3u << " ";
    QTest::newRow("kind after the kind's data")
        << LinkOfType(ARPHRD_ETHER, {info(Attributes().Add(IFLA_INFO_DATA, vlanData).Add(IFLA_INFO_KIND, text("vlan"))),
                                     {IFLA_PARENT_DEV_NAME, text("0000:00:03.0")},
                                     {IFLA_PARENT_DEV_BUS_NAME, text("pci")}})
        << "vlan" << int(ARPHRD_ETHER) << 0u << "pci 0000:00:03.0";
    // The kind is read up to the attribute's length, so a missing zero still gives "tun".
    QTest::newRow("kind without its terminating zero")
        << LinkOfType(ARPHRD_NONE, {info(Attributes().Add(IFLA_INFO_KIND, "tun", 3))}) << "tun" << int(ARPHRD_NONE)
        << 0u << " ";
    QTest::newRow("link info without a kind")
        << LinkOfType(ARPHRD_ETHER, {info(Attributes().Add(IFLA_INFO_DATA, vlanData))}) << "" << int(ARPHRD_ETHER) << 0u
        << " ";
    QTest::newRow("PPP link") << LinkOfType(ARPHRD_PPP, {info(Attributes().Add(IFLA_INFO_KIND, text("ppp")))}) << "ppp"
                              << int(ARPHRD_PPP) << 0u << " ";
    // A master attribute of 2 bytes cannot hold a 32-bit index and is ignored, leaving 0.
    QTest::newRow("master too short to hold an index")
        << LinkOfType(ARPHRD_ETHER, {{IFLA_MASTER, QByteArray("\x03\x00", 2)}}) << "" << int(ARPHRD_ETHER) << 0u << " ";
    // The kind claims 68 bytes inside a link info that holds far fewer, so it is ignored and the
    // kind stays empty.
    QTest::newRow("kind running past its link info")
        << LinkOfType(ARPHRD_ETHER, {info(Attributes().AddWithLength(IFLA_INFO_KIND, "bridge", 7, RTA_LENGTH(64)))})
        << "" << int(ARPHRD_ETHER) << 0u << " ";
}

void TestIPHelperLinux::LinkMessageKind()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, kind);
    QFETCH(int, type);
    QFETCH(uint, master);
    QFETCH(QString, parent);

    // Copied into word-aligned memory, as the parser expects of messages in the reading buffer.
    const std::vector<uint32_t> aligned = Aligned(message);
    const std::optional<LinkRow> row = ::LinkMessageRow(reinterpret_cast<const nlmsghdr*>(aligned.data()));
    QVERIFY(row);
    QCOMPARE(row->Description, QString::fromLatin1(VethName));
    QCOMPARE(row->Kind, kind);
    QCOMPARE(int(row->Type), type);
    QCOMPARE(row->Master, master);
    QCOMPARE(row->ParentBus + u' ' + row->ParentDevice, parent);
}

void TestIPHelperLinux::StatsMessageRow_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("listed");

    // The counters must reach through tx_bytes: its offset of 24 plus 8 gives 32 bytes; one byte
    // less yields no row.
    const size_t full = sizeof(rtnl_link_stats64);
    const size_t throughSent = offsetof(rtnl_link_stats64, tx_bytes) + sizeof(uint64_t);
    QTest::newRow("link counters") << VethStats({}, full).Data() << true;
    QTest::newRow("link counters of an older kernel, up to the bytes sent")
        << VethStats({}, throughSent).Data() << true;
    QTest::newRow("after a padding attribute") << VethStats({IFLA_STATS_UNSPEC}, full).Data() << true;
    QTest::newRow("after other stats") << VethStats({IFLA_STATS_LINK_XSTATS, IFLA_STATS_AF_SPEC}, full).Data() << true;
    QTest::newRow("no link counters") << VethStats({IFLA_STATS_AF_SPEC}, 0).Data() << false;
    QTest::newRow("link counters short of the bytes sent") << VethStats({}, throughSent - 1).Data() << false;

    KernelMessage cut = VethStats({}, full);
    // Removing half the counters leaves the attribute's length field pointing past the end of the
    // message.
    cut.CutShort(full / 2);
    QTest::newRow("message cut inside the counters") << cut.Data() << false;
    KernelMessage overlong = VethStats({}, full);
    // The counters attribute now claims 8 bytes more than the message holds.
    overlong.SetLastAttributeLength(static_cast<unsigned short>(RTA_LENGTH(full) + 8));
    QTest::newRow("attribute longer than the message") << overlong.Data() << false;
    KernelMessage underlong = VethStats({}, full);
    // A length of 2 is shorter than the 4-byte rtattr header, so the attribute cannot be read.
    underlong.SetLastAttributeLength(2);
    QTest::newRow("attribute shorter than its own header") << underlong.Data() << false;
    KernelMessage headless = VethStats({}, 0);
    // With no counters, only 4 bytes of the if_stats_msg header are left after the nlmsghdr.
    headless.CutShort(sizeof(if_stats_msg) - 4);
    QTest::newRow("message shorter than the stats header") << headless.Data() << false;
}

void TestIPHelperLinux::StatsMessageRow()
{
    QFETCH(QByteArray, message);
    QFETCH(bool, listed);

    const std::vector<uint32_t> aligned = Aligned(message);
    const std::optional<InterfaceRow> row = ::StatsMessageRow(reinterpret_cast<const nlmsghdr*>(aligned.data()));
    QCOMPARE(row.has_value(), listed);
    if (!listed)
        return;
    QCOMPARE(row->Index, uint32_t(VethIndex));
    QCOMPARE(quint64(row->InOctets), Received);
    QCOMPARE(quint64(row->OutOctets), Sent);
    QVERIFY(row->Width == CounterWidth::Bits64);
    // Stats messages carry no name; the rows get their names from a link dump.
    QVERIFY(row->Description.isEmpty());
}

// Only unicast routes with a prefix of 0 in the main table, for IPv4 or IPv6, add their
// interfaces. An RTA_TABLE attribute takes the place of the header's table wherever it comes.
void TestIPHelperLinux::DefaultRouteMessage_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QList<uint>>("indexes");

    const auto oif = [](uint32_t index) { return std::pair{int(RTA_OIF), Number(index)}; };
    const auto table = [](uint32_t number) { return std::pair{int(RTA_TABLE), Number(number)}; };
    const auto hops = [](const QList<int>& indexes) { return std::pair{int(RTA_MULTIPATH), Hops(indexes)}; };
    const unsigned char main = RT_TABLE_MAIN;
    const unsigned char unicast = RTN_UNICAST;

    QTest::newRow("IPv4 default route") << Route(AF_INET, 0, main, unicast, {table(main), oif(4)}) << QList<uint>{4};
    QTest::newRow("IPv6 default route") << Route(AF_INET6, 0, main, unicast, {table(main), oif(5)}) << QList<uint>{5};
    QTest::newRow("table only in the header") << Route(AF_INET, 0, main, unicast, {oif(4)}) << QList<uint>{4};
    QTest::newRow("table attribute before the header's")
        << Route(AF_INET, 0, RT_TABLE_COMPAT, unicast, {oif(4), table(main)}) << QList<uint>{4};
    // Table 1000 is not the main table, and the header's RT_TABLE_COMPAT does not count either.
    QTest::newRow("table beyond a byte") << Route(AF_INET, 0, RT_TABLE_COMPAT, unicast, {table(1000), oif(4)})
                                         << QList<uint>{};
    QTest::newRow("route of the local table") << Route(AF_INET, 0, RT_TABLE_LOCAL, unicast, {oif(4)}) << QList<uint>{};
    QTest::newRow("route to a network") << Route(AF_INET, 24, main, unicast, {oif(4)}) << QList<uint>{};
    QTest::newRow("unreachable default") << Route(AF_INET6, 0, main, RTN_UNREACHABLE, {oif(1)}) << QList<uint>{};
    QTest::newRow("another family") << Route(AF_MPLS, 0, main, unicast, {oif(4)}) << QList<uint>{};
    QTest::newRow("multipath") << Route(AF_INET, 0, main, unicast, {table(main), hops({4, 7})}) << QList<uint>{4, 7};
    QTest::newRow("IPv6 multipath") << Route(AF_INET6, 0, main, unicast, {hops({3, 9})}) << QList<uint>{3, 9};
    QByteArray cut = Hops({4, 7});
    // Chopping 2 bytes cuts the second hop, so only the complete first hop, through interface 4,
    // is read.
    cut.chop(2);
    QTest::newRow("multipath cut inside its last hop")
        << Route(AF_INET, 0, main, unicast, {{RTA_MULTIPATH, cut}}) << QList<uint>{4};
    QByteArray overlong = Hops({4, 7});
    // The first hop claims 24 bytes, three hops' worth, where only two hops of 8 bytes are held,
    // so no hop is read.
    overlong[0] = char(sizeof(rtnexthop) * 3);
    QTest::newRow("hop longer than the hops")
        << Route(AF_INET, 0, main, unicast, {{RTA_MULTIPATH, overlong}}) << QList<uint>{};
}

void TestIPHelperLinux::DefaultRouteMessage()
{
    QFETCH(QByteArray, message);
    QFETCH(QList<uint>, indexes);

    const std::vector<uint32_t> aligned = Aligned(message);
    QSet<uint32_t> found{99}; // added to, not replaced
    AddDefaultRouteInterfaces(reinterpret_cast<const nlmsghdr*>(aligned.data()), found);
    QSet<uint32_t> expected{99};
    for (uint index : indexes)
        expected.insert(index);
    QCOMPARE(found, expected);
}

// Each dumps entry lists that reading's dumps in call order, joined by spaces, and results holds
// ReadInterfaceTable's result for each reading.
void TestIPHelperLinux::ReadingChoosesTheDump_data()
{
    QTest::addColumn<QStringList>("events"); // one before each reading
    QTest::addColumn<QStringList>("dumps");  // of each reading
    QTest::addColumn<QList<int>>("results");
    QTest::addColumn<QStringList>("rows"); // of the last reading: index, name, bytes received

    // Every reading adds 1,000 bytes per unit of the index to each link's counters.
    const QStringList none{"", "", ""};
    const QList<int> fine{0, 0, 0};
    // The first stats dump holds loopback, which no link dump names: one more link dump, then no more.
    QTest::newRow("stats named from the link dump")
        << none << QStringList{"links", "stats links", "stats"} << fine << QStringList{"2 eth0 6000", "3 wlan0 9000"};
    // A told rename makes the fourth reading a link dump alone, and the new name shows at once.
    QTest::newRow("rename told: link dump")
        << QStringList{"", "", "", "rename"} << QStringList{"links", "stats links", "stats", "links"} << QList<int>(4)
        << QStringList{"2 lan0 8000", "3 wlan0 12000"};
    QTest::newRow("new link told: link dump")
        << QStringList{"", "", "", "add"} << QStringList{"links", "stats links", "stats", "links"} << QList<int>(4)
        << QStringList{"2 eth0 8000", "3 wlan0 12000", "5 tun0 5000"};
    // Reading 4's stats hold tun0's index 5, which no link dump has named, so a link dump follows
    // in the same reading. The notice in reading 5 forces one more. tun0 has 3 * 5000 = 15000
    // after readings 4 to 6.
    QTest::newRow("new link in the stats before its notice: link dump")
        << QStringList{"", "", "", "add unnoticed", "notice", ""}
        << QStringList{"links", "stats links", "stats", "stats links", "links", "stats"} << QList<int>(6)
        << QStringList{"2 eth0 12000", "3 wlan0 18000", "5 tun0 15000"};
    QTest::newRow("deleted link told: link dump")
        << QStringList{"", "", "", "delete"} << QStringList{"links", "stats links", "stats", "links"} << QList<int>(4)
        << QStringList{"2 eth0 8000"};
    // A link missing from the stats is dropped without a link dump.
    QTest::newRow("deleted link gone from the stats before its notice")
        << QStringList{"", "", "", "delete unnoticed"} << QStringList{"links", "stats links", "stats", "stats"}
        << QList<int>(4) << QStringList{"2 eth0 8000"};
    // With no notices, every reading reports a change, so every reading is a link dump.
    QTest::newRow("no notices: link dumps only")
        << QStringList{"no notices", "", ""} << QStringList{"links", "links", "links"} << fine
        << QStringList{"2 eth0 6000", "3 wlan0 9000"};
    // The error is set before reading 1, but the stats are first asked for in reading 2. That
    // reading falls back to a link dump and still succeeds, and no stats dump is tried after it.
    QTest::newRow("kernel without stats dump: link dumps from then on")
        << QStringList{QStringLiteral("stats error %1").arg(EOPNOTSUPP), "", ""}
        << QStringList{"links", "stats links", "links"} << fine << QStringList{"2 eth0 6000", "3 wlan0 9000"};
    QTest::newRow("stats request refused as invalid: link dumps from then on")
        << QStringList{QStringLiteral("stats error %1").arg(EINVAL), "", ""}
        << QStringList{"links", "stats links", "links"} << fine << QStringList{"2 eth0 6000", "3 wlan0 9000"};
    // A stats error other than those two is returned for that reading without falling back, and
    // the next reading asks for the stats again.
    QTest::newRow("stats dump failing once: stats asked again")
        << QStringList{"", "", QStringLiteral("stats error %1").arg(ENOBUFS), "stats error 0"}
        << QStringList{"links", "stats links", "stats", "stats"} << QList<int>{0, 0, ENOBUFS, 0}
        << QStringList{"2 eth0 8000", "3 wlan0 12000"};
    // A failed first link dump is made again at the next reading, after which the usual
    // stats-then-links reading follows.
    QTest::newRow("link dump failing: made again")
        << QStringList{QStringLiteral("links error %1").arg(EBUSY), "links error 0", ""}
        << QStringList{"links", "links", "stats links"} << QList<int>{EBUSY, 0, 0}
        << QStringList{"2 eth0 6000", "3 wlan0 9000"};
}

void TestIPHelperLinux::ReadingChoosesTheDump()
{
    QFETCH(QStringList, events);
    QFETCH(QStringList, dumps);
    QFETCH(QList<int>, results);
    QFETCH(QStringList, rows);

    auto source = std::make_unique<ScriptedLinkSource>();
    // A reference is kept before the source moves into the table, so the test can still change the
    // scripted kernel.
    ScriptedLinkSource& kernel = *source;
    LinuxInterfaceTable table(std::move(source));
    std::vector<InterfaceRow> reading;
    QStringList made;
    QList<int> resulted;
    for (const QString& event : events) {
        Apply(kernel, event);
        for (ScriptedLink& link : kernel.Links) {
            // OutOctets rises by 10 per unit of index against 1000 for InOctets, so every row's
            // out count is its in count over 100.
            link.InOctets += 1000 * link.Index;
            link.OutOctets += 10 * link.Index;
        }
        // Cleared before each reading so that made gets only that reading's dumps.
        kernel.Dumps.clear();
        resulted << table.ReadInterfaceTable(reading);
        made << kernel.Dumps.join(u' ');
    }
    QCOMPARE(made, dumps);
    QCOMPARE(resulted, results);

    QStringList last;
    for (const InterfaceRow& row : reading) {
        last << QStringLiteral("%1 %2 %3").arg(row.Index).arg(row.Description).arg(row.InOctets);
        QCOMPARE(row.OutOctets, row.InOctets / 100);
    }
    QCOMPARE(last, rows);
}

void TestIPHelperLinux::StatsDumpOfThisMachine()
{
    // Uses the real netlink source of the machine running the test.
    const std::unique_ptr<LinkSource> kernel = CreateNetlinkLinkSource();
    std::vector<LinkRow> links;
    QCOMPARE(kernel->DumpLinks(links), 0);
    std::vector<InterfaceRow> stats;
    const int result = kernel->DumpStats(stats);
    // These are the two results that make the table fall back to link dumps, so this kernel cannot
    // be tested here.
    if (result == EOPNOTSUPP || result == EINVAL)
        QSKIP("this kernel has no stats dump");
    QCOMPARE(result, 0);

    // Every listed link in the stats, in the same order, with counters no lower than a moment ago.
    auto stat = stats.cbegin();
    for (const InterfaceRow& link : links) {
        stat = std::find_if(stat, stats.cend(), [&](const InterfaceRow& row) { return row.Index == link.Index; });
        QVERIFY2(stat != stats.cend(), qPrintable(link.Description));
        QVERIFY(stat->InOctets >= link.InOctets);
        QVERIFY(stat->OutOctets >= link.OutOctets);
        QVERIFY(stat->Width == CounterWidth::Bits64);
    }
}

// Forty links are answered in several messages of each dump, more of them in the stats dump's
// smaller ones: every link is read.
void TestIPHelperLinux::DumpsOfManyLinks()
{
    // When Entered() is false, the test skips instead of adding bridges.
    const PrivateNetwork network;
    if (!network.Entered())
        QSKIP("no network namespace of our own can be made here");
    constexpr int Count = 40;
    for (int i = 0; i < Count; ++i) {
        if (!BridgeCommand(SIOCBRADDBR, qPrintable(QStringLiteral("tbmany%1").arg(i))))
            QSKIP("no bridge can be made in the namespace");
    }

    const std::unique_ptr<LinkSource> kernel = CreateNetlinkLinkSource();
    std::vector<LinkRow> links;
    QCOMPARE(kernel->DumpLinks(links), 0);
    // Exactly forty, because the link dump leaves out the namespace's loopback.
    QCOMPARE(links.size(), size_t(Count));
    std::vector<InterfaceRow> stats;
    const int result = kernel->DumpStats(stats);
    if (result == EOPNOTSUPP || result == EINVAL)
        QSKIP("this kernel has no stats dump");
    QCOMPARE(result, 0);
    QSet<uint32_t> statIndexes;
    for (const InterfaceRow& row : stats)
        statIndexes.insert(row.Index);
    // Loopback is in the stats only.
    QCOMPARE(statIndexes.size(), Count + 1);
    for (const InterfaceRow& link : links)
        QVERIFY2(statIndexes.contains(link.Index), qPrintable(link.Description));
}

void TestIPHelperLinux::LinkChangesSeenAtTheNextReading()
{
    const PrivateNetwork network;
    if (!network.Entered())
        QSKIP("no network namespace of our own can be made here");
    if (!BridgeCommand(SIOCBRADDBR, "tbtest0"))
        QSKIP("no bridge can be made in the namespace");

    // The real table reads this namespace, where the bridge is the only non-loopback link.
    const std::unique_ptr<InterfaceTable> table = CreateSystemInterfaceTable();
    std::vector<InterfaceRow> rows;
    // A failed reading gives an empty list, which the comparisons below then reject.
    const auto names = [&] {
        QStringList list;
        if (table->ReadInterfaceTable(rows) == TableResult::Success) {
            for (const InterfaceRow& row : rows)
                list << QStringLiteral("%1 %2").arg(row.Index).arg(row.Description);
        }
        return list;
    };
    // Three readings, so that the last one is read from the stats.
    names();
    names();
    const QStringList before = names();
    QCOMPARE(before.size(), 1);
    // The bridge's index is kept so that the rename can be checked to keep it.
    const QString index = before[0].section(u' ', 0, 0);
    QCOMPARE(before, QStringList{index + " tbtest0"});

    QVERIFY(Rename("tbtest0", "tbtest1"));
    // The rename must show at the next reading, and the reading after it must agree.
    QCOMPARE(names(), QStringList{index + " tbtest1"});
    QCOMPARE(names(), QStringList{index + " tbtest1"});

    QVERIFY(BridgeCommand(SIOCBRADDBR, "tbtest2"));
    const QStringList added = names();
    QCOMPARE(added.size(), 2);
    QCOMPARE(added[0], index + " tbtest1");
    // The new bridge comes after the old one; its index is not known ahead of time.
    QVERIFY(added[1].endsWith(" tbtest2"));

    QVERIFY(BridgeCommand(SIOCBRDELBR, "tbtest1"));
    // Once tbtest1 is deleted, only the tbtest2 row remains, at this reading and the next.
    QCOMPARE(names(), added.mid(1));
    QCOMPARE(names(), added.mid(1));
}

// The tests run with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestIPHelperLinux)
#include "TestIPHelperLinux.moc"
