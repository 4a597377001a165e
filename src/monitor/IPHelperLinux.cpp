// SPDX-License-Identifier: GPL-3.0-or-later
#include "IPHelperLinux.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <utility>

namespace {

// The kernel fills each dump message up to the largest buffer a socket's reader has offered, and
// allocates that much for every message. The link dump's socket offers room for about ten
// interfaces, without the cost of a larger kernel allocation per message; the stats dump's, read
// every second, one page, which holds fifteen interfaces and is allocated from the kernel's slab
// rather than its page allocator.
constexpr size_t LinkBufferSize = 16384;
constexpr size_t StatsBufferSize = 4096;

// One NETLINK_ROUTE socket and the buffer its answers are read into.
struct DumpChannel {
    int Socket = -1;
    std::vector<char> Buffer;
};

// The reading's two dumps, each over a NETLINK_ROUTE socket of its own, and the link notices over
// a third; all are opened on first use and kept for the next readings.
class NetlinkLinkSource final : public LinkSource {
public:
    NetlinkLinkSource() = default;
    NetlinkLinkSource(const NetlinkLinkSource&) = delete;
    NetlinkLinkSource& operator=(const NetlinkLinkSource&) = delete;
    ~NetlinkLinkSource() override
    {
        Close(Links.Socket);
        Close(Stats.Socket);
        Close(Watcher);
    }

    int DumpLinks(std::vector<InterfaceRow>& rows) override;
    int DumpStats(std::vector<InterfaceRow>& rows) override;
    bool LinksChanged() override;

private:
    using RowOfMessage = std::optional<InterfaceRow> (*)(const nlmsghdr*);

    static void Close(int& socket);
    void OpenWatcher();
    template <typename Request>
    int Dump(DumpChannel& channel, Request request, uint16_t answer, RowOfMessage rowOf,
             std::vector<InterfaceRow>& rows);
    template <typename Request> int SendRequest(int socket, Request& request);
    int Receive(DumpChannel& channel, uint16_t answer, RowOfMessage rowOf, std::vector<InterfaceRow>& rows);

    DumpChannel Links{-1, std::vector<char>(LinkBufferSize)};
    DumpChannel Stats{-1, std::vector<char>(StatsBufferSize)};
    int Watcher = -1;
    uint32_t Sequence = 0;
};

int NetlinkLinkSource::DumpLinks(std::vector<InterfaceRow>& rows)
{
    struct {
        nlmsghdr Header;
        ifinfomsg Info;
        rtattr MaskAttribute;
        uint32_t Mask;
    } request{};
    request.Info.ifi_family = AF_UNSPEC;
    // An explicit empty extension mask: no VF, bridge VLAN or other optional details.
    request.MaskAttribute.rta_type = IFLA_EXT_MASK;
    request.MaskAttribute.rta_len = RTA_LENGTH(sizeof(request.Mask));
    request.Mask = 0;
    request.Header.nlmsg_type = RTM_GETLINK;
    return Dump(Links, request, RTM_NEWLINK, LinkMessageRow, rows);
}

int NetlinkLinkSource::DumpStats(std::vector<InterfaceRow>& rows)
{
    struct {
        nlmsghdr Header;
        if_stats_msg Stats;
    } request{};
    request.Stats.family = AF_UNSPEC;
    request.Stats.filter_mask = IFLA_STATS_FILTER_BIT(IFLA_STATS_LINK_64);
    request.Header.nlmsg_type = RTM_GETSTATS;
    return Dump(Stats, request, RTM_NEWSTATS, StatsMessageRow, rows);
}

bool NetlinkLinkSource::LinksChanged()
{
    if (Watcher < 0) {
        // Nothing was watched until now; where no watch can be kept, every reading is a link dump.
        OpenWatcher();
        return true;
    }
    bool changed = false;
    for (;;) {
        // Only that a notice came counts, not what it says.
        char notice[64];
        const ssize_t received = recv(Watcher, notice, sizeof(notice), MSG_DONTWAIT | MSG_TRUNC);
        if (received >= 0 || errno == ENOBUFS) { // ENOBUFS: notices were lost
            changed = true;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return changed;
        } else if (errno != EINTR) {
            Close(Watcher);
            return true;
        }
    }
}

void NetlinkLinkSource::Close(int& socket)
{
    if (socket >= 0) {
        close(socket);
        socket = -1;
    }
}

void NetlinkLinkSource::OpenWatcher()
{
    Watcher = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    sockaddr_nl groups{};
    groups.nl_family = AF_NETLINK;
    groups.nl_groups = RTMGRP_LINK;
    if (Watcher >= 0 && bind(Watcher, reinterpret_cast<sockaddr*>(&groups), sizeof(groups)) < 0) {
        Close(Watcher);
    }
}

template <typename Request>
int NetlinkLinkSource::Dump(DumpChannel& channel, Request request, uint16_t answer, RowOfMessage rowOf,
                            std::vector<InterfaceRow>& rows)
{
    // One more attempt after an interrupted dump, a truncated message or a broken socket.
    int result = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        rows.clear();
        if (channel.Socket < 0) {
            channel.Socket = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
            if (channel.Socket < 0) {
                return TableResult::NotSupported;
            }
        }
        result = SendRequest(channel.Socket, request);
        if (result != 0) {
            Close(channel.Socket);
            continue;
        }
        result = Receive(channel, answer, rowOf, rows);
        if (result == 0) {
            return result;
        }
    }
    rows.clear();
    return result;
}

