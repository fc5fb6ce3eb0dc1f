#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>

#include "desktop_notifications.h"
#include "loading.h"
#include "red_alerts.h"

class QAction;
class QMenu;

namespace hk {

// What the notices ask of the window.
struct RedAlertHooks {
    std::function<void(const QString&)> showStatus;
    // Shows the beacon of that slot with the channel selected, the window raised.
    std::function<void(int slot, int channel)> showBeacon;
};

// Live beacons that cross a red bound for the first time in a pass raise a desktop
// notification, unless the user turned them off (a checkable menu item, remembered). Its
// "show" action finds the beacon again by what it holds, not by its number, so that beacons
// joining or leaving the store meanwhile do not change which one is shown.
class RedAlertNotices : public QObject {
    Q_OBJECT

  public:
    // The menu item goes at the end of `menu`.
    RedAlertNotices(const Loading& loading, QMenu* menu, RedAlertHooks hooks, QObject* parent,
                    std::string decimalSeparator);

    QAction* MnuRedNotifications = nullptr;

    // A beacon heard live, the number'th of the loading, held in slot (0: not held).
    void Take(const BeaconRecord& beacon, std::uint64_t number, int slot);
    void SetLimits(const Limits& limits) { tracker_.SetLimits(limits); }
    DesktopNotifications& notifications() { return *notifications_; }

  private:
    struct Raised {
        quint64 tag;
        int slot;
        int channel;
        BeaconRecord beacon;
    };

    void Raise(const RedAlert& alert, const BeaconRecord& beacon, int slot);
    void Show(quint64 tag);

    const Loading& loading_;
    RedAlertHooks hooks_;
    RedAlertTracker tracker_;
    DesktopNotifications* notifications_ = nullptr;
    std::deque<Raised> raised_;
    quint64 nextTag_ = 1;
};

// The slot of the stored beacon that holds the same as `beacon`, looked for at `likelySlot`
// first, then from the newest back; 0 when it is no longer stored.
int SlotHolding(const Loading& loading, const BeaconRecord& beacon, int likelySlot);

}  // namespace hk
