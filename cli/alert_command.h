#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "red_alerts.h"

namespace hk::cli {

// --alert-command: the user's command, run by /bin/sh -c for each red alert with the alert's
// facts in HK_SPACECRAFT, HK_CHANNEL, HK_VALUE, HK_BOUND, HK_BEACON and HK_RX_TIME. The
// command line is the user's own: nothing received ever goes into it, only into the
// environment. Commands run beside the reading, which never waits for them; each is reaped
// as it ends. At most kMaxRunning run at once and kMaxWaiting alerts wait for their turn; an
// alert beyond that runs no command, and the count of those is told at the end. A command's
// standard input is /dev/null and its standard output goes to the standard error, so that an
// output on the standard output stays whole.
class AlertCommand {
  public:
    static constexpr int kMaxRunning = 4;
    static constexpr std::size_t kMaxWaiting = 16;

    // Messages start with messagePrefix (the program's name).
    AlertCommand(std::string command, std::ostream& err, std::string messagePrefix);
    ~AlertCommand();
    AlertCommand(const AlertCommand&) = delete;
    AlertCommand& operator=(const AlertCommand&) = delete;

    void Run(const RedAlert& alert);
    // Tells the first command that failed or could not start, once for the whole run; what
    // ends meanwhile is told at the next alert or beacon.
    void TellFailure();

  private:
    struct Shared;

    // With shared_'s mutex held.
    void TellFailureLocked();

    std::ostream& err_;
    std::string messagePrefix_;
    std::shared_ptr<Shared> shared_;
    bool failureTold_ = false;
};

// The variables of an alert as NAME=VALUE, in a fixed order.
std::vector<std::string> AlertEnvironment(const RedAlert& alert);

}  // namespace hk::cli
