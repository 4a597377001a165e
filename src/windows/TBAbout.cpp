// SPDX-License-Identifier: GPL-3.0-or-later
#include "TBAbout.h"

#include "DialogSkin.h"
#include "Environment.h"
#include "Globals.h"
#include "SkinArt.h"
#include "SkinWidgets.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <functional>

namespace {

// Drawn into the title bar picture and used as its accessible name.
const QString TitleText = QStringLiteral("About Tallybird");

// This is appended after DialogButtonStyle here, and after DialogBaseStyle in CreateControls, so
// among rules of equal specificity these win. Labels are coloured through their "role" property.
// lblEmail's id rule outranks the link role, so it keeps its own colour.
const QString StyleSheet =
    DialogButtonStyle + QStringLiteral("QFrame#pnlLeft { background: #1D1D1D; border: 1px solid #3C4148; }"
                                       "QFrame#pnlDetail { background: #000000; border: 1px solid #4E4C4D; }"
                                       "QFrame#pnlBottom { background: #333333; border: none; }"
                                       "QFrame#barTitle { background: #5E0000; border: none; }"
                                       "QLabel { color: #FFFFFF; background: transparent; border: none; }"
                                       "QLabel[role='note'] { color: #B4B4B4; }"
                                       "QLabel[role='red'] { color: #E03030; }"
                                       "QLabel[role='link'] { color: #3D79CD; }"
                                       "QLabel[role='link']:focus { background: #1E2A40; }"
                                       "QLabel#lblEmail { color: #8099F0; }"
                                       "QPushButton:default { border-color: #6A6F76; }");

// Every text in the dialog uses this family. Its size is set in pixels, so text matches the fixed
// pixel geometry whatever the screen's resolution.
QFont SkinFont(int pixelSize, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// A frame carries only an object name; its look comes from the matching #name rule in StyleSheet.
QFrame* Frame(QWidget* parent, const QString& objectName, const QRect& geometry)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(objectName);
    frame->setGeometry(geometry);
    return frame;
}

// role becomes a dynamic "role" property that the style sheet's [role='...'] selectors read. With
// no role, the label keeps the plain QLabel colour.
QLabel* Label(QWidget* parent, const QString& objectName, const QRect& geometry, const QString& text, const QFont& font,
              const char* role = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setGeometry(geometry);
    label->setFont(font);
    if (role)
        label->setProperty("role", QString::fromLatin1(role));
    return label;
}

// An underlined text that acts on a click, or on Space or Enter when reached with Tab.
class LinkLabel : public QLabel {
public:
    LinkLabel(const QString& text, QWidget* parent, std::function<void()> onClick)
        : QLabel(text, parent), OnClick(std::move(onClick))
    {
        // With TabFocus the link is reached with Tab, but a click does not move the focus to it.
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // It acts on release, and only while the pointer is still over the label, so pressing and
        // then dragging off does nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            OnClick();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Any other key goes to QLabel, so the default handling still applies.
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            OnClick();
        else
            QLabel::keyPressEvent(event);
    }

private:
    std::function<void()> OnClick;
};

// A link sized to its text, so the hand and the click cover the words only.
LinkLabel* Link(QWidget* parent, const QString& objectName, QPoint place, const QString& text, int pixelSize,
                std::function<void()> onClick)
{
    auto* link = new LinkLabel(text, parent, std::move(onClick));
    link->setObjectName(objectName);
    link->setProperty("role", QStringLiteral("link"));
    QFont font = SkinFont(pixelSize);
    font.setUnderline(true);
    link->setFont(font);
    // The size hint is read after the underlined font is set, so the rectangle fits the text as it
    // is drawn.
    link->setGeometry(QRect(place, link->sizeHint()));
    return link;
}

} // namespace

