// SPDX-License-Identifier: GPL-3.0-or-later
#include "IPHelperLinux.h"

#include <net/if_arp.h>

#include <algorithm>
#include <cerrno>
#include <utility>

int LinuxInterfaceTable::ReadInterfaceTable(std::vector<InterfaceRow>& rows)
{
    // Asked every reading, so that the notices do not pile up.
    const bool linksChanged = Source->LinksChanged();
    if (!StatsDumpWorks || !NamesKnown || linksChanged) {
        return ReadLinks(rows);
    }
    rows.clear();
    const int result = Source->DumpStats(Stats);
    if (result == EOPNOTSUPP || result == EINVAL) {
        StatsDumpWorks = false; // a kernel older than 4.7
        return ReadLinks(rows);
    }
    if (result != 0) {
        return result;
    }
    if (NameStatsRows(rows)) {
        return result;
    }
    // An index no link dump has named: a link that came after the notices were read, or, at the
    // first stats dump, loopback. The link dump names the first kind; an index it leaves unnamed is
    // left out from then on.
    const int linksResult = ReadLinks(rows);
    if (linksResult == 0) {
        Unnamed.clear();
        for (const InterfaceRow& row : Stats) {
            if (!Known.contains(row.Index)) {
                Unnamed.insert(row.Index);
            }
        }
    }
    return linksResult;
}

InterfaceClass LinuxInterfaceTable::ClassOf(uint32_t index) const
{
    return Classes.value(index);
}

int LinuxInterfaceTable::ReadLinks(std::vector<InterfaceRow>& rows)
{
    rows.clear();
    const int result = Source->DumpLinks(Links);
    NamesKnown = result == 0;
    if (!NamesKnown) {
        return result;
    }
    const std::vector<InterfaceClass> classes = ClassifyLinks(FactsOfLinks());
    Known.clear();
    Classes.clear();
    rows.reserve(Links.size());
    for (size_t i = 0; i < Links.size(); ++i) {
        InterfaceRow& row = rows.emplace_back(Links[i]);
        row.Counted = classes[i].Counted;
        Known.insert(row.Index, {row.Description, row.Counted});
        Classes.insert(row.Index, classes[i]);
    }
    return result;
}

std::vector<LinkFacts> LinuxInterfaceTable::FactsOfLinks()
{
    // A kernel that names the device behind any link names it behind every link; before Linux 5.16
    // none does, and sysfs tells instead.
    const bool parentsNamed =
        std::any_of(Links.cbegin(), Links.cend(), [](const LinkRow& link) { return !link.ParentDevice.isEmpty(); });
    // /proc/net/pppoe names each session's Ethernet device, not its PPP link: while it lists any
    // session, every PPP link is taken for a PPPoE session, whose bytes that Ethernet device counts.
    const bool anyPpp =
        std::any_of(Links.cbegin(), Links.cend(), [](const LinkRow& link) { return link.Type == ARPHRD_PPP; });
    const bool pppoe = anyPpp && Source->PppoeSessions();

    std::vector<LinkFacts> facts;
    facts.reserve(Links.size());
    for (const LinkRow& link : Links) {
        LinkFacts& each = facts.emplace_back();
        each.Index = link.Index;
        each.Name = link.Description;
        each.KernelKind = link.Kind;
        each.DeviceBacked = !link.ParentDevice.isEmpty();
        each.Ethernet = link.Type == ARPHRD_ETHER;
        each.Ppp = link.Type == ARPHRD_PPP;
        each.PppoeSession = each.Ppp && pppoe;
        each.Master = link.Master;
        // The device's type tells Wi-Fi and modems apart; a relay or a tunnel is left out whatever
        // is behind it.
        if (!each.Ppp && !RecarryingKind(each.KernelKind) && (each.DeviceBacked || !parentsNamed)) {
            const SysfsDevice device = Source->DeviceOf(each.Name, each.Index);
            if (device.Known) {
                each.DeviceBacked = each.DeviceBacked || device.Present;
                each.DeviceType = device.Type;
            }
        }
    }
    if (NeedsDefaultRoutes(facts)) {
        // Where the routes cannot be read, no link holds one: every link counts, as before.
        QSet<uint32_t> routed;
        if (Source->DumpDefaultRoutes(routed) == 0) {
            for (LinkFacts& each : facts) {
                each.DefaultRoute = routed.contains(each.Index);
            }
        }
    }
    return facts;
}

bool LinuxInterfaceTable::NameStatsRows(std::vector<InterfaceRow>& rows) const
{
    for (const InterfaceRow& stats : Stats) {
        if (const auto known = Known.constFind(stats.Index); known != Known.cend()) {
            rows.push_back({stats.Index, stats.InOctets, stats.OutOctets, known->Name, stats.Width, known->Counted});
        } else if (!Unnamed.contains(stats.Index)) {
            return false;
        }
    }
    return true;
}

std::unique_ptr<InterfaceTable> CreateSystemInterfaceTable()
{
    return std::make_unique<LinuxInterfaceTable>(CreateNetlinkLinkSource());
}
