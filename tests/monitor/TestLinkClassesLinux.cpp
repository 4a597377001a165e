// SPDX-License-Identifier: GPL-3.0-or-later
#include "IPHelperLinux.h"
#include "KernelLinks.h"
#include "MonitorControl.h"

#include <net/if_arp.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace {

constexpr uint64_t MB = 1024 * 1024;

// A link as a scripted kernel keeps it.
struct ScriptedLink {
    uint32_t Index = 0;
    QString Name;
    QString Kind;
    uint16_t Type = ARPHRD_ETHER;
    uint32_t Master = 0;
    QString Parent; // the device the kernel names behind it
    bool Loopback = false;
    uint64_t InOctets = 0;
    uint64_t OutOctets = 0;
};

// Links written as "index name fact ...". Facts: "kind=K", "ppp", "master=INDEX", "parent=DEVICE",
// "loopback".
QList<ScriptedLink> ParseLinks(const QStringList& lines)
{
    QList<ScriptedLink> links;
    for (const QString& line : lines) {
        const QStringList words = line.split(u' ');
        ScriptedLink link;
        link.Index = words[0].toUInt();
        link.Name = words[1];
        for (const QString& fact : words.mid(2)) {
            if (fact.startsWith("kind="))
                link.Kind = fact.mid(5);
            else if (fact == "ppp")
                link.Type = ARPHRD_PPP;
            else if (fact.startsWith("master="))
                link.Master = fact.mid(7).toUInt();
            else if (fact.startsWith("parent="))
                link.Parent = fact.mid(7);
            else if (fact == "loopback")
                link.Loopback = true;
            else
                qFatal("unknown fact %s", qPrintable(fact));
        }
        links << link;
    }
    return links;
}

// A kernel whose links, routes, PPPoE sessions and sysfs the test sets, and which records what
// the table asks of it.
class ScriptedKernel : public LinkSource {
public:
    int DumpLinks(std::vector<LinkRow>& rows) override
    {
        Asked << QStringLiteral("links");
        rows.clear();
        for (const ScriptedLink& link : Links) {
            if (link.Loopback)
                continue;
            LinkRow& row = rows.emplace_back();
            row.Index = link.Index;
            row.Description = link.Name;
            row.InOctets = link.InOctets;
            row.OutOctets = link.OutOctets;
            row.Kind = link.Kind;
            row.Type = link.Type;
            row.Master = link.Master;
            row.ParentDevice = link.Parent;
            row.ParentBus = link.Parent.isEmpty() ? QString() : QStringLiteral("pci");
        }
        return 0;
    }

    int DumpStats(std::vector<InterfaceRow>& rows) override
    {
        Asked << QStringLiteral("stats");
        rows.clear();
        for (const ScriptedLink& link : Links)
            rows.push_back({link.Index, link.InOctets, link.OutOctets, QString()});
        return 0;
    }

    bool LinksChanged() override { return std::exchange(Notice, false); }

    int DumpDefaultRoutes(QSet<uint32_t>& indexes) override
    {
        Asked << QStringLiteral("routes");
        indexes = RoutesError == 0 ? DefaultRoutes : QSet<uint32_t>{};
        return RoutesError;
    }

    bool PppoeSessions() override
    {
        Asked << QStringLiteral("pppoe");
        return Pppoe;
    }

    SysfsDevice DeviceOf(const QString& name, uint32_t) override
    {
        Asked << QStringLiteral("sysfs ") + name;
        return Sysfs.value(name);
    }

    ScriptedLink& Link(const QString& name)
    {
        return *std::find_if(Links.begin(), Links.end(), [&](const ScriptedLink& link) { return link.Name == name; });
    }

    QList<ScriptedLink> Links;
    QSet<uint32_t> DefaultRoutes;
    int RoutesError = 0;
    bool Pppoe = false;
    QHash<QString, SysfsDevice> Sysfs;
    bool Notice = true; // the first reading is told that everything is new
    QStringList Asked;
};

// The table over a scripted kernel, which the test keeps changing.
struct ScriptedTable {
    ScriptedTable() : Kernel(new ScriptedKernel), Table(std::unique_ptr<LinkSource>(Kernel)) {}

