// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DisplayPanel.h"

class GradientLabel;
class MeterModel;
class QLabel;
class QPushButton;

// The transfer counter: its total in the direction's gradient, its start time and its two
// buttons.
class CounterPanel : public DisplayPanel {
    Q_OBJECT
public:
    CounterPanel(MeterModel& model, QWidget* parent);

    // The whole panel, as the counter stands now.
    void ShowCounter();
    // Only the total, which the tick changes.
    void ShowTotal();

private:
    MeterModel& Model;
    GradientLabel* lblCounterTotal;
    QLabel* lblCounterStartTime;
    QPushButton* btnCounterState;
    QPushButton* btnCounterUpDown;
};
