// SPDX-License-Identifier: GPL-3.0-or-later
#include "TBAdapters.h"

#include "AdapterSelection.h"
#include "DialogSkin.h"
#include "SkinArt.h"
#include "SkinWidgets.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QString DialogTitle = QStringLiteral("Network Adapter Settings");
const QString SelectionCaption = QStringLiteral("Network Interface Selection ");

const QString StyleSheet = DialogButtonStyle + QStringLiteral(
    "QFrame#pnlSide, QStackedWidget#pgcPages { background: #1D1D1D; border: 1px solid #3C4148; }"
    "QFrame#pnlGroup { background: #242424; border: 1px solid #3C4148; border-radius: 3px; }"
    "QFrame#pnlTip { background: #161616; border: none; border-left: 3px solid #5E0000; }"
    "QLabel { color: #C8C8C8; font-family: 'DejaVu Sans'; font-size: 11px; background: transparent; border: none; }"
    "QLabel[role='heading'] { color: #F0F0F0; font-size: 16px; font-weight: bold; }"
    "QLabel[role='caption'] { color: #8A8A8A; font-size: 10px; font-weight: bold; }"
    "QLabel[role='tip'] { color: #F0F0F0; font-weight: bold; }"
    "QLabel[role='field'] { color: #E0E0E0; }"
    "QPushButton:default { border-color: #6A6F76; }"
    "QPushButton[role='page'] { font-size: 12px; font-weight: bold; }"
    "QPushButton[role='page']:checked { background: #3B3B3B; color: #FFFFFF; border-left: 4px solid #5E0000; }"
    "QComboBox { color: #E8E8E8; background: #2B2B2B; border: 1px solid #3C4148; border-radius: 2px;"
    " padding: 2px 6px; min-height: 18px; font-family: 'DejaVu Sans'; font-size: 11px;"
    " selection-background-color: #5E0000; selection-color: #FFFFFF; }"
    "QComboBox:hover { border-color: #6A6F76; }"
    "QComboBox:disabled { color: #6A6A6A; background: #262626; }"
    "QComboBox QAbstractItemView { color: #E8E8E8; background: #1D1D1D; border: 1px solid #3C4148;"
    " selection-background-color: #5E0000; selection-color: #FFFFFF; outline: none; }");

QLabel* Label(QWidget* parent, const QString& objectName, const QString& text, const char* role = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    if (role)
        label->setProperty("role", QString::fromLatin1(role));
    return label;
}

QLabel* WrappedLabel(QWidget* parent, const QString& objectName, const QString& text)
{
    QLabel* label = Label(parent, objectName, text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// The number field keeps the platform style, which draws its arrows, in the dark colours.
void ApplyDarkPalette(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, QColor(0x2B, 0x2B, 0x2B));
    palette.setColor(QPalette::Text, QColor(0xE8, 0xE8, 0xE8));
    palette.setColor(QPalette::Window, QColor(0x1D, 0x1D, 0x1D));
    palette.setColor(QPalette::WindowText, QColor(0xE8, 0xE8, 0xE8));
    palette.setColor(QPalette::Button, QColor(0x33, 0x33, 0x33));
    palette.setColor(QPalette::ButtonText, QColor(0xD0, 0xD0, 0xD0));
    palette.setColor(QPalette::Highlight, QColor(0x5E, 0x00, 0x00));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(0x26, 0x26, 0x26));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x6A, 0x6A, 0x6A));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x6A, 0x6A, 0x6A));
    widget->setPalette(palette);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    widget->setFont(font);
}

QFrame* Frame(QWidget* parent, const QString& objectName)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(objectName);
    return frame;
}

// A page of the stack: heading, information text, and a framed group under the selection caption.
struct PageParts {
    QWidget* Page;
    QVBoxLayout* Group;
};