    // One reading; what the table asked of the kernel for it is in Kernel->Asked.
    std::vector<InterfaceRow> Read()
    {
        Kernel->Asked.clear();
        std::vector<InterfaceRow> rows;
        const int result = Table.ReadInterfaceTable(rows);
        if (result != 0)
            qWarning("reading failed: %d", result);
        return rows;
    }

    // Readings until one is made from the stats dump alone, as every second's is once the links are known.
    std::vector<InterfaceRow> ReadUntilSteady()
    {
        std::vector<InterfaceRow> rows;
        for (int reading = 0; reading < 4; ++reading) {
            rows = Read();
            if (Kernel->Asked == QStringList{"stats"})
                break;
        }
        return rows;
    }

    // "name kind yes|no" for each row, with the table's class of it.
    QStringList Classes(const std::vector<InterfaceRow>& rows) const
    {
        QStringList classes;
        for (const InterfaceRow& row : rows) {
            const InterfaceClass kind = Table.ClassOf(row.Index);
            classes << QStringLiteral("%1 %2 %3").arg(row.Description, kind.Kind, row.Counted ? "yes" : "no");
            if (kind.Counted != row.Counted || kind.Reason.isEmpty())
                classes << QStringLiteral("  ClassOf disagrees with the row or gives no reason");
        }
        return classes;
    }

    ScriptedKernel* Kernel;
    LinuxInterfaceTable Table;
};

SysfsDevice Sysfs(bool present, const QString& type = QString())
{
    return {true, present, type};
}

} // namespace

class TestLinkClassesLinux : public QObject {
    Q_OBJECT

private slots:
    void ContainerDownloadCountedOnce();
    void AsksOnlyWhatItNeeds_data();
    void AsksOnlyWhatItNeeds();
    void RouteChangeReclassifies();
    void KindsOfThisKernel_data();
    void KindsOfThisKernel();
    void DefaultRouteInANamespace();
    void ParentDevicesOfThisMachine();
    void SysfsOfAnotherNamespaceNotTrusted();
};

// A container behind a bridge downloads 20 MB from outside and sends 5 MB: the kernel counts them
// on the uplink, again on the bridge and again on the container's veth. Only the uplink counts.
void TestLinkClassesLinux::ContainerDownloadCountedOnce()
{
    ScriptedTable scripted;
    ScriptedKernel& kernel = *scripted.Kernel;
    kernel.Links = ParseLinks(
        {"1 lo loopback", "2 eth0 parent=virtio2", "3 docker0 kind=bridge", "7 veth9c1e kind=veth master=3"});
    kernel.Sysfs.insert("eth0", Sysfs(true));
    for (ScriptedLink& link : kernel.Links) {
        link.InOctets = 1000 * link.Index;
        link.OutOctets = 100 * link.Index;
    }

    const std::vector<InterfaceRow> before = scripted.ReadUntilSteady();
    QCOMPARE(kernel.Asked, QStringList{"stats"});
    // Frames' headers make the uplink's bytes a little more than the payload.
    constexpr uint64_t Download = 20 * MB;
    constexpr uint64_t Upload = 5 * MB;
    constexpr uint64_t DownloadOnTheWire = Download + Download / 1448 * 52;
    constexpr uint64_t UploadOnTheWire = Upload + Upload / 1448 * 52;
    kernel.Link("eth0").InOctets += DownloadOnTheWire;
    kernel.Link("eth0").OutOctets += UploadOnTheWire;
    for (const char* relay : {"docker0", "veth9c1e"}) {
        kernel.Link(relay).OutOctets += Download;
        kernel.Link(relay).InOctets += Upload;
    }
    const std::vector<InterfaceRow> after = scripted.Read();
    QCOMPARE(kernel.Asked, QStringList{"stats"});

    const QStringList classes{"eth0 ethernet yes", "docker0 bridge no", "veth9c1e veth no"};
    QCOMPARE(scripted.Classes(before), classes);
    QCOMPARE(scripted.Classes(after), classes);
    uint64_t received = 0;
    uint64_t sent = 0;
    QCOMPARE(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        QCOMPARE(after[i].Index, before[i].Index);
        if (after[i].Counted) {
            received += after[i].InOctets - before[i].InOctets;
            sent += after[i].OutOctets - before[i].OutOctets;
        }
    }
    QCOMPARE(received, DownloadOnTheWire);
    QCOMPARE(sent, UploadOnTheWire);

    // The same transfer again through the meter's records: the tick's bytes are the uplink's, and
    // the bridge chosen alone still shows its own.
    TMonControl monitor;
    monitor.UpdateInterfaces(scripted.Table);
    kernel.Link("eth0").InOctets += DownloadOnTheWire;
    kernel.Link("eth0").OutOctets += UploadOnTheWire;
    for (const char* relay : {"docker0", "veth9c1e"}) {
        kernel.Link(relay).OutOctets += Download;
        kernel.Link(relay).InOctets += Upload;
    }
    monitor.UpdateInterfaces(scripted.Table);
    const TickDeltas all = SelectTickDeltas(monitor, 1, QString());
    QCOMPARE(all.Rx, qint64(DownloadOnTheWire));
    QCOMPARE(all.Tx, qint64(UploadOnTheWire));
    const TickDeltas bridge = SelectTickDeltas(monitor, 0, QStringLiteral("docker0"));
    QCOMPARE(bridge.Rx, qint64(Upload));
    QCOMPARE(bridge.Tx, qint64(Download));
}

