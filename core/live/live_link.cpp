/*
 * Keeps a live KISS input's connection state around a LiveReception. Feed counts bytes and passes
 * them on. Lost and End both go through TakeCutFrame to mark the link down and flush a cut-off
 * frame, and only Lost schedules a retry. Status gathers these counters with the reception's and
 * the loading's.
 */
#include "live_link.h"

namespace hk {

LiveLink::LiveLink(Loading& loading, std::string sourceName, std::string recordFolder,
                   std::chrono::milliseconds retryAfter)
    : loading_(loading),
      reception_(loading, std::move(sourceName), std::move(recordFolder)),
      retryAfter_(retryAfter) {}

void LiveLink::Connected() {
    connected_ = true;
    retrying_ = false;
    retryReason_.clear();
}

std::string LiveLink::Feed(std::span<const std::uint8_t> bytes, Arrival arrival,
                           const ReadObserver& observer) {
    bytesReceived_ += bytes.size();
    return reception_.Feed(bytes, arrival, observer);
}

std::string LiveLink::TakeCutFrame(Arrival arrival, const ReadObserver& observer) {
    // Lost and End both come here, so the link is marked down before the deframer is flushed,
    // whichever ends it.
    connected_ = false;
    return reception_.EndOfConnection(arrival, observer);
}

std::string LiveLink::Lost(std::string reason, Arrival arrival, SteadyTime now,
                           const ReadObserver& observer) {
    retrying_ = true;
    retryReason_ = std::move(reason);
    // RetryDue compares against this. Before any loss, nextTry_ is SteadyTime::min(), so the first
    // try is due at once.
    nextTry_ = now + retryAfter_;
    return TakeCutFrame(arrival, observer);
}

std::string LiveLink::End(Arrival arrival, const ReadObserver& observer) {
    retrying_ = false;
    retryReason_.clear();
    return TakeCutFrame(arrival, observer);
}

std::chrono::milliseconds LiveLink::RetryIn(SteadyTime now) const {
    if (RetryDue(now)) {
        return std::chrono::milliseconds(0);
    }
    // Rounded up, so a remaining 2.3 ms reads as 3 ms; it never reads 0 while the try is not yet
    // due.
    return std::chrono::ceil<std::chrono::milliseconds>(nextTry_ - now);
}

LiveLinkStatus LiveLink::Status() const {
    return {.connected = connected_,
            .retrying = retrying_,
            .retryReason = retryReason_,
            .retryAfter = retryAfter_,
            .bytesReceived = bytesReceived_,
            .framesReceived = reception_.framesReceived(),
            .beacons = loading_.BeaconCount(),
            .beaconsNotStored = loading_.BeaconsNotStored(),
            .recordProblem = reception_.recordError(),
            .framesNotRecorded = reception_.framesNotRecorded(),
            .clockProblem = reception_.ClockProblem()};
}

}  // namespace hk
