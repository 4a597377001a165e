// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DialogSkin.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

class QDialog;
class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

// The style of the dark dialogs whose pages are chosen in a side column; a dialog adds its own
// rules after it.
extern const QString PagedDialogStyle;

// Where the frame puts its parts, in the dialog's pixels.
struct PagedDialogGeometry {
    int TitleHeight = 36;
    // The title as a white label at this place on a plain title picture, with a 3-pixel bar along
    // the picture's bottom; without it, the title is drawn into the picture beside the tray picture.
    std::optional<QPoint> CaptionAt;
    QRect Side;
    // The first page button, in the side column; the next ones follow it a step lower.
    QRect PageButton;
    int PageButtonStep = 0;
    QRect Pages;
    // A bar of this height along the bottom holds Save and Cancel; none when 0, and the buttons sit on
    // the base panel.
    int BottomBarHeight = 0;
    QRect Save;
    QRect Cancel;

    // A layout for a dialog of this size: the columns fill the height between the title and the
    // buttons at the bottom right.
    static PagedDialogGeometry Fitted(const QSize& dialog);
};

// The frame of such a dialog, built into it: the base panel, the title picture that drags the
// dialog, the side column with one button per page, the page stack, and Save and Cancel. The
// dialog fills the pages and connects the buttons; Cancel already rejects.
class PagedDialogFrame {
public:
    struct PageButton {
        QString ObjectName;
        QString Text;
    };

    // Laid out as Fitted gives it for the dialog's size.
    PagedDialogFrame(QDialog& dialog, const QString& title, const QList<PageButton>& pageButtons);
    PagedDialogFrame(QDialog& dialog, const QString& title, const QList<PageButton>& pageButtons,
                     const PagedDialogGeometry& geometry);

    // A page of the stack, for the next page button, with the layout its contents go into.
    QVBoxLayout* AddPage(const QString& objectName);
    void ShowPage(int page);
    int CurrentPage() const;

    QFrame* Base = nullptr;
    QStackedWidget* Pages = nullptr;
    QList<QPushButton*> PageButtons;
    QPushButton* Save = nullptr;
    QPushButton* Cancel = nullptr;
};

// A section of a page: the heading with a rule beside it, the information text, the caption when
// there is one, and a framed group whose layout is returned for the section's controls.
QVBoxLayout* AddDialogSection(QVBoxLayout* page, const QString& objectName, const QString& heading,
                              const QString& information, const QString& caption = {});

// A label of the dialogs' style sheet; role picks its look ("heading", "caption", "tip", "field").
QLabel* DialogLabel(QWidget* parent, const QString& objectName, const QString& text, const char* role = nullptr);
// The same at a fixed place.
QLabel* DialogLabel(QWidget* parent, const QString& objectName, const QString& text, const QRect& geometry,
                    const char* role = nullptr);
QLabel* WrappedDialogLabel(QWidget* parent, const QString& objectName, const QString& text);
QFrame* DialogFrame(QWidget* parent, const QString& objectName);

// The dark colours for a control that keeps the platform style, which draws its arrows, ticks
// and marks.
void ApplyDarkPalette(QWidget* widget);
