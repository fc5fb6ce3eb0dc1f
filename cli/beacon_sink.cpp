#include "beacon_sink.h"

#include "cli_options.h"

namespace hk::cli {

std::string BeaconSink::Open(const std::string& name, std::ostream& standardOutput) {
    if (name == kStandardOutputName) {
        target_.OpenStream(standardOutput, "the standard output");
        return "";
    }
    return target_.OpenFile(name);
}

std::string BeaconSink::Finish() {
    End();
    return target_.Close();
}

}  // namespace hk::cli
