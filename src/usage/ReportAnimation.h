// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <array>

// The placeholder bars the reports window moves while it opens. The ticks count on across
// showings, so the first showing runs eight steps before the figures replace the bars and
// every later one a single step.
class ReportAnimation {
public:
    static constexpr int BarCount = 7;
    using Values = std::array<qint64, BarCount>;

    // Sets the placeholder values; the ticks are kept.
    void Start();
    // Moves the bars one step; true when the figures are to be loaded.
    bool Step();

    const Values& Received() const { return ReceivedValues; }
    const Values& Sent() const { return SentValues; }
    int AnimationTicks() const { return Ticks; }

private:
    Values ReceivedValues{};
    Values SentValues{};
    int Ticks = 0;
};
