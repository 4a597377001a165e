// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MonitorControl.h"

#include <QColor>
#include <QString>
#include <QTime>

#include <functional>
#include <utility>

struct SettingsRecord;

// Counts one direction's bytes from Start to Stop, apart from the session totals. Nothing of
// it is stored: every run starts stopped, at zero, counting downloads.
class TransferCounter {
public:
    // postMessage queues a status message for the ticker.
    explicit TransferCounter(std::function<void(const QString&)> postMessage);

    // The tick's step: adds the chosen direction's bytes while running.
    void Step(const TickDeltas& tick);

    // Start (from zero, noting the time) or stop.
    void btnCounterStateClick(const QTime& now);
    // Switches the direction and leaves the counter stopped at zero.
    void btnCounterUpDownClick(const QTime& now);

    bool Running() const { return IsRunning; }
    bool CountUpload() const { return Upload; }
    qint64 Total() const { return CounterTotal; }

    QString TotalText() const;
    QString StartTimeText() const { return StartTime; }
    QString StateCaption() const;
    QString DirectionCaption() const;
    // The gradient of the total: the counted direction's high and low colours once either
    // button was used, white to light grey before.
    std::pair<QColor, QColor> Gradient(const SettingsRecord& settings) const;

private:
    std::function<void(const QString&)> Post;
    qint64 CounterTotal = 0;
    bool IsRunning = false;
    bool Upload = false;
    bool Used = false;
    QString StartTime = QStringLiteral("00:00:00");
};
