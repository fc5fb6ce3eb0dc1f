/*
 * Runs a private dbus-daemon for UI tests and serves a fake notification service on it.
 * TestDesktopBus starts the daemon and reads the address it prints. It then points
 * DBUS_SESSION_BUS_ADDRESS there through DesktopBusAddress, which restores or unsets the old value
 * when destroyed. TestNotificationService answers only after Start connects it to that address; it
 * records each Notify call, and InvokeAction signals ActionInvoked for an answered number.
 */
#include "notification_service.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>

namespace hk::uitest {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
constexpr int kPatienceMs = 10000;

}  // namespace

DesktopBusAddress::DesktopBusAddress(const QString& address)
    : before_(qgetenv("DBUS_SESSION_BUS_ADDRESS")),
      wasSet_(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
}

DesktopBusAddress::~DesktopBusAddress() {
    if (wasSet_) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", before_);
    } else {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
}

TestDesktopBus::TestDesktopBus() {
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address")});
    if (!daemon_.waitForStarted(kPatienceMs)) {
        return;
    }
    // Stops on a full line or when a wait times out.
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(kPatienceMs)) {
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    named_.emplace(address_);
}

TestDesktopBus::~TestDesktopBus() {
    // The variable is restored first, while the daemon still runs.
    named_.reset();
    daemon_.terminate();
    // If the daemon ignores the polite request for ten seconds, it is killed.
    if (!daemon_.waitForFinished(kPatienceMs)) {
        daemon_.kill();
        daemon_.waitForFinished(kPatienceMs);
    }
}

bool TestNotificationService::Start(const QString& address) {
    connectionName_ = QStringLiteral("test-notification-service");
    // A named connection lets InvokeAction and the destructor reach it later; the && chain skips
    // registering once a step fails.
    QDBusConnection bus = QDBusConnection::connectToBus(address, connectionName_);
    return bus.isConnected() && bus.registerVirtualObject(kPath, this) &&
           bus.registerService(kService);
}

TestNotificationService::~TestNotificationService() {
    // Empty only when Start was never called.
    if (!connectionName_.isEmpty()) {
        QDBusConnection::disconnectFromBus(connectionName_);
    }
}

void TestNotificationService::InvokeAction(uint id, const QString& action) {
    QDBusMessage signal =
        QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"));
    signal << id << action;
    QDBusConnection(connectionName_).send(signal);
}

QString TestNotificationService::introspect(const QString&) const { return {}; }

bool TestNotificationService::handleMessage(const QDBusMessage& message,
                                            const QDBusConnection& connection) {
    // Every other method, or a Notify without its eight arguments, gets UnknownMethod, yet counts
    // as handled.
    if (message.member() != QStringLiteral("Notify") || message.arguments().size() != 8) {
        connection.send(message.createErrorReply(QDBusError::UnknownMethod, message.member()));
        return true;
    }
    const QList<QVariant> arguments = message.arguments();
    // Argument 2 is not kept. Ids come from the call count: the first call answers 7, the second
    // 8.
    Call call{.appName = arguments[0].toString(),
              .replacesId = arguments[1].toUInt(),
              .summary = arguments[3].toString(),
              .body = arguments[4].toString(),
              .actions = arguments[5].toStringList(),
              .hints = qdbus_cast<QVariantMap>(arguments[6]),
              .expireTimeout = arguments[7].toInt(),
              .id = static_cast<uint>(calls_.size() + 7)};
    calls_.push_back(call);
    connection.send(message.createReply(QVariant::fromValue(call.id)));
    return true;
}

}  // namespace hk::uitest
