// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MeterModel.h"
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

// The window is not there: the model draws only into its images.
class NoView : public MeterView {
public:
    void ShowCounterTotal() override {}
    void ShowGraph() override {}
    void ShowRates() override {}
    void ShowTrayImage(int) override {}
    void ShowQuota() override {}
    void ShowQuotaReached() override {}
    void ShowTime(const QTime&) override {}
    void ShowDuration(double) override {}
    void ShowAddresses() override {}
    void ShowUpdateOffer(UpdateOffer) override {}
};
