/*
 * Accumulates beacons read from an archive into a LogSummary plus the earliest and latest on-board
 * times, and renders them as one summary line.
 */
#include "archive_summary.h"

#include <ctime>

namespace hk::cli {

namespace {

std::string UtcText(archive::UnixSeconds seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    char text[32] = "";
    if (gmtime_r(&time, &parts) == nullptr ||
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts) == 0) {
        // A time that gmtime_r or strftime cannot handle is shown as its raw second count followed
        // by " s".
        return std::to_string(seconds) + " s";
    }
    return text;
}

}  // namespace

void ArchiveSummary::AddBeacon(const BeaconRecord& record, const archive::StoredBeacon& beacon) {
    ++beacons.counts.beacons;
    beacons.AddBeacon(record);
    // Rows without a receive stamp are skipped here, so the received span covers only real stamps.
    if (!beacon.rxText.empty()) {
        beacons.AddTimeStamp(beacon.rxText);
    }
    if (beacon.obcTime) {
        // The first beacon with an on-board time sets both bounds; later ones only widen them.
        if (!firstOnBoard || *beacon.obcTime < *firstOnBoard) {
            firstOnBoard = beacon.obcTime;
        }
        if (!lastOnBoard || *beacon.obcTime > *lastOnBoard) {
            lastOnBoard = beacon.obcTime;
        }
    }
}

std::string SummaryLine(const std::string& name, const ArchiveSummary& summary) {
    std::string line = name + ": " + BeaconCountText(summary.beacons);
    if (summary.firstOnBoard) {
        // AddBeacon sets firstOnBoard and lastOnBoard together, so lastOnBoard holds a value
        // whenever firstOnBoard does.
        line +=
            ", on board " + UtcText(*summary.firstOnBoard) + " to " + UtcText(*summary.lastOnBoard);
    }
    if (!summary.beacons.earliestRxTime.empty()) {
        line +=
            ", received " + summary.beacons.earliestRxTime + " to " + summary.beacons.latestRxTime;
    }
    if (!summary.beacons.readInFull) {
        line += ", not read in full";
    }
    return line;
}

}  // namespace hk::cli
