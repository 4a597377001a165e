// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QObject>
#include <QTimer>

// The cross-dissolve of the display area: the old picture fades into the new one, 8 % every
// 25 ms (13 steps, about a third of a second), and then reports completion. Both pictures are
// drawn centred on an image of the area's size.
class PanelFader : public QObject {
    Q_OBJECT
public:
    static constexpr int StepPercent = 8;
    static constexpr int IntervalMs = 25;

    explicit PanelFader(const QSize& area, QObject* parent = nullptr);

    // Stops any fade in progress and starts a new one from background to foreground.
    void Start(const QImage& background, const QImage& foreground);
    void Stop();
    // One step of the fade; the timer calls it, tests too.
    void tmrFadeTimer();

    bool Running() const { return Timer.isActive(); }
    int Percent() const { return Progress; }
    const QImage& Image() const { return Frame; }

signals:
    void Changed();
    void Completed();

private:
    void Compose();

    QTimer Timer;
    QImage Background;
    QImage Foreground;
    QImage Frame;
    int Progress = 0;
};
