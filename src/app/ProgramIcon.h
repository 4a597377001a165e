// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

// The program's icon from the sizes in ProgramIcon.qrc, which the executable carries: PNGs
// rather than the SVG, so the program needs no SVG renderer.
QIcon ProgramIcon();
