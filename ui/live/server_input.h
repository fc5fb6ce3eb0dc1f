#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "connect_dialog.h"
#include "live_connection.h"
#include "live_input_hooks.h"
#include "live_link.h"
#include "loading.h"
#include "utc_clock.h"

class QWidget;

class QTimer;

namespace hk {

// File > Connect to KISS Server… and Disconnect: frames from a server are recorded into the
// day's receive log, which is the loading's log: it is opened on connecting and read on as
// frames are written to it (a live link), and beacons that arrive join the loading as they
// come. The socket is the window's (LiveConnection); what is done with its bytes and when it
// is tried again is the link's.
class ServerInput : public QObject {
    Q_OBJECT

  public:
    // takeOver runs before the day's recording becomes the loading (following stops).
    ServerInput(Loading& loading, LiveInputHooks hooks, std::function<void()> takeOver,
                QWidget* window, LiveTiming timing, QObject* parent);
    ~ServerInput() override;

    void SetTiming(ConnectionTiming timing);
    // The clock frames are dated by and the day's log is chosen by (the system's by default).
    void SetClock(UtcClock clock) { clock_ = std::move(clock); }

    // Shows the connect dialog without blocking the window; nullptr when it is not open.
    void AskForServer();
    ConnectDialog* Dialog() const { return dialog_; }

    // Opens the day's log in the folder as the loading, then connects; refused (status line)
    // while logs are opened or when the folder cannot take the log.
    void Connect(const ServerAddress& server, const QString& recordFolder);
    void Disconnect();

    // Between Connect and Disconnect, connected or waiting to try again.
    bool Active() const { return connection_->Active(); }
    LiveConnection& connection() { return *connection_; }
    // The link's facts while active; empty ones otherwise.
    LiveLinkStatus LinkStatus() const { return link_ ? link_->Status() : LiveLinkStatus{}; }
    // The window began a new loading: the reception lets go of the logs that are gone.
    void LoadingBegun();
    // Says the connection's state again, as something it shows changed.
    void ShowLiveStatus();

  protected:
    // The window closing (Exit, the close box) ends the connection as Disconnect does.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The rest of Connect, once the day's log was opened.
    void ConnectOpened(const ServerAddress& server, const QString& recordFolder,
                       const QString& dayLog);
    void Received(const QByteArray& bytes);
    void Lost(const QString& reason);
    // A step of the link, and the beacons it let join told to the window.
    void Take(const std::function<void()>& step);
    // Brings the connection's state back to the status line once another message has had
    // its turn there.
    void TakeStatusLineBack();
    ReadObserver ArrivalObserver() const;
    QString ConnectionText(const LiveLinkStatus& status) const;

    Loading& loading_;
    LiveInputHooks hooks_;
    std::function<void()> takeOver_;
    QWidget* window_;
    ConnectionTiming timing_;
    UtcClock clock_ = SystemUtcClock();
    LiveConnection* connection_;
    QPointer<ConnectDialog> dialog_;
    std::unique_ptr<LiveLink> link_;
    QTimer* statusTurn_;
    QString liveStatus_;
    // Another message seen on the status line at the last look.
    QString otherSeen_;
};

}  // namespace hk
