// SPDX-License-Identifier: GPL-3.0-or-later
#include "IPHelperLinux.h"

#include <fcntl.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <sched.h>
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

constexpr int VethIndex = 7;
const char VethName[] = "veth0";
// Beyond 2^32, as a fast link reaches within seconds; the kernel's 32-bit counters are their low bits.
constexpr quint64 Received = 5000000123;
constexpr quint64 Sent = 6000000456;

// One message as the kernel sends it: its fixed header, then the attributes in the order they
// were added.
class KernelMessage {
public:
    template <typename Header>
    KernelMessage(uint16_t type, const Header& header) : Type(type), Bytes(NLMSG_LENGTH(sizeof(Header)))
    {
        std::memcpy(Bytes.data() + NLMSG_HDRLEN, &header, sizeof(header));
    }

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
        std::memcpy(Bytes.data() + LastAttribute, &length, sizeof(length));
    }

    // The message ends size bytes early, as a truncated one would.
    void CutShort(size_t size) { Bytes.resize(Bytes.size() - size); }

    const nlmsghdr* Message()
    {
        nlmsghdr header{};
        header.nlmsg_len = static_cast<uint32_t>(Bytes.size());
        header.nlmsg_type = Type;
        std::memcpy(Bytes.data(), &header, sizeof(header));
        return reinterpret_cast<const nlmsghdr*>(Bytes.data());
    }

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
    if (countersSize > 0)
        message.Add(IFLA_STATS_LINK_64, &stats64, countersSize);
    return message;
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
    int DumpLinks(std::vector<InterfaceRow>& rows) override
    {
        Dumps << QStringLiteral("links");
        rows.clear();
        for (const ScriptedLink& link : Links) {
            if (LinksError == 0 && !link.Loopback)
                rows.push_back({link.Index, link.InOctets, link.OutOctets, link.Name});
        }
        return LinksError;
    }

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

    bool LinksChanged() override { return std::exchange(Notice, false) || !Notices; }

    QList<ScriptedLink> Links{
        {1, "lo", true, 0, 0},
        {2, "eth0", false, 0, 0},
        {3, "wlan0", false, 0, 0},
    };
    bool Notice = false; // a change waits to be told
    bool Notices = true; // false: no notices can be had
    int StatsError = 0;
    int LinksError = 0;
    QStringList Dumps; // of all readings so far
};

// Changes the scripted kernel as the event says, before a reading.
void Apply(ScriptedLinkSource& kernel, const QString& event)
{
    const auto link = [&](uint32_t index) {
        return std::find_if(kernel.Links.begin(), kernel.Links.end(),
                            [&](const ScriptedLink& each) { return each.Index == index; });
    };
    if (event == "rename") {
        link(2)->Name = QStringLiteral("lan0");
        kernel.Notice = true;
    } else if (event == "add" || event == "add unnoticed") {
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
        kernel.StatsError = event.mid(12).toInt();
    } else if (event.startsWith("links error ")) {
        kernel.LinksError = event.mid(12).toInt();
    } else {
        QVERIFY2(event.isEmpty(), qPrintable(event));
    }
}

// A network namespace of the test's own for the calling thread, which goes back to the one it was
// in when this ends.
class PrivateNetwork {
public:
    PrivateNetwork() : Original(open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC))
    {
        Inside = Original >= 0 && unshare(CLONE_NEWNET) == 0;
    }
    PrivateNetwork(const PrivateNetwork&) = delete;
    PrivateNetwork& operator=(const PrivateNetwork&) = delete;
    ~PrivateNetwork()
    {
        if (Inside)
            setns(Original, CLONE_NEWNET);
        if (Original >= 0)
            close(Original);
    }

    bool Entered() const { return Inside; }

private:
    int Original;
    bool Inside = false;
};

bool Control(unsigned long request, void* argument)
{
    const int control = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const bool done = control >= 0 && ioctl(control, request, argument) == 0;
    if (control >= 0)
        close(control);
    return done;
}

// Adds or deletes a bridge, a link type that any kernel with bridging makes without hardware.
bool BridgeCommand(unsigned long request, const char* name)
{
    return Control(request, const_cast<char*>(name));
}

bool Rename(const char* from, const char* to)
{
    ifreq request{};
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
    void StatsMessageRow_data();
    void StatsMessageRow();
    void ReadingChoosesTheDump_data();
    void ReadingChoosesTheDump();
    void StatsDumpOfThisMachine();
    void DumpsOfManyLinks();
    void LinkChangesSeenAtTheNextReading();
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

    KernelMessage message = VethMessage(attributes, flags);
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

void TestIPHelperLinux::StatsMessageRow_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("listed");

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
    cut.CutShort(full / 2);
    QTest::newRow("message cut inside the counters") << cut.Data() << false;
    KernelMessage overlong = VethStats({}, full);
    overlong.SetLastAttributeLength(static_cast<unsigned short>(RTA_LENGTH(full) + 8));
    QTest::newRow("attribute longer than the message") << overlong.Data() << false;
    KernelMessage underlong = VethStats({}, full);
    underlong.SetLastAttributeLength(2);
    QTest::newRow("attribute shorter than its own header") << underlong.Data() << false;
    KernelMessage headless = VethStats({}, 0);
    headless.CutShort(sizeof(if_stats_msg) - 4);
    QTest::newRow("message shorter than the stats header") << headless.Data() << false;
}

