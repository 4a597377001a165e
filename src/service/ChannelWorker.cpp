// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChannelWorker.h"

#include "ModuleLoader.h"

ChannelWorkerMaker LoadChannelModule(const QStringList& folders, QString* error)
{
    const auto entry = reinterpret_cast<ChannelModuleEntryFunction>(
        ResolveModuleEntry(folders, QStringLiteral("tallybird-channel"), ChannelModuleEntry, error));
    if (!entry)
        return {};
    // Each call makes one new, already running worker through the module's entry and gives the
    // caller sole ownership of it through the unique_ptr.
    return [entry](const ChannelWorkerConfig& config) { return std::unique_ptr<CommandPoster>(entry(&config)); };
}
