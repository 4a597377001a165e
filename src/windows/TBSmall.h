// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class DragPicture;
class ImageView;
class MeterModel;
class QLabel;
class QPushButton;
class QSizeGrip;

// The compact, always-on-top stand-in for the main window: the two graphs and the two current
// rates, all drawn by the main window's tick, never by the window itself. It keeps its bounds in
// the settings when resized or closed by the window manager; a move alone is not kept.
class TfmTBSmall : public QWidget {
    Q_OBJECT
public:
    static constexpr int TopHeight = 20;
    static constexpr int BottomHeight = 21;

    explicit TfmTBSmall(MeterModel& model, QWidget* parent = nullptr);

    // Shares the height inside the border between the two graphs, below the title strip and above
    // the rates, and gives the graph images the size of their views.
    void LayoutSmallWindow();
    // The tick has drawn the graph images, or has new rates.
    void ShowGraph();
    void ShowRates();
    // Copies the window's bounds into the settings.
    void StoreBounds();

signals:
    // The close button: back to the main window.
    void CloseClicked();
    // Closed by other means, the window manager's close: already hidden, its bounds stored.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    MeterModel& Model;
    QWidget* pnlBase;
    QWidget* pnlTop;
    DragPicture* imgBarTop;
    QWidget* shpTitleBar;
    QLabel* lblCaption;
    QPushButton* btnClose;
    ImageView* pbOnScreenRx;
    QWidget* shpBWSplit;
    ImageView* pbOnScreenTx;
    QWidget* pnlBottom;
    QLabel* lblRx;
    QLabel* lblTx;
    QSizeGrip* grpResize;
};