template <typename Request> int NetlinkLinkSource::SendRequest(int socket, Request& request)
{
    request.Header.nlmsg_len = sizeof(request);
    request.Header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.Header.nlmsg_seq = ++Sequence;

    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    ssize_t sent;
    do {
        sent = sendto(socket, &request, sizeof(request), 0, reinterpret_cast<sockaddr*>(&kernel), sizeof(kernel));
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) {
        return errno;
    }
    return sent == static_cast<ssize_t>(sizeof(request)) ? 0 : EIO;
}

int NetlinkLinkSource::Receive(DumpChannel& channel, uint16_t answer, RowOfMessage rowOf,
                               std::vector<InterfaceRow>& rows)
{
    std::vector<char>& buffer = channel.Buffer;
    bool interrupted = false;
    for (;;) {
        sockaddr_nl sender{};
        iovec vector{buffer.data(), buffer.size()};
        msghdr header{};
        header.msg_name = &sender;
        header.msg_namelen = sizeof(sender);
        header.msg_iov = &vector;
        header.msg_iovlen = 1;
        ssize_t received;
        do {
            received = recvmsg(channel.Socket, &header, MSG_TRUNC);
        } while (received < 0 && errno == EINTR);
        if (received < 0) {
            const int error = errno;
            Close(channel.Socket);
            return error;
        }
        if (header.msg_flags & MSG_TRUNC) {
            // The rest of this message is lost: drop the socket with the remaining dump and let
            // the next attempt read into a larger buffer.
            buffer.resize(std::max(static_cast<size_t>(received), 2 * buffer.size()));
            Close(channel.Socket);
            return EMSGSIZE;
        }
        if (sender.nl_pid != 0) {
            continue; // not from the kernel
        }
        int length = static_cast<int>(received);
        const auto* message = reinterpret_cast<const nlmsghdr*>(buffer.data());
        for (; NLMSG_OK(message, length); message = NLMSG_NEXT(message, length)) {
            if (message->nlmsg_seq != Sequence) {
                continue; // left over from an earlier request
            }
            if (message->nlmsg_flags & NLM_F_DUMP_INTR) {
                interrupted = true;
            }
            if (message->nlmsg_type == NLMSG_DONE) {
                // A dump that failed part way ends with the negative error code.
                int error = 0;
                if (message->nlmsg_len >= NLMSG_LENGTH(sizeof(error))) {
                    std::memcpy(&error, NLMSG_DATA(message), sizeof(error));
                }
                if (error < 0) {
                    return -error;
                }
                return interrupted ? EAGAIN : 0;
            }
            if (message->nlmsg_type == NLMSG_ERROR) {
                nlmsgerr error{};
                if (message->nlmsg_len >= NLMSG_LENGTH(sizeof(error))) {
                    std::memcpy(&error, NLMSG_DATA(message), sizeof(error));
                }
                return error.error < 0 ? -error.error : EPROTO;
            }
            if (message->nlmsg_type == answer) {
                if (std::optional<InterfaceRow> row = rowOf(message)) {
                    rows.push_back(std::move(*row));
                }
            }
        }
        if (length > 0) {
            // A malformed tail: we no longer know where the next message starts.
            Close(channel.Socket);
            return EPROTO;
        }
    }
}

} // namespace

