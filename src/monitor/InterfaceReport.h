// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "IPHelper.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The list of interfaces of the command line (tallybird --interfaces): each interface of one
// reading, its kind, whether "All Connections (Adapters)" counts it and why, and its two byte
// counters. A kind the system does not tell is "unknown".
namespace InterfaceReport {

// An aligned table for a terminal: a header line, then one line per row. Lines end with "\n".
QString ReportText(const std::vector<InterfaceRow>& rows, const InterfaceTable& table);

// One JSON array with an object per row:
//   [{"name": "eth0", "kind": "ethernet", "counted": true, "reason": "backed by a device",
//     "rx_bytes": 123, "tx_bytes": 45}, ...]
QByteArray ReportJson(const std::vector<InterfaceRow>& rows, const InterfaceTable& table);

} // namespace InterfaceReport
