/*
 * Builds the tab control of channel rows and restyles its value boxes. The constructor first
 * measures the room rows need with throwaway widgets on the first page and sizes the tab control
 * to fit. It then places an option button, a read-only value box and a unit label for each channel
 * at the place the channel table gives it; the option buttons share one exclusive group whose ids
 * are the channel numbers. The widgets are built without text, which WriteCaptionsAndUnits fills
 * in later. The levels array remembers each box's limit styling, so ShowLimitLevel touches only
 * the boxes whose level changes.
 */
#include "channel_grid.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include "channel_placement.h"
#include "channel_table.h"
#include "qt_texts.h"
#include "text_room.h"
#include "ui_colours.h"

namespace hk {

namespace {

// The channel whose value text is grey while in range; ShowLimitLevel returns it to this grey
// rather than to the page's text colour.
constexpr int kGreyTextChannel = 14;

// Changes only the Base role (the background) of the box's own palette, so the text colour set by
// ShowLimitLevel survives a highlight and the other way round.
void SetBase(QLineEdit* box, const QColor& colour) {
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, colour);
    box->setPalette(palette);
}

// Room for every caption, for the longest value each channel can show (in bold, as beyond a
// red bound) and for every unit, measured with the widgets and the font of the page.
GridRowWidths MeasureRowWidths(QWidget* page, std::string_view decimalSeparator) {
    // Stack widgets parented to the page so they measure with its font and style; they are
    // destroyed on return. Every value is measured in bold, because a red level makes the box's
    // text bold.
    QRadioButton option(page);
    const QLineEdit value(page);
    const QLabel unit(page);
    QFont bold = value.font();
    bold.setBold(true);
    int optionWidth = 0;
    int valueWidth = 0;
    int wideValueWidth = 0;
    int unitWidth = 0;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const Channel& row = kChannels[static_cast<std::size_t>(channel)];
        option.setText(FromLatin1(row.caption));
        optionWidth = std::max(optionWidth, option.sizeHint().width());
        // Picks which maximum this channel feeds: wide boxes are measured apart, since they also
        // get the unit's room.
        int& needed = HasWideValue(channel) ? wideValueWidth : valueWidth;
        for (const std::string& text : ChannelExtremeTexts(channel, decimalSeparator)) {
            needed = std::max(needed, LineEditWidthFor(value, FromLatin1(text), bold));
        }
        unitWidth = std::max(unitWidth, LabelWidthFor(unit, FromLatin1(row.unit)));
    }
    return RowWidthsFor(optionWidth, valueWidth, wideValueWidth, unitWidth);
}

}  // namespace

ChannelGrid::ChannelGrid(QWidget* parent, std::string_view decimalSeparator)
    : SSTab1(new QTabWidget(parent)) {
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    options = new QButtonGroup(SSTab1);
    options->setExclusive(true);

    std::array<QWidget*, kGridTabCount> pages{};
    for (int tab = 0; tab < kGridTabCount; ++tab) {
        pages[tab] = new QWidget;
        pages[tab]->setAutoFillBackground(false);
        SSTab1->addTab(pages[tab], FromLatin1(kGridTabCaptions[static_cast<std::size_t>(tab)]));
    }
    // Row places are given in the tab control; its pages begin inside its frame, right under
    // the tab bar.
    constexpr int kPageFrame = 2;
    // Converts tab-control coordinates to page coordinates: for example, a row top of 32 under a
    // 20-pixel tab bar lands at y 12 on its page, and x moves left by the 2-pixel frame.
    const int pageTop = SSTab1->tabBar()->sizeHint().height();
    rowWidths = MeasureRowWidths(pages[0], decimalSeparator);
    constexpr int kSideMargin = 8;
    // Width is both margins plus the column pitches plus one row, never below 673. With three
    // columns and the default widths this gives 2*8 + 2*224 + 209 = 673 exactly; the height is
    // fixed at 233.
    SSTab1->setGeometry(8, 8,
                        std::max(673, 2 * kSideMargin + (kGridColumns - 1) * rowWidths.columnPitch +
                                          rowWidths.Row()),
                        233);

    for (int channel = 0; channel < kChannelCount; ++channel) {
        const GridPlace place = PlaceOfChannel(channel);
        const GridRowGeometry row = RowGeometry(place, rowWidths.columnPitch);
        QWidget* page = pages[place.tab];
        const int x = row.optionX - kPageFrame;
        const int y = row.top - pageTop;
        const QString index = QString::number(channel);

        auto* option = new QRadioButton(page);
        option->setObjectName(QStringLiteral("Option1(%1)").arg(index));
        option->setGeometry(x, y, rowWidths.option, kOptionHeight);
        // The group id is the channel, so checkedId() yields the channel number directly.
        options->addButton(option, channel);
        Option1[channel] = option;

        auto* value = new QLineEdit(page);
        value->setObjectName(QStringLiteral("Text1(%1)").arg(index));
        value->setGeometry(x + rowWidths.valueOffset, y,
                           HasWideValue(channel) ? rowWidths.WideValue() : rowWidths.value,
                           kValueHeight);
        value->setReadOnly(true);
        // The box takes focus by a click, so its text can be selected and copied, but Tab skips
        // it.
        value->setFocusPolicy(Qt::ClickFocus);
        // Logs dropped here go to the window.
        value->setAcceptDrops(false);
        // The background starts as the window colour until Highlight assigns box colours.
        SetBase(value, kWindowColour);
        if (channel == kGreyTextChannel) {
            QPalette palette = value->palette();
            palette.setColor(QPalette::Text, kGreyText);
            value->setPalette(palette);
        }
        Text1[channel] = value;

        auto* unit = new QLabel(page);
        unit->setObjectName(QStringLiteral("Label2(%1)").arg(index));
        unit->setGeometry(x + rowWidths.unitOffset, y, rowWidths.unit, kUnitHeight);
        unit->setTextFormat(Qt::PlainText);
        Label2[channel] = unit;
    }
}

