#pragma once

#include "outlet_health.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>
#include <optional>

namespace hk {

// Notifications through the desktop's notification service (org.freedesktop.Notifications on
// the desktop bus), each with a "show" action. The bus is reached at the first notification,
// on a connection of the program's own.
class DesktopNotifications : public QObject {
    Q_OBJECT

  public:
    explicit DesktopNotifications(QObject* parent = nullptr);
    ~DesktopNotifications() override;

    // Asks the service to show the notification; `tag` comes back with showRequested.
    void Notify(const QString& summary, const QString& body, quint64 tag);
    // Notifications shown and not shown, and the last reason; failing while the last one
    // could not be shown.
    OutletHealth Health() const;

  signals:
    // The user chose "show" on the notification of this tag.
    void showRequested(quint64 tag);
    // The notification could not be shown, and why; said for the first failure only.
    void unavailable(const QString& why);

  private slots:
    void OnActionInvoked(uint id, const QString& action);
    void OnClosed(uint id, uint reason);

  private:
    // Connected, or the failure told.
    bool Reach();
    void Fail(const QString& why);

    std::optional<QDBusConnection> bus_;
    QString connectionName_;
    bool failureTold_ = false;
    std::uint64_t shown_ = 0;
    std::uint64_t notShown_ = 0;
    QString lastError_;
    bool lastFailed_ = false;
    // The tags of the notifications on view, by the service's numbers.
    QHash<uint, quint64> tags_;
};

}  // namespace hk