void TestIPHelperLinux::StatsMessageRow()
{
    QFETCH(QByteArray, message);
    QFETCH(bool, listed);

    // Aligned as the kernel's messages are in the reading buffer.
    std::vector<uint32_t> aligned((message.size() + 3) / 4);
    std::memcpy(aligned.data(), message.constData(), message.size());
    const std::optional<InterfaceRow> row = ::StatsMessageRow(reinterpret_cast<const nlmsghdr*>(aligned.data()));
    QCOMPARE(row.has_value(), listed);
    if (!listed)
        return;
    QCOMPARE(row->Index, uint32_t(VethIndex));
    QCOMPARE(quint64(row->InOctets), Received);
    QCOMPARE(quint64(row->OutOctets), Sent);
    QVERIFY(row->Width == CounterWidth::Bits64);
    QVERIFY(row->Description.isEmpty());
}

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
    QTest::newRow("rename told: link dump")
        << QStringList{"", "", "", "rename"} << QStringList{"links", "stats links", "stats", "links"} << QList<int>(4)
        << QStringList{"2 lan0 8000", "3 wlan0 12000"};
    QTest::newRow("new link told: link dump")
        << QStringList{"", "", "", "add"} << QStringList{"links", "stats links", "stats", "links"} << QList<int>(4)
        << QStringList{"2 eth0 8000", "3 wlan0 12000", "5 tun0 5000"};
    QTest::newRow("new link in the stats before its notice: link dump")
        << QStringList{"", "", "", "add unnoticed", "notice", ""}
        << QStringList{"links", "stats links", "stats", "stats links", "links", "stats"} << QList<int>(6)
        << QStringList{"2 eth0 12000", "3 wlan0 18000", "5 tun0 15000"};
    QTest::newRow("deleted link told: link dump")
        << QStringList{"", "", "", "delete"} << QStringList{"links", "stats links", "stats", "links"} << QList<int>(4)
        << QStringList{"2 eth0 8000"};
    QTest::newRow("deleted link gone from the stats before its notice")
        << QStringList{"", "", "", "delete unnoticed"} << QStringList{"links", "stats links", "stats", "stats"}
        << QList<int>(4) << QStringList{"2 eth0 8000"};
    QTest::newRow("no notices: link dumps only")
        << QStringList{"no notices", "", ""} << QStringList{"links", "links", "links"} << fine
        << QStringList{"2 eth0 6000", "3 wlan0 9000"};
    QTest::newRow("kernel without stats dump: link dumps from then on")
        << QStringList{QStringLiteral("stats error %1").arg(EOPNOTSUPP), "", ""}
        << QStringList{"links", "stats links", "links"} << fine << QStringList{"2 eth0 6000", "3 wlan0 9000"};
    QTest::newRow("stats request refused as invalid: link dumps from then on")
        << QStringList{QStringLiteral("stats error %1").arg(EINVAL), "", ""}
        << QStringList{"links", "stats links", "links"} << fine << QStringList{"2 eth0 6000", "3 wlan0 9000"};
    QTest::newRow("stats dump failing once: stats asked again")
        << QStringList{"", "", QStringLiteral("stats error %1").arg(ENOBUFS), "stats error 0"}
        << QStringList{"links", "stats links", "stats", "stats"} << QList<int>{0, 0, ENOBUFS, 0}
        << QStringList{"2 eth0 8000", "3 wlan0 12000"};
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
    ScriptedLinkSource& kernel = *source;
    LinuxInterfaceTable table(std::move(source));
    std::vector<InterfaceRow> reading;
    QStringList made;
    QList<int> resulted;
    for (const QString& event : events) {
        Apply(kernel, event);
        for (ScriptedLink& link : kernel.Links) {
            link.InOctets += 1000 * link.Index;
            link.OutOctets += 10 * link.Index;
        }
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
    const std::unique_ptr<LinkSource> kernel = CreateNetlinkLinkSource();
    std::vector<InterfaceRow> links;
    QCOMPARE(kernel->DumpLinks(links), 0);
    std::vector<InterfaceRow> stats;
    const int result = kernel->DumpStats(stats);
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
    const PrivateNetwork network;
    if (!network.Entered())
        QSKIP("no network namespace of our own can be made here");
    constexpr int Count = 40;
    for (int i = 0; i < Count; ++i) {
        if (!BridgeCommand(SIOCBRADDBR, qPrintable(QStringLiteral("tbmany%1").arg(i))))
            QSKIP("no bridge can be made in the namespace");
    }

    const std::unique_ptr<LinkSource> kernel = CreateNetlinkLinkSource();
    std::vector<InterfaceRow> links;
    QCOMPARE(kernel->DumpLinks(links), 0);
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

    const std::unique_ptr<InterfaceTable> table = CreateSystemInterfaceTable();
    std::vector<InterfaceRow> rows;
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
    const QString index = before[0].section(u' ', 0, 0);
    QCOMPARE(before, QStringList{index + " tbtest0"});

    QVERIFY(Rename("tbtest0", "tbtest1"));
    QCOMPARE(names(), QStringList{index + " tbtest1"});
    QCOMPARE(names(), QStringList{index + " tbtest1"});

    QVERIFY(BridgeCommand(SIOCBRADDBR, "tbtest2"));
    const QStringList added = names();
    QCOMPARE(added.size(), 2);
    QCOMPARE(added[0], index + " tbtest1");
    QVERIFY(added[1].endsWith(" tbtest2"));

    QVERIFY(BridgeCommand(SIOCBRDELBR, "tbtest1"));
    QCOMPARE(names(), added.mid(1));
    QCOMPARE(names(), added.mid(1));
}

QTEST_GUILESS_MAIN(TestIPHelperLinux)
#include "TestIPHelperLinux.moc"
