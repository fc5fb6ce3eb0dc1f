#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "atomic_file.h"
#include "program_state.h"

namespace hk::cli {

// An output of the batch decoder that takes the beacons as they are decoded.
class BeaconSink {
public:
    virtual ~BeaconSink() = default;
    virtual void OnBeacon(const BeaconRecord& record, std::uint64_t index,
                          const std::string& file) = 0;
    // Completes the output; returns an error text or "".
    virtual std::string Finish() = 0;
};

// Standard output for "-", else a file that appears only once it is complete.
class OutputTarget {
public:
    explicit OutputTarget(std::ostream& standardOutput) : standardOutput_(standardOutput) {}

    std::string Open(const std::string& name);
    void Write(std::string_view bytes);
    std::string Close();

private:
    std::ostream& standardOutput_;
    bool toStandardOutput_ = false;
    AtomicFile file_;
};

}  // namespace hk::cli
