// SPDX-License-Identifier: GPL-3.0-or-later
// The reports module's one exported function.
#include "TBReport.h"

extern "C" Q_DECL_EXPORT ReportWindow* TallybirdCreateReportWindow(const ReportWindowContext* context)
{
    return new TfmTBReport(context->Records, context->Env, context->PauseTick, context->ResumeTick,
                           context->Parent);
}
