// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DisplayPanel.h"

class GradientLabel;
class ReadingDisplay;

// The machine's local and public address, each with its "reading" display, and the buttons that
// refresh the public one, open its geo lookup page and open the IP history.
class NetworkPanel : public DisplayPanel {
    Q_OBJECT
public:
    explicit NetworkPanel(QWidget* parent);

    void ShowLocal(const ReadingDisplay& display);
    void ShowPublic(const ReadingDisplay& display);

signals:
    void RefreshPublicClicked();
    void ShowMapClicked();
    void ShowHistoryClicked();

private:
    GradientLabel* lbIPLocal;
    GradientLabel* lblIpExternal;
};