// The PPPoE sessions are read only when a PPP link exists, the routes only when no link is backed
// by a device or PPP, sysfs only for links that may have a device behind them.
void TestLinkClassesLinux::AsksOnlyWhatItNeeds_data()
{
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QStringList>("sysfs"); // "name present [type]", each folder the link's own
    QTest::addColumn<QList<uint>>("routes");
    QTest::addColumn<bool>("pppoe");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QStringList>("classes");

    QTest::newRow("NIC named by the kernel, bridge")
        << QStringList{"2 eth0 parent=0000:00:03.0", "3 br0 kind=bridge"} << QStringList{"eth0 yes"} << QList<uint>{}
        << false << QStringList{"links", "sysfs eth0"} << QStringList{"eth0 ethernet yes", "br0 bridge no"};
    QTest::newRow("Wi-Fi's type from sysfs")
        << QStringList{"2 wlan0 parent=0000:00:14.3"} << QStringList{"wlan0 yes wlan"} << QList<uint>{} << false
        << QStringList{"links", "sysfs wlan0"} << QStringList{"wlan0 wifi yes"};
    QTest::newRow("kernel naming no parents: sysfs tells")
        << QStringList{"2 eth0", "3 br0 kind=bridge", "4 odd0"} << QStringList{"eth0 yes", "odd0 no"} << QList<uint>{}
        << false << QStringList{"links", "sysfs eth0", "sysfs odd0"}
        << QStringList{"eth0 ethernet yes", "br0 bridge no", "odd0  no"};
    QTest::newRow("sysfs not the links' own: no device known")
        << QStringList{"2 eth0", "3 eth1"} << QStringList{} << QList<uint>{3} << false
        << QStringList{"links", "sysfs eth0", "sysfs eth1", "routes"} << QStringList{"eth0  no", "eth1  yes"};
    QTest::newRow("PPPoE session and its Ethernet device")
        << QStringList{"2 eth0 parent=0000:00:03.0", "5 ppp0 ppp"} << QStringList{"eth0 yes"} << QList<uint>{5} << true
        << QStringList{"links", "pppoe", "sysfs eth0"} << QStringList{"eth0 ethernet yes", "ppp0 pppoe no"};
    QTest::newRow("PPP link without PPPoE") << QStringList{"5 ppp0 ppp kind=ppp"} << QStringList{} << QList<uint>{5}
                                            << false << QStringList{"links", "pppoe"} << QStringList{"ppp0 ppp yes"};
    QTest::newRow("namespace of veths: routes")
        << QStringList{"2 eth0 kind=veth", "3 eth1 kind=veth"} << QStringList{} << QList<uint>{3} << false
        << QStringList{"links", "routes"} << QStringList{"eth0 veth no", "eth1 veth yes"};
    QTest::newRow("tunnel kinds with a parent are no device")
        << QStringList{"2 eth0.5 kind=vlan parent=0000:00:03.0", "3 tun0 kind=tun"} << QStringList{} << QList<uint>{2}
        << false << QStringList{"links", "routes"} << QStringList{"eth0.5 vlan yes", "tun0 tun no"};
}

