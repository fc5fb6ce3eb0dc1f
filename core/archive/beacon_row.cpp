/*
 * Turns a beacon payload into the row the archive keeps: a length and type check, a 64-bit FNV-1a
 * hash, the identity (spacecraft and on-board time) and one value per channel. The one-argument
 * RowOf checks and hashes before filling the row. The three-argument form and IdentityOf expect
 * both done already. DaySummaries folds finished rows into a count and per-channel least, greatest
 * and sum, keyed by spacecraft and by day.
 */
#include "beacon_row.h"

#include <cmath>
#include <limits>

#include "archive_schema.h"
#include "beacon_decoder.h"
#include "display_text.h"

namespace hk::archive {

std::optional<Failure> BeaconPayloadFault(std::span<const std::uint8_t> payload) {
    if (payload.size() != kBeaconPayloadLength) {
        return InvalidText("its frame is " + Counted(payload.size(), "byte", "bytes") + ", not " +
                           std::to_string(kBeaconPayloadLength));
    }
    if (payload[kBeaconTypeOffset] != kBeaconType) {
        return InvalidText("its frame is not a housekeeping beacon");
    }
    return std::nullopt;
}

void CheckBeaconPayload(std::span<const std::uint8_t> payload) {
    // The same test as BeaconPayloadFault, but it throws and names only the byte count.
    if (payload.size() != kBeaconPayloadLength || payload[kBeaconTypeOffset] != kBeaconType) {
        throw ArchiveError("not a housekeeping beacon: " + Counted(payload.size(), "byte", "bytes"),
                           Cause::Invalid);
    }
}

std::int64_t PayloadHash(std::span<const std::uint8_t> payload) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const std::uint8_t byte : payload) {
        // XOR first, then multiply, as FNV-1a does. Unsigned arithmetic wraps modulo 2^64.
        hash = (hash ^ byte) * 1099511628211ULL;
    }
    // Keeps the bits. A hash with its top bit set becomes negative.
    return static_cast<std::int64_t>(hash);
}

BeaconRow RowOf(std::span<const std::uint8_t> payload) {
    CheckBeaconPayload(payload);
    BeaconRow row;
    RowOf(payload, PayloadHash(payload), row);
    return row;
}

void IdentityOf(std::span<const std::uint8_t> payload, std::int64_t hash, BeaconRow& row) {
    row.hash = hash;
    row.spacecraft = kOtherSpacecraft;
    // Reused across calls on one thread, so its buffer is not allocated again for each beacon.
    thread_local std::string address;
    AssignAddressText(address, payload);
    if (const char* name = SpacecraftName(address)) {
        row.spacecraft = name;
    }
    // Cleared so that a reused row does not keep the previous beacon's time when this payload has
    // none.
    row.obcTime.reset();
    if (const auto time = ObcTimeOf(payload)) {
        row.obcTime = time->time_since_epoch().count();
    }
}

void RowOf(std::span<const std::uint8_t> payload, std::int64_t hash, BeaconRow& row) {
    IdentityOf(payload, hash, row);
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const double value = ChannelValue(payload, channel);
        // Infinities become NaN too, so "no value" has one form.
        row.values[static_cast<std::size_t>(channel)] =
            std::isfinite(value) ? value : std::numeric_limits<double>::quiet_NaN();
    }
}

void DaySummaries::Add(const BeaconRow& row) {
    // Undated beacons count in no day.
    if (!row.obcTime) {
        return;
    }
    // Rounds the time down to the start of its period: with a period of 100 seconds, 250 gives
    // 200.
    Key key{row.spacecraft, *row.obcTime / kSummarySeconds * kSummarySeconds};
    if (!last_ || key != lastKey_) {
        // Caches the entry for runs of one key. A pointer into a std::map stays valid when other
        // keys are inserted.
        last_ = &summaries_[key];
        lastKey_ = std::move(key);
    }
    const bool first = last_->count++ == 0;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const double value = row.values[static_cast<std::size_t>(channel)];
        if (std::isnan(value)) {
            continue;
        }
        Summary& summary = last_->channels[static_cast<std::size_t>(channel)];
        // The first beacon of a day sets min and max, so their zero start never wins.
        if (first) {
            summary.min = summary.max = value;
        } else {
            summary.min = std::min(summary.min, value);
            summary.max = std::max(summary.max, value);
        }
        summary.sum += value;
    }
}

}  // namespace hk::archive
