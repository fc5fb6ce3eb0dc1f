// The reader on arbitrary bytes: streaming or as the window reads (lists kept, store nearly
// full), one file or several in a row, stretched past the 1 MiB block, cancelled part way.
#include <unistd.h>

#include <csignal>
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
hk::ReadResult ReadThroughPipe(hk::Loading& loading, const std::string& bytes,
                               const hk::ReadObserver& observer) {
    // A reader that cancels closes its end while the writer may still be in write(): without
    // this the writer's SIGPIPE ends the whole fuzzer, silently and with no input saved.
    static const bool sigpipeIgnored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    if (!sigpipeIgnored) {
        Fail("SIGPIPE not ignored");
    }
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
        hk::ReadKissLog(loading, "/proc/self/fd/" + std::to_string(ends[0]), observer);
    close(ends[0]);
    writer.join();
    return result;
}

// A loading of the window's kind two beacons short of a full store, made once per kind and
// copied for each run: reading 998 beacons every time would slow the fuzzing down.
hk::Loading NearlyFull(bool readSpecialFiles) {
    static const auto make = [](bool special) {
        std::string log;
        for (int i = 0; i < hk::kStoreCapacity - 2; ++i) {
            std::string payload(246, '\0');
            payload[19] = 8;
            log += '\xC0';
            log += '\0';
            log += payload;
            log += '\xC0';
        }
        hk::Loading loading({.readSpecialFiles = special});
        const hk::fuzz::MemoryFile file(log);
        hk::ReadKissLog(loading, file.path());
        return loading;
    };
    static const hk::Loading kinds[] = {make(false), make(true)};
    return kinds[readSpecialFiles ? 1 : 0];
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

    hk::Loading loading =
        streaming
            ? hk::Loading(
                  {.keepLists = false, .storeBeacons = false, .readSpecialFiles = throughPipe})
            : NearlyFull(throughPipe);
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
                hk::ReadKissLog(loading, "/nonexistent/fuzz.kss", observer);
            if (!missing.failure || missing.failure->cause != hk::Cause::Missing) {
                Fail("a missing file read without failing as missing");
            }
        }
        const std::string bytes = stretch ? Stretched(parts[i]) : parts[i];
        const std::size_t framesBefore = loading.frame().FrameList.size();
        const std::size_t stampsBefore = loading.frame().TimeStampList.size();
        const std::uint64_t beaconsBefore = beaconsSeen;
        if (throughPipe && i == 0) {
            // The window refuses a device or pipe without waiting; the batch decoder reads them.
            hk::Loading window;
            const hk::ReadResult device = hk::ReadKissLog(window, "/dev/null", observer);
            if (!device.failure || device.failure->cause != hk::Cause::NotRegularFile) {
                Fail("a device not refused");
            }
        }
        const hk::fuzz::MemoryFile file(bytes);
        const hk::ReadResult result = throughPipe && i == 0
                                          ? ReadThroughPipe(loading, bytes, observer)
                                          : hk::ReadKissLog(loading, file.path(), observer);
        if (result.failure) {
            Fail("a file in memory could not be read: " + result.failure->text);
        }
        if (!result.cancelled && result.counts.bytes != bytes.size()) {
            Fail("bytes counted differ from the file size");
        }
        if (result.counts.beacons != beaconsSeen - beaconsBefore) {
            Fail("beacons counted differ from beacons handed over");
        }
        if (!streaming &&
            (loading.frame().FrameList.size() - framesBefore != result.counts.frames ||
             loading.frame().TimeStampList.size() - stampsBefore != result.counts.timeStamps)) {
            Fail("lists and counts disagree");
        }
        if (loading.BeaconCount() > hk::kStoreCapacity) {
            Fail("store overfilled");
        }
        if (result.cancelled) {
            break;
        }
    }
    return 0;
}