void TestLinkClassesLinux::AsksOnlyWhatItNeeds()
{
    QFETCH(QStringList, links);
    QFETCH(QStringList, sysfs);
    QFETCH(QList<uint>, routes);
    QFETCH(bool, pppoe);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, classes);

    ScriptedTable scripted;
    ScriptedKernel& kernel = *scripted.Kernel;
    kernel.Links = ParseLinks(links);
    for (const QString& folder : sysfs) {
        const QStringList words = folder.split(u' ');
        kernel.Sysfs.insert(words[0], Sysfs(words[1] == "yes", words.value(2)));
    }
    kernel.DefaultRoutes = QSet<uint32_t>(routes.cbegin(), routes.cend());
    kernel.Pppoe = pppoe;

    QCOMPARE(scripted.Classes(scripted.Read()), classes);
    QCOMPARE(kernel.Asked, asked);
    // The stats rows take the classes of the link dump, and nothing else is asked again.
    QCOMPARE(scripted.Classes(scripted.Read()), classes);
    QCOMPARE(kernel.Asked, QStringList{"stats"});
}

// A route's notice makes the next reading a link dump that classifies again.
void TestLinkClassesLinux::RouteChangeReclassifies()
{
    ScriptedTable scripted;
    ScriptedKernel& kernel = *scripted.Kernel;
    kernel.Links = ParseLinks({"2 eth0 kind=veth", "3 eth1 kind=veth"});
    QCOMPARE(scripted.Classes(scripted.ReadUntilSteady()), (QStringList{"eth0 veth yes", "eth1 veth yes"}));

    kernel.DefaultRoutes = {2};
    QCOMPARE(scripted.Classes(scripted.Read()), (QStringList{"eth0 veth yes", "eth1 veth yes"}));
    QCOMPARE(kernel.Asked, QStringList{"stats"}); // not told yet
    kernel.Notice = true;
    QCOMPARE(scripted.Classes(scripted.Read()), (QStringList{"eth0 veth yes", "eth1 veth no"}));
    QCOMPARE(kernel.Asked, (QStringList{"links", "routes"}));
    QCOMPARE(scripted.Classes(scripted.Read()), (QStringList{"eth0 veth yes", "eth1 veth no"}));
    QCOMPARE(kernel.Asked, QStringList{"stats"});

    // A cable plugged into a NIC: the routes are no longer needed.
    kernel.Links += ParseLinks({"4 eth2 parent=0000:00:03.0"});
    kernel.Sysfs.insert("eth2", Sysfs(true));
    kernel.Notice = true;
    QCOMPARE(scripted.Classes(scripted.Read()), (QStringList{"eth0 veth no", "eth1 veth no", "eth2 ethernet yes"}));
    QCOMPARE(kernel.Asked, (QStringList{"links", "sysfs eth2"}));
}

void TestLinkClassesLinux::KindsOfThisKernel_data()
{
    QTest::addColumn<QString>("make");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("counted"); // beside a pair of veths and no route

    QTest::newRow("bridge") << "bridge"
                            << "bridge" << true;
    QTest::newRow("veth") << "veth"
                          << "veth" << true;
    QTest::newRow("tun") << "tun"
                         << "tun" << false;
    QTest::newRow("tap") << "tap"
                         << "tun" << false;
    QTest::newRow("macvlan") << "macvlan"
                             << "macvlan" << true;
    QTest::newRow("macvtap") << "macvtap"
                             << "macvtap" << true;
    QTest::newRow("ipvlan") << "ipvlan"
                            << "ipvlan" << true;
    QTest::newRow("vlan") << "vlan"
                          << "vlan" << true;
    QTest::newRow("vxlan") << "vxlan"
                           << "vxlan" << false;
    QTest::newRow("bond") << "bond"
                          << "bond" << true;
    QTest::newRow("dummy") << "dummy"
                           << "dummy" << false;
    QTest::newRow("ifb") << "ifb"
                         << "ifb" << false;
    QTest::newRow("wireguard") << "wireguard"
                               << "wireguard" << false;
}

