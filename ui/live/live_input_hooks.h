#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>

#include "beacon_record.h"
#include "live_connection.h"

namespace hk {

// What live input asks of the window and tells it.
struct LiveInputHooks {
    std::function<void(const QString&)> showStatus;
    // What the status line says now (raw, before it is shortened to fit).
    std::function<QString()> statusShown;
    // Logs are being opened: the loading is not to be touched meanwhile.
    std::function<bool()> busy;
    // Opens the log as a new loading, as if chosen in the open dialog but holding its newest
    // beacons when it has more than the store; `opened` runs once the opening has finished.
    std::function<void(const QString& path, std::function<void()> opened)> openLog;
    // Beacons joined the loading, which held countBefore before them (the oldest may have given
    // way to them); they are held from slot firstJoined to the last. A log opened as the
    // loading tells its beacons with firstJoined past the last slot: none of them is live.
    std::function<void(std::int32_t countBefore, std::int32_t firstJoined)> beaconsJoined;
    // Puts the view on the newest beacon held, where following a log begins.
    std::function<void()> showNewest;
    // Connected or trying to be: logs are not opened meanwhile, as the loading is the pass
    // being recorded.
    std::function<void(bool active)> connectionActive;
    // Every beacon heard live (a server's, a followed log's) as it is read, before any of them
    // could give way in the store; then the end of what one step read. Either may be empty.
    std::function<void(const BeaconRecord&)> beaconArrived;
    std::function<void()> batchEnded;
};

struct LiveTiming {
    ConnectionTiming connection;
    // Watchers miss appends on some file systems (network shares): a followed log is looked
    // at this often as well.
    std::chrono::milliseconds followPoll{500};
};

}  // namespace hk
