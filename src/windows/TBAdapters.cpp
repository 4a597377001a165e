// SPDX-License-Identifier: GPL-3.0-or-later
#include "TBAdapters.h"

#include "AdapterSelection.h"
#include "PagedDialog.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Used both as the window title and as the title handed to the frame.
const QString DialogTitle = QStringLiteral("Network Adapter Settings");
// The caption keeps a trailing space; the accessible name below trims it off.
const QString SelectionCaption = QStringLiteral("Network Interface Selection ");

// A page of the stack: one section under the selection caption.
struct PageParts {
    QWidget* Page;
    QVBoxLayout* Group;
};

// It adds a page to the frame with a captioned section on it, and the stretch after the section
// keeps the section at the top. It returns the page widget (the layout's parent), to be the parent
// of new controls, and the section's layout, to place them in.
PageParts Page(PagedDialogFrame& frame, const QString& objectName, const QString& heading, const QString& information)
{
    QVBoxLayout* layout = frame.AddPage(objectName);
    QVBoxLayout* group = AddDialogSection(layout, objectName, heading, information, SelectionCaption);
    layout->addStretch();
    return {layout->parentWidget(), group};
}

} // namespace

// CreateControls must come first: FormCreate fills the widgets it made from Prefs and the adapter
// names.
TfmTBAdapters::TfmTBAdapters(SettingsRecord& settings, const QStringList& availAdapters,
                             std::function<void()> saveSettings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), Prefs(settings), SaveSettings(std::move(saveSettings))
{
    setObjectName(QStringLiteral("fmTBAdapters"));
    setWindowTitle(DialogTitle);
    setFixedSize(DialogWidth, DialogHeight);
    CreateControls();
    FormCreate(availAdapters);
    CentreOnScreen(*this);
}

// Defined here, where PagedDialogFrame is a complete type, so the unique_ptr can delete it; the
// header only declares the class.
TfmTBAdapters::~TfmTBAdapters() = default;

void TfmTBAdapters::CreateControls()
{
    // The page buttons are listed in the order the pages are added below.
    Frame = std::make_unique<PagedDialogFrame>(
        *this, DialogTitle,
        QList<PagedDialogFrame::PageButton>{{QStringLiteral("btnAdapters"), QStringLiteral("Adapters")},
                                            {QStringLiteral("btnGraphScale"), QStringLiteral("Graph Scale")}});

    PageParts adapters =
        Page(*Frame, QStringLiteral("tsAdapters"), QStringLiteral("Adapters"),
             QStringLiteral("Tallybird can monitor all types of network connections.  Supported "
                            "connection types include: DSL, Cable, WiFi, LAN, ISDN, GPRS, 3G and "
                            "Dial-up.  You can choose to monitor all or a single Network connection."));
    cmbAdapters = new QComboBox(adapters.Page);
    cmbAdapters->setObjectName(QStringLiteral("cmbAdapters"));
    // The accessible name is the caption without its trailing space.
    cmbAdapters->setAccessibleName(SelectionCaption.trimmed());
    adapters.Group->addWidget(cmbAdapters);
    QFrame* tip = DialogFrame(adapters.Page, QStringLiteral("pnlTip"));
    auto* tipLayout = new QVBoxLayout(tip);
    tipLayout->setContentsMargins(10, 6, 6, 6);
    tipLayout->setSpacing(2);
    tipLayout->addWidget(DialogLabel(tip, QStringLiteral("lblTipHeading"), QStringLiteral("Tip "), "tip"));
    tipLayout->addWidget(WrappedDialogLabel(
        tip, QStringLiteral("lblTip"),
        QStringLiteral("If you are unsure about your Adapter, choose \"All Connections (Adapters)\".  Tallybird will "
                       "then collect statistics from all your computer's network adapters, including LAN, WAN, GPRS, "
                       "3G and Dialup.  This is the default option.")));
    adapters.Group->addWidget(tip);

    PageParts graphScale =
        Page(*Frame, QStringLiteral("tsGraphScale"), QStringLiteral("Graph Scale"),
             QStringLiteral("Choose the connection type that most closely matches your hardware.  Alternatively, "
                            "specify your connection speed or choose 'Auto Scale' and Tallybird will adjust your "
                            "graph scale automatically."));
    auto* typeRow = new QHBoxLayout;
    typeRow->setSpacing(8);
    typeRow->addWidget(
        DialogLabel(graphScale.Page, QStringLiteral("lblConnectionType"), QStringLiteral("Connection Type"), "field"));
    cmbSpeed = new QComboBox(graphScale.Page);
    cmbSpeed->setObjectName(QStringLiteral("cmbSpeed"));
    // Stretch factor 1 gives the combo box the row's spare width, while the label keeps its own
    // size.
    typeRow->addWidget(cmbSpeed, 1);
    graphScale.Group->addLayout(typeRow);
    graphScale.Group->addWidget(WrappedDialogLabel(
        graphScale.Page, QStringLiteral("lblInstruction"),
        QStringLiteral("If you chose 'Specify Speed' as a Connection Type, enter below the connection speed that "
                       "matches your hardware's maximum connection speed.")));
    auto* speedRow = new QHBoxLayout;
    speedRow->setSpacing(8);
    speedRow->addWidget(
        DialogLabel(graphScale.Page, QStringLiteral("lblSpecifySpeed"), QStringLiteral("Specify Speed"), "field"));
    spinBPS = new QSpinBox(graphScale.Page);
    spinBPS->setObjectName(QStringLiteral("spinBPS"));
    // QSpinBox clamps its value to this range, so a stored speed outside it is shown clamped when
    // FormCreate sets it.
    spinBPS->setRange(MinTypedBps, MaxTypedBps);
    spinBPS->setSingleStep(TypedBpsStep);
    spinBPS->setGroupSeparatorShown(true);
    spinBPS->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    spinBPS->setMinimumWidth(100);
    ApplyDarkPalette(spinBPS);
    speedRow->addWidget(spinBPS);
    speedRow->addWidget(
        DialogLabel(graphScale.Page, QStringLiteral("lblBps"), QStringLiteral("bps (bits per second)")));
    speedRow->addStretch();
    graphScale.Group->addLayout(speedRow);

    // The combo box and spin box choices reach Prefs only through btnSaveClick.
    connect(Frame->Save, &QPushButton::clicked, this, &TfmTBAdapters::btnSaveClick);
}

