/*
 * Turns live beacons into desktop notifications for red-limit crossings, and lets a notification's
 * action bring its beacon back into view. Take hands each beacon to the tracker, which returns the
 * alerts it raises. Raise gives each alert a fresh tag, keeps a copy of the beacon and its slot in
 * a bounded queue, and posts the notification. When the notification service asks to show a tag,
 * Show finds the kept record and uses SlotHolding to find the same beacon in the loading by
 * content, so slots that shift after the alert do not point the view at another beacon.
 */
#include "red_alert_notices.h"

#include <QAction>
#include <QMenu>

#include "display_text.h"
#include "program_settings.h"

namespace hk {

namespace {

// Alerts kept for their notification's action.
constexpr std::size_t kMostKept = 512;

// Two records match only when received text, address, on-board time, payload and decoded values
// are all equal; the slot plays no part.
bool SameBeacon(const BeaconRecord& a, const BeaconRecord& b) {
    return a.RxText == b.RxText && a.Address == b.Address && a.ObcTime == b.ObcTime &&
           a.Payload == b.Payload && a.Values == b.Values;
}

QString Summary(const RedAlert& alert) {
    return QStringLiteral("%1: %2 %3")
        .arg(QString::fromLatin1(alert.spacecraft), QString::fromLatin1(alert.caption),
             QString::fromLatin1(BoundName(alert.bound)));
}

QString Body(const RedAlert& alert) {
    QString body = QStringLiteral("%1 %2").arg(QString::fromLatin1(alert.caption),
                                               QString::fromLatin1(alert.crossing));
    // With no reception time the body is just the caption and the crossing, with no trailing
    // clause.
    if (!alert.rxTime.empty()) {
        body += QStringLiteral(", received %1").arg(QString::fromLatin1(alert.rxTime));
    }
    return body;
}

}  // namespace

int SlotHolding(const Loading& loading, const BeaconRecord& beacon, int likelySlot) {
    const int count = loading.BeaconCount();
    // The hint is range-checked first, because slots run from 1 to count. A stale slot past the
    // end, or 0 for "not held", falls through to the scan instead of indexing out of range.
    if (likelySlot >= 1 && likelySlot <= count &&
        SameBeacon(loading.Beacons()[likelySlot], beacon)) {
        return likelySlot;
    }
    // Scanning from the newest slot down finds a recent beacon sooner; if identical records are
    // stored, the highest matching slot wins.
    for (int slot = count; slot >= 1; --slot) {
        if (SameBeacon(loading.Beacons()[slot], beacon)) {
            return slot;
        }
    }
    return 0;
}

RedAlertNotices::RedAlertNotices(const Loading& loading, QMenu* menu, RedAlertHooks hooks,
                                 QObject* parent, std::string decimalSeparator)
    : QObject(parent),
      loading_(loading),
      hooks_(std::move(hooks)),
      tracker_({}, std::move(decimalSeparator)),
      notifications_(new DesktopNotifications(this)) {
    MnuRedNotifications = menu->addAction(QStringLiteral("Red Limit &Notifications"));
    MnuRedNotifications->setObjectName(QStringLiteral("MnuRedNotifications"));
    MnuRedNotifications->setCheckable(true);
    MnuRedNotifications->setChecked(RedLimitNotificationsOn());
    connect(MnuRedNotifications, &QAction::toggled, this, &SetRedLimitNotificationsOn);
    connect(notifications_, &DesktopNotifications::showRequested, this, &RedAlertNotices::Show);
    // Said once the live input has told of the beacons that raised the alert, so that it
    // is not replaced at once.
    connect(
        notifications_, &DesktopNotifications::unavailable, this,
        [this](const QString& why) {
            hooks_.showStatus(
                QStringLiteral("Red limit notifications are unavailable: %1").arg(why));
        },
        Qt::QueuedConnection);
}

void RedAlertNotices::Take(const BeaconRecord& beacon, std::uint64_t number, int slot) {
    // Passes go on while notifications are off: turned on again, a channel already told of
    // in this pass is not told again.
    for (const RedAlert& alert : tracker_.Add(beacon, number)) {
        if (MnuRedNotifications->isChecked()) {
            Raise(alert, beacon, slot);
        }
    }
}

void RedAlertNotices::Raise(const RedAlert& alert, const BeaconRecord& beacon, int slot) {
    // Past kMostKept records the oldest is dropped. A notification clicked after 512 newer ones
    // then finds no record, and Show does nothing.
    if (raised_.size() >= kMostKept) {
        raised_.pop_front();
    }
    // Tags start at 1 and only grow, so each notification posted by this object has its own tag.
    const quint64 tag = nextTag_++;
    raised_.push_back({tag, slot, alert.channel, beacon});
    notifications_->Notify(Summary(alert), Body(alert), tag);
}

void RedAlertNotices::Show(quint64 tag) {
    for (const Raised& raised : raised_) {
        if (raised.tag != tag) {
            continue;
        }
        if (const int slot = SlotHolding(loading_, raised.beacon, raised.slot); slot > 0) {
            hooks_.showBeacon(slot, raised.channel);
        } else {
            hooks_.showStatus(
                QStringLiteral("The beacon of that red limit notification is no longer loaded"));
        }
        return;
    }
}

}  // namespace hk
