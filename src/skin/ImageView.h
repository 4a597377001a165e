// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

// Shows the top-left corner of an off-screen image the size of the view; the image is drawn
// elsewhere and the view only copies it when it paints. Any drawing into a QImage changes its
// cacheKey(), so an image left alone costs its view nothing.
class ImageView : public QWidget {
    Q_OBJECT
public:
    ImageView(const QImage* image, QWidget* parent);

    // Repaints the view when the image was drawn into since the view last painted it.
    void Refresh();

    // Makes the view a figure a screen reader reads: its name, and its text, asked for only when
    // a reader asks. A view without one is a background.
    void DescribeFigure(const QString& name, std::function<QString()> text);
    bool HasFigureText() const { return bool(Text); }
    QString FigureText() const { return Text ? Text() : QString(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QImage* Image;
    qint64 PaintedKey = 0;
    std::function<QString()> Text;
};
