// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Reachability.h"

#include <optional>

struct nlmsghdr;

// On Linux, NetworkManager's state is asked over the system bus where the service runs;
// elsewhere the kernel's routing tables answer: without a default route nothing outside the
// local links can be reached. Neither needs more than QtDBus, which the desktop integration
// loads anyway.

// NetworkManager's overall state (NMState), or none where the service does not answer.
std::optional<unsigned> NetworkManagerState();
// False only for the states in which NetworkManager has no connection at all.
bool StateIsConnected(unsigned nmState);

// Whether an RTM_NEWROUTE message is a default route (to 0.0.0.0/0 or ::/0) that leads somewhere.
bool IsDefaultRoute(const nlmsghdr* message);
// Whether the kernel's routing tables hold a default route; none when they cannot be read.
std::optional<bool> HasDefaultRoute();
