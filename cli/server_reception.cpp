/*
 * Receives KISS frames from a TCP server and feeds them to a LiveLink until a stop is asked for.
 * Only the first connection attempt can fail the call: its error becomes a System failure, unless
 * the stop itself ended it. Afterwards the loop either retries when the link says a retry is due,
 * or receives up to 64 KiB with a short wait, so the stop is looked at again on every pass. Lost
 * connections and recording problems go to err and never end the reception. The result's counts
 * are summed over the logs added to loading during the call.
 */
#include "server_reception.h"

#include <poll.h>

#include <array>
#include <chrono>

#include "display_text.h"
#include "kiss_tcp_client.h"
#include "live_link.h"
#include "one_line_text.h"

namespace hk::cli {

namespace {

// Used both as the pause between retry checks and as the receive wait, so a stop is noticed within
// about this long.
constexpr int kPollMs = 200;

// Sleeps a while; a signal ends the sleep early.
void Pause(int milliseconds) { poll(nullptr, 0, milliseconds); }

}  // namespace

ReadResult ReceiveFromServer(Loading& loading, const std::string& server,
                             const std::string& recordFolder, const ReadObserver& observer,
                             const BatchEnvironment& environment, bool& recordingIncomplete) {
    std::ostream& err = environment.err;
    const auto tell = [&](const std::string& text) {
        err << kProgramName << ": " << text << '\n' << std::flush;
    };
    // An empty problem from the link means there is nothing to say.
    const auto tellRecording = [&](const std::string& problem) {
        if (!problem.empty()) {
            tell(OneLineText(problem) + " (the beacons are decoded all the same)");
        }
    };
    using std::chrono::steady_clock;
    using std::chrono::system_clock;

    // Logs already loaded before this call are excluded from the counts summed at the end.
    const std::size_t firstLog = loading.Logs().size();
    ReadResult result;
    const ServerAddress address = ParseServerAddress(server).address;
    const auto stop = [&] { return StopRequested(environment); };
    KissTcpConnection connection;
    // A connect ended by the stop returns an empty result with no failure set.
    if (std::string error = connection.Connect(address, stop); !error.empty()) {
        if (!stop()) {
            result.failure = Failure{Cause::System, "could not connect to " + error, 0};
        }
        return result;
    }
    // Made only after the first connection succeeds, so a server never reached leaves no link and
    // no log.
    LiveLink link(loading, server, recordFolder);
    link.Connected();
    std::array<std::uint8_t, 1 << 16> buffer;
    while (!stop()) {
        if (!connection.connected()) {
            // Not yet due: pause, then loop back so the stop is checked before the next retry
            // check.
            if (!link.RetryDue(steady_clock::now())) {
                Pause(kPollMs);
            } else if (std::string error = connection.Connect(address, stop); error.empty()) {
                link.Connected();
                tell("connected again to " + OneLineText(server));
            } else {
                // A failed retry is passed to the link as another loss; nothing is written on err
                // for it.
                link.Lost(error, system_clock::now(), steady_clock::now(), observer);
            }
            continue;
        }
        std::size_t received = 0;
        std::string lost;
        switch (connection.ReceiveSome(buffer, kPollMs, received, lost)) {
            case KissTcpConnection::Receive::Bytes:
                tellRecording(
                    link.Feed(std::span(buffer.data(), received), system_clock::now(), observer));
                break;
            case KissTcpConnection::Receive::Nothing:
                break;
            case KissTcpConnection::Receive::Closed: {
                // Closing first makes the next pass take the reconnect branch.
                connection.Close();
                tellRecording(link.Lost(lost, system_clock::now(), steady_clock::now(), observer));
                const LiveLinkStatus status = link.Status();
                // Truncated to whole seconds: a retryAfter of 2500 ms is shown as "2 s".
                const auto seconds =
                    std::chrono::duration_cast<std::chrono::seconds>(status.retryAfter).count();
                tell("connection to " + OneLineText(server) +
                     " lost: " + OneLineText(status.retryReason) + "; trying again every " +
                     std::to_string(seconds) + " s");
                break;
            }
        }
    }
    // Reached only once the stop ends the loop; the link is told the reception ended.
    tellRecording(link.End(system_clock::now(), observer));
    // For example, 3 unrecorded of 10 received gives "3 of 10 frames received could not be
    // recorded in ...".
    if (const LiveLinkStatus status = link.Status(); status.framesNotRecorded > 0) {
        tell(std::to_string(status.framesNotRecorded) + " of " +
             Counted(status.framesReceived, "frame", "frames") +
             " received could not be recorded in " + OneLineText(recordFolder));
        recordingIncomplete = true;
    }
    for (std::size_t i = firstLog; i < loading.Logs().size(); ++i) {
        result.counts += loading.Logs()[i].result.counts;
    }
    return result;
}

}  // namespace hk::cli
