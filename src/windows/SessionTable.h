// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTableView>

// A list of sessions: one line of text per row, whole rows selected one at a time, no headings,
// the vertical scroll bar always standing beside the columns so a selected row is highlighted
// across the whole list and the columns stay under their captions. A table keeps nothing per row
// and places rows by arithmetic, so a long history opens at its end without every row being
// laid out first. Rows scroll one at a time and stay whole at the top wherever the list stands:
// at its end a table would line the last row up with the bottom and cut the top one, where the
// spare pixels belong under the last row.
class SessionTable : public QTableView {
public:
    explicit SessionTable(QWidget* parent);

    void doItemsLayout() override;
    // After a fill: rows as high as one line and the newest in view.
    void ShowNewest();

protected:
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

private:
    void KeepTopRowWhole();
};
