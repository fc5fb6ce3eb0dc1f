/*
 * Turns the program's arguments into CliOptions in stages. First, CommandLine binds each option to
 * a field or to a local text and records which options need or exclude others. Parse then applies
 * those rules. After that, the checks the rules cannot express run in a fixed order, and the first
 * failure becomes the usage error. The locals view, locator, sids and norad hold raw texts that
 * SharingValueProblem and ValueProblem check and turn into stored values. OutputConflict comes
 * last and refuses outputs that would meet each other, a log, the limits file or a day's
 * recording.
 */
#include "cli_options.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "command_line.h"
#include "output_names.h"
#include "receive_log_recorder.h"
#include "server_address.h"
#include "station_name.h"

namespace hk::cli {

namespace {

// Pairs an option's spelling with a reference to its path field so a message can name the option;
// the reference points into the CliOptions given, so an array of these must not outlive it.
struct NamedOutput {
    const char* option;
    const std::optional<std::string>& path;
};

// Takes only a whole unsigned decimal text: a sign, spaces, trailing characters, an empty text,
// overflow past 64 bits and 0 all give nullopt, e.g. "12" gives 12 while "12a", "0" and "-3" give
// none.
std::optional<std::uint64_t> BeaconNumber(const std::string& text) {
    std::uint64_t number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (error != std::errc{} || stop != end || number == 0) {
        return std::nullopt;
    }
    return number;
}

bool IsDevice(const std::string& path) {
    // With the error_code overload, a missing or unreadable path yields a status that is neither a
    // character nor a block file, so it simply counts as no device.
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    return std::filesystem::is_character_file(status) || std::filesystem::is_block_file(status);
}

// An output inside the record folder under a day's log name would take the place of that
// day's recording when the run ends.
bool ReplacesRecording(const std::string& path, const std::string& recordFolder) {
    // Naming the record folder itself counts as replacing it, e.g. an output path that is that
    // folder.
    if (SameFile(path, recordFolder)) {
        return true;
    }
    const std::filesystem::path output(path);
    // A bare file name has no parent path, so it lies in the current folder, and "." is what gets
    // compared with the record folder.
    const std::filesystem::path folder = output.has_parent_path() ? output.parent_path() : ".";
    // Only names IsDayLogName accepts are at risk; other files in the record folder may be
    // written.
    return IsDayLogName(FileNameOf(path)) && SameFile(folder.string(), recordFolder);
}

// Returns the first conflict found or "". Each output is compared with the outputs after it, then
// with every log, the limits file and the record folder. The array's order fixes which option a
// message names first.
std::string OutputConflict(const CliOptions& options) {
    const NamedOutput outputs[] = {{"--jsonl", options.jsonlPath},
                                   {"--csv", options.csvPath},
                                   {"--tlm", options.tlmPath},
                                   {"--stats", options.statsPath}};
    // Each unordered pair is compared once because j starts after i: with all four outputs set
    // that is six comparisons (3+2+1).
    for (std::size_t i = 0; i < std::size(outputs); ++i) {
        if (!outputs[i].path) {
            continue;
        }
        const std::string& path = *outputs[i].path;
        for (std::size_t j = i + 1; j < std::size(outputs); ++j) {
            if (!outputs[j].path) {
                continue;
            }
            // Two "-" outputs are refused before any file comparison, e.g. "--jsonl - --csv -"
            // names --jsonl first since it comes earlier in the array.
            if (path == kStandardOutputName && *outputs[j].path == kStandardOutputName) {
                return std::string("only one output can go to the standard output, not both ") +
                       outputs[i].option + " and " + outputs[j].option;
            }
            // A device such as /dev/null is no file to be replaced: any output may go there.
            if (SameFile(path, *outputs[j].path) && !IsDevice(path)) {
                // Two outputs resolving to the same regular file would overwrite each other, so
                // the pair is named.
                return std::string(outputs[i].option) + " and " + outputs[j].option +
                       " name the same file";
            }
        }
        // The standard output cannot replace a file, so the checks against logs, limits and
        // recording are skipped for "-".
        if (path == kStandardOutputName) {
            continue;
        }
        // Every log given is compared through SameFile, not by its text, so another spelling of a
        // log's path is caught too.
        for (const std::string& log : options.logs) {
            if (SameFile(path, log)) {
                return std::string(outputs[i].option) + " would replace the receive log " + log;
            }
        }
        // The limits file is read during the run, so writing an output over it is refused just
        // like a log.
        if (options.limitsPath && SameFile(path, *options.limitsPath)) {
            return std::string(outputs[i].option) + " would replace the limits file " +
                   *options.limitsPath;
        }
        if (options.recordFolder && ReplacesRecording(path, *options.recordFolder)) {
            return std::string(outputs[i].option) + " would replace the recording in " +
                   *options.recordFolder;
        }
    }
    return "";
}

// What the station's name, the sharing's address and the spacecraft's numbers say of
// themselves.
std::string SharingValueProblem(CliOptions& options, const std::optional<std::string>& sids,
                                const std::vector<std::string>& norad) {
    // Each check returns the first problem as "option value: reason". On success the --sids URL
    // and the --norad numbers are stored into options.sharing, which is why options is taken by
    // non-const reference.
    if (options.station) {
        if (std::optional<Failure> problem = StationNameProblem(*options.station)) {
            return "--station " + *options.station + ": " + problem->text;
        }
    }
    if (sids) {
        if (std::optional<Failure> problem = ServerUrlProblem(*sids)) {
            return "--sids " + *sids + ": " + problem->text;
        }
        options.sharing.serverUrl = *sids;
    }
    // Each --norad must name a different spacecraft: emplace leaves the map unchanged for a repeat
    // and reports false, so NAME=1 followed by NAME=2 is refused even with another number.
    for (const std::string& given : norad) {
        const ParsedNorad parsed = ParseNoradAssignment(given);
        if (parsed.failure) {
            return "--norad " + given + ": " + parsed.failure->text;
        }
        if (!options.sharing.norad.emplace(parsed.spacecraft, parsed.number).second) {
            return "--norad is given more than once for " + parsed.spacecraft;
        }
    }
    return "";
}

// What the other values given say, checked once the options fit together.
std::string ValueProblem(CliOptions& options, const std::optional<std::string>& view,
                         const std::optional<std::string>& locator,
                         const std::optional<std::string>& sids) {
    // --view keeps the default of 1 when not given; a given text must pass BeaconNumber, so "0" or
    // "x" is refused.
    if (view) {
        const auto number = BeaconNumber(*view);
        if (!number) {
            return "--view needs a beacon number from 1 on, not " + *view;
        }
        options.view = *number;
    }
    // The rules make --locator need --sids and --sids need --station and --locator, so here either
    // all three are given, and *options.station is set, or there is no locator.
    if (locator && sids) {
        const ParsedLocator parsed = ParseLocator(*locator);
        if (!parsed.locator) {
            return "--locator " + *locator + ": " + parsed.failure->text;
        }
        // Station and locator enter the sharing settings together, only once the locator has
        // parsed.
        options.sharing.station = *options.station;
        options.sharing.locator = *parsed.locator;
    }
    // The address is only checked; options.kissServer keeps the text as given, and the parsed form
    // is dropped.
    if (options.kissServer) {
        const ParsedServerAddress server = ParseServerAddress(*options.kissServer);
        if (server.fault) {
            // NoPort gets its own message; every other fault gets the one that names the port
            // range.
            return *server.fault == ServerAddressFault::NoPort
                       ? "--kiss-tcp needs HOST:PORT, not " + *options.kissServer
                       : "--kiss-tcp needs HOST:PORT with a port from 1 to 65535, not " +
                             *options.kissServer;
        }
    }
    return "";
}

}  // namespace

// Returns at once with a parse error or when help or version is set; otherwise the remaining
// checks run in order and the first message found is kept.
ParsedOptions ParseCliOptions(const std::vector<std::string>& arguments) {
    ParsedOptions parsed;
    CliOptions& options = parsed.options;
    ArchiveOptions& archive = options.archive;
    // Texts that still need checking go into these locals first; only checked results reach
    // options.
    std::optional<std::string> view;
    std::optional<std::string> locator;
    std::optional<std::string> sids;
    std::vector<std::string> norad;

    // Each registration returns a handle used by Needs and Excludes below; options whose handle is
    // not kept take part in no rule.
    CommandLine line;
    line.Flag("-h,--help", options.help);
    line.Flag("--version", options.version);
    // The handle stands for the positional LOG arguments as a whole, so rules can refer to any LOG
    // given.
    const auto logs = line.Positionals("LOG", options.logs);
    line.Value("--jsonl", options.jsonlPath);
    line.Value("--csv", options.csvPath);
    line.Value("--tlm", options.tlmPath);
    line.Value("--stats", options.statsPath);
    const auto limits = line.Value("--limits", options.limitsPath);
    line.Value("--view", view);
    const auto follow = line.Flag("--follow", options.follow);
    const auto kiss = line.Value("--kiss-tcp", options.kissServer);
    const auto record = line.Value("--record", options.recordFolder);
    const auto station = line.Value("--station", options.station);
    const auto sidsOption = line.Value("--sids", sids);
    const auto locatorOption = line.Value("--locator", locator);
    const auto noradOption = line.Values("--norad", norad);
    const auto resend = line.Flag("--sids-resend", options.resendSetAside);
    const auto alert = line.Value("--alert-command", options.alertCommand);
    const auto addTo = line.Value("--archive", archive.addTo);
    const auto readFrom = line.Value("--from-archive", archive.readFrom);
    const auto since = line.Value("--since", archive.since);
    const auto until = line.Value("--until", archive.until);
    const auto spacecraft = line.Value("--spacecraft", archive.spacecraft);

    // The check captures options and the locals by reference, so it sees whatever they hold when
    // it runs; it returns no failure when SharingValueProblem finds nothing.
    line.Check([&]() -> std::optional<Failure> {
        std::string problem = SharingValueProblem(options, sids, norad);
        return problem.empty() ? std::nullopt : std::optional(InvalidText(std::move(problem)));
    });
    // Sharing needs to know who receives and where; its other options mean nothing without it.
    line.Needs(locatorOption, sidsOption,
               "--locator is the station's place for --sids: it needs --sids");
    line.Needs(noradOption, sidsOption,
               "--norad numbers the spacecraft for --sids: it needs --sids");
    line.Needs(resend, sidsOption,
               "--sids-resend sends the frames --sids set aside again: it needs --sids");
    line.Needs(sidsOption, station,
               "--sids needs --station CALL, the receiving station's call sign");
    line.Needs(sidsOption, locatorOption,
               "--sids needs --locator LAT,LON, the station's place in decimal degrees");
    line.Excludes(kiss, logs,
                  "--kiss-tcp reads from the server instead of logs: no LOG can be given with it");
    line.Excludes(follow, kiss, "--follow follows a log, --kiss-tcp a server: not both");
    line.Needs(record, kiss, "--record records what --kiss-tcp receives: it needs --kiss-tcp");
    const std::string archiveChoices =
        "--since, --until and --spacecraft choose what --from-archive reads: they need "
        "--from-archive";
    // One message serves all three options, registered once per option.
    for (const auto choice : {since, until, spacecraft}) {
        line.Needs(choice, readFrom, archiveChoices);
    }
    const std::string fromArchiveOnly =
        "--from-archive reads beacons from the archive instead of logs: no LOG, --follow, "
        "--kiss-tcp or --archive with it";
    // --from-archive is the only input it allows, so it is set against each of these options with
    // one shared message.
    for (const auto other : {logs, follow, kiss, addTo}) {
        line.Excludes(readFrom, other, fromArchiveOnly);
    }
    line.Needs(alert, limits,
               "--alert-command tells of the red bounds of --limits: it needs --limits");

    // An empty text means no failure, which the test below relies on.
    parsed.error = FailureText(line.Parse(arguments));
    // Help and version skip every check below, so --help alone is not refused for lacking a log.
    if (!parsed.error.empty() || options.help || options.version) {
        return parsed;
    }
    // What the rules cannot say: one of two options, the values themselves, the outputs' files.
    if (options.logs.empty() && !options.kissServer && !archive.readFrom) {
        parsed.error = "no receive log given";
    } else if (options.alertCommand && !options.follow && !options.kissServer) {
        parsed.error =
            "--alert-command tells of beacons as they arrive: it needs --follow or --kiss-tcp";
    } else if (std::string error = ValueProblem(options, view, locator, sids); !error.empty()) {
        parsed.error = error;
    } else if (std::string archiveError = ArchiveOptionsConflict(options); !archiveError.empty()) {
        parsed.error = archiveError;
    } else {
        // Reached only when every other check passed; a "" result leaves the error empty.
        parsed.error = OutputConflict(options);
    }
    return parsed;
}

// The raw string is printed as is, so its spacing is the layout the user sees. The statuses it
// lists are those of kExitOk, kExitFailed, kExitUsage, kExitRedLimit and kExitInterrupted.
std::string UsageText() {
    return R"(Usage: hkdecoder-cli [options] LOG...
       hkdecoder-cli [options] --kiss-tcp HOST:PORT
       hkdecoder-cli [options] --from-archive URL

Decodes the housekeeping beacons of Perivane and Velmorra in KISS receive logs.
The logs are read once, in the order given, as one loading: a beacon at the
start of a log takes the last receive time of the log before it. Every beacon
is written, however many the logs hold.

Without an output option a summary of each log and of all of them is printed.

Options:
  --jsonl FILE   one JSON object per beacon, in order
  --csv FILE     the CSV file: a header of the 102 channel captions, then one
                 line of values per beacon; the decimal separator follows the
                 locale (LC_NUMERIC)
  --tlm FILE     the TLM report: one line per beacon (receive time and hex
                 dump), then the channel table of the beacon on view
  --view N       the beacon on view in the report's table (default 1; with no
                 beacon N the table has empty values)
  --stats FILE   each channel's count, minimum and maximum (with the first
                 beacon showing each), mean and last value, as CSV with "."
                 as decimal point in any locale; Perivane, Velmorra and other
                 senders apart (last column "spacecraft")
  --limits FILE  check every beacon against the bounds in FILE (lines
                 "CAPTION = red_low, yellow_low, yellow_high, red_high", as in
                 limits.ini); each value beyond a bound is told on the
                 standard error
  --follow       after reading the logs, keep reading the last one as it grows
                 (like tail -f) until Ctrl+C or SIGTERM, then write the outputs
  --kiss-tcp HOST:PORT
                 read from a KISS TCP server (a TNC or software modem, usually
                 port 8001) instead of logs, until Ctrl+C or SIGTERM, then write
                 the outputs; each frame is dated by its arrival (UTC) unless
                 the server sends receive stamps. A server that cannot be
                 reached at the start ends the run (status 1); a connection lost
                 later is said on stderr and made again every 3 seconds
  --record FOLDER
                 with --kiss-tcp: also write what arrives to receive logs in
                 FOLDER, one per UTC day (YYYY-MM-DD.kss, appended to when there)
  --sids URL     share every beacon of Perivane and Velmorra with a telemetry
                 server (SiDS: one HTTP POST of form fields per frame; https is
                 verified against the system's certificates, redirections are
                 not followed): the beacons of the logs with their receive
                 times, or with --follow and --kiss-tcp each one as it arrives.
                 Frames the server does not take wait in a spool
                 (FOLDER/sids-spool with --record FOLDER, else
                 $XDG_STATE_HOME/hkdecoder/sids-spool) and are sent again, also
                 by the next run; a frame the server refuses (4xx) is set aside
                 in the spool's rejected.log. Needs --station and --locator
  --sids-resend  with --sids: the frames set aside in the spool's rejected.log,
                 also by earlier runs, are sent again (once the server's address
                 or the station's settings are mended), before this run's own
                 frames; rejected.log is then kept as resent-N.log beside it
  --station CALL the receiving station's call sign or name (letters, digits, "-",
                 "_", "."), at most 32 characters: for --sids, and for --archive
                 (there the host name when not given)
  --locator LAT,LON
                 the station's place in decimal degrees, north and east
                 positive (50.1109,8.6821)
  --norad NAME=NUMBER
                 the NORAD catalogue number of PERIVANE or VELMORRA, once for
                 each; the beacons of a spacecraft without one are not shared
  --alert-command CMD
                 with --follow or --kiss-tcp and --limits: run CMD with /bin/sh -c
                 when a channel of Perivane or Velmorra first crosses a red bound
                 in a pass (a pass ends after 15 minutes without a beacon of that
                 spacecraft, by the receive times). CMD is run as written; the
                 facts are in its environment: HK_SPACECRAFT, HK_CHANNEL (the
                 caption), HK_VALUE (as shown, "." as decimal point), HK_BOUND
                 ("red low" or "red high"), HK_BEACON (the beacon's number, as
                 in --jsonl), HK_RX_TIME ("yyyy-MM-dd HH:mm:ss", empty when not
                 known). The reading does not wait for it; its output goes to
                 the standard error. The first command that fails or cannot
                 start is said on the standard error, and the run goes on
  --archive URL  also add every beacon read to the archive URL (a path or
                 sqlite:PATH for a file, postgresql://HOST/DB for a shared
                 server; its password only in ~/.pgpass, PGPASSWORD or a
                 service file): each beacon is kept once, each hearing of it
                 as a reception; a line tells how many were new
  --from-archive URL
                 read the archive's beacons, in on-board time order, instead
                 of logs, into the outputs
  --since T, --until T
                 with --from-archive: only beacons of on-board time from or
                 up to T (yyyy-MM-dd or "yyyy-MM-dd HH:mm:ss", UTC); --until
                 with a date alone takes in that whole day
  --spacecraft NAME
                 with --from-archive: only PERIVANE, VELMORRA or OTHER
  -h, --help     this text
  --version      the program's version

