// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMessageBox>

// The dark look of the program's message boxes, and of any dialog the platform would otherwise
// draw light on a dark program.
void ApplyDialogSkin(QWidget& dialog);

// A message box in the skin with the program's name as its title; the button pressed.
QMessageBox::StandardButton SkinnedMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                              QMessageBox::StandardButtons buttons = QMessageBox::Ok);
