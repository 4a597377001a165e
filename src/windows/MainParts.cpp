// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainParts.h"

#include "SkinWidgets.h"

#include <QLabel>
#include <QPushButton>

namespace MainParts {

QPushButton* Button(QWidget* parent, const QString& objectName, const QString& text, const QRect& geometry)
{
    QPushButton* button = BarButton(parent, objectName, text, geometry);
    button->setStyleSheet(ButtonStyle);
    return button;
}

QWidget* ButtonBar(QWidget* parent, const QRect& geometry, const QColor& color)
{
    QWidget* bar = ColoredPanel(parent, geometry, color);
    bar->setStyleSheet(ButtonStyle);
    return bar;
}

QPushButton* BarButton(QWidget* bar, const QString& objectName, const QString& text, const QRect& geometry)
{
    QPushButton* button = SkinButton(bar, objectName, text, geometry);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QLabel* Caption(QWidget* parent, const QString& objectName, const QRect& geometry, const QString& text, int pixelSize)
{
    QLabel* label = SkinLabel(parent, objectName, geometry, pixelSize, false, CaptionColor);
    label->setText(text);
    return label;
}

void SetText(QLabel* label, const QString& text, const QColor& color)
{
    label->setText(text);
    SetTextColor(label, color);
}

} // namespace MainParts
