/*
 * Presents the per-channel statistics of one sender group as a read-only table model. data()
 * builds each cell on demand through CellAt, which formats values with the given decimal separator
 * and pairs each text with a sort value for SortValueProxy. CountAt and NumberAt pick out the
 * bound counts and the beacon numbers. The model holds references to the statistics and the
 * loading, so both must outlive it. group_ chooses which group's statistics and tallies are read,
 * and Refresh tells attached views to fetch the cells again.
 */
#include "statistics_model.h"

#include <QColor>
#include <QFont>

#include "beacon_decoder.h"
#include "channel_table.h"
#include "display_text.h"
#include "loading.h"
#include "qt_texts.h"
#include "sort_value_proxy.h"
#include "store_statistics.h"
#include "ui_colours.h"

namespace hk {

namespace {

// Indexed by the Column enum; sized by kColumnCount, so the entries must follow the enum's order.
constexpr const char* kHeaders[StatisticsModel::kColumnCount] = {
    "#", "Channel", "Unit", "Minimum", "at", "Maximum", "at", "Mean", "Last", "Yellow", "Red"};

// Only the four columns whose short header is unclear get a tip; nullptr tells headerData to give
// none.
const char* HeaderTip(int column) {
    switch (column) {
        case StatisticsModel::kMinBeaconColumn:
            return "The first beacon that showed the minimum";
        case StatisticsModel::kMaxBeaconColumn:
            return "The first beacon that showed the maximum";
        case StatisticsModel::kYellowColumn:
            return "Beacons beyond a yellow bound";
        case StatisticsModel::kRedColumn:
            return "Beacons beyond a red bound";
        default:
            return nullptr;
    }
}

}  // namespace

StatisticsModel::StatisticsModel(const StoreStatistics& statistics, const Loading& loading,
                                 std::string decimalSeparator, QObject* parent)
    : QAbstractTableModel(parent),
      statistics_(statistics),
      loading_(loading),
      decimalSeparator_(std::move(decimalSeparator)) {}

int StatisticsModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has rows, one per channel.
    return parent.isValid() ? 0 : kChannelCount;
}

int StatisticsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant StatisticsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    const int channel = index.row();
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole: {
            QString text = CellAt(channel, column).text;
            // Empty text becomes an invalid QVariant, so the cell has no display data at all.
            return text.isEmpty() ? QVariant() : QVariant(text);
        }
        case kSortRole:
            return CellAt(channel, column).sortValue;
        case Qt::TextAlignmentRole:
            // Cells with a double sort value (values, beacon numbers, counts) are right aligned,
            // while words and empty cells keep the default alignment.
            if (CellAt(channel, column).sortValue.typeId() == QMetaType::Double) {
                return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
            }
            return {};
        case Qt::ForegroundRole:
            // Only a count column with a positive count is coloured. CountAt is empty for other
            // columns and for channels without values, and a zero count stays plain.
            if (const auto count = CountAt(channel, column); count && *count > 0) {
                return QVariant::fromValue(column == kRedColumn ? kRedLimitText : kYellowLimitText);
            }
            return {};
        case Qt::FontRole:
            if (const auto count = CountAt(channel, column); count && *count > 0) {
                QFont bold;
                bold.setBold(true);
                return QVariant::fromValue(bold);
            }
            return {};
        case Qt::ToolTipRole: {
            QString tip = CellAt(channel, column).tip;
            return tip.isEmpty() ? QVariant() : QVariant(tip);
        }
        default:
            return {};
    }
}

QVariant StatisticsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) {
        // The vertical header and any out-of-range section fall back to the base class.
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (role == Qt::DisplayRole) {
        return QString::fromLatin1(kHeaders[section]);
    }
    if (role == Qt::ToolTipRole) {
        if (const char* tip = HeaderTip(section)) {
            return QString::fromLatin1(tip);
        }
    }
    return {};
}

void StatisticsModel::Refresh() {
    // Captions and units stay; the proxy sorts the changed rows again.
    emit dataChanged(index(0, kMinColumn), index(kChannelCount - 1, kColumnCount - 1));
}

void StatisticsModel::SetSenderGroup(int group) {
    // A repeated or out-of-range group is ignored. This includes -1, which a combo box reports
    // when it is emptied, so the views are not refreshed for nothing.
    if (group == group_ || group < 0 || group >= kSenderGroups) {
        return;
    }
    group_ = group;
    Refresh();
}

const ChannelStatistics& StatisticsModel::Shown() const { return statistics_.statistics(group_); }

