#include "batch_decoder.h"

#include <initializer_list>
#include <memory>
#include <set>

#include "archive_outlet.h"
#include "archive_summary.h"
#include "beacon_decoder.h"
#include "display_text.h"
#include "frame_processor.h"

#include "alert_command.h"
#include "cli_sharing.h"
#include "default_station.h"
#include "display_text.h"
#include "kiss_reader.h"
#include "limit_watch.h"
#include "log_following.h"
#include "log_summary.h"
#include "one_line_text.h"
#include "output_names.h"
#include "output_sinks.h"
#include "program_info.h"
#include "run_outlets.h"
#include "server_reception.h"
#include "sink_fan_out.h"
#include "standard_output.h"
#include "station_health.h"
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

// One run over the sources: outputs opened, each source read into them, outputs put in place.
class BatchRun {
  public:
    BatchRun(const CliOptions& options, const BatchEnvironment& environment)
        : options_(options),
          environment_(environment),
          err_(environment.err),
          liveInput_(options.follow || options.kissServer),
          readingEnvironment_(ReadingEnvironment(environment)),
          // One loading carries the receive stamp from log to log; it stores no beacon and no
          // list, and decodes only what an output shows.
          loading_({.keepLists = false,
                    .storeBeacons = false,
                    .readSpecialFiles = true,
                    .decodeChannels = HasOutputs(options) || options.limitsPath}) {}

    int Run() {
        if (!LoadLimits()) {
            return kExitFailed;
        }
        bool sharingFailed = false;
        sharing_ = CliSharing::Start(options_, err_, sharingFailed);
        if (sharingFailed) {
            return kExitFailed;
        }
        if (!OpenArchive()) {
            return kExitFailed;
        }
        if (!OpenOutputs()) {
            // Nothing is read while an output cannot be made; the others are dropped unwritten.
            return StopRequested(environment_) ? kExitInterrupted : kExitFailed;
        }
        // The outputs' threads hold the names of the sources until they are stopped: the
        // names outlive the fan-out.
        const std::vector<std::string> sources = Sources();
        // Live beacons go out one by one as they arrive, never held back in a batch.
        SinkFanOut fanOut(sinks_, environment_.outputsInBackground && !liveInput_);
        // Every source below feeds this one list.
        const std::unique_ptr<RunOutlets> outlets = BuildRunOutlets(
            archive_.get(), limitWatch_ ? &*limitWatch_ : nullptr,
            redAlerts_ ? &*redAlerts_ : nullptr, alertCommand_ ? &*alertCommand_ : nullptr,
            sinks_.empty() ? nullptr : &fanOut, sharing_.get());
        if (environment_.standardOutput && liveInput_) {
            environment_.standardOutput->BeginLive();
        }
        if (options_.archive.readFrom) {
            if (!ReadArchive(outlets->list)) {
                return archiveFailed_ ? kExitFailed : Interrupted();
            }
        }
        for (const std::string& path : sources) {
            // The last source of a live input is read until a stop, which is its normal end.
            const bool live = liveInput_ && &path == &sources.back();
            if (!ReadSource(path, live, outlets->list)) {
                const bool archived = FinishArchive();
                TellClosingReport(*outlets);
                return archived ? Interrupted() : kExitFailed;
            }
        }
        if (!FinishArchive()) {
            status_ = kExitFailed;
        }
        if (environment_.standardOutput && liveInput_) {
            environment_.standardOutput->EndLive();
        }
        if (sharing_) {
            const bool shared = sharing_->Finish([this] { return StopRequested(environment_); });
            sharingEnd_ = SharingHealth(sharing_->Status());
            if (!shared) {
                status_ = kExitFailed;
                sharingEnd_->state = OutletState::Failed;
            }
        }
        TellClosingReport(*outlets);
        // Outside a live run a stop ends the run as interrupted until its last output is
        // written, also once every log is read: a summary it cut short is no failed output.
        if (StopRequested(environment_) && !liveInput_) {
            return Interrupted();
        }
        if (sinks_.empty() && !PrintTotal()) {
            return StopRequested(environment_) && !liveInput_ ? Interrupted() : kExitFailed;
        }
        if (!sinks_.empty() && !anyReadInFull_) {
            // Outputs made of nothing would only replace older files of their names.
            err_ << kProgramName << ": no log could be read, nothing written\n";
            return kExitFailed;
        }
        // A stop that comes while the outputs still take the last beacons is in time.
        if ((StopRequested(environment_) && !liveInput_) ||
            !fanOut.Drain([this] { return StopRequested(environment_) && !liveInput_; })) {
            return Interrupted();
        }
        return FinishOutputs();
    }

