#include "kiss_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "beacon_decoder.h"
#include "kiss_framing.h"

namespace hk {

namespace {

constexpr std::size_t kBlockSize = 1 << 20;
constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendHex(std::string& text, std::span<const std::uint8_t> bytes) {
    const std::size_t start = text.size();
    text.resize(start + 2 * bytes.size());
    char* out = text.data() + start;
    for (const std::uint8_t byte : bytes) {
        *out++ = kHexDigits[byte >> 4];
        *out++ = kHexDigits[byte & 0x0F];
    }
}

std::string AsText(std::span<const std::uint8_t> bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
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

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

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
    return {kHexDigits[byte >> 4], kHexDigits[byte & 0x0F]};
}

void ProcessFrame(ProgramState& state, std::span<const std::uint8_t> content,
                  const ReadOptions& options, const ReadObserver& observer, ReadCounts& counts) {
    if (content.empty()) {
        return;
    }
    ++counts.frames;
    if (content.size() > kMaxFrameContent) {
        ++counts.oversizeFrames;
        if (options.keepLists) {
            state.FrameList.push_back(AsText(content.first(kMaxFrameContent)));
        }
        return;
    }
    const auto payload = content.subspan(1);
    state.FrameLength = static_cast<std::int16_t>(content.size());
    state.FrameHex.clear();
    AppendHex(state.FrameHex, payload);

    if (IsTimeStampPayload(payload)) {
        ++counts.timeStamps;
        state.LastRxStamp = AsText(payload);
        if (options.keepLists) {
            state.TimeStampList.push_back(state.LastRxStamp);
        }
        if (observer.onTimeStamp) {
            observer.onTimeStamp(state.LastRxStamp);
        }
    }
    FillFrameBuffer(state.FrameBytes, payload);
    if (options.keepLists) {
        state.FrameList.push_back(AsText(content));
    }

    if (state.FrameLength == kBeaconFrameLength &&
        state.FrameBytes[SlotOf(kBeaconTypeOffset)] == kBeaconType) {
        ++counts.beacons;
        BeaconRecord record = DecodeBeacon(state);
        if (observer.onBeacon) {
            observer.onBeacon(record);
        }
        if (options.storeBeacons) {
            AppendBeacon(state, std::move(record));
        }
    }
}

ReadResult ReadKissLog(ProgramState& state, const std::string& path, const ReadOptions& options,
                       const ReadObserver& observer) {
    ReadResult result;
    errno = 0;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        result.error = ErrorText(errno);
        return result;
    }
    std::uint64_t fileSize = 0;
    struct stat info {};
    if (fstat(fileno(file.get()), &info) == 0 && S_ISREG(info.st_mode)) {
        fileSize = static_cast<std::uint64_t>(info.st_size);
    }

    KissDeframer deframer;
    std::vector<std::uint8_t> content;
    auto onFrame = [&](std::span<const std::uint8_t> raw, bool overflowed) {
        Unescape(raw, content);
        if (overflowed) {
            // Keep the frame recognisably too long even if escapes shortened the kept part.
            content.resize(std::max(content.size(), kMaxFrameContent + 1));
        }
        ProcessFrame(state, content, options, observer, result.counts);
    };

    std::vector<std::uint8_t> block(kBlockSize);
    for (;;) {
        const std::size_t got = std::fread(block.data(), 1, block.size(), file.get());
        result.counts.bytes += got;
        deframer.Feed(std::span<const std::uint8_t>(block.data(), got), onFrame);
        if (got < block.size()) {
            if (std::ferror(file.get())) {
                result.error = ErrorText(errno != 0 ? errno : EIO);
            }
            break;
        }
        if (observer.onProgress && !observer.onProgress(result.counts.bytes, fileSize)) {
            result.cancelled = true;
            return result;
        }
    }
    deframer.Finish(onFrame);
    if (observer.onProgress) {
        observer.onProgress(result.counts.bytes, fileSize);
    }
    return result;
}

}  // namespace hk
