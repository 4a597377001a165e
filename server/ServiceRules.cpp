// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServiceRules.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>

namespace {

// The 12 bytes that stand in front of the four IPv4 bytes in the 16-byte form. Parse writes them,
// and IsV4 compares the start of Bytes against them.
constexpr std::array<unsigned char, 12> V4MappedPrefix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

// A proxy chain longer than this is not believed any further.
constexpr int MaxForwardedHops = 32;

// What the geo page shows of its ip value, at most.
constexpr std::size_t MaxShownQuery = 64;

// True only for 1 to maxLength ASCII digits, so an empty text is never a number. For example,
// IsDigits("123", 3) is true, while "1234" and "12a" are false.
bool IsDigits(std::string_view text, std::size_t maxLength)
{
    return !text.empty() && text.size() <= maxLength &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Strips only spaces and tabs, as they appear between X-Forwarded-For entries such as "a, b".
std::string_view TrimBlanks(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Also strips CR and LF, so a command value followed by a line break still reads as one command.
std::string_view TrimWhitespace(std::string_view text)
{
    const auto white = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && white(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && white(text.back()))
        text.remove_suffix(1);
    return text;
}

// An empty list trusts no one, so the TCP peer is then always the caller.
bool IsTrusted(const IpAddress& address, const std::vector<AddressRange>& trustedProxies)
{
    return std::any_of(trustedProxies.begin(), trustedProxies.end(),
                       [&](const AddressRange& range) { return range.Contains(address); });
}

// The entries of X-Forwarded-For lines, left to right as the proxies appended them.
std::vector<std::string_view> ForwardedEntries(const std::vector<std::string>& lines)
{
    std::vector<std::string_view> entries;
    for (const std::string& line : lines) {
        std::string_view rest = line;
        for (;;) {
            const std::size_t comma = rest.find(',');
            // Each comma-separated piece becomes an entry, even an empty one. For example, "a,,b"
            // gives "a", "" and "b"; the empty entry fails to parse later and ends the walk there.
            entries.push_back(TrimBlanks(rest.substr(0, comma)));
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 1);
        }
    }
    return entries;
}

// Name and Value are views into the command text and are valid only while that text is.
struct Element {
    std::string_view Name;
    std::string_view Value;
};

bool IsElementName(std::string_view name)
{
    // Names of 1 to 32 letters, digits, '_' or '-'.
    if (name.empty() || name.size() > 32)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// Advances text only on a match, so a failed Consume leaves it untouched.
bool Consume(std::string_view& text, std::string_view expected)
{
    if (!text.starts_with(expected))
        return false;
    text.remove_prefix(expected.size());
    return true;
}

// A command is flat: <comm-xml>, then <NAME>value</NAME> elements, then </comm-xml>. Exactly the
// form the program writes; tags with attributes or blanks are not commands.
std::optional<std::vector<Element>> ReadCommand(std::string_view text)
{
    // For example, "<comm-xml><CMD>12400</CMD><VERSION>1.2</VERSION></comm-xml>" gives two
    // elements, CMD=12400 then VERSION=1.2. A 17th element makes the whole command malformed.
    constexpr std::size_t MaxElements = 16;
    if (!Consume(text, "<comm-xml>"))
        return std::nullopt;
    std::vector<Element> elements;
    while (!Consume(text, "</comm-xml>")) {
        if (elements.size() == MaxElements || !Consume(text, "<"))
            return std::nullopt;
        const std::size_t nameEnd = text.find('>');
        if (nameEnd == std::string_view::npos || !IsElementName(text.substr(0, nameEnd)))
            return std::nullopt;
        const std::string_view name = text.substr(0, nameEnd);
        text.remove_prefix(nameEnd + 1);
        // A value runs to the next '<', so it can never hold '<'; a '>' in it is refused as well.
        const std::size_t valueEnd = text.find('<');
        if (valueEnd == std::string_view::npos)
            return std::nullopt;
        const std::string_view value = text.substr(0, valueEnd);
        if (value.find('>') != std::string_view::npos)
            return std::nullopt;
        text.remove_prefix(valueEnd);
        // The closing tag must repeat the same name, so "<CMD>1</CM>" is refused.
        if (!Consume(text, "</") || !Consume(text, name) || !Consume(text, ">"))
            return std::nullopt;
        elements.push_back({name, value});
    }
    // Nothing may follow </comm-xml>; the caller has already trimmed surrounding whitespace.
    if (!text.empty())
        return std::nullopt;
    return elements;
}

// The first element with that name wins. An absent name gives an empty view, which IsDigits and
// IsVersionText reject.
std::string_view FindValue(const std::vector<Element>& elements, std::string_view name)
{
    for (const Element& element : elements) {
        if (element.Name == name)
            return element.Value;
    }
    return {};
}

// The command number is only ever digits here, so it may go back into an error reply.
Reply CommandError(int status, std::string_view command, std::string_view message)
{
    std::string body = "<comm-xml>";
    if (!command.empty())
        body += "<CMD>" + std::string(command) + "</CMD>";
    // RES 1 marks the failure, and the message is escaped whatever its source.
    body += "<RES>1</RES><ERROR>" + EscapeMarkup(message) + "</ERROR></comm-xml>";
    return {status, body};
}

std::string Html(std::string_view title, std::string_view content)
{
    // title and content go in as given, so callers escape anything taken from a request first.
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>";
    page += title;
    page += "</title></head>\n<body>\n<h1>";
    page += title;
    page += "</h1>\n";
    page += content;
    page += "</body></html>\n";
    return page;
}

// Printable ASCII as it is, everything else as \xNN; longer texts end in "...".
std::string LogField(std::string_view text, std::size_t maxLength)
{
    std::string field;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The length is checked before each character, so one escape can push the field up to
        // three characters past maxLength. "..." is added only when characters remain.
        if (field.size() >= maxLength) {
            field += "...";
            break;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        // Spaces and backslashes are escaped too, so the parts stay space-separated and a literal
        // "\x" in the input cannot pass for an escape. For example, "a b" becomes "a\x20b".
        if (c > 0x20 && c < 0x7f && c != '\\') {
            field += static_cast<char>(c);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            field += escaped;
        }
    }
    // An empty part prints as "-", keeping every part in its place in the line.
    return field.empty() ? "-" : field;
}

} // namespace

std::optional<IpAddress> IpAddress::Parse(std::string_view text)
{
    // inet_pton wants a terminated string; no address text is longer than this.
    if (text.empty() || text.size() > 45)
        return std::nullopt;
    const std::string terminated(text);
    IpAddress address;
    unsigned char v4[4];
    // IPv4 is tried first, so dotted text takes the mapped form; IPv6 text is written straight
    // into the 16 bytes.
    if (inet_pton(AF_INET, terminated.c_str(), v4) == 1) {
        std::copy(V4MappedPrefix.begin(), V4MappedPrefix.end(), address.Bytes.begin());
        std::copy(v4, v4 + 4, address.Bytes.begin() + 12);
        return address;
    }
    if (inet_pton(AF_INET6, terminated.c_str(), address.Bytes.data()) == 1)
        return address;
    return std::nullopt;
}

bool IpAddress::IsV4() const
{
    return std::equal(V4MappedPrefix.begin(), V4MappedPrefix.end(), Bytes.begin());
}

std::string IpAddress::Text() const
{
    char text[INET6_ADDRSTRLEN] = {};
    // A mapped address prints as dotted IPv4 from its last four bytes.
    if (IsV4())
        inet_ntop(AF_INET, Bytes.data() + 12, text, sizeof text);
    else
        inet_ntop(AF_INET6, Bytes.data(), text, sizeof text);
    return text;
}

std::optional<AddressRange> AddressRange::Parse(std::string_view text)
{
    // Without a slash, substr(0, npos) is the whole text, and the range is that single address
    // (PrefixBits 128).
    const std::size_t slash = text.find('/');
    const std::optional<IpAddress> base = IpAddress::Parse(text.substr(0, slash));
    if (!base)
        return std::nullopt;
    AddressRange range{*base, 128};
    if (slash == std::string_view::npos)
        return range;
    const std::string_view prefix = text.substr(slash + 1);
    if (!IsDigits(prefix, 3))
        return std::nullopt;
    const int bits = std::stoi(std::string(prefix));
    const int maxBits = base->IsV4() ? 32 : 128;
    if (bits > maxBits)
        return std::nullopt;
    range.PrefixBits = base->IsV4() ? 96 + bits : bits;
    return range;
}

bool AddressRange::Contains(const IpAddress& address) const
{
    // For example, an IPv4 /20 is PrefixBits 116: 14 whole bytes must match, then the top 4 bits
    // of byte 14 under mask 0xf0. At 128, restBits is 0, so byte 16 is never read.
    const int wholeBytes = PrefixBits / 8;
    if (!std::equal(Base.Bytes.begin(), Base.Bytes.begin() + wholeBytes, address.Bytes.begin()))
        return false;
    const int restBits = PrefixBits % 8;
    if (restBits == 0)
        return true;
    const auto mask = static_cast<unsigned char>(0xff << (8 - restBits));
    return (Base.Bytes[wholeBytes] & mask) == (address.Bytes[wholeBytes] & mask);
}

bool IsVersionText(std::string_view text)
{
    // "12" and "1.2" pass, while "1.2.3", "1." and ".2" fail, because each side of the first point
    // must be 1 to 8 digits.
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos)
        return IsDigits(text, 8);
    return IsDigits(text.substr(0, point), 8) && IsDigits(text.substr(point + 1), 8);
}

std::optional<IpAddress> CallerAddress(std::string_view peer, const std::vector<std::string>& forwardedFor,
                                       const std::vector<AddressRange>& trustedProxies)
{
    // A link-local peer comes with its interface (fe80::1%eth0); the address is what counts.
    std::optional<IpAddress> caller = IpAddress::Parse(peer.substr(0, peer.find('%')));
    // A peer outside the trusted ranges is the caller as it stands, and its X-Forwarded-For is
    // ignored.
    if (!caller || !IsTrusted(*caller, trustedProxies))
        return caller;
    const std::vector<std::string_view> entries = ForwardedEntries(forwardedFor);
    int hops = 0;
    // For example, trusted peer P with header "C, Q", where Q is trusted, yields C. After 32
    // entries the walk stops at the 32nd address from the right, trusted or not.
    for (auto entry = entries.rbegin(); entry != entries.rend() && hops < MaxForwardedHops; ++entry, ++hops) {
        const std::optional<IpAddress> hop = IpAddress::Parse(*entry);
        if (!hop)
            break;
        // The caller is set before the trust test, so the first untrusted entry becomes the
        // answer.
        caller = hop;
        if (!IsTrusted(*hop, trustedProxies))
            break;
    }
    return caller;
}

Reply AnswerCommandPost(bool multipart, const std::vector<FormField>& fields, const std::optional<IpAddress>& caller,
                        const ServiceConfig& config)
{
    // The checks run in order, so a body that is not multipart gets 415 before any 400 about its
    // fields.
    if (!multipart)
        return ErrorReply(415, "the body is not multipart/form-data");
    if (fields.size() != 1 || fields.front().Name != "XML" || fields.front().IsFile)
        return ErrorReply(400, "the body must hold one text field named XML");
    std::string_view value = fields.front().Value;
    if (!Consume(value, "XML="))
        return ErrorReply(400, "the XML field must begin with XML=");

    const std::optional<std::vector<Element>> elements = ReadCommand(TrimWhitespace(value));
    // The first element must be CMD with 1 to 9 digits; every other element is looked up by name.
    if (!elements || elements->empty() || elements->front().Name != "CMD" || !IsDigits(elements->front().Value, 9))
        return ErrorReply(400, "malformed command");
    const std::string_view command = elements->front().Value;

    // 12001 echoes the caller's address and fails with 500 only when the peer text was not an
    // address.
    if (command == "12001") {
        if (!caller)
            return CommandError(500, command, "caller address unknown");
        return {200, "<comm-xml><CMD>12001</CMD><RES>0</RES><IP>" + EscapeMarkup(caller->Text()) + "</IP></comm-xml>"};
    }
    if (command == "12400") {
        // The client's VERSION is only checked for form, never compared; the reply carries the
        // configured version and Y or N for Force.
        if (!IsVersionText(FindValue(*elements, "VERSION")))
            return CommandError(400, command, "malformed command");
        return {200, "<comm-xml><CMD>12400</CMD><RES>0</RES><VERSION>" + EscapeMarkup(config.Version) +
                         "</VERSION><FORCE>" + (config.Force ? "Y" : "N") + "</FORCE></comm-xml>"};
    }
    // An unknown command number is echoed back in CMD.
    return CommandError(400, command, "unknown command");
}

Reply ErrorReply(int status, std::string_view message)
{
    // With an empty command, the reply carries no CMD element.
    return CommandError(status, {}, message);
}

std::string EscapeMarkup(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            // Bytes below space and DEL are replaced, while bytes from 0x80 up pass unchanged, so
            // UTF-8 text stays intact.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                escaped += "\xEF\xBF\xBD";
            else
                escaped += c;
        }
    }
    return escaped;
}

