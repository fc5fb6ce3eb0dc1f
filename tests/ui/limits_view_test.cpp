/*
 * Checks how limits shape the window: value boxes coloured by the bound a value crosses, beacons
 * of other senders never out of limits, the count on the status line, dashed bound lines on the
 * chart, the View > Limits… menu, statistics cells that jump to their beacon on a double-click or
 * Enter, and limits.ini read at start-up. Most tests use LimitsView, which opens three beacons
 * against bounds set so each beacon lands in a different band. The tests then drive the window
 * through clicks, keys and the scroll bar and read back colours, texts and series points.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QLineSeries>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <fstream>

#include "channel_chart.h"
#include "channel_grid.h"
#include "limits_file.h"
#include "program_settings.h"
#include "start_up.h"
#include "statistics_model.h"
#include "statistics_window.h"
#include "ui_colours.h"
#include "window_fixture.h"

namespace hk::uitest {
namespace {

constexpr int kCdh15 = 4;  // CDH 1.5V: a numbered beacon's number / 100 volts
// Selected after kCdh15 in the colour test to move the selection off it. Its own box shows grey
// text.
constexpr int kGreyChannel = 14;

// Beacons 1..3 show 0.01, 0.02 and 0.03 V: in range, beyond yellow, beyond red.
class LimitsView : public WindowTest {
  protected:
    QString OpenThreeBeacons() {
        // Only the third and fourth bounds are given, 0.015 and 0.025. So 0.01 lies inside, 0.02
        // is past the first given bound and 0.03 is past the second.
        form->SetLimits(ParseLimits("CDH 1.5V = , , 0.015, 0.025\n").limits);
        const QString log = Log("three.kss", NumberedLog(1, 3));
        OpenLogs({log});
        return log;
    }
    void ShowBeacon(int slot) { form->ui().HScroll1->setValue(slot); }
    QLineEdit* Box(int channel) const { return form->grid().Text1[channel]; }
};

TEST_F(LimitsView, ValueTextsTakeTheColourOfTheBoundCrossedAndKeepTheirBackground) {
    OpenThreeBeacons();
    ClickOption(kCdh15);
    const struct {
        int slot;
        QColor text;
        bool bold;
    } cases[] = {
        {1, QColor(Qt::black), false},
        {2, kYellowLimitText, false},
        {3, kRedLimitText, true},
        {1, QColor(Qt::black), false},
    };
    for (const auto& c : cases) {
        ShowBeacon(c.slot);
        // Slot n shows n / 100 with two decimals, so slot 2 shows 0.02.
        EXPECT_EQ(ValueText(kCdh15), QString::number(c.slot / 100.0, 'f', 2)) << c.slot;
        // The text takes the colour of the bound crossed, bold only beyond red, while the
        // background keeps the selected box's colour in every case.
        EXPECT_EQ(Box(kCdh15)->palette().color(QPalette::Text), c.text) << c.slot;
        EXPECT_EQ(Box(kCdh15)->font().bold(), c.bold) << c.slot;
        EXPECT_EQ(Box(kCdh15)->palette().color(QPalette::Base), kSelectedBoxColour) << c.slot;
        EXPECT_EQ(Box(kGreyChannel)->palette().color(QPalette::Text), kGreyText) << c.slot;
    }
    // Once another channel is selected, the box loses the selected background but keeps its red
    // text.
    ClickOption(kGreyChannel);
    ShowBeacon(3);
    EXPECT_EQ(Box(kCdh15)->palette().color(QPalette::Base), kBoxColour);
    EXPECT_EQ(Box(kCdh15)->palette().color(QPalette::Text), kRedLimitText);
}

TEST_F(LimitsView, ABeaconOfAnotherSenderIsNeverOutOfLimits) {
    form->SetLimits(ParseLimits("CDH 1.5V = , , 0.015, 0.025\n").limits);
    testkit::LogBuilder log;
    // Beacon 5 carries 0.05, past the red bound, yet its sender is another one, so nothing is
    // flagged.
    log.TimeStamp(StampOf(5)).Beacon(NumberedBeacon(5, "DL0XYZ"));
    OpenLogs({Log("other.kss", log)});
    EXPECT_EQ(Box(kCdh15)->palette().color(QPalette::Text), QColor(Qt::black));
    EXPECT_EQ(form->statistics().BeaconsOutOfLimits(), 0u);
    EXPECT_FALSE(Status().contains("out of limits"));
}

TEST_F(LimitsView, TheStatusLineCountsTheBeaconsOutOfLimitsAfterALoading) {
    const QString log = OpenThreeBeacons();
    // Beacons 2 and 3 cross a bound, and the count follows the log's path after a semicolon.
    EXPECT_EQ(Status(), log + "; 2 beacons out of limits");
}

TEST_F(LimitsView, TheChartDrawsTheSelectedChannelsBoundsDashed) {
    OpenThreeBeacons();
    ClickOption(kCdh15);
    const auto& lines = form->chart().BoundLines();
    // The first two bounds are empty, so their lines hold no points. Each given bound becomes a
    // two-point horizontal line.
    EXPECT_TRUE(lines[0]->points().isEmpty());
    EXPECT_TRUE(lines[1]->points().isEmpty());
    ASSERT_EQ(lines[2]->points().size(), 2);
    EXPECT_EQ(lines[2]->points()[0].y(), 0.015);
    EXPECT_EQ(lines[2]->pen().style(), Qt::DashLine);
    EXPECT_EQ(lines[3]->points()[1], QPointF(2.5, 0.025));
    ClickOption(kGreyChannel);
    // Selecting a channel without bounds empties the bound lines.
    EXPECT_TRUE(lines[3]->points().isEmpty());
}

// View > Limits… chooses the limits file, reads it at once and keeps the choice for the next
// start; a file that cannot be read is said and leaves the limits as they were.
TEST_F(LimitsView, ViewLimitsReadsTheChosenFileAndKeepsTheChoice) {
    struct ForgetTheChoice {
        // Clears the saved choice when the test ends, pass or fail, so later tests and starts see
        // no limits file from this one.
        ~ForgetTheChoice() { SaveLimitsFile({}); }
    } forget;
    const std::string bounds = "CDH 1.5V = , , 0.015, 0.025\n";
    const QString chosen =
        folder.Write("station/limits.ini", testkit::Bytes(bounds.begin(), bounds.end()));
    OpenLogs({Log("three.kss", NumberedLog(1, 3))});
    ShowBeacon(3);
    ClickOption(kCdh15);
    // With no limits yet, beacon 3's 0.03 shows in black.
    ASSERT_EQ(Box(kCdh15)->palette().color(QPalette::Text), QColor(Qt::black));

    auto* item = form->findChild<QAction*>(QStringLiteral("MnuLimits"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "&Limits…");
    // The chooser hands out the queued path when the menu asks for a file.
    chooser->limitsFiles.push_back(chosen);
    item->trigger();
    EXPECT_EQ(Status(), "Limits read from " + QDir::toNativeSeparators(chosen));
    EXPECT_EQ(Box(kCdh15)->palette().color(QPalette::Text), kRedLimitText);
    EXPECT_EQ(form->chart().BoundLines()[3]->points().value(0).y(), 0.025);
    EXPECT_EQ(form->statistics().BeaconsOutOfLimits(), 2u);
    EXPECT_EQ(SavedLimitsFile(), chosen);

    // The dialog starts at the file in force; one that cannot be read changes nothing.
    const QString gone = folder.PathOf("station/gone.ini");
    chooser->limitsFiles.push_back(gone);
    item->trigger();
    // Index 1 is the second dialog, which opened at the file then in force.
    EXPECT_EQ(chooser->limitsShownFirst.value(1), chosen);
    EXPECT_EQ(Status(), QDir::toNativeSeparators(gone) +
                            " could not be read: No such file or directory; the limits stay as "
                            "they were");
    EXPECT_EQ(Box(kCdh15)->palette().color(QPalette::Text), kRedLimitText);
    EXPECT_EQ(SavedLimitsFile(), chosen);
    // Cancelled, nothing changes either.
    item->trigger();
    EXPECT_EQ(Box(kCdh15)->palette().color(QPalette::Text), kRedLimitText);

    // The next start reads the file chosen.
    Loading nextLoading;
    Form1 next(nextLoading);
    // The new window's start-up reads the file saved as the choice.
    StartUp(next, folder.PathOf("program"));
    EXPECT_EQ(next.statistics().limits().For(kCdh15).redHigh, 0.025);
}

TEST_F(LimitsView, DoubleClickOnAMinimumOrMaximumShowsItsBeacon) {
    OpenThreeBeacons();
    ShowBeacon(2);
    form->MnuStatistics->trigger();
    StatisticsWindow* window = form->statisticsWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTableView* table = window->table();
    ASSERT_EQ(table->model()->rowCount(), kChannelCount);
    // The cells as the table shows them, in its order.
    const auto cell = [&](int row, int column) { return table->model()->index(row, column); };
    const auto text = [&](int row, int column) { return cell(row, column).data().toString(); };

    // Sorted by the red count, highest first: CDH 1.5V leads.
    QHeaderView* header = table->horizontalHeader();
    const QPoint redHeader(header->sectionViewportPosition(StatisticsModel::kRedColumn) + 5,
                           header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, redHeader);
    // One click may sort ascending and put a red count of 0 first. A second click reverses the
    // order.
    if (text(0, StatisticsModel::kRedColumn) == "0") {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, redHeader);
    }
    ASSERT_EQ(text(0, StatisticsModel::kCaptionColumn), "CDH 1.5V");
    EXPECT_EQ(text(0, StatisticsModel::kRedColumn), "1");
    EXPECT_EQ(text(0, StatisticsModel::kYellowColumn), "1");
    // Over 0.01, 0.02 and 0.03, the minimum is 0.01, the maximum comes from beacon 3 and the mean
    // is 0.02.
    EXPECT_EQ(text(0, StatisticsModel::kMinColumn), "0.01");
    EXPECT_EQ(text(0, StatisticsModel::kMaxBeaconColumn), "#3");
    EXPECT_EQ(text(0, StatisticsModel::kMeanColumn), "0.02");

    const auto doubleClick = [&](int column) {
        // Scrolled first so the cell is on screen where the clicks land.
        table->scrollTo(cell(0, column));
        const QRect shown = table->visualRect(cell(0, column));
        // As a person does it: the first click presses the cell the second one double-clicks.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, shown.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, shown.center());
    };
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    doubleClick(StatisticsModel::kMaxColumn);
    // The main window comes to the front on the beacon.
    EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == form.get(); }));
    EXPECT_EQ(form->ui().HScroll1->value(), 3);
    EXPECT_EQ(form->SelectedChannel(), kCdh15);
    EXPECT_EQ(ValueText(kCdh15), "0.03");
    doubleClick(StatisticsModel::kMinColumn);
    EXPECT_EQ(form->ui().HScroll1->value(), 1);
    // The mean has no beacon of its own, so the scroll bar stays where the minimum left it.
    doubleClick(StatisticsModel::kMeanColumn);
    EXPECT_EQ(form->ui().HScroll1->value(), 1);

    // The same from the keyboard, back in the table: Enter on the maximum, then Escape closes
    // the table.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }));
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Right);  // from the mean to the last value: nothing shown
    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_EQ(form->ui().HScroll1->value(), 1);
    // Steps left from whatever cell is current until the maximum column is reached.
    for (int column = table->currentIndex().column(); column > StatisticsModel::kMaxColumn;
         --column) {
        QTest::keyClick(table, Qt::Key_Left);
    }
    ASSERT_EQ(table->currentIndex().column(), StatisticsModel::kMaxColumn);
    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_EQ(form->ui().HScroll1->value(), 3);
    QTest::keyClick(table, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

TEST(StartUpLimits, LimitsIniBesideConfIniSetsTheBoundsAndNamesItsBadLines) {
    // The lines end in CRLF. The second line names no channel, and the third, CDH Temp = 9, 8, 7,
    // 6, is the one more bad line counted.
    const TempFolder program;
    std::ofstream(program.path() / "limits.ini", std::ios::binary)
        << "CDH 1.5V = , , 0.015, 0.025\r\nNo Such = 1, 2, 3, 4\r\nCDH Temp = 9, 8, 7, 6\r\n";
    Loading loading;
    Form1 form(loading);
    StartUp(form, QFile::decodeName(program.path().c_str()));
    EXPECT_EQ(form.statistics().limits().For(kCdh15).redHigh, 0.025);
    // Text4 names the first bad line in full and counts the others.
    EXPECT_EQ(form.ui().Text4->text(),
              "limits.ini line 2: no channel is called \"No Such\", line ignored (and 1 more)");
}

}  // namespace
}  // namespace hk::uitest
