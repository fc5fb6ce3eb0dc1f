#include "follow_last_log.h"

#include <QAction>
#include <QFileSystemWatcher>
#include <QTimer>

#include "joined_beacons.h"
#include "qt_texts.h"

namespace hk {

namespace {

// The most a followed log is read on in one turn of the event loop.
constexpr std::uint64_t kFollowSlice = 4 << 20;

}  // namespace

FollowLastLog::FollowLastLog(Loading& loading, QAction* followItem, LiveInputHooks hooks,
                             std::function<bool()> connected, LiveTiming timing, QObject* parent)
    : QObject(parent),
      loading_(loading),
      MnuFollow(followItem),
      hooks_(std::move(hooks)),
      connected_(std::move(connected)),
      timing_(timing),
      watcher_(new QFileSystemWatcher(this)),
      poll_(new QTimer(this)) {
    connect(MnuFollow, &QAction::toggled, this, &FollowLastLog::SetFollowing);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &FollowLastLog::ReadFollowed);
    connect(poll_, &QTimer::timeout, this, &FollowLastLog::ReadFollowed);
}

void FollowLastLog::GiveWay() {
    // Following stops: the recorded log is read as it is written.
    if (following_) {
        StopFollowing(QString());
    }
    follower_.reset();
}

void FollowLastLog::SetFollowing(bool on) {
    if (on == following_) {
        return;
    }
    if (!on) {
        StopFollowing(QString());
        return;
    }
    if (const LogOutcome* last = loading_.LastLogOutcome(); !last || !last->result.ok()) {
        hooks_.showStatus(QStringLiteral("Nothing to follow: open a log first"));
        const QSignalBlocker blocker(MnuFollow);
        MnuFollow->setChecked(false);
        return;
    }
    following_ = true;
    announce_ = true;
    followProblem_.clear();
    const QSignalBlocker blocker(MnuFollow);
    MnuFollow->setChecked(true);
    poll_->start(timing_.followPoll);
    // What the writer appends comes after the newest: the view goes there and moves on with it.
    if (hooks_.showNewest) {
        hooks_.showNewest();
    }
    ReadFollowed();
}

void FollowLastLog::StopFollowing(const QString& why) {
    following_ = false;
    poll_->stop();
    if (!watcher_->files().isEmpty()) {
        watcher_->removePaths(watcher_->files());
    }
    {
        const QSignalBlocker blocker(MnuFollow);
        MnuFollow->setChecked(false);
    }
    const std::string* log = loading_.LastLog();
    const QString shown = log ? Shown(*log) : QString();
    hooks_.showStatus(why.isEmpty() ? QStringLiteral("Stopped following %1").arg(shown)
                                    : QStringLiteral("Stopped following %1: %2").arg(shown, why));
}

void FollowLastLog::ReadFollowed() {
    readQueued_ = false;
    // While connected, the recorded log is read as it is written; while logs are opened, the
    // loading is theirs.
    if (!following_ || Active() || hooks_.busy()) {
        return;
    }
    const std::string* log = loading_.LastLog();
    if (log == nullptr) {
        return;
    }
    // A watcher lets go of a log that was replaced; and a new loading has another last log.
    const QString path = PathText(*log);
    if (watcher_->files() != QStringList{path}) {
        if (!watcher_->files().isEmpty()) {
            watcher_->removePaths(watcher_->files());
        }
        watcher_->addPath(path);
    }

    // What the log's writer appends shows: the oldest beacons held give way to it.
    loading_.SetStoreRule(StoreRule::Newest);
    const JoinedBeacons joined(loading_);
    // Read on from where the log's reading stopped; a log that could not be opened is tried
    // again at the next look.
    if (!follower_ || (!follower_->ok() && !follower_->CutShort())) {
        follower_ = FollowerOfLastLog(loading_);
    }
    ReadObserver observer;
    observer.onBeacon = hooks_.beaconArrived;
    const SliceRead read = follower_ ? follower_->ReadSlice(kFollowSlice, observer) : SliceRead{};
    if (hooks_.batchEnded) {
        hooks_.batchEnded();
    }
    joined.Tell(hooks_.beaconsJoined);
    if (read.cutShort) {
        StopFollowing(QString::fromUtf8(kLogCutShort));
        return;
    }
    const QString problem = follower_ && follower_->failure()
                                ? QString::fromLocal8Bit(follower_->failure()->text.c_str())
                                : QString();
    if (joined.Any() || problem != followProblem_ || announce_) {
        announce_ = false;
        followProblem_ = problem;
        QString text = QStringLiteral("Following %1").arg(Shown(*log));
        text += problem.isEmpty() ? QStringLiteral(" · ") + BeaconsText()
                                  : QStringLiteral(": ") + problem;
        hooks_.showStatus(text);
    }
    if (read.more && !readQueued_) {
        readQueued_ = true;
        QTimer::singleShot(0, this, &FollowLastLog::ReadFollowed);
    }
}

}  // namespace hk
