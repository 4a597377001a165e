// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <QStringList>
#include <QWidget>

// Labels whose text does not fit their place, or whose place lies outside their parent.
inline QStringList ClippedLabels(const QWidget& root)
{
    QStringList clipped;
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        // Visibility is judged relative to root, so labels hidden themselves or under a hidden
        // parent are skipped even while root is not on screen.
        if (!label->isVisibleTo(&root))
            continue;
        // A word-wrapped label fits when the height it needs at its current width fits its height;
        // any other label needs its whole size hint.
        const bool fits = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                            : label->sizeHint().width() <= label->width() &&
                                                  label->sizeHint().height() <= label->height();
        bool inside = true;
        // Walks from the label up to root, and each step's geometry must lie within its parent's
        // rectangle; a label inside a widget that sticks out of its own parent is clipped too.
        for (const QWidget* widget = label; widget != &root; widget = widget->parentWidget())
            inside = inside && widget->parentWidget()->rect().contains(widget->geometry());
        if (!fits || !inside)
            clipped << label->text();
    }
    return clipped;
}
