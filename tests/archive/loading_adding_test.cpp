/*
 * Checks that adding a loading's sources to an archive stores every beacon the loading read, not
 * only those its store holds. Each case fills a Loading by reading KISS logs or by live reception,
 * and first requires the store to be full. AddLoadingSources then writes the sources to a fresh
 * archive in transactions of 300, reporting progress to a callback that can stop it. The test
 * checks the counts, the sources reported as not read, the progress reports, and that every stored
 * beacon has a non-empty rxText.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "archive_store.h"
#include "kiss_reader.h"
#include "live_reception.h"
#include "loading_adding.h"
#include "loading_sources.h"
#include "log_builder.h"
#include "test_files.h"

namespace hk::archive {

// Lets gtest print a SourceNotRead when the comparison of notRead fails, showing its path, its
// reason and how many of its beacons were added from what was held.
void PrintTo(const SourceNotRead& source, std::ostream* out) {
    *out << source.path << " (" << source.why << ") " << source.heldAdded << " of "
         << source.beacons;
}

namespace {

using std::chrono::system_clock;

// count beacons numbered from first, each after a stamp of its own; the numbers tell the
// beacons apart.
testkit::LogBuilder Beacons(int first, int count) {
    testkit::LogBuilder log;
    for (int number = first; number < first + count; ++number) {
        char stamp[32];
        // Minutes and seconds come from the number, so number 75 gives "10:01:15". The stamps
        // repeat every 3600 numbers, while the OBC seconds still differ.
        std::snprintf(stamp, sizeof stamp, "2026-12-13 10:%02d:%02d", number / 60 % 60,
                      number % 60);
        log.TimeStamp(stamp);
        // The number goes into both the OBC seconds and channel 1, so no two beacons of one log
        // are equal.
        log.Beacon(testkit::BeaconBuilder().ObcSeconds(800000000u + number).ChannelRaw(1, number));
    }
    return log;
}

// The store can hold only part of a log this large, so the archive's count shows whether beacons
// beyond the store were added.
constexpr int kMoreThanTheStore = kStoreCapacity + 200;
// A live reception's source is reported under this address when it appears in notRead.
constexpr const char* kServer = "127.0.0.1:8001";

// What the loading's logs were, and what adding them to the archive should come to.
struct Case {
    const char* what;
    // Fills the loading as the window would, in a folder of the test's own.
    std::function<void(Loading&, const testkit::TempFolder&)> fill;
    // -1: every beacon of the loading.
    std::int64_t added;
    // Expected LoadingAdded::notRead. An empty path stands for the test folder's gone.kss, which
    // is known only once the folder exists.
    std::vector<SourceNotRead> notRead;
};

// Feeds one block of framed beacons to a reception that records to recordFolder. The cases pass an
// empty folder for frames that are not recorded.
void Receive(Loading& loading, const std::string& recordFolder, int first, int count) {
    LiveReception reception(loading, kServer, recordFolder);
    reception.Feed(Beacons(first, count).bytes(), system_clock::now(), {});
}

TEST(LoadingAdding, EveryBeaconOfTheLoadingGoesToTheArchive) {
    const Case cases[] = {
        {"a log larger than the store",
         [](Loading& loading, const testkit::TempFolder& folder) {
             ReadKissLog(loading, folder.Write("large.kss", Beacons(0, kMoreThanTheStore).bytes()));
         },
         kMoreThanTheStore,
         {}},
        {"a server's frames recorded to the day's log",
         [](Loading& loading, const testkit::TempFolder& folder) {
             Receive(loading, folder.Path("received"), 0, kMoreThanTheStore);
         },
         kMoreThanTheStore,
         {}},
        // The newest beacons are held: all of the server's, none of the log read before.
        {"a server's frames not recorded, after a log",
         [](Loading& loading, const testkit::TempFolder& folder) {
             // Under the Newest rule, the server's frames push the log's 5 beacons out of the
             // store.
             loading.SetStoreRule(StoreRule::Newest);
             ReadKissLog(loading, folder.Write("before.kss", Beacons(0, 5).bytes()));
             Receive(loading, {}, 5, kMoreThanTheStore);
         },
         5 + kStoreCapacity,
         {{.path = kServer,
           .why = "",
           .heldInstead = true,
           .heldAdded = kStoreCapacity,
           .beacons = kMoreThanTheStore}}},
        {"a log whose reading was stopped, and one not reached",
         [](Loading& loading, const testkit::TempFolder& folder) {
             const std::string first = folder.Write("first.kss", Beacons(0, 5000).bytes());
             ReadObserver stopAtOnce;
             // Returning false at the first progress report stops the read, so fewer than 5000
             // beacons enter the loading.
             stopAtOnce.onProgress = [](std::uint64_t, std::uint64_t) { return false; };
             ReadKissLog(loading, first, stopAtOnce);
             // The log is marked as not reached, so none of its beacons belong to the loading. An
             // expected count of -1 then means exactly what the loading counted.
             loading.AddLog(folder.Write("next.kss", Beacons(5000, 5).bytes())).reached = false;
             ASSERT_TRUE(loading.Logs().front().result.cancelled);
             ASSERT_LT(loading.BeaconsInLoading(), 5000);
         },
         -1,
         {}},
        {"a log removed since it was read",
         [](Loading& loading, const testkit::TempFolder& folder) {
             ReadKissLog(loading, folder.Write("gone.kss", Beacons(0, 5).bytes()));
             ReadKissLog(loading, folder.Write("large.kss", Beacons(5, kMoreThanTheStore).bytes()));
             // Once gone.kss is deleted it cannot be read again, so only its 5 held beacons can be
             // added. It is reported with the system's error text.
             std::filesystem::remove(folder.Path("gone.kss"));
         },
         5 + kMoreThanTheStore,
         {{.path = "",  // filled in below
           .why = "No such file or directory",
           .heldInstead = true,
           .heldAdded = 5,
           .beacons = 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testkit::TempFolder folder;
        Loading loading;
        loading.Begin();
        c.fill(loading, folder);
        // Every case must fill the store, so any beacons the archive gets beyond kStoreCapacity
        // did not come from the store alone.
        ASSERT_EQ(loading.BeaconCount(), kStoreCapacity);

        const auto store = OpenArchive(folder.Path("archive.db"), ArchiveAccess::Add);
        std::vector<LoadingAddingProgress> progress;
        // 300 beacons per transaction. The callback keeps each report and returns true so the
        // adding goes on.
        const LoadingAdded added = AddLoadingSources(*store, "GS", SourcesOfLoading(loading), 300,
                                                     [&](const LoadingAddingProgress& now) {
                                                         progress.push_back(now);
                                                         return true;
                                                     });
        // A case's -1 is resolved here to the loading's own beacon count.
        const std::uint64_t expected = c.added < 0
                                           ? static_cast<std::uint64_t>(loading.BeaconsInLoading())
                                           : static_cast<std::uint64_t>(c.added);
        EXPECT_FALSE(added.stopped);
        EXPECT_EQ(added.counts.added, expected);
        // The archive is new, so nothing can already be there.
        EXPECT_EQ(added.counts.alreadyThere, 0u);
        EXPECT_EQ(store->BeaconCount(), expected);
        std::vector<SourceNotRead> notRead = c.notRead;
        for (SourceNotRead& source : notRead) {
            if (source.path.empty()) {
                source.path = folder.Path("gone.kss");
            }
        }
        EXPECT_EQ(added.notRead, notRead);
        // Each transaction was told, the last with every count.
        ASSERT_FALSE(progress.empty());
        // There is at least one report per full transaction; for example, 1000 expected beacons
        // need at least 3.
        EXPECT_GE(progress.size(), expected / 300);
        EXPECT_EQ(progress.back().counts.added, expected);
        EXPECT_EQ(progress.back().bytesRead, progress.back().bytesTotal);
        std::uint64_t unstamped = 0;
        // Counts beacons stored without receive text. Every generated beacon follows a time stamp,
        // so the count must be zero.
        store->ReadBeacons({}, [&](const StoredBeacon& beacon) {
            unstamped += beacon.rxText.empty() ? 1 : 0;
            return true;
        });
        EXPECT_EQ(unstamped, 0u);
    }
}

// A stop asked for (the window closing) ends the adding after the transaction done.
TEST(LoadingAdding, StopsWhenAsked) {
    testkit::TempFolder folder;
    Loading loading;
    loading.Begin();
    ReadKissLog(loading, folder.Write("large.kss", Beacons(0, kMoreThanTheStore).bytes()));
    const auto store = OpenArchive(folder.Path("archive.db"), ArchiveAccess::Add);
    const LoadingAdded added =
        AddLoadingSources(*store, "GS", SourcesOfLoading(loading), 300,
                          [](const LoadingAddingProgress& now) { return now.counts.added == 0; });
    EXPECT_TRUE(added.stopped);
    EXPECT_EQ(added.counts.added, 300u);
    EXPECT_EQ(store->BeaconCount(), 300u);
}

}  // namespace
}  // namespace hk::archive
