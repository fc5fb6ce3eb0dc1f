#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace hk {

// A frame the encoder wrote: where its content's bytes begin in the output (after its opening
// FEND), and the content itself, so that it can be read without deframing it again.
struct EncodedFrame {
    std::size_t start = 0;
    std::span<const std::uint8_t> content;
};

// Turns frames received live into the bytes of a receive log in pair form: a stamp frame with
// the arrival time (UTC) before each frame, so that the frame is dated as a logger dates it.
// A stream that carries receive stamps of its own (text or binary stamp frames) dates its frames
// itself: from its first stamp on, its frames are taken as they are.
class ReceiveLogEncoder {
  public:
    // Appends the log bytes for one received frame (its content: command byte first, unescaped)
    // to out, and lists in `written` each frame they hold: the stamp made for it, then the
    // frame. A stamp's content lives in the encoder until the next call.
    void Append(std::span<const std::uint8_t> content,
                std::chrono::system_clock::time_point arrival, std::vector<std::uint8_t>& out,
                std::vector<EncodedFrame>& written);
    bool streamHasStamps() const { return streamHasStamps_; }

  private:
    bool streamHasStamps_ = false;
    std::vector<std::uint8_t> stampContent_;
};

// Whether a frame's content is a receive stamp, in text or binary form.
bool IsStampFrame(std::span<const std::uint8_t> content);

}  // namespace hk
