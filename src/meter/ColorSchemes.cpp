// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColorSchemes.h"

#include "Settings.h"

#include <array>

namespace {

constexpr ColorScheme Red{SchemeColor::Red, 255, 128};
constexpr ColorScheme Green{SchemeColor::Green, 65280, 32768};
constexpr ColorScheme Yellow{SchemeColor::Yellow, 65535, 32896};
constexpr ColorScheme Blue{SchemeColor::Blue, 15649962, 13465917};
constexpr ColorScheme Pink{SchemeColor::Pink, 16744703, 16711935};
constexpr ColorScheme White{SchemeColor::White, 16777215, 13619151};

// Index 1 to 6 of each direction.
constexpr std::array<ColorScheme, 6> DownloadOrder{Red, Green, Yellow, Blue, Pink, White};
// Upload swaps the first two schemes, so the two directions start on different colours at index 1.
constexpr std::array<ColorScheme, 6> UploadOrder{Green, Red, Yellow, Blue, Pink, White};

const std::array<ColorScheme, 6>& Order(Direction direction)
{
    return direction == Direction::Download ? DownloadOrder : UploadOrder;
}

// Matches on the high colour only, so the low colour never affects the index; a value in no
// scheme, such as 0, gives 1.
int IndexOfHighColor(Direction direction, int high)
{
    const auto& order = Order(direction);
    for (int i = 0; i < int(order.size()); ++i) {
        if (order[i].High == high)
            return i + 1;
    }
    return 1;
}

} // namespace

// The low byte is red, the next green and the third blue, and the top byte is ignored: 0x00FF8000
// gives red 0, green 128, blue 255.
QColor FromColorRef(int colorRef)
{
    return QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
}

const ColorScheme& SchemeForIndex(Direction direction, int index)
{
    const auto& order = Order(direction);
    if (index < 1 || index > int(order.size()))
        return order[0];
    return order[index - 1];
}

void DeriveColorIndices(SettingsRecord& settings)
{
    settings.RxColorIndex = IndexOfHighColor(Direction::Download, settings.iColorRxHigh);
    settings.TxColorIndex = IndexOfHighColor(Direction::Upload, settings.iColorTxHigh);
}

void StepColorScheme(SettingsRecord& settings, Direction direction)
{
    int& index = direction == Direction::Download ? settings.RxColorIndex : settings.TxColorIndex;
    // Steps 1 to 2 and so on up to 5 to 6, and 6 % 6 + 1 wraps to 1; an index above 6, such as 9,
    // lands on 4.
    index = index % 6 + 1;
    const ColorScheme& scheme = SchemeForIndex(direction, index);
    // High and low are written as one pair, so a later DeriveColorIndices finds this same index
    // again.
    if (direction == Direction::Download) {
        settings.iColorRxHigh = scheme.High;
        settings.iColorRxLow = scheme.Low;
    } else {
        settings.iColorTxHigh = scheme.High;
        settings.iColorTxLow = scheme.Low;
    }
}
