/*
 * Builds the position label for a slot, switching to loading numbers when the store no longer
 * begins at the loading's first beacon.
 */
#include "position_text.h"

namespace hk {

QString PositionText(const Loading& loading, int slot) {
    if (!loading.HoldsOtherThanTheFirst()) {
        return QStringLiteral("#%1 / %2").arg(slot).arg(loading.BeaconCount());
    }
    return QStringLiteral("#%1 / %2, %3 held")
        .arg(loading.BeaconNumber(slot))
        .arg(loading.BeaconsInLoading())
        .arg(loading.BeaconCount());
}

}  // namespace hk
