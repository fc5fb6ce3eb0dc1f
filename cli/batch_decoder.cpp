#include "batch_decoder.h"

#include <memory>
#include <vector>

#include "jsonl_sink.h"
#include "kiss_reader.h"
#include "log_summary.h"

namespace hk::cli {

namespace {

std::string FileNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void ShowProgress(std::ostream& err, const std::string& name, std::uint64_t done,
                  std::uint64_t total) {
    err << "\rreading " << name;
    if (total > 0) {
        err << "  " << done * 100 / total << " %";
    }
    err << "\x1b[K" << std::flush;
}

}  // namespace

int RunBatch(const CliOptions& options, BatchStreams streams) {
    int status = 0;
    std::vector<std::unique_ptr<BeaconSink>> sinks;
    if (options.jsonlPath) {
        auto sink = std::make_unique<JsonlSink>(streams.out);
        if (std::string error = sink->Open(*options.jsonlPath); !error.empty()) {
            streams.err << "hkdecoder-cli: " << error << '\n';
            return 1;
        }
        sinks.push_back(std::move(sink));
    }
    const bool printSummary = sinks.empty();

    // The state carries the receive stamp from log to log; nothing is stored.
    auto state = std::make_unique<ProgramState>();
    const ReadOptions readOptions{.keepLists = false, .storeBeacons = false};
    LogSummary total;
    std::uint64_t beaconIndex = 0;
    for (const std::string& path : options.logs) {
        LogSummary summary;
        const std::string name = FileNameOf(path);
        ReadObserver observer;
        observer.onBeacon = [&](const BeaconRecord& record) {
            ++beaconIndex;
            summary.AddBeacon(record);
            for (auto& sink : sinks) {
                sink->OnBeacon(record, beaconIndex, path);
            }
        };
        observer.onTimeStamp = [&](const std::string& payload) { summary.AddTimeStamp(payload); };
        if (streams.showProgress) {
            observer.onProgress = [&](std::uint64_t done, std::uint64_t size) {
                ShowProgress(streams.err, name, done, size);
                return true;
            };
        }
        const ReadResult result = ReadKissLog(*state, path, readOptions, observer);
        if (streams.showProgress) {
            streams.err << "\r\x1b[K" << std::flush;
        }
        summary.counts = result.counts;
        if (!result.error.empty()) {
            streams.err << "hkdecoder-cli: cannot read " << path << ": " << result.error << '\n';
            status = 1;
        }
        if (printSummary) {
            streams.out << SummaryLine(path, summary) << '\n';
        }
        total.Add(summary);
    }
    if (printSummary && options.logs.size() > 1) {
        streams.out << SummaryLine("total", total) << '\n';
    }
    for (auto& sink : sinks) {
        if (std::string error = sink->Finish(); !error.empty()) {
            streams.err << "hkdecoder-cli: " << error << '\n';
            status = 1;
        }
    }
    return status;
}

}  // namespace hk::cli