  private:
    // A live reading looks whether to stop several times a second, with or without frames:
    // the moment to say on err what changed in the sharing, from this thread.
    BatchEnvironment ReadingEnvironment(const BatchEnvironment& environment) {
        BatchEnvironment reading = environment;
        reading.stopRequested = [this] {
            if (sharing_) {
                sharing_->TellNews();
            }
            TellArchiveNews();
            return StopRequested(environment_);
        };
        return reading;
    }

    static bool HasOutputs(const CliOptions& options) {
        return options.jsonlPath || options.csvPath || options.tlmPath || options.statsPath;
    }

    bool LoadLimits() {
        if (options_.limitsPath) {
            limitWatch_ =
                LoadLimitWatch(*options_.limitsPath, err_, std::string(kProgramName) + ": ",
                               environment_.showProgress);
            if (limitWatch_ && options_.alertCommand) {
                redAlerts_.emplace(limitWatch_->limits());
                alertCommand_.emplace(*options_.alertCommand, err_,
                                      std::string(kProgramName) + ": ");
            }
            return limitWatch_.has_value();
        }
        return true;
    }

    bool OpenArchive() {
        if (!options_.archive.addTo) {
            return true;
        }
        try {
            const std::string url = *options_.archive.addTo;
            auto store = archive::OpenArchive(url, archive::ArchiveAccess::Add);
            const std::string shownUrl = store->ShownUrl();
            // A live run keeps trying an archive that fails: it comes back, and the beacons
            // wait for it. Logs read once end the run at the first failure; they can be read
            // again.
            ArchiveOutletRules rules;
            if (!liveInput_) {
                rules.giveUpAfter = std::chrono::milliseconds(0);
            }
            archive_ = std::make_unique<ArchiveOutlet>(
                std::move(store),
                [url] { return archive::OpenArchive(url, archive::ArchiveAccess::Add); },
                options_.station.value_or(DefaultStationName()), shownUrl, rules);
            return true;
        } catch (const archive::ArchiveError& error) {
            err_ << kProgramName << ": " << OneLineText(error.what()) << '\n';
            return false;
        }
    }

