// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QSize>

#include <optional>

struct SettingsRecord;

// Where the main window opens: its stored position, brought onto the primary screen when no
// screen shows it any more; none while the settings hold no position (a 0 among them).
std::optional<QPoint> RestoredPosition(const SettingsRecord& settings, const QSize& size);

// The window's opacity for a transparency in percent, kept within 0 to 100.
double WindowOpacity(int transparancy);
