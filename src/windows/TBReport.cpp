// SPDX-License-Identifier: GPL-3.0-or-later
#include "TBReport.h"

#include "CsvExport.h"
#include "DialogSkin.h"
#include "Environment.h"
#include "Globals.h"
#include "LogFile.h"
#include "ReportCharts.h"
#include "SessionTable.h"
#include "Settings.h"
#include "SkinArt.h"
#include "SkinWidgets.h"

#include <QChart>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLocale>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedWidget>

namespace {

const QColor CaptionColor(0xC8, 0xC8, 0xC8);

const QString StyleSheet = DialogButtonStyle + DialogListStyle + QStringLiteral(
    "QLabel { font-family: 'DejaVu Sans'; background: transparent; }"
    "QPushButton[role='page'] { font-size: 13px; font-weight: bold; text-align: left; padding-left: 14px;"
    " border-radius: 4px; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3A3A3A, stop:1 #1E1E1E); }"
    "QPushButton[role='page']:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
    " stop:0 #4A4A4A, stop:1 #2A2A2A); }"
    "QPushButton[role='page']:checked { color: #FFFFFF; border-left: 4px solid #5E0000;"
    " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4A4A4A, stop:1 #2E2E2E); }"
    "QComboBox { color: #E8E8E8; background: #2B2B2B; border: 1px solid #3C4148; border-radius: 2px;"
    " padding: 2px 6px; font-family: 'DejaVu Sans'; font-size: 11px;"
    " selection-background-color: #5E0000; selection-color: #FFFFFF; }"
    "QComboBox QAbstractItemView { color: #E8E8E8; background: #1D1D1D; border: 1px solid #3C4148;"
    " selection-background-color: #5E0000; selection-color: #FFFFFF; outline: none; }");

QLabel* TextLabel(QWidget* parent, const QString& objectName, const QRect& geometry, const QString& text,
                  int pixelSize, bool bold, const QColor& color)
{
    QLabel* label = SkinLabel(parent, objectName, geometry, pixelSize, bold, color);
    label->setText(text);
    return label;
}

template <typename Values>
QList<qreal> AsBarValues(const Values& values)
{
    QList<qreal> result;
    for (const auto value : values)
        result << qreal(value);
    return result;
}

} // namespace

