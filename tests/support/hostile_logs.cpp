/*
 * Builds the shared table of hostile receive logs. Each row names a file, a maker that creates it
 * at a path, and what reading it must report. The makers are closures that write fixed bytes, make
 * a symlink, a folder or a FIFO, or are absent for a missing file. The table is built on the first
 * call and returned by reference. A pipe row needs FeedPipeLater, whose writer thread blocks until
 * a reader opens the FIFO and must be joined through the returned function after the reading.
 */
#include "hostile_logs.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <thread>

#include "test_files.h"

namespace hk::testkit {

namespace {

using namespace std::string_literals;

// Large enough to cross several of the reader's 1 MiB blocks, small enough for every test run.
constexpr std::size_t kManyBlocks = 8 << 20;

// The s suffix keeps the zero bytes; as a plain C string, the literal would end at the first \x00.
const std::string kShortLog =
    "\xC0\x00"
    "2017-07-28 10:00:00 rx\xC0\x00some frame\xC0"s;

std::function<void(const std::string&)> Bytes(std::string bytes) {
    // The bytes are captured by value, so a row's maker writes the same content each time it runs.
    return [bytes = std::move(bytes)](const std::string& path) { WriteBytes(path, bytes); };
}

std::string RandomBytes(std::size_t count) {
    // A fixed seed gives the same bytes on every run, so a failure repeats; the cast keeps only
    // each draw's low byte.
    std::mt19937 random(9);
    std::string bytes(count, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random());
    }
    return bytes;
}

std::function<void(const std::string&)> LinkTo(std::string target) {
    return [target = std::move(target)](const std::string& path) {
        // create_symlink throws if something already exists at the path.
        std::filesystem::create_symlink(target, path);
    };
}

}  // namespace

const std::vector<HostileLog>& HostileLogs() {
    // 256 << 10 is 262144 and kManyBlocks is 8388608, the byte counts the summaries expect. The
    // 40000-byte frame is well over the 32767 limit.
    static const std::vector<HostileLog> rows = {
        {.what = "missing", .fileName = "missing.kss", .readError = "No such file or directory"},
        {.what = "a folder",
         .fileName = "folder.kss",
         .make = [](const std::string& path) { std::filesystem::create_directory(path); },
         .readError = "Is a directory"},
        // Reading it fails even for root.
        {.what = "unreadable",
         .fileName = "unreadable.kss",
         .make = LinkTo("/proc/self/mem"),
         .readError = "Input/output error"},
        {.what = "empty", .fileName = "empty.kss", .make = Bytes(""), .summaryHas = {"0 bytes"}},
        {.what = "random bytes",
         .fileName = "random.kss",
         .make = Bytes(RandomBytes(256 << 10)),
         .summaryHas = {"262144 bytes"}},
        {.what = "many blocks without a FEND",
         .fileName = "no-fend.kss",
         .make = Bytes(std::string(kManyBlocks, 'A')),
         .summaryHas = {"8388608 bytes, 0 frames"}},
        {.what = "many blocks of only FENDs",
         .fileName = "only-fends.kss",
         .make = Bytes(std::string(kManyBlocks, '\xC0')),
         .summaryHas = {"8388608 bytes, 0 frames"}},
        {.what = "a frame over 32767 bytes",
         .fileName = "long-frame.kss",
         .make = Bytes("\xC0\x00"s + std::string(40000, 'x') + "\xC0"),
         .summaryHas = {"1 frame, ", "1 frame too long to examine"}},
        {.what = "ending inside an escape",
         .fileName = "cut-escape.kss",
         .make = Bytes("\xC0\x00time\xDB"s),
         .summaryHas = {"1 frame, "}},
        {.what = "a pipe",
         .fileName = "pipe.kss",
         .make = [](const std::string& path) { mkfifo(path.c_str(), 0600); },
         .isPipe = true,
         .summaryHas = {"2 frames, 1 time stamp"}},
        {.what = "spaces and quotes in the name",
         .fileName = "pass 1 'a' \"b\".kss",
         .make = Bytes(kShortLog),
         .summaryHas = {"2 frames, 1 time stamp"}},
        {.what = "a newline and a tab in the name",
         .fileName = "pass\n1\t.kss",
         .make = Bytes(kShortLog),
         .summaryHas = {"pass\\n1\\t.kss: "}},
        {.what = "a name that is not UTF-8",
         .fileName = "pass\xE9\xFF.kss",
         .make = Bytes(kShortLog),
         .windowCanName = false,
         .summaryHas = {"pass\xE9\xFF.kss: "}},
        {.what = "a leading dash",
         .fileName = "-pass.kss",
         .make = Bytes(kShortLog),
         .summaryHas = {"2 frames, 1 time stamp"}},
    };
    return rows;
}

std::function<void()> FeedPipeLater(const std::string& path) {
    // Opening the FIFO for writing blocks until a reader opens it, so the write waits on this
    // thread. The shared_ptr lets the copyable std::function own the move-only thread.
    auto writer = std::make_shared<std::thread>(
        [path] { std::ofstream(path, std::ios::binary) << kShortLog; });
    // Calling this before a reader opened the pipe blocks, since join waits for the write to
    // finish.
    return [writer] { writer->join(); };
}

}  // namespace hk::testkit
