// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MeterModel.h"
#include "SilentView.h"
#include "SystemEnvironment.h"

#include <QApplication>
#include <QTemporaryDir>

// The real machine, but with its files in a temporary folder: the benchmarks never touch the
// user's settings or autostart entry.
class BenchEnvironment : public SystemEnvironment {
public:
    QString DataFolder() const override { return Folder.path() + QStringLiteral("/data/"); }
    QString AutostartFolder() const override { return Folder.path() + QStringLiteral("/autostart"); }

private:
    QTemporaryDir Folder;
};

// The one application of the benchmark run, offscreen where there is no display.
inline QApplication& BenchApplication()
{
    static int argc = 1;
    static char name[] = "tallybird_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

