// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayPanel.h"

#include "MainParts.h"
#include "SkinArt.h"
#include "SkinWidgets.h"

#include <QLabel>

DisplayPanel::DisplayPanel(QWidget* parent, const QString& objectName, const QString& title) : QWidget(parent)
{
    setObjectName(objectName);
    PlaceFilled(this, QRect(0, 0, 274, 79), MainParts::DisplayAreaColor);
    auto* background = new QLabel(this);
    background->setGeometry(0, 0, 221, 78);
    background->setPixmap(QPixmap::fromImage(SkinArt::PanelBackground()));
    MainParts::Caption(this, objectName + QStringLiteral("Title"), QRect(8, 4, 150, 14), title);
    hide();
}
