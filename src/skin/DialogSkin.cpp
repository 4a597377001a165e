// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogSkin.h"

#include "Globals.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

void ApplyDialogSkin(QWidget& dialog)
{
    dialog.setStyleSheet(QStringLiteral(
        "QDialog, QMessageBox { background: #2B2B2B; }"
        "QLabel { color: #D0D0D0; font-family: 'DejaVu Sans'; font-size: 12px; }"
        "QPushButton { color: #D0D0D0; background: #333333; border: 1px solid #3C4148; border-radius: 3px;"
        " font-family: 'DejaVu Sans'; font-size: 11px; min-width: 64px; padding: 3px 8px; }"
        "QPushButton:hover { background: #3A3A3A; color: #FFFFFF; }"
        "QPushButton:pressed { background: #1E1E1E; }"
        "QPushButton:default { border-color: #5E0000; }"));
}

QMessageBox::StandardButton SkinnedMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                              QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, ProgramName, text, buttons, parent);
    ApplyDialogSkin(box);
    for (QAbstractButton* button : box.buttons())
        button->setCursor(Qt::PointingHandCursor);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void CentreOnScreen(QWidget& dialog)
{
    const QScreen* screen = dialog.parentWidget() ? dialog.parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    dialog.setGeometry(
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, dialog.size(), screen->availableGeometry()));
}
