// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogSkin.h"

#include "Globals.h"
#include "SkinAccessibility.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {

// The message boxes' rules; they reach the labels and buttons inside the box, and the default
// button is told apart only by its dark red border.
const QString DialogStyle =
    QStringLiteral("QDialog, QMessageBox { background: #2B2B2B; }"
                   "QLabel { color: #D0D0D0; font-family: 'DejaVu Sans'; font-size: 12px; }"
                   "QPushButton { color: #D0D0D0; background: #333333; border: 1px solid #3C4148; border-radius: 3px;"
                   " font-family: 'DejaVu Sans'; font-size: 11px; min-width: 64px; padding: 3px 8px; }"
                   "QPushButton:hover { background: #3A3A3A; color: #FFFFFF; }"
                   "QPushButton:pressed { background: #1E1E1E; }"
                   "QPushButton:disabled { color: #6A6A6A; }"
                   "QPushButton:default { border-color: #5E0000; }");

// The file dialog's own controls. A window's style sheet reaches the dialogs it opens, and a
// style sheet stops a palette from passing to the children, so each kind of control is named.
// clang-format off
const QString FileDialogStyle = QStringLiteral(
    "QAbstractItemView { background: #1D1D1D; alternate-background-color: #242424; color: #E8E8E8;"
    " border: 1px solid #3C4148; selection-background-color: #5E0000; selection-color: #FFFFFF; outline: none;"
    " font-family: 'DejaVu Sans'; font-size: 12px; }"
    "QHeaderView::section { background: #333333; color: #D0D0D0; border: none; border-right: 1px solid #3C4148;"
    " border-bottom: 1px solid #3C4148; padding: 2px 6px; font-family: 'DejaVu Sans'; font-size: 12px; }"
    "QLineEdit { background: #1D1D1D; color: #E8E8E8; border: 1px solid #3C4148; border-radius: 2px;"
    " padding: 2px 4px; selection-background-color: #5E0000; selection-color: #FFFFFF;"
    " font-family: 'DejaVu Sans'; font-size: 12px; }"
    "QLineEdit:focus { border-color: #6A6F76; }"
    "QComboBox { color: #E8E8E8; background: #1D1D1D; border: 1px solid #3C4148; border-radius: 2px;"
    " padding: 2px 6px; font-family: 'DejaVu Sans'; font-size: 12px;"
    " selection-background-color: #5E0000; selection-color: #FFFFFF; }"
    "QComboBox:hover { border-color: #6A6F76; }"
    "QComboBox QAbstractItemView { background: #1D1D1D; border: 1px solid #3C4148; }"
    "QToolButton { background: transparent; border: 1px solid transparent; border-radius: 2px; padding: 1px; }"
    "QToolButton:hover { background: #333333; border-color: #3C4148; }"
    "QToolButton:checked, QToolButton:pressed { background: #3B3B3B; border-color: #6A6F76; }"
    "QSplitter::handle { background: #2B2B2B; }"
    "QScrollBar { background: #191919; border: none; margin: 0; }"
    "QScrollBar:vertical { width: 14px; }"
    "QScrollBar:horizontal { height: 14px; }"
    "QScrollBar::handle { background: #3C4148; border-radius: 3px; margin: 2px; }"
    "QScrollBar::handle:vertical { min-height: 18px; }"
    "QScrollBar::handle:horizontal { min-width: 18px; }"
    "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }"
    "QScrollBar::add-page, QScrollBar::sub-page { background: none; }");
// clang-format on

