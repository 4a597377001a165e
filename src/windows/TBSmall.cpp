// SPDX-License-Identifier: GPL-3.0-or-later
#include "TBSmall.h"

#include "Globals.h"
#include "ImageView.h"
#include "MainParts.h"
#include "MeterModel.h"
#include "RateStatistics.h"
#include "SkinArt.h"
#include "SkinWidgets.h"
#include "WindowPlacement.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSizeGrip>

#include <algorithm>

namespace {

// The title picture covers the top 18 of the strip's 20 pixels; the 3-pixel stripe placed at
// TopHeight - 3 = 17 overlaps its last row.
constexpr int TitleImageHeight = 18;
const QColor BorderColor(0x3C, 0x41, 0x48);
const QColor TitleBarColor(0x5E, 0x00, 0x00);
const QColor RxRateColor(0xFF, 0x00, 0x00);
const QColor TxRateColor(0x00, 0xFF, 0x00);

// The base panel: #3B3B3B inside a one-pixel border.
class BasePanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Fills the whole panel with the border colour first, then all but the outer pixel with the
    // panel colour, leaving a one-pixel frame.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), BorderColor);
        painter.fillRect(rect().adjusted(1, 1, -1, -1), MainParts::BasePanelColor);
    }
};

// The frameless window's resizing handle, in the skin's greys instead of the platform's look.
class SkinSizeGrip : public QSizeGrip {
public:
    explicit SkinSizeGrip(QWidget* parent) : QSizeGrip(parent) { setFixedSize(11, 11); }

protected:
    // Six 2-by-2 dots in a triangle toward the bottom-right: row 0 has column 2 only, row 1
    // columns 1 and 2, row 2 all three; the last dot ends at 10, inside the 11-pixel grip.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (int row = 0; row < 3; ++row) {
            for (int column = 2 - row; column < 3; ++column)
                painter.fillRect(QRect(2 + 3 * column, 2 + 3 * row, 2, 2), MainParts::CaptionColor);
        }
    }
};

QLabel* RateLabel(QWidget* parent, const QString& objectName, const QRect& geometry, const QColor& color)
{
    QLabel* label = SkinLabel(parent, objectName, geometry, 11, false, color);
    // Narrow figures: the two rates share 240 pixels.
    QFont font = label->font();
    font.setFamily(QStringLiteral("DejaVu Sans Condensed"));
    label->setFont(font);
    return label;
}

} // namespace

// Members are built in the order the class declares them, so each panel exists before the children
// made on it; geometry waits for LayoutSmallWindow, and the graph views show the model's own small
// images.
TfmTBSmall::TfmTBSmall(MeterModel& model, QWidget* parent)
    : QWidget(parent), Model(model), pnlBase(new BasePanel(this)),
      pnlTop(ColoredPanel(pnlBase, QRect(), MainParts::BasePanelColor)), imgBarTop(new DragPicture(pnlTop)),
      shpTitleBar(ColoredPanel(pnlTop, QRect(), TitleBarColor)),
      lblCaption(SkinLabel(imgBarTop, QStringLiteral("lblCaption"), QRect(5, 2, 160, 14), 11, false, Qt::white)),
      btnClose(MainParts::Button(pnlTop, QStringLiteral("btnClose"), QStringLiteral("\u00D7"), QRect(0, 2, 15, 14))),
      pbOnScreenRx(new ImageView(&model.SmallRxImage(), pnlBase)),
      shpBWSplit(ColoredPanel(pnlBase, QRect(), MainParts::BasePanelColor)),
      pbOnScreenTx(new ImageView(&model.SmallTxImage(), pnlBase)),
      pnlBottom(ColoredPanel(pnlBase, QRect(), MainParts::ButtonBarColor)),
      lblRx(RateLabel(pnlBottom, QStringLiteral("lblRx"), QRect(6, 4, 70, 14), RxRateColor)),
      lblTx(RateLabel(pnlBottom, QStringLiteral("lblTx"), QRect(77, 4, 150, 14), TxRateColor)),
      grpResize(new SkinSizeGrip(pnlBottom))
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("Tallybird Small Window"));
    lblRx->setAccessibleName(QStringLiteral("Download rate"));
    lblTx->setAccessibleName(QStringLiteral("Upload rate"));
    // Only the height has a lower limit, 50; both sides are capped at 240 by 132.
    setMinimumSize(0, SmallWindowLeastHeight);
    setMaximumSize(SmallWindowLargest);

    pnlBase->setObjectName(QStringLiteral("pnlBase"));
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    imgBarTop->setObjectName(QStringLiteral("imgBarTop"));
    // The caption drags the window as the picture under it does, with the same pointer.
    lblCaption->setText(ProgramName);
    lblCaption->setAttribute(Qt::WA_TransparentForMouseEvents);
    shpTitleBar->setAttribute(Qt::WA_TransparentForMouseEvents);
    btnClose->setToolTip(QStringLiteral("Close"));
    btnClose->setAccessibleName(QStringLiteral("Back to the main window"));
    // The close button only emits CloseClicked and does not close the window; a close by the
    // window manager goes through closeEvent and emits Closed instead.
    connect(btnClose, &QPushButton::clicked, this, &TfmTBSmall::CloseClicked);
    pbOnScreenRx->setObjectName(QStringLiteral("pbOnScreenRx"));
    shpBWSplit->setObjectName(QStringLiteral("shpBWSplit"));
    pbOnScreenTx->setObjectName(QStringLiteral("pbOnScreenTx"));
    // The read-outs ask the model's graph each time they are needed; the lambdas hold the model by
    // reference.
    pbOnScreenRx->DescribeFigure(QStringLiteral("Download, last minute"),
                                 [&model] { return model.Graph().ReadOut(Direction::Download); });
    pbOnScreenTx->DescribeFigure(QStringLiteral("Upload, last minute"),
                                 [&model] { return model.Graph().ReadOut(Direction::Upload); });
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    grpResize->setObjectName(QStringLiteral("grpResize"));

    resize(SmallWindowLargest);
}

