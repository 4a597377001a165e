// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>

#include <functional>

class Environment;
class RecordList;

// The reports window as the main window sees it. Its charts need Qt Charts, over a megabyte of
// memory once loaded, so the window is built into a module of its own that the program loads
// at the first "Reports" of a run: a run that never opens it never maps Qt Charts.
class ReportWindow : public QWidget {
public:
    using QWidget::QWidget;

    // "Reports": the Summary page, the placeholder bars and the animation that loads the pages.
    virtual void ShowReports() = 0;
    // The session in progress, from the tick: its duration in days and its two totals.
    virtual void LiveUpdate(double durationDays, qint64 sent, qint64 received) = 0;
};

// What the reports window is made with. pauseTick stops the main window's tick and says whether
// it ran; resumeTick starts it again if it did.
struct ReportWindowContext {
    const RecordList& Records;
    Environment& Env;
    std::function<bool()> PauseTick;
    std::function<void(bool)> ResumeTick;
    QWidget* Parent;
};

using ReportWindowMaker = std::function<ReportWindow*(const ReportWindowContext&)>;

// The module's entry, with C linkage so that it is found by name.
inline constexpr char ReportModuleEntry[] = "TallybirdCreateReportWindow";
using ReportModuleEntryFunction = ReportWindow* (*)(const ReportWindowContext*);

// Loads the module from the first of `folders` (ModuleFolders() in the program) that has it; an
// empty maker, and the reasons, when none has.
ReportWindowMaker LoadReportModule(const QStringList& folders, QString* error);
