// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QWidget>

// Shows the top-left corner of an off-screen image the size of the view; the image is drawn
// elsewhere and the view only copies it when it paints.
class ImageView : public QWidget {
    Q_OBJECT
public:
    ImageView(const QImage* image, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QImage* Image;
};
