/*
 * Builds the statistics window: a StatisticsModel behind a SortValueProxy, shown in a sortable
 * read-only table, with a combo box above it that chooses the sender group. A chosen group goes to
 * the model and the columns are resized; Refresh does the same after new statistics. A double
 * click or Enter maps the shown cell back through the proxy, lets the model name a held beacon's
 * slot, and emits beaconRequested with that slot and the row's channel. AddStatisticsMenu returns
 * its action unconnected.
 */
#include "statistics_window.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include "beacon_decoder.h"
#include "sort_value_proxy.h"
#include "statistics_model.h"

namespace hk {

namespace {}  // namespace

StatisticsWindow::StatisticsWindow(const StoreStatistics& statistics, const Loading& loading,
                                   std::string decimalSeparator, QWidget* parent)
    : QWidget(parent, Qt::Window),
      model_(new StatisticsModel(statistics, loading, std::move(decimalSeparator), this)),
      sorted_(new SortValueProxy(this)),
      table_(new QTableView(this)) {
    setObjectName(QStringLiteral("StatisticsWindow"));
    setWindowTitle(QStringLiteral("Channel Statistics"));
    sorted_->setSourceModel(model_);
    table_->setObjectName(QStringLiteral("StatisticsTable"));
    table_->setModel(sorted_);
    table_->verticalHeader()->hide();
    // Each row is the font's height plus 6 pixels.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    // Channel order first; a click on a header sorts by that column.
    table_->horizontalHeader()->setSortIndicator(StatisticsModel::kChannelColumn,
                                                 Qt::AscendingOrder);
    // Turning sorting on sorts at once by the indicator set above, so the table opens in channel
    // order.
    table_->setSortingEnabled(true);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setToolTip(QStringLiteral("A double click on a minimum or maximum shows its beacon"));
    // The columns are sized to their contents before the width is measured below.
    table_->resizeColumnsToContents();
    BuildSenderChooser();
    auto* chooserLabel = new QLabel(QStringLiteral("&Beacons of:"), this);
    // The buddy lets the "&B" mnemonic (Alt+B) move the focus to the chooser.
    chooserLabel->setBuddy(senderChooser_);
    auto* chooserRow = new QHBoxLayout;
    chooserRow->addWidget(chooserLabel);
    chooserRow->addWidget(senderChooser_);
    chooserRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(chooserRow);
    layout->addWidget(table_);
    connect(table_, &QTableView::doubleClicked, this, &StatisticsWindow::ShowBeaconOf);
    // From the keyboard: Enter on a minimum or maximum shows its beacon, Escape closes.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        // WidgetShortcut limits Enter to the table having the focus. The current index is a proxy
        // index, which ShowBeaconOf maps back.
        connect(new QShortcut(QKeySequence(key), table_, nullptr, nullptr, Qt::WidgetShortcut),
                &QShortcut::activated, this, [this] { ShowBeaconOf(table_->currentIndex()); });
    }
    // With the default window context, Escape closes from any control in this window.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &QWidget::close);
    // Every column on view at the first size, however wide the font makes them.
    const int columns = table_->horizontalHeader()->length() + 2 * table_->frameWidth() +
                        table_->verticalScrollBar()->sizeHint().width();
    const QMargins margins = layout->contentsMargins();
    resize(std::max(700, columns + margins.left() + margins.right()), 560);
}

void StatisticsWindow::BuildSenderChooser() {
    senderChooser_ = new QComboBox(this);
    senderChooser_->setObjectName(QStringLiteral("StatisticsSender"));
    for (const Spacecraft& spacecraft : kSpacecraft) {
        senderChooser_->addItem(QString::fromLatin1(spacecraft.shownName));
    }
    // The last item, after all spacecraft, stands for the other senders.
    senderChooser_->addItem(QStringLiteral("Other senders"));
    senderChooser_->setToolTip(
        QStringLiteral("Whose beacons the table covers: other senders' beacons are decoded with "
                       "a calibration not theirs"));
    // currentIndexChanged passes the new index straight on as the group; SetSenderGroup rejects -1
    // and any index out of range.
    connect(senderChooser_, &QComboBox::currentIndexChanged, this, [this](int group) {
        model_->SetSenderGroup(group);
        table_->resizeColumnsToContents();
    });
}

// Setting the index goes through the handler above, so the model and the column widths follow; the
// same index emits nothing.
void StatisticsWindow::ChooseSenderGroup(int group) { senderChooser_->setCurrentIndex(group); }

void StatisticsWindow::Refresh() {
    model_->Refresh();
    table_->resizeColumnsToContents();
}

void StatisticsWindow::ShowBeaconOf(const QModelIndex& shownCell) {
    // The table's indexes belong to the proxy, while BeaconNamedBy expects source indexes. With no
    // current cell, the index is invalid and nothing is emitted.
    const QModelIndex cell = sorted_->mapToSource(shownCell);
    if (const auto slot = model_->BeaconNamedBy(cell)) {
        emit beaconRequested(*slot, StatisticsModel::ChannelOf(cell));
    }
}

QAction* AddStatisticsMenu(QMainWindow* window, QAction* before) {
    // Each call creates a new View menu, placed before the given action.
    auto* menu = new QMenu(QStringLiteral("&View"), window->menuBar());
    menu->setObjectName(QStringLiteral("MnuView"));
    window->menuBar()->insertMenu(before, menu);
    QAction* action = menu->addAction(QStringLiteral("Channel &Statistics"));
    action->setObjectName(QStringLiteral("MnuStatistics"));
    return action;
}

}  // namespace hk
