#pragma once

#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

#include "log_builder.h"

namespace hk::uitest {

// Lets events run until done() holds, for at most a generous while; whether it came to hold.
bool WaitUntil(const std::function<bool()>& done, int mostMilliseconds = 15000);

// A KISS server on this machine's loopback address that the test plays bytes through.
class KissTestServer {
  public:
    KissTestServer();

    quint16 Port() const { return server_.serverPort(); }
    // Waits until the window has made its nth connection (counted from 1).
    bool WaitForClient(int nth = 1);
    int Clients() const { return clients_; }

    // Sends to the client connected last and waits until the bytes have left.
    void Send(const testkit::Bytes& bytes);
    // Ends the client's connection, as a server that goes away does.
    void DropClient();
    // Stops taking connections; a later Listen takes them again on the same port.
    void StopListening() { server_.close(); }
    bool Listen();

  private:
    QTcpServer server_;
    QTcpSocket* client_ = nullptr;
    quint16 port_ = 0;
    int clients_ = 0;
};

}  // namespace hk::uitest
