// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class DisplayArea;
class QWidget;
class SecondaryWindows;

// The two bars of buttons across the main window: under the display area the buttons of its
// panels, under the rates the buttons of the windows it opens. New buttons of the main window
// go here, and the windows they open into SecondaryWindows.
void CreateButtonBars(QWidget* base, DisplayArea& display, SecondaryWindows& windows);