// The kind as the kernel tells it of links the test makes, and the table's class of them.
void TestLinkClassesLinux::KindsOfThisKernel()
{
    QFETCH(QString, make);
    QFETCH(QString, kind);
    QFETCH(bool, counted);

    const PrivateNetwork network;
    if (!network.Entered())
        QSKIP("no network namespace of our own can be made here");
    if (const int result = KernelLinks::AddVeth("tbcable0", "tbcable1"); result != 0)
        QSKIP(qPrintable(QStringLiteral("no veth can be made: %1").arg(qt_error_string(result))));

    const QByteArray name = "tbkind0";
    const QByteArray lower = "tbcable0";
    int result = 0;
    if (make == "veth")
        result = KernelLinks::AddVeth(name, "tbkind1");
    else if (make == "tun" || make == "tap")
        result = KernelLinks::AddTun(name, make == "tap");
    else if (make == "macvlan" || make == "macvtap" || make == "ipvlan")
        result = KernelLinks::AddStacked(name, make.toLatin1(), lower);
    else if (make == "vlan")
        result = KernelLinks::AddVlan(name, lower, 7);
    else if (make == "vxlan")
        result = KernelLinks::AddVxlan(name, 42);
    else
        result = KernelLinks::Add(name, make.toLatin1());
    if (result == EOPNOTSUPP || ((make == "tun" || make == "tap") && result == ENOENT))
        QSKIP(qPrintable(QStringLiteral("this kernel makes no %1: %2").arg(make, qt_error_string(result))));
    QCOMPARE(result, 0);
    const uint32_t index = KernelLinks::IndexOf(name);
    QVERIFY(index != 0);
    // A port of a bridge or bond tells its master.
    const bool master = make == "bridge" || make == "bond";
    if (master)
        QCOMPARE(KernelLinks::SetMaster("tbcable1", name), 0);

    std::vector<LinkRow> links;
    QCOMPARE(CreateNetlinkLinkSource()->DumpLinks(links), 0);
    const auto link =
        std::find_if(links.cbegin(), links.cend(), [&](const LinkRow& row) { return row.Index == index; });
    QVERIFY(link != links.cend());
    QCOMPARE(link->Description, QString::fromLatin1(name));
    QCOMPARE(link->Kind, kind);
    QCOMPARE(link->ParentDevice, QString());
    if (master) {
        const auto port = std::find_if(links.cbegin(), links.cend(),
                                       [&](const LinkRow& row) { return row.Description == "tbcable1"; });
        QVERIFY(port != links.cend());
        QCOMPARE(port->Master, index);
    }

    const std::unique_ptr<InterfaceTable> table = CreateSystemInterfaceTable();
    std::vector<InterfaceRow> rows;
    QCOMPARE(table->ReadInterfaceTable(rows), TableResult::Success);
    const auto row =
        std::find_if(rows.cbegin(), rows.cend(), [&](const InterfaceRow& each) { return each.Index == index; });
    QVERIFY(row != rows.cend());
    QCOMPARE(row->Counted, counted);
    QCOMPARE(table->ClassOf(index).Kind, kind);
    QCOMPARE(table->ClassOf(index).Counted, counted);
}

