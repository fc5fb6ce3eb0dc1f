/*
 * Runs the command-line decoder in this process, with string streams taking the place of its
 * standard output and error, and returns the exit status with both texts. NewlineLines then splits
 * captured text into lines for the tests.
 */
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "batch_decoder.h"

namespace hk::testkit {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Runs the batch decoder in this process, its standard output and error caught.
inline CliRun RunCli(const std::vector<std::string>& arguments,
                     const std::string& decimalSeparator = ".") {
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::RunCommandLine(
        arguments, {.out = out, .err = err, .decimalSeparator = decimalSeparator});
    return {status, out.str(), err.str()};
}

inline std::vector<std::string> NewlineLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops each newline, so text ending in a newline adds no empty last line.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace hk::testkit
