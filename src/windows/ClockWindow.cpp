// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClockWindow.h"

#include "ModuleLoader.h"

ClockWindowMaker LoadClockModule(const QStringList& folders, QString* error)
{
    const auto entry = reinterpret_cast<ClockModuleEntryFunction>(
        ResolveModuleEntry(folders, QStringLiteral("tallybird-clock"), ClockModuleEntry, error));
    // When no folder has the module, the maker is an empty std::function and `error` holds the
    // reasons.
    if (!entry)
        return {};
    // The maker keeps the resolved function pointer and passes the context by address.
    return [entry](const ClockWindowContext& context) { return entry(&context); };
}
