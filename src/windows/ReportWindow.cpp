// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportWindow.h"

#include <QCoreApplication>
#include <QLibrary>

QStringList ReportModuleFolders()
{
    const QString folder = QCoreApplication::applicationDirPath();
    return {folder, folder + QStringLiteral("/../lib/tallybird")};
}

ReportWindowMaker LoadReportModule(const QStringList& folders, QString* error)
{
    QString reasons;
    for (const QString& folder : folders) {
        // Kept loaded for the rest of the run: the window lives as long.
        auto* module = new QLibrary(folder + QStringLiteral("/tallybird-reports"), qApp);
        const auto entry = reinterpret_cast<ReportModuleEntryFunction>(module->resolve(ReportModuleEntry));
        if (entry)
            return [entry](const ReportWindowContext& context) { return entry(&context); };
        reasons += (reasons.isEmpty() ? QString() : QStringLiteral("; ")) + module->errorString();
        delete module;
    }
    if (error)
        *error = reasons;
    return {};
}
