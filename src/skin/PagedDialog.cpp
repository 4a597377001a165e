// SPDX-License-Identifier: GPL-3.0-or-later
#include "PagedDialog.h"

#include "DialogSkin.h"
#include "SkinArt.h"
#include "SkinWidgets.h"

#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

// clang-format off
const QString PagedDialogStyle = DialogButtonStyle + QStringLiteral(
    "QFrame#pnlBase { background: #3B3B3B; border: 1px solid #3C4148; }"
    "QFrame#pnlSide, QStackedWidget#pgcPages { background: #1D1D1D; border: 1px solid #3C4148; }"
    "QFrame#pnlGroup { background: #242424; border: 1px solid #3C4148; border-radius: 3px; }"
    "QFrame#pnlRule { background: #8D989E; border: none; }"
    "QFrame#pnlTip { background: #161616; border: none; border-left: 3px solid #5E0000; }"
    "QLabel { color: #C8C8C8; font-family: 'DejaVu Sans'; font-size: 11px; background: transparent; border: none; }"
    "QLabel#lblCaption { color: #FFFFFF; font-size: 12px; }"
    "QFrame#barTitle { background: #5E0000; border: none; }"
    "QFrame#pnlBottom { background: #333333; border: none; }"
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
// clang-format on

PagedDialogGeometry PagedDialogGeometry::Fitted(const QSize& dialog)
{
    // Fixed margins around the dialog's size: for 500 x 400, columns are 302 high from y 46, Side
    // is (12, 46, 108, 302), Pages is (128, 46, 360, 302), Save is (306, 360, 86, 28) and Cancel
    // is (402, 360, 86, 28), leaving 12 pixels on the right and bottom.
    const int width = dialog.width();
    const int height = dialog.height();
    // 98 is the 46 above the columns plus the 52 below them, where the buttons sit.
    const int columnHeight = height - 98;
    PagedDialogGeometry geometry;
    geometry.TitleHeight = 36;
    geometry.Side = QRect(12, 46, 108, columnHeight);
    geometry.PageButton = QRect(8, 8, 92, 48);
    geometry.PageButtonStep = 54;
    geometry.Pages = QRect(128, 46, width - 140, columnHeight);
    geometry.Save = QRect(width - 194, height - 40, 86, 28);
    geometry.Cancel = QRect(width - 98, height - 40, 86, 28);
    return geometry;
}

// Delegates to the full constructor; the dialog must already have its final size, as both Fitted
// and the frame read it.
PagedDialogFrame::PagedDialogFrame(QDialog& dialog, const QString& title, const QList<PageButton>& pageButtons)
    : PagedDialogFrame(dialog, title, pageButtons, PagedDialogGeometry::Fitted(dialog.size()))
{
}

PagedDialogFrame::PagedDialogFrame(QDialog& dialog, const QString& title, const QList<PageButton>& pageButtons,
                                   const PagedDialogGeometry& geometry)
{
    const int width = dialog.width();
    const int height = dialog.height();
    // The dialog's own sheet comes after the shared one, so its rules for the same selectors take
    // precedence.
    dialog.setStyleSheet(PagedDialogStyle + dialog.styleSheet());

    Base = DialogFrame(&dialog, QStringLiteral("pnlBase"));
    // The base panel covers the whole dialog; every other part is its child or grandchild.
    Base->setGeometry(dialog.rect());
    auto* titleBar = new DragPicture(Base);
    titleBar->setObjectName(QStringLiteral("imgBarTop"));
    titleBar->setAccessibleName(title);
    // Inset one pixel on each side so the base panel's 1-pixel border stays visible around the
    // title.
    titleBar->setGeometry(1, 1, width - 2, geometry.TitleHeight);
    if (geometry.CaptionAt) {
        titleBar->SetPicture(SkinArt::TitlePlatePicture(titleBar->size()));
        // Children without mouse handling of their own, so a press on them still drags the dialog.
        const QPoint captionAt = *geometry.CaptionAt;
        // The caption is as wide as the title bar less the caption's x offset on both sides, so it
        // keeps equal margins.
        QLabel* caption = DialogLabel(titleBar, QStringLiteral("lblCaption"), title,
                                      QRect(captionAt, QSize(titleBar->width() - 2 * captionAt.x(), 16)));
        caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        caption->setAttribute(Qt::WA_TransparentForMouseEvents);
        QFrame* bar = DialogFrame(titleBar, QStringLiteral("barTitle"));
        // The 3-pixel bar sits on the last three rows of the title picture.
        bar->setGeometry(0, titleBar->height() - 3, titleBar->width(), 3);
        bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    } else {
        titleBar->SetPicture(SkinArt::TitleBarPicture(titleBar->size(), title));
    }

    QFrame* side = DialogFrame(Base, QStringLiteral("pnlSide"));
    side->setGeometry(geometry.Side);
    // Buttons stack down the side column one step apart: with the fitted geometry, button 2 sits
    // at y 8 + 2 × 54 = 116.
    for (int i = 0; i < pageButtons.size(); ++i) {
        QPushButton* button = SkinButton(side, pageButtons[i].ObjectName, pageButtons[i].Text,
                                         geometry.PageButton.translated(0, geometry.PageButtonStep * i));
        button->setProperty("role", QStringLiteral("page"));
        button->setCheckable(true);
        // Auto-exclusive among the side column's checkable buttons, so checking one unchecks the
        // one checked before.
        button->setAutoExclusive(true);
        // Without auto-default, Enter in the dialog goes to Save, the default button, and not to a
        // page button that has focus.
        button->setAutoDefault(false);
        // The lambda captures the frame, so the frame must stay alive while the dialog can still
        // send clicks; the dialog as context ends the connection when the dialog is destroyed.
        QObject::connect(button, &QPushButton::clicked, &dialog, [this, i] { ShowPage(i); });
        // Button i shows page i, so pages must be added with AddPage in the same order as the
        // buttons.
        PageButtons << button;
    }

    Pages = new QStackedWidget(Base);
    Pages->setObjectName(QStringLiteral("pgcPages"));
    Pages->setGeometry(geometry.Pages);

    QWidget* buttons = Base;
    if (geometry.BottomBarHeight > 0) {
        buttons = DialogFrame(Base, QStringLiteral("pnlBottom"));
        // With a bottom bar, the Save and Cancel rectangles are read relative to the bar, not to
        // the dialog, so a geometry that uses a bar must give them in the bar's coordinates.
        buttons->setGeometry(1, height - 1 - geometry.BottomBarHeight, width - 2, geometry.BottomBarHeight);
    }
    Save = SkinButton(buttons, QStringLiteral("btnSave"), QStringLiteral("Save"), geometry.Save);
    // Save is only made the default; the dialog connects it, while Cancel gets its connection
    // below.
    Save->setDefault(true);
    Cancel = SkinButton(buttons, QStringLiteral("btnCancel"), QStringLiteral("Cancel"), geometry.Cancel);
    Cancel->setAutoDefault(false);
    QObject::connect(Cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
}

QVBoxLayout* PagedDialogFrame::AddPage(const QString& objectName)
{
    // Each page's index in the stack is its order of addition, which is the index ShowPage and the
    // page buttons use.
    auto* page = new QWidget(Pages);
    page->setObjectName(objectName);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(14, 10, 14, 12);
    layout->setSpacing(6);
    Pages->addWidget(page);
    return layout;
}

void PagedDialogFrame::ShowPage(int page)
{
    Pages->setCurrentIndex(page);
    // Called from code rather than a click, this keeps the side column's checked button in step
    // with the stack; an index with no button only changes the stack.
    if (page >= 0 && page < PageButtons.size())
        PageButtons[page]->setChecked(true);
}

int PagedDialogFrame::CurrentPage() const
{
    return Pages->currentIndex();
}

QVBoxLayout* AddDialogSection(QVBoxLayout* page, const QString& objectName, const QString& heading,
                              const QString& information, const QString& caption)
{
    // The section's widgets are created on the widget the page layout is installed on, so the
    // layout must already belong to a widget.
    QWidget* parent = page->parentWidget();
    auto* headingRow = new QHBoxLayout;
    headingRow->setSpacing(8);
    // Object names are the section's name with a suffix, e.g. "secAudio" gives "secAudioHeading".
    headingRow->addWidget(DialogLabel(parent, objectName + QStringLiteral("Heading"), heading, "heading"));
    QFrame* rule = DialogFrame(parent, QStringLiteral("pnlRule"));
    rule->setFixedHeight(3);
    // Stretch 1 lets the rule fill the row after the heading, vertically centred on it.
    headingRow->addWidget(rule, 1, Qt::AlignVCenter);
    page->addLayout(headingRow);
    page->addWidget(WrappedDialogLabel(parent, objectName + QStringLiteral("Information"), information));
    // An empty caption adds neither the spacing nor a label.
    if (!caption.isEmpty()) {
        page->addSpacing(4);
        page->addWidget(DialogLabel(parent, objectName + QStringLiteral("Caption"), caption, "caption"));
    }
    QFrame* group = DialogFrame(parent, QStringLiteral("pnlGroup"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(10, 10, 10, 10);
    groupLayout->setSpacing(8);
    page->addWidget(group);
    return groupLayout;
}

QLabel* DialogLabel(QWidget* parent, const QString& objectName, const QString& text, const char* role)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    // Without a role no property is set, so only the sheet's plain QLabel rules apply.
    if (role)
        label->setProperty("role", QString::fromLatin1(role));
    return label;
}

QLabel* DialogLabel(QWidget* parent, const QString& objectName, const QString& text, const QRect& geometry,
                    const char* role)
{
    QLabel* label = DialogLabel(parent, objectName, text, role);
    // A fixed geometry suits parents without a layout, such as the title bar.
    label->setGeometry(geometry);
    return label;
}

QLabel* WrappedDialogLabel(QWidget* parent, const QString& objectName, const QString& text)
{
    QLabel* label = DialogLabel(parent, objectName, text);
    // Wrapped text is pinned to the top-left so extra height falls below it.
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QFrame* DialogFrame(QWidget* parent, const QString& objectName)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(objectName);
    return frame;
}

void ApplyDarkPalette(QWidget* widget)
{
    // Starting from the widget's own palette keeps every role not set here.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, QColor(0x2B, 0x2B, 0x2B));
    palette.setColor(QPalette::Text, QColor(0xE8, 0xE8, 0xE8));
    palette.setColor(QPalette::Window, QColor(0x1D, 0x1D, 0x1D));
    palette.setColor(QPalette::WindowText, QColor(0xE8, 0xE8, 0xE8));
    palette.setColor(QPalette::Button, QColor(0x33, 0x33, 0x33));
    palette.setColor(QPalette::ButtonText, QColor(0xD0, 0xD0, 0xD0));
    palette.setColor(QPalette::Highlight, QColor(0x5E, 0x00, 0x00));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    // Only Base, Text and ButtonText get disabled colours; other roles keep their disabled values.
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(0x26, 0x26, 0x26));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x6A, 0x6A, 0x6A));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x6A, 0x6A, 0x6A));
    widget->setPalette(palette);
    // The same family and pixel size the style sheet gives labels and combo boxes.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    widget->setFont(font);
}
