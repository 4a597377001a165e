// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// How wide the system keeps an interface's byte counters. 32-bit ones wrap at 2^32, which a fast link
// passes within seconds; 64-bit ones never wrap in practice.
enum class CounterWidth : uint8_t { Bits32, Bits64 };

// One interface of a reading of the operating system's interface table.
struct InterfaceRow {
    uint32_t Index = 0;     // stable while the interface exists
    uint64_t InOctets = 0;  // bytes received, within the counter's width
    uint64_t OutOctets = 0; // bytes sent, within the counter's width
    QString Description;    // as the system gives it; the sampler trims it
    // Last, so that a row reads {index, in, out, description}; 64 bits, as Linux always gives them.
    CounterWidth Width = CounterWidth::Bits64;
    // Whether "All Connections (Adapters)" counts the interface: it lies on the machine's boundary,
    // where each byte enters or leaves once, and re-carries no bytes counted on another one.
    bool Counted = true;
};

// What the system tells of an interface's kind, and why "All Connections (Adapters)" counts it or
// leaves it out.
struct InterfaceClass {
    QString Kind; // "ethernet", "wifi", "ppp", "bridge", "veth", "tun", ...; empty when unknown
    bool Counted = true;
    QString Reason;
};

// Result codes of a reading: 0 is success; anything else is a failure.
namespace TableResult {
constexpr int Success = 0;
constexpr int NotSupported = 50;
constexpr int InsufficientBuffer = 122;
} // namespace TableResult

// The platform's interface table. One implementation file per operating system, chosen in
// CMake (IPHelperLinux.cpp), and a scripted fake in the tests.
class InterfaceTable {
public:
    virtual ~InterfaceTable() = default;
    // Fills rows (cleared first) with one reading in table order; returns a result code.
    virtual int ReadInterfaceTable(std::vector<InterfaceRow>& rows) = 0;
    // The class of an interface of the last reading, by its index: what its row's Counted says,
    // with its kind and the reason. A table that knows no kinds counts every interface.
    virtual InterfaceClass ClassOf(uint32_t /*index*/) const { return {}; }
};

// The table of the machine the program runs on.
std::unique_ptr<InterfaceTable> CreateSystemInterfaceTable();
