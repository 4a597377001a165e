// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ColorSchemes.h"

#include <QColor>
#include <QImage>

// The pieces the graph, the upper-limit bars and the ticker strip are drawn from.
namespace MeterArt {

// A texture of one-pixel lines at a pitch counted from the bottom-right corner: verticals at
// x = width, width - pitch, ... down to row 1, horizontals at y = height, height - pitch, ...
// Each line covers its start point and not its end point, so the lines at x = width and
// y = height fall outside the image and row 0 has no vertical lines.
void DrawLineTexture(QImage& image, int pitch, const QColor& vertical, const QColor& horizontal);

// 5 x 18 segments of the upper-limit bars.
const QImage& LitSegment(SchemeColor color);
const QImage& UnlitSegment();

} // namespace MeterArt
