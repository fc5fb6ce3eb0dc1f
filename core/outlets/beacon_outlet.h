#pragma once

#include <cstdint>
#include <string>

#include "beacon_record.h"
#include "outlet_health.h"

namespace hk {

// A beacon as a source hands it on.
struct BeaconArrival {
    const BeaconRecord& record;
    std::uint64_t index;        // counts the run's beacons from 1
    const std::string& source;  // a log's path, HOST:PORT of a server, or the archive's URL
    bool live;                  // heard now, not read back
    bool fromArchive = false;   // read back from an archive
};

// A place beacons go: every source feeds the same list of them. Each call comes from the
// reading thread and must return at once: an outlet that can wait does its work elsewhere.
class BeaconOutlet {
  public:
    virtual ~BeaconOutlet() = default;

    virtual void OnBeacon(const BeaconArrival& arrival) = 0;
    // The beacons read so far belong together (a block of a log, a burst from a server): a
    // good moment to pass on what is held.
    virtual void OnBatchEnd() {}
    // The source has ended (a log read to its end, a connection closed).
    virtual void OnSourceEnd(const std::string& /*source*/) {}
    virtual OutletHealth Health() const = 0;
};

}  // namespace hk
