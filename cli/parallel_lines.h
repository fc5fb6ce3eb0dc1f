#pragma once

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

// The lines of a batch of beacons made on every core at once and written in their order: the
// batch is cut into one run of beacons per core, each run made into a text of its own by a
// thread of its own (the first by the caller), and the texts are written one after the other.
// One output's formatting is what limits the batch decoder, and this spreads it.
class ParallelLines {
  public:
    // Makes the lines of beacons [first, end) into out; part tells the run, from 0 to parts()
    // - 1, so that each run may keep state of its own.
    using MakeLines =
        std::function<void(std::size_t part, std::size_t first, std::size_t end, TextBuffer& out)>;
    using WriteText = std::function<void(std::string_view text)>;

    // parts: the runs a batch is cut into (the cores, usually); at least 1.
    explicit ParallelLines(std::size_t parts);
    ~ParallelLines();
    ParallelLines(const ParallelLines&) = delete;
    ParallelLines& operator=(const ParallelLines&) = delete;

    std::size_t parts() const { return texts_.size(); }

    // Makes the lines of beacons [0, count) and writes them in order; rethrows what making or
    // writing threw (the batch is then abandoned).
    void Run(std::size_t count, const MakeLines& make, const WriteText& write);

  private:
    struct Job {
        const MakeLines* make = nullptr;
        std::size_t count = 0;
        std::size_t parts = 1;
    };
    static std::size_t First(const Job& job, std::size_t part);
    void Work(std::size_t part);

    std::vector<TextBuffer> texts_;
    std::mutex mutex_;
    std::condition_variable changed_;
    Job job_;
    std::uint64_t started_ = 0;         // jobs given, under mutex_
    std::vector<std::uint64_t> ended_;  // jobs each part has made, under mutex_
    std::vector<std::exception_ptr> failures_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace hk::cli
