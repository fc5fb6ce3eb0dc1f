#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "kiss_framing.h"
#include "loading.h"
#include "read_observer.h"

namespace hk {

// Reads a KISS byte stream that arrives in pieces (a log read in blocks, bytes appended to a
// growing log, a server's data) into a loading as one of its logs, frame by frame as a log is
// read: the log's outcome gets the counts, and the observer sees stamps and beacons.
class StreamReading {
  public:
    // The frames read next belong to the log; their offsets in the frame list count from
    // startOffset, where the first byte fed lies in the log. The log's byte count tells where
    // the reading stands in the log, so that a later reading can go on from there.
    StreamReading(Loading& loading, LogOutcome& log, std::uint64_t startOffset = 0);
    StreamReading(const StreamReading&) = delete;
    StreamReading& operator=(const StreamReading&) = delete;

    // A frame cut at the end of the bytes waits for its rest. Should memory run out, the log's
    // outcome holds the error and the reading is over: what is fed later is passed over.
    void Feed(std::span<const std::uint8_t> bytes, const ReadObserver& observer);
    // The end of the stream: a frame it cut off is read with the bytes it has.
    void Finish(const ReadObserver& observer);

    // A frame whose content is known already (a frame received live, written to the log as it
    // came): read as if deframed from the log at offset, where its content's bytes begin.
    // Not mixed with Feed.
    void Take(std::span<const std::uint8_t> content, std::uint64_t offset,
              const ReadObserver& observer);
    // The log now ends at offset (what Take read was written up to there, or not at all).
    void EndsAt(std::uint64_t offset) { log_.result.counts.bytes = offset; }

    std::uint64_t BytesFed() const { return fed_; }
    // Whether memory ran out, which ends the reading.
    bool failed() const { return failed_; }
    const LogOutcome& log() const { return log_; }

  private:
    void Fail();
    void Read(std::span<const std::uint8_t> raw, bool overflowed, const ReadObserver& observer);
    void Examine(std::span<const std::uint8_t> content, std::uint64_t offset,
                 const ReadObserver& observer);

    Loading& loading_;
    LogOutcome& log_;
    std::uint64_t startOffset_;
    std::uint64_t fed_ = 0;
    bool failed_ = false;
    KissDeframer deframer_;
    std::vector<std::uint8_t> scratch_;
};

}  // namespace hk
