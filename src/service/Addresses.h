// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// One address label's "reading" display: "reading" and a dot at each step, four steps in all,
// then the final text in the resting look. The tick steps it while it is active.
class ReadingDisplay {
public:
    static inline const QString ReadingText = QStringLiteral("reading");

    // Back to "reading" with one dot, from any state.
    void Start();
    // One step; finalText gives the caption of the last one.
    void Step(const std::function<QString()>& finalText);
    // A caption set from outside, such as a reply that came mid-display; the remaining steps
    // append their dots to it.
    void SetCaption(const QString& text) { Text = text; }

    const QString& Caption() const { return Text; }
    // The red reading look, else the white resting one.
    bool ReadingLook() const { return Reading; }
    bool Active() const { return Running; }

private:
    int StepCount = 0;
    bool Running = false;
    bool Reading = true;
    QString Text = ReadingText;
};

// An address text in the one form it is shown and stored in: an IPv4 address in dotted-decimal
// form as it is; an IPv4-mapped IPv6 address (::ffff:a.b.c.d, also in hexadecimal) as the IPv4
// address a.b.c.d; any other IPv6 address in its shortest form (lower case, the longest run of
// zero groups as "::"). None when the text is no address.
std::optional<QString> NormalizedAddress(const QString& text);

// The local address among the IPv4 addresses the host's own name resolves to, in the
// resolver's order: the last one that is not a loopback address (127.0.0.0/8, which Debian
// gives the host name). Without such an address, the one of the interface that carries the
// default route; empty when there is none either.
QString ChooseLocalAddress(const QStringList& hostAddresses, const QString& defaultRouteAddress);

// The address a reply to command 12001 carries, normalized: only with RES "0" and an IP element
// holding an address text; none otherwise.
std::optional<QString> PublicAddressFromReply(const QString& reply);

// The geo lookup page of an address: the service's "/geoip/tbgeo.php" with v, k and ip.
QString GeoLookupUrl(const QString& serviceUrl, const QString& geoKey, const QString& address);
