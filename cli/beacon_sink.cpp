/*
 * Opens a sink's target as the standard output or a file, replays each batch through OnBeacon in
 * order, and ends the output before closing it.
 */
#include "beacon_sink.h"

#include "cli_options.h"

namespace hk::cli {

std::string BeaconSink::Open(const std::string& name, std::ostream& standardOutput) {
    if (name == kStandardOutputName) {
        target_.OpenStream(standardOutput, "the standard output");
        return "";
    }
    return target_.OpenFile(name);
}

void BeaconSink::OnBeacons(std::span<const QueuedBeacon> beacons) {
    for (const QueuedBeacon& beacon : beacons) {
        OnBeacon(beacon.record, beacon.index, *beacon.file);
    }
}

// End runs before Close so the output's closing text still reaches the open target.
std::string BeaconSink::Finish() {
    End();
    return target_.Close();
}

}  // namespace hk::cli
