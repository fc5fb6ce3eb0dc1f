#include "parallel_lines.h"

#include <algorithm>

namespace hk::cli {

namespace {

// Fewer beacons a run than this are not worth handing to another thread: the batch is made
// by the caller alone.
constexpr std::size_t kLeastBeaconsARun = 8;

}  // namespace

ParallelLines::ParallelLines(std::size_t parts)
    : texts_(std::max<std::size_t>(parts, 1)), ended_(texts_.size(), 0), failures_(texts_.size()) {
    for (std::size_t part = 1; part < texts_.size(); ++part) {
        threads_.emplace_back([this, part] { Work(part); });
    }
}

ParallelLines::~ParallelLines() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

std::size_t ParallelLines::First(const Job& job, std::size_t part) {
    return job.count * part / job.parts;
}

void ParallelLines::Run(std::size_t count, const MakeLines& make, const WriteText& write) {
    const Job job{.make = &make,
                  .count = count,
                  .parts = std::clamp<std::size_t>(count / kLeastBeaconsARun, 1, parts())};
    if (job.parts > 1) {
        {
            const std::lock_guard lock(mutex_);
            job_ = job;
            ++started_;
        }
        changed_.notify_all();
    }
    // The other runs refer to make: every one has ended before this returns, even on a failure.
    std::exception_ptr failure;
    try {
        texts_[0].Clear();
        make(0, 0, First(job, 1), texts_[0]);
        write(texts_[0].View());
    } catch (...) {
        failure = std::current_exception();
    }
    for (std::size_t part = 1; part < job.parts; ++part) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return ended_[part] == started_; });
        }
        if (failure) {
            continue;
        }
        if (failures_[part]) {
            failure = failures_[part];
            continue;
        }
        try {
            write(texts_[part].View());
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void ParallelLines::Work(std::size_t part) {
    std::uint64_t seen = 0;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || started_ != seen; });
            if (stopping_) {
                return;
            }
            seen = started_;
            job = job_;
        }
        failures_[part] = nullptr;
        if (part < job.parts) {
            try {
                texts_[part].Clear();
                (*job.make)(part, First(job, part), First(job, part + 1), texts_[part]);
            } catch (...) {
                failures_[part] = std::current_exception();
            }
        }
        {
            const std::lock_guard lock(mutex_);
            ended_[part] = seen;
        }
        changed_.notify_all();
    }
}

}  // namespace hk::cli
