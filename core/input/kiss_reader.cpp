#include "kiss_reader.h"

#include "log_follower.h"

namespace hk {

ReadResult ReadKissLog(Loading& loading, const std::string& path, const ReadObserver& observer) {
    return ReadKissLog(loading, loading.AddLog(path), observer);
}

ReadResult ReadKissLog(Loading& loading, LogOutcome& log, const ReadObserver& observer) {
    LogFollower follower(loading, log);
    follower.ReadNew(observer);
    // A read error ends the log as its end would.
    follower.Finish(observer);
    return log.result;
}

}  // namespace hk
