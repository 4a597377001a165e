// SPDX-License-Identifier: GPL-3.0-or-later
#include "Addresses.h"

#include "CLComms.h"
#include "Globals.h"
#include "VendorPages.h"

#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <iterator>

#ifdef Q_OS_WIN
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif

// Step 1 of the display: the count is reset first, so Step resets the caption to "reading." and
// sets the red look; finalText is not called before step 5.
void ReadingDisplay::Start()
{
    StepCount = 0;
    Step([this] { return Text; });
    Running = true;
}

void ReadingDisplay::Step(const std::function<QString()>& finalText)
{
    ++StepCount;
    // Only the first step resets the caption, so a caption set with SetCaption later keeps it and
    // gets the remaining dots.
    if (StepCount <= 1) {
        Reading = true;
        Text = ReadingText;
    }
    if (StepCount < 5) {
        Text += QLatin1Char('.');
        return;
    }
    // Reached on the fifth step: Start gives "reading.", three ticks give "reading....", and the
    // next tick shows finalText() and ends the display.
    Reading = false;
    Text = finalText();
    Running = false;
}

std::optional<QString> NormalizedAddress(const QString& text)
{
    // inet_pton takes exactly the dotted quad for IPv4 (no octal, hex or short forms).
    const QByteArray bytes = text.toLatin1();
    // Rejects empty text, text longer than 45 characters (the longest IPv6 text form), and text
    // with characters outside Latin-1, which toLatin1 would alter.
    if (bytes.isEmpty() || bytes.size() > 45 || text != QString::fromLatin1(bytes))
        return std::nullopt;
    unsigned char address[16];
    if (inet_pton(AF_INET, bytes.constData(), address) == 1)
        return text;
    if (inet_pton(AF_INET6, bytes.constData(), address) != 1)
        return std::nullopt;
    // An IPv4 caller of an IPv6 socket: ten zero bytes, two 0xFF bytes and the IPv4 address.
    constexpr unsigned char MappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    const bool mapped = std::equal(std::begin(MappedPrefix), std::end(MappedPrefix), address);
    char shown[INET6_ADDRSTRLEN];
    if (!inet_ntop(mapped ? AF_INET : AF_INET6, mapped ? address + 12 : address, shown, sizeof shown))
        return std::nullopt;
    return QString::fromLatin1(shown);
}

QString ChooseLocalAddress(const QStringList& hostAddresses, const QString& defaultRouteAddress)
{
    for (auto address = hostAddresses.crbegin(); address != hostAddresses.crend(); ++address) {
        if (!address->startsWith(QStringLiteral("127.")))
            return *address;
    }
    return defaultRouteAddress;
}

std::optional<QString> PublicAddressFromReply(const QString& reply)
{
    // A missing RES gives NodeValError, which is not "0", so that reply fails too; the IP text is
    // not trimmed, so a padded value is rejected.
    if (GetNodeVal(QStringLiteral("RES"), reply) != QStringLiteral("0"))
        return std::nullopt;
    return NormalizedAddress(GetNodeVal(QStringLiteral("IP"), reply));
}

QString GeoLookupUrl(const QString& serviceUrl, const QString& geoKey, const QString& address)
{
    QUrl url = VendorPageUrl(serviceUrl, QStringLiteral("geoip/tbgeo.php"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("v"), ProgramVersion);
    query.addQueryItem(QStringLiteral("k"), geoKey);
    query.addQueryItem(QStringLiteral("ip"), address);
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}
