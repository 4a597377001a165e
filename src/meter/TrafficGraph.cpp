// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrafficGraph.h"

#include "Globals.h"
#include "MeterArt.h"
#include "MonitorControl.h"
#include "Settings.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int SegmentCount = 21;
constexpr int SegmentPitch = 6;

QString RateText(qint64 bytesPerSecond)
{
    return FormatWholeUnits(bytesPerSecond) + QStringLiteral("/sec");
}

qint64 Percent(qint64 sum, qint64 scale)
{
    return scale > 0 ? sum * 100 / scale : 0;
}

// One bar: 3-pixel strokes on every second row, counted from the row just below the image, up
// to the bar's top row.
void DrawColumn(QPainter& painter, int x, int height, qint64 percent)
{
    // Any bar from 100 % on is cut at the top edge and any below 0 % is empty, so clamping keeps
    // the drawing and bounds the loop.
    const int clamped = static_cast<int>(std::clamp<qint64>(percent, 0, 100));
    const int top = std::max(height - height * clamped / 100 - 1, 0);
    for (int y = height - 2; y >= top; y -= 2)
        painter.drawLine(x, y, x + 2, y);
}

} // namespace

// The records that count: every one with MonitorAll = 1, else the monitored one, if any.
class TrafficGraph::Selection {
public:
    Selection(const TMonControl& monitor, const SettingsRecord& settings)
        : Monitor(monitor), All(settings.MonitorAll == 1),
          Single(All ? nullptr : MonitoredRecord(monitor, settings.MonitorAdapter))
    {
    }

    bool Any() const { return All ? Monitor.Count() > 0 : Single != nullptr; }

    template <typename Visit> void ForEach(Visit visit) const
    {
        if (All) {
            for (int i = 0; i < Monitor.Count(); ++i)
                visit(Monitor.Items(i));
        } else if (Single) {
            visit(*Single);
        }
    }

private:
    const TMonControl& Monitor;
    bool All;
    const TAdapterMon* Single;
};

int TrafficGraph::ScaleWindow(int width, int barWidth, int spacing)
{
    // Summed in 64 bits, as the file may hold any two numbers; the window then lies between 1 and
    // width + 1.
    qint64 pitch = qint64(barWidth) + spacing;
    if (pitch <= 0)
        pitch = 3 + 1;
    return static_cast<int>(width / pitch) + 1;
}

void TrafficGraph::Redraw(const TMonControl& monitor, SettingsRecord& settings, QImage& rxImage, QImage& txImage)
{
    settings.ColorBack = BackgroundColorRef;
    const QColor background = FromColorRef(settings.ColorBack);
    for (QImage* image : {&rxImage, &txImage}) {
        image->fill(background);
        DrawGraphGrid(*image);
    }

    const Selection counting(monitor, settings);
    ComputeFigures(counting, settings, rxImage.width());
    UpdateLabels(settings);
    DrawColumns(counting, settings, rxImage, txImage);
    RaiseUpperLimits();
}

void TrafficGraph::ComputeFigures(const Selection& counting, const SettingsRecord& settings, int width)
{
    const int window = ScaleWindow(width, settings.iBarWidth, settings.iSpacing);
    qint64 averageRx = 0, averageTx = 0, maxRx = 0, maxTx = 0;
    counting.ForEach([&](const TAdapterMon& record) {
        averageRx += record.AverageRxOver(width);
        averageTx += record.AverageTxOver(width);
        maxRx += record.MaxRxOver(window);
        maxTx += record.MaxTxOver(window);
    });

    AverageRx = averageRx;
    AverageTx = averageTx;
    if (!counting.Any()) {
        ScaleRx = ScaleTx = 0;
    } else if (settings.AutoScale == 1) {
        ScaleRx = maxRx;
        ScaleTx = maxTx;
    } else {
        ScaleRx = ScaleTx = settings.BandBytesUserSet;
    }
}

void TrafficGraph::UpdateLabels(const SettingsRecord& settings)
{
    const QColor rxColor = FromColorRef(settings.iColorRxHigh);
    const QColor txColor = FromColorRef(settings.iColorTxHigh);
    MaxLabel = MaxShowsDownload ? Label{RateText(ScaleRx), rxColor} : Label{RateText(ScaleTx), txColor};
    AverageLabel = AverageShowsDownload ? Label{RateText(AverageRx), rxColor} : Label{RateText(AverageTx), txColor};
}

void TrafficGraph::DrawColumns(const Selection& counting, const SettingsRecord& settings, QImage& rxImage,
                               QImage& txImage) const
{
    QPainter rxPainter(&rxImage);
    rxPainter.setPen(FromColorRef(settings.iColorRxHigh));
    QPainter txPainter(&txImage);
    txPainter.setPen(FromColorRef(settings.iColorTxHigh));

    // Column k shows the sample k seconds old at x = W - 4k; the histories end before a very wide
    // image would.
    for (int x = rxImage.width(), age = 0; x > 0 && age < TAdapterMon::HistorySize; x -= ColumnPitch, ++age) {
        qint64 sumRx = 0, sumTx = 0;
        counting.ForEach([&](const TAdapterMon& record) {
            sumRx += record.RxAt(age);
            sumTx += record.TxAt(age);
        });
        DrawColumn(rxPainter, x, rxImage.height(), Percent(sumRx, ScaleRx));
        DrawColumn(txPainter, x, txImage.height(), Percent(sumTx, ScaleTx));
    }
}

void TrafficGraph::RaiseUpperLimits()
{
    UpperLimitRx = std::max(UpperLimitRx, ScaleRx);
    UpperLimitTx = std::max(UpperLimitTx, ScaleTx);
}

void DrawGraphGrid(QImage& image)
{
    const QColor grid(0x2B, 0x2B, 0x2B);
    MeterArt::DrawLineTexture(image, 5, grid, grid);
}

void DrawUpperLimitBar(QImage& image, qint64 percent, Direction direction, int schemeIndex)
{
    // Beyond 100 % every segment is lit; the 21 segments are all that is drawn.
    const qint64 lit = percent / 5;
    const QImage& litSegment = MeterArt::LitSegment(SchemeForIndex(direction, schemeIndex).Color);
    const QImage& unlitSegment = MeterArt::UnlitSegment();

    image.fill(Qt::black);
    QPainter painter(&image);
    for (int k = 0; k < SegmentCount; ++k)
        painter.drawImage(SegmentPitch * k, 0, k <= lit ? litSegment : unlitSegment);
}
