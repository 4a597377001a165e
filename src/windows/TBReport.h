// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ReportAnimation.h"
#include "SessionListModel.h"
#include "UsageAggregation.h"

#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>

class BarChart;
class Environment;
class QComboBox;
class QLabel;
class QPieSeries;
class QPushButton;
class QStackedWidget;
class QTableView;
class RecordList;

// The reports window: the last seven active days as bars and a pie beside the live totals, the
// days of a chosen month, the months of a chosen year, and the list of every session. It is made
// at the first "Reports" of a run and kept, hidden when closed; each showing loads every page
// anew after the opening animation, and the tick keeps the live totals current meanwhile, also
// while it is hidden.
class TfmTBReport : public QWidget {
    Q_OBJECT
public:
    static constexpr int WindowWidth = 960;
    static constexpr int WindowHeight = 678;
    enum ReportPage { PageSummary, PageMonthly, PageYearly, PageSessionLog };

    // pauseTick stops the main window's tick and says whether it ran; resumeTick starts it again
    // if it did.
    TfmTBReport(const RecordList& records, Environment& environment, std::function<bool()> pauseTick,
                std::function<void(bool)> resumeTick, QWidget* parent = nullptr);
    ~TfmTBReport() override;

    // "Reports" in the main window: the Summary page, the placeholder bars and the animation.
    void ShowReports();
    // One step of the opening animation; the last one loads every page.
    void tmr250Timer();
    bool Animating() const { return tmr250.isActive(); }

    // The session in progress, from the tick: its duration in days and its two totals.
    void LiveUpdate(double durationDays, qint64 sent, qint64 received);

    void btnSummaryClick() { ShowPage(PageSummary); }
    void btnMonthlyClick() { ShowPage(PageMonthly); }
    void btnYearlyTransferClick() { ShowPage(PageYearly); }
    void btnSessionLogClick() { ShowPage(PageSessionLog); }
    void btnCloseClick() { hide(); }
    // "Export..." under the session list.
    void btnExportClick();

    int CurrentPage() const;

private:
    void CreateTopBar();
    void CreatePageButtons();
    void CreateBottomBar();
    QWidget* CreateSummaryPage();
    QWidget* CreateMonthlyPage();
    QWidget* CreateYearlyPage();
    QWidget* CreateSessionLogPage();

    void ShowPage(ReportPage page);
    void ShowPlaceholderBars();
    void FillSummary();
    void FillRecentCharts();
    void FillYearLists();
    void FillMonthCharts(int month);
    void FillYearCharts(int year);
    void FillSessionLog();

    const RecordList& Records;
    Environment& Env;
    std::function<bool()> PauseTick;
    std::function<void(bool)> ResumeTick;
    ReportAnimation Animation;
    UsageAggregation::LiveTotals Totals;
    SessionListModel SessionRows;
    QTimer tmr250;

    QLabel* lblActiveTabDesc = nullptr;
    QStackedWidget* pgControlBase = nullptr;
    std::array<QPushButton*, 4> PageButtons{};

    BarChart* chartSummaryRx = nullptr;
    BarChart* chartSummaryTx = nullptr;
    QPieSeries* PieSeries = nullptr;
    QLabel* lblDate = nullptr;
    // The Current, Today, This Week, This Month and This Year rows; in each the Download,
    // Upload, Duration and Total cells.
    std::array<std::array<QLabel*, 4>, 5> TotalCells{};

    QComboBox* cmbMonths = nullptr;
    QComboBox* cmbYears = nullptr;
    QLabel* lblDataRxMonth = nullptr;
    QLabel* lblDataTxMonth = nullptr;
    BarChart* chartMonthRx = nullptr;
    BarChart* chartMonthTx = nullptr;

    QComboBox* cmbYearlyYears = nullptr;
    QLabel* lblDataRxYear = nullptr;
    QLabel* lblDataTxYear = nullptr;
    BarChart* chartYearRx = nullptr;
    BarChart* chartYearTx = nullptr;

    QTableView* lvLog = nullptr;
};