TfmTBReport::TfmTBReport(const RecordList& records, Environment& environment, std::function<bool()> pauseTick,
                         std::function<void(bool)> resumeTick, QWidget* parent)
    : ReportWindow(parent, Qt::Window | Qt::FramelessWindowHint), Records(records), Env(environment),
      PauseTick(std::move(pauseTick)), ResumeTick(std::move(resumeTick)),
      SessionRows(records, SessionListModel::Columns::Reports)
{
    setObjectName(QStringLiteral("TfmTBReport"));
    setWindowTitle(QStringLiteral("Tallybird Reports"));
    setFixedSize(WindowWidth, WindowHeight);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setStyleSheet(StyleSheet);

    CreateTopBar();
    CreatePageButtons();
    CreateBottomBar();
    pgControlBase = new QStackedWidget(this);
    pgControlBase->setObjectName(QStringLiteral("pgControlBase"));
    pgControlBase->setGeometry(180, 30, 780, 618);
    pgControlBase->addWidget(CreateSummaryPage());
    pgControlBase->addWidget(CreateMonthlyPage());
    pgControlBase->addWidget(CreateYearlyPage());
    pgControlBase->addWidget(CreateSessionLogPage());

    tmr250.setInterval(100);
    connect(&tmr250, &QTimer::timeout, this, &TfmTBReport::tmr250Timer);
    // Each step of the animation stays 100 ms from the paint that shows it, the first one too,
    // however long the window takes to show.
    chartSummaryTx->Painted = [this] {
        if (Animation.FrameShown() && tmr250.isActive())
            tmr250.start();
    };

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfmTBReport::~TfmTBReport() = default;

void TfmTBReport::CreateTopBar()
{
    auto* imgBarTop = new DragPicture(this);
    imgBarTop->setObjectName(QStringLiteral("imgBarTop"));
    imgBarTop->setGeometry(0, 0, WindowWidth, 30);
    imgBarTop->SetPicture(SkinArt::TitleBarPicture(imgBarTop->size(), QString()));
    TextLabel(imgBarTop, QStringLiteral("lblTitle"), QRect(34, 6, 200, 18), QStringLiteral("Tallybird Reporting"), 13,
              true, QColor(0xF0, 0xF0, 0xF0));
    lblActiveTabDesc = TextLabel(imgBarTop, QStringLiteral("lblActiveTabDesc"), QRect(240, 7, 200, 16),
                                 QStringLiteral("[Summary Stats]"), 11, false, CaptionColor);
    QPushButton* btnClose = SkinButton(imgBarTop, QStringLiteral("btnClose"), QStringLiteral("X"),
                                       QRect(WindowWidth - 30, 6, 22, 18));
    connect(btnClose, &QPushButton::clicked, this, &TfmTBReport::btnCloseClick);
}

void TfmTBReport::CreatePageButtons()
{
    const std::array<std::pair<const char*, const char*>, 4> buttons{{{"btnSummary", "Summary Stats"},
                                                                      {"btnMonthly", "Monthly Transfer"},
                                                                      {"btnYearlyTransfer", "Yearly Transfer"},
                                                                      {"btnSessionLog", "Session Log"}}};
    for (int page = 0; page < int(buttons.size()); ++page) {
        QPushButton* button =
            SkinButton(this, QString::fromLatin1(buttons[size_t(page)].first),
                       QString::fromLatin1(buttons[size_t(page)].second), QRect(10, 50 + page * 76, 160, 60));
        button->setProperty("role", QStringLiteral("page"));
        button->setCheckable(true);
        button->setAutoExclusive(true);
        connect(button, &QPushButton::clicked, this, [this, page] { ShowPage(ReportPage(page)); });
        PageButtons[size_t(page)] = button;
    }
}

void TfmTBReport::CreateBottomBar()
{
    QWidget* bar = ColoredPanel(this, QRect(0, 648, WindowWidth, 30), QColor(0x1D, 0x1D, 0x1D));
    auto* lblWeb = new ClickablePicture(SkinArt::WebLinkPicture, bar,
                                        [this] { Env.OpenUrl(QUrl(SettingsStore::ProductWebAddress)); });
    lblWeb->setObjectName(QStringLiteral("lblWeb"));
    lblWeb->setGeometry(WindowWidth - 106, 6, 96, 19);
    lblWeb->setToolTip(SettingsStore::ProductWebAddress);
}

QWidget* TfmTBReport::CreateSummaryPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabSummary"));
    TextLabel(page, QStringLiteral("lblSummaryRx"), QRect(10, 8, 375, 16),
              QStringLiteral("Data Received - Last 7 active days (MegaBytes per day)"), 11, true, CaptionColor);
    chartSummaryRx = new BarChart(page, QStringLiteral("chartSummaryRx"), QRect(10, 26, 375, 280), ReceivedColor,
                                  BarLabels::Upright);
    TextLabel(page, QStringLiteral("lblSummaryTx"), QRect(395, 8, 375, 16),
              QStringLiteral("Data Sent - Last 7 active days (MegaBytes per day)"), 11, true, CaptionColor);
    chartSummaryTx =
        new BarChart(page, QStringLiteral("chartSummaryTx"), QRect(395, 26, 375, 280), SentColor, BarLabels::Upright);

    TextLabel(page, QStringLiteral("lblSummaryPie"), QRect(10, 322, 375, 16),
              QStringLiteral("Download versus Upload - Last 7 active days (MegaBytes)"), 11, true, CaptionColor);
    QChart* pie = ReportChart();
    PieSeries = new QPieSeries;
    pie->addSeries(PieSeries);
    pie->legend()->setAlignment(Qt::AlignBottom);
    ReportChartView(pie, page, QStringLiteral("chartPieSummary"), QRect(10, 340, 375, 268));

    QWidget* panel = ColoredPanel(page, QRect(395, 322, 375, 286), QColor(0x14, 0x14, 0x14));
    panel->setObjectName(QStringLiteral("pnlLiveTotals"));
    TextLabel(panel, QStringLiteral("lblLiveTotals"), QRect(10, 8, 200, 18), QStringLiteral("Live Totals"), 14, true,
              QColor(0xF0, 0xF0, 0xF0));
    lblDate = TextLabel(panel, QStringLiteral("lblDate"), QRect(10, 34, 355, 16), QStringLiteral("10/10/10"), 11,
                        false, CaptionColor);

    const std::array<std::pair<const char*, QColor>, 4> heads{
        {{"Download", ReceivedColor}, {"Upload", SentColor}, {"Duration", Qt::white}, {"Total", Qt::white}}};
    const std::array<const char*, 5> rows{"Current:", "Today:", "This Week:", "This Month:", "This Year:"};
    const std::array<const char*, 5> rowNames{"Current", "Today", "Week", "Month", "Year"};
    const std::array<const char*, 4> cellNames{"D", "U", "Tm", "T"};
    constexpr int firstColumn = 86;
    constexpr int columnWidth = 70;
    for (int column = 0; column < 4; ++column) {
        QLabel* head = TextLabel(panel, QStringLiteral("lblHead") + QString::fromLatin1(heads[size_t(column)].first),
                                 QRect(firstColumn + column * columnWidth, 70, columnWidth - 4, 16),
                                 QString::fromLatin1(heads[size_t(column)].first), 11, true,
                                 heads[size_t(column)].second);
        head->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    for (int row = 0; row < 5; ++row) {
        const int y = 98 + row * 34;
        TextLabel(panel, QStringLiteral("lblRow") + QString::fromLatin1(rowNames[size_t(row)]), QRect(10, y, 76, 16),
                  QString::fromLatin1(rows[size_t(row)]), 11, true, CaptionColor);
        for (int column = 0; column < 4; ++column) {
            const QString design = column == 2 ? QStringLiteral("000:00:00")
                                   : row == 0  ? QStringLiteral("0 bytes")
                                               : QStringLiteral("0");
            QLabel* cell = TextLabel(panel,
                                     QStringLiteral("lbl") + QString::fromLatin1(rowNames[size_t(row)]) +
                                         QString::fromLatin1(cellNames[size_t(column)]),
                                     QRect(firstColumn + column * columnWidth, y, columnWidth - 4, 16), design, 11,
                                     false, QColor(0xE0, 0xE0, 0xE0));
            cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            TotalCells[size_t(row)][size_t(column)] = cell;
        }
    }
    return page;
}

QWidget* TfmTBReport::CreateMonthlyPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabMonthly"));
    TextLabel(page, QStringLiteral("lblSelectMonth"), QRect(10, 12, 230, 16),
              QStringLiteral("Select the month and year to view:"), 11, true, CaptionColor);
    cmbMonths = new QComboBox(page);
    cmbMonths->setObjectName(QStringLiteral("cmbMonths"));
    cmbMonths->setGeometry(250, 8, 120, 24);
    const QLocale english(QLocale::English);
    for (int month = 1; month <= 12; ++month)
        cmbMonths->addItem(english.standaloneMonthName(month));
    cmbYears = new QComboBox(page);
    cmbYears->setObjectName(QStringLiteral("cmbYears"));
    cmbYears->setGeometry(380, 8, 80, 24);
    const auto monthChanged = [this] { FillMonthCharts(cmbMonths->currentIndex() + 1); };
    connect(cmbMonths, &QComboBox::currentIndexChanged, this, monthChanged);
    connect(cmbYears, &QComboBox::currentIndexChanged, this, monthChanged);

    lblDataRxMonth = TextLabel(page, QStringLiteral("lblDataRxMonth"), QRect(10, 44, 760, 16),
                               QStringLiteral("Data Received for the chosen month (MegaBytes per day)"), 11, true,
                               CaptionColor);
    // Day numbers: a month of dates would not fit under the bars, even standing upright.
    chartMonthRx =
        new BarChart(page, QStringLiteral("chartMonthRx"), QRect(10, 62, 760, 262), ReceivedColor, BarLabels::Numbers);
    lblDataTxMonth = TextLabel(page, QStringLiteral("lblDataTxMonth"), QRect(10, 334, 760, 16),
                               QStringLiteral("Data Sent for the chosen month (MegaBytes per day)"), 11, true,
                               CaptionColor);
    chartMonthTx =
        new BarChart(page, QStringLiteral("chartMonthTx"), QRect(10, 352, 760, 262), SentColor, BarLabels::Numbers);
    return page;
}

