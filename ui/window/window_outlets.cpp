/*
 * Wraps the window's archive, alert and sharing parts as beacon outlets and feeds each live beacon
 * to them through one OutletList. BeaconArrived stamps each beacon with the loading's count of
 * beacons as its index, and with a source string read on the first beacon of a step. BatchEnded
 * tells the outlets the step is over and clears the flag, so that the next beacon reads the source
 * again. Sharing keeps the record folder for a step in the same way.
 */
#include "window_outlets.h"

#include "live_archiving.h"
#include "live_sharing.h"
#include "red_alert_notices.h"
#include "station_health.h"

namespace hk {

class WindowOutlets::ArchiveAdding final : public BeaconOutlet {
  public:
    explicit ArchiveAdding(LiveArchiving& archive) : archive_(archive) {}
    void OnBeacon(const BeaconArrival& arrival) override { archive_.Take(arrival); }
    void OnBatchEnd() override { archive_.BatchEnded(); }
    OutletHealth Health() const override { return archive_.Health(); }

  private:
    LiveArchiving& archive_;
};

class WindowOutlets::Sharing final : public BeaconOutlet {
  public:
    Sharing(LiveSharing& sharing, std::function<QString()> recordFolder)
        : sharing_(sharing), recordFolder_(std::move(recordFolder)) {}
    // folderLooked_ starts false, so the first beacon ever and the first after each batch end read
    // the folder.
    void OnBeacon(const BeaconArrival& arrival) override {
        if (!folderLooked_) {
            folder_ = recordFolder_();
            folderLooked_ = true;
        }
        sharing_.Offer(arrival.record, folder_);
    }
    // A changed folder setting takes effect from the next step's first beacon.
    void OnBatchEnd() override { folderLooked_ = false; }
    OutletHealth Health() const override { return SharingHealth(sharing_.Status()); }

  private:
    LiveSharing& sharing_;
    std::function<QString()> recordFolder_;
    // The settings are read once a step, not once a beacon.
    QString folder_;
    bool folderLooked_ = false;
};

class WindowOutlets::Alerts final : public BeaconOutlet {
  public:
    Alerts(RedAlertNotices& alerts, const Loading& loading) : alerts_(alerts), loading_(loading) {}
    void OnBeacon(const BeaconArrival& arrival) override {
        const int newest = loading_.BeaconCount();
        // The record counts as held only when it is the very object in the loading's newest slot.
        // Its index is then passed to the alerts; otherwise 0 is passed.
        const bool held = newest > 0 && &loading_.Beacons()[newest] == &arrival.record;
        alerts_.Take(arrival.record, arrival.index, held ? newest : 0);
    }
    OutletHealth Health() const override { return alerts_.notifications().Health(); }

  private:
    RedAlertNotices& alerts_;
    const Loading& loading_;
};

// The outlets are built from parts_, not parts, because parts was moved into parts_ by the first
// initializer; parts_ is declared first, so it is ready by then.
WindowOutlets::WindowOutlets(WindowOutletParts parts)
    : parts_(std::move(parts)),
      archive_(std::make_unique<ArchiveAdding>(parts_.archive)),
      sharing_(std::make_unique<Sharing>(parts_.sharing, parts_.recordFolder)),
      alerts_(std::make_unique<Alerts>(parts_.alerts, parts_.loading)) {
    // The order a beacon reaches them in, as in the batch decoder: kept, checked, shared.
    list_.Add(OutletKind::Archive, *archive_);
    list_.Add(OutletKind::Alerts, *alerts_);
    list_.Add(OutletKind::Sharing, *sharing_);
}

WindowOutlets::~WindowOutlets() = default;

void WindowOutlets::BeaconArrived(const BeaconRecord& record) {
    if (!inStep_) {
        source_ = parts_.source();
        inStep_ = true;
    }
    // The index is the loading's count of beacons at the moment the beacon arrives.
    list_.OnBeacon({.record = record,
                    .index = static_cast<std::uint64_t>(parts_.loading.BeaconsInLoading()),
                    .source = source_,
                    .live = true});
}

void WindowOutlets::BatchEnded() {
    // The outlets hear the batch end before the flag clears, so the next beacon starts a fresh
    // step.
    list_.OnBatchEnd();
    inStep_ = false;
}

}  // namespace hk
