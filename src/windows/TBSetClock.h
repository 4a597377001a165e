// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClockSync.h"
#include "ClockWindow.h"

#include <QTimer>

class Environment;
class GradientLabel;
class QLabel;
class QPushButton;

// "Set Clock": the computer's time and, once asked, the time server's, both ticking; the
// button reads the server and sets the system clock from it. Modal and borderless, moved by
// its title picture; made for each showing.
class TfmTBSetClock : public ClockWindow {
    Q_OBJECT
public:
    static constexpr int DialogWidth = 420;
    static constexpr int DialogHeight = 372;

    TfmTBSetClock(Environment& environment, ClockSync::Server server, QWidget* parent = nullptr);

    void Timer1Timer() override;
    void btnUpdateSystemClockClick() override;
    const ClockSync& Sync() const { return Steps; }

private:
    void CreateControls();
    void ShowState();
    void ShowOutcome(const QString& text, bool failed);

    Environment& Env;
    ClockSync Steps;
    QTimer Timer1;

    GradientLabel* lblSystemTime = nullptr;
    GradientLabel* lblInternetTime = nullptr;
    QPushButton* btnUpdateSystemClock = nullptr;
    QLabel* lblSynchSuccess = nullptr;
    QWidget* pnlWait = nullptr;
};
