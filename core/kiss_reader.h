#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>

#include "program_state.h"

namespace hk {

struct ReadOptions {
    // Keep the time-stamp and frame lists (the window does; a streaming decoder does not).
    bool keepLists = true;
    // Put decoded beacons into the store (capped at its capacity).
    bool storeBeacons = true;
    // Read pipes and devices too, waiting for their bytes (the batch decoder does); otherwise
    // such a log is refused with kNotRegularFile, as the window must never wait on one.
    bool readSpecialFiles = false;
};

struct ReadObserver {
    // Called after each block read; returning false stops the reading.
    std::function<bool(std::uint64_t bytesRead, std::uint64_t fileSize)> onProgress;
    // Called for every beacon decoded, stored or not.
    std::function<void(const BeaconRecord&)> onBeacon;
    // Called with the payload text of every time-stamp frame.
    std::function<void(const std::string&)> onTimeStamp;
};

struct ReadCounts {
    std::uint64_t bytes = 0;
    std::uint64_t frames = 0;
    std::uint64_t timeStamps = 0;
    std::uint64_t beacons = 0;
    // Frames longer than kMaxFrameContent: listed in part, never examined further.
    std::uint64_t oversizeFrames = 0;
};

struct ReadResult {
    ReadCounts counts;
    // Empty when the whole file was read; otherwise why it could not be opened or read.
    std::string error;
    bool cancelled = false;

    bool ok() const { return error.empty() && !cancelled; }
};

// Whether a frame's payload starts with a receive time "yyyy-MM-dd HH:mm:ss".
bool IsTimeStampPayload(std::span<const std::uint8_t> payload);

// "00".."FF" for a byte.
std::string ByteToHex(std::uint8_t byte);

// Examines unescaped frames (KISS command byte first) one after the other: frame length, hex
// dump, frame buffer, time stamp, frame list and, for a frame of the beacon shape, the decoded
// beacon.
class FrameProcessor {
  public:
    FrameProcessor(ProgramState& state, ReadOptions options, ReadObserver observer)
        : state_(state), options_(options), observer_(std::move(observer)) {}

    void Process(std::span<const std::uint8_t> content);
    ReadCounts& counts() { return counts_; }

  private:
    void TakeBeacon();

    ProgramState& state_;
    ReadOptions options_;
    ReadObserver observer_;
    ReadCounts counts_;
    // Beacons that go to no slot are decoded here, reusing its room.
    BeaconRecord unstored_;
};

// Reads one receive log from start to end into the state.
ReadResult ReadKissLog(ProgramState& state, const std::string& path,
                       const ReadOptions& options = {}, const ReadObserver& observer = {});

}  // namespace hk
