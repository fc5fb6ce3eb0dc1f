/*
 * Runs the command-line decoder against a local form server to check sharing. Bad option sets end
 * with status 2 and a named error. Frames go to a spool under the state folder while the server
 * cannot be reached, and a later run with --sids sends them. Frames the server refuses are set
 * aside and go again once with --sids-resend. A spool that cannot be made ends the run with status
 * 1. StateFolder points XDG_STATE_HOME at a fresh folder, so each test starts with an empty spool.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "cli_run.h"
#include "form_server.h"
#include "log_builder.h"
#include "test_files.h"

namespace hk {
namespace {

using testkit::BeaconBuilder;
using testkit::FormServer;
using testkit::LogBuilder;
using testkit::RunCli;
using testkit::TempFolder;

// The spool outside a record folder lies in the state folder: a temporary one for each test.
class StateFolder {
  public:
    // Overwrites any XDG_STATE_HOME already set. The destructor unsets it, so later tests do not
    // inherit this folder.
    StateFolder() { setenv("XDG_STATE_HOME", folder_.path().c_str(), 1); }
    ~StateFolder() { unsetenv("XDG_STATE_HOME"); }
    // The same path the runs print in their spool messages, so tests can match those messages
    // exactly.
    std::string Spool() const { return folder_.Path("hkdecoder/sids-spool"); }

  private:
    TempFolder folder_;
};

std::vector<std::string> SharingArguments(const std::string& url) {
    return {"--sids",         url,       "--station",     "DL1ABC", "--locator",
            "50.1109,8.6821", "--norad", "PERIVANE=99001"};
}

// A multiset, because the order in which forms reach the server is not checked here. Each key
// joins a frame's timestamp and its NORAD number.
std::multiset<std::string> Timestamps(const FormServer& server) {
    std::multiset<std::string> stamps;
    for (const auto& form : server.Forms()) {
        stamps.insert(form.at("timestamp") + " " + form.at("noradID"));
    }
    return stamps;
}

TEST(CliSharing, BadSharingOptionsAreUsageErrors) {
    const struct {
        std::vector<std::string> arguments;
        const char* error;
    } cases[] = {
        {{"--sids", "http://127.0.0.1:1/", "x.kss"}, "--sids needs --station CALL"},
        {{"--sids", "http://127.0.0.1:1/", "--station", "DL1ABC", "x.kss"},
         "--sids needs --locator LAT,LON"},
        {{"--sids", "ftp://example.org/", "x.kss"}, "begins with https:// or http://"},
        {{"--sids", "http://a/", "--sids", "http://b/", "x.kss"}, "--sids is given more than once"},
        {{"--station", "DL1 ABC", "x.kss"}, "--station DL1 ABC: a station name holds only"},
        {{"--locator", "50,8", "x.kss"}, "--locator is the station's place for --sids"},
        {{"--norad", "PERIVANE=1", "x.kss"}, "--norad numbers the spacecraft for --sids"},
        {{"--sids-resend", "x.kss"}, "--sids-resend sends the frames --sids set aside again"},
        {{"--norad", "ISS=25544", "x.kss"}, "NAME=NUMBER, NAME one of PERIVANE VELMORRA"},
        {{"--norad", "PERIVANE=1", "--norad", "perivane=2", "x.kss"},
         "--norad is given more than once for PERIVANE"},
        {{"--sids", "http://a/", "--station", "DL1ABC", "--locator", "91,8", "x.kss"},
         "--locator 91,8: a latitude is a number of degrees from -90 to 90"},
        {{"--sids", "http://a/", "--station", "DL1ABC", "--locator", "50;8", "x.kss"},
         "--locator 50;8: a locator is LAT,LON"},
    };
    // Each bad set must give status 2 and an error holding the case's text. On failure, the text
    // is shown with the expectation and the full error output with the search.
    for (const auto& c : cases) {
        const auto run = RunCli(c.arguments);
        EXPECT_EQ(run.status, 2) << c.error;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    }
    // --station alone names the station for other uses.
    EXPECT_NE(RunCli({"--station", "DL1ABC", "missing.kss"}).status, 2);
}

TEST(CliSharing, LogBeaconsGoWithTheirReceiveTimesAndWaitWhileTheServerIsDown) {
    TempFolder folder;
    StateFolder state;
    // Four beacons: two from the first spacecraft, made different by the U16 call; one from the
    // second spacecraft, for which no --norad is given; and one with an unknown call sign. Only
    // the first spacecraft's two frames are expected to be shared.
    const std::string log =
        folder.Write("pass.kss", LogBuilder()
                                     .TimeStamp("2026-03-02 23:06:40")
                                     .Beacon(BeaconBuilder(kSpacecraft[0].callSign))
                                     .Beacon(BeaconBuilder(kSpacecraft[1].callSign))
                                     .Beacon(BeaconBuilder("QX0XYZ"))
                                     .TimeStamp("2026-03-02 23:07:10")
                                     .Beacon(BeaconBuilder(kSpacecraft[0].callSign).U16(28, 2))
                                     .bytes());
    const std::string empty = folder.Write("empty.kss", "");
    // Nothing listens on this port, so the run reports connection refused, spools the two frames
    // and still ends with status 0.
    const int port = testkit::ClosedPort();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/telemetry";
    std::vector<std::string> arguments = SharingArguments(url);
    arguments.push_back(log);
    const auto down = RunCli(arguments);
    EXPECT_EQ(down.status, 0) << down.err;
    EXPECT_NE(down.err.find("sharing: VELMORRA has no NORAD number: its beacons are not shared"),
              std::string::npos)
        << down.err;
    EXPECT_NE(down.err.find("sharing: 2 frames wait in " + state.Spool() +
                            " (the server cannot be reached (connection refused)): the next run "
                            "with --sids sends them"),
              std::string::npos)
        << down.err;

    // The server now listens on the same port, so the second run, reading an empty log, sends only
    // the two frames that waited.
    FormServer server(port);
    arguments.back() = empty;
    const auto up = RunCli(arguments);
    EXPECT_EQ(up.status, 0) << up.err;
    EXPECT_EQ(up.err.find("wait"), std::string::npos) << up.err;
    // The log's receive times come back in ISO form with milliseconds and a Z, each paired with
    // the number --norad gave.
    EXPECT_EQ(Timestamps(server), (std::multiset<std::string>{"2026-03-02T23:06:40.000Z 99001",
                                                              "2026-03-02T23:07:10.000Z 99001"}));
    EXPECT_EQ(server.Forms().front().at("source"), "DL1ABC");
    // Nothing waits any longer: a run that reads no beacon sends nothing.
    EXPECT_EQ(RunCli(arguments).status, 0);
    // The third run posted nothing, so the count stays at the two frames sent by the second.
    EXPECT_EQ(server.Posts(), 2);
}

std::vector<std::string> SentTimestamps(const FormServer& server) {
    std::vector<std::string> stamps;
    for (const auto& form : server.Forms()) {
        stamps.push_back(form.at("timestamp"));
    }
    return stamps;
}

// A server that refused a pass (the wrong address) is mended: --sids-resend sends the pass
// before the run's own beacons, once.
TEST(CliSharing, SetAsideFramesGoAgainWithSidsResend) {
    TempFolder folder;
    StateFolder state;
    const std::string pass =
        folder.Write("pass.kss", LogBuilder()
                                     .TimeStamp("2026-03-02 23:06:40")
                                     .Beacon(BeaconBuilder(kSpacecraft[0].callSign))
                                     .TimeStamp("2026-03-02 23:07:10")
                                     .Beacon(BeaconBuilder(kSpacecraft[0].callSign).U16(28, 2))
                                     .bytes());
    const std::string next =
        folder.Write("next.kss", LogBuilder()
                                     .TimeStamp("2026-03-02 23:08:00")
                                     .Beacon(BeaconBuilder(kSpacecraft[0].callSign).U16(28, 3))
                                     .bytes());
    FormServer server;
    // The next two posts get 404 with a two-line body. The expected report quotes only the body's
    // first line.
    server.AnswerNext({404, 404}, {}, "no such station\nsee /help\n");
    std::vector<std::string> arguments = SharingArguments(server.Url());
    arguments.push_back(pass);
    const auto refused = RunCli(arguments);
    // Every frame refused: the sharing failed for good.
    EXPECT_EQ(refused.status, 1) << refused.err;
    EXPECT_NE(refused.err.find("sharing: 2 frames set aside in " + state.Spool() +
                               "/rejected.log: the server answered 404 Not Found: no such "
                               "station; --sids-resend sends them again\n"),
              std::string::npos)
        << refused.err;
    EXPECT_TRUE(server.Forms().empty());
    // The closing report tells it among the outlets' figures.
    EXPECT_NE(refused.err.find(":\n  sharing: 0 sent, 2 set aside (the server answered 404 Not "
                               "Found: no such station); failed\n"),
              std::string::npos)
        << refused.err;

    // Replaces the pass log with --sids-resend and adds the next log, so this run both resends and
    // reads one new beacon.
    arguments.back() = "--sids-resend";
    arguments.push_back(next);
    const auto resent = RunCli(arguments);
    EXPECT_EQ(resent.status, 0) << resent.err;
    EXPECT_NE(resent.err.find("sharing: 2 frames set aside are queued to be sent again"),
              std::string::npos)
        << resent.err;
    EXPECT_EQ(resent.err.find("set aside in"), std::string::npos) << resent.err;
    // A vector, not a multiset, so order is checked: the two set-aside frames go before the run's
    // own frame.
    EXPECT_EQ(SentTimestamps(server),
              (std::vector<std::string>{"2026-03-02T23:06:40.000Z", "2026-03-02T23:07:10.000Z",
                                        "2026-03-02T23:08:00.000Z"}));

    // Sent once: asking again finds nothing set aside.
    arguments.back() = folder.Write("empty.kss", "");
    const auto again = RunCli(arguments);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.err.find("sharing: no frames are set aside to be sent again"),
              std::string::npos)
        << again.err;
    // Two refused posts plus three accepted ones. The last run asks to resend but finds nothing,
    // and posts nothing.
    EXPECT_EQ(server.Posts(), 5);
}

TEST(CliSharing, SpoolThatCannotBeMadeEndsTheRun) {
    TempFolder folder;
    StateFolder state;
    // A plain file stands where the spool's parent folder belongs, so the spool folder cannot be
    // made.
    testkit::WriteBytes(state.Spool().substr(0, state.Spool().rfind('/')), "not a folder");
    const std::string log = folder.Write("pass.kss", "");
    std::vector<std::string> arguments = SharingArguments("http://127.0.0.1:1/");
    arguments.push_back(log);
    const auto run = RunCli(arguments);
    // Status 1 even though the log is empty and no frame would be sent.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("sharing: cannot make the sharing spool " + state.Spool()),
              std::string::npos)
        << run.err;
}

}  // namespace
}  // namespace hk
