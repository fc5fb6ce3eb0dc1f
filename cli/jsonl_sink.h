/*
 * A beacon sink that writes JSON lines through an OutputTarget built on the given standard output.
 * Open and Finish pass straight to the target's Open and Close and return the text those give.
 */
#pragma once

#include "beacon_sink.h"

namespace hk::cli {

class JsonlSink : public BeaconSink {
public:
    explicit JsonlSink(std::ostream& standardOutput) : target_(standardOutput) {}

    std::string Open(const std::string& name) { return target_.Open(name); }
    void OnBeacon(const BeaconRecord& record, std::uint64_t index,
                  const std::string& file) override;
    std::string Finish() override { return target_.Close(); }

private:
    OutputTarget target_;
};

}  // namespace hk::cli
