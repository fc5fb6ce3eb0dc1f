/*
 * Checks the window from the keyboard. The beacon keys move through a loaded log from whichever
 * widget holds the focus. Up and Down move the selected channel through the grid and across its
 * tabs. A loading brings the selected channel's tab back into view.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "channel_chart.h"
#include "channel_grid.h"
#include "window_fixture.h"

#include <QChartView>

namespace hk::uitest {
namespace {

using KeyboardTest = WindowTest;

TEST_F(KeyboardTest, KeysStepThroughTheBeaconsWhereverTheFocusIs) {
    OpenLogs({Log("pass.kss", NumberedLog(101, 30))});
    ASSERT_EQ(Position(), "#1 / 30");
    struct Step {
        Qt::Key key;
        int position;
    };
    // PageUp and PageDown move ten beacons, and every move stops at the first or last beacon:
    // PageDown from 22 gives 30, and Right at 30 stays at 30.
    const Step steps[] = {
        {Qt::Key_Right, 2},     {Qt::Key_Right, 3},     {Qt::Key_Left, 2},   {Qt::Key_PageDown, 12},
        {Qt::Key_PageDown, 22}, {Qt::Key_PageDown, 30}, {Qt::Key_Right, 30}, {Qt::Key_PageUp, 20},
        {Qt::Key_Home, 1},      {Qt::Key_Left, 1},      {Qt::Key_PageUp, 1}, {Qt::Key_End, 30},
    };
    struct Focus {
        const char* what;
        QWidget* widget;
    };
    const Focus places[] = {
        {"window", form.get()},
        {"value box", form->grid().Text1[3]},
        {"option", form->grid().Option1[3]},
        {"tab bar", form->grid().SSTab1->tabBar()},
        {"scroll bar", form->ui().HScroll1},
        {"chart", form->chart().MSChart1},
    };
    for (const Focus& place : places) {
        // Home first, so each focus place starts from beacon 1 whatever the place before left.
        QTest::keyClick(place.widget, Qt::Key_Home);
        for (const Step& step : steps) {
            QTest::keyClick(place.widget, step.key);
            const QString expected = QStringLiteral("#%1 / 30").arg(step.position);
            EXPECT_EQ(Position(), expected) << place.what << ", key " << step.key;
            // NumberedLog(101, 30) makes the beacon at position n show 100 + n in channel 3.
            EXPECT_EQ(ValueText(3), QString::number(100 + step.position)) << place.what;
        }
    }
}

TEST_F(KeyboardTest, UpAndDownMoveTheSelectedChannelWithinTheGrid) {
    OpenLogs({Log("pass.kss", NumberedLog(1, 3))});
    ASSERT_EQ(form->SelectedChannel(), 3);
    struct Case {
        int from;
        Qt::Key key;
        int to;
        int tab;
    };
    // The grid is read column by column, top down, tab after tab.
    const Case cases[] = {
        {3, Qt::Key_Down, 6, 0},     {6, Qt::Key_Up, 3, 0},     {0, Qt::Key_Up, 0, 0},
        {33, Qt::Key_Down, 1, 0},    {1, Qt::Key_Up, 33, 0},    {35, Qt::Key_Down, 36, 1},
        {36, Qt::Key_Up, 35, 0},     {71, Qt::Key_Down, 72, 2}, {100, Qt::Key_Down, 101, 2},
        {101, Qt::Key_Down, 101, 2},
    };
    // At the edges, Up at channel 0 and Down at 101 stay put, Down at 33 goes to 1, and Down at 35
    // and Up at 36 cross between tabs 0 and 1.
    for (const Case& c : cases) {
        // The option must be on the shown tab before it can be clicked.
        form->grid().ShowTabOf(c.from);
        ClickOption(c.from);
        ASSERT_EQ(form->SelectedChannel(), c.from);
        QTest::keyClick(form->grid().Option1[c.from], c.key);
        EXPECT_EQ(form->SelectedChannel(), c.to) << c.from;
        EXPECT_TRUE(form->grid().Option1[c.to]->isChecked()) << c.from;
        EXPECT_EQ(form->grid().SSTab1->currentIndex(), c.tab) << c.from;
        EXPECT_EQ(form->ui().Frame1->title(), form->grid().CaptionWithUnit(c.to)) << c.from;
    }
}

TEST_F(KeyboardTest, ALoadingShowsTheTabOfItsSelectedChannel) {
    for (int tab : {1, 2}) {
        form->grid().SSTab1->setCurrentIndex(tab);
        OpenLogs({Log("pass.kss", NumberedLog(1, 3))});
        // Whatever tab was shown before, the loading switches to tab 0, where channel 3, selected
        // after loading, lies.
        EXPECT_EQ(form->grid().SSTab1->currentIndex(), 0) << tab;
        EXPECT_TRUE(form->grid().Option1[3]->isVisible()) << tab;
    }
}

}  // namespace
}  // namespace hk::uitest
