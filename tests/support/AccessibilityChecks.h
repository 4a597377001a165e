// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QWidget;

// What would keep a screen reader from a window: every visible control a user can act on or read
// needs a role and a name, and what it reads as static text needs the text interface, the only
// way Qt's AT-SPI bridge carries a text to a reader. One line per fault, naming the control.
QStringList AccessibilityFaults(QWidget& window);

// The controls Tab reaches from the window's focus, in order, once round: their object names.
QStringList TabOrder(QWidget& window);
