#include "row_preparer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "log_builder.h"

namespace hk::archive {
namespace {

std::vector<HeardBeacon> Beacons(std::size_t count) {
    std::vector<HeardBeacon> beacons;
    for (std::size_t i = 0; i < count; ++i) {
        testkit::BeaconBuilder builder(i % 3 ? "QX0PRV" : "QX0VLM");
        builder.ObcSeconds(799200000 + static_cast<std::uint32_t>(i))
            .ChannelRaw(1, static_cast<int>(i % 4096));
        const auto& payload = builder.Payload();
        beacons.push_back({{payload.begin(), payload.end()}, ""});
    }
    return beacons;
}

// Batches below, at and well beyond what is prepared on a thread and what it keeps ahead.
TEST(RowPreparer, GivesEveryBeaconItsOwnRowInOrder) {
    for (const std::size_t count : {1u, 255u, 256u, 1023u, 1024u, 1025u, 5000u}) {
        SCOPED_TRACE(count);
        const auto beacons = Beacons(count);
        RowPreparer rows(beacons);
        for (std::size_t i = 0; i < count; ++i) {
            const PreparedBeacon& prepared = rows.Next(i);
            const BeaconRow expected = RowOf(beacons[i].payload);
            RawWords words;
            PackRawWords(beacons[i].payload, words);
            ASSERT_EQ(prepared.row.hash, expected.hash) << i;
            ASSERT_EQ(prepared.row.obcTime, expected.obcTime) << i;
            ASSERT_STREQ(prepared.row.spacecraft, expected.spacecraft) << i;
            ASSERT_EQ(std::memcmp(prepared.row.values.data(), expected.values.data(),
                                  sizeof expected.values),
                      0)
                << i;
            ASSERT_EQ(prepared.words, words) << i;
        }
    }
}

// A batch that fails part way leaves the rest unprepared; the thread must not hang.
TEST(RowPreparer, StopsWhenTheWriterStopsEarly) {
    const auto beacons = Beacons(5000);
    for (const std::size_t taken : {0u, 1u, 700u, 3000u}) {
        RowPreparer rows(beacons);
        for (std::size_t i = 0; i < taken; ++i) {
            rows.Next(i);
        }
    }
}

}  // namespace
}  // namespace hk::archive
