/*
 * Helpers for the sharing tests. Beacons are made from generated log bytes and read back through
 * the programs' own KISS reader. Around them sit a sharing setup with quick retries, the sender's
 * news joined into text, and a polling wait with a deadline.
 */
#include "share_fixture.h"

#include <chrono>
#include <thread>

#include "kiss_reader.h"
#include "test_files.h"

namespace hk::testkit {

std::vector<BeaconRecord> ReadBeacons(const Bytes& log) {
    // ReadKissLog takes a path, so the bytes are first written to a file in a temporary folder.
    TempFolder folder;
    const std::string path = folder.Write("pass.kss", log);
    Loading loading;
    std::vector<BeaconRecord> records;
    ReadObserver observer;
    observer.onBeacon = [&](const BeaconRecord& record) { records.push_back(record); };
    // Records arrive through the observer's callback, in the order the reader meets them.
    ReadKissLog(loading, path, observer);
    return records;
}

BeaconRecord StampedBeacon(const std::string& stamp, int count, std::string_view source) {
    // Setting the 16-bit field at 28 to count makes beacons with the same stamp give different
    // frames; at(0) throws if the log gave no beacon.
    const auto records = ReadBeacons(
        LogBuilder().TimeStamp(stamp).Beacon(BeaconBuilder(source).U16(28, count)).bytes());
    return records.at(0);
}

ShareSetup QuickSetup(const std::string& url, const std::string& spoolFolder) {
    using namespace std::chrono_literals;
    return {.settings = {.serverUrl = url,
                         .station = "DL1ABC",
                         .locator = {.latitude = 50.1109, .longitude = 8.6821},
                         .norad = {{"PERIVANE", 99001}, {"VELMORRA", 99002}}},
            .spoolFolder = spoolFolder,
            .retries = {.waits = {20ms, 40ms}},
            .postTimeout = 2000ms};
}

std::string AllNews(ShareSender& sender) {
    std::string text;
    for (const ShareNews& news : sender.TakeNews()) {
        text += news.text + "\n";
    }
    return text;
}

bool WaitFor(const std::function<bool()>& condition) {
    // The deadline is checked only after the condition was false, so a condition already true
    // returns at once without sleeping.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace hk::testkit
