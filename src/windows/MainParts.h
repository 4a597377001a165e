// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FlatButton.h"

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

// The look of every button of the main window: light text on a dark rounded face; a toggle that
// is on looks pressed in, darker and lit from below.
const FlatButton::Look& ButtonLook();

// A skinned button that the keyboard reaches with Tab and a click leaves without the focus, so
// that its focus mark shows only to a keyboard user.
QPushButton* Button(QWidget* parent, const QString& objectName, const QString& text, const QRect& geometry);


// A small grey caption.
QLabel* Caption(QWidget* parent, const QString& objectName, const QRect& geometry, const QString& text,
                int pixelSize = 10);

// Sets a label's text and colour.
void SetText(QLabel* label, const QString& text, const QColor& color);

} // namespace MainParts
