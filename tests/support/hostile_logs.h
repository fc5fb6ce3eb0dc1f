#pragma once

#include <functional>
#include <string>
#include <vector>

namespace hk::testkit {

// A receive log as a careless or hostile world hands it over, and what reading it must say.
// The batch decoder's and the window's tests both run every row.
struct HostileLog {
    std::string what;
    std::string fileName;
    // Makes the log at the path; a row without it leaves the name missing.
    std::function<void(const std::string& path)> make = nullptr;
    // Empty when the log is read; otherwise the reason given after its path.
    std::string readError = {};
    // A pipe: the batch decoder reads it once a writer comes, the window passes it over.
    bool isPipe = false;
    // The window's paths are Unicode texts: a name that is no valid UTF-8 cannot reach it.
    bool windowCanName = true;
    // Texts the batch decoder's summary line of the log contains.
    std::vector<std::string> summaryHas = {};
};

const std::vector<HostileLog>& HostileLogs();

// Writes the bytes of a short valid log (a time stamp and one frame) into a pipe once a
// reader opens it, on its own thread; join the thread after the reading.
std::function<void()> FeedPipeLater(const std::string& path);

}  // namespace hk::testkit
