// SPDX-License-Identifier: GPL-3.0-or-later
#include "GraphRegion.h"

#include "ImageView.h"
#include "MainParts.h"
#include "MeterModel.h"
#include "SkinWidgets.h"

#include <QLabel>
#include <QPushButton>

using namespace MainParts;

// The two views take the addresses of the model's history images, so they show whatever the model
// last drew there. ShowGraph only asks them to repaint.
GraphRegion::GraphRegion(MeterModel& model, QWidget* parent)
    : QWidget(parent), Model(model), imgRxGraph(new ImageView(&model.RxHistoryImage(), this)),
      imgTxGraph(new ImageView(&model.TxHistoryImage(), this)),
      lblMax(SkinLabel(this, QStringLiteral("lblMax"), QRect(17, 30, 118, 18), 13, true, Qt::white)),
      lblAverage(SkinLabel(this, QStringLiteral("lblAverage"), QRect(17, 74, 118, 18), 13, true, Qt::white))
{
    // The region sits at y 288, right under the windows bar that ends there (263 + 25).
    PlaceFilled(this, QRect(0, 288, 392, 112), DetailPanelColor);

    imgRxGraph->setObjectName(QStringLiteral("imgRxGraph"));
    // Each view is sized from its image, so the graph is shown unscaled; the upload graph starts
    // 44 pixels lower.
    imgRxGraph->setGeometry(QRect(QPoint(142, 13), model.RxHistoryImage().size()));
    imgTxGraph->setObjectName(QStringLiteral("imgTxGraph"));
    imgTxGraph->setGeometry(QRect(QPoint(142, 57), model.TxHistoryImage().size()));
    // The read-out is computed each time it is asked for, from the model captured by reference, so
    // it follows the current graph.
    imgRxGraph->DescribeFigure(QStringLiteral("Download, last minute"),
                               [&model] { return model.Graph().ReadOut(Direction::Download); });
    imgTxGraph->DescribeFigure(QStringLiteral("Upload, last minute"),
                               [&model] { return model.Graph().ReadOut(Direction::Upload); });
    lblMax->setAccessibleName(QStringLiteral("Max"));
    lblAverage->setAccessibleName(QStringLiteral("Average"));
    // A 1-pixel line at y 56 separates the download graph from the upload graph just below it.
    ColoredPanel(this, QRect(140, 56, 236, 1), BasePanelColor);

    const QString switchHint = QStringLiteral("Switch between upload/download views");
    Caption(this, QStringLiteral("lblMaxCaption"), QRect(17, 14, 100, 14), QStringLiteral("Max"));
    QPushButton* btnMaxSwitch =
        Button(this, QStringLiteral("btnMaxSwitch"), QStringLiteral("\u21C5"), QRect(112, 13, 17, 17));
    btnMaxSwitch->setToolTip(switchHint);
    btnMaxSwitch->setAccessibleName(QStringLiteral("Max: switch between upload and download"));
    // The switch changes only the graph's view; the label text and colour follow at the next
    // ShowGraph.
    connect(btnMaxSwitch, &QPushButton::clicked, this, [this] { Model.Graph().SwitchMaxView(); });
    Caption(this, QStringLiteral("lblAverageCaption"), QRect(17, 58, 100, 14), QStringLiteral("Average"));
    QPushButton* btnAverageSwitch =
        Button(this, QStringLiteral("btnAverageSwitch"), QStringLiteral("\u21C5"), QRect(112, 57, 17, 17));
    btnAverageSwitch->setToolTip(switchHint);
    btnAverageSwitch->setAccessibleName(QStringLiteral("Average: switch between upload and download"));
    connect(btnAverageSwitch, &QPushButton::clicked, this, [this] { Model.Graph().SwitchAverageView(); });
}

void GraphRegion::ShowGraph()
{
    const TrafficGraph& graph = Model.Graph();
    // The text and its colour come from the graph's current Max and Average views, which the
    // switch buttons choose.
    SetText(lblMax, graph.MaxText(), graph.MaxColor());
    SetText(lblAverage, graph.AverageText(), graph.AverageColor());
    // The images were already redrawn in the model; these calls only repaint the views.
    imgRxGraph->Refresh();
    imgTxGraph->Refresh();
}
