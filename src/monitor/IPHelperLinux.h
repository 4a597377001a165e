// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "IPHelper.h"

#include <QHash>
#include <QSet>

#include <memory>
#include <optional>
#include <vector>

struct nlmsghdr;

// The row that one RTM_NEWLINK message of the kernel's link dump describes. None for a message too
// short to hold a link, and for a loopback interface, whose traffic never leaves the machine.
std::optional<InterfaceRow> LinkMessageRow(const nlmsghdr* message);

// The index and 64-bit byte counters that one RTM_NEWSTATS message of the kernel's stats dump
// gives; the stats carry no name, so the description is empty. None for a message too short to
// hold its header or without whole 64-bit link counters.
std::optional<InterfaceRow> StatsMessageRow(const nlmsghdr* message);

// The kernel's answers the interface table is read from: netlink in the program, a script in the
// tests. The dumps replace the rows and return 0 or an errno value.
class LinkSource {
public:
    virtual ~LinkSource() = default;
    // Every link but loopback ones, in kernel order, with its name and counters.
    virtual int DumpLinks(std::vector<InterfaceRow>& rows) = 0;
    // Every link, loopback included, in kernel order, with its counters and no name. EOPNOTSUPP or
    // EINVAL where the kernel has no stats dump.
    virtual int DumpStats(std::vector<InterfaceRow>& rows) = 0;
    // Whether links may have come, gone or been renamed since the last call: true when the kernel
    // said so, when its notices were lost, and where none can be had.
    virtual bool LinksChanged() = 0;
};

// The link changes and dumps of the kernel over NETLINK_ROUTE.
std::unique_ptr<LinkSource> CreateNetlinkLinkSource();

// Reads the counters from the stats dump, which is a fraction of the link dump's size, and names
// the rows from the last link dump. A reading takes the link dump instead, whose rows carry counters
// as well, when links changed, when the stats hold an index no link dump has seen, and always where
// the kernel has no stats dump.
class LinuxInterfaceTable final : public InterfaceTable {
public:
    explicit LinuxInterfaceTable(std::unique_ptr<LinkSource> source) : Source(std::move(source)) {}

    int ReadInterfaceTable(std::vector<InterfaceRow>& rows) override;

private:
    int ReadLinks(std::vector<InterfaceRow>& rows);
    // The stats rows named; false when one of them has an index the names do not know.
    bool NameStatsRows(std::vector<InterfaceRow>& rows) const;

    std::unique_ptr<LinkSource> Source;
    bool StatsDumpWorks = true;
    bool NamesKnown = false;
    QHash<uint32_t, QString> Names;
    // Indexes of the stats that the link dump after them left out (loopback), so they do not cause
    // a link dump every reading.
    QSet<uint32_t> Unnamed;
    std::vector<InterfaceRow> Stats;
};
