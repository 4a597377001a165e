// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QMenu;
class TfmMain;

// The main window's pop-up menu ("Show/Hide", "&About...", "E&xit"), which the right button, the
// menu key and Shift+F10 open, and the window's other keys: Escape hides it to the notification
// area. New keys of the main window go here.
QMenu* CreateMainMenuAndKeys(TfmMain& window);
