// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

struct SettingsRecord;

enum class Direction { Download, Upload };

// The six colour schemes; each direction steps through them in its own order.
enum class SchemeColor { Red, Green, Yellow, Blue, Pink, White };

struct ColorScheme {
    SchemeColor Color;
    int High; // 0x00BBGGRR
    int Low;
};

// A stored colour value 0x00BBGGRR as a QColor.
QColor FromColorRef(int colorRef);

// The scheme of a direction's index 1 to 6; any other index gives the index-1 scheme
// (red for download, green for upload).
const ColorScheme& SchemeForIndex(Direction direction, int index);

// Both indices from the stored high colours; a colour that is no scheme's high colour gives 1.
void DeriveColorIndices(SettingsRecord& settings);

// The next scheme of a direction (6 wraps to 1), written into its high and low colours.
void StepColorScheme(SettingsRecord& settings, Direction direction);
