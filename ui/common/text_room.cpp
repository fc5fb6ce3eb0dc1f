/*
 * Works out how wide labels and line edits must be to show a given text whole, and which text is
 * widest in a font. Label widths come from the font's advance of the text plus the label's
 * margins, frame and indent. Line edit widths add the padding that the edit's style keeps around
 * its text. WidestText and WidestStamp give sample texts, sized as the widest the shown values can
 * be, to pass to these measures.
 */
#include "text_room.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <cmath>

namespace hk {

namespace {

// Measured with Qt::TextShowMnemonic, so the "&" of a mnemonic takes no room: "&Host:" measures as
// "Host:". The width is rounded up so the text is never clipped by a fraction of a pixel.
int Advance(const QFont& font, const QString& text) {
    return static_cast<int>(
        std::ceil(QFontMetricsF(font).size(Qt::TextShowMnemonic, text).width()));
}

// What a line edit keeps around its text: frame, text margins, two pixels each side inside
// them and room for the cursor, past which it scrolls the text.
int LineEditPadding(const QLineEdit& edit) {
    QStyleOptionFrame panel;
    panel.initFrom(&edit);
    // Any rectangle wider than the contents works, because only its width minus the contents'
    // width is kept.
    panel.rect = QRect(0, 0, 1000, 100);
    panel.lineWidth = edit.hasFrame()
                          ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, &edit)
                          : 0;
    panel.state |= QStyle::State_Sunken;
    panel.features = edit.hasFrame() ? QStyleOptionFrame::None : QStyleOptionFrame::Flat;
    const QRect contents = edit.style()->subElementRect(QStyle::SE_LineEditContents, &panel, &edit);
    constexpr int kSideMargins = 2 * 2;
    const int cursor = edit.style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, &edit);
    return panel.rect.width() - contents.width() + edit.textMargins().left() +
           edit.textMargins().right() + kSideMargins + 1 + cursor;
}

}  // namespace

int LabelWidthFor(const QLabel& label, const QString& text) {
    // Margin and frame count on both sides, and a negative indent adds nothing.
    return Advance(label.font(), text) + 2 * label.margin() + label.frameWidth() * 2 +
           std::max(label.indent(), 0);
}

int LineEditWidthFor(const QLineEdit& edit, const QString& text, const QFont& font) {
    // A line edit shows "&" as it is.
    return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) +
           LineEditPadding(edit);
}

int LineEditWidthFor(const QLineEdit& edit, const QString& text) {
    return LineEditWidthFor(edit, text, edit.font());
}

QString WidestText(const QFont& font, const QStringList& texts) {
    const QFontMetricsF metrics(font);
    QString widest;
    for (const QString& text : texts) {
        // Only a strictly wider text replaces the one held, so among equally wide texts the first
        // wins. An empty list gives an empty string.
        if (metrics.horizontalAdvance(text) > metrics.horizontalAdvance(widest)) {
            widest = text;
        }
    }
    return widest;
}

QString WidestStamp(const QFont& font) {
    QStringList digits;
    for (char digit = '0'; digit <= '9'; ++digit) {
        digits << QString(QLatin1Char(digit));
    }
    const QString d = WidestText(font, digits);
    // If '0' were the widest digit, this gives "0000-00-00 00:00:00".
    return QStringLiteral("%1%1%1%1-%1%1-%1%1 %1%1:%1%1:%1%1").arg(d);
}

}  // namespace hk
