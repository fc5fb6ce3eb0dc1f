#include "log_following.h"

#include <poll.h>

#include <cerrno>

#include "display_text.h"
#include "log_follower.h"

namespace hk::cli {

namespace {

constexpr int kPollMs = 200;

// Sleeps a while; a signal ends the sleep early.
void Pause(int milliseconds) { poll(nullptr, 0, milliseconds); }

}  // namespace

ReadResult FollowLog(Loading& loading, const std::string& path, const ReadObserver& observer,
                     const BatchEnvironment& environment) {
    LogOutcome& log = loading.AddLog(path);
    LogFollower follower(loading, log);
    ReadObserver reading = observer;
    reading.onProgress = [&](std::uint64_t, std::uint64_t) { return !StopRequested(environment); };
    while (follower.ok() && !StopRequested(environment)) {
        const std::uint64_t before = follower.Position();
        if (follower.HasNewBytes()) {
            follower.ReadNew(reading);
        }
        if (follower.Position() == before && follower.ok()) {
            Pause(kPollMs);
        }
    }
    if (StopRequested(environment)) {
        // A stop ends following as the end of a log ends reading it; a read it broke off too.
        log.result.cancelled = false;
        if (log.result.failure && log.result.failure->cause == Cause::Interrupted) {
            log.result.failure.reset();
        }
    }
    // What was appended to a file up to the stop is read too; a pipe is not waited on.
    if (follower.RegularFile() && follower.HasNewBytes()) {
        reading.onProgress = nullptr;
        follower.ReadNew(reading);
    }
    follower.Finish(observer);
    if (log.result.CutShort()) {
        // Following ends there, as a stop would end it, but the run says why and fails.
        log.result.failure->text = "the log was cut short while it was followed, after " +
                                   Counted(follower.Position(), "byte", "bytes") +
                                   " had been read: what was read before is kept";
    }
    return log.result;
}

}  // namespace hk::cli
