/*
 * Reads a KISS receive log in blocks, splits it into frames and hands each unescaped frame to the
 * loading's FrameProcessor. It counts what the processor finds and passes time stamps, beacons and
 * progress to the observer. The file comes from OpenLogFile, and each block goes to a KissDeframer
 * that calls the local onFrame callback per frame. After the last block Finish is called with the
 * same callback, unless the reading was cancelled. Open, read and memory failures all end up in
 * the log's ReadResult.
 */
#include "kiss_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "kiss_framing.h"
#include "log_file_open.h"

namespace hk {

namespace {

// 1 MiB per fread; progress is reported once per full block.
constexpr std::size_t kBlockSize = 1 << 20;

std::string ErrorText(int error) { return std::strerror(error); }

void Count(ReadCounts& counts, const FrameFindings& found) {
    counts.frames += found.examined;
    counts.oversizeFrames += found.oversize;
    counts.timeStamps += found.timeStamp;
    counts.beacons += found.beacon;
}

}  // namespace

ReadResult ReadKissLog(Loading& loading, const std::string& path, const ReadObserver& observer) {
    // Registers the path as a new log of the loading and reads into that log's outcome; the caller
    // gets a copy of its result.
    return ReadKissLog(loading, loading.AddLog(path), observer);
}

ReadResult ReadKissLog(Loading& loading, LogOutcome& log, const ReadObserver& observer) {
    const std::string& path = log.path;
    ReadResult& result = log.result;
    OpenedLog opened = OpenLogFile(path, loading.options().readSpecialFiles);
    if (!opened.file) {
        result.error = opened.error;
        return result;
    }
    const auto& file = opened.file;
    std::uint64_t fileSize = 0;
    struct stat info {};
    // fileSize stays 0 for pipes and devices, whose st_size means nothing here; progress observers
    // then get a size of 0.
    if (fstat(fileno(file.get()), &info) == 0 && S_ISREG(info.st_mode)) {
        fileSize = static_cast<std::uint64_t>(info.st_size);
    }

    KissDeframer deframer;
    FrameProcessor& reader = loading.reader();
    std::uint64_t bytesRead = 0;
    // The window's lists grow by a byte or two a frame; should memory still run out, the
    // reading ends as an error, not a crash.
    try {
        reader.BeginLog(path);
        std::vector<std::uint8_t> scratch;
        auto onFrame = [&](std::span<const std::uint8_t> raw, bool overflowed) {
            // content may point into scratch, so it must be used up before the next frame's call
            // reuses scratch.
            std::span<const std::uint8_t> content = ContentOf(raw, scratch);
            if (overflowed) {
                // Keep the frame recognisably too long even if escapes shortened the kept part.
                Unescape(raw, scratch);
                scratch.resize(std::max(scratch.size(), kMaxFrameContent + 1));
                content = scratch;
            }
            const FrameFindings found = reader.Process(content, deframer.FrameStart());
            Count(result.counts, found);
            if (found.timeStamp && observer.onTimeStamp) {
                observer.onTimeStamp(reader.context().LastRxStamp);
            }
            // A beacon that neither an observer wants nor the store will keep is only noted.
            // Otherwise it is stored without its first byte, the KISS command byte, and the record
            // goes to the observer.
            if (found.beacon && !observer.onBeacon && !loading.StoresNextBeacon()) {
                loading.NoteBeaconNotStored();
            } else if (found.beacon) {
                const BeaconRecord& record = loading.AddBeacon(content.subspan(1));
                if (observer.onBeacon) {
                    observer.onBeacon(record);
                }
            }
        };

        // Not cleared first: a small log touches only the pages it fills.
        const auto block = std::make_unique_for_overwrite<std::uint8_t[]>(kBlockSize);
        for (;;) {
            const std::size_t got = std::fread(block.get(), 1, kBlockSize, file.get());
            bytesRead += got;
            deframer.Feed(std::span<const std::uint8_t>(block.get(), got), onFrame);
            // A short read means end of file or an error, and ferror tells them apart; errno may
            // be 0 after a failed fread, so EIO is used then.
            if (got < kBlockSize) {
                if (std::ferror(file.get())) {
                    result.error = ErrorText(errno != 0 ? errno : EIO);
                }
                break;
            }
            // Progress is reported only after full blocks. Returning false cancels, which also
            // skips Finish and the final report.
            if (observer.onProgress && !observer.onProgress(bytesRead, fileSize)) {
                result.cancelled = true;
                break;
            }
        }
        if (!result.cancelled) {
            deframer.Finish(onFrame);
            if (observer.onProgress) {
                // The final report's return value is ignored, since the reading has already ended.
                observer.onProgress(bytesRead, fileSize);
            }
        }
    } catch (const std::bad_alloc&) {
        result.error = "not enough memory to list this log's frames";
    }
    // bytes records what was read even after an error, a cancellation or a memory failure.
    result.counts.bytes = bytesRead;
    return result;
}

}  // namespace hk
