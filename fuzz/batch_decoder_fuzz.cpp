// The batch decoder's whole path, from log bytes to JSON lines, CSV file and TLM report, with
// either decimal separator: every JSON line parses and the CSV file has a line per beacon
// after its header.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "batch_decoder.h"
#include "fuzz_input.h"

namespace {

using hk::fuzz::Fail;

// The folder is made on the first call and reused by every later run, so each run overwrites the
// same out.csv and out.tlm.
const std::string& OutputFolder() {
    static const std::string folder = [] {
        // Memory-backed when there is one: the outputs are synced to disk on every run.
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                               ? "/dev/shm"
                                               : std::filesystem::temp_directory_path();
        // mkdtemp fills in the six X in place, so the pattern has to be a writable string, and
        // that string then becomes the folder's name.
        std::string pattern = (base / "hk-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            Fail("no temporary folder");
        }
        return pattern;
    }();
    return folder;
}

// Counts occurrences that do not overlap, since the search resumes past each match: in "\r\n\r\n"
// the line "\r\n" is found twice.
std::size_t CountOf(const std::string& text, std::string_view line) {
    std::size_t count = 0;
    for (std::size_t at = 0; (at = text.find(line, at)) != std::string::npos; at += line.size()) {
        ++count;
    }
    return count;
}

// A file that cannot be opened reads as an empty string, which the TLM check reports.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hk::fuzz::FuzzInput input(data, size);
    // Bit 0 picks a comma or point as decimal separator and the bits above pick the view from 1 to
    // 4: mode 0x07 gives a comma and --view=4.
    const std::uint8_t mode = input.Byte();
    const std::string separator = (mode & 1) ? "," : ".";
    const std::string view = "--view=" + std::to_string(1 + (mode >> 1) % 4);
    // Take gives fewer bytes when the input runs short, so either log may be empty.
    const auto firstLength = input.Word() % 2048;
    const hk::fuzz::MemoryFile first(hk::fuzz::AsText(input.Take(firstLength)));
    const hk::fuzz::MemoryFile second(hk::fuzz::AsText(input.Rest()));

    const std::string csv = OutputFolder() + "/out.csv";
    const std::string tlm = OutputFolder() + "/out.tlm";
    std::ostringstream out;
    std::ostringstream err;
    // JSON lines go to "-", which is captured in out, so each line read back below stands for one
    // beacon.
    const int status = hk::cli::RunCommandLine(
        {"--jsonl", "-", "--csv", csv, "--tlm", tlm, view, first.path(), second.path()},
        {.out = out, .err = err, .decimalSeparator = separator});
    if (status != hk::cli::kExitOk) {
        Fail("the run failed: " + err.str());
    }
    std::istringstream lines(out.str());
    std::size_t beacons = 0;
    for (std::string line; std::getline(lines, line); ++beacons) {
        if (!nlohmann::json::accept(line)) {
            Fail("a JSON line does not parse: " + line);
        }
    }
    const std::string csvText = Contents(csv);
    // One CRLF per beacon plus one for the header, and the file must end with one: three JSON
    // lines need four CRLF.
    if (CountOf(csvText, "\r\n") != beacons + 1 || !csvText.ends_with("\r\n")) {
        Fail("the CSV file has not one line per beacon after its header");
    }
    if (Contents(tlm).empty()) {
        Fail("no TLM report");
    }
    return 0;
}
