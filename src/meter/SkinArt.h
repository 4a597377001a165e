// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ColorSchemes.h"

#include <QImage>
#include <QSize>

// The program's own artwork, drawn once on first use.
namespace SkinArt {

// 5 x 18 segments of the upper-limit bars.
const QImage& LitSegment(SchemeColor color);
const QImage& UnlitSegment();

// The tray icon's 16 x 16 pictures: 0 = traffic, 1 = idle.
const QImage& TrayImage(int index);

// The top panel's skin picture: the dark plate with the program's title and its underline.
QImage SkinPicture(const QSize& size);

// The 221 x 78 background of the display panels.
const QImage& PanelBackground();

} // namespace SkinArt
