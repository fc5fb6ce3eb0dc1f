/*
 * Turns the genlog arguments into GenlogOptions plus an error text, and supplies the usage text.
 * CommandLine first collects the flags and the raw option texts. The numbers are parsed only when
 * that step succeeded and help was not asked for, and each one only while no earlier error exists.
 * So the first fault found is the one reported, in the order passes, seed, megabytes, then a
 * missing output.
 */
#include "genlog_options.h"

#include <charconv>
#include <optional>

#include "command_line.h"

namespace hk::testkit {

namespace {

// Accepts only text that from_chars reads whole, with no leading spaces or plus sign, and that is
// at least low. Otherwise value stays as it was and error names the option; for example, "3x"
// stops before the end and "0" for --passes is below 1, so both are rejected.
template <typename Number>
void ParseNumber(const std::string& text, const std::string& name, Number low, Number& value,
                 std::string& error) {
    Number parsed{};
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (status != std::errc() || end != text.data() + text.size() || parsed < low) {
        error = name + " needs a whole number of at least " + std::to_string(low) + ", not \"" +
                text + "\"";
        return;
    }
    value = parsed;
}

}  // namespace

ParsedGenlogOptions ParseGenlogOptions(const std::vector<std::string>& arguments) {
    ParsedGenlogOptions parsed;
    GenlogOptions& options = parsed.options;
    std::string& error = parsed.error;
    std::optional<std::string> output;
    std::optional<std::string> passes;
    std::optional<std::string> seed;
    std::optional<std::string> megabytes;
    CommandLine line;
    line.Flag("-h,--help", options.help);
    line.Value("-o,--output", output);
    line.Value("--passes", passes);
    line.Value("--seed", seed);
    line.Value("--megabytes", megabytes);
    error = FailureText(line.Parse(arguments));
    if (!error.empty() || options.help) {
        return parsed;
    }
    if (passes) {
        ParseNumber(*passes, "--passes", 1, options.passes, error);
    }
    if (seed && error.empty()) {
        // Number is named here because the int literal 0 and the uint64_t field would otherwise
        // deduce two different types.
        ParseNumber<std::uint64_t>(*seed, "--seed", 0, options.seed, error);
    }
    if (megabytes && error.empty()) {
        ParseNumber<std::uint64_t>(*megabytes, "--megabytes", 1, options.megabytes, error);
    }
    if (error.empty() && !output) {
        error = "no output file given";
    }
    // Filled even when an error was found; it is empty when --output was missing.
    options.outputPath = output.value_or("");
    return parsed;
}

std::string GenlogUsageText() {
    return R"(Usage: hkdecoder-genlog [options] --output FILE

Writes a receive log of Perivane and Velmorra passes over a ground station, as
its logger records them: each frame after a time-stamp frame with its receive
time, the beacons of both spacecraft with plausible telemetry, their command
acknowledgements, and other traffic. The same options give the same bytes.

Options:
  -o, --output FILE   the log to write ("-": standard output)
  --passes N          passes of both spacecraft (default 3)
  --seed N            seed of the random telemetry (default 1)
  --megabytes N       add passes until the log holds at least N MiB, for
                      benchmarks (--passes is then the least number)
  -h, --help          this text

A line on standard error tells what the log holds.

Example:
  hkdecoder-genlog --passes 3 --seed 20 --output examples/sample.kss
)";
}

}  // namespace hk::testkit
