#pragma once

#include <cstdint>
#include <memory>

#include "log_file_open.h"
#include "read_observer.h"
#include "stream_reading.h"

namespace hk {

// Reads a receive log that may still grow, as one log of the loading: ReadNew reads what the
// log holds beyond what was read before (all of it the first time), and a frame that the
// log's current end cuts off waits for its rest, which a writer may append later.
class LogFollower {
  public:
    // Opens the log; a log that cannot be opened leaves its outcome's error set.
    LogFollower(Loading& loading, LogOutcome& log);

    // Reads in blocks up to the log's present end. The observer's onProgress is asked after
    // every full block (with the log's size when the call began) and may cancel the reading,
    // which marks the outcome cancelled. A log found shorter than what was read of it (cut
    // short or replaced under the same descriptor) ends the reading with an error.
    void ReadNew(const ReadObserver& observer);
    // The log is not expected to grow further: a frame its end cut off is read as it is, and
    // onProgress hears of the end. Nothing is read after a cancel or when memory ran out.
    void Finish(const ReadObserver& observer);

    // Whether the log holds bytes not read yet (for a regular file: its size is larger).
    bool HasNewBytes() const;
    // Whether the log is a regular file, which can be asked for its size without waiting.
    bool RegularFile() const;
    std::uint64_t BytesRead() const { return reading_.BytesFed(); }
    // Whether the reading can go on: the log opened and no error or cancel so far.
    bool ok() const { return log_.result.ok(); }

  private:
    LogOutcome& log_;
    OpenedLog opened_;
    StreamReading reading_;
    std::uint64_t sizeSeen_ = 0;
};

}  // namespace hk