QWidget* TfmTBReport::CreateYearlyPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabYearly"));
    TextLabel(page, QStringLiteral("lblSelectYear"), QRect(10, 12, 230, 16), QStringLiteral("Select the year to view:"),
              11, true, CaptionColor);
    cmbYearlyYears = new QComboBox(page);
    cmbYearlyYears->setObjectName(QStringLiteral("cmbYearlyYears"));
    cmbYearlyYears->setGeometry(250, 8, 80, 24);
    connect(cmbYearlyYears, &QComboBox::currentIndexChanged, this,
            [this] { FillYearCharts(cmbYearlyYears->currentText().toInt()); });

    lblDataRxYear = TextLabel(page, QStringLiteral("lblDataRxYear"), QRect(10, 44, 760, 16),
                              QStringLiteral("Data Received for the chosen year (MegaBytes per day)"), 11, true,
                              CaptionColor);
    chartYearRx = new BarChart(page, QStringLiteral("chartYearRx"), QRect(10, 62, 760, 262), ReceivedColor);
    lblDataTxYear = TextLabel(page, QStringLiteral("lblDataTxYear"), QRect(10, 334, 760, 16),
                              QStringLiteral("Data Sent for the chosen year (MegaBytes per day)"), 11, true,
                              CaptionColor);
    chartYearTx = new BarChart(page, QStringLiteral("chartYearTx"), QRect(10, 352, 760, 262), SentColor);
    return page;
}

