// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReachabilityLinux.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

// NMState values without a connection: asleep, disconnected and disconnecting.
constexpr unsigned NmStateAsleep = 10;
// StateIsConnected counts states 10 through 30 inclusive as offline.
constexpr unsigned NmStateDisconnecting = 30;
// IsReachable blocks at most about this long on NetworkManager before it falls back to the routes.
constexpr int BusTimeoutMs = 1000;

// One RTM_GETROUTE dump of a family; none when the socket fails, else whether a default route
// was among the routes.
std::optional<bool> DumpHasDefaultRoute(int socket, unsigned char family, uint32_t sequence)
{
    struct {
        nlmsghdr Header;
        rtmsg Route;
    } request{};
    // The rtmsg is zero apart from its family, so the dump asks for every route of that family.
    request.Header.nlmsg_len = sizeof(request);
    request.Header.nlmsg_type = RTM_GETROUTE;
    request.Header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.Header.nlmsg_seq = sequence;
    request.Route.rtm_family = family;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (sendto(socket, &request, sizeof(request), 0, reinterpret_cast<sockaddr*>(&kernel), sizeof(kernel)) < 0)
        return std::nullopt;

    // A dump may span several datagrams, so reading continues until this sequence's NLMSG_DONE.
    std::vector<char> buffer(32768);
    bool found = false;
    for (;;) {
        ssize_t received;
        do {
            received = recv(socket, buffer.data(), buffer.size(), 0);
        } while (received < 0 && errno == EINTR);
        // After EINTR retries, an error or zero bytes means no answer.
        if (received <= 0)
            return std::nullopt;
        int length = static_cast<int>(received);
        for (auto* message = reinterpret_cast<const nlmsghdr*>(buffer.data()); NLMSG_OK(message, length);
             message = NLMSG_NEXT(message, length)) {
            // The sequence tells the IPv4 dump (1) from the IPv6 dump (2) on the same socket.
            if (message->nlmsg_seq != sequence)
                continue;
            if (message->nlmsg_type == NLMSG_DONE)
                return found;
            if (message->nlmsg_type == NLMSG_ERROR)
                return std::nullopt;
            // Reading goes on after a match, draining the dump to DONE before the socket is
            // reused.
            found = found || IsDefaultRoute(message);
        }
    }
}

} // namespace

bool StateIsConnected(unsigned nmState)
{
    // For example, 20 counts as offline, while 70 and 0 count as connected.
    return nmState < NmStateAsleep || nmState > NmStateDisconnecting;
}

std::optional<unsigned> NetworkManagerState()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.NetworkManager"), QStringLiteral("/org/freedesktop/NetworkManager"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.NetworkManager") << QStringLiteral("State");
    const QDBusMessage reply = bus.call(call, QDBus::Block, BusTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    bool ok = false;
    // Properties.Get wraps the value in a variant; a value that is not a number gives nullopt.
    const unsigned state = reply.arguments().constFirst().value<QDBusVariant>().variant().toUInt(&ok);
    return ok ? std::optional<unsigned>(state) : std::nullopt;
}

bool IsDefaultRoute(const nlmsghdr* message)
{
    // The length check comes before the rtmsg is read from the message.
    if (message->nlmsg_type != RTM_NEWROUTE || message->nlmsg_len < NLMSG_LENGTH(sizeof(rtmsg)))
        return false;
    const auto* route = static_cast<const rtmsg*>(NLMSG_DATA(message));
    // Unreachable, blackhole and prohibit defaults lead nowhere; local tables are not consulted
    // for other hosts.
    return route->rtm_dst_len == 0 && route->rtm_type == RTN_UNICAST &&
           (route->rtm_family == AF_INET || route->rtm_family == AF_INET6) && route->rtm_table != RT_TABLE_LOCAL;
}

std::optional<bool> HasDefaultRoute()
{
    const int socket = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (socket < 0)
        return std::nullopt;
    std::optional<bool> result = DumpHasDefaultRoute(socket, AF_INET, 1);
    // IPv6 is asked only when the IPv4 dump finished without a default route; a failed IPv4 dump
    // is returned as it is.
    if (result == false)
        result = DumpHasDefaultRoute(socket, AF_INET6, 2);
    ::close(socket);
    return result;
}

bool IsReachable()
{
    // An answer from NetworkManager decides alone; the routes are read only when it gives none.
    if (const std::optional<unsigned> state = NetworkManagerState())
        return StateIsConnected(*state);
    // Where nothing answers, the program assumes it is online; requests then fail quietly.
    return HasDefaultRoute().value_or(true);
}
