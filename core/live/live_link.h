#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "live_reception.h"
#include "loading.h"
#include "read_observer.h"

namespace hk {

// A connection lost or refused is made again this long after.
inline constexpr std::chrono::milliseconds kLiveRetryAfter{3000};

// What a live link can tell of itself, for a status line or messages.
struct LiveLinkStatus {
    bool connected = false;
    // Not connected and waiting to try again, because of retryReason ("connection refused").
    bool retrying = false;
    std::string retryReason;
    std::chrono::milliseconds retryAfter = kLiveRetryAfter;
    std::uint64_t bytesReceived = 0;
    std::uint64_t framesReceived = 0;
    // The loading's beacons (also those read before connecting), and those that found its
    // store full.
    std::int32_t beacons = 0;
    std::int32_t beaconsNotStored = 0;
    // Why the last frame could not be recorded ("" while recording works), and how many frames
    // could not be recorded since the link began.
    std::string recordProblem;
    std::uint64_t framesNotRecorded = 0;
    // While the clock stands behind a frame received before (it was set back), how far; "".
    std::string clockProblem;
};

// A KISS server kept up as a live input, whatever does the I/O: the caller hands over the
// bytes that arrive and tells when the connection was made or lost, each with the time it
// happened; the link takes the frames into the loading (LiveReception: recorded when a folder
// is given), decides when to try again, and keeps the facts a front end shows.
class LiveLink {
  public:
    using SteadyTime = std::chrono::steady_clock::time_point;
    using Arrival = std::chrono::system_clock::time_point;

    LiveLink(Loading& loading, std::string sourceName, std::string recordFolder = {},
             std::chrono::milliseconds retryAfter = kLiveRetryAfter);

    void Connected();
    // Bytes as they arrive. Gives a recording problem when one begins or changes, else "".
    std::string Feed(std::span<const std::uint8_t> bytes, Arrival arrival,
                     const ReadObserver& observer);
    // A connection failed or was lost: a frame it cut off is taken as it came, the next
    // connection starts a new stream, and the next try is due retryAfter from now. Gives a
    // recording problem as Feed does.
    std::string Lost(std::string reason, Arrival arrival, SteadyTime now,
                     const ReadObserver& observer);
    // The link is given up (a stop, Disconnect): a frame cut off is taken as it came.
    std::string End(Arrival arrival, const ReadObserver& observer);

    // Whether the next try to connect is due, and how long until it is.
    bool RetryDue(SteadyTime now) const { return now >= nextTry_; }
    std::chrono::milliseconds RetryIn(SteadyTime now) const;

    LiveLinkStatus Status() const;
    bool recording() const { return reception_.recording(); }

  private:
    std::string TakeCutFrame(Arrival arrival, const ReadObserver& observer);

    Loading& loading_;
    LiveReception reception_;
    std::chrono::milliseconds retryAfter_;
    SteadyTime nextTry_ = SteadyTime::min();
    bool connected_ = false;
    bool retrying_ = false;
    std::string retryReason_;
    std::uint64_t bytesReceived_ = 0;
};

}  // namespace hk
