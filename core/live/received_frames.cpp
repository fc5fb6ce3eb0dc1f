/*
 * Recognises stamp frames and encodes received frames as log bytes, putting an arrival stamp
 * before each frame until the stream shows stamps of its own.
 */
#include "received_frames.h"

#include <string>

#include "frame_processor.h"
#include "kiss_framing.h"
#include "receive_stamp.h"

namespace hk {

bool IsStampFrame(std::span<const std::uint8_t> content) {
    return (!content.empty() && IsTimeStampPayload(content.subspan(1))) ||
           BinaryStampText(content).has_value();
}

void ReceiveLogEncoder::Append(std::span<const std::uint8_t> content,
                               std::chrono::system_clock::time_point arrival,
                               std::vector<std::uint8_t>& out, std::vector<EncodedFrame>& written) {
    // Sticky: after one stamp frame, no arrival stamps are made, not even for that stamp frame
    // itself.
    streamHasStamps_ = streamHasStamps_ || IsStampFrame(content);
    if (!streamHasStamps_) {
        // A clock outside the years a stamp can show dates nothing: the frame keeps the
        // stamp before it.
        const std::string stamp = UtcStampText(arrival);
        if (!stamp.empty()) {
            stampContent_.assign(1, 0x00);
            stampContent_.insert(stampContent_.end(), stamp.begin(), stamp.end());
            // The +1 skips the opening FEND that AppendFrame writes first. stampContent_ is
            // reused, so this span lasts only until the next call.
            written.push_back({.start = out.size() + 1, .content = stampContent_});
            AppendFrame(stampContent_, out);
        }
    }
    written.push_back({.start = out.size() + 1, .content = content});
    AppendFrame(content, out);
}

}  // namespace hk
