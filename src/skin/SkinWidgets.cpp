// SPDX-License-Identifier: GPL-3.0-or-later
#include "SkinWidgets.h"

#include "DialogSkin.h"
#include "SkinAccessibility.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <utility>

DragPicture::DragPicture(QWidget* parent) : QWidget(parent)
{
    // Qt does not clear the widget before each paint, so only what paintEvent draws shows.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // It reacts to the mouse: a drag moves the window.
    setCursor(Qt::PointingHandCursor);
}

void DragPicture::SetPicture(const QImage& picture)
{
    // A drawing still pending from DrawPictureWhenShown runs at the next paint and replaces this
    // picture.
    Picture = picture;
    update();
}

void DragPicture::DrawPictureWhenShown(std::function<QImage(const QSize&)> draw)
{
    // The drawing is held until the next paint. update() schedules that paint, and it happens only
    // once the widget is visible.
    Draw = std::move(draw);
    update();
}

void DragPicture::paintEvent(QPaintEvent* event)
{
    // A copy clipped to the window's region is blended span by span, and the painter hands 96
    // spans or more to a pool of threads it starts for the purpose; in bands of 32 rows the
    // picture stays on this thread, where the copy takes less time than waking them.
    constexpr int BandHeight = 32;
    if (Draw)
        Picture = std::exchange(Draw, nullptr)(size());
    QPainter painter(this);
    // Only the part of the exposed area that the picture covers is drawn, so a picture smaller
    // than the widget leaves the rest unpainted.
    const QRect area = event->rect() & Picture.rect();
    // With an exposed area 100 rows high starting at row 0, the bands start at rows 0, 32 and 64
    // with 32 rows each, and a last band at row 96 has 4 rows (99 + 1 - 96).
    for (int top = area.top(); top <= area.bottom(); top += BandHeight) {
        const QRect band(area.left(), top, area.width(), std::min(BandHeight, area.bottom() + 1 - top));
        painter.drawImage(band.topLeft(), Picture, band);
    }
}

void DragPicture::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The window manager moves the window where it can; without one, follow the mouse.
    QWindow* handle = window()->windowHandle();
    // The offset is cleared first, so an offset left over from an earlier press cannot make the
    // window follow the mouse while the system moves it.
    DragOffset.reset();
    if (!handle || !handle->startSystemMove())
        DragOffset = event->globalPosition().toPoint() - window()->pos();
}

void DragPicture::mouseMoveEvent(QMouseEvent* event)
{
    // Only a move the program follows itself has an offset; during a system move none is set, so
    // these events change nothing.
    if (DragOffset)
        window()->move(event->globalPosition().toPoint() - *DragOffset);
}

void DragPicture::mouseReleaseEvent(QMouseEvent*)
{
    DragOffset.reset();
}

ClickablePicture::ClickablePicture(std::function<QImage()> draw, QWidget* parent, std::function<void()> onClick)
    : QWidget(parent), Draw(std::move(draw)), OnClick(std::move(onClick))
{
    setCursor(Qt::PointingHandCursor);
    // The widget takes focus from Tab only; a click does not give it focus.
    setFocusPolicy(Qt::TabFocus);
    // Install has a once-guard, so calling it for every widget made installs the factory once,
    // before any reader asks about this widget.
    SkinAccessibility::Install();
}

void ClickablePicture::paintEvent(QPaintEvent*)
{
    if (Draw)
        Picture = std::exchange(Draw, nullptr)();
    QPainter painter(this);
    painter.drawImage(0, 0, Picture);
    if (SkinAccessibility::ShowsFocusMark(*this))
        SkinAccessibility::DrawFocusMark(painter, *this, SkinAccessibility::FocusMarkColor);
}

void ClickablePicture::mouseReleaseEvent(QMouseEvent* event)
{
    // The click acts on release, and only if the pointer is still over the picture, so pressing
    // and then dragging off cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        OnClick();
}

void ClickablePicture::keyPressEvent(QKeyEvent* event)
{
    // Any other key goes to QWidget's handler, which ignores it and so passes it on to the parent.
    if (IsPressKey(*event))
        OnClick();
    else
        QWidget::keyPressEvent(event);
}

