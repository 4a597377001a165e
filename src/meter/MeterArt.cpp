// SPDX-License-Identifier: GPL-3.0-or-later
#include "MeterArt.h"

#include <QImage>

#include <algorithm>
#include <array>

namespace {

struct SegmentColors {
    QRgb Body;
    QRgb Top;
    QRgb Second; // the row below the top row
};

SegmentColors ColorsOf(SchemeColor color)
{
    switch (color) {
    case SchemeColor::Red:
        return {0xFF0000, 0xF69679, 0xFF0000};
    case SchemeColor::Green:
        return {0x00FF00, 0xB5FF00, 0x00FF00};
    case SchemeColor::Yellow:
        return {0xFFF200, 0xFFF899, 0xFFF550};
    case SchemeColor::Blue:
        return {0x0072BC, 0x6DD0F7, 0x0072BC};
    case SchemeColor::Pink:
        return {0xFF00FF, 0xF49AC2, 0xFF00FF};
    case SchemeColor::White:
        return {0xE2E2E2, 0xFFFFFF, 0xF1F1F1};
    }
    return {0xFF0000, 0xF69679, 0xFF0000};
}

QImage Segment(const SegmentColors& colors)
{
    QImage image(5, 18, QImage::Format_RGB32);
    image.fill(QColor(colors.Body));
    for (int x = 0; x < image.width(); ++x) {
        image.setPixel(x, 0, 0xFF000000 | colors.Top);
        image.setPixel(x, 1, 0xFF000000 | colors.Second);
    }
    return image;
}

} // namespace

namespace MeterArt {

void DrawLineTexture(QImage& image, int pitch, const QColor& vertical, const QColor& horizontal)
{
    // Written into the pixels: a painter spends more setting up each line than drawing it. The
    // lines stand every pitch pixels from the right and bottom edges, those edges excluded; the
    // vertical ones leave the top row free, and the horizontal ones cross them.
    Q_ASSERT(image.format() == QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();
    const QRgb across = vertical.rgb();
    const QRgb along = horizontal.rgb();
    for (int y = 1; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = w - pitch; x > 0; x -= pitch)
            line[x] = across;
    }
    for (int y = h - pitch; y > 0; y -= pitch)
        std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)), w, along);
}

const QImage& LitSegment(SchemeColor color)
{
    static const std::array<QImage, 6> segments{
        Segment(ColorsOf(SchemeColor::Red)),    Segment(ColorsOf(SchemeColor::Green)),
        Segment(ColorsOf(SchemeColor::Yellow)), Segment(ColorsOf(SchemeColor::Blue)),
        Segment(ColorsOf(SchemeColor::Pink)),   Segment(ColorsOf(SchemeColor::White)),
    };
    return segments[static_cast<int>(color)];
}

const QImage& UnlitSegment()
{
    static const QImage segment = Segment({0x474747, 0x474747, 0x474747});
    return segment;
}

} // namespace MeterArt