Any mix of outputs comes from one reading of the logs. A FILE of "-" is the
standard output (for one output at most). A file appears only when it is
complete; an older file of that name stays until then. With --follow and
--kiss-tcp, "--jsonl -" writes each beacon's line as it arrives.

Exit status: 0 all logs read and all outputs written, 1 a log could not be
read (the other logs are still read; when none could, nothing is written),
the limits file could not be read, an output could not be written, a frame
could not be recorded or kept for sharing (or the sharing spool cannot be
used), the sharing server refused every frame it was sent, beacons could not
be added to the archive (a live run's archive that failed and came back is
no failure), or a followed log was cut short (what was read is written), 2 bad
usage, 3 all else went well but a value crossed a red bound
of --limits, 128 + N ended by signal N (130 Ctrl+C, 143 SIGTERM, 129 SIGHUP;
nothing is written, also while a pipe or a reader of the standard output is
waited on). With --follow and --kiss-tcp the signal is the normal end: the
outputs are written and the status is 0 (or 3). A run with --archive, --sids
or --alert-command ends with every outlet's figures on stderr ("at the end:");
one marked "failed" there is behind a status 1.

Examples:
  hkdecoder-cli passes/*.kss
  hkdecoder-cli --csv week.csv --tlm week.tlm --view 12 passes/*.kss
  hkdecoder-cli --jsonl - pass1.kss
  hkdecoder-cli --limits limits.ini --stats week-stats.csv passes/*.kss
  hkdecoder-cli --follow --jsonl - today.kss
  hkdecoder-cli --kiss-tcp localhost:8001 --record ~/passes --jsonl -
  hkdecoder-cli --kiss-tcp localhost:8001 --record ~/passes \
      --sids https://telemetry.example.org/api/telemetry/ --station DL1ABC \
      --locator 50.1109,8.6821 --norad PERIVANE=99001 --norad VELMORRA=99002
  hkdecoder-cli --follow --limits limits.ini \
      --alert-command 'notify-send "$HK_SPACECRAFT $HK_CHANNEL $HK_VALUE"' today.kss
  hkdecoder-cli --archive ~/beacons.db --station QX1GS passes/*.kss
  hkdecoder-cli --from-archive ~/beacons.db --since 2024-05-01 --csv may.csv
)";
}

}  // namespace hk::cli