// The links are worked out once from the settings and kept const; each click handler opens one of
// them.
TfmTBAbout::TfmTBAbout(const SettingsRecord& settings, Environment& environment, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), Env(environment), Links(AboutLinksFor(settings))
{
    setObjectName(QStringLiteral("fmTBAbout"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(DialogWidth, DialogHeight);
    CreateControls();
    // lblVersion exists only after CreateControls, so the version is set here, after it.
    lblVersion->setText(QStringLiteral("version ") + ProgramVersion);
    CentreOnScreen(*this);
}

void TfmTBAbout::CreateControls()
{
    // Set on the dialog before any child is made, so every control below is styled by it.
    setStyleSheet(DialogBaseStyle + StyleSheet);

    QFrame* base = Frame(this, QStringLiteral("pnlBase"), rect());
    auto* title = new DragPicture(base);
    title->setObjectName(QStringLiteral("imgBarTop"));
    title->setAccessibleName(TitleText);
    // The title is inset by 1 pixel on each side: DialogWidth - 2 gives 463 pixels across.
    title->setGeometry(1, 1, DialogWidth - 2, 30);
    // The picture is made at the title's size, so it has to follow setGeometry.
    title->SetPicture(SkinArt::TitleBarPicture(title->size(), TitleText));
    // A child without mouse handling of its own, so a press on it still drags the window.
    Frame(title, QStringLiteral("barTitle"), QRect(0, title->height() - 3, title->width(), 3));

    QFrame* left = Frame(base, QStringLiteral("pnlLeft"), QRect(8, 37, 133, 224));
    auto* logo = new QLabel(left);
    logo->setObjectName(QStringLiteral("imgLogo"));
    logo->setPixmap(QPixmap::fromImage(SkinArt::LogoPicture()));
    logo->setGeometry(24, 18, 85, 85);
    QLabel* note = Label(left, QStringLiteral("lblProductNote"), QRect(8, 112, 117, 48),
                         QStringLiteral("Network bandwidth meter for Linux"), SkinFont(11), "note");
    note->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    note->setWordWrap(true);
    // The link is placed at (0, 0) first because its width is known only once Link has sized it.
    // The next line centres it: (133 - width) / 2.
    LinkLabel* email = Link(left, QStringLiteral("lblEmail"), QPoint(0, 0), QStringLiteral("contact support"), 11,
                            [this] { lblEmailClick(); });
    email->move((left->width() - email->width()) / 2, 194);
    // The tooltip shows only the path of the support link.
    email->setToolTip(Links.SupportMail.path());

    QFrame* detail = Frame(base, QStringLiteral("pnlDetail"), QRect(148, 36, 309, 225));
    QLabel* name = Label(detail, QStringLiteral("lblTitle"), QRect(12, 1, 285, 27),
                         QStringLiteral("<span style='color:#FFFFFF'>Tally</span>"
                                        "<span style='color:#E03030'>bird</span>"),
                         SkinFont(22, true));
    // Rich text, so each span's own colour replaces the label's white.
    name->setTextFormat(Qt::RichText);
    // Left empty here; the constructor fills in the version.
    lblVersion = Label(detail, QStringLiteral("lblVersion"), QRect(20, 27, 200, 16), QString(), SkinFont(11));

    QLabel* credits = Label(detail, QStringLiteral("lblCredits"), QRect(12, 52, 285, 42),
                            QStringLiteral("Written by the Tallybird developers, with thanks to everyone "
                                           "who sent in reports and ideas."),
                            SkinFont(11), "note");
    credits->setWordWrap(true);
    credits->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Each "click here" follows its caption on the same line.
    const auto captionedLink = [&](const char* captionName, const QString& caption, const char* role, int top,
                                   const char* linkName, std::function<void()> onClick) {
        // The caption is made with an empty rectangle and then sized to its own text, so the link
        // can follow its right edge.
        QLabel* label = Label(detail, QString::fromLatin1(captionName), QRect(), caption, SkinFont(11), role);
        label->setGeometry(QRect(QPoint(12, top), label->sizeHint()));
        // right() is the caption's last pixel column, so right() + 6 leaves 5 empty columns before
        // "click here".
        LinkLabel* link = Link(detail, QString::fromLatin1(linkName), QPoint(label->geometry().right() + 6, top),
                               QStringLiteral("click here"), 11, std::move(onClick));
        return link;
    };
    // captionedLink returns the link, so the caller can give it the full address as its tooltip.
    captionedLink("lblMoreCreditsCaption", QStringLiteral("More credits:"), nullptr, 98, "lblMoreCredits", [this] {
        lblMoreCreditsClick();
    })->setToolTip(Links.Credits.toString());
    // The role "red" colours this caption; it sits 20 pixels below the previous row.
    captionedLink("lblReviewersCaption", QStringLiteral("Reviewers, Magazines, Publishers"), "red", 118, "lblReviewers",
                  [this] { lblReviewersClick(); })
        ->setToolTip(Links.Reviewers.toString());
    // A link with no caption, at the captions' left margin of 12.
    Link(detail, QStringLiteral("lblVisitWeb"), QPoint(12, 140), QStringLiteral("Visit the Tallybird web site"), 11,
         [this] { lblVisitWebClick(); })
        ->setToolTip(Links.WebSite.toString());

    QLabel* tagline = Label(detail, QStringLiteral("lblTagline"), QRect(12, 165, 285, 50),
                            QStringLiteral("Every byte in and out, counted and charted."), SkinFont(16));
    tagline->setWordWrap(true);
    tagline->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The bar is 32 high and inset by 1 pixel, with its top 33 above the bottom: 300 - 33 = 267.
    QFrame* bottom = Frame(base, QStringLiteral("pnlBottom"), QRect(1, DialogHeight - 33, DialogWidth - 2, 32));
    QPushButton* btnClose =
        SkinButton(bottom, QStringLiteral("btnClose"), QStringLiteral("Close"), QRect(bottom->width() - 92, 4, 82, 24));
    btnClose->setDefault(true);
    // Not a link: a link with the focus would open on a press of Space.
    btnClose->setFocus();
    // Close only accepts the dialog; nothing here is saved.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

void TfmTBAbout::lblEmailClick()
{
    // Each of these four handlers only passes its link to the Environment to open.
    Env.OpenUrl(Links.SupportMail);
}

void TfmTBAbout::lblMoreCreditsClick()
{
    Env.OpenUrl(Links.Credits);
}

void TfmTBAbout::lblReviewersClick()
{
    Env.OpenUrl(Links.Reviewers);
}

void TfmTBAbout::lblVisitWebClick()
{
    Env.OpenUrl(Links.WebSite);
}
