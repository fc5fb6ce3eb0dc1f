#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "loading.h"

namespace hk {

class StreamReading;

// What one turn of reading on found.
struct TailRead {
    // Bytes remain beyond the slice read: read on at the next turn of the event loop.
    bool more = false;
    // Why the log could not be read on (gone, cut short); empty when it could.
    std::string error;
    // The log is shorter than what was read of it: replaced or cut, not to be read on.
    bool cutShort = false;
};

// Reads on into the loading's last log as it grows, from where its reading stopped, so that its
// new frames join the loading as if the log had been read whole: the same reader, the same
// receive stamp, frame-list offsets that point into the log.
class LogTail {
  public:
    static constexpr std::uint64_t kSlice = 4 << 20;

    explicit LogTail(Loading& loading);
    ~LogTail();
    LogTail(const LogTail&) = delete;
    LogTail& operator=(const LogTail&) = delete;

    // The log read on, once a reading has begun; nullptr otherwise.
    const std::string* Log() const;
    // Whether the loading's last log was read in full and can be read on.
    bool CanFollow();

    // Reads what the log holds beyond what was read, at most `slice` bytes. A frame that the
    // log's end cuts off waits for its rest.
    TailRead ReadNew(std::uint64_t slice = kSlice);
    // The loading was begun again or is about to get another log: the reading of the last one
    // ends and the next read starts on whatever log is last then.
    void Forget();

  private:
    bool Begin(std::uint64_t offset);
    // Where to read on in a log read in full: at the last FEND read, so that a frame the
    // log's end cut off is read again whole when its rest comes.
    std::uint64_t ResumeOffset(const LogOutcome& log) const;

    Loading& loading_;
    LogOutcome* log_ = nullptr;
    std::string path_;
    std::unique_ptr<StreamReading> reading_;
    std::uint64_t next_ = 0;
};

}  // namespace hk
