// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// A listening TCP socket, or why there is none.
struct ListenSocket {
    int Socket = -1;
    int Port = 0;  // the port bound, the chosen one when 0 was asked for
    int Error = 0; // errno of the step that failed
};

// Binds `host` (an address literal of either family) at `port` (0: any free port) and listens
// with the system's largest backlog. SO_REUSEADDR lets a restarted service bind while old
// connections linger; SO_REUSEPORT stays off, so a port another process listens on is an error
// and never shared. An IPv6 wildcard also takes IPv4 callers.
ListenSocket OpenListenSocket(const std::string& host, int port);
