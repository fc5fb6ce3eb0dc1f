/*
 * Runs the decoder on each log from HostileLogs and on outputs that cannot be written. Each log
 * must either be read, or be named on one line of standard error with its reason. Any older output
 * and the log itself must stay byte for byte the same, and no file may be left behind. Each case
 * gets a fresh TempFolder. Pipe logs are fed by a writer that starts before each run and is joined
 * after it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "cli_run.h"
#include "golden_fixture.h"
#include "hostile_logs.h"
#include "one_line_text.h"
#include "test_files.h"

namespace hk {
namespace {

using testkit::ReadBytes;
using testkit::TempFolder;

// Content of a CSV that exists before a run; a failed run must leave it unchanged.
constexpr const char* kOlderCsv = "older CSV\r\n";

// Returns nullopt for links and for anything that is not a regular file, such as pipes or missing
// paths, so those are never read. Two snapshots of such a path then compare equal.
std::optional<std::string> BytesIfRegular(const std::string& path) {
    if (std::filesystem::is_symlink(path) || !std::filesystem::is_regular_file(path)) {
        return std::nullopt;
    }
    return ReadBytes(path);
}

testkit::CliRun RunOn(const testkit::HostileLog& row, const std::vector<std::string>& arguments,
                      const std::string& log) {
    // For a pipe row the writer starts before the run and is joined right after it, so the decoder
    // has something to read. Other rows get a function that does nothing.
    const std::function<void()> joinWriter =
        row.isPipe ? testkit::FeedPipeLater(log) : std::function<void()>([] {});
    const testkit::CliRun run = testkit::RunCli(arguments);
    joinWriter();
    return run;
}

TEST(HostileInput, LogsAreReadOrNamedWithTheReasonOnOneLineAndNoOlderFileChanges) {
    for (const testkit::HostileLog& row : testkit::HostileLogs()) {
        TempFolder folder;
        const std::string log = folder.Path(row.fileName);
        if (row.make) {
            row.make(log);
        }
        const std::optional<std::string> logBytes = BytesIfRegular(log);
        const std::string older = folder.Write("older.csv", kOlderCsv);
        const std::vector<std::string> namesBefore = folder.Names();
        const std::string shownName = OneLineText(log);

        // "--" ends the options, so a log name that starts with "-" is still taken as a log.
        const testkit::CliRun summary = RunOn(row, {"--", log}, log);
        const std::vector<std::string> lines = testkit::NewlineLines(summary.out);
        // Even a log that cannot be read gets its own line, followed by the total line.
        ASSERT_EQ(lines.size(), 2u) << row.what << ": one line per log and the total";
        EXPECT_TRUE(lines[0].starts_with(shownName + ": ")) << row.what << ": " << lines[0];
        // A second run writes over the older CSV: success must replace it, and failure must keep
        // it.
        const testkit::CliRun written = RunOn(row, {"--csv", older, "--", log}, log);
        if (row.readError.empty()) {
            EXPECT_EQ(summary.status, 0) << row.what;
            EXPECT_EQ(summary.err, "") << row.what;
            for (const std::string& part : row.summaryHas) {
                EXPECT_NE(lines[0].find(part), std::string::npos) << row.what << ": " << lines[0];
            }
            EXPECT_EQ(written.status, 0) << row.what << ": " << written.err;
            EXPECT_EQ(testkit::CrLfLines(ReadBytes(older)).size(), 1u) << row.what;
        } else {
            const std::string message =
                "hkdecoder-cli: cannot read " + shownName + ": " + row.readError + "\n";
            EXPECT_EQ(summary.status, 1) << row.what;
            EXPECT_EQ(summary.err, message) << row.what;
            // A failed log still gets its summary line, marked as not read in full.
            EXPECT_TRUE(lines[0].ends_with(", not read in full")) << row.what;
            EXPECT_EQ(written.status, 1) << row.what;
            // With no log read, nothing is written, and a second message says so after the reason.
            EXPECT_EQ(written.err,
                      message + "hkdecoder-cli: no log could be read, nothing written\n")
                << row.what;
            EXPECT_EQ(ReadBytes(older), kOlderCsv) << row.what;
        }
        // Links and pipes give nullopt both times, so only regular logs are compared byte by byte.
        EXPECT_EQ(BytesIfRegular(log), logBytes) << row.what << ": the log itself changed";
        EXPECT_EQ(folder.Names(), namesBefore) << row.what << ": a file left behind";
    }
}

TEST(HostileInput, OutputsThatCannotBeWrittenAreNamedAndNoOlderFileChanges) {
    struct Case {
        std::string what;
        std::string output;  // a name in the test folder, or an absolute path
        std::function<void(const TempFolder&)> make;
        int status;
        std::string messageStart;  // after "hkdecoder-cli: "
    };
    // Returns a maker that creates a symlink called name inside the folder, pointing to target.
    const auto link = [](std::string target, std::string name) {
        return [=](const TempFolder& folder) {
            std::filesystem::create_symlink(target, folder.Path(name));
        };
    };
    const Case cases[] = {
        {"a folder where nothing can be made", "/proc/pass.csv", nullptr, 1,
         "could not write /proc/pass.csv: "},
        {"a full disk", "/dev/full", nullptr, 1,
         "could not write /dev/full: No space left on device"},
        {"a link loop", "loop.csv", link("loop.csv", "loop.csv"), 1,
         "could not write LOOP: Too many levels of symbolic links"},
        {"a dangling link into a missing folder", "dangling.csv",
         link("gone/pass.csv", "dangling.csv"), 1,
         "could not write DANGLING: No such file or directory"},
        {"the log being read", "pass1.kss", nullptr, 2, "--csv would replace the receive log"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const std::string log = testkit::WriteGoldenFixtureLog(folder.Path("pass1.kss"));
        const std::string logBytes = ReadBytes(log);
        const std::string older = folder.Write("older.tlm", "older report\r\n");
        if (c.make) {
            c.make(folder);
        }
        const std::vector<std::string> namesBefore = folder.Names();
        // Absolute outputs such as /proc and /dev/full are used as given; the others are placed in
        // the folder.
        const std::string output = c.output.starts_with('/') ? c.output : folder.Path(c.output);

        const testkit::CliRun run = testkit::RunCli({"--csv", output, log});
        std::string expected = "hkdecoder-cli: " + c.messageStart;
        // Where a message holds the word LOOP or DANGLING, that word is replaced by the output's
        // full path, which is known only once the folder exists.
        for (const char* name : {"LOOP", "DANGLING"}) {
            if (const auto at = expected.find(name); at != std::string::npos) {
                expected.replace(at, std::string_view(name).size(), output);
            }
        }
        // Naming the log as the output is a usage error with status 2; failed writes give status
        // 1.
        EXPECT_EQ(run.status, c.status) << c.what;
        EXPECT_TRUE(run.err.starts_with(expected)) << c.what << ": " << run.err;
        EXPECT_EQ(ReadBytes(older), "older report\r\n") << c.what;
        EXPECT_EQ(ReadBytes(log), logBytes) << c.what;
        EXPECT_EQ(folder.Names(), namesBefore) << c.what;
    }
}

// The link points into a folder that exists but holds no file yet. The CSV must be created at the
// target, and the link must remain a link rather than be replaced by a regular file.
TEST(HostileInput, ADanglingLinkAsOutputIsWrittenThroughAndStaysALink) {
    TempFolder folder;
    const std::string log = testkit::WriteGoldenFixtureLog(folder.Path("pass1.kss"));
    std::filesystem::create_directory(folder.Path("real"));
    std::filesystem::create_symlink("real/pass1.csv", folder.Path("pass1.csv"));

    const testkit::CliRun run = testkit::RunCli({"--csv", folder.Path("pass1.csv"), log});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::is_symlink(folder.Path("pass1.csv")));
    EXPECT_EQ(testkit::CrLfLines(ReadBytes(folder.Path("real/pass1.csv"))).size(), 4u);
}

}  // namespace
}  // namespace hk
