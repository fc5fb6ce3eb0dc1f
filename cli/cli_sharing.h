#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "beacon_record.h"
#include "cli_options.h"
#include "share_sender.h"

namespace hk::cli {

// --sids for the batch decoder: the beacons read are shared from a thread of their own, the
// frames that wait kept in the spool (FOLDER/sids-spool with --record FOLDER, else
// $XDG_STATE_HOME/hkdecoder/sids-spool). What changes is said once on err.
class CliSharing {
  public:
    // Nothing when the options ask for no sharing; an error on err and nullptr-like failure
    // when the spool cannot be used.
    static std::unique_ptr<CliSharing> Start(const CliOptions& options, std::ostream& err,
                                             bool& failed);

    void Offer(const BeaconRecord& record) { sender_->Offer(record); }
    ShareStatus Status() const { return sender_->Status(); }
    // Says on err what happened since the last call.
    void TellNews();
    // Lets the frames offered be kept and, unless stop says otherwise, sent while the server
    // takes them; then says what waits. False when frames could not be kept.
    bool Finish(const std::function<bool()>& stop);

  private:
    CliSharing(std::unique_ptr<ShareSender> sender, std::ostream& err)
        : sender_(std::move(sender)), err_(err) {}

    std::unique_ptr<ShareSender> sender_;
    std::ostream& err_;
};

// Where the spool lies for these options.
std::string SpoolFolder(const CliOptions& options);

}  // namespace hk::cli
