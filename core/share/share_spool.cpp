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
#include <optional>
#include <sstream>
#include <variant>
#include <vector>

namespace hk {

namespace {

constexpr const char* kFramesName = "frames.log";
constexpr const char* kDoneName = "done.log";
constexpr const char* kRejectedName = "rejected.log";
constexpr const char* kLockName = "lock";
constexpr std::string_view kMovingPrefix = "resending-";
constexpr std::string_view kMovedPrefix = "resent-";
constexpr std::string_view kLogEnd = ".log";

std::string Joined(const std::string& folder, const char* name) { return folder + "/" + name; }

int OpenForAppend(const std::string& path) {
    return open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}

bool SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

// Writes the line whole and syncs it, or leaves the file as it was and gives the reason.
std::optional<Failure> AppendLine(int fd, const std::string& line) {
    struct stat before {};
    if (fstat(fd, &before) != 0) {
        return SystemFailure(errno);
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
            return SystemFailure(error);
        }
        written += static_cast<std::size_t>(count);
    }
    if (fsync(fd) != 0) {
        const int error = errno;
        if (ftruncate(fd, before.st_size) != 0) {
        }
        return SystemFailure(error);
    }
    return std::nullopt;
}

// Hands each complete line of the file from offset from on to take(line, start, next) until
// take returns false; a last line without its end is not handed. The offset reading stopped
// at (after the last line handed), or nothing when the file cannot be read.
template <typename Take>
std::optional<off_t> ReadLines(int fd, off_t from, Take take) {
    std::vector<char> buffer(64 * 1024);
    std::string line;
    off_t lineStart = from;
    off_t at = from;
    for (;;) {
        const ssize_t count = pread(fd, buffer.data(), buffer.size(), at);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return std::nullopt;
        }
        if (count == 0) {
            return lineStart;
        }
        for (ssize_t i = 0; i < count; ++i) {
            if (buffer[static_cast<std::size_t>(i)] != '\n') {
                line += buffer[static_cast<std::size_t>(i)];
                continue;
            }
            const off_t next = at + i + 1;
            if (!take(std::string_view(line), lineStart, next)) {
                return lineStart;
            }
            lineStart = next;
            line.clear();
        }
        at += count;
    }
}

// Hands every complete line of the file at path to take(line, start, next) and cuts a last
// line without its end (a write a crash cut off) from the file. The length of the complete
// lines (0 for a missing file), or why it could not be read.
template <typename Take>
std::variant<off_t, Failure> ReadAllLines(const std::string& path, Take take) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? std::variant<off_t, Failure>(off_t{0}) : SystemFailure(errno);
    }
    const std::optional<off_t> complete =
        ReadLines(fd, 0, [&](std::string_view line, off_t start, off_t next) {
            take(line, start, next);
            return true;
        });
    struct stat status {};
    const int statResult = fstat(fd, &status);
    const int error = errno;
    close(fd);
    if (!complete || statResult != 0) {
        return SystemFailure(complete ? error : EIO);
    }
    // A line appended after the cut one would join it and be lost.
    if (status.st_size > *complete && truncate(path.c_str(), *complete) != 0) {
        return SystemFailure(errno);
    }
    return *complete;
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

