#pragma once

#include <QString>
#include <string>

#include "channel_limits.h"
#include "loading.h"

class QLabel;
class QLineEdit;
class QScrollBar;

namespace hk {

class ChannelGrid;

// The controls that show one beacon besides the grid's value boxes.
struct BeaconViewControls {
    QLabel* Label1 = nullptr;  // on-board time
    QLabel* Label5 = nullptr;  // receive time
    QLabel* Label6 = nullptr;  // spacecraft
    QLineEdit* Text2 = nullptr;
    QScrollBar* HScroll1 = nullptr;
};

// Shows the stored beacon at the scroll position; the scroll value is the store slot.
class BeaconView {
  public:
    BeaconView(const Loading& loading, ChannelGrid& grid, BeaconViewControls controls,
               std::string decimalSeparator);

    // The stored beacon at the scroll position, whose texts the grid shows; nullptr when none.
    const BeaconRecord* OnView() const;

    // Changes nothing while no beacon is stored at the scroll position.
    void ShowBeacon();
    // A loading with no beacon (yet): value boxes, times, spacecraft and position text empty,
    // so that nothing of an earlier loading stays on view. The scroll position is kept.
    void ShowNoBeacon();
    // The bounds the value boxes are coloured by (kept by the caller); nullptr: none.
    void SetLimits(const Limits* limits) { limits_ = limits; }
    // New scroll range, then position text and beacon when the position holds one.
    void UpdateNavigation();
    // Beacons joined the loading, which held countBefore: a view on the newest beacon moves on
    // to the new newest; any other stays on the beacon the user put it on, which moves down a
    // slot as each older one gives way, and once that one has given way too, on the oldest.
    void ShowJoined(std::int32_t countBefore);

  private:
    const Loading& loading_;
    ChannelGrid& grid_;
    BeaconViewControls controls_;
    std::string decimalSeparator_;
    const Limits* limits_ = nullptr;
    // The number in the loading of the beacon at the scroll position at the last update; 0
    // when none was there.
    std::int64_t numberOnView_ = 0;
};

// The spacecraft label of a beacon: "NAME (address)" for the two known senders, and the address
// alone for any other, so that no beacon is shown under another sender's name.
QString SpacecraftLabel(const std::string& address);

}  // namespace hk
