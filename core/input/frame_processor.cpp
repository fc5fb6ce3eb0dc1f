/*
 * Examines one unescaped KISS frame at a time and keeps what later steps need in a FrameContext:
 * the payload, frame length, frame buffer, latest receive stamp and, when lists are kept, the
 * frame's position and whether it is a time stamp. Process skips empty frames and lists oversize
 * ones without examining them. It then tests the payload for a text stamp or, at the binary stamp
 * length, a binary one, and finally flags a beacon by its length and type byte. FrameHex builds
 * the hex dump from the saved payload only when asked. The context's copy operations rebind the
 * time-stamp list to the copy's own frame list.
 */
#include "frame_processor.h"

#include <algorithm>
#include <string_view>

#include "beacon_decoder.h"
#include "digit_pattern.h"
#include "kiss_framing.h"
#include "receive_stamp.h"

namespace hk {

namespace {

std::string_view AsText(std::span<const std::uint8_t> bytes) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void FillFrameBuffer(Slots<std::uint8_t>& frameBytes, std::span<const std::uint8_t> payload) {
    const std::span<std::uint8_t> slots = frameBytes.From(3);
    // A payload longer than the buffer from slot 3 onwards is cut to fit.
    const std::size_t count = std::min(payload.size(), slots.size());
    std::copy_n(payload.begin(), count, slots.begin());
    // The slot after the payload is cleared too, as the hex dump is read back one group past
    // its end.
    if (count < slots.size()) {
        slots[count] = 0;
    }
}

}  // namespace

bool IsTimeStampPayload(std::span<const std::uint8_t> payload) {
    return StartsWithDigitPattern(AsText(payload), kStampPattern);
}

const std::string& FrameContext::FrameHex() const {
    if (!hexMade_) {
        AssignHex(hex_, payload_);
        hexMade_ = true;
    }
    return hex_;
}

// TimeStampList points at a frame list, so a member-wise copy would still point at other's. It is
// rebuilt over this object's FrameList, which is declared, and so built, before it.
FrameContext::FrameContext(const FrameContext& other)
    : FrameBytes(other.FrameBytes),
      FrameLength(other.FrameLength),
      LastRxStamp(other.LastRxStamp),
      LastRxMilliseconds(other.LastRxMilliseconds),
      FrameList(other.FrameList),
      TimeStampList(other.TimeStampList, FrameList),
      payload_(other.payload_),
      hex_(other.hex_),
      hexMade_(other.hexMade_) {}

FrameContext& FrameContext::operator=(const FrameContext& other) {
    if (this != &other) {
        FrameBytes = other.FrameBytes;
        FrameLength = other.FrameLength;
        LastRxStamp = other.LastRxStamp;
        LastRxMilliseconds = other.LastRxMilliseconds;
        FrameList = other.FrameList;
        // The same rebinding applies on assignment: the copied stamp numbers now refer to this
        // object's FrameList.
        TimeStampList = LogTimeStampList(other.TimeStampList, FrameList);
        payload_ = other.payload_;
        hex_ = other.hex_;
        hexMade_ = other.hexMade_;
    }
    return *this;
}

void FrameProcessor::BeginLog(const std::string& path) {
    // Without lists the log is never recorded, matching Process, which then adds no positions.
    if (keepLists_) {
        context_.FrameList.BeginLog(path);
    }
}

FrameFindings FrameProcessor::Process(std::span<const std::uint8_t> content, std::uint64_t offset) {
    FrameFindings found;
    if (content.empty()) {
        return found;
    }
    found.examined = true;
    // An oversize frame is still listed so the list holds every frame, but the context keeps the
    // previous frame's payload, buffer and stamp.
    if (content.size() > kMaxFrameContent) {
        found.oversize = true;
        if (keepLists_) {
            context_.FrameList.Add(offset);
        }
        return found;
    }
    const auto payload = content.subspan(1);
    context_.FrameLength = static_cast<std::int16_t>(content.size());
    context_.payload_.assign(payload.begin(), payload.end());
    // The cached dump belongs to the previous payload, so FrameHex must rebuild it.
    context_.hexMade_ = false;

    FillFrameBuffer(context_.FrameBytes, payload);
    if (keepLists_) {
        context_.FrameList.Add(offset);
    }
    if (IsTimeStampPayload(payload)) {
        found.timeStamp = true;
        context_.LastRxStamp = AsText(payload);
        // A text stamp has no milliseconds beyond its text, so any left from an earlier binary
        // stamp are dropped.
        context_.LastRxMilliseconds.reset();
    } else if (content.size() == kBinaryStampLength) {
        if (const std::optional<std::int64_t> time = BinaryStampMilliseconds(content)) {
            found.timeStamp = true;
            context_.LastRxStamp = UtcStampText(
                std::chrono::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(*time)));
            // Only the part below a second is kept: a time ending in 567 ms keeps 567.
            context_.LastRxMilliseconds = static_cast<std::uint16_t>(*time % 1000);
        }
    }
    if (found.timeStamp && keepLists_) {
        // AddLastFrame takes the newest frame in the list, so it must come after the FrameList.Add
        // above.
        context_.TimeStampList.AddLastFrame();
    }
    // The length test comes first, so the type byte is only read in a frame of beacon length.
    found.beacon =
        context_.FrameLength == kBeaconFrameLength && payload[kBeaconTypeOffset] == kBeaconType;
    return found;
}

}  // namespace hk
