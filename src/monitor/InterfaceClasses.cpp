// SPDX-License-Identifier: GPL-3.0-or-later
#include "InterfaceClasses.h"

#include <QHash>

#include <algorithm>
#include <iterator>

namespace {

// What an interface of a kernel kind does with the bytes it carries.
enum class Role : uint8_t {
    Plain,   // a device's own interface, or a kind not listed here
    Bridge,  // switches frames between its ports
    Cable,   // one end of a virtual cable between network namespaces
    Tunnel,  // wraps its bytes into packets that another interface sends
    Stacked, // sends and receives through one lower interface
    Group,   // a master over ports that carry its bytes
    Local,   // its bytes never leave the machine
    Mirror,  // sees again the bytes redirected from other interfaces
};

struct KindRole {
    const char* Kind;
    Role Does;
};

// clang-format off
constexpr KindRole KindRoles[] = {
    {"bridge", Role::Bridge},   {"openvswitch", Role::Bridge},
    {"veth", Role::Cable},      {"vxcan", Role::Cable},      {"netkit", Role::Cable},
    {"tun", Role::Tunnel},      {"wireguard", Role::Tunnel}, {"vxlan", Role::Tunnel},   {"geneve", Role::Tunnel},
    {"gre", Role::Tunnel},      {"gretap", Role::Tunnel},    {"ip6gre", Role::Tunnel},  {"ip6gretap", Role::Tunnel},
    {"erspan", Role::Tunnel},   {"ip6erspan", Role::Tunnel}, {"ipip", Role::Tunnel},    {"ip6tnl", Role::Tunnel},
    {"sit", Role::Tunnel},      {"vti", Role::Tunnel},       {"vti6", Role::Tunnel},    {"xfrm", Role::Tunnel},
    {"bareudp", Role::Tunnel},  {"gtp", Role::Tunnel},       {"pfcp", Role::Tunnel},    {"amt", Role::Tunnel},
    {"l2tpeth", Role::Tunnel},  {"batadv", Role::Tunnel},
    {"vlan", Role::Stacked},    {"macvlan", Role::Stacked},  {"macvtap", Role::Stacked}, {"ipvlan", Role::Stacked},
    {"ipvtap", Role::Stacked},  {"macsec", Role::Stacked},   {"rmnet", Role::Stacked},
    {"bond", Role::Group},      {"team", Role::Group},       {"vrf", Role::Group},      {"hsr", Role::Group},
    {"dummy", Role::Local},     {"nlmon", Role::Local},      {"vsockmon", Role::Local}, {"vcan", Role::Local},
    {"ifb", Role::Mirror},
};
// clang-format on

Role RoleOf(const QString& kind)
{
    if (kind.isEmpty())
        return Role::Plain;
    const auto found = std::find_if(std::begin(KindRoles), std::end(KindRoles),
                                    [&](const KindRole& each) { return kind == QLatin1String(each.Kind); });
    return found == std::end(KindRoles) ? Role::Plain : found->Does;
}

// Left out even where nothing else is counted: the bytes of a tunnel, a mirror or a dummy are
// either counted again on the interface that carries them or never leave the machine.
bool NeverCounted(Role role)
{
    return role == Role::Tunnel || role == Role::Mirror || role == Role::Local;
}

QString LeftOutReason(Role role)
{
    switch (role) {
    case Role::Bridge:
        return QStringLiteral("a bridge relays bytes counted on its ports");
    case Role::Cable:
        return QStringLiteral("a virtual cable: its bytes are counted on the uplink");
    case Role::Tunnel:
        return QStringLiteral("a tunnel: its bytes are counted again on the uplink");
    case Role::Stacked:
        return QStringLiteral("rides on another interface, which counts its bytes");
    case Role::Group:
        return QStringLiteral("groups other interfaces, which count its bytes");
    case Role::Local:
        return QStringLiteral("its bytes never leave the machine");
    case Role::Mirror:
        return QStringLiteral("mirrors bytes counted on another interface");
    case Role::Plain:
        break;
    }
    return QStringLiteral("no device is behind it");
}

bool OnBoundary(const LinkFacts& link)
{
    return link.Ppp || (link.DeviceBacked && !RecarryingKind(link.KernelKind));
}

QString KindLabel(const LinkFacts& link, Role role)
{
    if (link.Ppp)
        return link.PppoeSession ? QStringLiteral("pppoe") : QStringLiteral("ppp");
    if (!link.DeviceBacked || role != Role::Plain)
        return link.KernelKind;
    if (link.DeviceType == QLatin1String("wlan"))
        return QStringLiteral("wifi");
    if (link.DeviceType == QLatin1String("wwan"))
        return QStringLiteral("wwan");
    if (!link.KernelKind.isEmpty())
        return link.KernelKind; // a device's driver that names its kind: "wwan", "can", ...
    return link.Ethernet ? QStringLiteral("ethernet") : QStringLiteral("device");
}

} // namespace

bool RecarryingKind(const QString& kind)
{
    return RoleOf(kind) != Role::Plain;
}

bool NeedsDefaultRoutes(const std::vector<LinkFacts>& links)
{
    return std::none_of(links.cbegin(), links.cend(), OnBoundary);
}

std::vector<InterfaceClass> ClassifyLinks(const std::vector<LinkFacts>& links)
{
    const bool boundary = !NeedsDefaultRoutes(links);
    QHash<uint32_t, QString> names;
    for (const LinkFacts& link : links)
        names.insert(link.Index, link.Name);
    // Without a boundary: whether a link that may be counted holds a default route, or exists at all,
    // and whether a tunnel holds one.
    bool routed = false;
    bool carriers = false;
    bool tunnelRouted = false;
    for (const LinkFacts& link : links) {
        if (NeverCounted(RoleOf(link.KernelKind))) {
            tunnelRouted = tunnelRouted || link.DefaultRoute;
        } else {
            carriers = true;
            routed = routed || link.DefaultRoute;
        }
    }

    std::vector<InterfaceClass> classes;
    classes.reserve(links.size());
    for (const LinkFacts& link : links) {
        const Role role = RoleOf(link.KernelKind);
        InterfaceClass& each = classes.emplace_back(InterfaceClass{KindLabel(link, role), false, QString()});
        if (boundary) {
            if (link.Ppp && link.PppoeSession) {
                each.Reason = QStringLiteral("a PPPoE session: its Ethernet device counts");
            } else if (link.Ppp) {
                each.Counted = true;
                each.Reason = QStringLiteral("a point-to-point link");
            } else if (OnBoundary(link)) {
                each.Counted = true;
                // A bond's or a bridge's port counts on its own, with the master left out.
                each.Reason = names.contains(link.Master)
                                  ? QStringLiteral("backed by a device, a port of ") + names.value(link.Master)
                                  : QStringLiteral("backed by a device");
            } else {
                each.Reason = LeftOutReason(role);
            }
        } else if (NeverCounted(role) && carriers) {
            each.Reason = LeftOutReason(role);
        } else if (routed) {
            each.Counted = link.DefaultRoute;
            each.Reason = link.DefaultRoute ? QStringLiteral("holds the default route")
                                            : QStringLiteral("another interface holds the default route");
        } else {
            each.Counted = true;
            if (!carriers)
                each.Reason = QStringLiteral("no other interface carries its bytes");
            else if (tunnelRouted)
                each.Reason = QStringLiteral("only a tunnel holds the default route");
            else
                each.Reason = QStringLiteral("no interface is backed by a device or holds the default route");
        }
    }
    return classes;
}
