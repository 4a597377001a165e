// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <cstdint>

// A network namespace of the test's own for the calling thread, which goes back to the one it was
// in when this ends. Processes started from the thread meanwhile are born in it.
class PrivateNetwork {
public:
    PrivateNetwork();
    PrivateNetwork(const PrivateNetwork&) = delete;
    PrivateNetwork& operator=(const PrivateNetwork&) = delete;
    ~PrivateNetwork();

    bool Entered() const { return Inside; }

private:
    int Original;
    bool Inside = false;
};

// Links and routes made in the calling thread's network namespace through the kernel's own
// interfaces, on machines without iproute2. Each returns 0 or the errno value the kernel answered;
// EOPNOTSUPP where the kernel has no such kind of link.
namespace KernelLinks {

// A link of a kind that needs nothing more: "bridge", "dummy", "bond", "wireguard", "ifb".
int Add(const QByteArray& name, const QByteArray& kind);
// A pair of virtual Ethernet links.
int AddVeth(const QByteArray& name, const QByteArray& peer);
// A link on top of another: "macvlan", "macvtap", "ipvlan".
int AddStacked(const QByteArray& name, const QByteArray& kind, const QByteArray& lower);
int AddVlan(const QByteArray& name, const QByteArray& lower, uint16_t id);
int AddVxlan(const QByteArray& name, uint32_t id);
// A persistent tun (or tap) link, as a VPN's daemon makes one.
int AddTun(const QByteArray& name, bool tap);
// Makes the link a port of the master (a bridge or a bond).
int SetMaster(const QByteArray& name, const QByteArray& master);
int SetUp(const QByteArray& name);
// The IPv4 default route of the main table through the link, without a gateway.
int AddDefaultRoute(const QByteArray& name);
int DeleteDefaultRoute(const QByteArray& name);

// The link's index; 0 when there is none of that name.
uint32_t IndexOf(const QByteArray& name);

} // namespace KernelLinks
