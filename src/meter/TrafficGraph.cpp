// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrafficGraph.h"

#include "Globals.h"
#include "MeterArt.h"
#include "MonitorControl.h"
#include "Settings.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

// Segment k is drawn at x = 6k, so the 21 segments span x = 0 to 120 plus one segment's width.
constexpr int SegmentCount = 21;
constexpr int SegmentPitch = 6;

QString RateText(qint64 bytesPerSecond)
{
    return FormatWholeUnits(bytesPerSecond) + QStringLiteral("/sec");
}

qint64 Percent(qint64 sum, qint64 scale)
{
    // A scale of zero or less, as when nothing counts, gives 0 instead of dividing by zero.
    // Integer division truncates, so a sum of 150 on a scale of 400 gives 37.
    return scale > 0 ? sum * 100 / scale : 0;
}

// The top row of a bar of 3-pixel strokes on every second row, counted from the row just below
// the image; the bottom stroke lies on the second row from the bottom, so a top below it draws
// nothing.
int BarTop(int height, qint64 percent)
{
    // Any bar from 100 % on is cut at the top edge and any below 0 % is empty, so clamping keeps
    // the drawing and bounds the strokes.
    const int clamped = static_cast<int>(std::clamp<qint64>(percent, 0, 100));
    // For a height of 25 at 40 %, the top is 25 - 10 - 1 = 14, and strokes fall on rows 23, 21,
    // 19, 17 and 15. At 0 % the top is 24, below the first stroke, so nothing is drawn. At 100 %
    // the top is -1, held at 0.
    return std::max(height - height * clamped / 100 - 1, 0);
}

} // namespace

// The records that count: with MonitorAll = 1 every one "All Connections (Adapters)" counts, else
// the monitored one, if any.
class TrafficGraph::Selection {
public:
    // Single is looked up only when MonitorAll is not 1. Under All it stays null and is never
    // read.
    Selection(const TMonControl& monitor, const SettingsRecord& settings)
        : Monitor(monitor), All(settings.MonitorAll == 1),
          Single(All ? nullptr : MonitoredRecord(monitor, settings.MonitorAdapter))
    {
    }

    // Under All, any record makes this true even if none is Counted, so the scales are then taken
    // from sums that may be zero.
    bool Any() const { return All ? Monitor.Count() > 0 : Single != nullptr; }

    // Under All, the Counted records are visited in index order. Otherwise the monitored record is
    // visited whatever its Counted flag, and nothing is visited when there is none.
    template <typename Visit> void ForEach(Visit visit) const
    {
        if (All) {
            for (int i = 0; i < Monitor.Count(); ++i) {
                if (Monitor.Items(i).Counted)
                    visit(Monitor.Items(i));
            }
        } else if (Single) {
            visit(*Single);
        }
    }

private:
    // Held by reference, so a Selection must not outlive the TMonControl it was built on.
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
    // With a bar width of 3 and a spacing of 1, a 345-pixel graph gives 345 / 4 + 1 = 87 samples.
    // That equals the column count ComputeColumns draws for the same width.
    return static_cast<int>(width / pitch) + 1;
}

bool TrafficGraph::Redraw(const TMonControl& monitor, SettingsRecord& settings, QImage& rxImage, QImage& txImage)
{
    // The tops of both images' columns come from the rx image's size only.
    Update(monitor, settings, rxImage.size());
    return DrawHistory(rxImage, txImage);
}

void TrafficGraph::Update(const TMonControl& monitor, SettingsRecord& settings, const QSize& historySize)
{
    // The steps run in order. The labels read the averages and scales, the percentages divide by
    // the scales, and the upper limits take the scales once they are final.
    settings.ColorBack = BackgroundColorRef;
    const Selection counting(monitor, settings);
    ComputeFigures(counting, settings, historySize.width());
    UpdateLabels(settings);
    ComputeColumns(counting, settings, historySize);
    RaiseUpperLimits();
}

bool TrafficGraph::DrawHistory(QImage& rxImage, QImage& txImage)
{
    const QColor background = FromColorRef(BackgroundColorRef);
    // Both images share EmptyGraph, so two images of different sizes rebuild it at each call.
    const bool rxDrawn = DrawColumns(rxImage, WantedRx, ShownRx, EmptyGraph, background, DrawGraphGrid);
    const bool txDrawn = DrawColumns(txImage, WantedTx, ShownTx, EmptyGraph, background, DrawGraphGrid);
    return rxDrawn || txDrawn;
}

