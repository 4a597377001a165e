// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QPushButton;
class QRect;
class QWidget;

// The main window's palette and the controls its regions are built of.
namespace MainParts {

inline const QColor BasePanelColor(0x3B, 0x3B, 0x3B);
inline const QColor DetailPanelColor(0x1D, 0x1D, 0x1D);
inline const QColor ButtonBarColor(0x33, 0x33, 0x33);
inline const QColor DisplayAreaColor(0x19, 0x19, 0x19);
inline const QColor CaptionColor(0x8A, 0x8A, 0x8A);
inline const QColor BrightText(0xE0, 0xE0, 0xE0);

// The look of every button of the main window.
inline const QString ButtonStyle = QStringLiteral(
    "QPushButton { color: #D0D0D0; background: #2B2B2B; border: 1px solid #3C4148; border-radius: 3px;"
    " font-family: 'DejaVu Sans'; font-size: 10px; }"
    "QPushButton:hover { background: #3A3A3A; color: #FFFFFF; }"
    "QPushButton:pressed { background: #1E1E1E; }"
    // A toggle that is on looks pressed in: darker, lit from below.
    "QPushButton:checked { background: #141414; color: #FFFFFF; border-color: #0A0A0A #4A4F57 #4A4F57 #0A0A0A; }");

// A skinned button that takes no focus: the main window has no keyboard use, and a focus
// frame would spoil the skin.
QPushButton* Button(QWidget* parent, const QString& objectName, const QString& text, const QRect& geometry);

// A coloured bar that gives the buttons made on it with BarButton their look. A style sheet is
// parsed once for each widget that carries one: a bar's buttons share one.
QWidget* ButtonBar(QWidget* parent, const QRect& geometry, const QColor& color);
QPushButton* BarButton(QWidget* bar, const QString& objectName, const QString& text, const QRect& geometry);

// A small grey caption.
QLabel* Caption(QWidget* parent, const QString& objectName, const QRect& geometry, const QString& text,
                int pixelSize = 10);

// Sets a label's text and colour.
void SetText(QLabel* label, const QString& text, const QColor& color);

} // namespace MainParts
