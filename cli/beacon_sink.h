#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>

#include "beacon_record.h"
#include "output_target.h"

namespace hk::cli {

// A decoded beacon waiting in a batch for the outputs.
struct QueuedBeacon {
    BeaconRecord record;
    std::uint64_t index = 0;
    const std::string* file = nullptr;
};

// An output of the batch decoder that takes the beacons as they are decoded.
class BeaconSink {
  public:
    virtual ~BeaconSink() = default;

    // Opens "-" as the given standard output and any other name as a file. Returns an error
    // text or "".
    std::string Open(const std::string& name, std::ostream& standardOutput);
    // Writes what comes before the first beacon, once every output could be opened.
    void Start() { Begin(); }
    // index counts the beacons of the whole loading from 1; file is the log being read.
    virtual void OnBeacon(const BeaconRecord& record, std::uint64_t index,
                          const std::string& file) = 0;
    // A batch of beacons in order, as OnBeacon one after the other would take them; an
    // output may make their texts on several threads at once, as long as what it writes is
    // the same.
    virtual void OnBeacons(std::span<const QueuedBeacon> beacons);
    // Ends the output and puts it in place; returns an error text or "".
    std::string Finish();

  protected:
    virtual void Begin() {}
    virtual void End() {}
    OutputTarget& target() { return target_; }

  private:
    OutputTarget target_;
};

}  // namespace hk::cli
