// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PanelFader.h"

#include <QWidget>

class CounterPanel;
class NetworkPanel;
class ImageView;
class MeterModel;
class QuotaPanel;
class TimePanel;
class TotalsPanel;

// The main window's display area: five panels, one shown at a time, changed through a
// cross-dissolve. Only the time panel shows at start; the other four are made later, by
// MakeHiddenPanels or at the first switch to one of them.
class DisplayArea : public QWidget {
    Q_OBJECT
public:
    // Values of CurrentPanel, one per panel.
    enum Panel : int { PanelTime = 0, PanelTotals = 3, PanelNetwork = 4, PanelQuota = 5, PanelCounter = 6 };

    DisplayArea(MeterModel& model, QWidget* parent);

    // Fades to a panel; pressing the current panel's button does nothing.
    void SelectPanel(int panel);
    // Makes the four hidden panels, once; HiddenPanelsMade tells the window to bring them up to date.
    void MakeHiddenPanels();
    bool HasHiddenPanels() const { return pnlTotals != nullptr; }
    int CurrentPanel() const { return ShownPanel; }
    PanelFader& Fade() { return Fader; }

    TimePanel& Time() const { return *pnlTime; }
    // The hidden panels, only once HasHiddenPanels.
    TotalsPanel& Totals() const { return *pnlTotals; }
    NetworkPanel& Network() const { return *pnlNetwork; }
    QuotaPanel& Quota() const { return *pnlQuota; }
    CounterPanel& Counter() const { return *pnlCounter; }

signals:
    void HiddenPanelsMade();

private:
    void PicShowFadeOutComplete();
    QWidget* PanelWidget(int panel) const;

    MeterModel& Model;
    PanelFader Fader;
    int ShownPanel = PanelTime;
    TimePanel* pnlTime;
    TotalsPanel* pnlTotals = nullptr;
    NetworkPanel* pnlNetwork = nullptr;
    QuotaPanel* pnlQuota = nullptr;
    CounterPanel* pnlCounter = nullptr;
    ImageView* pnlFader;
};
