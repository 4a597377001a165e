// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ColorSchemes.h"

#include <QImage>
#include <QtGlobal>

class TMonControl;
struct SettingsRecord;

// The graph's figures of each second: the averages, the scales over the visible samples, and
// the upper limits, the highest scales of the run, which the upper-limit bars take as 100 %.
class TrafficGraph {
public:
    // The graph's background colour, written into ColorBack at every redraw.
    static constexpr int BackgroundColorRef = 1973790; // #1E1E1E

    // Brings averages, scales and upper limits up to date for a graph width in pixels.
    void Update(const TMonControl& monitor, SettingsRecord& settings, int width);

    // How many samples the automatic scale covers for a width: one per bar, plus the hidden
    // newest one. A bar width and spacing of zero or less (absent keys) count as 3 and 1.
    static int ScaleWindow(int width, int barWidth, int spacing);

    qint64 AverageRx = 0;
    qint64 AverageTx = 0;
    qint64 ScaleRx = 0;
    qint64 ScaleTx = 0;
    qint64 UpperLimitRx = 0;
    qint64 UpperLimitTx = 0;
};

// The grid of a history image: #2B2B2B lines at a 5-pixel pitch from the bottom-right corner.
void DrawGraphGrid(QImage& image);

// An upper-limit bar: 21 segments at a 6-pixel pitch, the first lit at 0 %, one more per 5 %,
// all 21 from 100 % on, in the colour of the direction's scheme index.
void DrawUpperLimitBar(QImage& image, qint64 percent, Direction direction, int schemeIndex);
