// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FigureLabel.h"

#include <QImage>
#include <QLabel>
#include <QPainterPath>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>

class QKeyEvent;
class QMenu;

// A window's title picture: dragging it moves the window, as a system caption would. The hand
// pointer shows over it, as over every picture that reacts to the mouse.
class DragPicture : public QWidget {
public:
    explicit DragPicture(QWidget* parent);
    void SetPicture(const QImage& picture);
    // The picture, drawn at the first paint at the widget's size, so that making the window
    // loads no font.
    void DrawPictureWhenShown(std::function<QImage(const QSize&)> draw);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage Picture;
    std::function<QImage(const QSize&)> Draw;
    std::optional<QPoint> DragOffset;
};

// A picture that reacts to a click, with the hand pointer over it; the keyboard reaches it with
// Tab. The picture is drawn at the
// first paint, so that making the window loads no font.
class ClickablePicture : public QWidget {
public:
    ClickablePicture(std::function<QImage()> draw, QWidget* parent, std::function<void()> onClick);
    // What a click does; Space and Enter do it too, and a screen reader's press.
    void Click() { OnClick(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<QImage()> Draw;
    QImage Picture;
    std::function<void()> OnClick;
};

// Names a button and sets it at a fixed place, with the hand pointer over it.
QPushButton* PlaceButton(QPushButton* button, const QString& objectName, const QRect& geometry);

// A skinned button at a fixed place, with the hand pointer over it.
QPushButton* SkinButton(QWidget* parent, const QString& objectName, const QString& text, const QRect& geometry);

// A pop-up menu in the skin, with no items yet.
QMenu* SkinnedMenu(QWidget* parent);

// A rectangle with round corners, traced as a style sheet traces one: a fill of it, antialiased,
// gives the pixels a style sheet's background with a border radius gives.
QPainterPath RoundedPath(const QRectF& rect, qreal radius);

// Places a widget and fills its background with a colour.
void PlaceFilled(QWidget* widget, const QRect& geometry, const QColor& color);

// A panel filled with a colour, at a fixed place.
QWidget* ColoredPanel(QWidget* parent, const QRect& geometry, const QColor& color);

// A label in the skin's font and a text colour, at a fixed place. It is a FigureLabel: the
// figures that change every second are drawn without laying their text out again, and so is a
// caption that a changing label beside it makes repaint.
FigureLabel* SkinLabel(QWidget* parent, const QString& objectName, const QRect& geometry, int pixelSize, bool bold,
                       const QColor& color);

// Space and Enter, the keys that press a button.
bool IsPressKey(const QKeyEvent& event);

// Sets a label's text colour; a label that has it already is left alone, as a palette change
// repaints it.
void SetTextColor(QLabel* label, const QColor& color);

// A colour box with a white outline that reacts to a click, with the hand pointer over it; the
// keyboard reaches it with Tab.
class ColorSwatch : public QWidget {
public:
    ColorSwatch(QWidget* parent, std::function<void()> onClick);
    void SetColor(const QColor& color);
    QColor Color() const { return Fill; }
    // What a click does; Space and Enter do it too, and a screen reader's press.
    void Click() { OnClick(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QColor Fill;
    std::function<void()> OnClick;
};
