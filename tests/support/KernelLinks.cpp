// SPDX-License-Identifier: GPL-3.0-or-later
#include "KernelLinks.h"

#include <fcntl.h>
#include <linux/if_link.h>
#include <linux/if_tun.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/veth.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

// The thread's current namespace is opened first so the destructor can return to it; without that
// handle unshare is not tried and Inside stays false.
PrivateNetwork::PrivateNetwork() : Original(open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC))
{
    // unshare gives the calling thread alone a fresh network namespace, and Entered reports
    // whether that worked.
    Inside = Original >= 0 && unshare(CLONE_NEWNET) == 0;
}

PrivateNetwork::~PrivateNetwork()
{
    // Goes back only if a namespace was entered, then releases the handle.
    if (Inside)
        setns(Original, CLONE_NEWNET);
    if (Original >= 0)
        close(Original);
}

namespace KernelLinks {

namespace {

// One request to the kernel over NETLINK_ROUTE, its attributes nested as added.
class Request {
public:
    // Reserves room for the netlink header, which Send fills once the full length is known, and
    // places the family header, such as ifinfomsg or rtmsg, right after it.
    template <typename Header> Request(uint16_t type, uint16_t flags, const Header& header) : Type(type), Flags(flags)
    {
        Bytes.resize(NLMSG_HDRLEN);
        Append(&header, sizeof(header));
    }

    // Writes an attribute header and the padded payload, then patches the length to 4 plus size: a
    // 4-byte index gives 8, and the name "br0" with its zero gives 4 + 4 = 8.
    void Add(uint16_t type, const void* data, size_t size)
    {
        const size_t at = Begin(type);
        Append(data, size);
        // Its length without the padding that follows.
        const auto length = static_cast<unsigned short>(RTA_LENGTH(size));
        std::memcpy(Bytes.data() + at, &length, sizeof(length));
    }
    // The size counts the terminating zero that constData provides.
    void AddText(uint16_t type, const QByteArray& text) { Add(type, text.constData(), size_t(text.size()) + 1); }
    template <typename Value> void AddValue(uint16_t type, Value value) { Add(type, &value, sizeof(value)); }

    // Opens a nested attribute; End closes it.
    size_t Begin(uint16_t type)
    {
        // The length is left 0 here for End to write, so each Begin needs a matching End after all
        // its content, inner nests closed first.
        const size_t at = Bytes.size();
        const rtattr attribute{0, type};
        Append(&attribute, sizeof(attribute));
        return at;
    }
    void End(size_t at)
    {
        // The nested length covers its header and everything appended since, padding included.
        const auto length = static_cast<unsigned short>(Bytes.size() - at);
        std::memcpy(Bytes.data() + at, &length, sizeof(length));
    }
    // Raw bytes inside the attribute being built, as a veth peer's link header.
    void Append(const void* data, size_t size)
    {
        const size_t at = Bytes.size();
        // Each piece is padded to 4 bytes so the next starts aligned; resize zero-fills the
        // padding.
        Bytes.resize(at + NLMSG_ALIGN(size));
        std::memcpy(Bytes.data() + at, data, size);
    }

