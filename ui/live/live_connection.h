#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>

#include "live_settings.h"

class QTcpSocket;
class QTimer;

namespace hk {

struct ConnectionTiming {
    std::chrono::milliseconds retryAfter{3000};
    // A host that never answers (a dropped packet, not a refusal) counts as failed then.
    std::chrono::milliseconds connectTimeout{10000};
};

// A connection to a KISS server that is kept up: from Open until Close it is made again a
// few seconds after it fails or is lost, whatever the reason. The bytes are handed on in
// pieces, a piece per turn of the event loop, so that a server sending without pause leaves
// the window free to answer; what is not yet taken waits in the network, not in memory.
class LiveConnection : public QObject {
    Q_OBJECT

  public:
    explicit LiveConnection(ConnectionTiming timing, QObject* parent = nullptr);
    ~LiveConnection() override;

    void Open(const ServerAddress& server);
    void Close();
    // Between Open and Close, connected or waiting to try again.
    bool Active() const { return active_; }
    bool Connected() const;
    const ServerAddress& Server() const { return server_; }
    void SetTiming(ConnectionTiming timing) { timing_ = timing; }

  signals:
    void received(const QByteArray& bytes);
    void connected();
    // The connection failed or was lost; another try follows after retryAfter.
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
    bool takeQueued_ = false;
};

}  // namespace hk
