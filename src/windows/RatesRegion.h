// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class ImageView;
class MeterModel;
class QLabel;

// The two rates with their upper-limit bars and colour buttons, and the status ticker.
class RatesRegion : public QWidget {
    Q_OBJECT
public:
    RatesRegion(MeterModel& model, QWidget* parent);

    void ShowRates();
    // Repaints the bars whose images were drawn anew.
    void RepaintBars();
    void SetRxColor(const QColor& color);
    void SetTxColor(const QColor& color);

signals:
    void RxColorClicked();
    void TxColorClicked();

private:
    MeterModel& Model;
    QLabel* lblUpload;
    QLabel* lblDownload;
    ImageView* pbOnScreenHTx;
    ImageView* pbOnScreenHRx;
};
