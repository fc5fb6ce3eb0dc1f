#include "share_spool.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <vector>

namespace hk {

namespace {

constexpr const char* kFramesName = "frames.log";
constexpr const char* kDoneName = "done.log";
constexpr const char* kRejectedName = "rejected.log";
constexpr const char* kLockName = "lock";

std::string Joined(const std::string& folder, const char* name) { return folder + "/" + name; }

std::string SystemError(int error) { return std::strerror(error); }

int OpenForAppend(const std::string& path) {
    return open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}

void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Writes the line whole and syncs it, or leaves the file as it was and gives the reason.
std::string AppendLine(int fd, const std::string& line) {
    struct stat before {};
    if (fstat(fd, &before) != 0) {
        return SystemError(errno);
    }
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t count = write(fd, line.data() + written, line.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            const int error = count < 0 ? errno : ENOSPC;
            if (ftruncate(fd, before.st_size) != 0) {
                // The cut line is dropped when the spool is opened again.
            }
            return SystemError(error);
        }
        written += static_cast<std::size_t>(count);
    }
    if (fsync(fd) != 0) {
        const int error = errno;
        if (ftruncate(fd, before.st_size) != 0) {
        }
        return SystemError(error);
    }
    return "";
}

// The file's complete lines; a last line without its end (a write a crash cut off) is cut
// from the file.
std::vector<std::string> CompleteLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto lastEnd = text.rfind('\n');
    const std::size_t complete = lastEnd == std::string::npos ? 0 : lastEnd + 1;
    if (complete < text.size()) {
        if (truncate(path.c_str(), static_cast<off_t>(complete)) != 0) {
            // Left as it is, the cut line is skipped again at the next opening.
        }
    }
    std::vector<std::string> lines;
    std::istringstream stream(text.substr(0, complete));
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(std::move(line));
    }
    return lines;
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& number) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    return !text.empty() && error == std::errc{} && stop == end;
}

bool IsHexText(std::string_view text) {
    return !text.empty() && text.size() % 2 == 0 &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

std::optional<SpooledFrame> ParseFrameLine(const std::string& line) {
    std::istringstream fields(line);
    std::string number;
    std::string norad;
    SpooledFrame spooled;
    if (!(fields >> number >> norad >> spooled.frame.timestamp >> spooled.frame.hex) ||
        !ParseNumber(number, spooled.number) || !ParseNumber(norad, spooled.frame.norad) ||
        !IsHexText(spooled.frame.hex)) {
        return std::nullopt;
    }
    return spooled;
}

// An answer kept on one line of rejected.log.
std::string OneLine(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

}  // namespace

ShareSpool::Opened ShareSpool::Open(const std::string& folder) {
    Opened opened;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        opened.error = "cannot make the sharing spool " + folder + ": " + error.message();
        return opened;
    }
    std::unique_ptr<ShareSpool> spool(new ShareSpool(folder));
    spool->lockFd_ = open(Joined(folder, kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (spool->lockFd_ < 0) {
        opened.error = "cannot use the sharing spool " + folder + ": " + SystemError(errno);
        return opened;
    }
    if (flock(spool->lockFd_, LOCK_EX | LOCK_NB) != 0) {
        opened.error = "the sharing spool " + folder + " is in use by another run";
        return opened;
    }
    if (std::string problem = spool->Load(); !problem.empty()) {
        opened.error = "cannot use the sharing spool " + folder + ": " + problem;
        return opened;
    }
    opened.spool = std::move(spool);
    return opened;
}

ShareSpool::~ShareSpool() {
    for (const int fd : {framesFd_, doneFd_, lockFd_}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

std::string ShareSpool::Load() {
    const std::string framesPath = Joined(folder_, kFramesName);
    const std::string donePath = Joined(folder_, kDoneName);
    std::set<std::uint64_t> done;
    std::uint64_t highest = 0;
    for (const std::string& line : CompleteLines(donePath)) {
        std::uint64_t number = 0;
        if (ParseNumber(std::string_view(line), number)) {
            done.insert(number);
            highest = std::max(highest, number);
        }
    }
    for (const std::string& line : CompleteLines(framesPath)) {
        if (const auto spooled = ParseFrameLine(line)) {
            highest = std::max(highest, spooled->number);
            if (!done.contains(spooled->number)) {
                waiting_.push_back(*spooled);
            }
        }
    }
    anyDone_ = !done.empty();
    nextNumber_ = highest + 1;
    framesFd_ = OpenForAppend(framesPath);
    doneFd_ = OpenForAppend(donePath);
    if (framesFd_ < 0 || doneFd_ < 0) {
        return SystemError(errno);
    }
    SyncFolder(folder_);
    return EmptyWhenAllDone();
}

std::string ShareSpool::Keep(const SharedFrame& frame) {
    const std::string line = std::to_string(nextNumber_) + ' ' + std::to_string(frame.norad) + ' ' +
                             frame.timestamp + ' ' + frame.hex + '\n';
    if (std::string error = AppendLine(framesFd_, line); !error.empty()) {
        return "cannot keep a frame for sharing in " + folder_ + ": " + error;
    }
    waiting_.push_back({.number = nextNumber_, .frame = frame});
    ++nextNumber_;
    return "";
}

std::string ShareSpool::Done() {
    if (waiting_.empty()) {
        return "";
    }
    if (std::string error = AppendLine(doneFd_, std::to_string(waiting_.front().number) + '\n');
        !error.empty()) {
        return "cannot note a shared frame in " + folder_ + ": " + error;
    }
    waiting_.pop_front();
    anyDone_ = true;
    return EmptyWhenAllDone();
}

std::string ShareSpool::RejectedPath() const { return Joined(folder_, kRejectedName); }

std::string ShareSpool::SetAside(const std::string& answer) {
    if (waiting_.empty()) {
        return "";
    }
    const SharedFrame& frame = waiting_.front().frame;
    const int fd = OpenForAppend(RejectedPath());
    std::string error = fd < 0
                            ? SystemError(errno)
                            : AppendLine(fd, frame.timestamp + ' ' + std::to_string(frame.norad) +
                                                 ' ' + frame.hex + ' ' + OneLine(answer) + '\n');
    if (fd >= 0) {
        close(fd);
    }
    if (!error.empty()) {
        return "cannot set a refused frame aside in " + RejectedPath() + ": " + error;
    }
    return Done();
}

std::string ShareSpool::EmptyWhenAllDone() {
    if (!waiting_.empty() || !anyDone_) {
        return "";
    }
    const std::string framesPath = Joined(folder_, kFramesName);
    const std::string fresh = framesPath + ".new";
    const int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || fsync(fd) != 0 || rename(fresh.c_str(), framesPath.c_str()) != 0) {
        // Both files stay as they are: still correct, only longer.
        const int error = errno;
        if (fd >= 0) {
            close(fd);
        }
        return "cannot tidy the sharing spool " + folder_ + ": " + SystemError(error);
    }
    close(fd);
    SyncFolder(folder_);
    close(framesFd_);
    framesFd_ = OpenForAppend(framesPath);
    // Only once the empty frames.log is in place: done.log then names nothing that is kept.
    if (ftruncate(doneFd_, 0) != 0 || fsync(doneFd_) != 0) {
        return "cannot tidy the sharing spool " + folder_ + ": " + SystemError(errno);
    }
    anyDone_ = false;
    return framesFd_ < 0 ? "cannot reopen " + framesPath + ": " + SystemError(errno) : "";
}

}  // namespace hk
