/*
 * Command-line tool that writes a generated receive log to a file or to standard output. main
 * parses the options and exits 0 after printing the usage text on --help, or 2 with the error and
 * usage on bad usage. Otherwise WritePasses appends generated passes until both the pass count and
 * the size target are met. On success, a one-line summary of bytes, passes, beacons per spacecraft
 * and other frames goes to standard error, keeping standard output free for the log itself.
 */
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "display_text.h"
#include "genlog_options.h"
#include "telemetry_generator.h"

namespace {

using hk::Counted;
using hk::testkit::GeneratedCounts;
using hk::testkit::GenlogOptions;

// "488 PERIVANE and 352 VELMORRA beacons", for as many spacecraft as there are.
std::string BeaconCountsText(const GeneratedCounts& counts) {
    // A separator goes before each name after the first: ", " in general and " and " before the
    // last, so a single spacecraft gets no separator at all.
    std::string text;
    for (std::size_t which = 0; which < hk::kSpacecraft.size(); ++which) {
        if (which > 0) {
            text += which + 1 == hk::kSpacecraft.size() ? " and " : ", ";
        }
        text += std::to_string(counts.beacons[which]) + ' ' + hk::kSpacecraft[which].name;
    }
    return text + " beacons";
}

// Writes pass after pass, so a log of any size needs only one pass in memory.
std::uint64_t WritePasses(const GenlogOptions& options, std::ostream& out,
                          hk::testkit::TelemetryGenerator& generator) {
    // The target is MiB as bytes, and megabytes 0 gives target 0, so only the pass count matters.
    // For example, --passes 3 --megabytes 2 writes at least 3 passes and keeps going until 2097152
    // bytes are out.
    const std::uint64_t target = options.megabytes << 20;
    std::uint64_t written = 0;
    // The loop also stops as soon as the stream fails, leaving the caller to report the error.
    for (int pass = 0; (pass < options.passes || written < target) && out; ++pass) {
        hk::testkit::LogBuilder log;
        generator.AppendPass(log);
        const auto& bytes = log.bytes();
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        written += bytes.size();
    }
    out.flush();
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    const auto parsed =
        hk::testkit::ParseGenlogOptions(std::vector<std::string>(argv + 1, argv + argc));
    // Help wins over an error, since options.help is checked first.
    if (parsed.options.help) {
        std::cout << hk::testkit::GenlogUsageText();
        return 0;
    }
    if (!parsed.error.empty()) {
        std::cerr << "hkdecoder-genlog: " << parsed.error << "\n\n"
                  << hk::testkit::GenlogUsageText();
        return 2;
    }
    const GenlogOptions& options = parsed.options;
    hk::testkit::TelemetryGenerator generator(options.seed);
    std::uint64_t written = 0;
    if (options.outputPath == "-") {
        written = WritePasses(options, std::cout, generator);
        if (!std::cout) {
            std::cerr << "hkdecoder-genlog: cannot write to standard output\n";
            return 1;
        }
    } else {
        // errno is cleared so the message reports a failure of this open or write, with EIO when
        // the library set none.
        errno = 0;
        std::ofstream file(options.outputPath, std::ios::binary | std::ios::trunc);
        if (file) {
            written = WritePasses(options, file, generator);
            file.close();
        }
        // Catches both a file that never opened and a write or close that failed.
        if (!file) {
            std::cerr << "hkdecoder-genlog: cannot write " << options.outputPath << ": "
                      << std::strerror(errno != 0 ? errno : EIO) << "\n";
            return 1;
        }
    }
    const GeneratedCounts& counts = generator.counts();
    std::cerr << options.outputPath << ": " << Counted(written, "byte", "bytes") << ", "
              << Counted(counts.passes, "pass", "passes") << ", " << BeaconCountsText(counts)
              << ", " << Counted(counts.otherFrames, "other frame", "other frames") << "\n";
    return 0;
}