bool TrafficGraph::RedrawSmall(QImage& rxImage, QImage& txImage)
{
    // Reads PercentRx and PercentTx from the last ComputeColumns. Before any Update these are
    // empty, and the images get only the grid.
    const auto smallColumns = [](const std::vector<qint64>& percents, QRgb color, const QSize& size,
                                 Columns& wanted) -> const Columns& {
        wanted.Color = color;
        wanted.Tops.clear();
        // This rounds width / 4 up, so column k sits at x = W - 4k > 0. For W = 10 it keeps 3
        // columns, at x = 10, 6 and 2.
        const size_t fitting = size.width() > 0 ? size_t(size.width() + ColumnPitch - 1) / ColumnPitch : 0;
        const size_t count = std::min(percents.size(), fitting);
        for (size_t age = 0; age < count; ++age)
            wanted.Tops.push_back(BarTop(size.height(), percents[age]));
        return wanted;
    };
    const bool rxDrawn =
        DrawColumns(rxImage, smallColumns(PercentRx, WantedRx.Color, rxImage.size(), WantedSmallRx), ShownSmallRx,
                    EmptySmallGraph, Qt::black, DrawSmallGraphGrid);
    const bool txDrawn =
        DrawColumns(txImage, smallColumns(PercentTx, WantedTx.Color, txImage.size(), WantedSmallTx), ShownSmallTx,
                    EmptySmallGraph, Qt::black, DrawSmallGraphGrid);
    return rxDrawn || txDrawn;
}

