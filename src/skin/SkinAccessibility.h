// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

class QPainter;
class QWidget;

// How a screen reader and the keyboard reach the widgets the skin draws itself. Qt's
// accessibility bridge knows its own widgets; for the skin's pictures it asks the factory
// installed here. A figure drawn as a picture (a bar, a graph, the ticker) is read as static text
// through the text interface, which is what the bridge carries to a reader; a clickable picture
// is read as a button.
namespace SkinAccessibility {

// Installs the factory, once a run; the skin's widgets call it when they are made.
void Install();

// The focus mark's colour: the download colour the program starts with.
inline const QColor FocusMarkColor(0xFF, 0x00, 0x00);

// Whether `widget` shows a keyboard focus mark now: it has the focus, and the focus came to its
// window from the keyboard, so that a mouse user never sees the mark.
bool ShowsFocusMark(const QWidget& widget);
// The focus mark: a 1-pixel outline along the widget's edge.
void DrawFocusMark(QPainter& painter, const QWidget& widget, const QColor& color);

// Sets the Tab order of the window's controls to their reading order: row by row from the top,
// left to right within a row. The hidden ones keep their places for when they show.
void SetReadingOrder(QWidget& window);

} // namespace SkinAccessibility
