// SPDX-License-Identifier: GPL-3.0-or-later
#include "Trace.h"

void TraceLine(const QString&) {}
