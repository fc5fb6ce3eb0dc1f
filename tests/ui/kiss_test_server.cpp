/*
 * Runs a loopback KISS server for the window tests, with a polling wait that keeps the Qt event
 * loop turning so connections and writes can progress.
 */
#include "kiss_test_server.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

namespace hk::uitest {

bool WaitUntil(const std::function<bool()>& done, int mostMilliseconds) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > mostMilliseconds) {
            return false;
        }
        // Events run for up to 20 ms each turn, and the short sleep keeps the loop from spinning.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

KissTestServer::KissTestServer() {
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
        // Every pending connection is taken in turn. A newer one replaces the client, the old
        // client is deleted later, and each one is counted.
        while (QTcpSocket* next = server_.nextPendingConnection()) {
            if (client_ != nullptr) {
                client_->deleteLater();
            }
            client_ = next;
            ++clients_;
        }
    });
    Listen();
}

bool KissTestServer::Listen() {
    // port_ starts at 0, so the first listen takes any free port. Storing that port lets a Listen
    // after StopListening reuse it.
    const bool listening = server_.listen(QHostAddress::LocalHost, port_);
    port_ = server_.serverPort();
    return listening;
}

bool KissTestServer::WaitForClient(int nth) {
    return WaitUntil([&] { return clients_ >= nth; });
}

void KissTestServer::Send(const testkit::Bytes& bytes) {
    // On failure the ASSERT returns from Send, so nothing is written to a null client.
    ASSERT_NE(client_, nullptr);
    client_->write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    WaitUntil([&] { return client_->bytesToWrite() == 0; });
}

void KissTestServer::DropClient() {
    if (client_ != nullptr) {
        client_->disconnectFromHost();
        WaitUntil([&] { return client_->state() == QAbstractSocket::UnconnectedState; });
    }
}

}  // namespace hk::uitest
