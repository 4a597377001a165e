// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayPanel.h"

#include "ImageView.h"
#include "MainParts.h"
#include "SkinArt.h"
#include "SkinWidgets.h"


DisplayPanel::DisplayPanel(QWidget* parent, const QString& objectName, const QString& title) : QWidget(parent)
{
    setObjectName(objectName);
    PlaceFilled(this, QRect(0, 0, 274, 79), MainParts::DisplayAreaColor);
    // Opaque and painted straight from the image: the figures over it repaint every second.
    auto* background = new ImageView(&SkinArt::PanelBackground(), this);
    background->setGeometry(0, 0, 221, 78);
    MainParts::Caption(this, objectName + QStringLiteral("Title"), QRect(8, 4, 150, 14), title);
    hide();
}
