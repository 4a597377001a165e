// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QStandardItemModel>

#include <functional>

class Environment;
class IPHistory;
class QLabel;
class QTableView;

// The modal list of the public addresses recorded so far, newest first, with their export and
// their clearing. It works on the main window's history, so that a Clear here also empties what
// the next recording writes; Close ends it accepted.
class TfmTBShowIPs : public QDialog {
    Q_OBJECT
public:
    static constexpr int DialogWidth = 360;
    static constexpr int DialogHeight = 400;

    // pauseTick stops the tick and says whether it ran; resumeTick starts it again if it did.
    TfmTBShowIPs(IPHistory& history, Environment& environment, std::function<bool()> pauseTick,
                 std::function<void(bool)> resumeTick, QWidget* parent = nullptr);

    // Reads the file into the history and the list, newest first. Runs when the window is made.
    void LoadHistoryList();
    // What the last reading found wrong with the file (set aside, see IPHistory::LoadIPHistory);
    // empty when nothing. The window shows it under the list too.
    QString LoadNotice() const { return Notice; }

    void btnExportClick();
    void btnClearClick();
    void btnCloseClick() { accept(); }

private:
    void CreateControls();

    IPHistory& History;
    Environment& Env;
    std::function<bool()> PauseTick;
    std::function<void(bool)> ResumeTick;
    QStandardItemModel HistoryRows;
    QString Notice;

    QTableView* lvLog = nullptr;
    QLabel* lblNotice = nullptr;
};