// With only veths in the namespace, only the one that gets the default route counts from the next
// reading on, told by the route's notice alone; when the route goes, every veth counts again.
void TestLinkClassesLinux::DefaultRouteInANamespace()
{
    const PrivateNetwork network;
    if (!network.Entered())
        QSKIP("no network namespace of our own can be made here");
    if (KernelLinks::AddVeth("tbout0", "tbout1") != 0 || KernelLinks::AddVeth("tbside0", "tbside1") != 0)
        QSKIP("no veth can be made in the namespace");
    // Up before the readings: a link's change has a notice of its own.
    QCOMPARE(KernelLinks::SetUp("tbout0"), 0);

    // The route's notice is what the source reports as a change.
    const std::unique_ptr<LinkSource> source = CreateNetlinkLinkSource();
    QVERIFY(source->LinksChanged()); // the watch begins
    QVERIFY(!source->LinksChanged());

    const std::unique_ptr<InterfaceTable> table = CreateSystemInterfaceTable();
    const auto counted = [&] {
        std::vector<InterfaceRow> rows;
        QStringList names;
        if (table->ReadInterfaceTable(rows) != TableResult::Success)
            return QStringList{"failed"};
        for (const InterfaceRow& row : rows) {
            if (row.Counted)
                names << row.Description;
            if (row.Counted != table->ClassOf(row.Index).Counted)
                names << "ClassOf disagrees for " + row.Description;
        }
        names.sort();
        return names;
    };
    const QStringList every{"tbout0", "tbout1", "tbside0", "tbside1"};
    for (int reading = 0; reading < 3; ++reading)
        QCOMPARE(counted(), every);

    QCOMPARE(KernelLinks::AddDefaultRoute("tbout0"), 0);
    QVERIFY(source->LinksChanged());
    QVERIFY(!source->LinksChanged());
    QCOMPARE(counted(), QStringList{"tbout0"});
    QCOMPARE(counted(), QStringList{"tbout0"});
    QVERIFY(!table->ClassOf(KernelLinks::IndexOf("tbout0")).Reason.isEmpty());

    QCOMPARE(KernelLinks::DeleteDefaultRoute("tbout0"), 0);
    QVERIFY(source->LinksChanged());
    QCOMPARE(counted(), every);
}

// The kernel names the device behind a link as sysfs links it, where both tell.
void TestLinkClassesLinux::ParentDevicesOfThisMachine()
{
    std::vector<LinkRow> links;
    QCOMPARE(CreateNetlinkLinkSource()->DumpLinks(links), 0);
    if (std::none_of(links.cbegin(), links.cend(), [](const LinkRow& link) { return !link.ParentDevice.isEmpty(); }))
        QSKIP("this kernel names no device behind any link (before Linux 5.16), or none has one");
    int compared = 0;
    for (const LinkRow& link : links) {
        const QString folder = QStringLiteral("/sys/class/net/") + link.Description;
        QFile index(folder + QStringLiteral("/ifindex"));
        if (!index.open(QIODevice::ReadOnly) || index.readAll().trimmed().toUInt() != link.Index)
            continue; // sysfs of another namespace
        const QFileInfo device(folder + QStringLiteral("/device"));
        QCOMPARE(link.ParentDevice, device.exists() ? QFileInfo(device.symLinkTarget()).fileName() : QString());
        ++compared;
    }
    QVERIFY(compared > 0);
}

// Sysfs shows the links of the namespace it was mounted in: a link of the same name in another
// namespace must not take its device.
void TestLinkClassesLinux::SysfsOfAnotherNamespaceNotTrusted()
{
    QString outside;
    uint32_t outsideIndex = 0;
    for (const QString& name : QDir(QStringLiteral("/sys/class/net")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile index(QStringLiteral("/sys/class/net/%1/ifindex").arg(name));
        if (QFile::exists(QStringLiteral("/sys/class/net/%1/device").arg(name)) && index.open(QIODevice::ReadOnly)) {
            outside = name;
            outsideIndex = index.readAll().trimmed().toUInt();
            break;
        }
    }
    if (outside.isEmpty() || KernelLinks::IndexOf(outside.toLocal8Bit()) != outsideIndex)
        QSKIP("no interface of this namespace with a device in sysfs");
    const SysfsDevice own = CreateNetlinkLinkSource()->DeviceOf(outside, outsideIndex);
    QVERIFY(own.Known);
    QVERIFY(own.Present);
    QVERIFY(!CreateNetlinkLinkSource()->DeviceOf(outside, outsideIndex + 1000).Known);

    const PrivateNetwork network;
    if (!network.Entered())
        QSKIP("no network namespace of our own can be made here");
    if (KernelLinks::AddVeth(outside.toLocal8Bit(), "tbpeer0") != 0)
        QSKIP("no veth can be made in the namespace");
    const uint32_t inside = KernelLinks::IndexOf(outside.toLocal8Bit());
    if (inside == outsideIndex)
        QSKIP("the namespace's link has the same index as the other");
    QVERIFY(!CreateNetlinkLinkSource()->DeviceOf(outside, inside).Known);
}

QTEST_GUILESS_MAIN(TestLinkClassesLinux)
#include "TestLinkClassesLinux.moc"
