#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "archive_store.h"
#include "beacon_outlet.h"

namespace hk {

struct ArchiveOutletRules {
    // Beacons held in memory while the archive is slow or down; live beacons beyond them are
    // lost to the archive (they stay in the day's log), a log's reading waits for room.
    std::size_t mostWaiting = 200000;
    std::chrono::milliseconds firstRetry{1000};
    std::chrono::milliseconds longestRetry{30000};
    // How long the archive may fail before the outlet gives up for good; none: never (a
    // station runs for days and the archive comes back).
    std::optional<std::chrono::milliseconds> giveUpAfter;
};

// Adds the beacons it is handed to an archive on a thread of its own, in batches of what
// has gathered, so that reading and recording never wait on the database. What the archive
// could not take waits and is tried again, opening the archive anew, until it is taken.
class ArchiveOutlet final : public BeaconOutlet {
  public:
    using Opener = std::function<std::unique_ptr<archive::ArchiveStore>()>;

    // store: the archive opened already, or null to open it through open when first needed.
    ArchiveOutlet(std::unique_ptr<archive::ArchiveStore> store, Opener open, std::string station,
                  std::string shownUrl, ArchiveOutletRules rules = {});
    // Gives the thread a second to end what it is doing (an addition running is interrupted);
    // what it held is lost to the archive, as Health told.
    ~ArchiveOutlet() override;
    ArchiveOutlet(const ArchiveOutlet&) = delete;
    ArchiveOutlet& operator=(const ArchiveOutlet&) = delete;

    void OnBeacon(const BeaconArrival& arrival) override;
    void OnBatchEnd() override;
    OutletHealth Health() const override;

    // Waits until every beacon held is added (true), until stop() turns true (asked every
    // tenth of a second), or until the outlet gave up (false).
    bool Finish(const std::function<bool()>& stop = nullptr);
    archive::AddCounts Counts() const;
    const std::string& ShownUrl() const { return shownUrl_; }
    // "archive URL: N new beacons, M already there"
    std::string SummaryLine() const;

  private:
    struct Shared;
    static void Work(const std::shared_ptr<Shared>& shared);

    std::string shownUrl_;
    // Shared with the thread, which may outlive the outlet when the archive hangs.
    std::shared_ptr<Shared> shared_;
};

}  // namespace hk
