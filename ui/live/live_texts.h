#pragma once

#include <QString>
#include <string>

#include "loading.h"

namespace hk {

// A log's path as the status line shows it.
QString Shown(const std::string& path);

// "N beacons", with how many found the store full when any did.
QString BeaconsText(std::int32_t beacons, std::int32_t notStored);
inline QString BeaconsText(const Loading& loading) {
    return BeaconsText(loading.BeaconCount(), loading.BeaconsNotStored());
}

}  // namespace hk
