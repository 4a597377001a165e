// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whether the machine can reach beyond itself. One implementation file per operating system,
// chosen in CMake (ReachabilityLinux.cpp).
bool IsReachable();
