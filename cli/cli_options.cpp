#include "cli_options.h"

namespace hk::cli {

namespace {

// "--name VALUE" or "--name=VALUE"; returns false when the argument is not this option.
bool TakeValue(const std::vector<std::string>& arguments, std::size_t& i, const std::string& name,
               std::optional<std::string>& value, std::string& error) {
    const std::string& argument = arguments[i];
    if (argument == name) {
        if (i + 1 >= arguments.size()) {
            error = name + " needs a file name";
            return true;
        }
        value = arguments[++i];
        return true;
    }
    if (argument.rfind(name + "=", 0) == 0) {
        value = argument.substr(name.size() + 1);
        return true;
    }
    return false;
}

}  // namespace

ParsedOptions ParseCliOptions(const std::vector<std::string>& arguments) {
    ParsedOptions parsed;
    CliOptions& options = parsed.options;
    bool onlyLogs = false;
    for (std::size_t i = 0; i < arguments.size() && parsed.error.empty(); ++i) {
        const std::string& argument = arguments[i];
        if (onlyLogs || argument == "-" || argument.empty() || argument[0] != '-') {
            options.logs.push_back(argument);
        } else if (argument == "--") {
            onlyLogs = true;
        } else if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (!TakeValue(arguments, i, "--jsonl", options.jsonlPath, parsed.error)) {
            parsed.error = "unknown option " + argument;
        }
    }
    if (parsed.error.empty() && !options.help && options.logs.empty()) {
        parsed.error = "no receive log given";
    }
    return parsed;
}

std::string UsageText() {
    return R"(Usage: hkdecoder-cli [options] LOG...

Decodes the housekeeping beacons of Perivane and Velmorra in KISS receive logs.
The logs are read in the order given, as one loading: a beacon at the start of a
log takes the last receive time of the log before it.

Without an output option a summary of each log and of all of them is printed.

Options:
  --jsonl FILE   one JSON object per beacon, in order ("-": standard output)
  -h, --help     this text

Exit status: 0 all logs read, 1 a log or an output could not be read or
written (the other logs are still read), 2 bad usage.

Example:
  hkdecoder-cli --jsonl beacons.jsonl passes/*.kss
)";
}

}  // namespace hk::cli
