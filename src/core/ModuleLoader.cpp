// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleLoader.h"

#include <QCoreApplication>
#include <QLibrary>

// The two folders in search order. The second is relative to the executable's folder, so an
// installed layout finds modules in the lib folder beside its bin folder.
QStringList ModuleFolders()
{
    const QString folder = QCoreApplication::applicationDirPath();
    return {folder, folder + QStringLiteral("/../lib/tallybird")};
}

QFunctionPointer ResolveModuleEntry(const QStringList& folders, const QString& module, const char* entry,
                                    QString* error)
{
    QString reasons;
    for (const QString& folder : folders) {
        // Destroying a QLibrary does not unload it; only unload() would.
        QLibrary library(folder + QLatin1Char('/') + module);
        if (const QFunctionPointer function = library.resolve(entry))
            return function;
        // Each folder's failure is joined with "; " and nothing goes in front of the first, so two
        // failing folders give "reasonA; reasonB".
        reasons += (reasons.isEmpty() ? QString() : QStringLiteral("; ")) + library.errorString();
    }
    if (error)
        *error = reasons;
    return nullptr;
}
