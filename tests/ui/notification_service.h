#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>
#include <vector>

namespace hk::uitest {

// DBUS_SESSION_BUS_ADDRESS set to another address while this lives.
class DesktopBusAddress {
  public:
    explicit DesktopBusAddress(const QString& address);
    ~DesktopBusAddress();
    DesktopBusAddress(const DesktopBusAddress&) = delete;
    DesktopBusAddress& operator=(const DesktopBusAddress&) = delete;

  private:
    QByteArray before_;
    bool wasSet_ = false;
};

// A desktop bus of the test's own: a dbus-daemon started for it and stopped with it, whose
// address DBUS_SESSION_BUS_ADDRESS names meanwhile.
class TestDesktopBus {
  public:
    TestDesktopBus();
    ~TestDesktopBus();
    TestDesktopBus(const TestDesktopBus&) = delete;
    TestDesktopBus& operator=(const TestDesktopBus&) = delete;

    // Empty when the daemon did not start.
    const QString& Address() const { return address_; }

  private:
    QProcess daemon_;
    QString address_;
    std::optional<DesktopBusAddress> named_;
};

// A notification service on a bus: it keeps every Notify call and can invoke an action.
class TestNotificationService : public QDBusVirtualObject {
  public:
    struct Call {
        QString appName;
        uint replacesId = 0;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
        uint id = 0;  // the number the service answered with
    };

    // Connects to the bus and owns org.freedesktop.Notifications there; false when it could not.
    bool Start(const QString& address);
    ~TestNotificationService() override;

    const std::vector<Call>& calls() const { return calls_; }
    // Sends ActionInvoked for the notification of this number.
    void InvokeAction(uint id, const QString& action);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

  private:
    QString connectionName_;
    std::vector<Call> calls_;
};

}  // namespace hk::uitest
