// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class ImageView;
class MeterModel;
class QLabel;

// The graph of the last minute, both directions, with its Max and Average labels and the
// buttons that switch them between the directions.
class GraphRegion : public QWidget {
    Q_OBJECT
public:
    GraphRegion(MeterModel& model, QWidget* parent);

    // The history images were drawn anew; the labels follow the graph's figures.
    void ShowGraph();

private:
    MeterModel& Model;
    ImageView* imgRxGraph;
    ImageView* imgTxGraph;
    QLabel* lblMax;
    QLabel* lblAverage;
};
