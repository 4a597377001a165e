// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// The first pixel where two images differ, or an empty text.
inline QString FirstDifference(const QImage& actual, const QImage& expected)
{
    // A size mismatch is reported as the one word "size", before any pixel is read.
    if (actual.size() != expected.size())
        return QStringLiteral("size");
    // Scans top to bottom, left to right, so the first difference in reading order is reported,
    // both colours as #rrggbb names.
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            if (actual.pixel(x, y) != expected.pixel(x, y)) {
                return QStringLiteral("(%1, %2) is %3 instead of %4")
                    .arg(x)
                    .arg(y)
                    .arg(QColor::fromRgb(actual.pixel(x, y)).name(), QColor::fromRgb(expected.pixel(x, y)).name());
            }
        }
    }
    return {};
}
