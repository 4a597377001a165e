// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DisplayPanel.h"

class MeterModel;
class QLabel;
class QPushButton;

// The download allowance: its amount with "+" and "-", the period, the switch, the used
// amount, and the warning shown when the allowance is reached.
class QuotaPanel : public DisplayPanel {
    Q_OBJECT
public:
    QuotaPanel(MeterModel& model, QWidget* parent);

    // The quota's state as the model holds it.
    void ShowQuota();
    // The allowance was reached: the warning takes the gauge's place.
    void ShowReached();

private:
    void btnQuotaReachedOKClick();

    MeterModel& Model;
    QLabel* lblQuota;
    QLabel* lblQuotaUsed;
    QPushButton* btnQuotaPeriod;
    QPushButton* btnQuotaOn;
    QLabel* imgQuota;
    QWidget* pnlQuotaReached;
    QLabel* lblQuotaReachedValue;
};