    // Adds what is still held (a live run gives it a second after its stop); tells how many
    // beacons were new, what could not be added, and why.
    bool FinishArchive() {
        if (!archive_) {
            return true;
        }
        bool ok;
        if (liveInput_) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            ok = archive_->Finish([until] { return std::chrono::steady_clock::now() >= until; });
        } else {
            ok = archive_->Finish([this] { return StopRequested(environment_); });
        }
        const OutletHealth health = archive_->Health();
        const std::uint64_t notAdded = health.waiting + health.failed;
        if (!health.lastError.empty() && health.state != OutletState::Working) {
            TellArchiveFailure(health.lastError);
        }
        if (notAdded > 0) {
            err_ << kProgramName << ": archive " << OneLineText(archive_->ShownUrl()) << ": "
                 << Counted(notAdded, "beacon was", "beacons were")
                 << " not added; the logs still hold them\n";
            ok = false;
        }
        (sinks_.empty() ? environment_.out : err_) << archive_->SummaryLine() << '\n';
        archiveEnd_ = health;
        if (!ok) {
            archiveEnd_->state = OutletState::Failed;
        }
        archive_.reset();
        return ok;
    }

    // Every outlet's figures at the end, on err, for a run with an outlet that can wait or
    // fail (archive, sharing, alert commands): what each did and what it could not.
    void TellClosingReport(const RunOutlets& outlets) {
        if (!archiveEnd_ && !sharingEnd_ && !outlets.alerts) {
            return;
        }
        std::vector<OutletHealth> report;
        if (archiveEnd_) {
            report.push_back(*archiveEnd_);
        }
        for (const BeaconOutlet* outlet : std::initializer_list<const BeaconOutlet*>{
                 outlets.limits ? &*outlets.limits : nullptr,
                 outlets.alerts ? &*outlets.alerts : nullptr,
                 outlets.files ? &*outlets.files : nullptr}) {
            if (outlet != nullptr) {
                report.push_back(outlet->Health());
            }
        }
        if (sharingEnd_) {
            report.push_back(*sharingEnd_);
        }
        err_ << kProgramName << ": at the end:\n";
        for (const OutletHealth& health : report) {
            err_ << "  " << OneLineText(HealthLine(health)) << '\n';
        }
    }

    void TellArchiveFailure(const std::string& error) {
        if (error != archiveErrorTold_) {
            err_ << kProgramName << ": " << OneLineText(error)
                 << " (what was added before stays)\n";
            archiveErrorTold_ = error;
        }
    }

    // Says once when the archive begins to fail (the beacons then wait for it) and when it
    // takes them again.
    void TellArchiveNews() {
        if (!archive_) {
            return;
        }
        const OutletHealth health = archive_->Health();
        const bool failing = health.state == OutletState::Failing;
        if (failing) {
            if (health.lastError != archiveErrorTold_) {
                err_ << kProgramName << ": " << OneLineText(health.lastError)
                     << "; the beacons wait and the archive is tried again\n";
                archiveErrorTold_ = health.lastError;
            }
        } else if (!archiveErrorTold_.empty() && health.state != OutletState::Failed) {
            err_ << kProgramName << ": archive " << OneLineText(archive_->ShownUrl())
                 << " takes beacons again\n";
            archiveErrorTold_.clear();
        }
    }

    // Reads the archive's beacons into the outputs as a log's would be read; false when it
    // failed (told) or a stop broke it off. Rows that are not beacons are told and left out,
    // and the run then ends with a failure, as a log with a damaged part does.
    bool ReadArchive(const OutletList& outlets) {
        const ReadOptions& read = loading_.options();
        BeaconRecord record;
        try {
            const auto store =
                archive::OpenArchive(*options_.archive.readFrom, archive::ArchiveAccess::Read);
            const std::string shownUrl = OneLineText(store->ShownUrl());
            const std::vector<archive::DamagedRow> damaged = store->ReadBeacons(
                ArchiveFilterOf(options_.archive), [&](const archive::StoredBeacon& beacon) {
                    const PayloadBytes payload(beacon.payload);
                    DecodeBeaconHeader(payload, beacon.rxText, record);
                    if (read.decodeChannels) {
                        DecodeBeaconChannels(payload, record);
                    }
                    ++beaconIndex_;
                    archiveSummary_.AddBeacon(record, beacon);
                    // The outputs' threads hold the source's name: it lives as long as the run.
                    outlets.OnBeacon({.record = record,
                                      .index = beaconIndex_,
                                      .source = *archiveSources_.insert(beacon.source).first,
                                      .live = false,
                                      .fromArchive = true});
                    return !StopRequested(environment_);
                });
            TellDamagedRows(shownUrl, damaged);
            if (sinks_.empty()) {
                environment_.out << SummaryLine(shownUrl, archiveSummary_) << '\n';
            }
        } catch (const archive::ArchiveError& error) {
            err_ << kProgramName << ": " << OneLineText(error.what()) << '\n';
            archiveFailed_ = true;
            return false;
        }
        anyReadInFull_ = true;
        return !StopRequested(environment_);
    }

    void TellDamagedRows(const std::string& shownUrl,
                         const std::vector<archive::DamagedRow>& damaged) {
        // Enough to find them; an archive damaged throughout would bury everything else.
        constexpr std::size_t kTold = 20;
        for (std::size_t i = 0; i < damaged.size() && i < kTold; ++i) {
            err_ << kProgramName << ": archive " << shownUrl << ": beacon row " << damaged[i].id
                 << " left out: " << damaged[i].why << '\n';
        }
        if (damaged.size() > kTold) {
            err_ << kProgramName << ": archive " << shownUrl << ": "
                 << Counted(damaged.size() - kTold, "more beacon row", "more beacon rows")
                 << " left out\n";
        }
        if (!damaged.empty()) {
            archiveSummary_.beacons.readInFull = false;
            status_ = kExitFailed;
        }
    }

    bool OpenOutputs() {
        struct RequestedOutput {
            const std::optional<std::string>& path;
            std::unique_ptr<BeaconSink> sink;
        };
        RequestedOutput requested[] = {
            {options_.jsonlPath, std::make_unique<JsonlSink>()},
            {options_.csvPath, std::make_unique<CsvSink>(environment_.decimalSeparator)},
            {options_.tlmPath,
             std::make_unique<TlmSink>(options_.view, environment_.decimalSeparator)},
            {options_.statsPath, std::make_unique<StatisticsSink>()},
        };
        bool opened = true;
        for (RequestedOutput& output : requested) {
            if (!output.path) {
                continue;
            }
            if (std::string error = output.sink->Open(*output.path, environment_.out);
                !error.empty()) {
                err_ << kProgramName << ": " << OneLineText(error) << '\n';
                opened = false;
            }
            sinks_.push_back(std::move(output.sink));
        }
        if (opened) {
            for (auto& sink : sinks_) {
                sink->Start();
            }
        }
        return opened;
    }

    std::vector<std::string> Sources() const {
        return options_.kissServer ? std::vector{*options_.kissServer} : options_.logs;
    }

    // Reads one log (or the server) into the outputs; false when a stop broke off the reading.
    bool ReadSource(const std::string& path, bool live, const OutletList& outlets) {
        LogSummary summary;
        ReadObserver observer;
        observer.onBeacon = [&](const BeaconRecord& record) {
            ++beaconIndex_;
            summary.AddBeacon(record);
            outlets.OnBeacon(
                {.record = record, .index = beaconIndex_, .source = path, .live = live});
            if (sharing_) {
                sharing_->TellNews();
            }
            if (live) {
                environment_.out.flush();  // a pipeline sees each beacon as it arrives
            }
        };
        observer.onTimeStamp = [&](const std::string& payload) { summary.AddTimeStamp(payload); };
        std::optional<ProgressLine> progress;
        if (environment_.showProgress && !live) {
            progress.emplace(err_, OneLineText(FileNameOf(path)));
        }
        observer.onProgress = [&](std::uint64_t done, std::uint64_t size) {
            if (progress) {
                progress->Show(done, size);
            }
            outlets.OnBatchEnd();
            if (archive_ && archive_->Health().state == OutletState::Failed) {
                return false;
            }
            return !StopRequested(environment_);
        };
        const ReadResult result = Read(path, live, observer);
        progress.reset();
        if (!live && (result.cancelled || StopRequested(environment_))) {
            return false;
        }
        summary.counts = result.counts;
        summary.readInFull = !result.failure;
        // A followed log cut short ends following with what was read: that is written.
        anyReadInFull_ = anyReadInFull_ || summary.readInFull || (live && result.CutShort());
        if (!summary.readInFull) {
            err_ << kProgramName << ": cannot read " << OneLineText(path) << ": "
                 << result.failure->text << '\n';
            status_ = kExitFailed;
        }
        if (sinks_.empty()) {
            environment_.out << SummaryLine(OneLineText(path), summary) << '\n';
        }
        total_.Add(summary);
        return true;
    }

    ReadResult Read(const std::string& path, bool live, const ReadObserver& observer) {
        if (!live) {
            return ReadKissLog(loading_, path, observer);
        }
        if (options_.kissServer) {
            bool recordingIncomplete = false;
            ReadResult result =
                ReceiveFromServer(loading_, path, options_.recordFolder.value_or(""), observer,
                                  readingEnvironment_, recordingIncomplete);
            if (recordingIncomplete) {
                status_ = kExitFailed;  // the recording is an output too
            }
            return result;
        }
        return FollowLog(loading_, path, observer, readingEnvironment_);
    }

    bool PrintTotal() {
        environment_.out << (options_.archive.readFrom ? SummaryLine("total", archiveSummary_)
                                                       : SummaryLine("total", total_))
                         << '\n'
                         << std::flush;
        if (!environment_.out) {
            err_ << kProgramName << ": could not write the summary to the standard output\n";
            return false;
        }
        return true;
    }

    int FinishOutputs() {
        for (auto& sink : sinks_) {
            if (std::string error = sink->Finish(); !error.empty()) {
                err_ << kProgramName << ": " << OneLineText(error) << '\n';
                status_ = kExitFailed;
            }
        }
        if (const auto* output = environment_.standardOutput;
            output && output->LinesDropped() > 0) {
            err_ << kProgramName << ": "
                 << Counted(output->LinesDropped(), "line was", "lines were")
                 << " dropped from the standard output while its reader lagged more than "
                 << (StandardOutputBuffer::kMaxPending >> 20) << " MiB behind\n";
            status_ = kExitFailed;
        }
        if (status_ == kExitOk && limitWatch_ && limitWatch_->RedCrossed()) {
            return kExitRedLimit;
        }
        return status_;
    }

    int Interrupted() {
        // The outputs are dropped unwritten: older files of their names stay as they were.
        err_ << kProgramName << ": interrupted, nothing written\n";
        if (sharing_) {
            // What was offered stays in the spool for the next run.
            sharing_->Finish([] { return true; });
        }
        return kExitInterrupted;
    }

    const CliOptions& options_;
    const BatchEnvironment& environment_;
    std::ostream& err_;
    const bool liveInput_;
    const BatchEnvironment readingEnvironment_;
    std::unique_ptr<CliSharing> sharing_;
    std::optional<LimitWatch> limitWatch_;
    std::optional<RedAlertTracker> redAlerts_;
    // The archive's and the sharing's state once they were finished, for the closing report.
    std::optional<OutletHealth> archiveEnd_;
    std::optional<OutletHealth> sharingEnd_;
    std::optional<AlertCommand> alertCommand_;
    std::unique_ptr<ArchiveOutlet> archive_;
    std::string archiveErrorTold_;
    bool archiveFailed_ = false;
    std::set<std::string> archiveSources_;
    ArchiveSummary archiveSummary_;
    std::vector<std::unique_ptr<BeaconSink>> sinks_;
    Loading loading_;
    LogSummary total_;
    std::uint64_t beaconIndex_ = 0;
    bool anyReadInFull_ = false;
    int status_ = kExitOk;
};

}  // namespace

int RunBatch(const CliOptions& options, const BatchEnvironment& environment) {
    return BatchRun(options, environment).Run();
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