void TfmTBSmall::LayoutSmallWindow()
{
    pnlBase->setGeometry(rect());
    // Everything lies inside the base panel's border, the rates' strip whole at the bottom.
    const int inner = std::max(width() - 2, 0);
    // At the least height of 50, free is 6 and each graph 3 pixels high.
    const int free = std::max(height() - 2 - (TopHeight + BottomHeight + 1), 0);
    const int graph = free / 2;

    pnlTop->setGeometry(1, 1, inner, TopHeight);
    // The title picture is rebuilt only when its size changes.
    if (imgBarTop->size() != QSize(inner, TitleImageHeight)) {
        imgBarTop->setGeometry(0, 0, inner, TitleImageHeight);
        imgBarTop->SetPicture(SkinArt::TitlePlatePicture(imgBarTop->size()));
    }
    shpTitleBar->setGeometry(0, TopHeight - 3, inner, 3);
    // Keeps the close button 20 pixels in from the title's right end as the width changes.
    btnClose->move(imgBarTop->width() - 20, 2);
    pbOnScreenRx->setGeometry(1, 1 + TopHeight, inner, graph);
    shpBWSplit->setGeometry(1, 1 + TopHeight + graph, inner, 1);
    pbOnScreenTx->setGeometry(1, 2 + TopHeight + graph, inner, graph);
    pnlBottom->setGeometry(1, height() - 1 - BottomHeight, inner, BottomHeight);
    // The grip sits in the bottom-right corner of the rates' strip.
    grpResize->move(inner - grpResize->width(), BottomHeight - grpResize->height());
    // Both graphs share one size, so one call gives the model the size of both views.
    Model.ResizeSmallGraphs(QSize(inner, graph));
}

void TfmTBSmall::ShowGraph()
{
    pbOnScreenRx->Refresh();
    pbOnScreenTx->Refresh();
}

void TfmTBSmall::ShowRates()
{
    const TickDeltas rates = Model.CurrentRates();
    // Both rates use the unit held in the settings at the time of the call.
    lblRx->setText(RateLabelText(rates.Rx, Model.Settings().Units));
    lblTx->setText(RateLabelText(rates.Tx, Model.Settings().Units));
}

void TfmTBSmall::StoreBounds()
{
    SettingsRecord& prefs = Model.Settings();
    const QRect bounds = geometry();
    prefs.iSmallLeft = bounds.left();
    prefs.iSmallTop = bounds.top();
    prefs.iSmallWidth = bounds.width();
    prefs.iSmallHeight = bounds.height();
}

void TfmTBSmall::closeEvent(QCloseEvent* event)
{
    // Stores the bounds, hides the window itself and only then emits Closed, so the receiver finds
    // the settings current.
    StoreBounds();
    event->accept();
    hide();
    emit Closed();
}

void TfmTBSmall::resizeEvent(QResizeEvent*)
{
    // Lays out first, then stores, so every resize made with the grip reaches the settings.
    LayoutSmallWindow();
    StoreBounds();
}

void TfmTBSmall::showEvent(QShowEvent*)
{
    // Laid out before the figures are shown, so the graph images already have the views' size.
    LayoutSmallWindow();
    // Nothing was drawn while hidden: the last tick's figures, at once.
    Model.ShowSmallGraphs(true);
    ShowRates();
    ShowGraph();
}

void TfmTBSmall::hideEvent(QHideEvent*)
{
    // Tells the model the small graphs are off screen; showEvent turns them back on.
    Model.ShowSmallGraphs(false);
}
