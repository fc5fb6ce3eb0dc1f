#include "statistics_window.h"

#include <QAction>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include "channel_table.h"
#include "display_text.h"
#include "qt_texts.h"
#include "store_statistics.h"
#include "ui_colours.h"

namespace hk {

namespace {

constexpr int kSortRole = Qt::UserRole;

// Sorts by the number behind its text; a cell without one sorts first.
class NumberItem : public QTableWidgetItem {
  public:
    NumberItem() = default;
    NumberItem(const QString& text, double number) : QTableWidgetItem(text) {
        setData(kSortRole, number);
    }

    bool operator<(const QTableWidgetItem& other) const override {
        const QVariant mine = data(kSortRole);
        const QVariant theirs = other.data(kSortRole);
        if (!mine.isValid() || !theirs.isValid()) {
            return !mine.isValid() && theirs.isValid();
        }
        return mine.toDouble() < theirs.toDouble();
    }
};

QTableWidgetItem* Number(const std::string& text, double number) {
    auto* item = new NumberItem(QString::fromStdString(text), number);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QTableWidgetItem* Count(std::uint64_t count, const QColor& colour) {
    QTableWidgetItem* item = Number(std::to_string(count), static_cast<double>(count));
    if (count > 0) {
        item->setForeground(colour);
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
    }
    return item;
}

}  // namespace

StatisticsWindow::StatisticsWindow(std::string decimalSeparator, QWidget* parent)
    : QWidget(parent, Qt::Window),
      decimalSeparator_(std::move(decimalSeparator)),
      table_(new QTableWidget(kChannelCount, kColumnCount, this)) {
    setObjectName(QStringLiteral("StatisticsWindow"));
    setWindowTitle(QStringLiteral("Channel Statistics"));
    table_->setObjectName(QStringLiteral("StatisticsTable"));
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("#"), QStringLiteral("Channel"), QStringLiteral("Unit"),
         QStringLiteral("Minimum"), QStringLiteral("at"), QStringLiteral("Maximum"),
         QStringLiteral("at"), QStringLiteral("Mean"), QStringLiteral("Last"),
         QStringLiteral("Yellow"), QStringLiteral("Red")});
    const std::pair<int, const char*> tips[] = {
        {kMinBeaconColumn, "The first beacon that showed the minimum"},
        {kMaxBeaconColumn, "The first beacon that showed the maximum"},
        {kYellowColumn, "Beacons beyond a yellow bound"},
        {kRedColumn, "Beacons beyond a red bound"},
    };
    for (const auto& [column, tip] : tips) {
        table_->horizontalHeaderItem(column)->setToolTip(QString::fromLatin1(tip));
    }
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    // Channel order first; a click on a header sorts by that column.
    table_->horizontalHeader()->setSortIndicator(kChannelColumn, Qt::AscendingOrder);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setToolTip(QStringLiteral("A double click on a minimum or maximum shows its beacon"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(table_);
    connect(table_, &QTableWidget::cellDoubleClicked, this, &StatisticsWindow::ShowBeaconOfCell);
    // From the keyboard: Enter on a minimum or maximum shows its beacon, Escape closes.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        connect(new QShortcut(QKeySequence(key), table_, nullptr, nullptr, Qt::WidgetShortcut),
                &QShortcut::activated, this,
                [this] { ShowBeaconOfCell(table_->currentRow(), table_->currentColumn()); });
    }
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &QWidget::close);
    resize(700, 560);
}

void StatisticsWindow::Show(const StoreStatistics& store) {
    // Filled unsorted, each row in channel order, then sorted again as the user last asked.
    table_->setSortingEnabled(false);
    const ChannelStatistics& statistics = store.statistics();
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const Channel& row = kChannels[static_cast<std::size_t>(channel)];
        const ChannelStatistic& values = statistics.Channel(channel);
        table_->setItem(channel, kChannelColumn,
                        Number(std::to_string(channel), static_cast<double>(channel)));
        table_->setItem(channel, kCaptionColumn, new QTableWidgetItem(FromLatin1(row.caption)));
        table_->setItem(channel, kUnitColumn, new QTableWidgetItem(FromLatin1(row.unit)));
        if (values.Count() == 0) {
            for (int column = kMinColumn; column < kColumnCount; ++column) {
                table_->setItem(channel, column, new NumberItem);
            }
            continue;
        }
        const auto shown = [&](double value) {
            return Number(ChannelDisplayText(channel, value, decimalSeparator_), value);
        };
        const auto beacon = [](std::uint64_t number) {
            return Number("#" + std::to_string(number), static_cast<double>(number));
        };
        table_->setItem(channel, kMinColumn, shown(values.Min()));
        table_->setItem(channel, kMinBeaconColumn, beacon(values.MinBeacon()));
        table_->setItem(channel, kMaxColumn, shown(values.Max()));
        table_->setItem(channel, kMaxBeaconColumn, beacon(values.MaxBeacon()));
        table_->setItem(channel, kMeanColumn,
                        Number(TwoDecimalsText(values.Mean(), decimalSeparator_), values.Mean()));
        table_->setItem(channel, kLastColumn, shown(values.Last()));
        table_->setItem(channel, kYellowColumn,
                        Count(store.tally().BeyondYellow(channel), kYellowLimitText));
        table_->setItem(channel, kRedColumn,
                        Count(store.tally().BeyondRed(channel), kRedLimitText));
    }
    table_->setSortingEnabled(true);
    table_->resizeColumnsToContents();
}

void StatisticsWindow::ShowBeaconOfCell(int row, int column) {
    int beaconColumn = 0;
    if (column == kMinColumn || column == kMinBeaconColumn) {
        beaconColumn = kMinBeaconColumn;
    } else if (column == kMaxColumn || column == kMaxBeaconColumn) {
        beaconColumn = kMaxBeaconColumn;
    } else {
        return;
    }
    const QVariant slot = table_->item(row, beaconColumn)->data(kSortRole);
    if (slot.isValid()) {
        emit beaconRequested(slot.toInt(),
                             table_->item(row, kChannelColumn)->data(kSortRole).toInt());
    }
}

QAction* AddStatisticsMenu(QMainWindow* window, QAction* before) {
    auto* menu = new QMenu(QStringLiteral("&View"), window->menuBar());
    menu->setObjectName(QStringLiteral("MnuView"));
    window->menuBar()->insertMenu(before, menu);
    QAction* action = menu->addAction(QStringLiteral("Channel &Statistics"));
    action->setObjectName(QStringLiteral("MnuStatistics"));
    return action;
}

}  // namespace hk
