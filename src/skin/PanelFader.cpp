// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelFader.h"

#include <QPainter>

#include <algorithm>

namespace {

QPoint Centred(const QSize& area, const QSize& picture)
{
    return {(area.width() - picture.width()) / 2, (area.height() - picture.height()) / 2};
}

} // namespace

PanelFader::PanelFader(const QSize& area, QObject* parent) : QObject(parent), Frame(area, QImage::Format_RGB32)
{
    // Starts black; when the pictures are smaller than the area, the uncovered margins keep
    // whatever was drawn there before.
    Frame.fill(Qt::black);
    Timer.setInterval(IntervalMs);
    connect(&Timer, &QTimer::timeout, this, &PanelFader::tmrFadeTimer);
}

void PanelFader::Start(const QImage& background, const QImage& foreground)
{
    // A fade in progress is stopped first, so only one timer step runs at a time.
    Stop();
    Background = background;
    Foreground = foreground;
    Progress = 0;
    Compose();
    Timer.start();
}

void PanelFader::Stop()
{
    Timer.stop();
}

void PanelFader::tmrFadeTimer()
{
    // Clamped to 100: after 12 steps Progress is 96, and the 13th gives 104, cut to 100, which
    // ends the fade.
    Progress = std::min(Progress + StepPercent, 100);
    Compose();
    if (Progress >= 100) {
        Timer.stop();
        emit Completed();
    }
}

void PanelFader::Compose()
{
    QPainter painter(&Frame);
    painter.drawImage(Centred(Frame.size(), Background.size()), Background);
    // Only the foreground is faded; the background is redrawn opaque at each step, so partial
    // frames do not build up.
    painter.setOpacity(Progress / 100.0);
    painter.drawImage(Centred(Frame.size(), Foreground.size()), Foreground);
    painter.end();
    emit Changed();
}
