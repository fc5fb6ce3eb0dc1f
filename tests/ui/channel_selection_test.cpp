/*
 * Exercises choosing a channel: ClickOption checks one of the Option1 radio buttons, and the form
 * updates the title of Frame1, SelectedChannel, the highlight of the channel's Text1 box and the
 * chart's data to match. The two helpers read a box's base colour and count the checked options
 * across all tabs. The tests cover selection before any file is open, the reset to channel 3 when
 * a file opens, showing the beacon at the scroll position, and Check1 switching the chart mode
 * while the selection, position and value stay put.
 */
#include <gtest/gtest.h>

#include <QBarSeries>
#include <QBarSet>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QLineSeries>
#include <QRadioButton>

#include "channel_chart.h"
#include "channel_grid.h"
#include "window_fixture.h"

namespace hk::uitest {
namespace {

using ChannelSelection = WindowTest;

QColor BoxColour(Form1& form, int channel) {
    // The tests expect (255, 255, 192) for the selected channel's box and white for every other
    // box.
    return form.grid().Text1[channel]->palette().color(QPalette::Base);
}

int OptionsOn(Form1& form) {
    int on = 0;
    // Counting across every Option1 button, on all three tabs, shows whether they behave as one
    // exclusive group.
    for (QRadioButton* option : form.grid().Option1) {
        on += option->isChecked() ? 1 : 0;
    }
    return on;
}

TEST_F(ChannelSelection, NamesTheChannelAboveTheChartWithItsUnitWhenItHasOne) {
    struct Case {
        int channel;
        const char* caption;
    };
    // A channel with a unit shows it in parentheses after the name; a channel without one shows
    // the bare name.
    const Case cases[] = {
        {.channel = 0, .caption = "Phase"},
        {.channel = 31, .caption = "SP1 D1 (mA)"},
        {.channel = 4, .caption = "CDH 1.5V (V)"},
        {.channel = 40, .caption = "SP2 D1 (mA)"},
        {.channel = 70, .caption = "SP1 Mag Temp (C)"},
        {.channel = 101, .caption = "Bytes TX"},
    };
    for (const Case& c : cases) {
        ClickOption(c.channel);
        EXPECT_EQ(form->ui().Frame1->title(), c.caption);
        EXPECT_EQ(form->SelectedChannel(), c.channel);
        EXPECT_TRUE(form->grid().Option1[c.channel]->isChecked()) << c.channel;
        // One group across the three tabs.
        EXPECT_EQ(OptionsOn(*form), 1) << c.channel;
    }
}

TEST_F(ChannelSelection, BeforeAnyFileHighlightsButShowsNoValuesAndPlotsNoRows) {
    ClickOption(0);
    // Before any file is open, selecting changes only the highlight: every value box stays empty,
    // the chart has no bars and the position text is empty.
    for (int channel = 0; channel < kChannelCount; ++channel) {
        EXPECT_EQ(BoxColour(*form, channel),
                  channel == 0 ? QColor(255, 255, 192) : QColor(255, 255, 255))
            << channel;
        EXPECT_TRUE(ValueText(channel).isEmpty()) << channel;
    }
    EXPECT_EQ(form->chart().Bars()->barSets().at(0)->count(), 0);
    EXPECT_TRUE(Position().isEmpty());

    ClickOption(50);
    // Selecting another channel moves the highlight and restores white to the box selected before.
    EXPECT_EQ(BoxColour(*form, 0), QColor(255, 255, 255));
    EXPECT_EQ(BoxColour(*form, 50), QColor(255, 255, 192));
}

TEST_F(ChannelSelection, AfterAFileChannelThreeIsSelectedWhateverWasBefore) {
    // A channel chosen before the file opens is replaced by channel 3 once the file is loaded.
    ClickOption(60);
    OpenLogs({Log("pass.kss", NumberedLog(1, 3))});
    EXPECT_EQ(form->SelectedChannel(), 3);
    EXPECT_TRUE(form->grid().Option1[3]->isChecked());
    EXPECT_EQ(OptionsOn(*form), 1);
    EXPECT_EQ(form->ui().Frame1->title(), "RXCount");
    EXPECT_EQ(BoxColour(*form, 3), QColor(255, 255, 192));
    EXPECT_EQ(BoxColour(*form, 60), QColor(255, 255, 255));
}

TEST_F(ChannelSelection, SelectingShowsTheBeaconAtTheScrollPositionAndPlotsTheChannel) {
    OpenLogs({Log("pass.kss", NumberedLog(1, 3))});
    ClickScrollArrow(true);
    ClickOption(4);
    // After one step of the scroll arrow, the box shows the current beacon's channel 4 value,
    // while the chart still plots all three rows.
    EXPECT_EQ(ValueText(4), "0.02");
    QBarSet* bars = form->chart().Bars()->barSets().at(0);
    ASSERT_EQ(bars->count(), 3);
    for (int row = 0; row < 3; ++row) {
        EXPECT_DOUBLE_EQ(bars->at(row), loading.Beacons()[row + 1].Values[4]);
    }
}

TEST_F(ChannelSelection, ToggleBReplotsTheSelectedChannelAndLeavesTheRestAlone) {
    OpenLogs({Log("pass.kss", NumberedLog(5, 4))});
    ClickOption(4);
    ClickScrollArrow(true);
    // Captured before the switch, so the test can check that neither click moves the position or
    // changes the shown value.
    const QString position = Position();
    const QString value = ValueText(4);

    // Bar mode starts on, so the first click switches to the line, which must hold all four rows
    // of the selected channel.
    ClickCheck1();
    EXPECT_FALSE(form->ui().Check1->isChecked());
    EXPECT_FALSE(form->chart().Bars()->isVisible());
    EXPECT_TRUE(form->chart().Line()->isVisible());
    const QList<QPointF> points = form->chart().Line()->points();
    ASSERT_EQ(points.size(), 4);
    for (int row = 0; row < 4; ++row) {
        EXPECT_DOUBLE_EQ(points[row].y(), loading.Beacons()[row + 1].Values[4]);
    }
    EXPECT_EQ(form->SelectedChannel(), 4);
    EXPECT_TRUE(form->grid().Option1[4]->isChecked());
    EXPECT_EQ(BoxColour(*form, 4), QColor(255, 255, 192));
    EXPECT_EQ(Position(), position);
    EXPECT_EQ(ValueText(4), value);

    ClickCheck1();
    EXPECT_TRUE(form->chart().Bars()->isVisible());
    EXPECT_FALSE(form->chart().Line()->isVisible());
    // Switching back refills the bars with all four rows.
    EXPECT_EQ(form->chart().Bars()->barSets().at(0)->count(), 4);
}

}  // namespace
}  // namespace hk::uitest
