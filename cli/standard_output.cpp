#include "standard_output.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>

namespace hk::cli {

namespace {

// Bytes gathered before a write is tried, as a buffered stream would.
constexpr std::size_t kWriteSize = 64 * 1024;
// How often a waiting write looks whether a stop was asked for.
constexpr int kStopCheckMs = 100;
// After a stop, what the reader has not taken yet gets this long to go.
constexpr auto kLastChance = std::chrono::seconds(1);

}  // namespace

StandardOutputBuffer::StandardOutputBuffer(int descriptor, std::function<bool()> stopRequested)
    : descriptor_(descriptor), stopRequested_(std::move(stopRequested)) {
    struct stat info {};
    pipe_ = fstat(descriptor_, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
}

std::size_t StandardOutputBuffer::PipeRoom() const {
    // A ready pipe takes at least PIPE_BUF bytes without blocking; a larger write could block
    // where no stop reaches it. Its free room, when known, lets a write take more at once.
    const int capacity = fcntl(descriptor_, F_GETPIPE_SZ);
    int queued = 0;
    if (capacity > 0 && ioctl(descriptor_, FIONREAD, &queued) == 0 &&
        capacity - queued > PIPE_BUF) {
        return static_cast<std::size_t>(capacity - queued);
    }
    return PIPE_BUF;
}

bool StandardOutputBuffer::WaitWritable(int timeoutMs) {
    pollfd waited{.fd = descriptor_, .events = POLLOUT, .revents = 0};
    const int ready = poll(&waited, 1, timeoutMs);
    return ready > 0 && (waited.revents & (POLLOUT | POLLERR | POLLHUP)) != 0;
}

void StandardOutputBuffer::GiveUp() {
    lost_ += pending_.size();
    pending_.clear();
    pending_.shrink_to_fit();
    failed_ = true;
}

bool StandardOutputBuffer::StopReached() {
    if (!stopRequested_ || !stopRequested_()) {
        return false;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!stopSeen_) {
        stopSeen_ = now;
    }
    return mode_ != Mode::LiveEnded || now - *stopSeen_ >= kLastChance;
}

bool StandardOutputBuffer::Drain(bool waitForAll) {
    const bool wait = waitForAll || mode_ != Mode::Live;
    while (!pending_.empty()) {
        if (wait && StopReached()) {
            GiveUp();
            return false;
        }
        if (!WaitWritable(wait ? kStopCheckMs : 0)) {
            if (!wait) {
                return true;
            }
            continue;
        }
        const std::size_t chunk = pipe_ ? std::min(pending_.size(), PipeRoom()) : pending_.size();
        const ssize_t written = write(descriptor_, pending_.data(), chunk);
        if (written < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            GiveUp();
            return false;
        }
        pending_.erase(0, static_cast<std::size_t>(written));
    }
    return true;
}

void StandardOutputBuffer::KeepLiveBytes(std::string_view bytes) {
    while (!bytes.empty()) {
        // Room is judged where a line begins, so that lines are kept or dropped whole.
        if (!midLine_ && pending_.size() >= kMaxPending) {
            Drain(false);
            if (pending_.size() >= kMaxPending) {
                droppingLine_ = true;
                ++linesDropped_;
            }
        }
        const std::size_t newline = bytes.find('\n');
        const std::string_view piece =
            newline == std::string_view::npos ? bytes : bytes.substr(0, newline + 1);
        if (droppingLine_) {
            lost_ += piece.size();
        } else {
            pending_.append(piece);
        }
        midLine_ = newline == std::string_view::npos;
        droppingLine_ = droppingLine_ && midLine_;
        bytes.remove_prefix(piece.size());
    }
}

std::streamsize StandardOutputBuffer::xsputn(const char* bytes, std::streamsize count) {
    if (failed_) {
        lost_ += static_cast<std::uint64_t>(count);
        return 0;
    }
    if (mode_ == Mode::Live) {
        KeepLiveBytes(std::string_view(bytes, static_cast<std::size_t>(count)));
    } else {
        pending_.append(bytes, static_cast<std::size_t>(count));
    }
    if (pending_.size() >= kWriteSize && !Drain(false)) {
        return 0;
    }
    return count;
}

StandardOutputBuffer::int_type StandardOutputBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        return traits_type::not_eof(c);
    }
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

int StandardOutputBuffer::sync() {
    if (failed_) {
        return -1;
    }
    // A live flush hands over what the reader takes now; the rest goes with later lines.
    return Drain(mode_ != Mode::Live) ? 0 : -1;
}

StandardOutputBuffer::~StandardOutputBuffer() {
    if (!failed_) {
        Drain(true);
    }
}

}  // namespace hk::cli
