#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "connect_dialog.h"
#include "live_connection.h"
#include "loading.h"

class QAction;
class QFileSystemWatcher;
class QMenu;
class QTimer;
class QWidget;

namespace hk {

class LiveReception;
class LogFollower;

// What live input asks of the window and tells it.
struct LiveInputHooks {
    std::function<void(const QString&)> showStatus;
    // Logs are being opened: the loading is not to be touched meanwhile.
    std::function<bool()> busy;
    // Opens the log as a new loading, as if chosen in the open dialog; `opened` runs once the
    // opening has finished.
    std::function<void(const QString& path, std::function<void()> opened)> openLog;
    // Beacons joined the loading, which held this many before them.
    std::function<void(std::int32_t countBefore)> beaconsJoined;
    // Connected or trying to be: logs are not opened meanwhile, as the loading is the pass
    // being recorded.
    std::function<void(bool active)> connectionActive;
};

struct LiveTiming {
    ConnectionTiming connection;
    // Watchers miss appends on some file systems (network shares): a followed log is looked
    // at this often as well.
    std::chrono::milliseconds followPoll{500};
};

// File > Connect to KISS Server…, Disconnect and Follow Last Log: beacons that arrive join
// the loading as they come. Frames from a server are recorded into the day's receive log,
// which is the loading's log: it is opened on connecting and read on as frames are written to
// it. A followed log is read on as its writer appends to it.
class LiveInput : public QObject {
    Q_OBJECT

  public:
    // The items go into the menu before `before`.
    LiveInput(Loading& loading, QMenu* fileMenu, QAction* before, LiveInputHooks hooks,
              QWidget* window, LiveTiming timing = {});
    ~LiveInput() override;

    QAction* MnuConnect = nullptr;
    QAction* MnuDisconnect = nullptr;
    QAction* MnuFollow = nullptr;

    // Tests wait less.
    void SetTiming(LiveTiming timing) {
        timing_ = timing;
        connection_->SetTiming(timing.connection);
    }

    // Shows the connect dialog without blocking the window; nullptr when it is not open.
    void AskForServer();
    ConnectDialog* Dialog() const { return dialog_; }

    // Opens the day's log in the folder as the loading, then connects; refused (status line)
    // while logs are opened or when the folder cannot take the log.
    void Connect(const ServerAddress& server, const QString& recordFolder);
    void Disconnect();
    void SetFollowing(bool on);

    // Between Connect and Disconnect, connected or waiting to try again.
    bool Active() const { return connection_->Active(); }
    bool Following() const { return following_; }
    LiveConnection& connection() { return *connection_; }
    // The window began a new loading: the reading of the last one's log ends.
    void LoadingBegun();

  private:
    // The rest of Connect, once the day's log was opened.
    void ConnectOpened(const ServerAddress& server, const QString& recordFolder,
                       const QString& dayLog);
    void Received(const QByteArray& bytes);
    void Lost(const QString& reason);
    // A recording problem reported, or the recording working again.
    void NoteRecording(const std::string& problem);
    void ReadFollowed();
    void StopFollowing(const QString& why);
    void UpdateActions();
    void ShowLiveStatus();
    QString BeaconsText() const;

    Loading& loading_;
    LiveInputHooks hooks_;
    QWidget* window_;
    LiveTiming timing_;
    LiveConnection* connection_;
    QPointer<ConnectDialog> dialog_;
    std::unique_ptr<LiveReception> reception_;
    // Reads on into the followed log; made at the first look after the loading began.
    std::unique_ptr<LogFollower> follower_;
    QString connectionText_;
    QString recordProblem_;

    bool following_ = false;
    QFileSystemWatcher* watcher_;
    QTimer* poll_;
    bool readQueued_ = false;
    bool announce_ = false;
    QString followProblem_;
};

}  // namespace hk
