// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageView.h"

#include "SkinAccessibility.h"

#include <QPaintEvent>
#include <QPainter>

ImageView::ImageView(const QImage* image, QWidget* parent) : QWidget(parent), Image(image)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    SkinAccessibility::Install();
}

void ImageView::DescribeFigure(const QString& name, std::function<QString()> text)
{
    // Named after the text is set: the name's change event makes Qt look the interface up, and
    // keep it.
    Text = std::move(text);
    setAccessibleName(name);
}

void ImageView::Refresh()
{
    if (Image->cacheKey() != PaintedKey)
        update();
}

void ImageView::paintEvent(QPaintEvent* event)
{
    PaintedKey = Image->cacheKey();
    QPainter painter(this);
    const QRect area = event->rect();
    painter.drawImage(area.topLeft(), *Image, area);
}
