#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "beacon_record.h"
#include "output_target.h"

namespace hk::cli {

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
