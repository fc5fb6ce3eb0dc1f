/*
 * Builds the fixed-size About window from labels at set pixel positions, a framed version line and
 * a picture, then writes the computed texts and widens the layout where the font needs more room.
 * The constructor places every widget first; LoadTexts fills the version and notice, and
 * FitToTexts must run after it so that it measures the final texts. The window is then centred on
 * a screen. Escape closes it, and since closing deletes it, each opening builds a new one.
 */
#include "info_window.h"

#include <QFont>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QSvgWidget>

#include "program_info.h"
#include "text_room.h"
#include "window_font.h"

namespace hk {

namespace {

constexpr int kClientWidth = 650;
constexpr int kClientHeight = 307;

QLabel* PlacedLabel(QWidget* parent, const char* name, const QRect& place, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    return label;
}

}  // namespace

Info::Info(QWidget* parent) : QWidget(parent, Qt::Window | Qt::Dialog) {
    setObjectName(QStringLiteral("Info"));
    setWindowTitle(QStringLiteral("Info"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Keeps the title and close button only: the minimize and maximize hints are cleared after the
    // custom hints are added.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                    Qt::WindowCloseButtonHint) &
                   ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // The starting client size; FitToTexts can only enlarge the window, never shrink it below
    // these.
    setFixedSize(kClientWidth, kClientHeight);
    setFont(WindowFont());
    // The white background is painted only with autofill on; the palette alone would not fill the
    // window.
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);

    Label1 = PlacedLabel(this, "Label1", {8, 8, 329, 25},
                         QStringLiteral("Perivane / Velmorra Telemetry Decoder"));
    QFont title = Label1->font();
    title.setPointSizeF(13.5);
    Label1->setFont(title);
    Label3 = PlacedLabel(this, "Label3", {8, 40, 217, 17},
                         QStringLiteral("Free software, with its source."));
    Label10 = PlacedLabel(this, "Label10", {8, 56, 217, 17},
                          QStringLiteral("Use, change and pass it on freely."));
    Label8 = PlacedLabel(this, "Label8", {8, 72, 217, 17}, QString::fromLatin1(kCreditText));
    QFont bold = Label8->font();
    bold.setBold(true);
    Label8->setFont(bold);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(8, 96, 225, 41);
    Label2 = PlacedLabel(Frame1, "Label2", {8, 16, 209, 17}, QString());
    // Left empty here: LoadTexts puts the version into it, and FitToTexts then sizes the frame
    // around it.
    Label2->setAlignment(Qt::AlignCenter);

    // The program has no homepage or e-mail address of its own: the window names where its
    // documents are, in plain words, not links.
    Label6 = PlacedLabel(this, "Label6", {8, 152, 57, 17}, QStringLiteral("Manual:"));
    Label4 =
        PlacedLabel(this, "Label4", {72, 152, 121, 17}, QStringLiteral("README.md, man hkdecoder"));
    Label4->setTextFormat(Qt::PlainText);

    Label11 = PlacedLabel(this, "Label11", {8, 216, 633, 81}, QString());
    // The notice wraps within its width; FitToTexts grows its height to what the wrapped text
    // needs.
    Label11->setWordWrap(true);
    Label11->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont notice(QStringLiteral("Arial"));
    notice.setPointSizeF(8.25);
    Label11->setFont(notice);
    QPalette grey = Label11->palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    Label11->setPalette(grey);

    Image1 = new QSvgWidget(QStringLiteral(":/info_picture.svg"), this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(344, 8, 298, 200);

    LoadTexts();
    FitToTexts();
    // Centres on the parent's screen, or on the primary screen without a parent; with no screen
    // found the window stays where the system put it.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void Info::FitToTexts() {
    constexpr int kGap = 7;
    constexpr int kMargin = 8;
    // Widening only: a label keeps its placed width even when its text is shorter.
    const auto widen = [](QLabel* label) {
        label->resize(std::max(label->width(), LabelWidthFor(*label, label->text())),
                      label->height());
    };
    for (QLabel* label : {Label1, Label3, Label10, Label8, Label6}) {
        widen(label);
    }
    // Label4 keeps at least a 7-pixel gap after Label6: Label6 widened to span x 8..79 moves
    // Label4 from 72 to 87.
    Label4->move(std::max(Label4->x(), Label6->geometry().right() + 1 + kGap), Label4->y());
    widen(Label4);
    const int versionWidth = LabelWidthFor(*Label2, Label2->text());
    // The frame takes the version text plus Label2's left inset on both sides, so the centred
    // version keeps equal margins: a 220-pixel text with the inset of 8 makes the frame 236 wide,
    // and Label2 fills it less both insets.
    Frame1->resize(std::max(Frame1->width(), versionWidth + 2 * Label2->x()), Frame1->height());
    Label2->resize(Frame1->width() - 2 * Label2->x(), Label2->height());

    int textsRight = 0;
    for (const QWidget* text : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label3),
                                static_cast<QWidget*>(Label10), static_cast<QWidget*>(Label8),
                                static_cast<QWidget*>(Frame1), static_cast<QWidget*>(Label4)}) {
        textsRight = std::max(textsRight, text->geometry().right() + 1);
    }
    // The picture moves right to clear the widest text by the gap, so it never overlaps a widened
    // label.
    Image1->move(std::max(Image1->x(), textsRight + kGap), Image1->y());
    const int width = std::max(kClientWidth, Image1->geometry().right() + 1 + kMargin);
    // The notice spans from its left edge to the margin, one pixel short, across the full
    // (possibly widened) window.
    const int noticeWidth = width - Label11->x() - kMargin - 1;
    Label11->resize(noticeWidth, std::max(Label11->height(), Label11->heightForWidth(noticeWidth)));
    // The height follows the notice's bottom plus 10 pixels, never below 307.
    setFixedSize(width, std::max(kClientHeight, Label11->geometry().bottom() + 1 + 10));
}

void Info::keyPressEvent(QKeyEvent* event) {
    // Only a bare Escape closes; Escape with a modifier goes on to QWidget like any other key.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

QString Info::VersionText() {
    return QStringLiteral("Version ") + QString::fromLatin1(kProgramVersion) +
           QStringLiteral("    (") + QString::fromLatin1(kProgramVersionDate) + QStringLiteral(")");
}

void Info::LoadTexts() {
    Label2->setText(VersionText());
    Label11->setText(QStringLiteral(
        "THIS SOFTWARE IS PROVIDED AS IS, WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, "
        "INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A "
        "PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL ITS AUTHORS BE LIABLE FOR "
        "ANY CLAIM, DAMAGES OR OTHER LIABILITY ARISING FROM, OUT OF OR IN CONNECTION WITH THE "
        "SOFTWARE OR ITS USE, INCLUDING THE USE OF DECODED TELEMETRY."));
}

}  // namespace hk
