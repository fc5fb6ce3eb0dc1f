/*
 * Checks PlaceOfChannel, which maps a channel number to a tab, row and column of the three-tab
 * grid, and RowGeometry, which turns a grid place into pixel positions. The table test pins sample
 * channels: tab 0 fills row by row, three channels to a row, while tabs 1 and 2 fill each column
 * from the top down. The sweep checks that every channel below kChannelCount lands inside the grid
 * and that no two channels share a place.
 */
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "beacon_record.h"
#include "channel_placement.h"

namespace hk {
namespace {

TEST(ChannelPlacement, FollowsThePlacementTable) {
    struct Case {
        int channel;
        GridPlace place;
    };
    // For example, channel 3 opens row 1 of tab 0; channel 47 is the twelfth channel of tab 1 and
    // ends column 0, so channel 48 starts column 1; and on tab 2, channels 96 to 101 fill rows 0
    // to 5 of column 2.
    const Case cases[] = {
        // "CDH/EPS" fills rows left to right.
        {.channel = 0, .place = {.tab = 0, .row = 0, .column = 0}},
        {.channel = 1, .place = {.tab = 0, .row = 0, .column = 1}},
        {.channel = 2, .place = {.tab = 0, .row = 0, .column = 2}},
        {.channel = 3, .place = {.tab = 0, .row = 1, .column = 0}},
        {.channel = 31, .place = {.tab = 0, .row = 10, .column = 1}},
        {.channel = 35, .place = {.tab = 0, .row = 11, .column = 2}},
        // "Solar" and "IMU" fill columns top down.
        {.channel = 36, .place = {.tab = 1, .row = 0, .column = 0}},
        {.channel = 37, .place = {.tab = 1, .row = 1, .column = 0}},
        {.channel = 47, .place = {.tab = 1, .row = 11, .column = 0}},
        {.channel = 48, .place = {.tab = 1, .row = 0, .column = 1}},
        {.channel = 71, .place = {.tab = 1, .row = 11, .column = 2}},
        {.channel = 72, .place = {.tab = 2, .row = 0, .column = 0}},
        {.channel = 95, .place = {.tab = 2, .row = 11, .column = 1}},
        {.channel = 96, .place = {.tab = 2, .row = 0, .column = 2}},
        {.channel = 101, .place = {.tab = 2, .row = 5, .column = 2}},
    };
    for (const Case& c : cases) {
        const GridPlace place = PlaceOfChannel(c.channel);
        // Prints the actual place field by field, next to the channel number.
        EXPECT_EQ(place, c.place) << "channel " << c.channel << " at tab " << place.tab << " row "
                                  << place.row << " column " << place.column;
    }
}

TEST(ChannelPlacement, EveryChannelHasAPlaceOfItsOwnInsideTheGrid) {
    // Each place is stored as a (tab, row, column) triple; insert(...).second is false when that
    // place is already taken.
    std::set<std::tuple<int, int, int>> taken;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const GridPlace place = PlaceOfChannel(channel);
        EXPECT_TRUE(place.tab >= 0 && place.tab < kGridTabCount) << channel;
        EXPECT_TRUE(place.row >= 0 && place.row < kGridRows) << channel;
        EXPECT_TRUE(place.column >= 0 && place.column < 3) << channel;
        EXPECT_TRUE(taken.insert({place.tab, place.row, place.column}).second) << channel;
    }
}

TEST(ChannelPlacement,
     RowsAreSixteenPixelsApartInColumnsAtEightTwoHundredThirtyTwoAndFourFiftySix) {
    struct Case {
        GridPlace place;
        int optionX;
        int top;
    };
    // These cases fit an option x of 8 + 224 * column and a top of 32 + 16 * row; for example, row
    // 11 gives 32 + 176 = 208.
    const Case cases[] = {
        {.place = {.tab = 0, .row = 0, .column = 0}, .optionX = 8, .top = 32},
        {.place = {.tab = 1, .row = 1, .column = 1}, .optionX = 232, .top = 48},
        {.place = {.tab = 2, .row = 11, .column = 2}, .optionX = 456, .top = 208},
    };
    for (const Case& c : cases) {
        const GridRowGeometry geometry = RowGeometry(c.place);
        EXPECT_EQ(geometry.optionX, c.optionX);
        EXPECT_EQ(geometry.top, c.top);
    }
}

}  // namespace
}  // namespace hk
