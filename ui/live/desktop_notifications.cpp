/*
 * Sends notifications to the desktop's notification service over its own named bus connection,
 * opened at the first Notify. Each Notify call goes out asynchronously. Its reply gives the
 * service's id, which is mapped to the caller's tag until the service reports the notification
 * closed. When the user chooses the "show" action, that tag comes back through showRequested.
 * Failures are counted for Health, and only the first one is announced through unavailable.
 */
#include "desktop_notifications.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>
#include <atomic>

namespace hk {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kShowAction = QStringLiteral("show");
// In the notification spec, urgency 2 is critical.
constexpr uchar kCriticalUrgency = 2;
// Notifications kept for their action; beyond this, one is forgotten for each new one.
constexpr int kMostRemembered = 512;

// Each object gets a different name, so each has a bus connection of its own, and the destructor's
// disconnect drops only that one.
QString NewConnectionName() {
    static std::atomic<int> count{0};
    return QStringLiteral("hkdecoder-notifications-%1").arg(++count);
}

}  // namespace

DesktopNotifications::DesktopNotifications(QObject* parent)
    : QObject(parent), connectionName_(NewConnectionName()) {}

DesktopNotifications::~DesktopNotifications() {
    if (bus_) {
        // The object's handle goes before the named connection is dropped.
        bus_.reset();
        QDBusConnection::disconnectFromBus(connectionName_);
    }
}

bool DesktopNotifications::Reach() {
    if (bus_ && bus_->isConnected()) {
        return true;
    }
    // A connection made once is kept. If it never connected, each later call fails here again
    // without a new try.
    if (!bus_) {
        // The address is read now, not when the process first reached a bus.
        const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
        bus_ = address.isEmpty()
                   ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_)
                   : QDBusConnection::connectToBus(address, connectionName_);
    }
    if (!bus_->isConnected()) {
        const QString error = bus_->lastError().message();
        Fail(QStringLiteral("no desktop bus") +
             (error.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(error)));
        return false;
    }
    // Only the service's own signals are taken: the bus names the sender.
    bus_->connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(OnActionInvoked(uint, QString)));
    bus_->connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(OnClosed(uint, uint)));
    return true;
}

void DesktopNotifications::Notify(const QString& summary, const QString& body, quint64 tag) {
    if (!Reach()) {
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("urgency"), QVariant::fromValue(kCriticalUrgency)}};
    // The arguments in the spec's order: app name, replaces id 0 (a new notification), no icon,
    // summary, body, actions as key and label pairs, hints, and a timeout of -1 (the server's
    // default).
    call << QStringLiteral("hkdecoder") << uint{0} << QString() << summary << body
         << QStringList{kShowAction, QStringLiteral("Show")} << hints << int{-1};
    // The call is asynchronous, so the window waits for no answer. The watcher is parented to this
    // object.
    auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, tag](QDBusPendingCallWatcher* finished) {
                const QDBusPendingReply<uint> reply = *finished;
                finished->deleteLater();
                if (reply.isError()) {
                    Fail(QStringLiteral("the notification service did not answer (%1)")
                             .arg(reply.error().message()));
                    return;
                }
                // With 512 held, one entry is removed before the new id goes in, so at most 512
                // are kept.
                if (tags_.size() >= kMostRemembered) {
                    tags_.erase(tags_.begin());
                }
                tags_.insert(reply.value(), tag);
                ++shown_;
                // A success clears the failing state, so Health says Working again.
                lastFailed_ = false;
            });
}

OutletHealth DesktopNotifications::Health() const {
    OutletHealth health;
    health.name = "alerts";
    health.state = lastFailed_ ? OutletState::Failing : OutletState::Working;
    health.done = shown_;
    health.failed = notShown_;
    health.lastError = lastError_.toStdString();
    return health;
}

void DesktopNotifications::OnActionInvoked(uint id, const QString& action) {
    const auto found = tags_.constFind(id);
    // An action from a notification this object does not hold, or any other action key, is
    // ignored.
    if (found != tags_.constEnd() && action == kShowAction) {
        emit showRequested(*found);
    }
}

// Once closed, a notification's id can no longer bring its tag back.
void DesktopNotifications::OnClosed(uint id, uint) { tags_.remove(id); }

void DesktopNotifications::Fail(const QString& why) {
    ++notShown_;
    lastError_ = why;
    lastFailed_ = true;
    // The flag is never reset, so unavailable is emitted once per object, while notShown_ and
    // lastError_ go on following every failure.
    if (!failureTold_) {
        failureTold_ = true;
        emit unavailable(why);
    }
}

}  // namespace hk
