// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionTable.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalBlocker>

SessionTable::SessionTable(QWidget* parent) : QTableView(parent)
{
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setShowGrid(false);
    setWordWrap(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void SessionTable::doItemsLayout()
{
    QTableView::doItemsLayout();
    KeepTopRowWhole();
}

void SessionTable::ShowNewest()
{
    // Every row is one line of text, as high as the delegate makes the first (the table's own
    // size hint is not public; the base one asks the delegate alone). The header's minimum, made
    // for header captions, would make the rows higher. The header tells the table of each row
    // it resizes, and the table queues each for an update, a long history's worth after the
    // first fill; the fill has the table lay itself out anew in any case.
    if (model() && model()->rowCount() > 0) {
        const int rowHeight = QAbstractItemView::sizeHintForRow(0);
        const QSignalBlocker quiet(verticalHeader());
        verticalHeader()->setMinimumSectionSize(rowHeight);
        verticalHeader()->setDefaultSectionSize(rowHeight);
    }
    scrollToBottom();
}

void SessionTable::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    KeepTopRowWhole();
}

void SessionTable::updateGeometries()
{
    QTableView::updateGeometries();
    KeepTopRowWhole();
}

// Scrolling by rows, the scroll bar's value is the top row.
void SessionTable::KeepTopRowWhole()
{
    const int offset = verticalHeader()->offset();
    verticalHeader()->setOffsetToSectionPosition(verticalScrollBar()->value());
    if (verticalHeader()->offset() != offset)
        viewport()->update();
}
