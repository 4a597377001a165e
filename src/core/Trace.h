// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The service channel's diagnostic sink. It accepts every line and keeps nothing: there is
// no trace file, window or switch.
void TraceLine(const QString& line);
