#pragma once

#include <QString>
#include <string>

#include "loading.h"

namespace hk {

// A log's path as the status line shows it.
QString Shown(const std::string& path);

// "N beacons", with how many found the store full when any did.
QString BeaconsText(std::int32_t beacons, std::int32_t notStored);
// The same of a loading; one that holds other than its first beacons (its oldest gave way)
// tells which: "3141 beacons, 1000 held (#2142–#3141)".
QString BeaconsText(const Loading& loading);

}  // namespace hk
