#include "batch_decoder.h"

#include <memory>

#include "kiss_reader.h"
#include "limit_watch.h"
#include "log_following.h"
#include "log_summary.h"
#include "one_line_text.h"
#include "output_names.h"
#include "output_sinks.h"
#include "program_info.h"
#include "server_reception.h"
#include "sink_fan_out.h"
#include "statistics_sink.h"

namespace hk::cli {

namespace {

// Rewrites one terminal line, only when the percentage changes.
class ProgressLine {
  public:
    ProgressLine(std::ostream& err, std::string name) : err_(err), name_(std::move(name)) {}
    ~ProgressLine() { err_ << "\r\x1b[K" << std::flush; }

    void Show(std::uint64_t done, std::uint64_t total) {
        const int percent = total > 0 ? static_cast<int>(done * 100 / total) : -1;
        if (percent == shown_) {
            return;
        }
        shown_ = percent;
        err_ << "\rreading " << name_;
        if (percent >= 0) {
            err_ << "  " << percent << " %";
        }
        err_ << "\x1b[K" << std::flush;
    }

  private:
    std::ostream& err_;
    std::string name_;
    int shown_ = -2;
};

struct RequestedOutput {
    const std::optional<std::string>& path;
    std::unique_ptr<BeaconSink> sink;
};

}  // namespace

int RunBatch(const CliOptions& options, const BatchEnvironment& environment) {
    std::ostream& err = environment.err;
    RequestedOutput requested[] = {
        {options.jsonlPath, std::make_unique<JsonlSink>()},
        {options.csvPath, std::make_unique<CsvSink>(environment.decimalSeparator)},
        {options.tlmPath, std::make_unique<TlmSink>(options.view, environment.decimalSeparator)},
        {options.statsPath, std::make_unique<StatisticsSink>()},
    };
    std::optional<LimitWatch> limitWatch;
    if (options.limitsPath) {
        limitWatch = LoadLimitWatch(*options.limitsPath, err, std::string(kProgramName) + ": ",
                                    environment.showProgress);
        if (!limitWatch) {
            return kExitFailed;
        }
    }
    std::vector<std::unique_ptr<BeaconSink>> sinks;
    bool opened = true;
    for (RequestedOutput& output : requested) {
        if (!output.path) {
            continue;
        }
        if (std::string error = output.sink->Open(*output.path, environment.out); !error.empty()) {
            err << kProgramName << ": " << OneLineText(error) << '\n';
            opened = false;
        }
        sinks.push_back(std::move(output.sink));
    }
    // Nothing is read while an output cannot be made; the others are dropped unwritten.
    if (!opened) {
        return StopRequested(environment) ? kExitInterrupted : kExitFailed;
    }
    for (auto& sink : sinks) {
        sink->Start();
    }
    const bool liveInput = options.follow || options.kissServer;
    const std::vector<std::string> sources =
        options.kissServer ? std::vector{*options.kissServer} : options.logs;
    // Live beacons go out one by one as they arrive, never held back in a batch.
    SinkFanOut fanOut(sinks, environment.outputsInBackground && !liveInput);
    const bool printSummary = sinks.empty();

    // One loading carries the receive stamp from log to log; it stores no beacon and no list,
    // and decodes only what an output shows.
    Loading loading({.keepLists = false,
                     .storeBeacons = false,
                     .readSpecialFiles = true,
                     .decodeChannels = !printSummary || limitWatch,
                     .hexText = options.jsonlPath || options.tlmPath});
    int status = kExitOk;
    LogSummary total;
    std::uint64_t beaconIndex = 0;
    bool anyReadInFull = false;
    for (const std::string& path : sources) {
        // The last source of a live input is read until a stop, which is then its normal end.
        const bool live = liveInput && &path == &sources.back();
        LogSummary summary;
        ReadObserver observer;
        observer.onBeacon = [&](const BeaconRecord& record) {
            ++beaconIndex;
            summary.AddBeacon(record);
            if (limitWatch) {
                limitWatch->Check(record, beaconIndex);
            }
            fanOut.OnBeacon(record, beaconIndex, path);
            if (live) {
                environment.out.flush();  // a pipeline sees each beacon as it arrives
            }
        };
        observer.onTimeStamp = [&](const std::string& payload) { summary.AddTimeStamp(payload); };
        std::optional<ProgressLine> progress;
        if (environment.showProgress && !live) {
            progress.emplace(err, OneLineText(FileNameOf(path)));
        }
        observer.onProgress = [&](std::uint64_t done, std::uint64_t size) {
            if (progress) {
                progress->Show(done, size);
            }
            return !StopRequested(environment);
        };
        const ReadResult result =
            !live ? ReadKissLog(loading, path, observer)
            : options.kissServer
                ? ReceiveFromServer(loading, path, options.recordFolder.value_or(""), observer,
                                    environment)
                : FollowLog(loading, path, observer, environment);
        progress.reset();
        if (!live && (result.cancelled || StopRequested(environment))) {
            // The outputs are dropped unwritten: older files of their names stay as they were.
            err << kProgramName << ": interrupted, nothing written\n";
            return kExitInterrupted;
        }
        summary.counts = result.counts;
        summary.readInFull = result.error.empty();
        // A followed log cut short ends following with what was read: that is written.
        anyReadInFull = anyReadInFull || summary.readInFull || (live && result.cutShort);
        if (!summary.readInFull) {
            err << kProgramName << ": cannot read " << OneLineText(path) << ": " << result.error
                << '\n';
            status = kExitFailed;
        }
        if (printSummary) {
            environment.out << SummaryLine(OneLineText(path), summary) << '\n';
        }
        total.Add(summary);
    }
    if (printSummary) {
        environment.out << SummaryLine("total", total) << '\n' << std::flush;
        if (!environment.out) {
            err << kProgramName << ": could not write the summary to the standard output\n";
            return kExitFailed;
        }
    }
    if (!anyReadInFull && !sinks.empty()) {
        // Outputs made of nothing would only replace older files of their names.
        err << kProgramName << ": no log could be read, nothing written\n";
        return kExitFailed;
    }
    if (StopRequested(environment) && !liveInput) {
        err << kProgramName << ": interrupted, nothing written\n";
        return kExitInterrupted;
    }
    fanOut.Drain();
    for (auto& sink : sinks) {
        if (std::string error = sink->Finish(); !error.empty()) {
            err << kProgramName << ": " << OneLineText(error) << '\n';
            status = kExitFailed;
        }
    }
    if (status == kExitOk && limitWatch && limitWatch->RedCrossed()) {
        return kExitRedLimit;
    }
    return status;
}

int RunCommandLine(const std::vector<std::string>& arguments, const BatchEnvironment& environment) {
    const ParsedOptions parsed = ParseCliOptions(arguments);
    if (parsed.options.help) {
        environment.out << UsageText() << std::flush;
        return kExitOk;
    }
    if (parsed.options.version) {
        environment.out << kProgramName << ' ' << kProgramVersion << '\n' << std::flush;
        return kExitOk;
    }
    if (!parsed.error.empty()) {
        environment.err << kProgramName << ": " << OneLineText(parsed.error) << "\n\n"
                        << UsageText();
        return kExitUsage;
    }
    return RunBatch(parsed.options, environment);
}

}  // namespace hk::cli
