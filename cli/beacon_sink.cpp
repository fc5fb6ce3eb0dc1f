#include "beacon_sink.h"

namespace hk::cli {

std::string OutputTarget::Open(const std::string& name) {
    toStandardOutput_ = name == "-";
    return toStandardOutput_ ? "" : file_.Open(name);
}

void OutputTarget::Write(std::string_view bytes) {
    if (toStandardOutput_) {
        standardOutput_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    } else {
        file_.Write(bytes);
    }
}

std::string OutputTarget::Close() {
    if (toStandardOutput_) {
        standardOutput_.flush();
        return standardOutput_ ? "" : "could not write to standard output";
    }
    return file_.Commit();
}

}  // namespace hk::cli
