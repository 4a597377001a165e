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

// The kernel fills each dump message up to the reader's buffer size: room for about ten interfaces
// without the cost of a larger kernel allocation per message.
constexpr size_t InitialBufferSize = 16384;

// Reads the link table with an RTM_GETLINK dump over one NETLINK_ROUTE socket, opened on the first
// reading and kept for the next ones.
class NetlinkInterfaceTable final : public InterfaceTable {
public:
    NetlinkInterfaceTable() = default;
    NetlinkInterfaceTable(const NetlinkInterfaceTable&) = delete;
    NetlinkInterfaceTable& operator=(const NetlinkInterfaceTable&) = delete;
    ~NetlinkInterfaceTable() override { CloseSocket(); }

    int ReadInterfaceTable(std::vector<InterfaceRow>& rows) override;

private:
    bool OpenSocket();
    void CloseSocket();
    int Dump(std::vector<InterfaceRow>& rows);
    int SendRequest();

    int Socket = -1;
    uint32_t Sequence = 0;
    std::vector<char> Buffer = std::vector<char>(InitialBufferSize);
};

int NetlinkInterfaceTable::ReadInterfaceTable(std::vector<InterfaceRow>& rows)
{
    // One more attempt after an interrupted dump, a truncated message or a broken socket.
    int result = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        rows.clear();
        if (Socket < 0 && !OpenSocket()) {
            return TableResult::NotSupported;
        }
        result = Dump(rows);
        if (result == TableResult::Success) {
            return result;
        }
    }
    rows.clear();
    return result;
}

bool NetlinkInterfaceTable::OpenSocket()
{
    Socket = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    return Socket >= 0;
}

void NetlinkInterfaceTable::CloseSocket()
{
    if (Socket >= 0) {
        close(Socket);
        Socket = -1;
    }
}

int NetlinkInterfaceTable::SendRequest()
{
    struct {
        nlmsghdr Header;
        ifinfomsg Info;
        rtattr MaskAttribute;
        uint32_t Mask;
    } request{};
    request.Header.nlmsg_len = sizeof(request);
    request.Header.nlmsg_type = RTM_GETLINK;
    request.Header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.Header.nlmsg_seq = ++Sequence;
    request.Info.ifi_family = AF_UNSPEC;
    // An explicit empty extension mask: no VF, bridge VLAN or other optional details.
    request.MaskAttribute.rta_type = IFLA_EXT_MASK;
    request.MaskAttribute.rta_len = RTA_LENGTH(sizeof(request.Mask));
    request.Mask = 0;

    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    ssize_t sent;
    do {
        sent = sendto(Socket, &request, sizeof(request), 0, reinterpret_cast<sockaddr*>(&kernel), sizeof(kernel));
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) {
        return errno;
    }
    return sent == static_cast<ssize_t>(sizeof(request)) ? 0 : EIO;
}

int NetlinkInterfaceTable::Dump(std::vector<InterfaceRow>& rows)
{
    if (const int error = SendRequest(); error != 0) {
        CloseSocket();
        return error;
    }
    bool interrupted = false;
    for (;;) {
        sockaddr_nl sender{};
        iovec vector{Buffer.data(), Buffer.size()};
        msghdr header{};
        header.msg_name = &sender;
        header.msg_namelen = sizeof(sender);
        header.msg_iov = &vector;
        header.msg_iovlen = 1;
        ssize_t received;
        do {
            received = recvmsg(Socket, &header, MSG_TRUNC);
        } while (received < 0 && errno == EINTR);
        if (received < 0) {
            const int error = errno;
            CloseSocket();
            return error;
        }
        if (header.msg_flags & MSG_TRUNC) {
            // The rest of this message is lost: drop the socket with the remaining dump and let
            // the next attempt read into a larger buffer.
            Buffer.resize(std::max(static_cast<size_t>(received), 2 * Buffer.size()));
            CloseSocket();
            return EMSGSIZE;
        }
        if (sender.nl_pid != 0) {
            continue; // not from the kernel
        }
        int length = static_cast<int>(received);
        const auto* message = reinterpret_cast<const nlmsghdr*>(Buffer.data());
        for (; NLMSG_OK(message, length); message = NLMSG_NEXT(message, length)) {
            if (message->nlmsg_seq != Sequence) {
                continue; // left over from an earlier request
            }
            if (message->nlmsg_flags & NLM_F_DUMP_INTR) {
                interrupted = true;
            }
            switch (message->nlmsg_type) {
            case NLMSG_DONE: {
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
            case NLMSG_ERROR: {
                nlmsgerr answer{};
                if (message->nlmsg_len >= NLMSG_LENGTH(sizeof(answer))) {
                    std::memcpy(&answer, NLMSG_DATA(message), sizeof(answer));
                }
                return answer.error < 0 ? -answer.error : EPROTO;
            }
            case RTM_NEWLINK:
                if (std::optional<InterfaceRow> row = LinkMessageRow(message)) {
                    rows.push_back(std::move(*row));
                }
                break;
            default:
                break;
            }
        }
        if (length > 0) {
            // A malformed tail: we no longer know where the next message starts.
            CloseSocket();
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

std::unique_ptr<InterfaceTable> CreateSystemInterfaceTable()
{
    return std::make_unique<NetlinkInterfaceTable>();
}
