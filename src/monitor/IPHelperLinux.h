// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "IPHelper.h"
#include "InterfaceClasses.h"

#include <QHash>
#include <QSet>

#include <memory>
#include <optional>
#include <vector>

struct nlmsghdr;

// A row of the kernel's link dump, with what the kernel tells of the link's kind.
struct LinkRow : InterfaceRow {
    QString Kind;        // of its driver: "bridge", "veth", "tun", ...; empty for most hardware
    uint16_t Type = 0;   // ARPHRD_ETHER, ARPHRD_PPP, ...
    uint32_t Master = 0; // the bridge or bond it is a port of; 0 for none
    // The device behind it: bus "pci", "usb", "virtio", ... and the device's name. Empty for a
    // virtual link, and for every link where the kernel does not say (before Linux 5.16).
    QString ParentBus;
    QString ParentDevice;
};

// The row that one RTM_NEWLINK message of the kernel's link dump describes. None for a message too
// short to hold a link, and for a loopback interface, whose traffic never leaves the machine.
std::optional<LinkRow> LinkMessageRow(const nlmsghdr* message);

// The index and 64-bit byte counters that one RTM_NEWSTATS message of the kernel's stats dump
// gives; the stats carry no name, so the description is empty. None for a message too short to
// hold its header or without whole 64-bit link counters.
std::optional<InterfaceRow> StatsMessageRow(const nlmsghdr* message);

// Adds to indexes the interfaces that one RTM_NEWROUTE message sends through, when it is a default
// route (IPv4 or IPv6) of the main routing table: its output interface, or each of its next hops'.
void AddDefaultRouteInterfaces(const nlmsghdr* message, QSet<uint32_t>& indexes);

// What sysfs tells of the device behind a link. Sysfs shows the links of the network namespace it
// was mounted in, which need not be the program's: nothing is known unless the folder of the link's
// name has the link's index.
struct SysfsDevice {
    bool Known = false;   // the folder is the link's own
    bool Present = false; // a device is behind the link
    QString Type;         // the DEVTYPE of the link's uevent: "wlan", "wwan", ...
};

// The kernel's answers the interface table is read from: netlink in the program, a script in the
// tests. The dumps replace what they fill and return 0 or an errno value.
class LinkSource {
public:
    virtual ~LinkSource() = default;
    // Every link but loopback ones, in kernel order, with its name, counters and kind.
    virtual int DumpLinks(std::vector<LinkRow>& rows) = 0;
    // Every link, loopback included, in kernel order, with its counters and no name. EOPNOTSUPP or
    // EINVAL where the kernel has no stats dump.
    virtual int DumpStats(std::vector<InterfaceRow>& rows) = 0;
    // Whether links may have come, gone, been renamed or changed, or routes changed, since the last
    // call: true when the kernel said so, when its notices were lost, and where none can be had.
    virtual bool LinksChanged() = 0;
    // The indexes of the links that hold a default route (IPv4 or IPv6) of the main routing table.
    virtual int DumpDefaultRoutes(QSet<uint32_t>& indexes) = 0;
    // Whether the kernel holds any PPPoE session.
    virtual bool PppoeSessions() = 0;
    // What sysfs tells of the device behind the link of that name and index.
    virtual SysfsDevice DeviceOf(const QString& name, uint32_t index) = 0;
};

// The link changes and dumps of the kernel over NETLINK_ROUTE, sysfs and /proc/net/pppoe.
std::unique_ptr<LinkSource> CreateNetlinkLinkSource();

// Reads the counters from the stats dump, which is a fraction of the link dump's size, and names
// the rows from the last link dump. A reading takes the link dump instead, whose rows carry counters
// as well, when links or routes changed, when the stats hold an index no link dump has seen, and
// always where the kernel has no stats dump. Each link dump classifies the links again for "All
// Connections (Adapters)"; the stats rows take their class from it.
class LinuxInterfaceTable final : public InterfaceTable {
public:
    explicit LinuxInterfaceTable(std::unique_ptr<LinkSource> source) : Source(std::move(source)) {}

    int ReadInterfaceTable(std::vector<InterfaceRow>& rows) override;
    InterfaceClass ClassOf(uint32_t index) const override;

private:
    // What a stats row takes from the last link dump.
    struct KnownLink {
        QString Name;
        bool Counted = true;
    };

    int ReadLinks(std::vector<InterfaceRow>& rows);
    // The facts of Links that classifying them needs, asked of the source as far as needed.
    std::vector<LinkFacts> FactsOfLinks();
    // The stats rows named; false when one of them has an index the names do not know.
    bool NameStatsRows(std::vector<InterfaceRow>& rows) const;

    std::unique_ptr<LinkSource> Source;
    bool StatsDumpWorks = true;
    bool NamesKnown = false;
    QHash<uint32_t, KnownLink> Known;
    QHash<uint32_t, InterfaceClass> Classes;
    // Indexes of the stats that the link dump after them left out (loopback), so they do not cause
    // a link dump every reading.
    QSet<uint32_t> Unnamed;
    std::vector<LinkRow> Links;
    std::vector<InterfaceRow> Stats;
};
