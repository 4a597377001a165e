// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListenSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

ListenSocket OpenListenSocket(const std::string& host, int port)
{
    // The storage is large enough for either family, and v4 and v6 are two views of the same
    // bytes; zeroing it leaves the fields never set, such as the IPv6 flow label and scope, at
    // zero.
    sockaddr_storage address{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<uint16_t>(port));
        length = sizeof *v4;
    } else if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<uint16_t>(port));
        length = sizeof *v6;
    } else {
        return {-1, 0, EINVAL};
    }

    ListenSocket result;
    result.Socket = socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int yes = 1;
    const int no = 0;
    // The chain stops at its first failing step, so errno still holds that step's code.
    // getsockname rewrites `address` with the port actually bound.
    const bool bound =
        result.Socket >= 0 && setsockopt(result.Socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) == 0 &&
        (address.ss_family != AF_INET6 || setsockopt(result.Socket, IPPROTO_IPV6, IPV6_V6ONLY, &no, sizeof no) == 0) &&
        bind(result.Socket, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
        listen(result.Socket, SOMAXCONN) == 0 &&
        getsockname(result.Socket, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    if (!bound) {
        // errno is read before close, which could change it.
        result.Error = errno;
        if (result.Socket >= 0)
            close(result.Socket);
        result.Socket = -1;
        return result;
    }
    // Asking for port 0 yields here the port the kernel picked.
    result.Port = ntohs(address.ss_family == AF_INET ? v4->sin_port : v6->sin6_port);
    return result;
}
