// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DisplayPanel.h"

class MeterModel;
class FigureLabel;
class QTime;

// The session's duration with its Reset, and the clock with its Set Clock.
class TimePanel : public DisplayPanel {
    Q_OBJECT
public:
    TimePanel(MeterModel& model, QWidget* parent);

    void ShowDuration(double days);
    // The session has ended.
    void ShowStopped();
    void ShowTime(const QTime& time);

signals:
    void SetClockClicked();

private:
    FigureLabel* lblDuration;
    FigureLabel* lblTime;
};
