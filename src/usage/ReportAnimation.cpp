// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportAnimation.h"

#include <utility>

namespace {

constexpr ReportAnimation::Values ReceivedStart{1000, 6000, 0, 2000, 4000, 0, 6000};
constexpr ReportAnimation::Values SentStart{500, 5000, 0, 1000, 4500, 0, 5000};
constexpr ReportAnimation::Values StepChange{500, -500, 500, 500, -500, 500, -500};
constexpr int TicksPerStep = 250;
// 2000 / 250 gives eight steps before Load. Ticks is never reset, so later showings reach Load
// after one step.
constexpr int TicksToLoad = 2000;

} // namespace

void ReportAnimation::Start()
{
    ReceivedValues = ReceivedStart;
    SentValues = SentStart;
    Shown = false;
}

bool ReportAnimation::FrameShown()
{
    // exchange returns the flag as it was, so only the first call for a frame is true.
    return !std::exchange(Shown, true);
}

ReportAnimation::Stage ReportAnimation::Step()
{
    // No tick is counted while waiting, so a slow paint delays the animation rather than
    // shortening it.
    if (!Shown)
        return Stage::Waiting;
    Shown = false;
    Ticks += TicksPerStep;
    for (int bar = 0; bar < BarCount; ++bar) {
        ReceivedValues[size_t(bar)] += StepChange[size_t(bar)];
        SentValues[size_t(bar)] += StepChange[size_t(bar)];
    }
    return Ticks >= TicksToLoad ? Stage::Load : Stage::Moved;
}
