#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "log_file_open.h"
#include "read_observer.h"
#include "stream_reading.h"

namespace hk {

// Why a reading ended when its log became shorter than it was seen to be (cut short, as by
// logrotate's copytruncate, or overwritten): what was read of it stands, the rest is lost.
inline constexpr const char* kLogCutShort = "the log became shorter while it was read";

// What one call of LogFollower::ReadSlice came to.
struct SliceRead {
    // Bytes read by this call.
    std::uint64_t bytes = 0;
    // The slice ended before the log's end: there is more to read at once.
    bool more = false;
    // The log is shorter than it was seen to be: it cannot be read on.
    bool cutShort = false;
};

// Reads a receive log, which may still grow, as one log of the loading: in slices of a size
// the caller chooses, from its start or from where an earlier reading of it stopped. Every
// road new bytes of a log take into a loading goes through it: a log read whole (ReadKissLog),
// the window's opening of logs slice by slice, Follow Last Log and the batch decoder's
// --follow. A frame that the log's present end cuts off waits for its rest, which a writer
// may append later; Finish reads it as it is once no more is expected.
class LogFollower {
  public:
    static constexpr std::uint64_t kWholeLog = std::numeric_limits<std::uint64_t>::max();

    // Where the reading begins.
    enum class From {
        // At the log's start: the reading is the log's own, and its outcome gets the error
        // when the log cannot be opened or read.
        Start,
        // Where the log's earlier reading stopped (its outcome's byte count), gone back to the
        // last FEND before that, so that a frame its end cut off is read again whole once its
        // rest is there. The outcome keeps telling how the log was read: a log that cannot be
        // opened or read now is only this follower's error().
        WhereReadingStopped,
    };

    LogFollower(Loading& loading, LogOutcome& log, From from = From::Start);
    LogFollower(const LogFollower&) = delete;
    LogFollower& operator=(const LogFollower&) = delete;

    // Reads at most `most` bytes beyond what was read, in blocks, up to the log's present end.
    // The observer's onProgress is asked after every full block (with the position in the log
    // and its size as last seen) and may cancel the reading, which marks the outcome
    // cancelled. A log found shorter than it was seen to be, before or while it is read, is
    // cut short: nothing more is read of it.
    SliceRead ReadSlice(std::uint64_t most, const ReadObserver& observer);
    // Everything up to the log's present end.
    SliceRead ReadNew(const ReadObserver& observer) { return ReadSlice(kWholeLog, observer); }
    // The log is not expected to grow further: a frame its end cut off is read as it is, and
    // onProgress hears of the end. A log cut short ends with the outcome's failure
    // Cause::CutShort. Nothing is read after a cancel or when memory ran out.
    void Finish(const ReadObserver& observer);

    // Whether the log holds bytes not read yet (for a regular file: its size differs from the
    // position, a log cut short included).
    bool HasNewBytes() const;
    // Whether the log is a regular file, which can be asked for its size without waiting.
    bool RegularFile() const;
    // Where the next byte read lies in the log.
    std::uint64_t Position() const { return start_ + (reading_ ? reading_->BytesFed() : 0); }
    // The largest size the log was seen to have (a regular file's; 0 for a pipe).
    std::uint64_t SizeSeen() const { return sizeSeen_; }
    bool CutShort() const { return cutShort_; }
    // Why the log could not be opened or read.
    const std::optional<Failure>& failure() const { return failure_; }
    // Whether the reading can go on: the log opened and no error, cut or cancel so far.
    bool ok() const;

  private:
    void Fail(Failure why);
    // Fails for the system's error number.
    void FailWith(int errorNumber);
    // Whether the log, of this size now, became shorter than it was seen to be.
    bool NoteSize(std::uint64_t size);

    LogOutcome& log_;
    const bool ownReading_;
    OpenedLog opened_;
    bool regular_ = false;
    std::uint64_t start_ = 0;
    std::optional<StreamReading> reading_;
    std::unique_ptr<std::uint8_t[]> block_;
    std::uint64_t sizeSeen_ = 0;
    bool cutShort_ = false;
    std::optional<Failure> failure_;
};

// The loading's last log read on from where its reading stopped, or nullptr when there is no
// last log or its reading did not end well (an error or a cancel).
std::unique_ptr<LogFollower> FollowerOfLastLog(Loading& loading);

}  // namespace hk
