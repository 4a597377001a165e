// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMessageBox>
#include <QString>

#include <memory>

class QAbstractItemView;
class QFileDialog;
class QMenu;

// The dark look of the program's message boxes, and of any dialog the platform would otherwise
// draw light on a dark program.
void ApplyDialogSkin(QWidget& dialog);

// A message box in the skin with the program's name as its title; the button pressed.
QMessageBox::StandardButton SkinnedMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                              QMessageBox::StandardButtons buttons = QMessageBox::Ok);

// The exports' save dialog in the skin: Qt's own dialog, as the platform's would be light on the
// dark program. One filter; a name typed without a suffix gets defaultSuffix, and an existing
// file is taken without a question, as the export appends to it.
std::unique_ptr<QFileDialog> SkinnedSaveDialog(QWidget* parent, const QString& title, const QString& filter,
                                               const QString& defaultSuffix);

// A pop-up menu in the skin, wherever Qt draws it.
void ApplyMenuSkin(QMenu& menu);

// Tab and Shift+Tab leave a list for the next and the previous control, instead of walking its
// cells round and round; the arrow keys move within it.
void LetTabLeaveList(QAbstractItemView& list);

// Centres a borderless dialog on its parent's screen, or on the primary one without a parent.
void CentreOnScreen(QWidget& dialog);

// The style sheet rule of the dark dialogs' base panel, named "pnlBase".
inline const QString DialogBaseStyle =
    QStringLiteral("QFrame#pnlBase { background: #3B3B3B; border: 1px solid #3C4148; }");

// The style sheet rules of the pop-up menus.
inline const QString MenuStyle =
    QStringLiteral("QMenu { background: #2B2B2B; color: #D0D0D0; border: 1px solid #3C4148; padding: 3px 0;"
                   " font-family: 'DejaVu Sans'; font-size: 12px; }"
                   "QMenu::item { background: transparent; padding: 4px 24px 4px 20px; }"
                   "QMenu::item:selected { background: #5E0000; color: #FFFFFF; }"
                   "QMenu::item:disabled { color: #6A6A6A; }"
                   "QMenu::separator { height: 1px; background: #3C4148; margin: 3px 8px; }");

// The style sheet rules of the dark dialogs' buttons, and of their lists with the scroll bar.
inline const QString DialogButtonStyle = QStringLiteral(
    "QPushButton { color: #D0D0D0; background: #2B2B2B; border: 1px solid #3C4148; border-radius: 3px;"
    " font-family: 'DejaVu Sans'; font-size: 11px; }"
    "QPushButton:hover { background: #3A3A3A; color: #FFFFFF; }"
    "QPushButton:pressed { background: #1E1E1E; }");
inline const QString DialogListStyle = QStringLiteral(
    "QTableView { background: #101010; color: #D0D0D0; border: 1px solid #3C4148;"
    " font-family: 'DejaVu Sans'; font-size: 11px; }"
    "QTableView::item:selected { background: #5E0000; color: #FFFFFF; }"
    "QScrollBar:vertical { background: #191919; width: 16px; margin: 0; border-left: 1px solid #2B2B2B; }"
    "QScrollBar::handle:vertical { background: #3C4148; min-height: 18px; margin: 2px 3px; border-radius: 3px; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }");
