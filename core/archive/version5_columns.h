#pragma once

#include <array>
#include <string>

#include "channel_table.h"

namespace hk::archive {

// The channel columns of `beacons` as versions 1 to 5 named them: the captions of then, with
// " #2", " #3"... after a caption an earlier channel had too, in channel order. Written out, so
// that the steps that upgrade such an archive find its columns whatever the captions are now.
std::string Version5ChannelColumn(int channel);

}  // namespace hk::archive
