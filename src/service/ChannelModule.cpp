// SPDX-License-Identifier: GPL-3.0-or-later
// The channel module's one exported function.
#include "CLClasses.h"

extern "C" Q_DECL_EXPORT CommandPoster* TallybirdCreateChannelWorker(const ChannelWorkerConfig* config)
{
    return new TCLHTTPThread(*config);
}
