// SPDX-License-Identifier: GPL-3.0-or-later
#include "SkinAccessibility.h"

#include "ImageView.h"
#include "SkinWidgets.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace {

// A text a screen reader reads in its review mode, as static text through the text interface:
// read-only, with no selection and no caret. It is asked for only when a reader asks, and nothing
// here sends an event when it changes: a figure that changes every second would keep a reader
// talking.
class AccessibleText : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AccessibleText(QWidget* widget) : QAccessibleWidget(widget, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return Text();
        return QAccessibleWidget::text(kind);
    }

    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override { return Text().mid(startOffset, endOffset - startOffset); }
    int characterCount() const override { return int(Text().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        return {};
    }

protected:
    virtual QString Text() const = 0;
};

// A figure drawn as a picture: a bar, a graph, the ticker.
class AccessibleFigure : public AccessibleText {
public:
    using AccessibleText::AccessibleText;

protected:
    QString Text() const override { return static_cast<const ImageView*>(widget())->FigureText(); }
};

// A label: its text, as plain text, and the field it names.
class AccessibleLabel : public AccessibleText {
public:
    using AccessibleText::AccessibleText;

    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> found = QAccessibleWidget::relations(match);
        if (QWidget* buddy = Label()->buddy(); buddy && (match & QAccessible::Labelled))
            found.append({QAccessible::queryAccessibleInterface(buddy), QAccessible::Labelled});
        return found;
    }

protected:
    QString Text() const override
    {
        const QString text = Label()->text();
        if (Label()->textFormat() == Qt::PlainText ||
            (Label()->textFormat() == Qt::AutoText && !Qt::mightBeRichText(text)))
            return text;
        return QTextDocumentFragment::fromHtml(text).toPlainText();
    }

private:
    const QLabel* Label() const { return static_cast<const QLabel*>(widget()); }
};

// A picture that reacts to a click: read as a button, pressed by the reader's action.
class AccessiblePictureButton : public QAccessibleWidget {
public:
    AccessiblePictureButton(QWidget* widget, std::function<void()> press)
        : QAccessibleWidget(widget, QAccessible::Button), Press(std::move(press))
    {
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction())
            Press();
    }

private:
    std::function<void()> Press;
};

QAccessibleInterface* SkinInterface(const QString&, QObject* object)
{
    // Only the skin's figures: a view without a figure text is a background.
    if (auto* view = qobject_cast<ImageView*>(object); view && view->HasFigureText())
        return new AccessibleFigure(view);
    // Qt's own interface for a label reads its text only as its name; a picture is left to it.
    if (auto* label = qobject_cast<QLabel*>(object); label && label->pixmap().isNull())
        return new AccessibleLabel(label);
    if (auto* picture = dynamic_cast<ClickablePicture*>(object))
        return new AccessiblePictureButton(picture, [picture] { picture->Click(); });
    if (auto* swatch = dynamic_cast<ColorSwatch*>(object))
        return new AccessiblePictureButton(swatch, [swatch] { swatch->Click(); });
    return nullptr;
}

} // namespace

namespace SkinAccessibility {

void Install()
{
    static const bool installed = [] {
        QAccessible::installFactory(SkinInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

bool ShowsFocusMark(const QWidget& widget)
{
    return widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void SetReadingOrder(QWidget& window)
{
    struct Place {
        QWidget* Control;
        QPoint Centre;
    };
    std::vector<Place> places;
    for (QWidget* each : window.findChildren<QWidget*>())
        if ((each->focusPolicy() & Qt::TabFocus) && each->window() == &window)
            places.push_back({each, each->mapTo(&window, each->rect().center())});
    std::ranges::stable_sort(places, {}, [](const Place& place) { return place.Centre.y(); });
    // Controls whose centres lie within a few pixels of the row's first are one row.
    constexpr int RowTolerance = 6;
    for (auto row = places.begin(); row != places.end();) {
        const int top = row->Centre.y();
        const auto end = std::find_if(row, places.end(), [top](const Place& place) {
            return place.Centre.y() - top > RowTolerance;
        });
        std::stable_sort(row, end, [](const Place& a, const Place& b) { return a.Centre.x() < b.Centre.x(); });
        row = end;
    }
    for (std::size_t i = 1; i < places.size(); ++i)
        QWidget::setTabOrder(places[i - 1].Control, places[i].Control);
}

void DrawFocusMark(QPainter& painter, const QWidget& widget, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(color);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(widget.rect().adjusted(0, 0, -1, -1));
    painter.restore();
}

} // namespace SkinAccessibility