    // Sent with a request for an answer; 0 or the error the kernel answered.
    int Send()
    {
        // The header is written last, over the space reserved in the constructor, with the final
        // length.
        nlmsghdr header{};
        header.nlmsg_len = static_cast<uint32_t>(Bytes.size());
        header.nlmsg_type = Type;
        // NLM_F_ACK makes the kernel answer with an error message whose code is 0 on success,
        // which the loop below reads.
        header.nlmsg_flags = static_cast<uint16_t>(NLM_F_REQUEST | NLM_F_ACK | Flags);
        // Each request uses its own socket, so the fixed sequence number 1 is enough to match the
        // answer.
        header.nlmsg_seq = 1;
        std::memcpy(Bytes.data(), &header, sizeof(header));

        const int channel = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
        if (channel < 0)
            return errno;
        // A five-second receive timeout keeps a silent kernel from hanging the test; recv then
        // fails and its errno is returned.
        const timeval patience{5, 0};
        setsockopt(channel, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof(patience));
        // A zero port id addresses the kernel.
        sockaddr_nl kernel{};
        kernel.nl_family = AF_NETLINK;
        // EIO marks "no answer yet": it keeps the loop going and is what is returned if none of
        // the eight reads brings the acknowledgement.
        int result = EIO;
        if (sendto(channel, Bytes.data(), Bytes.size(), 0, reinterpret_cast<sockaddr*>(&kernel), sizeof(kernel)) < 0) {
            result = errno;
        } else {
            alignas(nlmsghdr) char answer[8192];
            // The answer is one message; a few attempts cover anything else that arrives first.
            for (int attempt = 0; attempt < 8 && result == EIO; ++attempt) {
                const ssize_t received = recv(channel, answer, sizeof(answer), 0);
                if (received < 0) {
                    result = errno;
                    break;
                }
                int length = static_cast<int>(received);
                // length counts down as NLMSG_NEXT steps through the messages packed into one
                // datagram.
                for (auto* message = reinterpret_cast<const nlmsghdr*>(answer); NLMSG_OK(message, length);
                     message = NLMSG_NEXT(message, length)) {
                    if (message->nlmsg_type == NLMSG_ERROR && message->nlmsg_seq == 1) {
                        nlmsgerr error;
                        std::memcpy(&error, NLMSG_DATA(message), sizeof(error));
                        // The kernel stores a negative errno, so an answer of -17 gives 17,
                        // EEXIST, for a link that already exists.
                        result = -error.error;
                        break;
                    }
                }
            }
        }
        close(channel);
        return result;
    }

private:
    uint16_t Type;
    uint16_t Flags;
    std::vector<char> Bytes;
};

// Index 0 suits a new link; a nonzero index names an existing link to change.
ifinfomsg LinkHeader(uint32_t index = 0)
{
    ifinfomsg header{};
    header.ifi_family = AF_UNSPEC;
    header.ifi_index = static_cast<int>(index);
    return header;
}

Request NewLink(const QByteArray& name)
{
    // NLM_F_EXCL makes the request fail with EEXIST rather than change a link already of that
    // name.
    Request request(RTM_NEWLINK, NLM_F_CREATE | NLM_F_EXCL, LinkHeader());
    request.AddText(IFLA_IFNAME, name);
    return request;
}

// Builds IFLA_LINKINFO holding the kind and, when addData is given, an IFLA_INFO_DATA nest that
// the callback fills from argument; lower 0 means no underlying link.
int AddWithData(const QByteArray& name, const QByteArray& kind, uint32_t lower,
                void (*addData)(Request& request, const void* argument), const void* argument)
{
    Request request = NewLink(name);
    if (lower != 0)
        request.AddValue<uint32_t>(IFLA_LINK, lower);
    const size_t info = request.Begin(IFLA_LINKINFO);
    request.AddText(IFLA_INFO_KIND, kind);
    // The callbacks are captureless lambdas, so their input travels as the untyped argument, which
    // here always points at a parameter of the calling function, alive for the whole call.
    if (addData) {
        const size_t data = request.Begin(IFLA_INFO_DATA);
        addData(request, argument);
        request.End(data);
    }
    // The inner nest is closed before the outer one, so the outer length counts it.
    request.End(info);
    return request.Send();
}

// The zeroed rtmsg gives no destination and a prefix length of 0, so with no gateway this is the
// default route, scoped to the link.
int Route(uint16_t type, uint16_t flags, const QByteArray& name)
{
    const uint32_t index = IndexOf(name);
    if (index == 0)
        return ENODEV;
    rtmsg route{};
    route.rtm_family = AF_INET;
    route.rtm_table = RT_TABLE_MAIN;
    route.rtm_protocol = RTPROT_BOOT;
    route.rtm_scope = RT_SCOPE_LINK;
    route.rtm_type = RTN_UNICAST;
    Request request(type, flags, route);
    request.AddValue<uint32_t>(RTA_OIF, index);
    return request.Send();
}

} // namespace

int Add(const QByteArray& name, const QByteArray& kind)
{
    return AddWithData(name, kind, 0, nullptr, nullptr);
}

int AddVeth(const QByteArray& name, const QByteArray& peer)
{
    return AddWithData(
        name, "veth", 0,
        [](Request& request, const void* argument) {
            const size_t at = request.Begin(VETH_INFO_PEER);
            const ifinfomsg header = LinkHeader();
            request.Append(&header, sizeof(header));
            request.AddText(IFLA_IFNAME, *static_cast<const QByteArray*>(argument));
            request.End(at);
        },
        &peer);
}

int AddStacked(const QByteArray& name, const QByteArray& kind, const QByteArray& lower)
{
    const uint32_t index = IndexOf(lower);
    // A missing lower link gives ENODEV without asking the kernel.
    return index == 0 ? ENODEV : AddWithData(name, kind, index, nullptr, nullptr);
}

int AddVlan(const QByteArray& name, const QByteArray& lower, uint16_t id)
{
    const uint32_t index = IndexOf(lower);
    if (index == 0)
        return ENODEV;
    return AddWithData(
        name, "vlan", index,
        [](Request& request, const void* argument) {
            request.AddValue<uint16_t>(IFLA_VLAN_ID, *static_cast<const uint16_t*>(argument));
        },
        &id);
}

int AddVxlan(const QByteArray& name, uint32_t id)
{
    return AddWithData(
        name, "vxlan", 0,
        [](Request& request, const void* argument) {
            request.AddValue<uint32_t>(IFLA_VXLAN_ID, *static_cast<const uint32_t*>(argument));
        },
        &id);
}

int AddTun(const QByteArray& name, bool tap)
{
    // Tun and tap links are made through the tun device's ioctls, not through netlink.
    const int device = open("/dev/net/tun", O_RDWR | O_CLOEXEC);
    if (device < 0)
        return errno;
    ifreq request{};
    // The name is cut to IFNAMSIZ - 1 bytes, and the zeroed request keeps the last byte as its
    // terminator.
    std::strncpy(request.ifr_name, name.constData(), IFNAMSIZ - 1);
    request.ifr_flags = static_cast<short>((tap ? IFF_TAP : IFF_TUN) | IFF_NO_PI);
    int result = 0;
    // TUNSETPERSIST keeps the link after the descriptor is closed below.
    if (ioctl(device, TUNSETIFF, &request) < 0 || ioctl(device, TUNSETPERSIST, 1) < 0)
        result = errno;
    close(device);
    return result;
}

int SetMaster(const QByteArray& name, const QByteArray& master)
{
    const uint32_t index = IndexOf(name);
    const uint32_t masterIndex = IndexOf(master);
    if (index == 0 || masterIndex == 0)
        return ENODEV;
    // Flags 0 with an existing index change that link instead of creating one.
    Request request(RTM_NEWLINK, 0, LinkHeader(index));
    request.AddValue<uint32_t>(IFLA_MASTER, masterIndex);
    return request.Send();
}

int SetUp(const QByteArray& name)
{
    const uint32_t index = IndexOf(name);
    if (index == 0)
        return ENODEV;
    ifinfomsg header = LinkHeader(index);
    // ifi_change selects the flags the request touches, so only IFF_UP changes.
    header.ifi_flags = IFF_UP;
    header.ifi_change = IFF_UP;
    return Request(RTM_NEWLINK, 0, header).Send();
}

int AddDefaultRoute(const QByteArray& name)
{
    return Route(RTM_NEWROUTE, NLM_F_CREATE | NLM_F_EXCL, name);
}

int DeleteDefaultRoute(const QByteArray& name)
{
    return Route(RTM_DELROUTE, 0, name);
}

uint32_t IndexOf(const QByteArray& name)
{
    // if_nametoindex gives 0 for an unknown name, which every caller here turns into ENODEV.
    return if_nametoindex(name.constData());
}

} // namespace KernelLinks
