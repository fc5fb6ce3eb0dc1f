#pragma once

#include <functional>
#include <string>
#include <vector>

#include "beacon_record.h"
#include "log_builder.h"
#include "share_sender.h"

namespace hk::testkit {

// The beacons a log of these bytes gives, read as the programs read it.
std::vector<BeaconRecord> ReadBeacons(const Bytes& log);

// A Perivane beacon received at the stamp, its beacon count set to count (so that frames
// differ).
BeaconRecord StampedBeacon(const std::string& stamp, int count,
                           std::string_view source = kSpacecraft[0].callSign);

// Sharing to url from a station in Frankfurt, both spacecraft numbered, retries quick.
ShareSetup QuickSetup(const std::string& url, const std::string& spoolFolder);

// The sender's news since the last look, a line each.
std::string AllNews(ShareSender& sender);

// Whether condition came true within 20 seconds (looked at every 5 ms).
bool WaitFor(const std::function<bool()>& condition);

}  // namespace hk::testkit
