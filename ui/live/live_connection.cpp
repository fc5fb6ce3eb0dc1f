#include "live_connection.h"

#include <QTcpSocket>
#include <QTimer>

namespace hk {

namespace {

// Per turn of the event loop; and the most the socket holds before the server is made to wait.
constexpr qint64 kPieceSize = 64 * 1024;
constexpr qint64 kSocketBuffer = 1024 * 1024;

QString ReasonOf(const QTcpSocket& socket) {
    switch (socket.error()) {
        case QAbstractSocket::ConnectionRefusedError:
            return QStringLiteral("connection refused");
        case QAbstractSocket::HostNotFoundError:
            return QStringLiteral("host not found");
        case QAbstractSocket::RemoteHostClosedError:
            return QStringLiteral("closed by the server");
        default:
            return socket.errorString();
    }
}

}  // namespace

LiveConnection::LiveConnection(ConnectionTiming timing, QObject* parent)
    : QObject(parent),
      timing_(timing),
      socket_(new QTcpSocket(this)),
      retry_(new QTimer(this)),
      connectTimeout_(new QTimer(this)) {
    socket_->setReadBufferSize(kSocketBuffer);
    retry_->setSingleShot(true);
    connectTimeout_->setSingleShot(true);
    connect(retry_, &QTimer::timeout, this, &LiveConnection::Try);
    connect(connectTimeout_, &QTimer::timeout, this,
            [this] { Failed(QStringLiteral("no answer from the server")); });
    connect(socket_, &QTcpSocket::connected, this, [this] {
        connectTimeout_->stop();
        // A server gone without a word (a cable pulled) is noticed in the end.
        socket_->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
        emit connected();
    });
    connect(socket_, &QTcpSocket::readyRead, this, &LiveConnection::TakeSome);
    connect(socket_, &QTcpSocket::errorOccurred, this, [this] { Failed(ReasonOf(*socket_)); });
    connect(socket_, &QTcpSocket::disconnected, this,
            [this] { Failed(QStringLiteral("closed by the server")); });
}

LiveConnection::~LiveConnection() {
    active_ = false;
    socket_->abort();
}

void LiveConnection::Open(const ServerAddress& server) {
    Close();
    server_ = server;
    active_ = true;
    Try();
}

void LiveConnection::Close() {
    active_ = false;
    waiting_ = false;
    retry_->stop();
    connectTimeout_->stop();
    socket_->abort();
}

bool LiveConnection::Connected() const {
    return socket_->state() == QAbstractSocket::ConnectedState;
}

void LiveConnection::TryAgainIn(std::chrono::milliseconds wait) {
    if (active_ && waiting_) {
        retry_->start(wait);
    }
}

void LiveConnection::Try() {
    if (!active_) {
        return;
    }
    waiting_ = false;
    socket_->abort();
    connectTimeout_->start(timing_.connectTimeout);
    socket_->connectToHost(QString::fromStdString(server_.host), server_.port);
}

void LiveConnection::TakeSome() {
    takeQueued_ = false;
    const QByteArray piece = socket_->read(kPieceSize);
    if (!piece.isEmpty()) {
        emit received(piece);
    }
    if (socket_->bytesAvailable() > 0 && !takeQueued_) {
        takeQueued_ = true;
        QTimer::singleShot(0, this, &LiveConnection::TakeSome);
    }
}

void LiveConnection::Failed(const QString& reason) {
    // One failure can be told twice (an error, then the end of the connection).
    if (!active_ || waiting_) {
        return;
    }
    connectTimeout_->stop();
    // Bytes that came before the end are still handed on.
    while (socket_->bytesAvailable() > 0) {
        const QByteArray piece = socket_->read(kPieceSize);
        if (piece.isEmpty()) {
            break;
        }
        emit received(piece);
        if (!active_) {
            return;
        }
    }
    // Set first: the end of the connection that abort() tells is the same failure.
    waiting_ = true;
    socket_->abort();
    emit lost(reason);
}

}  // namespace hk