QWidget* TfmTBReport::CreateSessionLogPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabSessionLog"));
    // The caption strip names the columns beneath it; the byte columns are right-aligned.
    const std::array<std::pair<const char*, int>, 7> columns{{{"Date", 80},
                                                              {"Time", 80},
                                                              {"Duration", 70},
                                                              {"Upload", 100},
                                                              {"Download", 100},
                                                              {"Local IP", 140},
                                                              {"Remote IP", 140}}};
    int x = 11;
    for (int column = 0; column < int(columns.size()); ++column) {
        const auto& [caption, width] = columns[size_t(column)];
        QLabel* label = TextLabel(page, QStringLiteral("lblLogCaption%1").arg(column), QRect(x + 3, 8, width - 8, 16),
                                  QString::fromLatin1(caption), 11, true, CaptionColor);
        if (column == 3 || column == 4)
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        x += width;
    }
    lvLog = new SessionTable(page);
    lvLog->setObjectName(QStringLiteral("lvLog"));
    lvLog->setGeometry(10, 26, 760, 548);
    lvLog->setModel(&SessionRows);
    LetTabLeaveList(*lvLog);
    for (int column = 0; column < int(columns.size()); ++column)
        lvLog->setColumnWidth(column, columns[size_t(column)].second);

    QPushButton* btnExport =
        SkinButton(page, QStringLiteral("btnExport"), QStringLiteral("Export..."), QRect(10, 584, 90, 24));
    connect(btnExport, &QPushButton::clicked, this, &TfmTBReport::btnExportClick);
    return page;
}

int TfmTBReport::CurrentPage() const
{
    return pgControlBase->currentIndex();
}

void TfmTBReport::ShowPage(ReportPage page)
{
    static const std::array<QString, 4> descriptions{QStringLiteral("[Summary Stats]"),
                                                     QStringLiteral("[Monthly Transfer]"),
                                                     QStringLiteral("[Yearly Transfer]"), QStringLiteral("[Session Log]")};
    pgControlBase->setCurrentIndex(page);
    PageButtons[size_t(page)]->setChecked(true);
    lblActiveTabDesc->setText(descriptions[size_t(page)]);
}

void TfmTBReport::ShowReports()
{
    ShowPage(PageSummary);
    Animation.Start();
    ShowPlaceholderBars();
    tmr250.start();
}

void TfmTBReport::ShowPlaceholderBars()
{
    QStringList labels;
    for (int bar = 1; bar <= ReportAnimation::BarCount; ++bar)
        labels << QString::number(bar);
    chartSummaryRx->SetBars(labels, AsBarValues(Animation.Received()));
    chartSummaryTx->SetBars(labels, AsBarValues(Animation.Sent()));
}

void TfmTBReport::tmr250Timer()
{
    const ReportAnimation::Stage stage = Animation.Step();
    if (stage == ReportAnimation::Stage::Waiting)
        return;
    chartSummaryRx->SetValues(AsBarValues(Animation.Received()));
    chartSummaryTx->SetValues(AsBarValues(Animation.Sent()));
    if (stage == ReportAnimation::Stage::Moved)
        return;
    tmr250.stop();
    FillSummary();
    FillRecentCharts();
    FillYearLists();
    {
        const QSignalBlocker quiet(cmbMonths);
        cmbMonths->setCurrentIndex(Env.Now().date().month() - 1);
    }
    FillMonthCharts(cmbMonths->currentIndex() + 1);
    FillYearCharts(cmbYearlyYears->currentText().toInt());
    FillSessionLog();
}

