// SPDX-License-Identifier: GPL-3.0-or-later
#include "FlatButton.h"

#include "SkinAccessibility.h"
#include "SkinWidgets.h"

#include <QPainter>

FlatButton::FlatButton(const Look& look, const QString& text, QWidget* parent)
    : QPushButton(text, parent), Appearance(look)
{
    setFont(look.Font);
    // Entering and leaving repaint the button.
    setAttribute(Qt::WA_Hover);
    SkinAccessibility::Install();
}

void FlatButton::paintEvent(QPaintEvent*)
{
    const Look& look = Appearance;
    // As in a style sheet, a disabled button does not light up under the mouse.
    const bool hover = isEnabled() && underMouse();
    QColor faceColor = look.Face;
    QColor text = look.Text;
    QColor topLeft = look.Border;
    QColor bottomRight = look.Border;
    if (hover) {
        faceColor = look.HoverFace;
        text = look.HoverText;
    }
    if (isDown())
        faceColor = look.DownFace;
    if (isChecked()) {
        faceColor = look.CheckedFace;
        text = look.CheckedText;
        topLeft = look.CheckedTopLeft;
        bottomRight = look.CheckedBottomRight;
    }

    QPainter painter(this);
    const QRectF box(rect());
    const qreal r = look.Radius;
    // The face reaches the middle of the border line, its corners antialiased.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(RoundedPath(box.adjusted(0.5, 0.5, -0.5, -0.5), r - 0.5), faceColor);

    const qreal w = box.width();
    const qreal h = box.height();
    const qreal d = 2 * r - 1;

    // Each edge, then the quarter of each of its corners that is nearer to it, along the middle of
    // the border line; the bottom and right edges first, so the top and left ones lie over them.
    const QRectF topLeftArc(0.5, 0.5, d, d);
    const QRectF topRightArc(w - 2 * r + 0.5, 0.5, d, d);
    const QRectF bottomLeftArc(0.5, h - 2 * r + 0.5, d, d);
    const QRectF bottomRightArc(w - 2 * r + 0.5, h - 2 * r + 0.5, d, d);
    const auto edge = [&](const QColor& color, const QRectF& line, const QRectF& arc1, int start1, int span1,
                          const QRectF& arc2, int start2, int span2) {
        painter.fillRect(line, color);
        painter.setPen(QPen(color, 1, Qt::SolidLine, Qt::SquareCap));
        painter.drawArc(arc1, start1 * 16, span1 * 16);
        painter.drawArc(arc2, start2 * 16, span2 * 16);
    };
    edge(bottomRight, QRectF(r, h - 1, w - 2 * r, 1), bottomLeftArc, -90, -45, bottomRightArc, -90, 45);
    edge(bottomRight, QRectF(w - 1, r, 1, h - 2 * r), topRightArc, 45, -45, bottomRightArc, 315, 45);
    edge(topLeft, QRectF(0, r, 1, h - 2 * r), topLeftArc, 135, 45, bottomLeftArc, 180, 45);
    edge(topLeft, QRectF(r, 0, w - 2 * r, 1), topLeftArc, 135, -45, topRightArc, 45, 45);

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(text);
    painter.drawText(rect().adjusted(1, 1, -1, -1), Qt::AlignCenter | Qt::TextShowMnemonic, this->text());
    if (SkinAccessibility::ShowsFocusMark(*this))
        SkinAccessibility::DrawFocusMark(painter, *this, SkinAccessibility::FocusMarkColor);
}
