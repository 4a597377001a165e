// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportWindow.h"

#include "ModuleLoader.h"

// Resolves the entry by name from the first folder that has the module and casts it to the entry's
// type. An unresolved entry yields an empty maker, which callers must test. The maker passes the
// context's address to the entry.
ReportWindowMaker LoadReportModule(const QStringList& folders, QString* error)
{
    const auto entry = reinterpret_cast<ReportModuleEntryFunction>(
        ResolveModuleEntry(folders, QStringLiteral("tallybird-reports"), ReportModuleEntry, error));
    if (!entry)
        return {};
    return [entry](const ReportWindowContext& context) { return entry(&context); };
}
