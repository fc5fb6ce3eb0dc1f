/*
 * Tests the statistics window, whose StatisticsModel gives each channel a row of minimum, maximum,
 * the beacons that showed them, mean, last value and counts beyond yellow and red bounds. The
 * table shows that model through a proxy that sorts by kSortRole. The StatisticsTable fixture sets
 * bounds on CDH 1.5V, reads numbered beacons and opens the window from the main window's menu.
 * StatisticsBySender mixes senders to test the chooser that picks whose beacons are counted. Cells
 * are read either from the model in channel order or from the table in the order it shows. The
 * last test drives SortValueProxy alone over a plain item model.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <optional>
#include <vector>

#include "channel_table.h"
#include "limits_file.h"
#include "sort_value_proxy.h"
#include "statistics_model.h"
#include "statistics_window.h"
#include "ui_colours.h"
#include "window_fixture.h"

namespace hk::uitest {
namespace {

constexpr int kRxCount = 3;  // RXCount: a numbered beacon's number
constexpr int kCdh15 = 4;    // CDH 1.5V: a numbered beacon's number / 100 volts
// OpenThreeBeacons gives this channel no bounds, so its yellow and red counts stay 0.
constexpr int kGreyChannel = 14;

// The statistics window beside a loading of beacons 1..3 (0.01, 0.02 and 0.03 V on CDH 1.5V:
// in range, beyond yellow, beyond red).
class StatisticsTable : public WindowTest {
  protected:
    void OpenThreeBeacons() {
        // Only CDH 1.5V gets bounds: 0.02 V lies past 0.015 and 0.03 V past 0.025, which gives
        // each of the two counts one beacon.
        form->SetLimits(ParseLimits("CDH 1.5V = , , 0.015, 0.025\n").limits);
        OpenLogs({Log("three.kss", NumberedLog(1, 3))});
    }
    StatisticsWindow& OpenStatistics() {
        form->MnuStatistics->trigger();
        StatisticsWindow* window = form->statisticsWindow();
        // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
        // void.
        EXPECT_NE(window, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return *window;
    }
    // A cell as the table shows it, in the table's order.
    QString Shown(int row, int column) const {
        // The table's model is the sorting proxy, so row 0 here is whatever row sits on top after
        // SortBy.
        const QAbstractItemModel* shown = form->statisticsWindow()->table()->model();
        return shown->index(row, column).data().toString();
    }
    void SortBy(int column, Qt::SortOrder order) {
        QHeaderView* header = form->statisticsWindow()->table()->horizontalHeader();
        // Five pixels into the section and halfway down the header, so the click lands on that
        // column and not on a border.
        const QPoint place(header->sectionViewportPosition(column) + 5, header->height() / 2);
        // A click on a section sorts by it and a further click reverses the order, so at most two
        // clicks reach either order. The loop stops as soon as the indicator already matches.
        for (int click = 0; click < 2 && !(header->sortIndicatorSection() == column &&
                                           header->sortIndicatorOrder() == order);
             ++click) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, place);
        }
        ASSERT_EQ(header->sortIndicatorSection(), column);
        ASSERT_EQ(header->sortIndicatorOrder(), order);
    }
};

TEST_F(StatisticsTable, HeadersNameTheColumnsAndExplainTheBeaconsAndCounts) {
    const StatisticsModel& model = OpenStatistics().model();
    const struct {
        int column;
        const char* header;
        const char* tip;
    } cases[] = {
        {StatisticsModel::kChannelColumn, "#", ""},
        {StatisticsModel::kCaptionColumn, "Channel", ""},
        {StatisticsModel::kUnitColumn, "Unit", ""},
        {StatisticsModel::kMinColumn, "Minimum", ""},
        {StatisticsModel::kMinBeaconColumn, "at", "The first beacon that showed the minimum"},
        {StatisticsModel::kMaxColumn, "Maximum", ""},
        {StatisticsModel::kMaxBeaconColumn, "at", "The first beacon that showed the maximum"},
        {StatisticsModel::kMeanColumn, "Mean", ""},
        {StatisticsModel::kLastColumn, "Last", ""},
        {StatisticsModel::kYellowColumn, "Yellow", "Beacons beyond a yellow bound"},
        {StatisticsModel::kRedColumn, "Red", "Beacons beyond a red bound"},
    };
    // The case list must have exactly as many entries as there are columns, so a new column fails
    // here until it gets a header case.
    ASSERT_EQ(model.columnCount(), StatisticsModel::kColumnCount);
    ASSERT_EQ(std::size(cases), std::size_t{StatisticsModel::kColumnCount});
    for (const auto& c : cases) {
        EXPECT_EQ(model.headerData(c.column, Qt::Horizontal, Qt::DisplayRole).toString(), c.header);
        EXPECT_EQ(model.headerData(c.column, Qt::Horizontal, Qt::ToolTipRole).toString(), c.tip)
            << c.header;
    }
}

TEST_F(StatisticsTable, CellsGiveTextSortValueAlignmentAndTheColourOfACountBeyondABound) {
    OpenThreeBeacons();
    const StatisticsModel& model = OpenStatistics().model();
    ASSERT_EQ(model.rowCount(), kChannelCount);
    // A default QColor is invalid, which stands for no foreground of the cell's own. Bold is then
    // expected exactly when a colour is set.
    const QColor plain;  // the view's own text colour
    // Numbers sort by the value behind their text (the volts are the ADC's steps near it).
    const struct {
        int channel;
        int column;
        const char* text;
        std::optional<double> number;
        QColor colour;
    } cases[] = {
        {kCdh15, StatisticsModel::kChannelColumn, "4", 4, plain},
        {kCdh15, StatisticsModel::kCaptionColumn, "CDH 1.5V", std::nullopt, plain},
        {kCdh15, StatisticsModel::kUnitColumn, "V", std::nullopt, plain},
        {kCdh15, StatisticsModel::kMinColumn, "0.01", 0.01, plain},
        {kCdh15, StatisticsModel::kMinBeaconColumn, "#1", 1, plain},
        {kCdh15, StatisticsModel::kMaxColumn, "0.03", 0.03, plain},
        {kCdh15, StatisticsModel::kMaxBeaconColumn, "#3", 3, plain},
        {kCdh15, StatisticsModel::kMeanColumn, "0.02", 0.02, plain},
        {kCdh15, StatisticsModel::kLastColumn, "0.03", 0.03, plain},
        {kCdh15, StatisticsModel::kYellowColumn, "1", 1, kYellowLimitText},
        {kCdh15, StatisticsModel::kRedColumn, "1", 1, kRedLimitText},
        {kGreyChannel, StatisticsModel::kYellowColumn, "0", 0, plain},
        {kGreyChannel, StatisticsModel::kRedColumn, "0", 0, plain},
    };
    for (const auto& c : cases) {
        const QModelIndex cell = model.index(c.channel, c.column);
        const std::string where = std::to_string(c.channel) + "/" + std::to_string(c.column);
        EXPECT_EQ(cell.data(Qt::DisplayRole).toString(), c.text) << where;
        const QVariant sortValue = cell.data(kSortRole);
        // Numeric cells carry a double sort value and right alignment. Text cells sort by their
        // own text and leave alignment to the view.
        if (c.number) {
            ASSERT_EQ(sortValue.typeId(), QMetaType::Double) << where;
            EXPECT_NEAR(sortValue.toDouble(), *c.number, 0.001) << where;
            EXPECT_EQ(cell.data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
                      Qt::AlignRight | Qt::AlignVCenter)
                << where;
        } else {
            EXPECT_EQ(sortValue.toString(), c.text) << where;
            EXPECT_FALSE(cell.data(Qt::TextAlignmentRole).isValid()) << where;
        }
        EXPECT_EQ(cell.data(Qt::ForegroundRole).value<QColor>(), c.colour) << where;
        EXPECT_EQ(cell.data(Qt::FontRole).value<QFont>().bold(), c.colour.isValid()) << where;
    }
}

TEST_F(StatisticsTable, WithoutBeaconsOnlyNumberCaptionAndUnitAreShown) {
    const StatisticsModel& model = OpenStatistics().model();
    EXPECT_EQ(model.index(kCdh15, StatisticsModel::kCaptionColumn).data().toString(), "CDH 1.5V");
    for (int column = StatisticsModel::kMinColumn; column < StatisticsModel::kColumnCount;
         ++column) {
        EXPECT_FALSE(model.index(kCdh15, column).data().isValid()) << column;
        EXPECT_FALSE(model.index(kCdh15, column).data(kSortRole).isValid()) << column;
        // With no statistics, no cell names a beacon, so activating one has nothing to show.
        EXPECT_FALSE(model.BeaconNamedBy(model.index(kCdh15, column))) << column;
    }
}

TEST_F(StatisticsTable, ColumnsOfNumbersSortAsNumbersAndEqualRowsStayInChannelOrder) {
    OpenThreeBeacons();
    OpenStatistics();
    // As numbers, 101 is the highest channel; as texts "99" would be.
    SortBy(StatisticsModel::kChannelColumn, Qt::DescendingOrder);
    EXPECT_EQ(Shown(0, StatisticsModel::kChannelColumn), "101");
    EXPECT_EQ(Shown(1, StatisticsModel::kChannelColumn), "100");
    SortBy(StatisticsModel::kChannelColumn, Qt::AscendingOrder);
    // Ascending as numbers puts 2 in row 2 and 10 in row 10; as texts "10" would follow "1" at
    // once.
    EXPECT_EQ(Shown(2, StatisticsModel::kChannelColumn), "2");
    EXPECT_EQ(Shown(10, StatisticsModel::kChannelColumn), "10");
    // Every other channel has no red count: they follow in channel order, either way round.
    SortBy(StatisticsModel::kRedColumn, Qt::DescendingOrder);
    // Channel 4 alone has a red count, so it leads when descending. The rest keep channel order
    // rather than reversing with the sort.
    const std::vector<const char*> descending = {"4", "0", "1", "2", "3", "5"};
    for (int row = 0; row < static_cast<int>(descending.size()); ++row) {
        EXPECT_EQ(Shown(row, StatisticsModel::kChannelColumn), descending[row]) << row;
    }
    SortBy(StatisticsModel::kRedColumn, Qt::AscendingOrder);
    const std::vector<const char*> ascending = {"0", "1", "2", "3", "5", "6"};
    for (int row = 0; row < static_cast<int>(ascending.size()); ++row) {
        EXPECT_EQ(Shown(row, StatisticsModel::kChannelColumn), ascending[row]) << row;
    }
    // When ascending, the one counted channel moves to the last row while the ties still keep
    // channel order.
    EXPECT_EQ(Shown(kChannelCount - 1, StatisticsModel::kChannelColumn), "4");
    SortBy(StatisticsModel::kCaptionColumn, Qt::AscendingOrder);
    // Captions sort as plain text, so the first two shown rows are in increasing order.
    EXPECT_LT(Shown(0, StatisticsModel::kCaptionColumn), Shown(1, StatisticsModel::kCaptionColumn));
}

TEST_F(StatisticsTable, AnOpenTableFollowsTheLoadingsAndSortsTheNewValuesAsAsked) {
    StatisticsWindow& window = OpenStatistics();
    SortBy(StatisticsModel::kRedColumn, Qt::DescendingOrder);
    // Before any beacon every red cell is empty, so sorting by it leaves channel 0 on top.
    EXPECT_EQ(Shown(0, StatisticsModel::kChannelColumn), "0");
    EXPECT_EQ(Shown(0, StatisticsModel::kRedColumn), "");
    // The main window stays usable beside the table.
    EXPECT_EQ(window.windowModality(), Qt::NonModal);
    // The main window still takes clicks while the statistics window is open.
    ClickOption(kGreyChannel);
    EXPECT_EQ(form->SelectedChannel(), kGreyChannel);

    OpenThreeBeacons();
    // The sort chosen before the beacons arrived is applied again to the new values, putting CDH
    // 1.5V with its red count on top.
    EXPECT_EQ(Shown(0, StatisticsModel::kCaptionColumn), "CDH 1.5V");
    EXPECT_EQ(Shown(0, StatisticsModel::kRedColumn), "1");
    EXPECT_EQ(Shown(0, StatisticsModel::kLastColumn), "0.03");

    // A new loading starts over: beacons 5 and 6 lie beyond red only.
    OpenLogs({Log("two.kss", NumberedLog(5, 2))});
    EXPECT_EQ(Shown(0, StatisticsModel::kCaptionColumn), "CDH 1.5V");
    EXPECT_EQ(Shown(0, StatisticsModel::kRedColumn), "2");
    EXPECT_EQ(Shown(0, StatisticsModel::kYellowColumn), "0");
    // "#1" is beacon 5's place in the new loading, not its number: beacons are named by their
    // position in the loading.
    EXPECT_EQ(Shown(0, StatisticsModel::kMinBeaconColumn), "#1");
    EXPECT_EQ(Shown(0, StatisticsModel::kMaxColumn), "0.06");
    EXPECT_TRUE(window.isVisible());
}

// Beacons of both spacecraft and of another sender, whose numbers (RXCount) tell them apart:
// Perivane 1 and 3, Velmorra 20 and 40, the other sender 90.
class StatisticsBySender : public StatisticsTable {
  protected:
    void OpenMixedLog() {
        testkit::LogBuilder log;
        for (const auto& [number, sender] : {std::pair{1, "QX0PRV"},
                                             {20, "QX0VLM"},
                                             {90, "DL0XYZ"},
                                             {3, "QX0PRV"},
                                             {40, "QX0VLM"}}) {
            // Read in this order, the loading places Perivane at #1 and #4, Velmorra at #2 and #5
            // and the other sender at #3. Those positions are what the expected extremes name.
            log.TimeStamp(StampOf(number)).Beacon(NumberedBeacon(number, sender));
        }
        OpenLogs({Log("mixed.kss", log)});
    }
    // RXCount's row, as the model has it (channel order).
    QString Cell(int column) const {
        // Reads the model rather than the table, so the row stays RXCount's however the table is
        // sorted.
        return form->statisticsWindow()->model().index(kRxCount, column).data().toString();
    }
    QString Extremes() const {
        // Four cells joined by single spaces, so when all are empty the result is three spaces.
        return Cell(StatisticsModel::kMinColumn) + " " + Cell(StatisticsModel::kMinBeaconColumn) +
               " " + Cell(StatisticsModel::kMaxColumn) + " " +
               Cell(StatisticsModel::kMaxBeaconColumn);
    }
};

TEST_F(StatisticsBySender, TheChooserStartsAtTheSpacecraftOnViewAndLeavesOtherSendersOut) {
    const struct {
        const char* name;
        // The slot is the value given to HScroll1, that is the position in the loading of the
        // beacon on view.
        int slot;  // 0: nothing loaded
        const char* chosen;
        const char* extremes;
    } cases[] = {
        {"nothing on view", 0, "Perivane", "   "},
        {"Velmorra", 2, "Velmorra", "20 #2 40 #5"},
        {"another sender", 3, "Perivane", "1 #1 3 #4"},
        {"Perivane", 4, "Perivane", "1 #1 3 #4"},
        {"Velmorra again", 5, "Velmorra", "20 #2 40 #5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The mixed log is read once, at the first case that needs beacons, and stays loaded for
        // the later cases.
        if (c.slot > 0 && loading.BeaconCount() == 0) {
            OpenMixedLog();
        }
        form->ui().HScroll1->setValue(c.slot);
        StatisticsWindow& window = OpenStatistics();
        EXPECT_EQ(window.senderChooser()->currentText(), c.chosen);
        EXPECT_EQ(Extremes(), c.extremes);
        // Closing the window makes the next case pick its sender again from what is on view.
        window.close();
    }
}

TEST_F(StatisticsBySender, ChoosingFromTheKeyboardChangesTheRowsAndTheirBeaconsStayTheLoadings) {
    OpenMixedLog();
    form->ui().HScroll1->setValue(1);
    StatisticsWindow& window = OpenStatistics();
    QComboBox* chooser = window.senderChooser();
    const QStringList items = {"Perivane", "Velmorra", "Other senders"};
    for (int item = 0; item < chooser->count(); ++item) {
        // items.value gives an empty text past the list's end, so an extra chooser item fails
        // here. The count check below catches a missing one.
        EXPECT_EQ(chooser->itemText(item), items.value(item));
    }
    EXPECT_EQ(chooser->count(), items.size());
    // "B", underlined, beside the chooser: Alt+B reaches it.
    auto* label = window.findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "&Beacons of:");
    EXPECT_EQ(label->buddy(), chooser);
    // The window has to be active for Alt+B to arrive. Moving focus to the table first shows that
    // the chooser gets focus through the shortcut.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.table()->setFocus();
    QTest::keySequence(&window, QKeySequence("Alt+B"));
    EXPECT_TRUE(chooser->hasFocus());

    const struct {
        const char* chosen;
        const char* extremes;
        int maxBeacon;
    } steps[] = {
        {"Velmorra", "20 #2 40 #5", 5},
        {"Other senders", "90 #3 90 #3", 3},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.chosen);
        // Each Down moves one item on, from Perivane to Velmorra and then to Other senders.
        QTest::keyClick(chooser, Qt::Key_Down);
        ASSERT_EQ(chooser->currentText(), step.chosen);
        EXPECT_EQ(Extremes(), step.extremes);
        // The maximum's beacon is the loading's: Enter on it shows that beacon.
        QTableView* table = window.table();
        // The table is still unsorted, so its row kRxCount is RXCount and the index set below
        // points at that row's maximum beacon.
        ASSERT_EQ(Shown(kRxCount, StatisticsModel::kChannelColumn), "3");
        table->setCurrentIndex(table->model()->index(kRxCount, StatisticsModel::kMaxBeaconColumn));
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Return);
        // Enter moves HScroll1 to the maximum's place in the whole loading: #5 for Velmorra, #3
        // for the other sender.
        EXPECT_EQ(form->ui().HScroll1->value(), step.maxBeacon);
        EXPECT_EQ(form->SelectedChannel(), kRxCount);
        // Focus goes back to the chooser so the next Down changes the sender and not the table's
        // current cell.
        chooser->setFocus();
    }
    // Open, the window keeps the choice when asked for again, whatever is on view.
    form->ui().HScroll1->setValue(1);
    OpenStatistics();
    EXPECT_EQ(chooser->currentText(), "Other senders");
    // Bounds are the spacecraft's: another sender is never beyond them.
    EXPECT_EQ(Cell(StatisticsModel::kRedColumn), "0");
}

TEST_F(StatisticsBySender, TheRedColumnIsInSightAtTheFirstSize) {
    OpenMixedLog();
    StatisticsWindow& window = OpenStatistics();
    const QHeaderView* header = window.table()->horizontalHeader();
    const int redEnd = header->sectionViewportPosition(StatisticsModel::kRedColumn) +
                       header->sectionSize(StatisticsModel::kRedColumn);
    // The channel column starting at 0 means the table has not scrolled sideways to bring red into
    // view.
    EXPECT_EQ(header->sectionViewportPosition(StatisticsModel::kChannelColumn), 0);
    EXPECT_LE(redEnd, window.table()->viewport()->width());
    EXPECT_LE(window.senderChooser()->geometry().right(), window.table()->geometry().right());
}

// The sort of any table of ours: each case's sort values in source order, and the source rows
// in the order each direction shows them.
TEST(SortValueProxy, NumbersAsNumbersEmptyCellsFirstAndTiesInSourceOrder) {
    const struct {
        const char* name;
        std::vector<QVariant> values;
        std::vector<int> ascending;
        std::vector<int> descending;
    } cases[] = {
        {"numbers", {2.0, 10.0, -1.5}, {2, 0, 1}, {1, 0, 2}},
        {"empty first", {2.0, QVariant(), 10.0, QVariant()}, {1, 3, 0, 2}, {2, 0, 1, 3}},
        {"ties", {1.0, 0.0, 1.0, 0.0}, {1, 3, 0, 2}, {0, 2, 1, 3}},
        {"words",
         {QStringLiteral("beta"), QStringLiteral("alpha"), QStringLiteral("beta")},
         {1, 0, 2},
         {0, 2, 1}},
    };
    for (const auto& c : cases) {
        QStandardItemModel source(static_cast<int>(c.values.size()), 1);
        for (int row = 0; row < source.rowCount(); ++row) {
            // Each row's display value is its source row, so reading the sorted rows gives the
            // order the proxy chose.
            source.setData(source.index(row, 0), row, Qt::DisplayRole);
            source.setData(source.index(row, 0), c.values[static_cast<std::size_t>(row)],
                           kSortRole);
        }
        SortValueProxy sorted(nullptr);
        sorted.setSourceModel(&source);
        for (const auto& [order, expected] :
             {std::pair{Qt::AscendingOrder, c.ascending}, {Qt::DescendingOrder, c.descending}}) {
            // The "empty first" case shows how empty values sort: they come before 2 and 10
            // ascending and after them descending. Equal values keep source order in both
            // directions, as the ties case also shows.
            sorted.sort(0, order);
            std::vector<int> rows;
            for (int row = 0; row < sorted.rowCount(); ++row) {
                rows.push_back(sorted.index(row, 0).data().toInt());
            }
            EXPECT_EQ(rows, expected) << c.name << (order == Qt::AscendingOrder ? " up" : " down");
        }
    }
}

}  // namespace
}  // namespace hk::uitest
