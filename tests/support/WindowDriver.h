// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <memory>

class FakeEnvironment;
class TfmMain;

// Drives the main window as the timers would, without waiting for them.

// A window past its start-up animation, shown (or in the tray, as its settings say), with its
// start-up problems told.
std::unique_ptr<TfmMain> Started(FakeEnvironment& env);

// Ticks with the fake clock standing still.
void RunTicks(TfmMain& window, int count);

// Ticks one second apart on the fake clock.
void RunSeconds(TfmMain& window, FakeEnvironment& env, int count);

// What a label reads, or a marker naming the missing label.
QString Text(const TfmMain& window, const char* name);

// Presses a button by name.
void Click(TfmMain& window, const char* name);