std::optional<std::uint64_t> StatisticsModel::NumberAt(int channel, int column) const {
    const ChannelStatistic& values = Shown().Channel(channel);
    // A channel that counted no values names no beacon. A value column and its "at" column give
    // the same number, so either cell leads to the same beacon.
    if (values.Count() == 0) {
        return std::nullopt;
    }
    switch (column) {
        case kMinColumn:
        case kMinBeaconColumn:
            return values.MinBeacon();
        case kMaxColumn:
        case kMaxBeaconColumn:
            return values.MaxBeacon();
        default:
            return std::nullopt;
    }
}

std::optional<int> StatisticsModel::BeaconNamedBy(const QModelIndex& index) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return std::nullopt;
    }
    const auto number = NumberAt(ChannelOf(index), index.column());
    if (!number) {
        return std::nullopt;
    }
    const int slot = loading_.Beacons().SlotOf(static_cast<std::int64_t>(*number));
    // CellAt treats slot 0 as a beacon no longer held, so only a positive slot is passed on.
    return slot > 0 ? std::optional<int>(slot) : std::nullopt;
}

StatisticsModel::Cell StatisticsModel::CellAt(int channel, int column) const {
    // A number cell sorts by its double. A word cell sorts by its own text, which SortValueProxy
    // compares locale-aware.
    const auto number = [](const std::string& text, double value) {
        return Cell{QString::fromStdString(text), value, {}};
    };
    const auto word = [](std::string_view text) {
        const QString shown = FromLatin1(text);
        return Cell{shown, shown, {}};
    };
    const Channel& row = kChannels[static_cast<std::size_t>(channel)];
    switch (column) {
        case kChannelColumn:
            // Sorting the channel column by number puts channel 10 after 9, not after 1.
            return number(std::to_string(channel), channel);
        case kCaptionColumn:
            return word(row.caption);
        case kUnitColumn:
            return word(row.unit);
        default:
            break;
    }
    const ChannelStatistic& values = Shown().Channel(channel);
    // A channel without values gets empty cells with an invalid sort value, which SortValueProxy
    // sorts first.
    if (values.Count() == 0) {
        return {};
    }
    const auto shown = [&](double value) {
        return number(ChannelDisplayText(channel, value, decimalSeparator_), value);
    };
    // The beacon by its number in the loading, as the position text names it; one that gave
    // way to newer ones since the statistics counted it cannot be shown.
    const auto beacon = [&](std::uint64_t beaconNumber) {
        // Beacon 2141 reads "#2141" and sorts as 2141.0. If no slot holds it, the text becomes
        // "#2141, not held" and the cell gets a tip.
        Cell cell = number("#" + std::to_string(beaconNumber), static_cast<double>(beaconNumber));
        if (loading_.Beacons().SlotOf(static_cast<std::int64_t>(beaconNumber)) == 0) {
            cell.text += QStringLiteral(", not held");
            cell.tip = QStringLiteral("No longer held: newer beacons took its place");
        }
        return cell;
    };
    switch (column) {
        case kMinColumn:
            return shown(values.Min());
        case kMaxColumn:
            return shown(values.Max());
        case kMinBeaconColumn:
        case kMaxBeaconColumn:
            // NumberAt cannot be empty here: the count was checked above, and the column is one of
            // the two it answers for.
            return beacon(*NumberAt(channel, column));
        case kMeanColumn:
            // The mean uses two decimals rather than the channel's own display format, and it
            // sorts by its exact value.
            return number(TwoDecimalsText(values.Mean(), decimalSeparator_), values.Mean());
        case kLastColumn:
            return shown(values.Last());
        case kYellowColumn:
        case kRedColumn: {
            // CountAt is empty only for a channel without values, which returned earlier, so
            // value_or(0) never takes effect here.
            const std::uint64_t count = CountAt(channel, column).value_or(0);
            return number(std::to_string(count), static_cast<double>(count));
        }
        default:
            return {};
    }
}

std::optional<std::uint64_t> StatisticsModel::CountAt(int channel, int column) const {
    if (Shown().Channel(channel).Count() == 0) {
        return std::nullopt;
    }
    if (column == kYellowColumn) {
        // The tallies come from the same sender group as the statistics in the other columns.
        return statistics_.tally(group_).BeyondYellow(channel);
    }
    if (column == kRedColumn) {
        return statistics_.tally(group_).BeyondRed(channel);
    }
    return std::nullopt;
}

}  // namespace hk
