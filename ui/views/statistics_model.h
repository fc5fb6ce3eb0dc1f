#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <optional>
#include <string>

namespace hk {

class ChannelStatistics;
class Loading;
class StoreStatistics;

// The statistics of the stored beacons of one sender group (a spacecraft, or every other sender)
// as a table: one row per channel, in channel order, with its minimum and maximum (and the
// beacons that first showed them), mean, last value and how many beacons were beyond its
// yellow and red bounds. It reads the statistics it was given each time a cell is asked for;
// Refresh() tells the views that they changed. A beacon is shown by its number in the loading,
// as the position text shows it ("#2141" once older beacons gave way), and is looked up in the
// loading's store to be shown; one that gave way since is told as no longer held.
class StatisticsModel : public QAbstractTableModel {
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

    // The loading is the one whose beacons the statistics count.
    StatisticsModel(const StoreStatistics& statistics, const Loading& loading,
                    std::string decimalSeparator, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // Display text, sort value (kSortRole), alignment, the colour and weight of a count beyond
    // a bound, and the tip of a beacon no longer held.
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The statistics took in new beacons or started over: every value cell changed.
    void Refresh();
    // The sender group (see SenderGroup) whose beacons the rows cover; at first Perivane's.
    void SetSenderGroup(int group);
    int senderGroup() const { return group_; }

    // The store slot of the beacon a minimum or maximum cell, or the beacon number beside it,
    // names; nothing for other cells, for a channel without values and for a beacon that gave
    // way to newer ones.
    std::optional<int> BeaconNamedBy(const QModelIndex& index) const;
    static int ChannelOf(const QModelIndex& index) { return index.row(); }

  private:
    struct Cell {
        QString text;
        QVariant sortValue;  // see kSortRole
        QString tip;
    };
    Cell CellAt(int channel, int column) const;
    // The count of beacons beyond a bound a cell shows, when it shows one.
    std::optional<std::uint64_t> CountAt(int channel, int column) const;

    const ChannelStatistics& Shown() const;
    // The number in the loading of the beacon a minimum or maximum cell names, when it names one.
    std::optional<std::uint64_t> NumberAt(int channel, int column) const;

    const StoreStatistics& statistics_;
    const Loading& loading_;
    std::string decimalSeparator_;
    int group_ = 0;
};

}  // namespace hk
