// SPDX-License-Identifier: GPL-3.0-or-later
// The clock module's one exported function.
#include "TBSetClock.h"

extern "C" Q_DECL_EXPORT ClockWindow* TallybirdCreateClockWindow(const ClockWindowContext* context)
{
    return new TfmTBSetClock(context->Env, {.Host = context->Host, .Port = context->Port}, context->Parent);
}
