// SPDX-License-Identifier: GPL-3.0-or-later
#include "TotalsPanel.h"

#include "Globals.h"
#include "MainParts.h"
#include "MeterModel.h"
#include "SkinWidgets.h"

#include <QLabel>
#include <QPushButton>

using namespace MainParts;

// Each total has a 120-pixel figure at x 8, its Reset at 128 and its Color at 172; the download
// caption comes from the panel itself, and the upload caption is added at 41.
TotalsPanel::TotalsPanel(MeterModel& model, QWidget* parent)
    : DisplayPanel(parent, QStringLiteral("pnlTotals"), QStringLiteral("Total Download")), Model(model),
      lblTotalRx(SkinLabel(this, QStringLiteral("lblTotalRx"), QRect(8, 17, 120, 20), 15, true, Qt::white)),
      lblTotalTx(SkinLabel(this, QStringLiteral("lblTotalTx"), QRect(8, 54, 120, 20), 15, true, Qt::white))
{
    lblTotalRx->setAccessibleName(QStringLiteral("Total download"));
    lblTotalTx->setAccessibleName(QStringLiteral("Total upload"));
    Caption(this, QStringLiteral("lblTotalTxCaption"), QRect(8, 41, 120, 14), QStringLiteral("Total Upload"));
    QPushButton* btnResetTotalRx =
        Button(this, QStringLiteral("btnResetTotalRx"), QStringLiteral("Reset"), QRect(128, 19, 40, 17));
    btnResetTotalRx->setAccessibleName(QStringLiteral("Reset total download"));
    // Reset clears only the download total in the model; the figure changes at the next
    // ShowTotals, which this lambda does not call.
    connect(btnResetTotalRx, &QPushButton::clicked, this, [this] { Model.Rates().ResetTotalRx(); });
    QPushButton* btnTotalRxColor =
        Button(this, QStringLiteral("btnTotalRxColor"), QStringLiteral("Color"), QRect(172, 19, 42, 17));
    btnTotalRxColor->setToolTip(QStringLiteral("Change Download Color"));
    btnTotalRxColor->setAccessibleName(QStringLiteral("Download colour"));
    // The panel picks no colour itself: it emits RxColorClicked, and the chosen colour comes back
    // through SetRxColor.
    connect(btnTotalRxColor, &QPushButton::clicked, this, &TotalsPanel::RxColorClicked);
    QPushButton* btnResetTotalTx =
        Button(this, QStringLiteral("btnResetTotalTx"), QStringLiteral("Reset"), QRect(128, 56, 40, 17));
    btnResetTotalTx->setAccessibleName(QStringLiteral("Reset total upload"));
    // As for download, but for the upload total only.
    connect(btnResetTotalTx, &QPushButton::clicked, this, [this] { Model.Rates().ResetTotalTx(); });
    QPushButton* btnTotalTxColor =
        Button(this, QStringLiteral("btnTotalTxColor"), QStringLiteral("Color"), QRect(172, 56, 42, 17));
    btnTotalTxColor->setToolTip(QStringLiteral("Change Upload Color"));
    btnTotalTxColor->setAccessibleName(QStringLiteral("Upload colour"));
    connect(btnTotalTxColor, &QPushButton::clicked, this, &TotalsPanel::TxColorClicked);
}

void TotalsPanel::ShowTotals()
{
    // Reads the session totals afresh on each call, so a Reset shows only once this is called
    // again.
    lblTotalRx->setText(FormatTotal(Model.Rates().SessionRx));
    lblTotalTx->setText(FormatTotal(Model.Rates().SessionTx));
}

void TotalsPanel::SetRxColor(const QColor& color)
{
    // Only the figure's colour changes; the caption is not touched here.
    SetTextColor(lblTotalRx, color);
}

void TotalsPanel::SetTxColor(const QColor& color)
{
    SetTextColor(lblTotalTx, color);
}
