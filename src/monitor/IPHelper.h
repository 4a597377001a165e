// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// One interface of a reading of the operating system's interface table.
struct InterfaceRow {
    uint32_t Index = 0;     // stable while the interface exists
    uint32_t InOctets = 0;  // bytes received, modulo 2^32
    uint32_t OutOctets = 0; // bytes sent, modulo 2^32
    QString Description;    // as the system gives it; the sampler trims it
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
};

// The table of the machine the program runs on.
std::unique_ptr<InterfaceTable> CreateSystemInterfaceTable();
