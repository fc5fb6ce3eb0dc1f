/*
 * Runs the two live inputs: following a growing log file, and receiving KISS frames from a TCP
 * server. Both loop until the environment's stop callback turns true and wake at least every 200
 * ms to check it, so a stop is the ordinary end, not an error. FollowLog drives a LogFollower over
 * one newly added log. ReceiveFromServer feeds bytes from a KissTcpConnection into a LiveReception
 * and reconnects at most once every three seconds after a loss. At the end it sums the counts of
 * the logs the reception added.
 */
#include "live_input.h"

#include <poll.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "kiss_tcp_client.h"
#include "live_reception.h"
#include "log_follower.h"
#include "one_line_text.h"

namespace hk::cli {

namespace {

constexpr const char* kProgramName = "hkdecoder-cli";
constexpr int kPollMs = 200;
constexpr auto kRetryEvery = std::chrono::seconds(3);

// An empty stop callback means no stop is ever asked for.
bool StopRequested(const BatchEnvironment& environment) {
    return environment.stopRequested && environment.stopRequested();
}

// Sleeps a while; a signal ends the sleep early.
void Pause(int milliseconds) { poll(nullptr, 0, milliseconds); }

void AddCounts(ReadCounts& total, const ReadCounts& counts) {
    total.bytes += counts.bytes;
    total.frames += counts.frames;
    total.timeStamps += counts.timeStamps;
    total.beacons += counts.beacons;
    total.oversizeFrames += counts.oversizeFrames;
}

}  // namespace

ReadResult FollowLog(Loading& loading, const std::string& path, const ReadObserver& observer,
                     const BatchEnvironment& environment) {
    LogOutcome& log = loading.AddLog(path);
    LogFollower follower(loading, log);
    ReadObserver reading = observer;
    // Returning false breaks off a long read once a stop is asked for, so the stop is noticed
    // without waiting for the read to finish.
    reading.onProgress = [&](std::uint64_t, std::uint64_t) { return !StopRequested(environment); };
    while (follower.ok() && !StopRequested(environment)) {
        const std::uint64_t before = follower.BytesRead();
        if (follower.HasNewBytes()) {
            follower.ReadNew(reading);
        }
        // It sleeps only when nothing was read, so a log growing fast is read back to back.
        if (follower.BytesRead() == before) {
            Pause(kPollMs);
        }
    }
    if (StopRequested(environment)) {
        // A stop ends following as the end of a log ends reading it; a read it broke off too.
        log.result.cancelled = false;
        // The read that the stop interrupted left EINTR's message as its error, and that is not a
        // failure here.
        if (log.result.error == std::strerror(EINTR)) {
            log.result.error.clear();
        }
    }
    // What was appended to a file up to the stop is read too; a pipe is not waited on.
    if (follower.RegularFile() && follower.HasNewBytes()) {
        // A stop has already been asked for, so without this the final read would break off at
        // once.
        reading.onProgress = nullptr;
        follower.ReadNew(reading);
    }
    // Finish is given the caller's observer, not the one with the stop check.
    follower.Finish(observer);
    return log.result;
}

ReadResult ReceiveFromServer(Loading& loading, const std::string& server,
                             const std::string& recordFolder, const ReadObserver& observer,
                             const BatchEnvironment& environment) {
    std::ostream& err = environment.err;
    // Logs that the reception adds start at this index; their counts are summed at the end.
    const std::size_t firstLog = loading.Logs().size();
    ReadResult result;
    std::string error;
    const ServerAddress address = ParseServerAddress(server, error);
    const auto stop = [&] { return StopRequested(environment); };
    KissTcpConnection connection;
    error = connection.Connect(address, stop);
    if (!error.empty()) {
        // A connect broken off by a stop is not an error, so the result stays empty.
        if (!stop()) {
            result.error = "could not connect to " + error;
        }
        return result;
    }
    LiveReception reception(loading, server, recordFolder);
    // Each receive reads up to 1 << 16 = 65536 bytes.
    std::array<std::uint8_t, 1 << 16> buffer;
    // lostAt is set at each loss and each retry. A retry waits until kRetryEvery has passed since
    // then: lost at 0 s, the retry comes at 3 s, and if that fails, the next comes at 6 s.
    auto lostAt = std::chrono::steady_clock::time_point::min();
    while (!stop()) {
        if (!connection.connected()) {
            if (std::chrono::steady_clock::now() - lostAt < kRetryEvery) {
                Pause(kPollMs);
                continue;
            }
            lostAt = std::chrono::steady_clock::now();
            // Only success is reported; a failed retry waits silently for the next attempt.
            if (connection.Connect(address, stop).empty()) {
                err << kProgramName << ": connected again to " << OneLineText(server) << '\n'
                    << std::flush;
            }
            continue;
        }
        std::size_t received = 0;
        std::string lost;
        switch (connection.ReceiveSome(buffer, kPollMs, received, lost)) {
            case KissTcpConnection::Receive::Bytes:
                // A non-empty result is a recording problem. Decoding of the fed bytes goes on
                // regardless.
                if (std::string recordError =
                        reception.Feed(std::span(buffer.data(), received),
                                       std::chrono::system_clock::now(), observer);
                    !recordError.empty()) {
                    err << kProgramName << ": " << OneLineText(recordError)
                        << " (the beacons are decoded all the same)\n"
                        << std::flush;
                }
                break;
            case KissTcpConnection::Receive::Nothing:
                break;
            case KissTcpConnection::Receive::Closed:
                // The reception is told at each loss, so what it held for this connection is
                // closed off before the retries.
                reception.EndOfConnection(std::chrono::system_clock::now(), observer);
                connection.Close();
                lostAt = std::chrono::steady_clock::now();
                err << kProgramName << ": connection to " << OneLineText(server)
                    << " lost: " << OneLineText(lost) << "; trying again every "
                    << kRetryEvery.count() << " s\n"
                    << std::flush;
                break;
        }
    }
    // Also called once at the stop, whether or not the connection was still up.
    reception.EndOfConnection(std::chrono::system_clock::now(), observer);
    for (std::size_t i = firstLog; i < loading.Logs().size(); ++i) {
        AddCounts(result.counts, loading.Logs()[i].result.counts);
    }
    return result;
}

}  // namespace hk::cli
