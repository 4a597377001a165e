// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "IPHelper.h"

#include <QString>

#include <cstdint>
#include <vector>

// What the system tells of one interface, as far as "All Connections (Adapters)" needs it.
struct LinkFacts {
    uint32_t Index = 0;
    QString Name;
    QString KernelKind;        // the driver's kind: "bridge", "veth", "tun", "wireguard", ...; empty for most hardware
    bool DeviceBacked = false; // a bus device is behind it: Ethernet, Wi-Fi, USB, virtio, a modem
    QString DeviceType;        // what the system calls the device, where it says: "wlan", "wwan"
    bool Ethernet = false;     // its frames are Ethernet frames
    bool Ppp = false;          // a point-to-point protocol link
    bool PppoeSession = false; // a PPP link carried over an Ethernet device
    uint32_t Master = 0;       // the bridge, bond or team it is a port of; 0 for none
    bool DefaultRoute = false; // holds a default route of the main routing table
};

// Whether ClassifyLinks needs to know which links hold a default route: only when no link is backed
// by a device or is a PPP link, so that the routes are asked for only then.
bool NeedsDefaultRoutes(const std::vector<LinkFacts>& links);

// Whether an interface of the kernel kind re-carries bytes that another interface counts (a bridge,
// a tunnel, a vlan, a bond, ...), so that it is left out even with a device behind it.
bool RecarryingKind(const QString& kind);

// The class of each link, in the order given. "All Connections (Adapters)" counts the machine's
// boundary, where each byte enters or leaves once: links backed by a device and PPP links. Where
// there are none (a container, a network namespace), it counts the links that hold a default route,
// and where none does, every link. Tunnels are left out in either case. Every link's class has a
// kind and a reason.
std::vector<InterfaceClass> ClassifyLinks(const std::vector<LinkFacts>& links);
