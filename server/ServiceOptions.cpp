// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServiceOptions.h"

#include <algorithm>
#include <optional>

namespace {

// Decimal digits only, at most `maxDigits` of them.
std::optional<int> SmallNumber(std::string_view text, std::size_t maxDigits)
{
    // The digit cap keeps std::stoi in range (five digits give at most 99999), and the digit check
    // refuses signs and spaces that stoi would otherwise skip or accept.
    if (text.empty() || text.size() > maxDigits ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoi(std::string(text));
}

bool IsPort(std::string_view text, int& port)
{
    const std::optional<int> number = SmallNumber(text, 5);
    // "65536" passes the five-digit check but is refused here; "0" is accepted and means any free
    // port.
    if (!number || *number > 65535)
        return false;
    port = *number;
    return true;
}

// Whole seconds, 1 to an hour: a longer deadline would let slow clients hold connections again.
bool IsTimeout(std::string_view text, int& seconds)
{
    // Four digits allow up to 9999, which the range check then narrows to 1–3600.
    const std::optional<int> number = SmallNumber(text, 4);
    if (!number || *number < 1 || *number > 3600)
        return false;
    seconds = *number;
    return true;
}

} // namespace

bool ParseListenAddress(std::string_view text, std::string& host, int& port)
{
    // The last colon separates the port, so the colons of an IPv6 address stay in the address:
    // "[::1]:8080" gives "[::1]" and port 8080.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || !IsPort(text.substr(colon + 1), port))
        return false;
    std::string_view address = text.substr(0, colon);
    const bool bracketed = address.starts_with('[') && address.ends_with(']');
    if (bracketed)
        address = address.substr(1, address.size() - 2);
    // IPv6 needs its brackets and IPv4 must not have them: "::1:8080" reads two ways.
    const bool isIpv6Text = address.find(':') != std::string_view::npos;
    if (!IpAddress::Parse(address) || isIpv6Text != bracketed)
        return false;
    // The host is kept without brackets; ListenAddressText adds them back.
    host = std::string(address);
    return true;
}

std::string ListenAddressText(const std::string& host, int port)
{
    // A colon can only come from an IPv6 literal, so this is the inverse of ParseListenAddress:
    // "::1" and 8080 give "[::1]:8080".
    if (host.find(':') != std::string::npos)
        return '[' + host + "]:" + std::to_string(port);
    return host + ':' + std::to_string(port);
}

ParsedOptions ParseOptions(const std::vector<std::string>& arguments, std::string_view defaultVersion)
{
    ParsedOptions parsed;
    ServiceOptions& options = parsed.Options;
    // Set before the loop so that a --version argument replaces it.
    options.Config.Version = std::string(defaultVersion);

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::string value;
        bool hasValue = false;
        // --name=value as well as --name value.
        if (const std::size_t equals = name.find('='); name.starts_with("--") && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
            hasValue = true;
        }
        // Without an inline value, the next argument is consumed by advancing `i`, so the loop
        // does not read it again as an option name. This fails when the option is the last
        // argument.
        const auto takeValue = [&]() {
            if (hasValue)
                return true;
            if (i + 1 >= arguments.size())
                return false;
            value = arguments[++i];
            return true;
        };

        // A value given as "--help=x" is ignored, and parsing goes on, so a later bad argument is
        // still reported.
        if (name == "--help" || name == "-h") {
            options.ShowHelp = true;
        } else if (name == "--force" && !hasValue) {
            options.Config.Force = true;
        } else if (name == "--listen") {
            // The first error returns at once, with Error set and the options read so far left in
            // place.
            if (!takeValue() || !ParseListenAddress(value, options.ListenHost, options.ListenPort)) {
                parsed.Error = "--listen needs ADDRESS:PORT, for example 127.0.0.1:8080 or [::1]:8080";
                return parsed;
            }
        } else if (name == "--version") {
            if (!takeValue() || !IsVersionText(value)) {
                parsed.Error = "--version needs a version number, for example 7.04";
                return parsed;
            }
            options.Config.Version = value;
        } else if (name == "--request-timeout") {
            if (!takeValue() || !IsTimeout(value, options.RequestTimeoutSeconds)) {
                parsed.Error = "--request-timeout needs whole seconds from 1 to 3600, for example 10";
                return parsed;
            }
        } else if (name == "--trusted-proxy") {
            std::optional<AddressRange> range;
            if (takeValue())
                range = AddressRange::Parse(value);
            if (!range) {
                parsed.Error = "--trusted-proxy needs an address or ADDRESS/PREFIX, for example 10.0.0.1";
                return parsed;
            }
            // Repeated --trusted-proxy options accumulate in the order given.
            options.Config.TrustedProxies.push_back(*range);
        } else {
            // The whole original argument is quoted, including any "=value", and a bare positional
            // word lands here too.
            parsed.Error = "unknown argument: " + arguments[i];
            return parsed;
        }
    }
    return parsed;
}

std::string HelpText(std::string_view defaultVersion)
{
    std::string text = "Usage: tallybird-service [OPTION]...\n"
                       "Answers the Tallybird program's commands (POST /mj82/tallybird8.php) and serves its pages.\n"
                       "\n"
                       "  --listen ADDRESS:PORT     where to listen (default 127.0.0.1:8080); IPv6 as [::1]:8080;\n"
                       "                            port 0 takes a free port; the address in use is printed\n"
                       "  --version V               the newest version, offered to update checks (default ";
    // The default version is spliced into the --version line.
    text += defaultVersion;
    text += ")\n"
            "  --force                   mark that version as an essential update (FORCE Y; default N)\n"
            "  --trusted-proxy ADDRESS   believe X-Forwarded-For from this proxy; ADDRESS/PREFIX for a\n"
            "                            network; may be repeated\n"
            "  --request-timeout SECONDS the time a request has from its first byte to the last byte\n"
            "                            of its answer (default 10); the connection is closed after it\n"
            "  --help                    show this text\n"
            "\n"
            "One line per request is logged on standard error. SIGTERM or SIGINT stop the service.\n";
    return text;
}