// The colours under the rules, for what no rule names: focus frames, the size grip, the icons' states.
QPalette DarkDialogPalette()
{
    QPalette palette;
    // This sets the colour in every group (active, inactive, disabled), so the disabled overrides
    // further down must come after these calls or they would be overwritten.
    const auto set = [&palette](QPalette::ColorRole role, QRgb rgb) { palette.setColor(role, QColor(rgb)); };
    set(QPalette::Window, 0x2B2B2B);
    set(QPalette::WindowText, 0xD0D0D0);
    set(QPalette::Base, 0x1D1D1D);
    set(QPalette::AlternateBase, 0x242424);
    set(QPalette::Text, 0xE8E8E8);
    set(QPalette::PlaceholderText, 0x8A8A8A);
    set(QPalette::Button, 0x333333);
    set(QPalette::ButtonText, 0xD0D0D0);
    set(QPalette::BrightText, 0xFFFFFF);
    set(QPalette::Light, 0x4A4A4A);
    set(QPalette::Midlight, 0x3C4148);
    set(QPalette::Mid, 0x2B2B2B);
    set(QPalette::Dark, 0x191919);
    set(QPalette::Shadow, 0x101010);
    set(QPalette::Highlight, 0x5E0000);
    set(QPalette::HighlightedText, 0xFFFFFF);
    set(QPalette::ToolTipBase, 0x191919);
    set(QPalette::ToolTipText, 0xE8E8E8);
    set(QPalette::Link, 0x3D79CD);
    // Disabled text gets the grey the style sheets give disabled buttons and menu items, 0x6A6A6A.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0x6A, 0x6A, 0x6A));
    // A disabled field's base is a shade lighter than the enabled 0x1D1D1D, so it stands apart
    // from an editable one.
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(0x26, 0x26, 0x26));
    return palette;
}

} // namespace

void ApplyDialogSkin(QWidget& dialog)
{
    // Replaces any style sheet the dialog had; the rules carry on to its child labels and buttons.
    dialog.setStyleSheet(DialogStyle);
    SkinAccessibility::Install();
}

std::unique_ptr<QFileDialog> SkinnedSaveDialog(QWidget* parent, const QString& title, const QString& filter,
                                               const QString& defaultSuffix)
{
    auto dialog = std::make_unique<QFileDialog>(parent, title, QString(), filter);
    // Must come before the dialog is shown: the palette and style sheets below reach only Qt's own
    // dialog, never a native one.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Added only to a name typed without a suffix, as the dialog is in AcceptSave mode: "data"
    // with suffix "csv" becomes "data.csv".
    dialog->setDefaultSuffix(defaultSuffix);
    dialog->setPalette(DarkDialogPalette());
    // Its own rules win over those of the window it opens from, which are meant for that window;
    // the menus cover the lists' pop-up menus.
    dialog->setStyleSheet(DialogStyle + FileDialogStyle + MenuStyle);
    return dialog;
}

void ApplyMenuSkin(QMenu& menu)
{
    // Replaces the menu's own sheet with the menu rules alone.
    menu.setStyleSheet(MenuStyle);
}

void LetTabLeaveList(QAbstractItemView& list)
{
    // A per-view setting, so each list that should let Tab out needs its own call.
    list.setTabKeyNavigation(false);
}

QMessageBox::StandardButton SkinnedMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                              QMessageBox::StandardButtons buttons)
{
    // A modal box on the stack: exec() returns only once it is closed, and the box is destroyed
    // when the function returns.
    QMessageBox box(icon, ProgramName, text, buttons, parent);
    ApplyDialogSkin(box);
    // The box is built with its standard buttons already, so each of them gets the hand cursor
    // here.
    for (QAbstractButton* button : box.buttons())
        button->setCursor(Qt::PointingHandCursor);
    // For a box built from standard buttons, exec() returns the pressed button's StandardButton
    // value, which the cast reads directly.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void CentreOnScreen(QWidget& dialog)
{
    // With a parent the dialog goes to the parent's monitor; without one the primary screen is
    // used, and when there is none the dialog is left where it is.
    const QScreen* screen = dialog.parentWidget() ? dialog.parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Centres the dialog's current size in the screen's available area, so it must be called once
    // the size is final: 400×300 on a 1920×1040 area lands at (760, 370).
    dialog.setGeometry(
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, dialog.size(), screen->availableGeometry()));
}
