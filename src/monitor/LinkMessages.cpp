// SPDX-License-Identifier: GPL-3.0-or-later
// The kernel's link, stats and route messages, as the interface table reads them.
#include "IPHelperLinux.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstring>

namespace {

QString AttributeText(const rtattr* attribute)
{
    const auto* data = static_cast<const char*>(RTA_DATA(attribute));
    // The text stops at the first NUL or at the payload's end, whichever comes first, so a 5-byte
    // payload "eth0\0" and a 4-byte payload "eth0" both give "eth0".
    return QString::fromUtf8(data, static_cast<qsizetype>(strnlen(data, RTA_PAYLOAD(attribute))));
}

bool AttributeNumber(const rtattr* attribute, uint32_t& number)
{
    // A payload shorter than four bytes returns false and leaves number as it was; copying the
    // bytes keeps the read independent of the payload's alignment.
    if (RTA_PAYLOAD(attribute) < sizeof(number))
        return false;
    std::memcpy(&number, RTA_DATA(attribute), sizeof(number));
    return true;
}

// The kind in IFLA_LINKINFO's nested attributes.
QString LinkInfoKind(const rtattr* linkInfo)
{
    int length = static_cast<int>(RTA_PAYLOAD(linkInfo));
    // Scans only the nested attributes inside IFLA_LINKINFO's payload; the first IFLA_INFO_KIND
    // wins, and without one the kind is empty.
    for (auto* attribute = static_cast<const rtattr*>(RTA_DATA(linkInfo)); RTA_OK(attribute, length);
         attribute = RTA_NEXT(attribute, length)) {
        if (attribute->rta_type == IFLA_INFO_KIND)
            return AttributeText(attribute);
    }
    return QString();
}

} // namespace

std::optional<LinkRow> LinkMessageRow(const nlmsghdr* message)
{
    // Too short to hold the ifinfomsg header: no row.
    if (message->nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg))) {
        return std::nullopt;
    }
    const auto* info = static_cast<const ifinfomsg*>(NLMSG_DATA(message));
    // The loopback interface never becomes a row.
    if (info->ifi_flags & IFF_LOOPBACK) {
        return std::nullopt;
    }
    LinkRow row;
    row.Index = static_cast<uint32_t>(info->ifi_index);
    row.Type = info->ifi_type;
    // The 64-bit counters win over the 32-bit ones, whichever comes first.
    bool have64 = false;
    int length = static_cast<int>(IFLA_PAYLOAD(message));
    // RTA_OK stops at the first attribute that does not fit in what remains, so a truncated tail
    // is ignored; attributes absent from the message leave the row's fields as they were.
    for (auto* attribute = IFLA_RTA(info); RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) {
        const auto* data = static_cast<const char*>(RTA_DATA(attribute));
        const size_t size = RTA_PAYLOAD(attribute);
        switch (attribute->rta_type) {
        case IFLA_IFNAME:
            row.Description = AttributeText(attribute);
            break;
        case IFLA_STATS64:
            // A payload that ends right after tx_bytes is enough, since only the two byte counters
            // are read.
            if (size >= offsetof(rtnl_link_stats64, tx_bytes) + sizeof(uint64_t)) {
                std::memcpy(&row.InOctets, data + offsetof(rtnl_link_stats64, rx_bytes), sizeof(uint64_t));
                std::memcpy(&row.OutOctets, data + offsetof(rtnl_link_stats64, tx_bytes), sizeof(uint64_t));
                row.Width = CounterWidth::Bits64;
                have64 = true;
            }
            break;
        case IFLA_STATS:
            // If IFLA_STATS comes first, a later IFLA_STATS64 overwrites it; if it comes after,
            // have64 skips it. The 32-bit values are widened and Width marks them as 32-bit
            // counters.
            if (!have64 && size >= offsetof(rtnl_link_stats, tx_bytes) + sizeof(uint32_t)) {
                uint32_t in;
                uint32_t out;
                std::memcpy(&in, data + offsetof(rtnl_link_stats, rx_bytes), sizeof(in));
                std::memcpy(&out, data + offsetof(rtnl_link_stats, tx_bytes), sizeof(out));
                row.InOctets = in;
                row.OutOctets = out;
                row.Width = CounterWidth::Bits32;
            }
            break;
        case IFLA_LINKINFO:
            row.Kind = LinkInfoKind(attribute);
            break;
        case IFLA_MASTER:
            // The result is ignored: a payload too short leaves Master as it was.
            AttributeNumber(attribute, row.Master);
            break;
        case IFLA_PARENT_DEV_NAME:
            row.ParentDevice = AttributeText(attribute);
            break;
        case IFLA_PARENT_DEV_BUS_NAME:
            row.ParentBus = AttributeText(attribute);
            break;
        default:
            break;
        }
    }
    return row;
}

