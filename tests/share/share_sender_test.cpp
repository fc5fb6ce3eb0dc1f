/*
 * Drives ShareSender against local form servers to check that each beacon frame reaches the server
 * exactly once. The cases cover an outage with restarts that leave frames in the spool, refusals
 * that set a frame aside, failures tried again, garbage answers and redirections, spacecraft
 * without NORAD numbers, and spool files that cannot grow. Frames are compared by the timestamp
 * field of the forms the server took, and the sender's news and status text are matched by their
 * wording.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "file_size_limit.h"
#include "form_server.h"
#include "share_fixture.h"
#include "share_sender.h"
#include "test_files.h"

namespace hk {
namespace {

using namespace std::chrono_literals;
using testkit::AllNews;
using testkit::FormServer;
using testkit::QuickSetup;
using testkit::StampedBeacon;
using testkit::TempFolder;
using testkit::WaitFor;

// Stamp(1) is "2026-03-02 23:06:11", which the sender posts as "2026-03-02T23:06:11.000Z", the
// form Expected builds.
std::string Stamp(int second) { return "2026-03-02 23:06:" + std::to_string(10 + second); }

// A multiset, so a frame the server took twice shows as a doubled stamp instead of vanishing into
// one entry.
std::multiset<std::string> Timestamps(const FormServer& server) {
    std::multiset<std::string> stamps;
    for (const auto& form : server.Forms()) {
        stamps.insert(form.at("timestamp"));
    }
    return stamps;
}

std::multiset<std::string> Expected(int first, int last) {
    std::multiset<std::string> stamps;
    for (int i = first; i <= last; ++i) {
        stamps.insert("2026-03-02T23:06:" + std::to_string(10 + i) + ".000Z");
    }
    return stamps;
}

TEST(ShareSender, EveryFrameOnceAcrossAnOutageAndRestarts) {
    TempFolder folder;
    const std::string spool = folder.Path("spool");
    // Held by pointer so the server can be destroyed mid-run and built again on the same port,
    // keeping the url the spooled frames go to.
    auto server = std::make_unique<FormServer>();
    const int port = server->port();
    const std::string url = server->Url();
    {
        auto sender = ShareSender::Start(QuickSetup(url, spool)).sender;
        ASSERT_TRUE(sender);
        sender->Offer(StampedBeacon(Stamp(1), 1));
        ASSERT_TRUE(server->WaitForForms(1));
        // Down only once the sender has its answer, or frame 1 would rightly be sent again.
        ASSERT_TRUE(WaitFor([&] { return sender->Status().sent == 1; }));
        server.reset();  // the server goes down
        for (int i = 2; i <= 4; ++i) {
            sender->Offer(StampedBeacon(Stamp(i), i));
        }
        sender->Settle({});
        // Waits until the status carries a reason, so the three offers have met the unreachable
        // server before the counts are read.
        ASSERT_TRUE(WaitFor([&] { return !sender->Status().reason.empty(); }));
        // Frames 2 to 4 wait; frame 1 was already taken.
        EXPECT_EQ(sender->Status().waiting, 3u);
        // The news counts what was kept when the first post failed, which depends on how
        // quickly the sending thread took up the offers: it is said once, whatever the count.
        const std::string news = AllNews(*sender);
        const std::string failed = " wait in " + spool + ": the server cannot be reached";
        const auto said = news.find(failed);
        ASSERT_NE(said, std::string::npos) << news;
        EXPECT_EQ(news.find(failed, said + 1), std::string::npos) << news;
        EXPECT_TRUE(news.starts_with("sharing: 1 frame wait") ||
                    news.starts_with("sharing: 2 frames wait") ||
                    news.starts_with("sharing: 3 frames wait"))
            << news;
        // The status text counts all three waiting frames, unlike the news, whose count depends on
        // timing.
        EXPECT_NE(ShareStatusText(sender->Status()).find("3 frames waiting (the server cannot"),
                  std::string::npos);
    }  // the program ends while the server is down
    // A new server on the old port stands for the mended one; only the spool carries frames 2 to 4
    // into the next run.
    server = std::make_unique<FormServer>(port);
    ASSERT_EQ(server->port(), port);
    {
        auto sender = ShareSender::Start(QuickSetup(url, spool)).sender;
        ASSERT_TRUE(sender);
        sender->Offer(StampedBeacon(Stamp(5), 5));
        // The new server never saw frame 1, so four forms are frames 2 to 4 from the spool plus
        // frame 5.
        ASSERT_TRUE(server->WaitForForms(4));
        sender->Settle({});
        EXPECT_EQ(sender->Status().waiting, 0u);
        // The count covers this run only: the three spooled frames and frame 5.
        EXPECT_EQ(sender->Status().sent, 4u);
    }
    {
        // Nothing is doubled by a further run.
        auto sender = ShareSender::Start(QuickSetup(url, spool)).sender;
        ASSERT_TRUE(sender);
        EXPECT_EQ(sender->Status().waiting, 0u);
    }
    std::multiset<std::string> stamps = Timestamps(*server);
    // Frame 1 went to the first server, which is gone; adding its stamp makes the set the five
    // frames, each once.
    stamps.insert("2026-03-02T23:06:11.000Z");
    EXPECT_EQ(stamps, Expected(1, 5));
}

TEST(ShareSender, RefusedFrameIsSetAsideOnceAndTheRestGoOn) {
    TempFolder folder;
    FormServer server;
    // 400 is a refusal, not a failure to retry: frame 1 is set aside and frame 2 goes next.
    server.AnswerNext({400});
    auto sender = ShareSender::Start(QuickSetup(server.Url(), folder.Path("spool"))).sender;
    ASSERT_TRUE(sender);
    sender->Offer(StampedBeacon(Stamp(1), 1));
    sender->Offer(StampedBeacon(Stamp(2), 2));
    ASSERT_TRUE(server.WaitForForms(1));
    sender->Settle({});
    EXPECT_EQ(Timestamps(server), Expected(2, 2));
    // Two posts, the refused one and frame 2; a retry of frame 1 would make three.
    EXPECT_EQ(server.Posts(), 2);
    const std::string news = AllNews(*sender);
    EXPECT_NE(news.find("refused the frame received 2026-03-02T23:06:11.000Z (NORAD 99001): the "
                        "server answers 400 Bad Request; set aside in " +
                        folder.Path("spool/rejected.log")),
              std::string::npos)
        << news;
    EXPECT_EQ(sender->Status().setAside, 1u);
    sender.reset();
    const std::string rejected = testkit::ReadBytes(folder.Path("spool/rejected.log"));
    // One line in rejected.log for the one refused frame.
    EXPECT_EQ(std::count(rejected.begin(), rejected.end(), '\n'), 1);
    // Set aside for good: the next run does not post it again.
    sender = ShareSender::Start(QuickSetup(server.Url(), folder.Path("spool"))).sender;
    sender->Settle({});
    // Still two posts after a fresh start on the same spool.
    EXPECT_EQ(server.Posts(), 2);
}

// Answers that say "not now" or none at all are tried again until the server takes the frame.
TEST(ShareSender, FailuresAreTriedAgainUntilTaken) {
    const struct {
        const char* what;
        std::function<void(FormServer&)> prepare;
        const char* reason;
    } cases[] = {
        {"unavailable",
         [](FormServer& s) {
             // Two failing answers in a row; the frame is taken on the third try.
             s.AnswerNext({503, 500});
         },
         "the server answers 503 Service Unavailable"},
        {"too many", [](FormServer& s) { s.AnswerNext({429}); },
         "the server answers 429 Too Many Requests"},
        {"hanging", [](FormServer& s) { s.HangNext(1); }, "the server does not answer"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        FormServer server;
        c.prepare(server);
        ShareSetup setup = QuickSetup(server.Url(), folder.Path("spool"));
        // Short, so the hanging case fails after 300 ms instead of the 2000 ms of QuickSetup.
        setup.postTimeout = 300ms;
        auto sender = ShareSender::Start(setup).sender;
        sender->Offer(StampedBeacon(Stamp(1), 1));
        ASSERT_TRUE(server.WaitForForms(1)) << c.what;
        sender->Settle({});
        // One stamp, though the server was posted to more than once in each case.
        EXPECT_EQ(Timestamps(server), Expected(1, 1)) << c.what;
        const std::string news = AllNews(*sender);
        EXPECT_NE(news.find(c.reason), std::string::npos) << c.what << ": " << news;
        EXPECT_NE(news.find("the server takes frames again"), std::string::npos) << c.what;
        EXPECT_EQ(sender->Status().waiting, 0u) << c.what;
    }
}

TEST(ShareSender, GarbageAnswersAndRedirectionsAreNotTaken) {
    TempFolder folder;
    {
        testkit::GarbageServer garbage;
        const std::string url = "http://127.0.0.1:" + std::to_string(garbage.port()) + "/x";
        auto sender = ShareSender::Start(QuickSetup(url, folder.Path("spool"))).sender;
        sender->Offer(StampedBeacon(Stamp(1), 1));
        // At least three connections show the frame was tried again after each garbage answer, and
        // it still waits.
        ASSERT_TRUE(WaitFor([&] { return garbage.Connections() >= 3; }));
        EXPECT_EQ(sender->Status().waiting, 1u);
        EXPECT_EQ(sender->Status().reason, "the server's answer is no HTTP answer");
    }
    FormServer elsewhere;
    FormServer server;
    // The first two posts are answered with redirections pointing at elsewhere.
    server.AnswerNext({307, 308}, elsewhere.Url());
    // No offer here: the frame kept in the spool by the garbage run is the one posted, three times
    // to the first server and never to elsewhere.
    auto sender = ShareSender::Start(QuickSetup(server.Url(), folder.Path("spool"))).sender;
    ASSERT_TRUE(server.WaitForForms(1));
    EXPECT_EQ(elsewhere.Posts(), 0);
    EXPECT_EQ(server.Posts(), 3);
    const std::string news = AllNews(*sender);
    EXPECT_NE(news.find("the server answers 307, sending elsewhere (" + elsewhere.Url() +
                        "): not followed"),
              std::string::npos)
        << news;
}

TEST(ShareSender, OnlyNumberedSpacecraftWithReceiveTimesAreShared) {
    TempFolder folder;
    FormServer server;
    ShareSetup setup = QuickSetup(server.Url(), folder.Path("spool"));
    // VELMORRA loses its number, so its beacons are dropped, with one news line.
    setup.settings.norad.erase("VELMORRA");
    auto sender = ShareSender::Start(setup).sender;
    for (int i = 1; i <= 2; ++i) {
        sender->Offer(StampedBeacon(Stamp(i), i, kSpacecraft[1].callSign));
        // An unknown call sign is dropped with no news at all, as the two expected lines show.
        sender->Offer(StampedBeacon(Stamp(i), i, "QX0XYZ"));
        // Each dropped kind is offered twice, yet each news line appears once.
        sender->Offer(StampedBeacon("not a stamp", i));
    }
    sender->Offer(StampedBeacon(Stamp(3), 3));
    ASSERT_TRUE(server.WaitForForms(1));
    sender->Settle({});
    EXPECT_EQ(Timestamps(server), Expected(3, 3));
    EXPECT_EQ(AllNews(*sender),
              "sharing: VELMORRA has no NORAD number: its beacons are not shared\n"
              "sharing: beacons without a receive time are not shared\n");
}

int Count(const std::string& text, const std::string& part) {
    int count = 0;
    // Counts overlapping matches too, since each search restarts one byte past the last match.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// A full disk for each file the spool writes: the sender backs off as from any other failure,
// says so once, and posts no frame again that it could not note as sent or set aside.
TEST(ShareSender, SpoolThatCannotBeWrittenBacksOffAndPostsNothingTwice) {
    const struct {
        const char* file;
        bool keptBefore;           // a frame waits in the spool before the disk is full
        std::vector<int> answers;  // the server's, then 201
        rlim_t limit;              // a frame's line in frames.log and rejected.log: >200 bytes
        const char* problem;
        int posts;  // once the disk has room again and nothing waits
    } cases[] = {
        {"done.log", true, {}, 1, "cannot note a shared frame in ", 1},
        {"rejected.log", true, std::vector<int>(5000, 400), 100,
         "cannot set a refused frame aside in ", 1},
        {"frames.log", false, {}, 1, "cannot keep a frame for sharing in ", 1},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const std::string spool = folder.Path("spool");
        // For done.log and rejected.log a frame waits before the limit, so the answer to its first
        // post must go to a file that cannot grow.
        if (c.keptBefore) {
            auto kept = ShareSpool::Open(spool).spool;
            ASSERT_TRUE(kept);
            // Keep returns a failure, empty when the frame is kept.
            ASSERT_FALSE(kept->Keep({.norad = 99001,
                                     .timestamp = "2026-03-02T23:06:11.000Z",
                                     .hex = std::string(200, 'A')}));
        }
        FormServer server;
        server.AnswerNext(c.answers);
        std::vector<BeaconRecord> beacons;
        for (int i = 1; i <= 4; ++i) {
            beacons.push_back(StampedBeacon(Stamp(i), i));
        }
        std::unique_ptr<ShareSender> sender;
        {
            // Stands for a full disk while it lives; writes past the limit fail until the closing
            // brace.
            const testkit::FileSizeLimit full(c.limit);
            sender = ShareSender::Start(QuickSetup(server.Url(), spool)).sender;
            ASSERT_TRUE(sender) << c.file;
            if (c.keptBefore) {
                // One post, whose answer cannot be written down, so the frame stays waiting.
                ASSERT_TRUE(WaitFor([&] { return server.Posts() >= 1; })) << c.file;
            } else {
                for (int i = 0; i < 3; ++i) {
                    sender->Offer(beacons[i]);
                }
                sender->Settle({});
            }
            // Many retry waits: a sender that did not back off would post again and again.
            std::this_thread::sleep_for(400ms);
            // Still one post, or none, after 400 ms: the sender backed off instead of posting
            // again.
            EXPECT_EQ(server.Posts(), c.keptBefore ? 1 : 0) << c.file;
        }
        if (!c.keptBefore) {
            // The three frames offered while frames.log could not grow were never kept, so only
            // this fourth one is posted.
            sender->Offer(beacons[3]);
        }
        ASSERT_TRUE(WaitFor([&] {
            return server.Posts() >= c.posts && sender->Status().waiting == 0;
        })) << c.file;
        // For the rejected.log case one post in all: once there is room, the refusal already
        // received is written without posting again.
        EXPECT_EQ(server.Posts(), c.posts) << c.file;
        const std::string news = AllNews(*sender);
        // The problem is said once, however many retries met it.
        EXPECT_EQ(Count(news, c.problem + spool), 1) << c.file << ": " << news;
        EXPECT_EQ(Count(news, "set aside in"), c.answers.empty() ? 0 : 1) << c.file << ": " << news;
        sender.reset();
        const std::string rejected = std::filesystem::exists(spool + "/rejected.log")
                                         ? testkit::ReadBytes(spool + "/rejected.log")
                                         : "";
        // Only the rejected.log case leaves a line there, one for the refused frame.
        EXPECT_EQ(std::count(rejected.begin(), rejected.end(), '\n'), c.answers.empty() ? 0 : 1)
            << c.file;
        // Nothing is sent again by the next run either.
        sender = ShareSender::Start(QuickSetup(server.Url(), spool)).sender;
        ASSERT_TRUE(sender);
        // A fresh run finds nothing waiting, so nothing is posted twice.
        EXPECT_EQ(sender->Status().waiting, 0u) << c.file;
    }
}

TEST(ShareSender, RetriesComeSoonThenLessOften) {
    // By these checks the first wait is at most 10 s, the third is longer, and the fiftieth equals
    // the sixth and is at most 5 minutes.
    const RetrySchedule schedule;
    EXPECT_LE(schedule.After(1), 10s);
    EXPECT_LT(schedule.After(1), schedule.After(3));
    EXPECT_EQ(schedule.After(50), schedule.After(6));
    EXPECT_LE(schedule.After(50), 5min);
}

}  // namespace
}  // namespace hk
