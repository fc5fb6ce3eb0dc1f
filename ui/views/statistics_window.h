#pragma once

#include <QWidget>
#include <string>

class QMainWindow;
class QTableWidget;

namespace hk {

class StoreStatistics;

// View > Channel Statistics: one row per channel with its minimum and maximum (and the beacons
// that first showed them), mean, last value and how many beacons were beyond its yellow and red
// bounds; every column sorts. A window of its own that stays open beside the main window.
class StatisticsWindow : public QWidget {
    Q_OBJECT

  public:
    enum Column {
        kChannelColumn,
        kCaptionColumn,
        kUnitColumn,
        kMinColumn,
        kMinBeaconColumn,
        kMaxColumn,
        kMaxBeaconColumn,
        kMeanColumn,
        kLastColumn,
        kYellowColumn,
        kRedColumn,
        kColumnCount
    };

    StatisticsWindow(std::string decimalSeparator, QWidget* parent);

    // Fills the table from the statistics of the stored beacons; empty values without beacons.
    void Show(const StoreStatistics& statistics);

    QTableWidget* table() const { return table_; }

  signals:
    // A double click or Enter on a minimum or maximum: that beacon (store slot) on view, its
    // channel selected.
    void beaconRequested(int slot, int channel);

  private:
    void ShowBeaconOfCell(int row, int column);

    std::string decimalSeparator_;
    QTableWidget* table_ = nullptr;
};

// Puts View > "Channel Statistics" into the window's menu bar before the given item.
QAction* AddStatisticsMenu(QMainWindow* window, QAction* before);

}  // namespace hk
