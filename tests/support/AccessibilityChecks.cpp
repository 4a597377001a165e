// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibilityChecks.h"

#include <QAccessible>
#include <QApplication>
#include <QSet>
#include <QTest>
#include <QWidget>

namespace {

// The roles of what a user acts on or reads; containers, pictures and scroll bars are neither.
bool NeedsName(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::EditableText:
    case QAccessible::PageTab:
    case QAccessible::Link:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::ColumnHeader:
    case QAccessible::StaticText:
    case QAccessible::ProgressBar:
        return true;
    default:
        return false;
    }
}

// Labels a fault line with the object's name, else its class name, else "(item)" for an interface
// with no QObject behind it; the role is printed as its enum value.
QString Describe(QAccessibleInterface* node)
{
    QObject* object = node->object();
    const QString name = object && !object->objectName().isEmpty() ? object->objectName()
                         : object                                 ? QString::fromLatin1(object->metaObject()->className())
                                                                  : QStringLiteral("(item)");
    return QStringLiteral("%1 (role %2)").arg(name).arg(int(node->role()));
}

void Walk(QAccessibleInterface* node, QStringList& faults, int depth)
{
    // A table's cells are read through its headers and rows; a long list need not be walked.
    constexpr int DeepestLevel = 12;
    // A null child, or one deeper than twelve levels, ends the branch without a fault, which also
    // bounds the recursion.
    if (!node || depth > DeepestLevel)
        return;
    // Hidden nodes are skipped together with everything below them.
    if (node->state().invisible)
        return;
    const QAccessible::Role role = node->role();
    // An empty label reads nothing and is nothing to read.
    const bool emptyText = role == QAccessible::StaticText && node->textInterface() &&
                           node->textInterface()->characterCount() == 0;
    // A missing name is one fault, and a static text without a text interface is a second, so one
    // label can give two lines.
    if (NeedsName(role) && !emptyText) {
        if (node->text(QAccessible::Name).trimmed().isEmpty())
            faults << QStringLiteral("%1 has no name").arg(Describe(node));
        if (role == QAccessible::StaticText && !node->textInterface())
            faults << QStringLiteral("%1 has no text interface").arg(Describe(node));
    }
    // Any node with a table interface, whatever its role, is checked column by column for a blank
    // header and ends the walk there.
    if (QAccessibleTableInterface* table = node->tableInterface()) {
        for (int column = 0; column < table->columnCount(); ++column)
            if (table->columnDescription(column).trimmed().isEmpty())
                faults << QStringLiteral("%1 has no header for column %2").arg(Describe(node)).arg(column);
        return;
    }
    // Lists and trees are checked themselves above, but their items are not.
    if (role == QAccessible::List || role == QAccessible::Tree)
        return;
    // Every other node is walked child by child, each one level deeper.
    for (int i = 0; i < node->childCount(); ++i)
        Walk(node->child(i), faults, depth + 1);
}

} // namespace

QStringList AccessibilityFaults(QWidget& window)
{
    QStringList faults;
    // The walk starts at depth 0 from the window's own interface.
    Walk(QAccessible::queryAccessibleInterface(&window), faults, 0);
    return faults;
}

// Moves focus with real Tab presses, starting from whichever widget has focus now, so the window's
// focus is changed when this returns.
QStringList TabOrder(QWidget& window)
{
    QStringList order;
    QSet<QWidget*> seen;
    // The 200-step cap ends the loop even if focus never comes round again.
    for (int step = 0; step < 200; ++step) {
        QWidget* focus = QApplication::focusWidget();
        // Stops when nothing has focus, focus leaves this window, or a widget is reached a second
        // time, which closes the cycle without listing it twice.
        if (!focus || focus->window() != &window || seen.contains(focus))
            break;
        seen.insert(focus);
        order << focus->objectName();
        // The next pass reads whichever widget the Tab left focused.
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    return order;
}
