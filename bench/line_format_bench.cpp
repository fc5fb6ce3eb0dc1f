/*
 * Times, on one thread, turning a decoded beacon into a CSV line and into a JSON line, cycling
 * over the beacons of an 8 MiB generated log. Beacons decodes that log once into a function-local
 * static, so every benchmark shares it and the decoding happens before any timed loop. Each
 * iteration clears a TextBuffer, appends one line and moves to the next beacon, wrapping at the
 * end.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "csv_file.h"
#include "grid_texts.h"
#include "jsonl_writer.h"
#include "kiss_reader.h"
#include "loading.h"
#include "telemetry_generator.h"

namespace {

// The beacons of a generated log of several MiB, decoded once: one thread's speed at making
// the CSV and JSON lines, the work the batch decoder spreads over the cores.
const std::vector<hk::BeaconRecord>& Beacons() {
    // A static initialised on first use, so the log is written and decoded only once per process.
    static const std::vector<hk::BeaconRecord> beacons = [] {
        const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                           ("hkdecoder-lines-" + std::to_string(getpid()) + ".kss");
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            hk::testkit::WriteTelemetryLog(out, 3, std::uint64_t{8} << 20);
        }
        std::vector<hk::BeaconRecord> read;
        // The loading keeps nothing; the observer copies each beacon into read.
        hk::Loading loading({.keepLists = false, .storeBeacons = false});
        hk::ReadObserver observer;
        observer.onBeacon = [&](const hk::BeaconRecord& record) { read.push_back(record); };
        hk::ReadKissLog(loading, path.string(), observer);
        std::filesystem::remove(path);
        return read;
    }();
    return beacons;
}

void CsvLines(benchmark::State& state) {
    const auto& beacons = Beacons();
    hk::OutputTarget target;
    std::ofstream null("/dev/null");
    target.OpenStream(null, "null");
    // The CSV lines go to /dev/null; only appending to the buffer is timed.
    const hk::CsvFileWriter writer(target, hk::TableGridTexts(nullptr, ".").captions, ".");
    // Made once, outside the timed loop, and handed to each AppendLine.
    const auto texts = writer.MakeFieldValueTexts();
    hk::TextBuffer out;
    std::size_t next = 0;
    for (auto _ : state) {
        out.Clear();
        writer.AppendLine(out, beacons[next], &*texts);
        benchmark::DoNotOptimize(out.View().data());
        // Wraps to 0 after the last beacon, so the loop can run any number of iterations.
        next = next + 1 == beacons.size() ? 0 : next + 1;
    }
    // One line per iteration, so the items rate is lines per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CsvLines);

void JsonLines(benchmark::State& state) {
    const auto& beacons = Beacons();
    const std::string file = "/data/pass.kss";
    hk::JsonLineWriter writer;
    const hk::FieldValueTexts numbers = hk::JsonLineWriter::MakeFieldValueTexts();
    hk::TextBuffer out;
    std::size_t next = 0;
    for (auto _ : state) {
        out.Clear();
        // next + 1 is passed as the 1-based number of the beacon, together with a fixed file name.
        writer.Append(out, beacons[next], next + 1, file, &numbers);
        benchmark::DoNotOptimize(out.View().data());
        next = next + 1 == beacons.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(JsonLines);

}  // namespace

BENCHMARK_MAIN();