std::optional<SpooledFrame> ParseFrameLine(std::string_view line) {
    std::istringstream fields{std::string(line)};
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

std::string FrameLine(std::uint64_t number, const SharedFrame& frame) {
    return std::to_string(number) + ' ' + std::to_string(frame.norad) + ' ' + frame.timestamp +
           ' ' + frame.hex + '\n';
}

std::optional<SharedFrame> ParseRejectedLine(std::string_view line) {
    std::istringstream fields{std::string(line)};
    std::string norad;
    SharedFrame frame;
    if (!(fields >> frame.timestamp >> norad >> frame.hex) || !ParseNumber(norad, frame.norad) ||
        !IsHexText(frame.hex)) {
        return std::nullopt;
    }
    return frame;
}

bool SameFrame(const SharedFrame& a, const SharedFrame& b) {
    return a.norad == b.norad && a.timestamp == b.timestamp && a.hex == b.hex;
}

// Hands each frame of a rejected.log (or a file it was renamed to) to take, in order; last
// is the frame of its last line. A frame on two lines in a row was set aside twice only
// because a run ended between its line and done.log: it is handed once, and queued once.
template <typename Take>
std::variant<off_t, Failure> ReadSetAside(const std::string& path, std::optional<SharedFrame>& last,
                                          Take take) {
    return ReadAllLines(path, [&](std::string_view line, off_t, off_t) {
        std::optional<SharedFrame> frame = ParseRejectedLine(line);
        if (!frame) {
            return;
        }
        if (!last || !SameFrame(*last, *frame)) {
            take(*frame);
        }
        last = std::move(frame);
    });
}

// The first number of a resending-N.log's frames, from its name.
std::optional<std::uint64_t> MoveStart(std::string_view name) {
    std::uint64_t from = 0;
    if (!name.starts_with(kMovingPrefix) || !name.ends_with(kLogEnd) ||
        !ParseNumber(
            name.substr(kMovingPrefix.size(), name.size() - kMovingPrefix.size() - kLogEnd.size()),
            from)) {
        return std::nullopt;
    }
    return from;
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
        opened.failure =
            Within("cannot make the sharing spool " + folder, SystemFailure(error.value()));
        return opened;
    }
    std::unique_ptr<ShareSpool> spool(new ShareSpool(folder));
    spool->lockFd_ = open(Joined(folder, kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (spool->lockFd_ < 0) {
        opened.failure = Within("cannot use the sharing spool " + folder, SystemFailure(errno));
        return opened;
    }
    if (flock(spool->lockFd_, LOCK_EX | LOCK_NB) != 0) {
        opened.failure =
            Failure{Cause::InUse, "the sharing spool " + folder + " is in use by another run", 0};
        return opened;
    }
    if (std::optional<Failure> failure = spool->Load()) {
        opened.failure = Within("cannot use the sharing spool " + folder, std::move(*failure));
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

std::optional<Failure> ShareSpool::Load() {
    const std::string framesPath = Joined(folder_, kFramesName);
    const std::string donePath = Joined(folder_, kDoneName);
    const auto doneRead = ReadAllLines(donePath, [&](std::string_view line, off_t, off_t) {
        std::uint64_t number = 0;
        if (ParseNumber(line, number)) {
            doneUpTo_ = std::max(doneUpTo_, number);
            anyDone_ = true;
        }
    });
    if (const auto* failure = std::get_if<Failure>(&doneRead)) {
        return *failure;
    }
    std::uint64_t highest = doneUpTo_;
    const auto framesRead =
        ReadAllLines(framesPath, [&](std::string_view line, off_t start, off_t) {
            if (const auto spooled = ParseFrameLine(line)) {
                highest = std::max(highest, spooled->number);
                if (spooled->number > doneUpTo_) {
                    if (waiting_ == 0) {
                        readFrom_ = start;
                    }
                    ++waiting_;
                }
            }
        });
    if (const auto* failure = std::get_if<Failure>(&framesRead)) {
        return *failure;
    }
    framesEnd_ = std::get<off_t>(framesRead);
    if (waiting_ == 0) {
        readFrom_ = framesEnd_;
    }
    nextNumber_ = highest + 1;
    framesFd_ = OpenForAppend(framesPath);
    doneFd_ = OpenForAppend(donePath);
    if (framesFd_ < 0 || doneFd_ < 0) {
        return SystemFailure(errno);
    }
    std::optional<SharedFrame> last;
    const auto rejectedRead =
        ReadSetAside(RejectedPath(), last, [&](const SharedFrame&) { ++setAsideCount_; });
    if (const auto* failure = std::get_if<Failure>(&rejectedRead)) {
        return *failure;
    }
    lastSetAside_ = std::move(last);
    if (std::optional<Failure> failure = FinishMoves()) {
        return failure;
    }
    SyncFolder(folder_);
    EmptyWhenAllDone();
    return std::nullopt;
}

// A move a crash cut short is finished before anything else is kept, or the numbers from N
// on would no longer tell the moved frames.
std::optional<Failure> ShareSpool::FinishMoves() {
    std::vector<std::uint64_t> starts;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder_, error), end; !error && entry != end;
         entry.increment(error)) {
        if (const auto from = MoveStart(entry->path().filename().string())) {
            starts.push_back(*from);
        }
    }
    if (error) {
        return SystemFailure(error.value());
    }
    std::sort(starts.begin(), starts.end());
    for (const std::uint64_t from : starts) {
        moveFrom_ = from;
        if (Requeued moved = FinishMove(); moved.failure) {
            return moved.failure;
        }
    }
    return std::nullopt;
}

void ShareSpool::ReadAhead() {
    if (!held_.empty() || waiting_ == 0) {
        return;
    }
    const int fd = open(Joined(folder_, kFramesName).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    bool full = false;
    const std::optional<off_t> stopped =
        ReadLines(fd, readFrom_, [&](std::string_view line, off_t, off_t next) {
            if (held_.size() >= kHeldFrames) {
                full = true;
                return false;
            }
            const auto spooled = ParseFrameLine(line);
            if (spooled && spooled->number > doneUpTo_) {
                held_.push_back(*spooled);
            }
            readFrom_ = next;
            return true;
        });
    close(fd);
    // Read to its end, frames.log holds no more than these.
    if (stopped && !full) {
        waiting_ = held_.size();
    }
}

const SpooledFrame* ShareSpool::Oldest() {
    ReadAhead();
    return held_.empty() ? nullptr : &held_.front();
}

std::optional<Failure> ShareSpool::AppendFrames(const std::string& lines) {
    if (framesFd_ < 0) {
        framesFd_ = OpenForAppend(Joined(folder_, kFramesName));
    }
    return framesFd_ < 0 ? SystemFailure(errno) : AppendLine(framesFd_, lines);
}

void ShareSpool::Appended(const SpooledFrame& spooled, std::size_t lineSize) {
    const bool allHeld = readFrom_ == framesEnd_;
    framesEnd_ += static_cast<off_t>(lineSize);
    if (allHeld && held_.size() < kHeldFrames) {
        held_.push_back(spooled);
        readFrom_ = framesEnd_;
    }
    ++waiting_;
    nextNumber_ = spooled.number + 1;
}

std::optional<Failure> ShareSpool::Keep(const SharedFrame& frame) {
    if (moveFrom_) {
        if (Requeued moved = FinishMove(); moved.failure) {
            return moved.failure;
        }
    }
    const std::string line = FrameLine(nextNumber_, frame);
    if (std::optional<Failure> failure = AppendFrames(line)) {
        return Within("cannot keep a frame for sharing in " + folder_, std::move(*failure));
    }
    Appended({.number = nextNumber_, .frame = frame}, line.size());
    return std::nullopt;
}

std::optional<Failure> ShareSpool::Done() {
    const SpooledFrame* oldest = Oldest();
    if (oldest == nullptr) {
        return std::nullopt;
    }
    if (std::optional<Failure> failure =
            AppendLine(doneFd_, std::to_string(oldest->number) + '\n')) {
        return Within("cannot note a shared frame in " + folder_, std::move(*failure));
    }
    doneUpTo_ = oldest->number;
    anyDone_ = true;
    held_.pop_front();
    --waiting_;
    EmptyWhenAllDone();
    return std::nullopt;
}

std::string ShareSpool::RejectedPath() const { return Joined(folder_, kRejectedName); }

std::optional<Failure> ShareSpool::SetAside(const std::string& answer) {
    const SpooledFrame* oldest = Oldest();
    if (oldest == nullptr) {
        return std::nullopt;
    }
    // Once in rejected.log, a frame is not written there again when only done.log failed.
    if (setAsideNumber_ != oldest->number) {
        const SharedFrame& frame = oldest->frame;
        const int fd = OpenForAppend(RejectedPath());
        const std::optional<Failure> failure =
            fd < 0 ? SystemFailure(errno)
                   : AppendLine(fd, frame.timestamp + ' ' + std::to_string(frame.norad) + ' ' +
                                        frame.hex + ' ' + OneLine(answer) + '\n');
        if (fd >= 0) {
            close(fd);
        }
        if (failure) {
            return Within("cannot set a refused frame aside in " + RejectedPath(), *failure);
        }
        setAsideNumber_ = oldest->number;
        if (!lastSetAside_ || !SameFrame(*lastSetAside_, frame)) {
            ++setAsideCount_;
        }
        lastSetAside_ = frame;
    }
    return Done();
}

std::string ShareSpool::MovingPath() const {
    return folder_ + "/" + std::string(kMovingPrefix) + std::to_string(moveFrom_.value_or(0)) +
           std::string(kLogEnd);
}

ShareSpool::Requeued ShareSpool::QueueSetAsideAgain() {
    Requeued requeued;
    if (moveFrom_) {
        requeued = FinishMove();
        if (requeued.failure) {
            return requeued;
        }
    }
    if (setAsideCount_ == 0) {
        return requeued;
    }
    const std::string rejected = RejectedPath();
    moveFrom_ = nextNumber_;
    const std::string moving = MovingPath();
    if (rename(rejected.c_str(), moving.c_str()) != 0) {
        requeued.failure = Within("cannot queue the frames set aside in " + rejected + " again",
                                  SystemFailure(errno));
        moveFrom_.reset();
        return requeued;
    }
    // Were the rename lost to a crash while the frames are in frames.log, rejected.log would
    // list them again, and a later move would send them twice.
    if (!SyncFolder(folder_)) {
        const int error = errno;
        if (rename(moving.c_str(), rejected.c_str()) == 0) {
            moveFrom_.reset();
        }
        requeued.failure = Within("cannot queue the frames set aside in " + rejected + " again",
                                  SystemFailure(error));
        return requeued;
    }
    setAsideCount_ = 0;
    lastSetAside_.reset();
    const Requeued moved = FinishMove();
    requeued.count += moved.count;
    requeued.failure = moved.failure;
    return requeued;
}

// The moved file is kept under a new name rather than removed: it holds the server's answers
// and any line that was no frame for a person to look at, and until it is renamed its
// resending name is what tells a crash that the move was under way.
ShareSpool::Requeued ShareSpool::FinishMove() {
    Requeued requeued;
    const std::string moving = MovingPath();
    std::uint64_t number = *moveFrom_;
    std::string lines;
    std::vector<SpooledFrame> frames;
    std::optional<Failure> failure;
    // A few hundred frames a write: a day's refusals need not all be in memory at once.
    const auto write = [&] {
        if (lines.empty() || failure) {
            return;
        }
        failure = AppendFrames(lines);
        if (failure) {
            return;
        }
        for (const SpooledFrame& spooled : frames) {
            Appended(spooled, FrameLine(spooled.number, spooled.frame).size());
        }
        requeued.count += frames.size();
        lines.clear();
        frames.clear();
    };
    std::optional<SharedFrame> last;
    const auto read = ReadSetAside(moving, last, [&](const SharedFrame& frame) {
        const std::uint64_t at = number++;
        // Below nextNumber_: moved before a crash or an error cut the move short.
        if (at < nextNumber_ || failure) {
            return;
        }
        lines += FrameLine(at, frame);
        frames.push_back({.number = at, .frame = frame});
        if (lines.size() >= 64 * 1024) {
            write();
        }
    });
    write();
    if (const auto* readFailure = std::get_if<Failure>(&read)) {
        failure = *readFailure;
    }
    if (!failure) {
        std::string moved;
        for (int k = 1; moved.empty() || std::filesystem::exists(moved); ++k) {
            moved = folder_ + "/" + std::string(kMovedPrefix) + std::to_string(k) +
                    std::string(kLogEnd);
        }
        if (rename(moving.c_str(), moved.c_str()) != 0) {
            failure = SystemFailure(errno);
        } else {
            SyncFolder(folder_);
            moveFrom_.reset();
        }
    }
    if (failure) {
        requeued.failure =
            Within("cannot queue the frames set aside in " + moving + " again", *failure);
    }
    return requeued;
}

// When this fails, both files stay as they are: still correct, only longer, and tidied the
// next time every frame is done.
void ShareSpool::EmptyWhenAllDone() {
    // The numbers of frames.log tell how far an unfinished move came.
    if (waiting_ > 0 || !anyDone_ || moveFrom_) {
        return;
    }
    const std::string framesPath = Joined(folder_, kFramesName);
    const std::string fresh = framesPath + ".new";
    const int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    const bool replaced = fsync(fd) == 0 && rename(fresh.c_str(), framesPath.c_str()) == 0;
    close(fd);
    if (!replaced) {
        unlink(fresh.c_str());
        return;
    }
    SyncFolder(folder_);
    if (framesFd_ >= 0) {
        close(framesFd_);
    }
    framesFd_ = OpenForAppend(framesPath);
    framesEnd_ = 0;
    readFrom_ = 0;
    // Only once the empty frames.log is in place: done.log then names nothing that is kept.
    if (ftruncate(doneFd_, 0) == 0 && fsync(doneFd_) == 0) {
        anyDone_ = false;
    }
}

}  // namespace hk