std::string HomePage()
{
    return Html("Tallybird", "<p>A desktop network bandwidth meter.</p>\n"
                             "<ul>\n"
                             "<li><a href=\"update.php\">Updates</a></li>\n"
                             "<li><a href=\"credits.php\">Credits</a></li>\n"
                             "<li><a href=\"reviewers.php\">Reviewers</a></li>\n"
                             "</ul>\n");
}

std::string GeoLookupPage(const std::optional<std::string>& ip)
{
    // An absent parameter and an empty one give the same page.
    if (!ip || ip->empty())
        return Html("Address lookup", "<p>No address was given.</p>\n");
    // The raw text is cut to 64 bytes before escaping, so the shown text may grow as entities
    // replace characters. For example, a 70-byte value shows its first 64 bytes followed by "...".
    std::string shown = EscapeMarkup(std::string_view(*ip).substr(0, MaxShownQuery));
    if (ip->size() > MaxShownQuery)
        shown += "...";
    return Html("Address lookup",
                "<p>Address: <code>" + shown + "</code></p>\n<p>This service keeps no map of addresses.</p>\n");
}

std::string UpdatePage(const ServiceConfig& config)
{
    // Version comes from the configuration and is escaped like any other text.
    std::string content = "<p>The newest version of Tallybird is " + EscapeMarkup(config.Version) + ".</p>\n";
    if (config.Force)
        content += "<p>This update is essential.</p>\n";
    return Html("Tallybird updates", content);
}

std::string CreditsPage()
{
    return Html("Credits", "<p>Tallybird is written in C++ with Qt. Thanks to everyone who reported a fault or "
                           "suggested an improvement.</p>\n");
}

std::string ReviewersPage()
{
    return Html("Reviewers", "<p>What reviewers wrote about Tallybird will be listed here.</p>\n");
}

std::string ErrorPage(int status)
{
    // 404 is titled "Not found", and any other status reads like "Error 500".
    const std::string title = status == 404 ? "Not found" : "Error " + std::to_string(status);
    return Html(title, "<p>This page does not exist or the request could not be served.</p>\n");
}

std::string RequestLogLine(std::time_t when, std::string_view peer, std::string_view method, std::string_view path,
                           int status)
{
    std::tm utc{};
    // The reentrant form gives UTC whatever TZ says, even with several threads logging.
    gmtime_r(&when, &utc);
    char time[32];
    std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%SZ", &utc);
    // Each part is capped: the peer at 64, the method at 16 and the path at 256 characters before
    // "...".
    return std::string(time) + ' ' + LogField(peer, 64) + ' ' + LogField(method, 16) + ' ' + LogField(path, 256) + ' ' +
           std::to_string(status);
}
