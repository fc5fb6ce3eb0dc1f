#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>

#include "live_link.h"
#include "server_address.h"

class QTcpSocket;
class QTimer;

namespace hk {

struct ConnectionTiming {
    // The live link's: how long after a failure the connection is made again.
    std::chrono::milliseconds retryAfter = kLiveRetryAfter;
    // A host that never answers (a dropped packet, not a refusal) counts as failed then.
    std::chrono::milliseconds connectTimeout{10000};
    // Another message (a file written) holds the status line for one to two of these while
    // connected; then the connection's state comes back.
    std::chrono::milliseconds statusTurn{3000};
};

// The window's socket to a KISS server, for a live link: from Open until Close, a connection
// that fails or is lost is told (lost) and made again when TryAgainIn says. The bytes are
// handed on in pieces, a piece per turn of the event loop, so that a server sending without
// pause leaves the window free to answer; what is not yet taken waits in the network, not in
// memory.
class LiveConnection : public QObject {
    Q_OBJECT

  public:
    explicit LiveConnection(ConnectionTiming timing, QObject* parent = nullptr);
    ~LiveConnection() override;

    void Open(const ServerAddress& server);
    void Close();
    // After lost: the next try, this long from now.
    void TryAgainIn(std::chrono::milliseconds wait);
    // Between Open and Close, connected or waiting to try again.
    bool Active() const { return active_; }
    bool Connected() const;
    const ServerAddress& Server() const { return server_; }
    void SetTiming(ConnectionTiming timing) { timing_ = timing; }

  signals:
    void received(const QByteArray& bytes);
    void connected();
    // The connection failed or was lost; nothing is tried again before TryAgainIn.
    void lost(const QString& reason);

  private:
    void Try();
    void TakeSome();
    void Failed(const QString& reason);

    ConnectionTiming timing_;
    QTcpSocket* socket_;
    QTimer* retry_;
    QTimer* connectTimeout_;
    ServerAddress server_;
    bool active_ = false;
    // Lost and not yet tried again.
    bool waiting_ = false;
    bool takeQueued_ = false;
};

}  // namespace hk
