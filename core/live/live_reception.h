#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kiss_framing.h"
#include "loading.h"
#include "receive_log_recorder.h"
#include "received_frames.h"
#include "stream_reading.h"

namespace hk {

// Frames received live (a KISS server's data) into a loading, through the road a log takes:
// each frame is dated by its arrival unless the stream carries stamps of its own, written to
// the day's receive log when a record folder is given, and read as that log's bytes. The
// loading's log is the recorded log (one per UTC day), else the source's name.
class LiveReception {
  public:
    LiveReception(Loading& loading, std::string sourceName, std::string recordFolder = {});
    LiveReception(const LiveReception&) = delete;
    LiveReception& operator=(const LiveReception&) = delete;

    // Bytes as they arrive. Gives a recording error when one begins or changes (a frame that
    // could not be recorded is read all the same), else "".
    std::string Feed(std::span<const std::uint8_t> bytes,
                     std::chrono::system_clock::time_point arrival, const ReadObserver& observer);
    // The connection ended: a frame it cut off is taken with the bytes it has, and the next
    // connection starts afresh.
    std::string EndOfConnection(std::chrono::system_clock::time_point arrival,
                                const ReadObserver& observer);

    bool recording() const { return recorder_ != nullptr; }
    // Frames received, and whether the last recording failed.
    std::uint64_t framesReceived() const { return framesReceived_; }
    bool recordFailing() const { return !recordError_.empty(); }
    // Why the last frame could not be recorded; "" while recording works.
    const std::string& recordError() const { return recordError_; }
    // Frames received that could not be recorded, since the reception began.
    std::uint64_t framesNotRecorded() const { return framesNotRecorded_; }
    // While the clock stands behind the latest arrival seen (it was set back), how far, and
    // "" once it has caught up: frames are dated, and go to the day's log, by the clock.
    std::string ClockProblem() const;

  private:
    std::string Receive(std::span<const std::uint8_t> raw, bool overflowed,
                        std::chrono::system_clock::time_point arrival,
                        const ReadObserver& observer);

    Loading& loading_;
    std::string sourceName_;
    std::unique_ptr<ReceiveLogRecorder> recorder_;
    ReceiveLogEncoder encoder_;
    KissDeframer deframer_;
    std::vector<std::uint8_t> scratch_;
    // The log bytes of the last frame when nothing is recorded, and the frames they hold;
    // their offsets count the bytes of the whole stream.
    std::vector<std::uint8_t> bytes_;
    std::vector<EncodedFrame> frames_;
    std::uint64_t streamBytes_ = 0;
    std::unique_ptr<StreamReading> reading_;
    std::string readingPath_;
    std::string recordError_;
    std::uint64_t framesReceived_ = 0;
    std::uint64_t framesNotRecorded_ = 0;
    std::chrono::system_clock::time_point latestArrival_{};
    std::chrono::system_clock::duration clockBehind_{};
};

}  // namespace hk
