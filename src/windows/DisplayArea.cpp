// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayArea.h"

#include "CounterPanel.h"
#include "ImageView.h"
#include "MainParts.h"
#include "NetworkPanel.h"
#include "QuotaPanel.h"
#include "SkinArt.h"
#include "SkinWidgets.h"
#include "TimePanel.h"
#include "TotalsPanel.h"

#include <array>

// The fader's 221×79 image matches the area and the fader view. Only the time panel exists yet;
// the other four pointers stay null until MakeHiddenPanels.
DisplayArea::DisplayArea(MeterModel& model, QWidget* parent)
    : QWidget(parent), Model(model), Fader(QSize(221, 79)), pnlTime(new TimePanel(model, this)),
      pnlFader(new ImageView(&Fader.Image(), this))
{
    setObjectName(QStringLiteral("pnlDigiBase"));
    PlaceFilled(this, QRect(15, 41, 221, 79), MainParts::DisplayAreaColor);

    pnlFader->setObjectName(QStringLiteral("pnlFader"));
    pnlFader->setGeometry(0, 0, 221, 79);
    pnlFader->hide();
    // Each fade frame repaints the fader view; qOverload picks the update() that takes no
    // arguments.
    connect(&Fader, &PanelFader::Changed, pnlFader, qOverload<>(&QWidget::update));
    // When the fade ends, the chosen panel replaces the fader view.
    connect(&Fader, &PanelFader::Completed, this, &DisplayArea::PicShowFadeOutComplete);
    pnlTime->show();
}

void DisplayArea::MakeHiddenPanels()
{
    // HasHiddenPanels tests pnlTotals, so the panels and HiddenPanelsMade come only once.
    if (HasHiddenPanels())
        return;
    pnlTotals = new TotalsPanel(Model, this);
    pnlNetwork = new NetworkPanel(this);
    pnlQuota = new QuotaPanel(Model, this);
    pnlCounter = new CounterPanel(Model, this);
    // Beneath the fade, as if made before it.
    for (QWidget* each : std::array<QWidget*, 4>{pnlTotals, pnlNetwork, pnlQuota, pnlCounter})
        each->stackUnder(pnlFader);
    // TfmMain::ConnectHiddenPanels answers by connecting the new panels and filling them.
    emit HiddenPanelsMade();
}

void DisplayArea::SelectPanel(int panel)
{
    // Choosing the shown panel again starts no fade.
    if (ShownPanel == panel)
        return;
    // The first switch makes the hidden panels, so PanelWidget finds the target when the fade
    // completes.
    MakeHiddenPanels();
    ShownPanel = panel;
    // The old panel, as the screen shows it now, dissolves into the empty background.
    const QImage shown = grab().toImage();
    Fader.Start(shown, SkinArt::BlankBackground());
    // All five panels are hidden whichever one was shown, and the fader view covers the area until
    // Completed.
    for (QWidget* each : std::array<QWidget*, 5>{pnlTime, pnlTotals, pnlNetwork, pnlQuota, pnlCounter})
        each->hide();
    pnlFader->show();
}

void DisplayArea::PicShowFadeOutComplete()
{
    pnlFader->hide();
    // A value outside the Panel enum maps to null, so the area is left empty after the fade.
    if (QWidget* panel = PanelWidget(ShownPanel))
        panel->show();
}

QWidget* DisplayArea::PanelWidget(int panel) const
{
    switch (panel) {
    case PanelTime:
        return pnlTime;
    case PanelTotals:
        return pnlTotals;
    case PanelNetwork:
        return pnlNetwork;
    case PanelQuota:
        return pnlQuota;
    case PanelCounter:
        return pnlCounter;
    default:
        return nullptr;
    }
}
