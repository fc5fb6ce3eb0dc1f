#include "live_reception.h"

#include <algorithm>

#include "receive_stamp.h"

namespace hk {

namespace {

// A clock a little behind the latest arrival is the network's order, not a clock set back.
constexpr std::chrono::seconds kClockSetBack{1};

}  // namespace

LiveReception::LiveReception(Loading& loading, std::string sourceName, std::string recordFolder)
    : loading_(loading), sourceName_(std::move(sourceName)) {
    if (!recordFolder.empty()) {
        recorder_ = std::make_unique<ReceiveLogRecorder>(std::move(recordFolder));
    }
}

std::string LiveReception::Receive(std::span<const std::uint8_t> raw, bool overflowed,
                                   std::chrono::system_clock::time_point arrival,
                                   const ReadObserver& observer) {
    ++framesReceived_;
    clockBehind_ = latestArrival_ - arrival;
    latestArrival_ = std::max(latestArrival_, arrival);
    // Of a frame too long only the part kept is recorded; it still reads as too long.
    const std::span<const std::uint8_t> content = DeframedContent(raw, overflowed, scratch_);
    std::string report;
    std::span<const EncodedFrame> frames;
    std::string path = sourceName_;
    std::uint64_t offset = 0;
    std::uint64_t end = 0;
    if (recorder_) {
        const std::string error = FailureText(recorder_->Record(content, arrival));
        if (!error.empty()) {
            ++framesNotRecorded_;
        }
        if (error != recordError_) {
            report = error;
            recordError_ = error;
        }
        frames = recorder_->LastFrames();
        path = recorder_->CurrentPath();
        offset = recorder_->LastOffset();
        // Bytes that could not be recorded are not in the log: it ends where the recording
        // stands, and the frame list points past its end.
        end = error.empty() ? offset + recorder_->LastBytes().size() : offset;
    } else {
        bytes_.clear();
        frames_.clear();
        encoder_.Append(content, arrival, bytes_, frames_);
        frames = frames_;
        offset = streamBytes_;
        streamBytes_ += bytes_.size();
        end = streamBytes_;
    }
    if (!reading_ || path != readingPath_) {
        // The day's log opened before connecting is read on, not listed a second time.
        LogOutcome* last = loading_.LastLogOutcome();
        LogOutcome& log = !reading_ && last != nullptr && last->path == path && last->result.ok()
                              ? *last
                              : loading_.AddLog(path);
        log.inFile = recorder_ != nullptr;
        reading_ = std::make_unique<StreamReading>(loading_, log, offset);
        readingPath_ = path;
    }
    // Read as the log's reader would read what was written, without deframing it again.
    for (const EncodedFrame& frame : frames) {
        reading_->Take(frame.content, offset + frame.start, observer);
    }
    reading_->EndsAt(end);
    return report;
}

std::string LiveReception::ClockProblem() const {
    if (clockBehind_ < kClockSetBack) {
        return {};
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(clockBehind_).count();
    return "the clock went back " + std::to_string(seconds) + " s, to " +
           UtcStampText(latestArrival_ - clockBehind_) + " UTC: frames are dated by it";
}

std::string LiveReception::Feed(std::span<const std::uint8_t> bytes,
                                std::chrono::system_clock::time_point arrival,
                                const ReadObserver& observer) {
    std::string report;
    deframer_.Feed(bytes, [&](std::span<const std::uint8_t> raw, bool overflowed) {
        if (std::string error = Receive(raw, overflowed, arrival, observer); !error.empty()) {
            report = error;
        }
    });
    return report;
}

std::string LiveReception::EndOfConnection(std::chrono::system_clock::time_point arrival,
                                           const ReadObserver& observer) {
    std::string report;
    deframer_.Finish([&](std::span<const std::uint8_t> raw, bool overflowed) {
        report = Receive(raw, overflowed, arrival, observer);
    });
    // The next connection's first bytes are noise up to its first FEND, as a new stream's are.
    deframer_ = KissDeframer();
    return report;
}

}  // namespace hk
