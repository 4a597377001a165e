// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What tallybird-service answers, without sockets: the command script's replies, the caller's
// address, the pages and the log line. Everything here takes text that came from the network.

inline constexpr std::string_view CommandPath = "/mj82/tallybird8.php";
inline constexpr std::size_t MaxRequestBytes = 64 * 1024;

// One IPv4 or IPv6 address. IPv4 is held IPv4-mapped (::ffff:a.b.c.d) so that a caller reached
// through a dual-stack socket compares equal to the same address written as IPv4.
struct IpAddress {
    std::array<unsigned char, 16> Bytes{};

    // Strict address text only: dotted IPv4 without leading zeros, or IPv6; no port, no
    // brackets, no zone.
    static std::optional<IpAddress> Parse(std::string_view text);
    bool IsV4() const;
    // Dotted IPv4, or IPv6 in its shortest form.
    std::string Text() const;
    bool operator==(const IpAddress&) const = default;
};

// One trusted proxy: an address, or a network written ADDRESS/PREFIX.
struct AddressRange {
    IpAddress Base;
    int PrefixBits = 128; // of the 16-byte form, so an IPv4 /8 is 104

    static std::optional<AddressRange> Parse(std::string_view text);
    bool Contains(const IpAddress& address) const;
};

// A version as the program compares it: digits, optionally a full stop and more digits.
bool IsVersionText(std::string_view text);

struct ServiceConfig {
    std::string Version;                      // the newest version offered to 12400
    bool Force = false;                       // whether that update is essential
    std::vector<AddressRange> TrustedProxies; // whose X-Forwarded-For is believed
};

// The caller of a request: the TCP peer, unless the peer is a trusted proxy. Then the
// X-Forwarded-For entries (all header lines, in order) are walked from the right, past every
// trusted proxy, and the first address that is not one is the caller. An entry that is not an
// address ends the walk at the last address accepted, since nothing left of it can be vouched
// for. Empty only when the peer itself is not an address.
std::optional<IpAddress> CallerAddress(std::string_view peer, const std::vector<std::string>& forwardedFor,
                                       const std::vector<AddressRange>& trustedProxies);

// One part of a multipart/form-data body.
struct FormField {
    std::string Name;
    std::string Value;
    bool IsFile = false; // sent with a file name
};

struct Reply {
    int Status = 200;
    std::string Body;
};

// The command script's reply to a POST. `multipart` tells whether the body was
// multipart/form-data; `fields` are its parts.
Reply AnswerCommandPost(bool multipart, const std::vector<FormField>& fields, const std::optional<IpAddress>& caller,
                        const ServiceConfig& config);

// A failed answer of the command script with one of our own messages (never request text).
Reply ErrorReply(int status, std::string_view message);

// & < > " ' as character references; other control characters as U+FFFD.
std::string EscapeMarkup(std::string_view text);

// The pages the program opens in a browser.
std::string HomePage();
std::string GeoLookupPage(const std::optional<std::string>& ip);
std::string UpdatePage(const ServiceConfig& config);
std::string CreditsPage();
std::string ReviewersPage();
std::string ErrorPage(int status);

// "2024-05-01T12:00:00Z 127.0.0.1 GET /path 200", with anything unprintable in the request's
// parts shown as \xNN and each part shortened, so a request cannot forge or flood log lines.
std::string RequestLogLine(std::time_t when, std::string_view peer, std::string_view method, std::string_view path,
                           int status);
