// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowPlacement.h"

#include "Settings.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

#include <algorithm>

std::optional<QPoint> RestoredPosition(const SettingsRecord& settings, const QSize& size)
{
    if (settings.Top == 0 || settings.Left == 0 || settings.Width == 0 || settings.Height == 0)
        return std::nullopt;
    // Far beyond any screen, yet far from overflowing the rectangle's arithmetic; a position
    // out there is brought onto the screen below.
    constexpr int Farthest = 1 << 20;
    QRect stored(QPoint(std::clamp(settings.Left, -Farthest, Farthest), std::clamp(settings.Top, -Farthest, Farthest)),
                 size);
    // A position left behind by a screen that is gone is brought back onto the primary screen.
    const QPoint grip = stored.topLeft() + QPoint(stored.width() / 2, 10);
    if (!QGuiApplication::screenAt(grip) && QGuiApplication::primaryScreen()) {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        stored.moveLeft(std::clamp(stored.left(), available.left(),
                                   std::max(available.left(), available.right() - stored.width())));
        stored.moveTop(
            std::clamp(stored.top(), available.top(), std::max(available.top(), available.bottom() - stored.height())));
    }
    return stored.topLeft();
}

double WindowOpacity(int transparancy)
{
    const int percent = std::clamp(transparancy, 0, 100);
    return percent == 0 ? 1.0 : (255 - percent * 255 / 100) / 255.0;
}
