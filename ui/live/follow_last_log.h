#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "live_input_hooks.h"
#include "live_texts.h"
#include "loading.h"
#include "log_follower.h"

class QAction;
class QFileSystemWatcher;
class QTimer;

namespace hk {

// File > Follow Last Log: the loading's last log is read on as its writer appends to it, and
// the beacons that arrive join the loading as they come.
class FollowLastLog : public QObject {
    Q_OBJECT

  public:
    // followItem is the menu's check item; connected tells whether a server's recording is the
    // loading now, which is then read as it is written instead.
    FollowLastLog(Loading& loading, QAction* followItem, LiveInputHooks hooks,
                  std::function<bool()> connected, LiveTiming timing, QObject* parent);

    void SetFollowing(bool on);
    bool Following() const { return following_; }
    void SetTiming(LiveTiming timing) { timing_ = timing; }

    // A server's recording becomes the loading: following stops and its reading ends.
    void GiveWay();
    // The window began a new loading: the reading of the last one's log ends.
    void LoadingBegun() { follower_.reset(); }

  private:
    void ReadFollowed();
    void StopFollowing(const QString& why);
    bool Active() const { return connected_(); }
    QString BeaconsText() const { return hk::BeaconsText(loading_); }

    Loading& loading_;
    QAction* MnuFollow;
    LiveInputHooks hooks_;
    std::function<bool()> connected_;
    LiveTiming timing_;
    // Reads on into the followed log; made at the first look after the loading began.
    std::unique_ptr<LogFollower> follower_;

    bool following_ = false;
    QFileSystemWatcher* watcher_;
    QTimer* poll_;
    bool readQueued_ = false;
    bool announce_ = false;
    QString followProblem_;
};

}  // namespace hk
