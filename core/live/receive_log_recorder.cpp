#include "receive_log_recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "digit_pattern.h"
#include "receive_stamp.h"

namespace hk {

namespace {

Failure WriteFailure(const std::string& path, Failure why) {
    return Within("could not write " + path, std::move(why));
}

// Writes all bytes, going on after a signal; false with errno set when the rest cannot be
// written.
bool WriteAll(int descriptor, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

ReceiveLogRecorder::ReceiveLogRecorder(std::string folder) : folder_(std::move(folder)) {}

ReceiveLogRecorder::~ReceiveLogRecorder() { Close(); }

void ReceiveLogRecorder::Close() {
    if (descriptor_ >= 0) {
        close(descriptor_);
        descriptor_ = -1;
    }
}

std::optional<Failure> ReceiveLogRecorder::OpenDay(const std::string& path) {
    std::error_code ignored;
    std::filesystem::create_directories(folder_, ignored);
    // Not waiting on a pipe someone put there under the day's name.
    const int descriptor =
        open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (descriptor < 0) {
        return WriteFailure(path, SystemFailure(errno));
    }
    struct stat info {};
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(descriptor);
        return WriteFailure(path, NotRegularFileFailure());
    }
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    descriptor_ = descriptor;
    return std::nullopt;
}

bool IsDayLogName(std::string_view name) {
    static constexpr std::string_view kDayLogPattern = "dddd-dd-dd.kss";
    return name.size() == kDayLogPattern.size() && StartsWithDigitPattern(name, kDayLogPattern);
}

std::string DayLogPath(const std::string& folder, std::chrono::system_clock::time_point time) {
    const std::string stamp = UtcStampText(time);
    if (stamp.empty()) {
        return {};
    }
    return std::filesystem::path(folder) / (stamp.substr(0, 10) + ".kss");
}

std::optional<Failure> ReceiveLogRecorder::Record(std::span<const std::uint8_t> content,
                                                  std::chrono::system_clock::time_point arrival) {
    bytes_.clear();
    frames_.clear();
    const std::string path = DayLogPath(folder_, arrival);
    if (path.empty()) {
        // Not recorded, but read all the same: its bytes are what a log would have held.
        encoder_.Append(content, arrival, bytes_, frames_);
        return Failure{Cause::Invalid,
                       "could not record a frame: the clock is outside the years 1970 to 9999", 0};
    }
    if (path != path_) {
        // Another day (midnight, or a clock set back): its log is opened afresh; a frame it
        // cannot take is read as lying at its start, not at the other day's end.
        Close();
        path_ = path;
        offset_ = 0;
        streamStampInLog_ = false;
    }
    const bool isStamp = IsStampFrame(content);
    if (isStamp) {
        streamStamp_.assign(content.begin(), content.end());
        streamStampInLog_ = false;
    } else if (encoder_.streamHasStamps() && !streamStampInLog_ && !streamStamp_.empty()) {
        // The stream's last stamp is not in this log (it could not be written, or the day's
        // log is new): written again, so that the frame is not dated by an older stamp.
        encoder_.Append(streamStamp_, arrival, bytes_, frames_);
    }
    encoder_.Append(content, arrival, bytes_, frames_);
    if (descriptor_ < 0) {
        if (std::optional<Failure> failure = OpenDay(path_)) {
            return failure;
        }
    }
    struct stat info {};
    if (fstat(descriptor_, &info) != 0) {
        return WriteFailure(path_, SystemFailure(errno));
    }
    offset_ = static_cast<std::uint64_t>(info.st_size);
    if (!WriteAll(descriptor_, bytes_)) {
        const int error = errno;
        // The log keeps whole frames only: a part written is taken back.
        if (ftruncate(descriptor_, static_cast<off_t>(offset_)) != 0) {
            // Left as it is; the next frame's opening FEND closes the part off.
        }
        return WriteFailure(path_, SystemFailure(error));
    }
    streamStampInLog_ = true;
    return std::nullopt;
}

}  // namespace hk
