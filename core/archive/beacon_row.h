#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "archive_store.h"
#include "beacon_record.h"
#include "channel_table.h"

namespace hk::archive {

// What the archive keeps of a beacon besides its bytes. A value that is not a finite number
// is kept as none (NaN here).
struct BeaconRow {
    std::int64_t hash = 0;
    const char* spacecraft = kOtherSpacecraft;
    std::optional<UnixSeconds> obcTime;
    std::array<double, kChannelCount> values{};
};

// Throws ArchiveError when the payload is not a beacon's.
void CheckBeaconPayload(std::span<const std::uint8_t> payload);
// Why the payload is not a beacon's ("its frame is 245 bytes, not 246"), if it is not.
std::optional<Failure> BeaconPayloadFault(std::span<const std::uint8_t> payload);

// The 64-bit FNV-1a hash of the payload, as the signed number both engines keep.
std::int64_t PayloadHash(std::span<const std::uint8_t> payload);

BeaconRow RowOf(std::span<const std::uint8_t> payload);
// The same into `row`, for a payload checked and hashed already.
void RowOf(std::span<const std::uint8_t> payload, std::int64_t hash, BeaconRow& row);
// Only what finds the beacon in an archive (hash, spacecraft and on-board time) into `row`:
// the same payload always gives the same.
void IdentityOf(std::span<const std::uint8_t> payload, std::int64_t hash, BeaconRow& row);

// Per spacecraft and day: how many dated beacons a batch added, and each channel's least,
// greatest and sum of their values, to be added to the archive's day summaries with the batch.
// Every beacon has a value of every channel (its fields are whole numbers, calibrated
// linearly); a value that is not a number would be left out of least, greatest and sum.
class DaySummaries {
  public:
    struct Summary {
        double min = 0;
        double max = 0;
        double sum = 0;
    };
    struct Day {
        std::int64_t count = 0;
        std::array<Summary, kChannelCount> channels{};
    };
    struct Key {
        std::string spacecraft;
        UnixSeconds day = 0;
        auto operator<=>(const Key&) const = default;
    };

    void Add(const BeaconRow& row);
    // In the order of the days table's key: spacecraft, then day.
    const std::map<Key, Day>& summaries() const { return summaries_; }

  private:
    std::map<Key, Day> summaries_;
    Day* last_ = nullptr;  // beacons come in runs of one day
    Key lastKey_;
};

}  // namespace hk::archive
