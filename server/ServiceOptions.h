// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ServiceRules.h"

#include <string>
#include <string_view>
#include <vector>

// The command line of tallybird-service.
struct ServiceOptions {
    std::string ListenHost = "127.0.0.1"; // an address literal, IPv6 without brackets
    int ListenPort = 8080;                // 0: any free port
    int RequestTimeoutSeconds = 10;       // from a request's first byte to the last of its answer
    ServiceConfig Config;
    bool ShowHelp = false;
};

struct ParsedOptions {
    ServiceOptions Options;
    std::string Error; // empty when the command line was understood
};

// The arguments after the program's name. Defaults: 127.0.0.1:8080, `defaultVersion`, not forced,
// 10 s for a request.
ParsedOptions ParseOptions(const std::vector<std::string>& arguments, std::string_view defaultVersion);

// "ADDRESS:PORT" with IPv4 or [IPv6]; false when it is not one.
bool ParseListenAddress(std::string_view text, std::string& host, int& port);

// "127.0.0.1:8080" or "[::1]:8080".
std::string ListenAddressText(const std::string& host, int port);

std::string HelpText(std::string_view defaultVersion);
