// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowPlacement.h"

#include "Settings.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

#include <algorithm>

namespace {

// A window left behind by a screen that is gone is brought back onto the primary screen. Far
// beyond any screen, yet far from overflowing the rectangle's arithmetic, is where a position is
// cut off first.
QPoint OntoScreen(int left, int top, const QSize& size)
{
    // Farthest is 1 << 20 = 1048576: a stored left of 2147483647 becomes 1048576 before the
    // rectangle is built, so adding the width cannot overflow.
    constexpr int Farthest = 1 << 20;
    QRect stored(QPoint(std::clamp(left, -Farthest, Farthest), std::clamp(top, -Farthest, Farthest)), size);
    // The test point is 10 pixels below the top at the middle of the width, e.g. left + 120 for a
    // 240-wide window; the window moves only when no screen holds that point.
    const QPoint grip = stored.topLeft() + QPoint(stored.width() / 2, 10);
    if (!QGuiApplication::screenAt(grip) && QGuiApplication::primaryScreen()) {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // On a 1920-wide screen starting at 0, a 240-wide window's left is kept within 0 to 1679;
        // for a window wider than the screen, std::max pins its left to the screen's left.
        stored.moveLeft(std::clamp(stored.left(), available.left(),
                                   std::max(available.left(), available.right() - stored.width())));
        stored.moveTop(
            std::clamp(stored.top(), available.top(), std::max(available.top(), available.bottom() - stored.height())));
    }
    return stored.topLeft();
}

} // namespace

std::optional<QPoint> RestoredPosition(const SettingsRecord& settings, const QSize& size)
{
    // A single 0 among the four fields means no stored position, whatever the other three hold.
    if (settings.Top == 0 || settings.Left == 0 || settings.Width == 0 || settings.Height == 0)
        return std::nullopt;
    return OntoScreen(settings.Left, settings.Top, size);
}

QRect SmallWindowBounds(SettingsRecord& settings, const QPoint& mainTopLeft)
{
    // The default is written back into the settings record itself.
    if (settings.iSmallLeft == 0)
        settings.iSmallLeft = mainTopLeft.x() + 20;
    if (settings.iSmallTop == 0)
        settings.iSmallTop = mainTopLeft.y() + 20;
    // E.g. a stored 300 by 20 becomes 240 by 50, and a width of 0 becomes 240.
    const QSize size(settings.iSmallWidth < 1 ? SmallWindowLargest.width()
                                              : std::min(settings.iSmallWidth, SmallWindowLargest.width()),
                     std::clamp(settings.iSmallHeight, SmallWindowLeastHeight, SmallWindowLargest.height()));
    return QRect(OntoScreen(settings.iSmallLeft, settings.iSmallTop, size), size);
}

double WindowOpacity(int transparancy)
{
    const int percent = std::clamp(transparancy, 0, 100);
    // Integer division comes before the scaling: 50 percent gives 255 - 127 = 128, an opacity of
    // about 0.502; 100 gives 0.
    return percent == 0 ? 1.0 : (255 - percent * 255 / 100) / 255.0;
}
