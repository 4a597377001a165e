// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QImage>
#include <QSize>

// The windows' own artwork, drawn once on first use.
namespace SkinArt {

// The tray icon's 16 x 16 pictures: 0 = traffic, 1 = idle.
const QImage& TrayImage(int index);
const QIcon& TrayIcon(int index);

// The top panel's skin picture: the dark plate with the program's title and its underline.
QImage SkinPicture(const QSize& size);

// A dialog's title bar: the dark plate, the tray picture and the title with its underline.
QImage TitleBarPicture(const QSize& size, const QString& title);

// A title picture whose caption is a label of its own (the small window's, the settings
// window's): the dark plate alone.
QImage TitlePlatePicture(const QSize& size);

// The 221 x 78 background of the display panels.
const QImage& PanelBackground();

// The 230 x 78 empty panel the display area dissolves into when it changes panels.
const QImage& BlankBackground();

// The 24 x 24 gauge picture of the quota panel.
const QImage& QuotaPicture();

// The small picture in the bottom bar that opens the product's web site.
const QImage& WebLinkPicture();

// The 85 x 85 logo of the about window: a meter's dial around the download and upload arrows.
const QImage& LogoPicture();

} // namespace SkinArt
