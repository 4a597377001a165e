// SPDX-License-Identifier: GPL-3.0-or-later
// The interface table's source on Linux: the kernel's dumps and notices over NETLINK_ROUTE, and
// what sysfs and /proc tell of the links' devices and PPPoE sessions.
#include "IPHelperLinux.h"

#include <QFile>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// The kernel fills each dump message up to the largest buffer a socket's reader has offered, and
// allocates that much for every message. The link dump's socket offers room for about ten
// interfaces, without the cost of a larger kernel allocation per message; the stats dump's, read
// every second, one page, which holds fifteen interfaces and is allocated from the kernel's slab
// rather than its page allocator. The route dump, asked for only after a change, shares the link
// dump's socket.
constexpr size_t LinkBufferSize = 16384;
constexpr size_t StatsBufferSize = 4096;

// One NETLINK_ROUTE socket and the buffer its answers are read into.
struct DumpChannel {
    int Socket = -1;
    std::vector<char> Buffer;
};

void TakeLink(const nlmsghdr* message, std::vector<LinkRow>& rows)
{
    if (std::optional<LinkRow> row = LinkMessageRow(message)) {
        rows.push_back(std::move(*row));
    }
}

void TakeStats(const nlmsghdr* message, std::vector<InterfaceRow>& rows)
{
    if (std::optional<InterfaceRow> row = StatsMessageRow(message)) {
        rows.push_back(std::move(*row));
    }
}

// The reading's dumps, the stats over a NETLINK_ROUTE socket of its own and the others over a
// second, and the link and route notices over a third; all are opened on first use and kept for
// the next readings.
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

    int DumpLinks(std::vector<LinkRow>& rows) override;
    int DumpStats(std::vector<InterfaceRow>& rows) override;
    bool LinksChanged() override;
    int DumpDefaultRoutes(QSet<uint32_t>& indexes) override;
    bool PppoeSessions() override;
    SysfsDevice DeviceOf(const QString& name, uint32_t index) override;

private:
    static void Close(int& socket);
    void OpenWatcher();
    template <typename Request, typename Output>
    int Dump(DumpChannel& channel, Request request, uint16_t answer, void (*take)(const nlmsghdr*, Output&),
             Output& output);
    template <typename Request> int SendRequest(int socket, Request& request);
    template <typename Output>
    int Receive(DumpChannel& channel, uint16_t answer, void (*take)(const nlmsghdr*, Output&), Output& output);

    DumpChannel Links{-1, std::vector<char>(LinkBufferSize)};
    DumpChannel Stats{-1, std::vector<char>(StatsBufferSize)};
    int Watcher = -1;
    uint32_t Sequence = 0;
};

int NetlinkLinkSource::DumpLinks(std::vector<LinkRow>& rows)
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
    return Dump(Links, request, RTM_NEWLINK, TakeLink, rows);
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
    return Dump(Stats, request, RTM_NEWSTATS, TakeStats, rows);
}

int NetlinkLinkSource::DumpDefaultRoutes(QSet<uint32_t>& indexes)
{
    struct {
        nlmsghdr Header;
        rtmsg Route;
    } request{};
    // Every family's routes in one dump; the messages tell IPv4 and IPv6 apart.
    request.Route.rtm_family = AF_UNSPEC;
    request.Header.nlmsg_type = RTM_GETROUTE;
    return Dump(Links, request, RTM_NEWROUTE, AddDefaultRouteInterfaces, indexes);
}

bool NetlinkLinkSource::PppoeSessions()
{
    // A header line, then one line per session; no file where the kernel has no PPPoE.
    QFile sessions(QStringLiteral("/proc/net/pppoe"));
    if (!sessions.open(QIODevice::ReadOnly)) {
        return false;
    }
    sessions.readLine();
    return !sessions.readLine().trimmed().isEmpty();
}

SysfsDevice NetlinkLinkSource::DeviceOf(const QString& name, uint32_t index)
{
    const QString folder = QStringLiteral("/sys/class/net/") + name + u'/';
    QFile indexFile(folder + QStringLiteral("ifindex"));
    if (name.isEmpty() || name.contains(u'/') || !indexFile.open(QIODevice::ReadOnly)) {
        return {};
    }
    bool number = false;
    if (indexFile.readAll().trimmed().toUInt(&number) != index || !number) {
        return {};
    }
    SysfsDevice device;
    device.Known = true;
    device.Present = QFile::exists(folder + QStringLiteral("device"));
    QFile uevent(folder + QStringLiteral("uevent"));
    if (uevent.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : uevent.readAll().split('\n')) {
            if (line.startsWith("DEVTYPE=")) {
                device.Type = QString::fromUtf8(line.mid(8));
            }
        }
    }
    return device;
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
    // Route changes as well: a VPN coming up or a default route moving changes what is counted.
    groups.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    if (Watcher >= 0 && bind(Watcher, reinterpret_cast<sockaddr*>(&groups), sizeof(groups)) < 0) {
        Close(Watcher);
    }
}

template <typename Request, typename Output>
int NetlinkLinkSource::Dump(DumpChannel& channel, Request request, uint16_t answer,
                            void (*take)(const nlmsghdr*, Output&), Output& output)
{
    // One more attempt after an interrupted dump, a truncated message or a broken socket.
    int result = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        output.clear();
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
        result = Receive(channel, answer, take, output);
        if (result == 0) {
            return result;
        }
    }
    output.clear();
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

template <typename Output>
int NetlinkLinkSource::Receive(DumpChannel& channel, uint16_t answer, void (*take)(const nlmsghdr*, Output&),
                               Output& output)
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
                take(message, output);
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

std::unique_ptr<LinkSource> CreateNetlinkLinkSource()
{
    return std::make_unique<NetlinkLinkSource>();
}
