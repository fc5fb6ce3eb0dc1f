#pragma once

#include <QObject>

#include "connect_dialog.h"
#include "follow_last_log.h"
#include "live_connection.h"
#include "live_input_hooks.h"
#include "loading.h"
#include "server_input.h"

class QAction;
class QMenu;
class QWidget;

namespace hk {

// The File menu's live items: Connect to KISS Server…, Disconnect (ServerInput) and Follow
// Last Log (FollowLastLog). Beacons that arrive join the loading as they come. While a
// server's pass is recorded, following is unavailable: the recording is read as it is written.
class LiveInput : public QObject {
    Q_OBJECT

  public:
    // The items go into the menu before `before`.
    LiveInput(Loading& loading, QMenu* fileMenu, QAction* before, LiveInputHooks hooks,
              QWidget* window, LiveTiming timing = {});

    QAction* MnuConnect = nullptr;
    QAction* MnuDisconnect = nullptr;
    QAction* MnuFollow = nullptr;

    // Tests wait less.
    void SetTiming(LiveTiming timing) {
        server_->SetTiming(timing.connection);
        follow_->SetTiming(timing);
    }

    // Tests set the clock that dates the frames and names the day's log.
    void SetClock(UtcClock clock) { server_->SetClock(std::move(clock)); }

    void AskForServer() { server_->AskForServer(); }
    ConnectDialog* Dialog() const { return server_->Dialog(); }
    void Connect(const ServerAddress& server, const QString& recordFolder) {
        server_->Connect(server, recordFolder);
    }
    void Disconnect() { server_->Disconnect(); }
    void SetFollowing(bool on) { follow_->SetFollowing(on); }

    // Between Connect and Disconnect, connected or waiting to try again.
    bool Active() const { return server_->Active(); }
    bool Following() const { return follow_->Following(); }
    LiveConnection& connection() { return server_->connection(); }
    const ServerInput& server() const { return *server_; }
    // The status line shows the connection's state again, with what changed.
    void ShowLiveStatus() { server_->ShowLiveStatus(); }
    // The window began a new loading: the reading of the last one's log ends.
    void LoadingBegun();

  private:
    void UpdateActions();

    ServerInput* server_ = nullptr;
    FollowLastLog* follow_ = nullptr;
};

}  // namespace hk
