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

void CheckRows(const std::vector<HeardBeacon>& beacons, bool mostlyNew) {
    SCOPED_TRACE(testing::Message() << beacons.size() << (mostlyNew ? " new" : " known"));
    RowPreparer rows(beacons, mostlyNew);
    for (std::size_t i = 0; i < beacons.size(); ++i) {
        const BeaconRow& identity = rows.Identity(i);
        const BeaconRow expected = RowOf(beacons[i].payload);
        ASSERT_EQ(identity.hash, expected.hash) << i;
        ASSERT_EQ(identity.obcTime, expected.obcTime) << i;
        ASSERT_STREQ(identity.spacecraft, expected.spacecraft) << i;
        if (i % 7 == 3) {
            continue;  // a beacon the archive holds: its row is never asked for
        }
        const PreparedBeacon& prepared = rows.Row();
        RawWords words;
        PackRawWords(beacons[i].payload, words);
        ASSERT_EQ(prepared.row.hash, expected.hash) << i;
        ASSERT_EQ(prepared.row.obcTime, expected.obcTime) << i;
        ASSERT_STREQ(prepared.row.spacecraft, expected.spacecraft) << i;
        ASSERT_EQ(
            std::memcmp(prepared.row.values.data(), expected.values.data(), sizeof expected.values),
            0)
            << i;
        ASSERT_EQ(prepared.words, words) << i;
    }
}

// Batches below, at and well beyond what is prepared on a thread and what it keeps ahead;
// rows asked for as they are needed, or not at all for some beacons.
TEST(RowPreparer, GivesEveryBeaconItsOwnRowInOrder) {
    for (const bool mostlyNew : {true, false}) {
        for (const std::size_t count : {1u, 255u, 256u, 1023u, 1024u, 1025u, 5000u}) {
            CheckRows(Beacons(count), mostlyNew);
        }
    }
}

// A batch that fails part way leaves the rest unprepared; the thread must not hang.
TEST(RowPreparer, StopsWhenTheWriterStopsEarly) {
    const auto beacons = Beacons(5000);
    for (const std::size_t taken : {0u, 1u, 700u, 3000u}) {
        RowPreparer rows(beacons, true);
        for (std::size_t i = 0; i < taken; ++i) {
            rows.Identity(i);
        }
    }
}

}  // namespace
}  // namespace hk::archive
