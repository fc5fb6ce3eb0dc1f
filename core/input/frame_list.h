#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "increasing_numbers.h"

namespace hk {

// Every frame read since the reader was made, in order, kept as where it lies in its log: an
// item is read back from the file when asked for, so that a log of any size costs a byte or
// two a frame instead of a copy. A log changed or removed since gives back what is there now.
class LogFrameList {
  public:
    // The frames added next lie in this log.
    void BeginLog(const std::string& path);
    // A frame whose raw bytes begin at this offset of the current log.
    void Add(std::uint64_t offset);

    std::size_t size() const { return positions_.size(); }
    bool empty() const { return positions_.empty(); }
    // The frame's content (unescaped, command byte first), at most kMaxFrameContent bytes.
    std::string operator[](std::size_t i) const;

  private:
    // Frames of all logs share one rising count of positions; a log owns those from its first.
    struct Log {
        std::uint64_t firstPosition;
        std::string path;
    };
    std::vector<Log> logs_;
    IncreasingNumbers positions_;
    std::uint64_t nextPosition_ = 0;
};

// The time stamps among the frames: each item is the payload of a frame of the frame list.
class LogTimeStampList {
  public:
    explicit LogTimeStampList(const LogFrameList& frames) : frames_(&frames) {}
    // The same stamps, of the given frame list (a copy of the one they were taken from).
    LogTimeStampList(const LogTimeStampList& other, const LogFrameList& frames)
        : frames_(&frames), frameNumbers_(other.frameNumbers_) {}

    // The frame just added to the frame list is a time stamp.
    void AddLastFrame() { frameNumbers_.push_back(frames_->size() - 1); }

    std::size_t size() const { return frameNumbers_.size(); }
    bool empty() const { return frameNumbers_.empty(); }
    std::string operator[](std::size_t i) const;

  private:
    const LogFrameList* frames_;
    IncreasingNumbers frameNumbers_;
};

}  // namespace hk
