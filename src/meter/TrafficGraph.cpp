// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrafficGraph.h"

#include "MonitorControl.h"
#include "Settings.h"
#include "SkinArt.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int SegmentCount = 21;
constexpr int SegmentPitch = 6;

} // namespace

int TrafficGraph::ScaleWindow(int width, int barWidth, int spacing)
{
    int pitch = barWidth + spacing;
    if (pitch <= 0)
        pitch = 3 + 1;
    return width / pitch + 1;
}

void TrafficGraph::Update(const TMonControl& monitor, SettingsRecord& settings, int width)
{
    settings.ColorBack = BackgroundColorRef;

    const int window = ScaleWindow(width, settings.iBarWidth, settings.iSpacing);
    qint64 averageRx = 0, averageTx = 0, maxRx = 0, maxTx = 0;
    bool anyCounts = false;
    auto count = [&](const TAdapterMon& record) {
        averageRx += record.AverageRxOver(width);
        averageTx += record.AverageTxOver(width);
        maxRx += record.MaxRxOver(window);
        maxTx += record.MaxTxOver(window);
        anyCounts = true;
    };
    if (settings.MonitorAll == 1) {
        for (int i = 0; i < monitor.Count(); ++i)
            count(monitor.Items(i));
    } else if (const TAdapterMon* record = MonitoredRecord(monitor, settings.MonitorAdapter)) {
        count(*record);
    }

    AverageRx = averageRx;
    AverageTx = averageTx;
    if (!anyCounts) {
        ScaleRx = ScaleTx = 0;
    } else if (settings.AutoScale == 1) {
        ScaleRx = maxRx;
        ScaleTx = maxTx;
    } else {
        ScaleRx = ScaleTx = settings.BandBytesUserSet;
    }
    UpperLimitRx = std::max(UpperLimitRx, ScaleRx);
    UpperLimitTx = std::max(UpperLimitTx, ScaleTx);
}

void DrawGraphGrid(QImage& image)
{
    const int w = image.width();
    const int h = image.height();
    QPainter painter(&image);
    painter.setPen(QColor(0x2B, 0x2B, 0x2B));
    // Each line runs from the bottom or left edge and stops one pixel short of its end point:
    // verticals leave row 0 empty, and the lines at x = w and y = h fall outside the image.
    for (int x = w; x > 0; x -= 5) {
        if (h > 1)
            painter.drawLine(x, h - 1, x, 1);
    }
    for (int k = 0; k < h; k += 5)
        painter.drawLine(0, h - k, w - 1, h - k);
}

void DrawUpperLimitBar(QImage& image, qint64 percent, Direction direction, int schemeIndex)
{
    // Beyond 100 % every segment is lit; the 21 segments are all that is drawn.
    const qint64 lit = percent / 5;
    const QImage& litSegment = SkinArt::LitSegment(SchemeForIndex(direction, schemeIndex).Color);
    const QImage& unlitSegment = SkinArt::UnlitSegment();

    image.fill(Qt::black);
    QPainter painter(&image);
    for (int k = 0; k < SegmentCount; ++k)
        painter.drawImage(SegmentPitch * k, 0, k <= lit ? litSegment : unlitSegment);
}
