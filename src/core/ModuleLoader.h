// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Parts that pull in a large library (Qt Charts for the reports, Qt Network for the service
// channel) are built as modules that the program loads only when they are used.

// Where modules are looked for: beside the executable, then in ../lib/tallybird as installed.
QStringList ModuleFolders();

// Loads `module` from the first folder that has it and resolves its C entry `entry`. The module
// stays loaded for the rest of the run, as what it makes lives as long. Null, and the reasons
// folder by folder, when no folder has it.
QFunctionPointer ResolveModuleEntry(const QStringList& folders, const QString& module, const char* entry,
                                    QString* error);