PageParts Page(QStackedWidget* pages, const QString& objectName, const QString& heading, const QString& information)
{
    auto* page = new QWidget(pages);
    page->setObjectName(objectName);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(14, 10, 14, 12);
    layout->setSpacing(6);
    layout->addWidget(Label(page, objectName + QStringLiteral("Heading"), heading, "heading"));
    layout->addWidget(WrappedLabel(page, objectName + QStringLiteral("Information"), information));
    layout->addSpacing(4);
    layout->addWidget(Label(page, objectName + QStringLiteral("Caption"), SelectionCaption, "caption"));
    QFrame* group = Frame(page, QStringLiteral("pnlGroup"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(10, 10, 10, 10);
    groupLayout->setSpacing(8);
    layout->addWidget(group);
    layout->addStretch();
    pages->addWidget(page);
    return {page, groupLayout};
}

} // namespace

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

void TfmTBAdapters::CreateControls()
{
    setStyleSheet(DialogBaseStyle + StyleSheet);

    QFrame* base = Frame(this, QStringLiteral("pnlBase"));
    base->setGeometry(rect());
    auto* title = new DragPicture(base);
    title->setObjectName(QStringLiteral("imgBarTop"));
    title->setCursor(Qt::PointingHandCursor);
    title->setGeometry(1, 1, DialogWidth - 2, 36);
    title->SetPicture(SkinArt::TitleBarPicture(title->size(), DialogTitle));

    QFrame* side = Frame(base, QStringLiteral("pnlSide"));
    side->setGeometry(12, 46, 108, 284);
    btnAdapters = SkinButton(side, QStringLiteral("btnAdapters"), QStringLiteral("Adapters"), QRect(8, 8, 92, 48));
    btnGraphScale =
        SkinButton(side, QStringLiteral("btnGraphScale"), QStringLiteral("Graph Scale"), QRect(8, 62, 92, 48));
    for (QPushButton* button : {btnAdapters, btnGraphScale}) {
        button->setProperty("role", QStringLiteral("page"));
        button->setCheckable(true);
        button->setAutoExclusive(true);
        button->setAutoDefault(false);
    }
    connect(btnAdapters, &QPushButton::clicked, this, [this] { ShowPage(AdaptersPage); });
    connect(btnGraphScale, &QPushButton::clicked, this, [this] { ShowPage(GraphScalePage); });

    pgcPages = new QStackedWidget(base);
    pgcPages->setObjectName(QStringLiteral("pgcPages"));
    pgcPages->setGeometry(128, 46, 390, 284);

    PageParts adapters =
        Page(pgcPages, QStringLiteral("tsAdapters"), QStringLiteral("Adapters"),
             QStringLiteral("Tallybird can monitor all types of network connections.  Supported "
                            "connection types include: DSL, Cable, WiFi, LAN, ISDN, GPRS, 3G and "
                            "Dial-up.  You can choose to monitor all or a single Network connection."));
    cmbAdapters = new QComboBox(adapters.Page);
    cmbAdapters->setObjectName(QStringLiteral("cmbAdapters"));
    adapters.Group->addWidget(cmbAdapters);
    QFrame* tip = Frame(adapters.Page, QStringLiteral("pnlTip"));
    auto* tipLayout = new QVBoxLayout(tip);
    tipLayout->setContentsMargins(10, 6, 6, 6);
    tipLayout->setSpacing(2);
    tipLayout->addWidget(Label(tip, QStringLiteral("lblTipHeading"), QStringLiteral("Tip "), "tip"));
    tipLayout->addWidget(WrappedLabel(
        tip, QStringLiteral("lblTip"),
        QStringLiteral("If you are unsure about your Adapter, choose \"All Connections (Adapters)\".  Tallybird will "
                       "then collect statistics from all your computer's network adapters, including LAN, WAN, GPRS, "
                       "3G and Dialup.  This is the default option.")));
    adapters.Group->addWidget(tip);

    PageParts graphScale =
        Page(pgcPages, QStringLiteral("tsGraphScale"), QStringLiteral("Graph Scale"),
             QStringLiteral("Choose the connection type that most closely matches your hardware.  Alternatively, "
                            "specify your connection speed or choose 'Auto Scale' and Tallybird will adjust your "
                            "graph scale automatically."));
    auto* typeRow = new QHBoxLayout;
    typeRow->setSpacing(8);
    typeRow->addWidget(
        Label(graphScale.Page, QStringLiteral("lblConnectionType"), QStringLiteral("Connection Type"), "field"));
    cmbSpeed = new QComboBox(graphScale.Page);
    cmbSpeed->setObjectName(QStringLiteral("cmbSpeed"));
    typeRow->addWidget(cmbSpeed, 1);
    graphScale.Group->addLayout(typeRow);
    graphScale.Group->addWidget(WrappedLabel(
        graphScale.Page, QStringLiteral("lblInstruction"),
        QStringLiteral("If you chose 'Specify Speed' as a Connection Type, enter below the connection speed that "
                       "matches your hardware's maximum connection speed.")));
    auto* speedRow = new QHBoxLayout;
    speedRow->setSpacing(8);
    speedRow->addWidget(
        Label(graphScale.Page, QStringLiteral("lblSpecifySpeed"), QStringLiteral("Specify Speed"), "field"));
    spinBPS = new QSpinBox(graphScale.Page);
    spinBPS->setObjectName(QStringLiteral("spinBPS"));
    spinBPS->setRange(MinTypedBps, MaxTypedBps);
    spinBPS->setSingleStep(TypedBpsStep);
    spinBPS->setGroupSeparatorShown(true);
    spinBPS->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    spinBPS->setMinimumWidth(100);
    ApplyDarkPalette(spinBPS);
    speedRow->addWidget(spinBPS);
    speedRow->addWidget(Label(graphScale.Page, QStringLiteral("lblBps"), QStringLiteral("bps (bits per second)")));
    speedRow->addStretch();
    graphScale.Group->addLayout(speedRow);

    QPushButton* btnSave = SkinButton(base, QStringLiteral("btnSave"), QStringLiteral("Save"), QRect(336, 342, 86, 28));
    btnSave->setDefault(true);
    connect(btnSave, &QPushButton::clicked, this, &TfmTBAdapters::btnSaveClick);
    QPushButton* btnCancel =
        SkinButton(base, QStringLiteral("btnCancel"), QStringLiteral("Cancel"), QRect(432, 342, 86, 28));
    btnCancel->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmTBAdapters::FormCreate(const QStringList& availAdapters)
{
    ShowPage(AdaptersPage);

    for (const LineSpeed& speed : LineSpeeds)
        cmbSpeed->addItem(speed.Text);
    const SpeedChoice speed = SpeedSelection(Prefs);
    cmbSpeed->setCurrentIndex(speed.Row);
    spinBPS->setEnabled(speed.Row == SpecifySpeedRow);
    spinBPS->setValue(speed.TypedBps);
    // Connected only now: the stored choice is shown, not picked.
    connect(cmbSpeed, &QComboBox::currentIndexChanged, this, &TfmTBAdapters::cmbSpeedChange);

    const AdapterList adapters = AdapterChoices(availAdapters, Prefs.MonitorAdapter);
    cmbAdapters->addItems(adapters.Entries);
    cmbAdapters->setCurrentIndex(adapters.Selected);
    cmbAdapters->setFocus();
}

int TfmTBAdapters::CurrentPage() const
{
    return pgcPages->currentIndex();
}

void TfmTBAdapters::ShowPage(int page)
{
    pgcPages->setCurrentIndex(page);
    (page == AdaptersPage ? btnAdapters : btnGraphScale)->setChecked(true);
}

void TfmTBAdapters::cmbSpeedChange(int row)
{
    spinBPS->setEnabled(row == SpecifySpeedRow);
    // Set at once, so it stays even when the dialog is cancelled.
    if (row == SpecifySpeedRow)
        Prefs.ManualScale = 1;
}

void TfmTBAdapters::btnSaveClick()
{
    ApplySelection(
        Prefs, {cmbAdapters->currentIndex(), cmbAdapters->currentText(), {cmbSpeed->currentIndex(), spinBPS->value()}});
    if (SaveSettings)
        SaveSettings();
    accept();
}
