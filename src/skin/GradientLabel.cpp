// SPDX-License-Identifier: GPL-3.0-or-later
#include "GradientLabel.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

void GradientLabel::SetGradient(const QColor& top, const QColor& bottom)
{
    // Setting the same pair again returns here, so no repaint is queued when nothing changed.
    if (top == TopColor && bottom == BottomColor)
        return;
    TopColor = top;
    BottomColor = bottom;
    update();
}

void GradientLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics(font());
    const QRect box = contentsRect();
    // The line is centred vertically between ascent and descent whatever the vertical alignment
    // flags say: for a box at top 0, 20 high, with ascent 12 and descent 3, the baseline is (20 +
    // 12 - 3) / 2 = 14, so the text spans rows 2 to 17.
    const int baseline = box.top() + (box.height() + metrics.ascent() - metrics.descent()) / 2;
    int left = box.left();
    // Horizontal placement uses the font's advance of the whole text, so the right edge lands on
    // box.right(), one pixel left of box.left() + width.
    if (alignment() & Qt::AlignRight)
        left = box.right() - metrics.horizontalAdvance(text());
    else if (alignment() & Qt::AlignHCenter)
        left = box.left() + (box.width() - metrics.horizontalAdvance(text())) / 2;

    QPainterPath path;
    path.addText(left, baseline, font(), text());
    // The gradient runs from the ascent line to the baseline; descenders below the baseline take
    // BottomColor, since QLinearGradient pads by default.
    QLinearGradient gradient(0, baseline - metrics.ascent(), 0, baseline);
    gradient.setColorAt(0, TopColor);
    gradient.setColorAt(1, BottomColor);
    painter.fillPath(path, gradient);
}