void TfmTBAdapters::FormCreate(const QStringList& availAdapters)
{
    // The dialog opens on the adapter page.
    ShowPage(AdaptersPage);

    for (const LineSpeed& speed : LineSpeeds)
        cmbSpeed->addItem(speed.Text);
    const SpeedChoice speed = SpeedSelection(Prefs);
    // The stored row picks the entry, and the spin box is enabled only on the specify-speed row.
    cmbSpeed->setCurrentIndex(speed.Row);
    spinBPS->setEnabled(speed.Row == SpecifySpeedRow);
    spinBPS->setValue(speed.TypedBps);
    // Connected only now: the stored choice is shown, not picked.
    connect(cmbSpeed, &QComboBox::currentIndexChanged, this, &TfmTBAdapters::cmbSpeedChange);

    // AdapterChoices builds the entries from the available names and the stored adapter, and says
    // which entry to select.
    const AdapterList adapters = AdapterChoices(availAdapters, Prefs.MonitorAdapter);
    cmbAdapters->addItems(adapters.Entries);
    cmbAdapters->setCurrentIndex(adapters.Selected);
    // The focus goes to the adapter combo box, on the page that is shown first.
    cmbAdapters->setFocus();
}

int TfmTBAdapters::CurrentPage() const
{
    return Frame->CurrentPage();
}

void TfmTBAdapters::ShowPage(int page)
{
    Frame->ShowPage(page);
}

void TfmTBAdapters::cmbSpeedChange(int row)
{
    // Enabling follows the row in both directions, so leaving the specify-speed row disables the
    // spin box again.
    spinBPS->setEnabled(row == SpecifySpeedRow);
    // Set at once, so it stays even when the dialog is cancelled.
    if (row == SpecifySpeedRow)
        Prefs.ManualScale = 1;
}

void TfmTBAdapters::btnSaveClick()
{
    // The adapter's index and text are passed together with the speed row and the typed value;
    // ApplySelection decides what goes into Prefs.
    ApplySelection(
        Prefs, {cmbAdapters->currentIndex(), cmbAdapters->currentText(), {cmbSpeed->currentIndex(), spinBPS->value()}});
    // With no save callback, the choice stays only in Prefs.
    if (SaveSettings)
        SaveSettings();
    // The dialog is accepted only after Prefs is updated and the save callback has run.
    accept();
}
