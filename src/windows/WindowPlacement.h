// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

struct SettingsRecord;

// Where the main window opens: its stored position, brought onto the primary screen when no
// screen shows it any more; none while the settings hold no position (a 0 among them).
std::optional<QPoint> RestoredPosition(const SettingsRecord& settings, const QSize& size);

// The small window's size limits: no lower limit on the width.
constexpr QSize SmallWindowLargest(240, 132);
constexpr int SmallWindowLeastHeight = 50;

// Where the small window opens, and at what size. An edge still at 0 counts as never placed: it is
// set, in the settings too, 20 pixels right of or below the main window's top-left corner. The
// stored size is kept within the limits, a width below 1 taken as the largest, and a position
// that no screen shows any more is brought onto the primary screen.
QRect SmallWindowBounds(SettingsRecord& settings, const QPoint& mainTopLeft);

// The window's opacity for a transparency in percent, kept within 0 to 100.
double WindowOpacity(int transparancy);
