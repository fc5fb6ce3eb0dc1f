#include "share_fixture.h"

#include "kiss_reader.h"
#include "test_files.h"

namespace hk::testkit {

std::vector<BeaconRecord> ReadBeacons(const Bytes& log) {
    TempFolder folder;
    const std::string path = folder.Write("pass.kss", log);
    Loading loading;
    std::vector<BeaconRecord> records;
    ReadObserver observer;
    observer.onBeacon = [&](const BeaconRecord& record) { records.push_back(record); };
    ReadKissLog(loading, path, observer);
    return records;
}

BeaconRecord StampedBeacon(const std::string& stamp, int count, std::string_view source) {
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

}  // namespace hk::testkit
