/*
 * Follows the loading's last log on disk. The first ReadNew starts a StreamReading at the last
 * FEND in the part already read. Each call then stats the file, reads at most a slice from next_
 * in 256 KiB blocks, and feeds the bytes in. next_ counts the bytes fed: a file no longer than
 * next_ gives nothing, and a shorter one is reported as cut short. Forget drops the reading, so
 * the next ReadNew starts on whatever log is last then.
 */
#include "log_tail.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kiss_framing.h"
#include "log_file_open.h"
#include "stream_reading.h"

namespace hk {

namespace {

constexpr std::size_t kBlock = 256 * 1024;

std::string ErrorText(int error) { return std::strerror(error); }

bool SeekTo(std::FILE* file, std::uint64_t offset) {
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

}  // namespace

LogTail::LogTail(Loading& loading) : loading_(loading) {}

LogTail::~LogTail() = default;

const std::string* LogTail::Log() const { return reading_ ? &path_ : nullptr; }

void LogTail::Forget() {
    reading_.reset();
    log_ = nullptr;
    path_.clear();
    next_ = 0;
}

bool LogTail::CanFollow() {
    const LogOutcome* last = loading_.LastLogOutcome();
    return last != nullptr && last->result.ok();
}

bool LogTail::Begin(std::uint64_t offset) {
    LogOutcome* last = loading_.LastLogOutcome();
    if (last == nullptr || !last->result.ok()) {
        return false;
    }
    log_ = last;
    path_ = last->path;
    next_ = offset;
    reading_ = std::make_unique<StreamReading>(loading_, *last, offset);
    return true;
}

std::uint64_t LogTail::ResumeOffset(const LogOutcome& log) const {
    const std::uint64_t read = log.result.counts.bytes;
    OpenedLog opened = OpenLogFile(log.path, false);
    // A log that cannot be reopened, or one of which nothing was read, resumes at the count of
    // bytes read.
    if (!opened.file || read == 0) {
        return read;
    }
    // A frame longer than this was only kept in part anyway.
    const std::uint64_t from = read - std::min<std::uint64_t>(read, KissDeframer::kMaxRaw + 2);
    std::vector<std::uint8_t> end(static_cast<std::size_t>(read - from));
    if (!SeekTo(opened.file.get(), from) ||
        std::fread(end.data(), 1, end.size(), opened.file.get()) != end.size()) {
        return read;
    }
    const auto fend = std::find(end.rbegin(), end.rend(), kFend);
    // rend minus the reverse iterator, less 1, is the FEND's index in end, so the result is that
    // FEND's own offset. For example, with from 90 and the last FEND at end[7], reading resumes at
    // 97. With no FEND in the window, reading resumes at read.
    return fend == end.rend() ? read : from + static_cast<std::uint64_t>(end.rend() - fend - 1);
}

TailRead LogTail::ReadNew(std::uint64_t slice) {
    if (!reading_) {
        const LogOutcome* last = loading_.LastLogOutcome();
        if (last == nullptr || !Begin(ResumeOffset(*last))) {
            return {};
        }
    }
    struct stat info {};
    if (stat(path_.c_str(), &info) != 0) {
        return {.more = false, .error = ErrorText(errno)};
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size < next_) {
        return {.more = false,
                .error = "the log became shorter than what was read of it",
                .cutShort = true};
    }
    if (size == next_) {
        return {};
    }
    OpenedLog opened = OpenLogFile(path_, false);
    if (!opened.file) {
        return {.more = false, .error = opened.error};
    }
    if (!SeekTo(opened.file.get(), next_)) {
        return {.more = false, .error = ErrorText(errno)};
    }
    std::vector<std::uint8_t> block(kBlock);
    // The slice caps one call, and bytes left beyond it make more true. An fread that returns 0
    // ends the loop early, and next_ stays where the fed bytes end.
    std::uint64_t left = std::min(slice, size - next_);
    while (left > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, kBlock));
        const std::size_t got = std::fread(block.data(), 1, want, opened.file.get());
        if (got == 0) {
            break;
        }
        reading_->Feed(std::span<const std::uint8_t>(block.data(), got), {});
        next_ += got;
        left -= got;
    }
    // The error is the log outcome's current one, not one from this read.
    return {.more = next_ < size, .error = log_->result.error};
}

}  // namespace hk
