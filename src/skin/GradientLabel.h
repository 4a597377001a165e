// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

// A label whose text is painted with a vertical gradient from a high to a low colour.
class GradientLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    void SetGradient(const QColor& top, const QColor& bottom);
    QColor Top() const { return TopColor; }
    QColor Bottom() const { return BottomColor; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor TopColor = Qt::white;
    QColor BottomColor = Qt::lightGray;
};