void TrafficGraph::ComputeFigures(const Selection& counting, const SettingsRecord& settings, int width)
{
    // The averages cover width samples, but the maximum covers only the samples the bars show.
    const int window = ScaleWindow(width, settings.iBarWidth, settings.iSpacing);
    qint64 averageRx = 0, averageTx = 0, maxRx = 0, maxTx = 0;
    counting.ForEach([&](const TAdapterMon& record) {
        averageRx += record.AverageRxOver(width);
        averageTx += record.AverageTxOver(width);
        // The maxima are summed record by record. The automatic scale is therefore the sum of each
        // record's own peak, which can exceed the peak of the summed traffic.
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

QString TrafficGraph::ReadOut(Direction direction) const
{
    const bool download = direction == Direction::Download;
    return QStringLiteral("maximum %1, average %2")
        .arg(RateText(download ? ScaleRx : ScaleTx), RateText(download ? AverageRx : AverageTx));
}

void TrafficGraph::UpdateLabels(const SettingsRecord& settings)
{
    const QColor rxColor = FromColorRef(settings.iColorRxHigh);
    const QColor txColor = FromColorRef(settings.iColorTxHigh);
    // Each label takes the high colour of the direction it shows.
    MaxLabel = MaxShowsDownload ? Label{RateText(ScaleRx), rxColor} : Label{RateText(ScaleTx), txColor};
    AverageLabel = AverageShowsDownload ? Label{RateText(AverageRx), rxColor} : Label{RateText(AverageTx), txColor};
}

void TrafficGraph::ComputeColumns(const Selection& counting, const SettingsRecord& settings, const QSize& size)
{
    WantedRx.Color = FromColorRef(settings.iColorRxHigh).rgb();
    WantedTx.Color = FromColorRef(settings.iColorTxHigh).rgb();
    PercentRx.clear();
    PercentTx.clear();
    WantedRx.Tops.clear();
    WantedTx.Tops.clear();
    // Column k shows the sample k seconds old at x = W - 4k; the histories end before a very wide
    // image would.
    for (int x = size.width(), age = 0; x > 0 && age < TAdapterMon::HistorySize; x -= ColumnPitch, ++age) {
        qint64 sumRx = 0, sumTx = 0;
        counting.ForEach([&](const TAdapterMon& record) {
            sumRx += record.RxAt(age);
            sumTx += record.TxAt(age);
        });
        PercentRx.push_back(Percent(sumRx, ScaleRx));
        PercentTx.push_back(Percent(sumTx, ScaleTx));
        WantedRx.Tops.push_back(BarTop(size.height(), PercentRx.back()));
        WantedTx.Tops.push_back(BarTop(size.height(), PercentTx.back()));
    }
}

bool TrafficGraph::DrawColumns(QImage& image, const Columns& wanted, Columns& shown, QImage& empty,
                               const QColor& background, void (*drawGrid)(QImage&))
{
    // Drawn elsewhere since (the start-up grid), or showing other columns: drawn again.
    if (image.isNull() ||
        (image.cacheKey() == shown.DrawnKey && wanted.Tops == shown.Tops && wanted.Color == shown.Color))
        return false;

    Q_ASSERT(image.format() == QImage::Format_RGB32);
    // The empty graph is rebuilt only when the size differs from the last one.
    if (empty.size() != image.size()) {
        empty = QImage(image.size(), QImage::Format_RGB32);
        empty.fill(background);
        drawGrid(empty);
    }
    uchar* const bits = image.bits();
    // Both images are RGB32 of one size, so their strides match and one copy moves every row.
    std::memcpy(bits, empty.constBits(), size_t(empty.sizeInBytes()));

    const qsizetype stride = image.bytesPerLine();
    const int width = image.width();
    for (size_t age = 0; age < wanted.Tops.size(); ++age) {
        // Age 0 gives left = width, so the newest sample's bar is cut away entirely. For a
        // 345-pixel image, age 1 fills columns 341 to 343.
        const int left = width - ColumnPitch * static_cast<int>(age);
        const int right = std::min(left + 3, width);
        // Strokes go on every second row, starting at the second row from the bottom and climbing
        // to the top row.
        for (int y = image.height() - 2; y >= wanted.Tops[age]; y -= 2) {
            auto* const row = reinterpret_cast<QRgb*>(bits + y * stride);
            std::fill(row + left, row + right, wanted.Color);
        }
    }
    shown.Tops = wanted.Tops;
    shown.Color = wanted.Color;
    // The key is read after drawing, because writing through bits() alters the image and so its
    // cacheKey.
    shown.DrawnKey = image.cacheKey();
    return true;
}

void TrafficGraph::RaiseUpperLimits()
{
    // The limits only ever rise for the object's lifetime, so the bars measure the current scale
    // against the run's highest.
    UpperLimitRx = std::max(UpperLimitRx, ScaleRx);
    UpperLimitTx = std::max(UpperLimitTx, ScaleTx);
}

void DrawGraphGrid(QImage& image)
{
    const QColor grid(0x2B, 0x2B, 0x2B);
    MeterArt::DrawLineTexture(image, 5, grid, grid);
}

int SmallGraphGridStep(int height)
{
    // A height of 25 gives a step of 3. Heights below 8 give 1.
    return std::max(height / 8, 1);
}

void DrawSmallGraphGrid(QImage& image)
{
    const QColor grid(0x2B, 0x2B, 0x2B);
    MeterArt::DrawLineTexture(image, SmallGraphGridStep(image.height()), grid, grid);
}

void DrawUpperLimitBar(QImage& image, qint64 percent, Direction direction, int schemeIndex)
{
    // Beyond 100 % every segment is lit; the 21 segments are all that is drawn.
    const qint64 lit = percent / 5;
    const QImage& litSegment = MeterArt::LitSegment(SchemeForIndex(direction, schemeIndex).Color);
    const QImage& unlitSegment = MeterArt::UnlitSegment();

    // The black fill covers any pixels outside the segments.
    image.fill(Qt::black);
    QPainter painter(&image);
    for (int k = 0; k < SegmentCount; ++k)
        painter.drawImage(SegmentPitch * k, 0, k <= lit ? litSegment : unlitSegment);
}

UpperLimitBar::UpperLimitBar(Direction direction, const QSize& size, const QColor& fill)
    : Way(direction), Picture(size, QImage::Format_RGB32)
{
    Picture.fill(fill);
}

bool UpperLimitBar::Show(qint64 percent, int schemeIndex)
{
    // The percentage is kept even when the picture is not redrawn.
    ShownPercent = percent;
    // Every percentage from -4 % to 4 % lights the first segment, and every one from 100 % on all.
    const qint64 lit = std::clamp<qint64>(percent / 5, -1, SegmentCount - 1);
    // LitSegments starts at -2, outside the clamped range, so the first Show always draws. The key
    // check catches a picture altered elsewhere.
    if (lit == LitSegments && schemeIndex == SchemeIndex && Picture.cacheKey() == DrawnKey)
        return false;
    DrawUpperLimitBar(Picture, percent, Way, schemeIndex);
    LitSegments = lit;
    SchemeIndex = schemeIndex;
    DrawnKey = Picture.cacheKey();
    return true;
}
