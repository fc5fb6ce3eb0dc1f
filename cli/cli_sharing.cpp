/*
 * Starts the sharing sender with a spool folder taken from --record, XDG_STATE_HOME or HOME, and
 * relays what the sender reports to err. At the end it settles and stops the sender, then reports
 * frames that wait, were set aside or could not be kept. Instances come only from Start, through
 * the private constructor, so sender_ is always set. Finish gives the run's sharing result.
 */
#include "cli_sharing.h"

#include <cstdlib>

#include "batch_environment.h"
#include "display_text.h"
#include "one_line_text.h"

namespace hk::cli {

std::string SpoolFolder(const CliOptions& options) {
    if (options.recordFolder) {
        return *options.recordFolder + "/sids-spool";
    }
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored. The fallback is HOME, and the current folder when HOME
    // is unset or empty.
    if (state != nullptr && *state == '/') {
        return std::string(state) + "/hkdecoder/sids-spool";
    }
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr && *home != '\0' ? home : ".") +
           "/.local/state/hkdecoder/sids-spool";
}

std::unique_ptr<CliSharing> CliSharing::Start(const CliOptions& options, std::ostream& err,
                                              bool& failed) {
    // nullptr with failed false means no --sids was given; nullptr with failed true means the
    // sender could not start.
    failed = false;
    if (!options.sharing.serverUrl.empty()) {
        ShareSetup setup;
        setup.settings = options.sharing;
        setup.spoolFolder = SpoolFolder(options);
        setup.queueSetAsideAgain = options.resendSetAside;
        ShareSender::Started started = ShareSender::Start(std::move(setup));
        if (started.sender) {
            return std::unique_ptr<CliSharing>(new CliSharing(std::move(started.sender), err));
        }
        err << kProgramName << ": sharing: " << OneLineText(started.failure->text) << '\n';
        failed = true;
    }
    return nullptr;
}

void CliSharing::TellNews() {
    for (const ShareNews& news : sender_->TakeNews()) {
        err_ << kProgramName << ": " << OneLineText(news.text) << '\n' << std::flush;
    }
}

bool CliSharing::Finish(const std::function<bool()>& stop) {
    // Settle comes before Stop so offered frames are kept and sent first; TellNews after Stop
    // reports what happened meanwhile.
    sender_->Settle(stop);
    sender_->Stop();
    TellNews();
    const ShareStatus status = sender_->Status();
    if (status.waiting > 0) {
        err_ << kProgramName << ": sharing: " << status.waiting
             << (status.waiting == 1 ? " frame waits" : " frames wait") << " in "
             << OneLineText(sender_->spoolFolder())
             << (status.reason.empty() ? "" : " (" + OneLineText(status.reason) + ")")
             << ": the next run with --sids sends them\n";
    }
    if (status.setAside > 0) {
        err_ << kProgramName << ": sharing: " << Counted(status.setAside, "frame", "frames")
             << " set aside in " << OneLineText(sender_->rejectedPath())
             << (status.setAsideReason.empty() ? "" : ": " + OneLineText(status.setAsideReason))
             << "; --sids-resend sends them again\n";
    }
    // Unkept beacons fail the run whatever else was sent.
    if (status.notKept > 0) {
        err_ << kProgramName << ": sharing: " << Counted(status.notKept, "beacon", "beacons")
             << " could not be kept for sharing\n";
        return false;
    }
    // A server that refused every frame it was given has failed for good: a wrong address or
    // station, which no later run mends by itself.
    return status.setAside == 0 || status.sent > 0;
}

}  // namespace hk::cli
