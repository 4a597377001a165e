// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

class Environment;

// The "Set Clock" window as the main window sees it. It reads the time server through Qt
// Network, over a megabyte of memory once loaded, so the window is built into a module that the
// program loads at the first "Set Clock": a run that never opens it never maps Qt Network.
class ClockWindow : public QDialog {
public:
    using QDialog::QDialog;

    // One step of the window's one-second timer; the timer calls it, tests too.
    virtual void Timer1Timer() = 0;
    virtual void btnUpdateSystemClockClick() = 0;
};

// What the window is made with: the time server. It waits for the server's four bytes as long as
// the Time protocol client does by default.
struct ClockWindowContext {
    Environment& Env;
    QString Host;
    quint16 Port;
    QWidget* Parent;
};

using ClockWindowMaker = std::function<ClockWindow*(const ClockWindowContext&)>;

// The module's entry, with C linkage so that it is found by name.
inline constexpr char ClockModuleEntry[] = "TallybirdCreateClockWindow";
using ClockModuleEntryFunction = ClockWindow* (*)(const ClockWindowContext*);

// Loads the module from the first of `folders` (ModuleFolders() in the program) that has it; an
// empty maker, and the reasons, when none has.
ClockWindowMaker LoadClockModule(const QStringList& folders, QString* error);
