// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "IPHelper.h"

#include <optional>

struct nlmsghdr;

// The row that one RTM_NEWLINK message of the kernel's link dump describes. None for a message too
// short to hold a link, and for a loopback interface, whose traffic never leaves the machine.
std::optional<InterfaceRow> LinkMessageRow(const nlmsghdr* message);
