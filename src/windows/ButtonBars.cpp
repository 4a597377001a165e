// SPDX-License-Identifier: GPL-3.0-or-later
#include "ButtonBars.h"

#include "DisplayArea.h"
#include "MainParts.h"
#include "SecondaryWindows.h"
#include "SkinWidgets.h"

#include <QPushButton>

#include <array>

using namespace MainParts;

void CreateButtonBars(QWidget* base, DisplayArea& display, SecondaryWindows& windows)
{
    QWidget* panelsBar = ColoredPanel(base, QRect(0, 128, 392, 32), ButtonBarColor);
    // Lowered beneath the widgets already on `base`, so where the bar overlaps the top picture
    // that ends at y 130, the picture stays on top.
    panelsBar->lower();
    // Each caption is paired with the panel value its button passes to SelectPanel. The array
    // order is the left-to-right order of the buttons.
    const std::array<std::pair<const char*, int>, 5> panels{{{"Time", DisplayArea::PanelTime},
                                                             {"Totals", DisplayArea::PanelTotals},
                                                             {"Network", DisplayArea::PanelNetwork},
                                                             {"Quota", DisplayArea::PanelQuota},
                                                             {"Counter", DisplayArea::PanelCounter}}};
    // Each button is 68 wide and is followed by a 5-pixel gap, hence the step of 73. The fifth
    // button starts at 15 + 4 × 73 = 307 and ends at 375, inside the 392-wide bar.
    int x = 15;
    for (const auto& [caption, panel] : panels) {
        const QString text = QString::fromLatin1(caption);
        // The object name is "btn" plus the caption, for example "btnTime".
        QPushButton* button = Button(panelsBar, QStringLiteral("btn") + text, text, QRect(x, 3, 68, 19));
        // The init-capture copies the panel value into the lambda, since the structured binding
        // ends with the loop. Giving `display` as the context drops the connection if the display
        // area is destroyed.
        QObject::connect(button, &QPushButton::clicked, &display, [&display, panel = panel] { display.SelectPanel(panel); });
        x += 73;
    }

    QWidget* windowsBar = ColoredPanel(base, QRect(0, 263, 392, 25), ButtonBarColor);
    struct WindowButton {
        const char* name;
        const char* text;
        int x;
        void (SecondaryWindows::*open)();
    };
    // The x positions step by 75 (70 wide plus a 5-pixel gap) from 11 to 236. The buttons are made
    // in array order, not in x order.
    const std::array<WindowButton, 4> buttons{{{"btnAdapters", "Adapters", 161, &SecondaryWindows::OpenAdapters},
                                               {"btnReport", "Reports", 86, &SecondaryWindows::OpenReports},
                                               {"btnSmallWindow", "Small Window", 11, &SecondaryWindows::OpenSmall},
                                               {"btnSettings", "Settings", 236, &SecondaryWindows::OpenSettings}}};
    for (const WindowButton& each : buttons) {
        QPushButton* button = Button(windowsBar, QString::fromLatin1(each.name), QString::fromLatin1(each.text),
                                     QRect(each.x, 3, 70, 19));
        // The clicked flag is dropped, as each opener takes no arguments.
        QObject::connect(button, &QPushButton::clicked, &windows, each.open);
    }
}
