// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ReportAnimation.h"
#include "ReportWindow.h"

#include <QTimer>

#include <array>
#include <functional>

class Environment;
class QLabel;
class QPushButton;
class QStackedWidget;
class RecordList;
class ReportMonthlyPage;
class ReportSessionLogPage;
class ReportSummaryPage;
class ReportYearlyPage;

// The reports window: the frame, a button for each of its four pages (the last seven active
// days beside the live totals, the days of a chosen month, the months of a chosen year, the list
// of every session) and the page shown. It is made at the first "Reports" of a run and kept,
// hidden when closed; each showing loads every page anew after the opening animation, and the
// tick keeps the live totals current meanwhile, also while it is hidden.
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
    void ShowPage(ReportPage page);

    Environment& Env;
    ReportAnimation Animation;
    QTimer tmr250;

    QLabel* lblActiveTabDesc = nullptr;
    QStackedWidget* pgControlBase = nullptr;
    std::array<QPushButton*, 4> PageButtons{};
    ReportSummaryPage* SummaryPage = nullptr;
    ReportMonthlyPage* MonthlyPage = nullptr;
    ReportYearlyPage* YearlyPage = nullptr;
    ReportSessionLogPage* SessionLogPage = nullptr;
};
