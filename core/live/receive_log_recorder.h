#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "failure.h"
#include "received_frames.h"

namespace hk {

// The day's log in a record folder for a time: "FOLDER/YYYY-MM-DD.kss" of its UTC date, or ""
// for a time outside the years 1970 to 9999.
std::string DayLogPath(const std::string& folder, std::chrono::system_clock::time_point time);

// Whether a file name is one DayLogPath gives, of any day: "YYYY-MM-DD.kss".
bool IsDayLogName(std::string_view name);

// Records frames received live into receive logs of this program's own form (ReceiveLogEncoder),
// one log per UTC day named "YYYY-MM-DD.kss" in a folder. A log of that name already there is
// appended to, never cut. Each frame is written with one write call of its own, so a crash or
// power cut loses at most the frame being written; a frame that could not be written whole is
// taken back out of the log. A frame is never left under a stamp that is not its own: a stream's
// stamp the log could not take is written again before the next frame.
class ReceiveLogRecorder {
  public:
    // The folder is made when a frame is first recorded, if it is not there.
    explicit ReceiveLogRecorder(std::string folder);
    ReceiveLogRecorder(const ReceiveLogRecorder&) = delete;
    ReceiveLogRecorder& operator=(const ReceiveLogRecorder&) = delete;
    ~ReceiveLogRecorder();

    // Records one received frame (content: command byte first, unescaped), with a stamp frame
    // of its arrival time before it unless the stream carries stamps of its own. A failure when
    // not recorded ("could not write PATH: reason"); a later frame tries again.
    std::optional<Failure> Record(std::span<const std::uint8_t> content,
                                  std::chrono::system_clock::time_point arrival);

    // The day's log the last frame went to (or was meant for); empty before the first frame.
    const std::string& CurrentPath() const { return path_; }
    // The log bytes of the last frame (stamp frame and frame), recorded or not, and where they
    // begin in CurrentPath(): reading them with a StreamReading started at that offset gives
    // frame-list offsets that point into the recorded log.
    std::span<const std::uint8_t> LastBytes() const { return bytes_; }
    std::uint64_t LastOffset() const { return offset_; }
    // The frames LastBytes holds, their starts counted from LastOffset; valid until the next
    // Record.
    std::span<const EncodedFrame> LastFrames() const { return frames_; }
    const std::string& folder() const { return folder_; }

  private:
    std::optional<Failure> OpenDay(const std::string& path);
    void Close();

    std::string folder_;
    ReceiveLogEncoder encoder_;
    std::string path_;
    int descriptor_ = -1;
    std::vector<std::uint8_t> bytes_;
    std::vector<EncodedFrame> frames_;
    std::uint64_t offset_ = 0;
    // The stream's own last stamp frame, and whether the day's log holds it before the frames
    // it dates.
    std::vector<std::uint8_t> streamStamp_;
    bool streamStampInLog_ = false;
};

}  // namespace hk