bool IsPressKey(const QKeyEvent& event)
{
    // Holding any modifier, as in Shift+Space, stops the key counting as a press.
    return event.modifiers() == Qt::NoModifier &&
           (event.key() == Qt::Key_Space || event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter);
}

QPushButton* PlaceButton(QPushButton* button, const QString& objectName, const QRect& geometry)
{
    button->setObjectName(objectName);
    button->setGeometry(geometry);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QPushButton* SkinButton(QWidget* parent, const QString& objectName, const QString& text, const QRect& geometry)
{
    return PlaceButton(new QPushButton(text, parent), objectName, geometry);
}

QMenu* SkinnedMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    ApplyMenuSkin(*menu);
    return menu;
}

QPainterPath RoundedPath(const QRectF& rect, qreal radius)
{
    // d is a corner's full diameter: each arc is drawn inside a d x d square in a corner of rect.
    const qreal d = 2 * radius;
    QPainterPath path;
    // The outline starts just after the top-left corner and goes clockwise on screen. Each arcTo
    // sweeps -90 degrees from the point where the previous edge ended, so the pieces join without
    // gaps. For rect (0, 0, 100, 40) with radius 5, the top-right arc lies in the square (90, 0,
    // 10, 10).
    path.moveTo(rect.left() + radius, rect.top());
    path.lineTo(rect.right() - radius, rect.top());
    path.arcTo(rect.right() - d, rect.top(), d, d, 90, -90);
    path.lineTo(rect.right(), rect.bottom() - radius);
    path.arcTo(rect.right() - d, rect.bottom() - d, d, d, 0, -90);
    path.lineTo(rect.left() + radius, rect.bottom());
    path.arcTo(rect.left(), rect.bottom() - d, d, d, 270, -90);
    path.lineTo(rect.left(), rect.top() + radius);
    path.arcTo(rect.left(), rect.top(), d, d, 180, -90);
    path.closeSubpath();
    return path;
}

void PlaceFilled(QWidget* widget, const QRect& geometry, const QColor& color)
{
    widget->setGeometry(geometry);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    // autoFillBackground makes Qt paint the palette's Window colour before each paint, so the
    // colour set above shows.
    widget->setAutoFillBackground(true);
}

QWidget* ColoredPanel(QWidget* parent, const QRect& geometry, const QColor& color)
{
    auto* panel = new QWidget(parent);
    PlaceFilled(panel, geometry, color);
    return panel;
}

FigureLabel* SkinLabel(QWidget* parent, const QString& objectName, const QRect& geometry, int pixelSize, bool bold,
                       const QColor& color)
{
    // The factory is installed before the label is made, so it is in place when Qt first asks for
    // the label's accessible interface.
    SkinAccessibility::Install();
    auto* label = new FigureLabel(parent);
    label->setObjectName(objectName);
    label->setGeometry(geometry);
    // A label of fixed size asks its parent for no new layout each time its text changes.
    label->setFixedSize(geometry.size());
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}


void SetTextColor(QLabel* label, const QColor& color)
{
    if (label->palette().color(QPalette::WindowText) == color)
        return;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

ColorSwatch::ColorSwatch(QWidget* parent, std::function<void()> onClick) : QWidget(parent), OnClick(std::move(onClick))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    SkinAccessibility::Install();
}

void ColorSwatch::SetColor(const QColor& color)
{
    Fill = color;
    update();
}

void ColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The fill covers the whole widget. Shrinking the rectangle by 1 on the right and bottom keeps
    // the 1-pixel outline inside the widget: on a 20 x 20 swatch it draws columns and rows 0 and
    // 19.
    painter.fillRect(rect(), Fill);
    // Focused from the keyboard, the outline takes the focus colour.
    painter.setPen(SkinAccessibility::ShowsFocusMark(*this) ? SkinAccessibility::FocusMarkColor : QColor(Qt::white));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ColorSwatch::mouseReleaseEvent(QMouseEvent* event)
{
    // As with ClickablePicture, the click acts on release, and only while the pointer is still
    // over the swatch.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        OnClick();
}

void ColorSwatch::keyPressEvent(QKeyEvent* event)
{
    // Any other key goes to QWidget's handler, which passes it on to the parent.
    if (IsPressKey(*event))
        OnClick();
    else
        QWidget::keyPressEvent(event);
}
