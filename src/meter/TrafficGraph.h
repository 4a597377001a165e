// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ColorSchemes.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <vector>

class TMonControl;
struct SettingsRecord;

// The live traffic graph of each second: the averages, the scales over the visible samples, the
// Max and Average labels, the bars of both history images, and the upper limits, the highest
// scales of the run, which the upper-limit bars take as 100 %.
class TrafficGraph {
public:
    // The graph's background colour, written into ColorBack at every redraw.
    static constexpr int BackgroundColorRef = 1973790; // #1E1E1E
    // A column is a 3-pixel bar and a 1-pixel gap, whatever the bar width setting says.
    static constexpr int ColumnPitch = 4;

    // Brings the figures and labels up to date, raises the upper limits, and draws both history
    // images anew, gridded, with one column per second of history and the newest just beyond the
    // right edge. Positions follow each image's own size; the images are RGB32. An image that
    // would get the same pixels as it has is left untouched, so its cacheKey() tells a view
    // whether to repaint. True when an image was drawn.
    bool Redraw(const TMonControl& monitor, SettingsRecord& settings, QImage& rxImage, QImage& txImage);

    // Redraw in its two halves, for a window that is not shown: the figures, labels, columns and
    // upper limits for history images of a size, and the drawing of the images from them.
    void Update(const TMonControl& monitor, SettingsRecord& settings, const QSize& historySize);
    bool DrawHistory(QImage& rxImage, QImage& txImage);

    // The small window's two images from the percentages and colours of the last Redraw: black,
    // with the grid of SmallGraphGrid, and the same columns 4 pixels apart from their own right
    // edge, each bar as high as its percentage of their own height. Columns that would fall at
    // x <= 0 are left out, so a narrow image loses the oldest ones. Left untouched, like the
    // history images, when they would get the same pixels; true when an image was drawn.
    bool RedrawSmall(QImage& rxImage, QImage& txImage);

    // How many samples the automatic scale covers for a width: one per bar, plus the hidden
    // newest one. A bar width and spacing that add up to zero or less (absent keys) count as 3 and
    // 1; a pitch wider than the graph leaves only the newest sample.
    static int ScaleWindow(int width, int barWidth, int spacing);

    // The two buttons beside the labels; the labels follow at the next redraw.
    void SwitchMaxView() { MaxShowsDownload = !MaxShowsDownload; }
    void SwitchAverageView() { AverageShowsDownload = !AverageShowsDownload; }

    QString MaxText() const { return MaxLabel.Text; }
    QColor MaxColor() const { return MaxLabel.Color; }
    QString AverageText() const { return AverageLabel.Text; }
    QColor AverageColor() const { return AverageLabel.Color; }
    // What a screen reader reads of a direction's history view: "maximum 1.4 MB/sec, average
    // 210 KB/sec".
    QString ReadOut(Direction direction) const;

    qint64 AverageRx = 0;
    qint64 AverageTx = 0;
    qint64 ScaleRx = 0;
    qint64 ScaleTx = 0;
    qint64 UpperLimitRx = 0;
    qint64 UpperLimitTx = 0;
    bool MaxShowsDownload = true;
    bool AverageShowsDownload = true;

private:
    class Selection;
    struct Label {
        QString Text;
        QColor Color;
    };

    // What one history image shows: the top row of each column's bar, newest first, and the
    // bars' colour, with the cacheKey() the image had once it was drawn.
    struct Columns {
        std::vector<int> Tops;
        QRgb Color = 0;
        qint64 DrawnKey = 0;
    };

    void ComputeFigures(const Selection& counting, const SettingsRecord& settings, int width);
    void UpdateLabels(const SettingsRecord& settings);
    void ComputeColumns(const Selection& counting, const SettingsRecord& settings, const QSize& size);
    // The columns over a copy of the empty graph, which is made again when the size changes.
    static bool DrawColumns(QImage& image, const Columns& wanted, Columns& shown, QImage& empty,
                            const QColor& background, void (*drawGrid)(QImage&));
    void RaiseUpperLimits();

    Label MaxLabel;
    Label AverageLabel;
    // Each column's bar height in percent of the scale, newest first.
    std::vector<qint64> PercentRx;
    std::vector<qint64> PercentTx;
    Columns WantedRx;
    Columns WantedTx;
    Columns ShownRx;
    Columns ShownTx;
    // Kept between ticks so that their storage is reused.
    Columns WantedSmallRx;
    Columns WantedSmallTx;
    Columns ShownSmallRx;
    Columns ShownSmallTx;
    // The background and grid of an image of the size last drawn, copied under the columns.
    QImage EmptyGraph;
    QImage EmptySmallGraph;
};

// An upper-limit bar's image, drawn again only when its lit segments or their colour change,
// so its cacheKey() tells a view whether to repaint.
class UpperLimitBar {
public:
    UpperLimitBar(Direction direction, const QSize& size, const QColor& fill);

    // The bar for a percentage in the colour of the direction's scheme index; true when drawn.
    bool Show(qint64 percent, int schemeIndex);
    const QImage& Image() const { return Picture; }
    // The percentage last shown, 0 to 100.
    qint64 Percent() const { return std::clamp<qint64>(ShownPercent, 0, 100); }

private:
    Direction Way;
    qint64 ShownPercent = 0;
    QImage Picture;
    qint64 LitSegments = -2;
    int SchemeIndex = -1;
    qint64 DrawnKey = 0;
};

// The grid of a history image: #2B2B2B lines at a 5-pixel pitch from the bottom-right corner.
void DrawGraphGrid(QImage& image);

// The grid of a small window's graph image: #2B2B2B lines from the bottom-right corner at a
// pitch of an eighth of the height, at least 1.
void DrawSmallGraphGrid(QImage& image);
int SmallGraphGridStep(int height);

// An upper-limit bar: 21 segments at a 6-pixel pitch, the first lit at 0 %, one more per 5 %,
// all 21 from 100 % on, in the colour of the direction's scheme index.
void DrawUpperLimitBar(QImage& image, qint64 percent, Direction direction, int schemeIndex);
