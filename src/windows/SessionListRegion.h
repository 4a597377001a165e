// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SessionListModel.h"

#include <QWidget>

#include <functional>

class Environment;
class MeterModel;
class SessionTable;

// The session list under its caption strip, with "Export", "Clear", "Delete", "About" and the
// link to the product's site in the bar beneath it.
class SessionListRegion : public QWidget {
    Q_OBJECT
public:
    // pauseTick stops the tick and says whether it ran; resumeTick starts it again if it did.
    SessionListRegion(MeterModel& model, Environment& environment, std::function<bool()> pauseTick,
                      std::function<void(bool)> resumeTick, QWidget* parent);

    // Fills the list from the records and scrolls to the newest; the first fill makes the list.
    void FillSessionList();

    void btnExportClick();
    void btnDeleteClick();
    void btnClearClick();

signals:
    // The main window opens the about window, as its menu does.
    void AboutClicked();

private:
    class EmptyListPicture;

    void MakeList();

    MeterModel& Model;
    Environment& Env;
    std::function<bool()> PauseTick;
    std::function<void(bool)> ResumeTick;
    SessionListModel SessionRows;
    SessionTable* lvLog = nullptr;
    QWidget* ListStandIn;
};
