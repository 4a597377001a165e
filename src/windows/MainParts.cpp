// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainParts.h"

#include "SkinWidgets.h"

#include <QLabel>
#include <QPushButton>

namespace MainParts {

// Built once, on the first call, through a function-local static, so every button of the main
// window shares this one Look by reference and a change here reaches all of them.
const FlatButton::Look& ButtonLook()
{
    static const FlatButton::Look look = [] {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(10);
        return FlatButton::Look{.Font = font,
                                .Radius = 3,
                                .Text = QColor(0xD0, 0xD0, 0xD0),
                                .Face = QColor(0x2B, 0x2B, 0x2B),
                                .Border = QColor(0x3C, 0x41, 0x48),
                                .HoverText = Qt::white,
                                .HoverFace = QColor(0x3A, 0x3A, 0x3A),
                                .DownFace = QColor(0x1E, 0x1E, 0x1E),
                                .CheckedText = Qt::white,
                                .CheckedFace = QColor(0x14, 0x14, 0x14),
                                .CheckedTopLeft = QColor(0x0A, 0x0A, 0x0A),
                                .CheckedBottomRight = QColor(0x4A, 0x4F, 0x57)};
    }();
    return look;
}

// PlaceButton gives the FlatButton its object name and geometry. With the focus policy set to Tab
// only, a mouse click does not move the focus onto the button.
QPushButton* Button(QWidget* parent, const QString& objectName, const QString& text, const QRect& geometry)
{
    QPushButton* button = PlaceButton(new FlatButton(ButtonLook(), text, parent), objectName, geometry);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// The text is set after SkinLabel has made the label. Every caption is a plain, not bold, label in
// CaptionColor; only its size varies, and the header sets 10 px as the default.
QLabel* Caption(QWidget* parent, const QString& objectName, const QRect& geometry, const QString& text, int pixelSize)
{
    QLabel* label = SkinLabel(parent, objectName, geometry, pixelSize, false, CaptionColor);
    label->setText(text);
    return label;
}

// Text and colour change together, so a label never shows a new value in the colour of the old
// one.
void SetText(QLabel* label, const QString& text, const QColor& color)
{
    label->setText(text);
    SetTextColor(label, color);
}

} // namespace MainParts
