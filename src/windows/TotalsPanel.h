// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DisplayPanel.h"

class MeterModel;
class QLabel;

// The session's totals, each with its Reset and its Color.
class TotalsPanel : public DisplayPanel {
    Q_OBJECT
public:
    TotalsPanel(MeterModel& model, QWidget* parent);

    void ShowTotals();
    void SetRxColor(const QColor& color);
    void SetTxColor(const QColor& color);

signals:
    void RxColorClicked();
    void TxColorClicked();

private:
    MeterModel& Model;
    QLabel* lblTotalRx;
    QLabel* lblTotalTx;
};
