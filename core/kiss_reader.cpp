#include "kiss_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "beacon_decoder.h"
#include "kiss_framing.h"
#include "log_file_open.h"

namespace hk {

namespace {

constexpr std::size_t kBlockSize = 1 << 20;
constexpr std::uint64_t kListReserveLimit = 256 << 20;
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Both hex digits of every byte, so the dump takes one copy per byte.
constexpr auto kHexPairs = [] {
    std::array<char, 512> pairs{};
    for (std::size_t byte = 0; byte < 256; ++byte) {
        pairs[2 * byte] = kHexDigits[byte >> 4];
        pairs[2 * byte + 1] = kHexDigits[byte & 0x0F];
    }
    return pairs;
}();

// The hex dump of a frame: ByteToHex of every byte, joined, into a text whose room is reused.
void AssignHex(std::string& text, std::span<const std::uint8_t> bytes) {
    text.resize(2 * bytes.size());
    char* out = text.data();
    for (const std::uint8_t byte : bytes) {
        std::memcpy(out, &kHexPairs[2 * std::size_t{byte}], 2);
        out += 2;
    }
}

std::string_view AsText(std::span<const std::uint8_t> bytes) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void FillFrameBuffer(FrameBuffer& frameBytes, std::span<const std::uint8_t> payload) {
    const std::span<double> slots = frameBytes.From(3);
    const std::size_t count = std::min(payload.size(), slots.size());
    std::copy_n(payload.begin(), count, slots.begin());
    // The slot after the payload is cleared too, as the hex dump is read back one group past
    // its end.
    if (count < slots.size()) {
        slots[count] = 0;
    }
}

std::string ErrorText(int error) { return std::strerror(error); }

}  // namespace

bool IsTimeStampPayload(std::span<const std::uint8_t> payload) {
    static constexpr char kPattern[] = "dddd-dd-dd dd:dd:dd";
    constexpr std::size_t kLength = sizeof kPattern - 1;
    if (payload.size() < kLength) {
        return false;
    }
    for (std::size_t i = 0; i < kLength; ++i) {
        const char c = static_cast<char>(payload[i]);
        if (kPattern[i] == 'd' ? (c < '0' || c > '9') : c != kPattern[i]) {
            return false;
        }
    }
    return true;
}

std::string ByteToHex(std::uint8_t byte) {
    return std::string(&kHexPairs[2 * std::size_t{byte}], 2);
}

void FrameProcessor::Process(std::span<const std::uint8_t> content) {
    if (content.empty()) {
        return;
    }
    ++counts_.frames;
    if (content.size() > kMaxFrameContent) {
        ++counts_.oversizeFrames;
        if (options_.keepLists) {
            state_.FrameList.push_back(AsText(content.first(kMaxFrameContent)));
        }
        return;
    }
    const auto payload = content.subspan(1);
    state_.FrameLength = static_cast<std::int16_t>(content.size());
    AssignHex(state_.FrameHex, payload);

    if (IsTimeStampPayload(payload)) {
        ++counts_.timeStamps;
        state_.LastRxStamp = AsText(payload);
        if (options_.keepLists) {
            state_.TimeStampList.push_back(state_.LastRxStamp);
        }
        if (observer_.onTimeStamp) {
            observer_.onTimeStamp(state_.LastRxStamp);
        }
    }
    FillFrameBuffer(state_.FrameBytes, payload);
    if (options_.keepLists) {
        state_.FrameList.push_back(AsText(content));
    }

    if (state_.FrameLength == kBeaconFrameLength &&
        state_.FrameBytes[SlotOf(kBeaconTypeOffset)] == kBeaconType) {
        TakeBeacon();
    }
}

void FrameProcessor::TakeBeacon() {
    ++counts_.beacons;
    BeaconRecord* slot = options_.storeBeacons ? NextFreeSlot(state_) : nullptr;
    BeaconRecord& record = slot ? *slot : unstored_;
    DecodeBeacon(state_, record);
    if (slot) {
        ++state_.BeaconCount;
    } else if (options_.storeBeacons) {
        ++state_.BeaconsNotStored;
    }
    if (observer_.onBeacon) {
        observer_.onBeacon(record);
    }
}

ReadResult ReadKissLog(ProgramState& state, const std::string& path, const ReadOptions& options,
                       const ReadObserver& observer) {
    ReadResult result;
    OpenedLog opened = OpenLogFile(path, options.readSpecialFiles);
    if (!opened.file) {
        result.error = opened.error;
        return result;
    }
    const auto& file = opened.file;
    std::uint64_t fileSize = 0;
    struct stat info {};
    if (fstat(fileno(file.get()), &info) == 0 && S_ISREG(info.st_mode)) {
        fileSize = static_cast<std::uint64_t>(info.st_size);
    }

    KissDeframer deframer;
    FrameProcessor processor(state, options, observer);
    std::uint64_t bytesRead = 0;
    // The window keeps every frame; a log larger than memory ends as an error, not a crash.
    try {
        if (options.keepLists) {
            // Frames hold at most the file's bytes: one allocation instead of repeated growth,
            // up to a size that any machine can give.
            state.FrameList.ReserveMore(std::min<std::uint64_t>(fileSize, kListReserveLimit));
        }
        std::vector<std::uint8_t> content;
        auto onFrame = [&](std::span<const std::uint8_t> raw, bool overflowed) {
            Unescape(raw, content);
            if (overflowed) {
                // Keep the frame recognisably too long even if escapes shortened the kept part.
                content.resize(std::max(content.size(), kMaxFrameContent + 1));
            }
            processor.Process(content);
        };

        // Not cleared first: a small log touches only the pages it fills.
        const auto block = std::make_unique_for_overwrite<std::uint8_t[]>(kBlockSize);
        for (;;) {
            const std::size_t got = std::fread(block.get(), 1, kBlockSize, file.get());
            bytesRead += got;
            deframer.Feed(std::span<const std::uint8_t>(block.get(), got), onFrame);
            if (got < kBlockSize) {
                if (std::ferror(file.get())) {
                    result.error = ErrorText(errno != 0 ? errno : EIO);
                }
                break;
            }
            if (observer.onProgress && !observer.onProgress(bytesRead, fileSize)) {
                result.cancelled = true;
                break;
            }
        }
        if (!result.cancelled) {
            deframer.Finish(onFrame);
            if (observer.onProgress) {
                observer.onProgress(bytesRead, fileSize);
            }
        }
    } catch (const std::bad_alloc&) {
        result.error = "not enough memory to keep this log's frames";
    }
    result.counts = processor.counts();
    result.counts.bytes = bytesRead;
    return result;
}

}  // namespace hk
