// SPDX-License-Identifier: GPL-3.0-or-later
#include "NetworkPanel.h"

#include "Addresses.h"
#include "GradientLabel.h"
#include "MainParts.h"

#include <QPushButton>

using namespace MainParts;

namespace {

// Each label starts with ReadingDisplay's reading text. It is left-aligned and centred vertically,
// so a caption drawn at a smaller size stays on the same line; ShowDisplay sets its font, gradient
// and text afterwards.
GradientLabel* AddressLabel(QWidget* parent, const QString& objectName, const QRect& geometry)
{
    auto* label = new GradientLabel(ReadingDisplay::ReadingText, parent);
    label->setObjectName(objectName);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// The reading look: small, red to maroon; the resting look: larger, white to light grey. An
// address wider than the label (IPv6) is shown whole in a smaller size, down to SmallestSize;
// still wider, its middle is elided. A caption shown smaller or elided has the whole in its
// tooltip.
constexpr int SmallestSize = 10;

// The size starts at 11 px for the reading look or 13 px for the resting look, then drops one
// pixel at a time until the bold caption fits the label's contents width. For example, a resting
// caption that first fits at 11 px stops the loop there, and because 11 < 13 its tooltip carries
// the whole caption.
void ShowDisplay(GradientLabel* label, const ReadingDisplay& display)
{
    const int lookSize = display.ReadingLook() ? 11 : 13;
    const QString& caption = display.Caption();
    const int width = label->contentsRect().width();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    int size = lookSize;
    // SmallestSize itself is never measured: when the loop reaches 10 it ends with the size still
    // 10, and a caption that is still too wide is handled by the elision below.
    for (; size > SmallestSize; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(caption) <= width)
            break;
    }
    font.setPixelSize(size);
    // The font is set only when it differs, so a repeated display of the same caption does not
    // reapply the label's font.
    if (label->font() != font)
        label->setFont(font);
    if (display.ReadingLook())
        label->SetGradient(QColor(255, 0, 0), QColor(128, 0, 0));
    else
        label->SetGradient(QColor(255, 255, 255), QColor(207, 207, 207));
    // elidedText returns the caption unchanged when it fits the width, so comparing the two shows
    // whether anything was cut.
    const QString shown = QFontMetrics(font).elidedText(caption, Qt::ElideMiddle, width);
    // An empty tooltip clears one that a longer, earlier caption left behind.
    label->setToolTip(size < lookSize || shown != caption ? caption : QString());
    label->setText(shown);
}

} // namespace

// The address labels sit in a left column at y 26 and 58, each with its caption just above it at y
// 15 and 47. The three buttons stand in a column at x 136.
NetworkPanel::NetworkPanel(QWidget* parent)
    : DisplayPanel(parent, QStringLiteral("pnlNetwork"), QStringLiteral("Network")),
      lbIPLocal(AddressLabel(this, QStringLiteral("lbIPLocal"), QRect(8, 26, 126, 18))),
      lblIpExternal(AddressLabel(this, QStringLiteral("lblIpExternal"), QRect(8, 58, 126, 18)))
{
    lbIPLocal->setAccessibleName(QStringLiteral("Local IP"));
    lblIpExternal->setAccessibleName(QStringLiteral("Internet IP"));
    Caption(this, QStringLiteral("lblLocalCaption"), QRect(8, 15, 100, 12), QStringLiteral("Local IP"), 9);
    Caption(this, QStringLiteral("lblExternalCaption"), QRect(8, 47, 100, 12), QStringLiteral("Internet IP"), 9);
    // Both labels get their font, gradient and text from a default ReadingDisplay before the first
    // ShowLocal or ShowPublic call.
    ShowDisplay(lbIPLocal, ReadingDisplay());
    ShowDisplay(lblIpExternal, ReadingDisplay());

    QPushButton* btnIPLookup =
        Button(this, QStringLiteral("btnIPLookup"), QStringLiteral("Show Map"), QRect(136, 18, 78, 17));
    // The buttons only re-emit their clicks as the panel's signals; the panel does nothing with
    // them itself.
    connect(btnIPLookup, &QPushButton::clicked, this, &NetworkPanel::ShowMapClicked);
    QPushButton* btnShowIPHistory =
        Button(this, QStringLiteral("btnShowIPHistory"), QStringLiteral("Show IP History"), QRect(136, 38, 78, 17));
    connect(btnShowIPHistory, &QPushButton::clicked, this, &NetworkPanel::ShowHistoryClicked);
    QPushButton* btnRefrshExtIp =
        Button(this, QStringLiteral("btnRefrshExtIp"), QStringLiteral("Refresh"), QRect(136, 58, 78, 17));
    btnRefrshExtIp->setToolTip(QStringLiteral("Refresh external ip address"));
    connect(btnRefrshExtIp, &QPushButton::clicked, this, &NetworkPanel::RefreshPublicClicked);
}

void NetworkPanel::ShowLocal(const ReadingDisplay& display)
{
    ShowDisplay(lbIPLocal, display);
}

void NetworkPanel::ShowPublic(const ReadingDisplay& display)
{
    ShowDisplay(lblIpExternal, display);
}
