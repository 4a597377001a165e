// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QWidget>

// Shows the top-left corner of an off-screen image the size of the view; the image is drawn
// elsewhere and the view only copies it when it paints. Any drawing into a QImage changes its
// cacheKey(), so an image left alone costs its view nothing.
class ImageView : public QWidget {
    Q_OBJECT
public:
    ImageView(const QImage* image, QWidget* parent);

    // Repaints the view when the image was drawn into since the view last painted it.
    void Refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QImage* Image;
    qint64 PaintedKey = 0;
};
