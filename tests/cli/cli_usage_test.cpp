/*
 * Checks how the command line handles wrong usage, --help and --version through RunCli. Every
 * bad-usage case must end with status 2, a message on standard error that starts with the
 * program's name, and nothing on standard output. Output paths are compared as files, so a
 * relative path, a path through "..", or one through a symlinked folder all count as the same
 * file. The same device, /dev/null, may still take every output at once.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "cli_run.h"
#include "golden_fixture.h"
#include "program_info.h"
#include "test_files.h"

namespace hk {
namespace {

using testkit::RunCli;
using testkit::TempFolder;

TEST(CliUsage, BadUsageIsNamedAndEndsWithStatusTwo) {
    TempFolder folder;
    const std::string log = testkit::WriteGoldenFixtureLog(folder.Path("pass1.kss"));
    const std::string csv = folder.Path("out.csv");
    // Each case pairs arguments with the first line expected on standard error after the
    // "hkdecoder-cli: " prefix.
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {.arguments = {}, .message = "no receive log given"},
        {.arguments = {"--csv", csv}, .message = "no receive log given"},
        {.arguments = {"--frobnicate", log}, .message = "unknown option --frobnicate"},
        {.arguments = {log, "--csv"}, .message = "--csv needs a value"},
        {.arguments = {"--tlm=", log}, .message = "--tlm needs a value"},
        {.arguments = {"--view", "0", log},
         .message = "--view needs a beacon number from 1 on, not 0"},
        {.arguments = {"--view=-1", log},
         .message = "--view needs a beacon number from 1 on, not -1"},
        {.arguments = {"--view", "2x", log},
         .message = "--view needs a beacon number from 1 on, not 2x"},
        {.arguments = {"--view", "99999999999999999999999", log},
         .message = "--view needs a beacon number from 1 on, not 99999999999999999999999"},
        {.arguments = {"--csv", csv, "--csv", folder.Path("b.csv"), log},
         .message = "--csv is given more than once"},
        {.arguments = {"--csv", "-", "--jsonl", "-", log},
         .message = "only one output can go to the standard output, not both --jsonl and --csv"},
        {.arguments = {"--csv", csv, "--tlm", folder.Path("./x/../out.csv"), log},
         .message = "--csv and --tlm name the same file"},
        {.arguments = {"--csv", csv, "--tlm", std::filesystem::relative(csv).string(), log},
         .message = "--csv and --tlm name the same file"},
        {.arguments = {"--csv", csv, "--tlm", folder.Path("link/out.csv"), log},
         .message = "--csv and --tlm name the same file"},
        {.arguments = {"--tlm", log, log}, .message = "--tlm would replace the receive log " + log},
        // The recording's folder and its day logs, today's or any other day's.
        {.arguments = {"--kiss-tcp", "localhost:8001", "--record", folder.path(), "--csv",
                       folder.Path("2026-12-13.kss")},
         .message = "--csv would replace the recording in " + folder.path()},
        {.arguments = {"--kiss-tcp", "localhost:8001", "--record", folder.Path("link"), "--jsonl",
                       folder.Path("1999-01-01.kss")},
         .message = "--jsonl would replace the recording in " + folder.Path("link")},
        {.arguments = {"--kiss-tcp", "localhost:8001", "--record", folder.Path("rec"), "--stats",
                       folder.Path("rec")},
         .message = "--stats would replace the recording in " + folder.Path("rec")},
    };
    // A second name of the folder: the same file through another path.
    std::filesystem::create_directory_symlink(folder.path(), folder.Path("link"));
    // The symlink is made above, after the table but before this loop, so "link/out.csv" resolves
    // to csv here and "link" to the recording folder.
    for (const auto& c : cases) {
        const testkit::CliRun run = RunCli(c.arguments);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_TRUE(run.err.starts_with("hkdecoder-cli: " + c.message + "\n")) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // Only the symlink and the fixture log remain, so no rejected run created a file, not even the
    // day logs inside the recording folder.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"link", "pass1.kss"}));
}

TEST(CliUsage, EveryOutputMayGoToTheSameDevice) {
    const testkit::TempFolder folder;
    const std::string log = folder.Write("pass1.kss", std::string_view("\xC0\xC0"));
    // Unlike the regular files above, one device named for three outputs is accepted with status
    // 0.
    const testkit::CliRun run =
        RunCli({"--jsonl", "/dev/null", "--csv", "/dev/null", "--tlm", "/dev/null", log});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
}

TEST(CliUsage, HelpDocumentsEveryOutputWithAnExample) {
    const testkit::CliRun run = RunCli({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // Each text only has to appear somewhere in the help; their order is not checked.
    for (const char* text :
         {"Usage: hkdecoder-cli [options] LOG...", "--jsonl FILE", "--csv FILE", "--tlm FILE",
          "--view N", "--version", "\"-\"", "Exit status", "--alert-command CMD", "HK_RX_TIME",
          "--sids-resend", "hkdecoder-cli --csv week.csv --tlm week.tlm --view 12"}) {
        EXPECT_NE(run.out.find(text), std::string::npos) << text;
    }
}

TEST(CliUsage, VersionComesFromTheBuildsVersionAndReadsNoLog) {
    TempFolder folder;
    const std::string csv = folder.Path("out.csv");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--version"}, {"--csv", csv, "--version", "missing.kss"}}) {
        const testkit::CliRun run = RunCli(arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, std::string("hkdecoder-cli ") + kProgramVersion + "\n");
        EXPECT_EQ(run.err, "");
    }
    // The folder stays empty, so --version did not create the CSV either.
    EXPECT_TRUE(folder.Names().empty());
}

}  // namespace
}  // namespace hk
