/*
 * Formats log paths with native separators, and beacon counts, for the status line.
 */
#include "live_texts.h"

#include <QDir>

#include "display_text.h"
#include "qt_texts.h"

namespace hk {

namespace {

QString Beacons(std::int64_t count) {
    return QString::fromStdString(Counted(count, "beacon", "beacons"));
}

}  // namespace

QString Shown(const std::string& path) { return QDir::toNativeSeparators(PathText(path)); }

QString BeaconsText(const Loading& loading) {
    // A loading that still holds its first beacon needs only the total. Otherwise the held count
    // is added, with the numbers of held slots 1 and BeaconCount().
    if (!loading.HoldsOtherThanTheFirst()) {
        return BeaconsText(loading.BeaconCount(), loading.BeaconsNotStored());
    }
    return QStringLiteral("%1, %2 held (#%3–#%4)")
        .arg(Beacons(loading.BeaconsInLoading()))
        .arg(loading.BeaconCount())
        .arg(loading.BeaconNumber(1))
        .arg(loading.BeaconNumber(loading.BeaconCount()));
}

QString BeaconsText(std::int32_t beacons, std::int32_t notStored) {
    QString text = Beacons(beacons);
    // The store note is added only when at least one beacon was not stored.
    if (notStored > 0) {
        text +=
            QStringLiteral(" (store full at %1: %2 not stored)").arg(kStoreCapacity).arg(notStored);
    }
    return text;
}

}  // namespace hk
