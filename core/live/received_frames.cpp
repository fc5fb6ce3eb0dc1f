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
                               std::vector<std::uint8_t>& out) {
    streamHasStamps_ = streamHasStamps_ || IsStampFrame(content);
    if (!streamHasStamps_) {
        // A clock outside the years a stamp can show dates nothing: the frame keeps the
        // stamp before it.
        const std::string stamp = UtcStampText(arrival);
        if (!stamp.empty()) {
            std::vector<std::uint8_t> stampContent{0x00};
            stampContent.insert(stampContent.end(), stamp.begin(), stamp.end());
            AppendFrame(stampContent, out);
        }
    }
    AppendFrame(content, out);
}

}  // namespace hk
