// SPDX-License-Identifier: GPL-3.0-or-later
#include "RatesRegion.h"

#include "ImageView.h"
#include "MainParts.h"
#include "MeterModel.h"
#include "RateStatistics.h"
#include "SkinWidgets.h"

#include <QLabel>
#include <QPushButton>

using namespace MainParts;

namespace {

// Both limit bars have the same size and sit under their rate labels, at x 17 and x 202.
constexpr QSize LimitViewSize(125, 14);

} // namespace

// The two ImageViews show images that the model owns, through pointers, so the model must outlive
// the region.
RatesRegion::RatesRegion(MeterModel& model, QWidget* parent)
    : QWidget(parent), Model(model),
      lblUpload(SkinLabel(this, QStringLiteral("lblUpload"), QRect(17, 28, 170, 22), 17, true, Qt::white)),
      lblDownload(SkinLabel(this, QStringLiteral("lblDownload"), QRect(202, 28, 170, 22), 17, true, Qt::white)),
      pbOnScreenHTx(new ImageView(&model.TxLimitImage(), this)),
      pbOnScreenHRx(new ImageView(&model.RxLimitImage(), this))
{
    // A filled area in DetailPanelColor is placed at the rectangle (0, 152, 392, 112) within the
    // region.
    PlaceFilled(this, QRect(0, 152, 392, 112), DetailPanelColor);

    Caption(this, QStringLiteral("lblUploadCaption"), QRect(17, 12, 125, 14), QStringLiteral("Upload"));
    Caption(this, QStringLiteral("lblDownloadCaption"), QRect(202, 12, 125, 14), QStringLiteral("Download"));
    lblUpload->setAccessibleName(QStringLiteral("Upload rate"));
    lblDownload->setAccessibleName(QStringLiteral("Download rate"));
    // Each bar gets an accessible name and a function that reads the model's current percent for
    // its direction when it is called, not once here. The function keeps a reference to the model.
    const auto describeBar = [&model](ImageView* bar, const QString& name, Direction direction) {
        bar->DescribeFigure(name, [&model, direction] {
            return QStringLiteral("%1 %").arg(model.LimitBar(direction).Percent());
        });
    };
    describeBar(pbOnScreenHTx, QStringLiteral("Upload, share of the highest rate"), Direction::Upload);
    describeBar(pbOnScreenHRx, QStringLiteral("Download, share of the highest rate"), Direction::Download);
    pbOnScreenHTx->setObjectName(QStringLiteral("pbOnScreenHTx"));
    pbOnScreenHTx->setGeometry(QRect(QPoint(17, 54), LimitViewSize));
    pbOnScreenHRx->setObjectName(QStringLiteral("pbOnScreenHRx"));
    pbOnScreenHRx->setGeometry(QRect(QPoint(202, 54), LimitViewSize));

    QPushButton* btnTxColor = Button(this, QStringLiteral("btnTxColor"), QStringLiteral("C"), QRect(149, 52, 17, 17));
    btnTxColor->setToolTip(QStringLiteral("Change Upload Color"));
    btnTxColor->setAccessibleName(QStringLiteral("Upload colour"));
    // The colour buttons only emit signals. The chosen colour comes back through SetRxColor and
    // SetTxColor.
    connect(btnTxColor, &QPushButton::clicked, this, &RatesRegion::TxColorClicked);
    QPushButton* btnRxColor = Button(this, QStringLiteral("btnRxColor"), QStringLiteral("C"), QRect(334, 52, 17, 17));
    btnRxColor->setToolTip(QStringLiteral("Change Download Color"));
    btnRxColor->setAccessibleName(QStringLiteral("Download colour"));
    connect(btnRxColor, &QPushButton::clicked, this, &RatesRegion::RxColorClicked);

    // The ticker draws the model's StatusTicker image. Connecting Changed to update repaints it
    // whenever the ticker changes, not only on the one-second tick.
    auto* imgTicker = new ImageView(&model.StatusTicker().Image(), this);
    imgTicker->setObjectName(QStringLiteral("imgTicker"));
    imgTicker->setGeometry(17, 77, 345, 18);
    imgTicker->DescribeFigure(QStringLiteral("Status"), [&model] { return model.StatusTicker().Message(); });
    connect(&model.StatusTicker(), &Ticker::Changed, imgTicker, qOverload<>(&QWidget::update));
}

// Both labels come from one CurrentRates result, so upload and download show the same moment, and
// both are formatted in the units setting. The bars are repainted after the labels.
void RatesRegion::ShowRates()
{
    const TickDeltas rates = Model.CurrentRates();
    lblDownload->setText(RateLabelText(rates.Rx, Model.Settings().Units));
    lblUpload->setText(RateLabelText(rates.Tx, Model.Settings().Units));
    RepaintBars();
}

// Refresh is called on each ImageView, download first, then upload.
void RatesRegion::RepaintBars()
{
    pbOnScreenHRx->Refresh();
    pbOnScreenHTx->Refresh();
}

// Only the rate label takes the colour here.
void RatesRegion::SetRxColor(const QColor& color)
{
    SetTextColor(lblDownload, color);
}

void RatesRegion::SetTxColor(const QColor& color)
{
    SetTextColor(lblUpload, color);
}