void TfmTBReport::LiveUpdate(double durationDays, qint64 sent, qint64 received)
{
    std::array<QLabel*, 4>& current = TotalCells[0];
    current[0]->setText(FormatBytes2(received));
    current[1]->setText(FormatBytes2(sent));
    current[2]->setText(FormatDuration(durationDays));
    current[3]->setText(FormatBytes2(UsageAggregation::SaturatingAdd(received, sent)));
    FillSummary();
}

void TfmTBReport::FillSummary()
{
    const QDate today = Env.Now().date();
    lblDate->setText(QLocale().toString(today, QStringLiteral("dddd, MMMM d, yyyy")) +
                     QStringLiteral("    (Week Number: %1)").arg(today.weekNumber()));
    const std::array<UsageAggregation::PeriodSums, 4> sums = Totals.Sums(Records, today);
    for (int period = 0; period < 4; ++period) {
        const UsageAggregation::PeriodTotals texts = UsageAggregation::FormatPeriod(sums[size_t(period)]);
        std::array<QLabel*, 4>& cells = TotalCells[size_t(period) + 1];
        cells[0]->setText(texts.Download);
        cells[1]->setText(texts.Upload);
        cells[2]->setText(texts.Duration);
        cells[3]->setText(texts.Total);
    }
}

void TfmTBReport::FillRecentCharts()
{
    if (Records.RecordCount() == 0)
        return;
    const UsageAggregation::RecentDaysFigures recent = UsageAggregation::RecentDays(Records);
    ShowEntries(*chartSummaryRx, *chartSummaryTx, recent.Days);
    PieSeries->clear();
    const std::array<std::tuple<QString, qint64, QColor>, 2> slices{
        {{QStringLiteral("Download"), recent.ReceivedMB, ReceivedColor},
         {QStringLiteral("Upload"), recent.SentMB, SentColor}}};
    for (const auto& [name, megabytes, color] : slices) {
        QPieSlice* slice = PieSeries->append(QStringLiteral("%1 (%2 MB)").arg(name).arg(megabytes), qreal(megabytes));
        slice->setColor(color);
        slice->setBorderColor(Qt::black);
        slice->setLabelVisible(false);
    }
}

// The years that hold records and the current one; a year chosen before stays chosen.
void TfmTBReport::FillYearLists()
{
    const int currentYear = Env.Now().date().year();
    QStringList years;
    for (const int year : UsageAggregation::ReportYears(Records, currentYear))
        years << QString::number(year);
    for (QComboBox* list : {cmbYears, cmbYearlyYears}) {
        const QString chosen = list->count() > 0 ? list->currentText() : QString::number(currentYear);
        const QSignalBlocker quiet(list);
        list->clear();
        list->addItems(years);
        list->setCurrentIndex(std::max(0, int(years.indexOf(chosen))));
    }
}

void TfmTBReport::FillMonthCharts(int month)
{
    if (Records.RecordCount() == 0)
        return;
    const QString chosen = cmbMonths->currentText() + QLatin1Char(' ') + cmbYears->currentText();
    lblDataRxMonth->setText(QStringLiteral("Data Received for ") + chosen + QStringLiteral(" (MegaBytes per day)"));
    lblDataTxMonth->setText(QStringLiteral("Data Sent for ") + chosen + QStringLiteral(" (MegaBytes per day)"));
    ShowEntries(*chartMonthRx, *chartMonthTx,
                UsageAggregation::MonthDays(Records, month, cmbYears->currentText().toInt()), EntryName::DayOfMonth);
}

void TfmTBReport::FillYearCharts(int year)
{
    if (Records.RecordCount() == 0)
        return;
    const QString chosen = cmbYearlyYears->currentText();
    lblDataRxYear->setText(QStringLiteral("Data Received per month for ") + chosen +
                           QStringLiteral(" (MegaBytes per day)"));
    lblDataTxYear->setText(QStringLiteral("Data Sent per month for ") + chosen + QStringLiteral(" (MegaBytes per day)"));
    ShowEntries(*chartYearRx, *chartYearTx, UsageAggregation::YearMonths(Records, year));
}

void TfmTBReport::FillSessionLog()
{
    SessionRows.Fill();
    lvLog->ShowNewest();
}

void TfmTBReport::btnExportClick()
{
    if (CsvExport::ExportList(Env, this, SessionRows, PauseTick, ResumeTick))
        Env.ShowMessage(this, CsvExport::CompleteMessage);
}
