#include "log_follower.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "kiss_framing.h"

namespace hk {

namespace {

constexpr std::size_t kBlockSize = 1 << 20;

// A regular file's size now; false when it cannot be told.
bool SizeNow(std::FILE* file, std::uint64_t& size) {
    struct stat info {};
    if (fstat(fileno(file), &info) != 0) {
        return false;
    }
    size = static_cast<std::uint64_t>(info.st_size);
    return true;
}

bool IsRegularFile(std::FILE* file) {
    struct stat info {};
    return fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
}

bool SeekTo(std::FILE* file, std::uint64_t offset) {
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

// Where a reading that stopped `read` bytes into the log goes on: at the last FEND before,
// so that a frame the log's end cut off is read again whole when its rest comes. A frame
// longer than the deframer keeps was only kept in part anyway, so the search goes back no
// further. The file is left there; false when it cannot be moved.
bool GoBackToLastFend(std::FILE* file, std::uint64_t read, std::uint64_t& offset) {
    offset = read;
    const std::uint64_t from = read - std::min<std::uint64_t>(read, KissDeframer::kMaxRaw + 2);
    std::vector<std::uint8_t> end(static_cast<std::size_t>(read - from));
    if (!end.empty() && SeekTo(file, from) &&
        std::fread(end.data(), 1, end.size(), file) == end.size()) {
        const auto fend = std::find(end.rbegin(), end.rend(), kFend);
        if (fend != end.rend()) {
            offset = from + static_cast<std::uint64_t>(end.rend() - fend - 1);
        }
    }
    // A log shorter than what was read goes on from there: its first look finds it cut short.
    std::clearerr(file);
    return SeekTo(file, offset);
}

}  // namespace

LogFollower::LogFollower(Loading& loading, LogOutcome& log, From from)
    : log_(log),
      ownReading_(from == From::Start),
      opened_(OpenLogFile(log.path, loading.options().readSpecialFiles)) {
    if (!opened_.file) {
        Fail(*opened_.failure);
        // The log has its place in the lists all the same, as a log without frames.
        if (ownReading_) {
            reading_.emplace(loading, log);
        }
        return;
    }
    regular_ = IsRegularFile(opened_.file.get());
    if (from == From::WhereReadingStopped) {
        const std::uint64_t read = log.result.counts.bytes;
        sizeSeen_ = read;
        start_ = read;
        if (regular_ && !GoBackToLastFend(opened_.file.get(), read, start_)) {
            FailWith(errno);
            return;
        }
    }
    reading_.emplace(loading, log, start_);
}

bool LogFollower::ok() const {
    return opened_.file && reading_ && !reading_->failed() && !failure_ && !cutShort_ &&
           !log_.result.cancelled;
}

void LogFollower::Fail(Failure why) {
    failure_ = std::move(why);
    if (ownReading_ && !log_.result.failure) {
        log_.result.failure = failure_;
    }
}

void LogFollower::FailWith(int errorNumber) { Fail(SystemFailure(errorNumber)); }

bool LogFollower::NoteSize(std::uint64_t size) {
    if (size < Position() || size < sizeSeen_) {
        cutShort_ = true;
        return true;
    }
    sizeSeen_ = size;
    return false;
}

bool LogFollower::HasNewBytes() const {
    if (!opened_.file) {
        return false;
    }
    std::uint64_t size = 0;
    return !regular_ || !SizeNow(opened_.file.get(), size) || size != Position();
}

bool LogFollower::RegularFile() const { return opened_.file && regular_; }

SliceRead LogFollower::ReadSlice(std::uint64_t most, const ReadObserver& observer) {
    SliceRead slice;
    if (!ok()) {
        slice.cutShort = cutShort_;
        return slice;
    }
    std::FILE* const file = opened_.file.get();
    std::uint64_t size = 0;
    if (regular_) {
        if (!SizeNow(file, size)) {
            FailWith(errno);
            return slice;
        }
        if (NoteSize(size)) {
            slice.cutShort = true;
            return slice;
        }
    }
    if (!block_) {
        try {
            // Not cleared first: a small log touches only the pages it fills.
            block_ = std::make_unique_for_overwrite<std::uint8_t[]>(kBlockSize);
        } catch (const std::bad_alloc&) {
            FailWith(ENOMEM);
            return slice;
        }
    }
    while (slice.bytes < most) {
        const auto want =
            static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, most - slice.bytes));
        const std::size_t got = std::fread(block_.get(), 1, want, file);
        reading_->Feed(std::span<const std::uint8_t>(block_.get(), got), observer);
        slice.bytes += got;
        if (reading_->failed()) {
            return slice;
        }
        if (got < want) {
            if (std::ferror(file)) {
                FailWith(errno != 0 ? errno : EIO);
            }
            // At the end for now: a later call reads what is appended meanwhile. A log cut
            // short while it was read ends here too.
            std::clearerr(file);
            if (regular_ && !failure_ && SizeNow(file, size) && NoteSize(size)) {
                slice.cutShort = true;
            }
            return slice;
        }
        if (got == kBlockSize && observer.onProgress &&
            !observer.onProgress(Position(), sizeSeen_)) {
            log_.result.cancelled = true;
            return slice;
        }
    }
    slice.more = true;
    return slice;
}

void LogFollower::Finish(const ReadObserver& observer) {
    if (cutShort_) {
        if (!log_.result.failure) {
            log_.result.failure = Failure{Cause::CutShort, kLogCutShort, 0};
        }
    }
    if (!opened_.file || !reading_ || reading_->failed() || log_.result.cancelled) {
        return;
    }
    reading_->Finish(observer);
    if (observer.onProgress) {
        observer.onProgress(Position(), sizeSeen_);
    }
}

std::unique_ptr<LogFollower> FollowerOfLastLog(Loading& loading) {
    LogOutcome* last = loading.LastLogOutcome();
    if (last == nullptr || !last->result.ok()) {
        return nullptr;
    }
    return std::make_unique<LogFollower>(loading, *last, LogFollower::From::WhereReadingStopped);
}

}  // namespace hk
