#pragma once

#include <QWidget>
#include <string>

class QComboBox;
class QMainWindow;
class QModelIndex;
class QTableView;

namespace hk {

class Loading;
class SortValueProxy;
class StatisticsModel;
class StoreStatistics;

// View > Channel Statistics: the statistics model in a table that sorts by any column, and a
// chooser of whose beacons it covers (Perivane, Velmorra or the other senders). A window of its
// own that stays open beside the main window.
class StatisticsWindow : public QWidget {
    Q_OBJECT

  public:
    // The window reads the statistics it is given, and the loading whose beacons they count,
    // for as long as it lives.
    StatisticsWindow(const StoreStatistics& statistics, const Loading& loading,
                     std::string decimalSeparator, QWidget* parent);

    // The statistics took in new beacons or started over: the table shows them, sorted again
    // as the user last asked.
    void Refresh();

    // The rows cover the beacons of this sender group (see SenderGroup), as if chosen.
    void ChooseSenderGroup(int group);

    QTableView* table() const { return table_; }
    QComboBox* senderChooser() const { return senderChooser_; }
    const StatisticsModel& model() const { return *model_; }

  signals:
    // A double click or Enter on a minimum or maximum whose beacon is held: that beacon (store
    // slot) on view, its channel selected.
    void beaconRequested(int slot, int channel);

  private:
    void ShowBeaconOf(const QModelIndex& shownCell);
    // The chooser above the table, its items in sender group order.
    void BuildSenderChooser();

    StatisticsModel* model_ = nullptr;  // a child of the window
    SortValueProxy* sorted_ = nullptr;  // a child of the window
    QTableView* table_ = nullptr;
    QComboBox* senderChooser_ = nullptr;
};

// Puts View > "Channel Statistics" into the window's menu bar before the given item.
QAction* AddStatisticsMenu(QMainWindow* window, QAction* before);

}  // namespace hk
