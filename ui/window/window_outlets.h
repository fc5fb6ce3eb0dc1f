#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "beacon_record.h"
#include "loading.h"
#include "outlet_list.h"

namespace hk {

class LiveArchiving;
class LiveSharing;
class RedAlertNotices;

// The window's parts that beacons heard live go to, and what they need to know.
struct WindowOutletParts {
    const Loading& loading;
    LiveArchiving& archive;
    LiveSharing& sharing;
    RedAlertNotices& alerts;
    // What live beacons come from now: HOST:PORT of a server, or the followed log's path.
    std::function<std::string()> source;
    // Where sharing keeps its spool.
    std::function<QString()> recordFolder;
};

// The places beacons heard live go in the window, built in one place: a server's and a
// followed log's beacons feed this one list as they are read, each outlet taking those of its
// kind as in the batch decoder (the view takes them through the loading).
class WindowOutlets {
  public:
    explicit WindowOutlets(WindowOutletParts parts);
    ~WindowOutlets();
    WindowOutlets(const WindowOutlets&) = delete;
    WindowOutlets& operator=(const WindowOutlets&) = delete;

    // A beacon just read into the loading (held in its newest slot when it was stored).
    void BeaconArrived(const BeaconRecord& record);
    // What one step of the live input read belongs together.
    void BatchEnded();

  private:
    class ArchiveAdding;
    class Sharing;
    class Alerts;

    WindowOutletParts parts_;
    std::unique_ptr<ArchiveAdding> archive_;
    std::unique_ptr<Sharing> sharing_;
    std::unique_ptr<Alerts> alerts_;
    OutletList list_;
    // Looked up once a step: the same for all its beacons.
    bool inStep_ = false;
    std::string source_;
};

}  // namespace hk
