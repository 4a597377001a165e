// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainParts.h"

#include "SkinWidgets.h"

#include <QLabel>
#include <QPushButton>

namespace MainParts {

QPushButton* Button(QWidget* parent, const QString& objectName, const QString& text, const QRect& geometry)
{
    QPushButton* button = SkinButton(parent, objectName, text, geometry);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(ButtonStyle);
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