// Captions are always written; an empty unit leaves its label's existing text in place.
void ChannelGrid::WriteCaptionsAndUnits() {
    for (int channel = 0; channel < kChannelCount; ++channel) {
        Option1[channel]->setText(FromLatin1(kChannels[channel].caption));
    }
    for (int channel = 0; channel < kChannelCount; ++channel) {
        if (!kChannels[channel].unit.empty()) {
            Label2[channel]->setText(FromLatin1(kChannels[channel].unit));
        }
    }
}

void ChannelGrid::ClearValues() {
    for (QLineEdit* box : Text1) {
        box->clear();
    }
}

// Only unchecks the previously checked option when it belongs to another channel; checking the
// chosen one is left to SetOptionOn.
void ChannelGrid::Highlight(int channel) {
    // An exclusive group refuses to turn its checked button off, so it lets go for a moment.
    QAbstractButton* on = options->checkedButton();
    if (on != nullptr && on != Option1[channel]) {
        options->setExclusive(false);
        on->setChecked(false);
        options->setExclusive(true);
    }
    for (int i = 0; i < kChannelCount; ++i) {
        SetBase(Text1[i], i == channel ? kSelectedBoxColour : kBoxColour);
    }
}

void ChannelGrid::ShowLimitLevel(int channel, LimitLevel level) {
    // Stepping through beacons restyles only the boxes whose level changes.
    if (levels[channel] == level) {
        return;
    }
    levels[channel] = level;
    QLineEdit* box = Text1[channel];
    QPalette palette = box->palette();
    // The in-range colour comes from the parent page, not the box, because the box's own Text role
    // may still hold the previous yellow or red.
    const QColor inRange = channel == kGreyTextChannel
                               ? kGreyText
                               : box->parentWidget()->palette().color(QPalette::Text);
    palette.setColor(QPalette::Text, level == LimitLevel::Red      ? kRedLimitText
                                     : level == LimitLevel::Yellow ? kYellowLimitText
                                                                   : inRange);
    box->setPalette(palette);
    // Only the weight is set: the rest of the face stays the window's.
    QFont weight;
    // Red is the only bold level, so leaving red restores the normal weight.
    weight.setBold(level == LimitLevel::Red);
    box->setFont(weight);
}

void ChannelGrid::SetOptionOn(int channel) { Option1[channel]->setChecked(true); }

void ChannelGrid::ShowTabOf(int channel) { SSTab1->setCurrentIndex(PlaceOfChannel(channel).tab); }

// Reads the widgets' current texts, so the result follows what WriteCaptionsAndUnits wrote; for
// example, caption "X" and unit "V" give "X (V)".
QString ChannelGrid::CaptionWithUnit(int channel) const {
    const QString caption = Option1[channel]->text();
    const QString unit = Label2[channel]->text();
    return unit.isEmpty() ? caption : QStringLiteral("%1 (%2)").arg(caption, unit);
}

}  // namespace hk