std::optional<InterfaceRow> LinkMessageRow(const nlmsghdr* message)
{
    if (message->nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg))) {
        return std::nullopt;
    }
    const auto* info = static_cast<const ifinfomsg*>(NLMSG_DATA(message));
    if (info->ifi_flags & IFF_LOOPBACK) {
        return std::nullopt;
    }
    InterfaceRow row;
    row.Index = static_cast<uint32_t>(info->ifi_index);
    // The 64-bit counters win over the 32-bit ones, whichever comes first.
    bool have64 = false;
    int length = static_cast<int>(IFLA_PAYLOAD(message));
    for (auto* attribute = IFLA_RTA(info); RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) {
        const auto* data = static_cast<const char*>(RTA_DATA(attribute));
        const size_t size = RTA_PAYLOAD(attribute);
        switch (attribute->rta_type) {
        case IFLA_IFNAME:
            row.Description = QString::fromUtf8(data, static_cast<qsizetype>(strnlen(data, size)));
            break;
        case IFLA_STATS64:
            if (size >= offsetof(rtnl_link_stats64, tx_bytes) + sizeof(uint64_t)) {
                std::memcpy(&row.InOctets, data + offsetof(rtnl_link_stats64, rx_bytes), sizeof(uint64_t));
                std::memcpy(&row.OutOctets, data + offsetof(rtnl_link_stats64, tx_bytes), sizeof(uint64_t));
                row.Width = CounterWidth::Bits64;
                have64 = true;
            }
            break;
        case IFLA_STATS:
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
    int length = static_cast<int>(message->nlmsg_len - NLMSG_LENGTH(sizeof(if_stats_msg)));
    const auto* attribute =
        reinterpret_cast<const rtattr*>(static_cast<const char*>(NLMSG_DATA(message)) + NLMSG_ALIGN(sizeof(header)));
    for (; RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) {
        const auto* data = static_cast<const char*>(RTA_DATA(attribute));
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
            if (!Names.contains(row.Index)) {
                Unnamed.insert(row.Index);
            }
        }
    }
    return linksResult;
}

int LinuxInterfaceTable::ReadLinks(std::vector<InterfaceRow>& rows)
{
    const int result = Source->DumpLinks(rows);
    NamesKnown = result == 0;
    if (NamesKnown) {
        Names.clear();
        for (const InterfaceRow& row : rows) {
            Names.insert(row.Index, row.Description);
        }
    }
    return result;
}

bool LinuxInterfaceTable::NameStatsRows(std::vector<InterfaceRow>& rows) const
{
    for (const InterfaceRow& stats : Stats) {
        if (const auto name = Names.constFind(stats.Index); name != Names.cend()) {
            rows.push_back({stats.Index, stats.InOctets, stats.OutOctets, *name, stats.Width});
        } else if (!Unnamed.contains(stats.Index)) {
            return false;
        }
    }
    return true;
}

std::unique_ptr<LinkSource> CreateNetlinkLinkSource()
{
    return std::make_unique<NetlinkLinkSource>();
}

std::unique_ptr<InterfaceTable> CreateSystemInterfaceTable()
{
    return std::make_unique<LinuxInterfaceTable>(CreateNetlinkLinkSource());
}
