// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ReportAnimation.h"
#include "ReportWindow.h"
#include "SessionListModel.h"
#include "UsageAggregation.h"

#include <QTimer>

#include <array>
#include <functional>

class BarChart;
class Environment;
class QComboBox;
class QLabel;
class QPieSeries;
class QPushButton;
class QStackedWidget;
class RecordList;
class SessionTable;

// The reports window: the last seven active days as bars and a pie beside the live totals, the
// days of a chosen month, the months of a chosen year, and the list of every session. It is made
// at the first "Reports" of a run and kept, hidden when closed; each showing loads every page
// anew after the opening animation, and the tick keeps the live totals current meanwhile, also
// while it is hidden.
class TfmTBReport : public ReportWindow {
    Q_OBJECT
public:
    static constexpr int WindowWidth = 960;
    static constexpr int WindowHeight = 678;
    enum ReportPage { PageSummary, PageMonthly, PageYearly, PageSessionLog };

    TfmTBReport(const RecordList& records, Environment& environment, std::function<bool()> pauseTick,
                std::function<void(bool)> resumeTick, QWidget* parent = nullptr);
    ~TfmTBReport() override;

    void ShowReports() override;
    // One step of the opening animation, once the bars before it have been painted; the last
    // one loads every page.
    void tmr250Timer();
    bool Animating() const { return tmr250.isActive(); }

    void LiveUpdate(double durationDays, qint64 sent, qint64 received) override;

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

    SessionTable* lvLog = nullptr;
};
