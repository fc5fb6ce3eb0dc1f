/*
 * Times reading a 64 MiB generated receive log with Google Benchmark, from a plain fread of its
 * blocks, through KISS deframing alone, to ReadKissLog with streaming or window options. Two more
 * logs of the same size, filled with one repeated byte, time the reader on frames that are all
 * FENDs or that never end. BenchLog writes each file into the temporary folder under a name
 * holding the process id and removes it in its destructor. main makes the logs before registering
 * the benchmarks, and the logs stay alive until RunSpecifiedBenchmarks has run them.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kiss_framing.h"
#include "kiss_reader.h"
#include "telemetry_generator.h"

namespace {

// 64 << 20 = 67,108,864 bytes.
constexpr std::uint64_t kLogBytes = std::uint64_t{64} << 20;
// The constructor that fills a file with one byte writes 64 of these blocks to reach kLogBytes.
constexpr std::size_t kBlockSize = std::size_t{1} << 20;

// A large generated receive log in the temporary folder, removed at the end.
class BenchLog {
  public:
    // The generated log is named "hkdecoder-bench-<pid>.kss"; seed 1 gives the same content in
    // every run.
    BenchLog() : path_(PathFor("")) {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        hk::testkit::WriteTelemetryLog(out, 1, kLogBytes);
    }
    // A hostile log of the same size holding one byte only (all FENDs, or no FEND at all).
    explicit BenchLog(std::uint8_t byte) : path_(PathFor("-" + std::to_string(byte))) {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        const std::string block(kBlockSize, static_cast<char>(byte));
        // Stops after kLogBytes, or earlier if the stream fails.
        for (std::uint64_t written = 0; written < kLogBytes && out; written += block.size()) {
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
    }
    // Errors are ignored, so a failed remove never throws from the destructor.
    ~BenchLog() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    // No copies, so a file is never removed twice.
    BenchLog(const BenchLog&) = delete;
    BenchLog& operator=(const BenchLog&) = delete;

    std::string path() const { return path_.string(); }

  private:
    static std::filesystem::path PathFor(const std::string& kind) {
        return std::filesystem::temp_directory_path() /
               ("hkdecoder-bench-" + std::to_string(getpid()) + kind + ".kss");
    }

    std::filesystem::path path_;
};

void ReadLog(benchmark::State& state, const std::string& path, hk::ReadOptions options) {
    // Summed over all iterations so that SetBytesProcessed and the rate counter give per-second
    // figures.
    std::uint64_t bytes = 0;
    std::uint64_t beacons = 0;
    // Every beacon is looked at, as the batch decoder does with each.
    hk::ReadObserver observer;
    // Passing the values' address to DoNotOptimize keeps the callback from being optimised away.
    observer.onBeacon = [](const hk::BeaconRecord& record) {
        benchmark::DoNotOptimize(record.Values.data());
    };
    for (auto _ : state) {
        // A fresh loading each time, made and dropped outside the timing: the window keeps one
        // for the whole run.
        state.PauseTiming();
        auto program = std::make_unique<hk::Loading>(options);
        state.ResumeTiming();
        // Timing covers the whole read of the file, decoding and the observer included.
        const hk::ReadResult result = hk::ReadKissLog(*program, path, observer);
        // A failed read ends the benchmark with the reader's own message instead of a timing.
        if (!result.ok()) {
            state.SkipWithError(result.FailureText().c_str());
            break;
        }
        bytes += result.counts.bytes;
        beacons += result.counts.beacons;
        state.PauseTiming();
        // Destroying a window loading with stored beacons can take a while, so it is kept out of
        // the timing too.
        program.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    // kIsRate divides the beacon total by the elapsed time.
    state.counters["beacons/s"] =
        benchmark::Counter(static_cast<double>(beacons), benchmark::Counter::kIsRate);
}

// The read limit: the same file in the reader's block size with nothing done to the bytes.
void ReadPlain(benchmark::State& state, const std::string& path) {
    // Same block size as the reader, so that the plain read is a fair lower limit.
    std::vector<char> block(kBlockSize);
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) {
            state.SkipWithError("cannot open the log");
            break;
        }
        std::size_t got = 0;
        while ((got = std::fread(block.data(), 1, block.size(), file)) > 0) {
            benchmark::DoNotOptimize(block.data());
            bytes += got;
        }
        std::fclose(file);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

// Framing alone: splitting into frames and removing the escapes, nothing examined.
void Deframe(benchmark::State& state, const std::string& path) {
    std::vector<std::uint8_t> block(kBlockSize);
    std::vector<std::uint8_t> content;
    std::uint64_t bytes = 0;
    std::uint64_t frames = 0;
    // The second argument is ignored; content is reused, so it is not reallocated for each frame.
    auto onFrame = [&](std::span<const std::uint8_t> raw, bool) {
        hk::Unescape(raw, content);
        benchmark::DoNotOptimize(content.data());
        ++frames;
    };
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) {
            state.SkipWithError("cannot open the log");
            break;
        }
        // A fresh deframer each pass, so no partial frame carries over from the previous pass.
        hk::KissDeframer deframer;
        std::size_t got = 0;
        while ((got = std::fread(block.data(), 1, block.size(), file)) > 0) {
            deframer.Feed(std::span<const std::uint8_t>(block.data(), got), onFrame);
            bytes += got;
        }
        // Hands over whatever frame is still open when the file ends.
        deframer.Finish(onFrame);
        std::fclose(file);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    // Keeps the frame count, and so the callback, from being optimised away.
    benchmark::DoNotOptimize(frames);
}

}  // namespace

int main(int argc, char** argv) {
    // Takes out the benchmark library's own flags; anything left over is reported and exits with
    // 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // Alive until the end of main, so the registered path stays valid while the benchmarks run.
    const BenchLog log;
    benchmark::RegisterBenchmark("ReadPlain", ReadPlain, log.path())->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Deframe", Deframe, log.path())->Unit(benchmark::kMillisecond);
    // Streaming keeps neither lists nor beacons; the window setting below keeps both.
    benchmark::RegisterBenchmark("ReadKissLog/streaming", ReadLog, log.path(),
                                 hk::ReadOptions{.keepLists = false, .storeBeacons = false})
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ReadKissLog/window", ReadLog, log.path(),
                                 hk::ReadOptions{.keepLists = true, .storeBeacons = true})
        ->Unit(benchmark::kMillisecond);
    // Runs of FENDs and logs without any cost about what real frames cost, never more.
    const BenchLog onlyFends(hk::kFend);
    const BenchLog noFend('A');
    benchmark::RegisterBenchmark("ReadKissLog/window/only FENDs", ReadLog, onlyFends.path(),
                                 hk::ReadOptions{.keepLists = true, .storeBeacons = true})
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ReadKissLog/window/no FEND", ReadLog, noFend.path(),
                                 hk::ReadOptions{.keepLists = true, .storeBeacons = true})
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