std::optional<InterfaceRow> StatsMessageRow(const nlmsghdr* message)
{
    if (message->nlmsg_len < NLMSG_LENGTH(sizeof(if_stats_msg))) {
        return std::nullopt;
    }
    if_stats_msg header;
    std::memcpy(&header, NLMSG_DATA(message), sizeof(header));
    InterfaceRow row;
    row.Index = header.ifindex;
    // The attributes follow the aligned stats header; length counts only their bytes.
    int length = static_cast<int>(message->nlmsg_len - NLMSG_LENGTH(sizeof(if_stats_msg)));
    const auto* attribute =
        reinterpret_cast<const rtattr*>(static_cast<const char*>(NLMSG_DATA(message)) + NLMSG_ALIGN(sizeof(header)));
    for (; RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) {
        const auto* data = static_cast<const char*>(RTA_DATA(attribute));
        // Only the first IFLA_STATS_LINK_64 with room for both counters makes a row; a message
        // without one gives no row.
        if (attribute->rta_type == IFLA_STATS_LINK_64 &&
            RTA_PAYLOAD(attribute) >= offsetof(rtnl_link_stats64, tx_bytes) + sizeof(uint64_t)) {
            std::memcpy(&row.InOctets, data + offsetof(rtnl_link_stats64, rx_bytes), sizeof(uint64_t));
            std::memcpy(&row.OutOctets, data + offsetof(rtnl_link_stats64, tx_bytes), sizeof(uint64_t));
            row.Width = CounterWidth::Bits64;
            return row;
        }
    }
    return std::nullopt;
}

void AddDefaultRouteInterfaces(const nlmsghdr* message, QSet<uint32_t>& indexes)
{
    if (message->nlmsg_len < NLMSG_LENGTH(sizeof(rtmsg))) {
        return;
    }
    rtmsg route;
    std::memcpy(&route, NLMSG_DATA(message), sizeof(route));
    // Only default routes pass: IPv4 or IPv6, prefix length 0, unicast; anything else adds
    // nothing.
    if ((route.rtm_family != AF_INET && route.rtm_family != AF_INET6) || route.rtm_dst_len != 0 ||
        route.rtm_type != RTN_UNICAST) {
        return;
    }
    // The table's number is in the header only while it fits in a byte; RTA_TABLE has it always.
    uint32_t table = route.rtm_table;
    // Interfaces are gathered apart and merged at the end, because RTA_TABLE may come after
    // RTA_OIF in the same message.
    QSet<uint32_t> through;
    int length = static_cast<int>(RTM_PAYLOAD(message));
    for (auto* attribute = RTM_RTA(NLMSG_DATA(message)); RTA_OK(attribute, length);
         attribute = RTA_NEXT(attribute, length)) {
        uint32_t index = 0;
        if (attribute->rta_type == RTA_TABLE) {
            AttributeNumber(attribute, table);
        } else if (attribute->rta_type == RTA_OIF && AttributeNumber(attribute, index)) {
            through.insert(index);
        } else if (attribute->rta_type == RTA_MULTIPATH) {
            const auto* hops = static_cast<const char*>(RTA_DATA(attribute));
            const size_t size = RTA_PAYLOAD(attribute);
            // Each hop's length covers its header and nested attributes; a hop shorter than its
            // header or running past the payload ends the walk. For example, with two 16-byte hops
            // in a 32-byte payload, at goes 0, 16, 32, and the loop stops.
            for (size_t at = 0; at + sizeof(rtnexthop) <= size;) {
                rtnexthop hop;
                std::memcpy(&hop, hops + at, sizeof(hop));
                if (hop.rtnh_len < sizeof(hop) || hop.rtnh_len > size - at)
                    break;
                through.insert(static_cast<uint32_t>(hop.rtnh_ifindex));
                at += RTNH_ALIGN(hop.rtnh_len);
            }
        }
    }
    // Default routes of any other table, such as a policy-routing table, add nothing.
    if (table == RT_TABLE_MAIN)
        indexes.unite(through);
}
