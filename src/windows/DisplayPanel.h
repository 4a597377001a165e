// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

// One panel of the main window's display area: the striped background and its title, hidden
// until the display area shows it.
class DisplayPanel : public QWidget {
    Q_OBJECT
public:
    DisplayPanel(QWidget* parent, const QString& objectName, const QString& title);
};
