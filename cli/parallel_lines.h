#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "text_buffer.h"

namespace hk::cli {

// The lines of a batch of beacons made on every core at once and written in their order. The
// batch is cut into small chunks that the caller and the other threads take one after the
// other as each becomes free, so a thread held up by other work on the machine holds up at
// most one chunk; the caller writes the chunks' texts in order as they are done. One output's
// formatting is what limits the batch decoder, and this spreads it.
class ParallelLines {
  public:
    // Makes the lines of beacons [first, end) into out. thread tells who makes them, from 0 (the
    // caller) to threads() - 1, so that each thread may keep state of its own.
    using MakeLines = std::function<void(std::size_t thread, std::size_t first, std::size_t end,
                                         TextBuffer& out)>;
    using WriteText = std::function<void(std::string_view text)>;

    // threads: those that make lines, the caller included (the cores, usually); at least 1.
    explicit ParallelLines(std::size_t threads);
    ~ParallelLines();
    ParallelLines(const ParallelLines&) = delete;
    ParallelLines& operator=(const ParallelLines&) = delete;

    std::size_t threads() const { return helpers_.size() + 1; }

    // Makes the lines of beacons [0, count) and writes them in order; rethrows what making or
    // writing threw (the rest of the batch is then not written).
    void Run(std::size_t count, const MakeLines& make, const WriteText& write);

  private:
    struct Job {
        std::uint32_t number = 0;
        const MakeLines* make = nullptr;
        std::size_t count = 0;
        std::size_t chunks = 0;
    };
    // A cache line of its own: each thread updates its chunk's text end at every field.
    struct alignas(64) Chunk {
        TextBuffer text;
        std::uint32_t madeIn = 0;  // the job it was last made in, under mutex_
        std::exception_ptr failure;
    };

    // Takes the next chunk of the job and makes it; false once none is left.
    bool MakeNext(std::size_t thread, const Job& job);
    void Help(std::size_t thread);

    std::mutex mutex_;
    std::condition_variable started_;  // a job was given, or the helpers are to stop
    std::condition_variable made_;     // a chunk is done
    Job job_;                          // under mutex_
    bool stopping_ = false;
    // The job's number in the upper half, the next chunk to take in the lower: a helper late
    // for a job can never take a chunk of the next one.
    std::atomic<std::uint64_t> claims_{0};
    std::vector<Chunk> chunks_;
    std::vector<std::thread> helpers_;
};

}  // namespace hk::cli
