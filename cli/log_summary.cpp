/*
 * Collects what the batch decoder reports for each log and in total, and formats it as one summary
 * line. Beacons are counted by sender group, and receive stamps widen an earliest-to-latest text
 * range. Add merges another summary into this one, so per-log summaries combine into the summary
 * of a whole loading.
 */
#include "log_summary.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "beacon_decoder.h"
#include "display_text.h"

namespace hk::cli {

namespace {

// The length of "yyyy-MM-dd HH:mm:ss".
constexpr std::size_t kDateTimeLength = 19;

}  // namespace

void LogSummary::AddBeacon(const BeaconRecord& record) {
    // SenderGroup gives a spacecraft's index, or kOtherSenders for any other sender.
    ++beaconsBySender[static_cast<std::size_t>(SenderGroup(record.Address))];
}

void LogSummary::AddTimeStamp(const std::string& payload) {
    // A stamp begins with its date and time in digits, so these bytes are the same in UTF-8;
    // the text keeps its room from stamp to stamp.
    const std::string_view time = std::string_view(payload).substr(0, kDateTimeLength);
    // "yyyy-MM-dd HH:mm:ss" sorts as text in time order.
    if (earliestRxTime.empty() || time < earliestRxTime) {
        // An empty earliest time means no stamp has been seen yet, so the first stamp sets it.
        earliestRxTime = time;
    }
    // Any non-empty time is greater than the empty starting value, so the first stamp sets the
    // latest time too.
    if (time > latestRxTime) {
        latestRxTime = time;
    }
}

void LogSummary::Add(const LogSummary& other) {
    counts += other.counts;
    for (std::size_t group = 0; group < beaconsBySender.size(); ++group) {
        beaconsBySender[group] += other.beaconsBySender[group];
    }
    // The other summary's two ends go through the same comparisons. They are already 19 characters
    // long, so the cut to the date and time leaves them unchanged.
    if (!other.earliestRxTime.empty()) {
        AddTimeStamp(other.earliestRxTime);
        AddTimeStamp(other.latestRxTime);
    }
    // One log not read in full makes the whole summary not read in full.
    readInFull = readInFull && other.readInFull;
}

std::string BeaconCountText(const LogSummary& summary) {
    std::string text = Counted(summary.counts.beacons, "beacon", "beacons");
    if (summary.counts.beacons > 0) {
        text += " (";
        // The spacecraft heard, by name.
        std::vector<std::pair<std::string_view, std::uint64_t>> heard;
        // Groups below kOtherSenders are spacecraft, named from kSpacecraft. Spacecraft with a
        // zero count are left out.
        for (int group = 0; group < kOtherSenders; ++group) {
            if (const std::uint64_t count =
                    summary.beaconsBySender[static_cast<std::size_t>(group)]) {
                heard.emplace_back(kSpacecraft[static_cast<std::size_t>(group)].name, count);
            }
        }
        // The pairs sort by name first, so the spacecraft are listed alphabetically.
        std::sort(heard.begin(), heard.end());
        for (const auto& [spacecraft, count] : heard) {
            text += std::string(spacecraft) + " " + std::to_string(count) + ", ";
        }
        // Other senders are always listed, even when their count is 0.
        text += "other senders " +
                std::to_string(summary.beaconsBySender[static_cast<std::size_t>(kOtherSenders)]) +
                ")";
    }
    return text;
}

std::string SummaryLine(const std::string& name, const LogSummary& summary) {
    const ReadCounts& c = summary.counts;
    std::string line = name + ": " + Counted(c.bytes, "byte", "bytes") + ", " +
                       Counted(c.frames, "frame", "frames") + ", " +
                       Counted(c.timeStamps, "time stamp", "time stamps") + ", " +
                       BeaconCountText(summary);
    // Oversize frames are mentioned only when there were some.
    if (c.oversizeFrames > 0) {
        line += ", " + Counted(c.oversizeFrames, "frame", "frames") + " too long to examine";
    }
    if (summary.earliestRxTime.empty()) {
        line += ", no receive time";
    } else {
        line += ", received " + summary.earliestRxTime + " to " + summary.latestRxTime;
    }
    // The summary is built from ", " segments added in order, so this flag always comes last.
    if (!summary.readInFull) {
        line += ", not read in full";
    }
    return line;
}

}  // namespace hk::cli
