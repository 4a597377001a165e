// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainKeys.h"

#include "Main.h"
#include "SkinWidgets.h"

#include <QMenu>
#include <QShortcut>

QMenu* CreateMainMenuAndKeys(TfmMain& window)
{
    QMenu* menu = SkinnedMenu(&window);
    menu->addAction(QStringLiteral("Show/Hide"), &window, &TfmMain::ToggleMainWindow);
    menu->addSeparator();
    menu->addAction(QStringLiteral("&About..."), &window, &TfmMain::btnAbout1Click);
    menu->addAction(QStringLiteral("E&xit"), &window, &TfmMain::itemExitClick);

    // The menu key comes as a context menu event of its own; Shift+F10 opens the menu under the
    // control that has the focus, as the menu key does.
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), &window);
    QObject::connect(menuKey, &QShortcut::activated, &window, [&window, menu] {
        const QWidget* focus = window.focusWidget() ? window.focusWidget() : &window;
        menu->popup(focus->mapToGlobal(focus->rect().center()));
    });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
    QObject::connect(escape, &QShortcut::activated, &window, &TfmMain::HideToTray);
    return menu;
}
