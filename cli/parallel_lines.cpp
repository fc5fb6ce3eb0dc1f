/*
 * Splits a count of items into chunks of 16. The calling thread and the helper threads format
 * chunks concurrently, while the caller writes finished chunks strictly in order. Run publishes
 * each job under the mutex and resets an atomic claim word: its high 32 bits hold the job number
 * and its low 32 bits the next chunk index. Every thread claims chunks with compare-exchange in
 * MakeNext, sets the chunk's madeIn when it is done and signals made_. Helpers sleep on started_
 * until a new job number appears or the destructor sets stopping.
 */
#include "parallel_lines.h"

#include <algorithm>

namespace hk::cli {

namespace {

// Small enough that every thread gets several chunks of a full batch, large enough that
// taking one costs little per beacon.
constexpr std::size_t kBeaconsAChunk = 16;

}  // namespace

ParallelLines::ParallelLines(std::size_t threads) {
    // The count includes the calling thread: 4 makes 3 helpers, and 0 or 1 makes none.
    for (std::size_t thread = 1; thread < std::max<std::size_t>(threads, 1); ++thread) {
        helpers_.emplace_back([this, thread] { Help(thread); });
    }
}

ParallelLines::~ParallelLines() {
    {
        const std::lock_guard lock(mutex_);
        // Set under the lock so a helper cannot miss it between its check and its wait.
        stopping_ = true;
    }
    started_.notify_all();
    for (std::thread& helper : helpers_) {
        helper.join();
    }
}

void ParallelLines::Run(std::size_t count, const MakeLines& make, const WriteText& write) {
    // The chunk count rounds up: 40 items give (40 + 15) / 16 = 3 chunks, covering 0-16, 16-32 and
    // 32-40.
    Job job{.make = &make, .count = count, .chunks = (count + kBeaconsAChunk - 1) / kBeaconsAChunk};
    if (chunks_.size() < job.chunks) {
        // No helper touches the chunks between jobs.
        chunks_.resize(job.chunks);
    }
    {
        const std::lock_guard lock(mutex_);
        job.number = job_.number + 1;
        job_ = job;
        // The new number in the high half makes every claim left over from the last job fail, and
        // the index starts again at 0.
        claims_.store(std::uint64_t{job.number} << 32);
    }
    // A single chunk is made by the caller alone, so the helpers are not woken.
    if (job.chunks > 1) {
        started_.notify_all();
    }
    // Every chunk taken is waited for, even after a failure: the helpers refer to make.
    std::exception_ptr failure;
    std::size_t written = 0;
    // With wait false, it writes the chunks already made and returns at the first one not yet
    // made. With wait true, it blocks until each chunk is made.
    const auto writeDone = [&](bool wait) {
        while (written < job.chunks) {
            Chunk& chunk = chunks_[written];
            {
                std::unique_lock lock(mutex_);
                if (wait) {
                    made_.wait(lock, [&] { return chunk.madeIn == job.number; });
                } else if (chunk.madeIn != job.number) {
                    return;
                }
            }
            ++written;
            // After a failure, the remaining chunks are still waited on and counted, but nothing
            // more is written.
            if (failure) {
                continue;
            }
            if (chunk.failure) {
                failure = chunk.failure;
                continue;
            }
            try {
                write(chunk.text.View());
            } catch (...) {
                failure = std::current_exception();
            }
        }
    };
    // The caller claims chunks too, as thread 0, and writes finished ones between its own chunks.
    while (MakeNext(0, job)) {
        writeDone(false);
    }
    writeDone(true);
    if (failure) {
        std::rethrow_exception(failure);
    }
}

bool ParallelLines::MakeNext(std::size_t thread, const Job& job) {
    std::uint64_t claim = claims_.load();
    std::size_t index = 0;
    do {
        index = static_cast<std::size_t>(claim & 0xFFFFFFFF);
        // A helper holding an old job sees a different number here and stops, so it never claims
        // chunks of a newer job.
        if ((claim >> 32) != job.number || index >= job.chunks) {
            return false;
        }
    } while (!claims_.compare_exchange_weak(claim, claim + 1));
    Chunk& chunk = chunks_[index];
    // The chunk is reused from the previous job, so an old failure must be cleared.
    chunk.failure = nullptr;
    try {
        // Chunk index i covers items i*16 up to min(count, (i+1)*16). Chunk 2 of 40 items covers
        // 32 to 40.
        chunk.text.Clear();
        (*job.make)(thread, index * kBeaconsAChunk,
                    std::min(job.count, (index + 1) * kBeaconsAChunk), chunk.text);
    } catch (...) {
        chunk.failure = std::current_exception();
    }
    {
        const std::lock_guard lock(mutex_);
        // Set under the mutex so the writer's wait predicate sees it consistently before the
        // notify.
        chunk.madeIn = job.number;
    }
    made_.notify_all();
    return true;
}

void ParallelLines::Help(std::size_t thread) {
    // Each helper remembers the last job number it took, so it takes each job once.
    std::uint32_t seen = 0;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            started_.wait(lock, [&] { return stopping_ || job_.number != seen; });
            if (stopping_) {
                return;
            }
            job = job_;
            seen = job.number;
        }
        // The helper claims chunks until none are left, then goes back to waiting for the next
        // job.
        while (MakeNext(thread, job)) {
        }
    }
}

}  // namespace hk::cli
