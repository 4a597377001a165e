// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <array>

// The placeholder bars the reports window moves while it opens. The ticks count on across
// showings, so the first showing runs eight steps before the figures replace the bars and
// every later one a single step. A step waits until the bars before it have been painted: a
// window slow to paint its first frame still shows the animation from its start.
class ReportAnimation {
public:
    static constexpr int BarCount = 7;
    using Values = std::array<qint64, BarCount>;
    enum class Stage { Waiting, Moved, Load };

    // Sets the placeholder values, not yet painted; the ticks are kept.
    void Start();
    // The bars as they stand have been painted; true the first time for them.
    bool FrameShown();
    // One tick of the timer: Waiting while the bars are not painted yet, otherwise they move one
    // step, and Load when the figures are to replace them.
    Stage Step();

    const Values& Received() const { return ReceivedValues; }
    const Values& Sent() const { return SentValues; }
    int AnimationTicks() const { return Ticks; }

private:
    Values ReceivedValues{};
    Values SentValues{};
    int Ticks = 0;
    bool Shown = false;
};
