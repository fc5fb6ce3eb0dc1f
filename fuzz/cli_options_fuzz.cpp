// The batch decoder's command line for arbitrary arguments: a parse that is accepted always
// names something to read and never lets two outputs meet or replace what is read.
#include <optional>
#include <string>
#include <vector>

#include "cli_options.h"
#include "fuzz_input.h"

namespace {

using hk::cli::CliOptions;
using hk::cli::kStandardOutputName;

// A source is a log, a KISS server or an archive read; the server excludes logs and --follow, and
// the archive read excludes every other source and adding to an archive.
void CheckAccepted(const CliOptions& options) {
    if (options.logs.empty() && !options.kissServer && !options.archive.readFrom) {
        hk::fuzz::Fail("accepted with nothing to read");
    }
    if (options.kissServer && (!options.logs.empty() || options.follow)) {
        hk::fuzz::Fail("a server accepted together with logs or --follow");
    }
    if (options.archive.readFrom &&
        (!options.logs.empty() || options.follow || options.kissServer || options.archive.addTo)) {
        hk::fuzz::Fail("--from-archive accepted together with another source");
    }
    if (options.recordFolder && !options.kissServer) {
        hk::fuzz::Fail("--record accepted without --kiss-tcp");
    }
    // Beacon numbers on view count from 1, so an accepted zero is a fault.
    if (options.view == 0) {
        hk::fuzz::Fail("beacon 0 accepted as the one on view");
    }
    // At most one output may take the standard output name, since they would all share one stream.
    int standardOutputs = 0;
    for (const std::optional<std::string>* path :
         {&options.jsonlPath, &options.csvPath, &options.tlmPath, &options.statsPath}) {
        if (!*path) {
            continue;
        }
        if ((*path)->empty()) {
            hk::fuzz::Fail("an empty output name accepted");
        }
        standardOutputs += **path == kStandardOutputName ? 1 : 0;
        for (const std::string& log : options.logs) {
            // An output named like a log would be written over that log; the standard output name
            // is exempt from this comparison.
            if (**path != kStandardOutputName && **path == log) {
                hk::fuzz::Fail("an output accepted in place of the log " + log);
            }
        }
    }
    if (standardOutputs > 1) {
        hk::fuzz::Fail("two outputs accepted on the standard output");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hk::fuzz::FuzzInput input(data, size);
    std::vector<std::string> arguments;
    // Arguments are texts ended by NUL, at most 16, so the input "a\0b" gives the arguments a and
    // b.
    while (!input.empty() && arguments.size() < 16) {
        arguments.push_back(input.Text());
    }
    const hk::cli::ParsedOptions parsed = hk::cli::ParseCliOptions(arguments);
    // Help and version are accepted without any source, so only other accepted parses are checked.
    if (parsed.error.empty() && !parsed.options.help && !parsed.options.version) {
        CheckAccepted(parsed.options);
    }
    return 0;
}
