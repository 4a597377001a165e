// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

// The one application object of the benchmark run, offscreen unless a display is given.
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
