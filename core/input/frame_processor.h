#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "frame_list.h"
#include "hex_text.h"
#include "slots.h"

namespace hk {

inline constexpr int kFrameBufferSlots = 512;

// What the reader knows of the frames it has examined: the last frame, the last receive stamp
// and, when kept, every time stamp and every frame since the reader was made.
class FrameContext {
  public:
    FrameContext() = default;
    FrameContext(const FrameContext& other);
    FrameContext& operator=(const FrameContext& other);

    // Payload byte k - 3 in slot k; slots above a frame keep the bytes of longer frames before.
    Slots<std::uint8_t> FrameBytes{kFrameBufferSlots};
    std::int16_t FrameLength = 0;
    std::string LastRxStamp;
    // The milliseconds of the last stamp when it had more than its text shows (a binary
    // stamp's); nothing after a logger's text stamp, which shows what it has.
    std::optional<std::uint16_t> LastRxMilliseconds;
    LogFrameList FrameList;
    LogTimeStampList TimeStampList{FrameList};

    // The hex dump of the last frame examined, made when first asked for: most frames are
    // never dumped.
    const std::string& FrameHex() const;
    // The payload of the last frame examined (the bytes after its KISS command byte).
    std::span<const std::uint8_t> Payload() const { return payload_; }

  private:
    friend class FrameProcessor;
    std::vector<std::uint8_t> payload_;
    mutable std::string hex_;
    mutable bool hexMade_ = false;
};

// What examining one frame found.
struct FrameFindings {
    bool examined = false;  // false for an empty frame, which is skipped
    bool oversize = false;  // longer than kMaxFrameContent: listed in part, nothing else
    bool timeStamp = false;
    bool beacon = false;  // the beacon shape: the context holds its hex dump and stamp
};

// Whether a frame's payload starts with a receive time "yyyy-MM-dd HH:mm:ss".
bool IsTimeStampPayload(std::span<const std::uint8_t> payload);

// Examines unescaped frames (KISS command byte first) one after the other: frame length, hex
// dump, frame buffer, receive stamp and lists. Its context carries from file to file.
class FrameProcessor {
  public:
    explicit FrameProcessor(bool keepLists = true) : keepLists_(keepLists) {}

    // The frames examined next come from this log.
    void BeginLog(const std::string& path);
    // offset: where the frame's raw bytes begin in its log, for the frame list.
    FrameFindings Process(std::span<const std::uint8_t> content, std::uint64_t offset = 0);
    const FrameContext& context() const { return context_; }

  private:
    bool keepLists_;
    FrameContext context_;
};

}  // namespace hk
