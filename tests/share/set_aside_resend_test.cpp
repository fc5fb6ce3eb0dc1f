#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "form_server.h"
#include "hex_text.h"
#include "share_fixture.h"
#include "share_sender.h"
#include "test_files.h"

namespace hk {
namespace {

using namespace std::chrono_literals;
using testkit::AllNews;
using testkit::FormServer;
using testkit::QuickSetup;
using testkit::ReadBytes;
using testkit::StampedBeacon;
using testkit::TempFolder;
using testkit::WaitFor;
using testkit::WriteBytes;

std::multiset<std::string> Frames(const FormServer& server) {
    std::multiset<std::string> frames;
    for (const auto& form : server.Forms()) {
        frames.insert(form.at("timestamp") + " " + form.at("frame"));
    }
    return frames;
}

std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// A server at an address that answers 404 for a whole pass; once mended, the frames set
// aside are queued again and each reaches it once, by this run or a later one.
TEST(SetAsideResend, RefusedPassIsSentOnceAfterTheServerIsMended) {
    TempFolder folder;
    const std::string spool = folder.Path("spool");
    FormServer server;
    server.AnswerNext({404, 404, 404}, {}, "no such station\r\nsee /help\n");
    auto sender = ShareSender::Start(QuickSetup(server.Url(), spool)).sender;
    ASSERT_TRUE(sender);
    std::multiset<std::string> offered;
    for (int i = 1; i <= 3; ++i) {
        const BeaconRecord beacon = StampedBeacon("2026-03-02 23:06:1" + std::to_string(i), i);
        offered.insert("2026-03-02T23:06:1" + std::to_string(i) + ".000Z " + PayloadHex(beacon));
        sender->Offer(beacon);
    }
    ASSERT_TRUE(WaitFor([&] { return sender->Status().setAside == 3; }));
    sender->Settle({});
    const ShareStatus refused = sender->Status();
    EXPECT_EQ(refused.setAsideInSpool, 3u);
    EXPECT_EQ(ShareStatusText(refused),
              "sharing: 0 frames sent, 3 set aside: the server answered 404 Not Found: no such "
              "station");
    EXPECT_NE(AllNews(*sender).find("(NORAD 99001): the server answers 404 Not Found: no such "
                                    "station; set aside in " +
                                    spool + "/rejected.log"),
              std::string::npos);
    EXPECT_TRUE(server.Forms().empty());

    sender->QueueSetAsideAgain();
    ASSERT_TRUE(server.WaitForForms(3));
    sender->Settle({});
    EXPECT_EQ(Frames(server), offered);
    EXPECT_EQ(server.Posts(), 6);
    EXPECT_NE(AllNews(*sender).find("sharing: 3 frames set aside are queued to be sent again\n"),
              std::string::npos);
    const ShareStatus resent = sender->Status();
    EXPECT_EQ(resent.setAside, 0u);
    EXPECT_EQ(resent.setAsideInSpool, 0u);
    EXPECT_EQ(ShareStatusText(resent), "sharing: 3 frames sent");
    sender.reset();

    // A later run asked to send them again finds none: nothing goes twice.
    ShareSetup again = QuickSetup(server.Url(), spool);
    again.queueSetAsideAgain = true;
    sender = ShareSender::Start(again).sender;
    ASSERT_TRUE(sender);
    sender->Settle({});
    EXPECT_EQ(AllNews(*sender), "sharing: no frames are set aside to be sent again\n");
    EXPECT_EQ(server.Posts(), 6);
    EXPECT_EQ(FilesIn(spool),
              (std::set<std::string>{"frames.log", "done.log", "lock", "resent-1.log"}));
}

std::string FrameLine(int number, char frame) {
    return std::to_string(number) + " 99001 2026-03-02T23:06:4" + frame + ".000Z C0FFEE0" + frame +
           "\n";
}

std::string RejectedLine(char frame) {
    return std::string("2026-03-02T23:06:4") + frame + ".000Z 99001 C0FFEE0" + frame +
           " the server answers 404 Not Found\n";
}

std::string Sent(char frame) {
    return std::string("2026-03-02T23:06:4") + frame + ".000Z C0FFEE0" + frame;
}

// A run that ended in the middle of queuing the set-aside frames again left the spool as it
// was at that moment. Frames 1 to 4 were kept, 1 and 3 refused (3 twice: a run ended between
// its line in rejected.log and done.log), 2 taken, 4 waits. Whatever the moment, the next run
// sends each of 4, 1 and 3 once, and yet another run asked to send the set-aside frames again
// sends nothing.
TEST(SetAsideResend, MoveCutShortByACrashLosesNothingAndDoublesNothing) {
    const std::string kept =
        FrameLine(1, '1') + FrameLine(2, '2') + FrameLine(3, '3') + FrameLine(4, '4');
    const std::string rejected = RejectedLine('1') + RejectedLine('3') + RejectedLine('3');
    const struct {
        const char* moment;
        std::string frames;
        std::string done;
        const char* rejectedName;  // where rejected.log's lines are
        std::multiset<std::string> sent;
    } cases[] = {
        {"not begun", kept, "1\n2\n3\n", "rejected.log", {Sent('4'), Sent('1'), Sent('3')}},
        {"renamed", kept, "1\n2\n3\n", "resending-5.log", {Sent('4'), Sent('1'), Sent('3')}},
        {"one moved",
         kept + FrameLine(5, '1'),
         "1\n2\n3\n",
         "resending-5.log",
         {Sent('4'), Sent('1'), Sent('3')}},
        {"one moved, the next cut",
         kept + FrameLine(5, '1') + "6 99001 2026-03-02T23:0",
         "1\n2\n3\n",
         "resending-5.log",
         {Sent('4'), Sent('1'), Sent('3')}},
        {"all moved",
         kept + FrameLine(5, '1') + FrameLine(6, '3'),
         "1\n2\n3\n",
         "resending-5.log",
         {Sent('4'), Sent('1'), Sent('3')}},
        // The spool had emptied itself before the move, numbers going on from memory.
        {"emptied before", "", "", "resending-9.log", {Sent('1'), Sent('3')}},
        {"emptied before, one moved",
         FrameLine(9, '1'),
         "",
         "resending-9.log",
         {Sent('1'), Sent('3')}},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const std::string spool = folder.Path("spool");
        std::filesystem::create_directories(spool);
        WriteBytes(spool + "/frames.log", c.frames);
        WriteBytes(spool + "/done.log", c.done);
        WriteBytes(spool + "/" + c.rejectedName, rejected);
        FormServer server;
        for (int run = 1; run <= 2; ++run) {
            ShareSetup setup = QuickSetup(server.Url(), spool);
            setup.queueSetAsideAgain = true;
            auto sender = ShareSender::Start(setup).sender;
            ASSERT_TRUE(sender) << c.moment;
            sender->Settle({});
            EXPECT_EQ(sender->Status().waiting, 0u) << c.moment;
            EXPECT_EQ(sender->Status().setAsideInSpool, 0u) << c.moment;
        }
        EXPECT_EQ(Frames(server), c.sent) << c.moment;
        EXPECT_EQ(server.Posts(), static_cast<int>(c.sent.size())) << c.moment;
        // The server's answers stay for a person to read.
        EXPECT_EQ(ReadBytes(spool + "/resent-1.log"), rejected) << c.moment;
        EXPECT_EQ(FilesIn(spool),
                  (std::set<std::string>{"frames.log", "done.log", "lock", "resent-1.log"}))
            << c.moment;
    }
}

}  // namespace
}  // namespace hk
