/*
 * Feeds a log's bytes through a KissDeframer, unescapes each frame and hands it to the loading's
 * frame processor with its offset in the log. The findings are added to the outcome's counts, and
 * a beacon is either stored or only noted as not stored. Take skips the deframer for content
 * already known. A std::bad_alloc in any of these steps marks the reading failed and the outcome
 * OutOfMemory, and from then on every entry point returns at once.
 */
#include "stream_reading.h"

#include <new>

namespace hk {

namespace {

constexpr const char* kOutOfMemory = "not enough memory to list this log's frames";

void Count(ReadCounts& counts, const FrameFindings& found) {
    counts.frames += found.examined;
    counts.oversizeFrames += found.oversize;
    counts.timeStamps += found.timeStamp;
    counts.beacons += found.beacon;
}

}  // namespace

StreamReading::StreamReading(Loading& loading, LogOutcome& log, std::uint64_t startOffset)
    : loading_(loading), log_(log), startOffset_(startOffset) {
    try {
        loading_.reader().BeginLog(log_.path);
    } catch (const std::bad_alloc&) {
        Fail();
    }
}

void StreamReading::Read(std::span<const std::uint8_t> raw, bool overflowed,
                         const ReadObserver& observer) {
    // The offset is startOffset_ plus where the deframer says the frame's content begins. For
    // example, a reading begun at 1000 with a frame starting 5 bytes into what was fed gives
    // offset 1005.
    Examine(DeframedContent(raw, overflowed, scratch_), startOffset_ + deframer_.FrameStart(),
            observer);
}

void StreamReading::Examine(std::span<const std::uint8_t> content, std::uint64_t offset,
                            const ReadObserver& observer) {
    FrameProcessor& reader = loading_.reader();
    const FrameFindings found = reader.Process(content, offset);
    Count(log_.result.counts, found);
    if (found.timeStamp && observer.onTimeStamp) {
        observer.onTimeStamp(reader.context().LastRxStamp);
    }
    // A beacon is stored when an onBeacon observer is set or the loading says it stores the next
    // one; otherwise it is only counted as not stored.
    if (found.beacon && !observer.onBeacon && !loading_.StoresNextBeacon()) {
        loading_.NoteBeaconNotStored();
    } else if (found.beacon) {
        // subspan(1) drops the command byte, so the record gets only the payload.
        const BeaconRecord& record = loading_.AddBeacon(content.subspan(1));
        if (observer.onBeacon) {
            observer.onBeacon(record);
        }
    }
}

void StreamReading::Fail() {
    failed_ = true;
    log_.result.failure = Failure{Cause::OutOfMemory, kOutOfMemory, 0};
}

void StreamReading::Feed(std::span<const std::uint8_t> bytes, const ReadObserver& observer) {
    if (failed_) {
        return;
    }
    fed_ += bytes.size();
    // The byte count is set before deframing, so it already covers a frame this piece cuts off.
    log_.result.counts.bytes = startOffset_ + fed_;
    // The window's lists grow by a byte or two a frame; should memory still run out, the
    // reading ends as an error, not a crash.
    try {
        deframer_.Feed(bytes, [&](std::span<const std::uint8_t> raw, bool overflowed) {
            Read(raw, overflowed, observer);
        });
    } catch (const std::bad_alloc&) {
        Fail();
    }
}

void StreamReading::Take(std::span<const std::uint8_t> content, std::uint64_t offset,
                         const ReadObserver& observer) {
    if (failed_) {
        return;
    }
    try {
        Examine(content, offset, observer);
    } catch (const std::bad_alloc&) {
        Fail();
    }
}

void StreamReading::Finish(const ReadObserver& observer) {
    if (failed_) {
        return;
    }
    try {
        deframer_.Finish([&](std::span<const std::uint8_t> raw, bool overflowed) {
            Read(raw, overflowed, observer);
        });
    } catch (const std::bad_alloc&) {
        Fail();
    }
}

}  // namespace hk
