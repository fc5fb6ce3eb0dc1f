/*
 * Sends writes either to a caller's stream or to an AtomicFile, whichever Open call came last,
 * since OpenFile clears the stream pointer.
 */
#include "output_target.h"

namespace hk {

std::string OutputTarget::OpenFile(const std::string& path) {
    stream_ = nullptr;
    name_ = path;
    return file_.Open(path);
}

void OutputTarget::OpenStream(std::ostream& stream, std::string name) {
    stream_ = &stream;
    name_ = std::move(name);
}

void OutputTarget::Write(std::string_view bytes) {
    if (stream_) {
        stream_->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    } else {
        file_.Write(bytes);
    }
}

std::string OutputTarget::Close() {
    if (stream_) {
        stream_->flush();
        // A stream failure shows only in the stream's state after the flush.
        return *stream_ ? "" : "could not write " + name_;
    }
    return file_.Commit();
}

}  // namespace hk
