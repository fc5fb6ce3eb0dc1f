// The reader on arbitrary bytes: streaming or as the window reads (lists kept, store nearly
// full), one file or several in a row, stretched past the 1 MiB block, cancelled part way.
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fuzz_input.h"
#include "kiss_reader.h"
#include "regular_file_text.h"

namespace {

using hk::fuzz::Fail;

constexpr std::size_t kBlockSize = 1 << 20;

std::string Stretched(std::string_view bytes) {
    std::string out;
    if (bytes.empty()) {
        return out;
    }
    while (out.size() <= kBlockSize) {
        out += bytes;
    }
    return out;
}

// Reads the bytes through a pipe, written on another thread as the reader takes them.
hk::ReadResult ReadThroughPipe(hk::ProgramState& state, const std::string& bytes,
                               hk::ReadOptions options, const hk::ReadObserver& observer) {
    int ends[2];
    if (pipe(ends) != 0) {
        Fail("no pipe");
    }
    std::thread writer([&] {
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t wrote = write(ends[1], bytes.data() + done, bytes.size() - done);
            if (wrote <= 0) {
                break;  // the reader stopped early
            }
            done += static_cast<std::size_t>(wrote);
        }
        close(ends[1]);
    });
    const hk::ReadResult result =
        hk::ReadKissLog(state, "/proc/self/fd/" + std::to_string(ends[0]), options, observer);
    close(ends[0]);
    writer.join();
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hk::fuzz::FuzzInput input(data, size);
    const std::uint8_t mode = input.Byte();
    const bool streaming = (mode & 1) != 0;
    const int fileCount = 1 + ((mode >> 1) & 3);
    const bool stretch = (mode & 8) != 0;
    const bool cancel = (mode & 16) != 0;
    const bool missingFileBetween = (mode & 32) != 0;
    const bool throughPipe = (mode & 64) != 0;
    const std::uint8_t progressCallsBeforeCancel = input.Byte();

    std::vector<std::string> parts;
    for (int i = 0; i + 1 < fileCount; ++i) {
        parts.emplace_back(hk::fuzz::AsText(input.Take(input.Word() % 4096)));
    }
    parts.emplace_back(hk::fuzz::AsText(input.Rest()));

    // One state for every run, emptied: a fresh one costs more than most runs.
    static const auto kept = std::make_unique<hk::ProgramState>();
    hk::ProgramState* state = kept.get();
    hk::ResetStore(*state);
    state->LastRxStamp.clear();
    state->FrameList = {};
    state->TimeStampList = {};
    const hk::ReadOptions options{.keepLists = !streaming, .storeBeacons = !streaming};
    if (!streaming) {
        state->BeaconCount = hk::kStoreCapacity - 2;
    }
    int progressCalls = 0;
    hk::ReadObserver observer;
    observer.onProgress = [&](std::uint64_t done, std::uint64_t total) {
        if (total > 0 && done > total) {
            Fail("progress beyond the file size");
        }
        return !cancel || ++progressCalls <= progressCallsBeforeCancel % 3;
    };
    std::uint64_t beaconsSeen = 0;
    observer.onBeacon = [&](const hk::BeaconRecord&) { ++beaconsSeen; };

    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (missingFileBetween && i == 1) {
            const hk::ReadResult missing =
                hk::ReadKissLog(*state, "/nonexistent/fuzz.kss", options, observer);
            if (missing.error.empty()) {
                Fail("a missing file read without error");
            }
        }
        const std::string bytes = stretch ? Stretched(parts[i]) : parts[i];
        const std::size_t framesBefore = state->FrameList.size();
        const std::size_t stampsBefore = state->TimeStampList.size();
        const std::uint64_t beaconsBefore = beaconsSeen;
        if (throughPipe && i == 0) {
            // The window refuses a device or pipe without waiting; the batch decoder reads them.
            if (hk::ReadKissLog(*state, "/dev/null", options, observer).error !=
                hk::kNotRegularFile) {
                Fail("a device not refused");
            }
        }
        hk::ReadOptions fileOptions = options;
        fileOptions.readSpecialFiles = throughPipe;
        const hk::fuzz::MemoryFile file(bytes);
        const hk::ReadResult result =
            throughPipe && i == 0 ? ReadThroughPipe(*state, bytes, fileOptions, observer)
                                  : hk::ReadKissLog(*state, file.path(), fileOptions, observer);
        if (!result.error.empty()) {
            Fail("a file in memory could not be read: " + result.error);
        }
        if (!result.cancelled && result.counts.bytes != bytes.size()) {
            Fail("bytes counted differ from the file size");
        }
        if (result.counts.beacons != beaconsSeen - beaconsBefore) {
            Fail("beacons counted differ from beacons handed over");
        }
        if (!streaming &&
            (state->FrameList.size() - framesBefore != result.counts.frames ||
             state->TimeStampList.size() - stampsBefore != result.counts.timeStamps)) {
            Fail("lists and counts disagree");
        }
        if (state->BeaconCount > hk::kStoreCapacity) {
            Fail("store overfilled");
        }
        if (result.cancelled) {
            break;
        }
    }
    return 0;
}
