// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SessionListModel.h"

#include <QWidget>

#include <functional>

class Environment;
class RecordList;
class SessionTable;

// "Session Log": every session of the log under a caption strip, and "Export..." to save the
// list as a CSV file.
class ReportSessionLogPage : public QWidget {
    Q_OBJECT
public:
    // pauseTick and resumeTick hold the main window's tick while the file is written.
    ReportSessionLogPage(const RecordList& records, Environment& environment, std::function<bool()> pauseTick,
                         std::function<void(bool)> resumeTick, QWidget* parent = nullptr);

    // The log as it is now, the newest session in view.
    void Load();
    // "Export...".
    void btnExportClick();

private:
    Environment& Env;
    std::function<bool()> PauseTick;
    std::function<void(bool)> ResumeTick;
    SessionListModel SessionRows;
    SessionTable* lvLog = nullptr;
};
