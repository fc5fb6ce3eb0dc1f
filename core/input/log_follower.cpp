#include "log_follower.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace hk {

namespace {

constexpr std::size_t kBlockSize = 1 << 20;

// The size of a regular file, 0 for anything else.
std::uint64_t RegularFileSize(std::FILE* file, bool* regular = nullptr) {
    struct stat info {};
    const bool isRegular = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
    if (regular) {
        *regular = isRegular;
    }
    return isRegular ? static_cast<std::uint64_t>(info.st_size) : 0;
}

}  // namespace

LogFollower::LogFollower(Loading& loading, LogOutcome& log)
    : log_(log),
      opened_(OpenLogFile(log.path, loading.options().readSpecialFiles)),
      reading_(loading, log) {
    if (!opened_.file && log_.result.error.empty()) {
        log_.result.error = opened_.error;
    }
}

bool LogFollower::HasNewBytes() const {
    if (!opened_.file) {
        return false;
    }
    bool regular = false;
    const std::uint64_t size = RegularFileSize(opened_.file.get(), &regular);
    return !regular || size != BytesRead();
}

bool LogFollower::RegularFile() const {
    bool regular = false;
    if (opened_.file) {
        RegularFileSize(opened_.file.get(), &regular);
    }
    return regular;
}

void LogFollower::ReadNew(const ReadObserver& observer) {
    if (!ok()) {
        return;
    }
    std::FILE* const file = opened_.file.get();
    bool regular = false;
    sizeSeen_ = RegularFileSize(file, &regular);
    if (regular && sizeSeen_ < BytesRead()) {
        log_.result.error = "the log became shorter than what was read of it";
        return;
    }
    std::unique_ptr<std::uint8_t[]> block;
    try {
        // Not cleared first: a small log touches only the pages it fills.
        block = std::make_unique_for_overwrite<std::uint8_t[]>(kBlockSize);
    } catch (const std::bad_alloc&) {
        log_.result.error = std::strerror(ENOMEM);
        return;
    }
    for (;;) {
        const std::size_t got = std::fread(block.get(), 1, kBlockSize, file);
        reading_.Feed(std::span<const std::uint8_t>(block.get(), got), observer);
        if (reading_.failed()) {
            return;
        }
        if (got < kBlockSize) {
            if (std::ferror(file)) {
                log_.result.error = std::strerror(errno != 0 ? errno : EIO);
            }
            // At the end for now: a later call reads what is appended meanwhile.
            std::clearerr(file);
            return;
        }
        if (observer.onProgress && !observer.onProgress(BytesRead(), sizeSeen_)) {
            log_.result.cancelled = true;
            return;
        }
    }
}

void LogFollower::Finish(const ReadObserver& observer) {
    if (!opened_.file || reading_.failed() || log_.result.cancelled) {
        return;
    }
    reading_.Finish(observer);
    if (observer.onProgress) {
        observer.onProgress(BytesRead(), sizeSeen_);
    }
}

}  // namespace hk
