// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QPushButton>

// A push button that draws itself from a few colours: a rounded face with a one-pixel border and
// its text centred. A style sheet gives the same look, at the price of parsing the sheet and
// matching its rules for every button when the window is made and at each paint.
class FlatButton : public QPushButton {
public:
    struct Look {
        QFont Font;
        int Radius;
        QColor Text;
        QColor Face;
        QColor Border;
        // Under the mouse.
        QColor HoverText;
        QColor HoverFace;
        // Held down.
        QColor DownFace;
        // A toggle that is on, lit from below: the top and left edges dark, the others light.
        QColor CheckedText;
        QColor CheckedFace;
        QColor CheckedTopLeft;
        QColor CheckedBottomRight;
    };

    // The look is shared by the buttons that wear it and must outlive them.
    FlatButton(const Look& look, const QString& text, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const Look& Appearance;
};
