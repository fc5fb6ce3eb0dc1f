#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "alert_command.h"
#include "archive_outlet.h"
#include "beacon_outlet.h"
#include "cli_sharing.h"
#include "limit_watch.h"
#include "outlet_list.h"
#include "red_alerts.h"
#include "sink_fan_out.h"

namespace hk::cli {

// The file outputs (--csv, --jsonl, --tlm, --stats), each on a thread of its own when the
// run has them work in the background.
class FileOutputsOutlet final : public BeaconOutlet {
  public:
    explicit FileOutputsOutlet(SinkFanOut& fanOut) : fanOut_(fanOut) {}
    void OnBeacon(const BeaconArrival& arrival) override;
    OutletHealth Health() const override;

  private:
    SinkFanOut& fanOut_;
    std::uint64_t handed_ = 0;
};

// --limits: a line for each crossing.
class LimitsOutlet final : public BeaconOutlet {
  public:
    explicit LimitsOutlet(LimitWatch& watch) : watch_(watch) {}
    void OnBeacon(const BeaconArrival& arrival) override;
    OutletHealth Health() const override;

  private:
    LimitWatch& watch_;
    std::uint64_t checked_ = 0;
};

// --alert-command: a command for each red alert, run beside the reading.
class AlertsOutlet final : public BeaconOutlet {
  public:
    AlertsOutlet(RedAlertTracker& alerts, AlertCommand& command)
        : alerts_(alerts), command_(command) {}
    void OnBeacon(const BeaconArrival& arrival) override;
    OutletHealth Health() const override;

  private:
    RedAlertTracker& alerts_;
    AlertCommand& command_;
    std::uint64_t raised_ = 0;
};

// --sids: beacons are offered to the sender's spool.
class SharingOutlet final : public BeaconOutlet {
  public:
    explicit SharingOutlet(CliSharing& sharing) : sharing_(sharing) {}
    void OnBeacon(const BeaconArrival& arrival) override;
    OutletHealth Health() const override;

  private:
    CliSharing& sharing_;
};

// --archive: beacons go to the archive outlet.
class ArchiveAddingOutlet final : public BeaconOutlet {
  public:
    explicit ArchiveAddingOutlet(ArchiveOutlet& archive) : archive_(archive) {}
    void OnBeacon(const BeaconArrival& arrival) override;
    void OnBatchEnd() override { archive_.OnBatchEnd(); }
    OutletHealth Health() const override { return archive_.Health(); }

  private:
    ArchiveOutlet& archive_;
};

// The places a run's beacons go, built in one place from what the options asked for; every
// source of the run feeds this one list.
struct RunOutlets {
    std::optional<ArchiveAddingOutlet> archive;
    std::optional<LimitsOutlet> limits;
    std::optional<AlertsOutlet> alerts;
    std::optional<FileOutputsOutlet> files;
    std::optional<SharingOutlet> sharing;
    OutletList list;
};

// Any part may be null: its outlet is left out (alerts need both the tracker and the command).
// Which beacons each takes is its kind's (OutletKind).
std::unique_ptr<RunOutlets> BuildRunOutlets(ArchiveOutlet* archive, LimitWatch* limits,
                                            RedAlertTracker* alerts, AlertCommand* command,
                                            SinkFanOut* files, CliSharing* sharing);

}  // namespace hk::cli
