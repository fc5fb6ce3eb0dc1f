#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "calibrations.h"

namespace hk {

// Everything particular to Perivane and Velmorra: who sends their beacons and, for each
// housekeeping channel, where its field lies, how it is calibrated and shown, and where the
// window's grid puts it. The decoder, the grid, the limits, the log generator and the tests all
// read these tables, so a new channel is one more row.

enum class FieldReader { U16, S16, Temp12, U32, S32, Byte };
enum class DisplayForm { Integer, TwoDecimals };

using Conversion = double (*)(double x);

constexpr int FieldWidth(FieldReader reader) {
    switch (reader) {
        case FieldReader::Byte:
            return 1;
        case FieldReader::U16:
        case FieldReader::S16:
        case FieldReader::Temp12:
            return 2;
        case FieldReader::U32:
        case FieldReader::S32:
            return 4;
    }
    return 0;
}

// Where a channel's row sits in the window's grid: tab, row top down, column left to right.
struct GridPlace {
    int tab = 0;
    int row = 0;
    int column = 0;

    friend bool operator==(const GridPlace&, const GridPlace&) = default;
};

inline constexpr std::array<std::string_view, 3> kGridTabCaptions = {"CDH/EPS", "Solar", "IMU"};
inline constexpr int kGridTabCount = static_cast<int>(kGridTabCaptions.size());
inline constexpr int kGridRows = 12;
inline constexpr int kGridColumns = 3;

struct Channel {
    std::string_view caption;
    int offset;  // payload offset of the field's first byte
    FieldReader reader;
    Conversion convert;
    std::string_view unit;  // empty: the channel has no unit
    DisplayForm form;
    GridPlace place;
};

// A spacecraft of ours: everything the programs know of it apart from its channels, which all
// spacecraft share. Its place in kSpacecraft is its sender group (SenderGroup).
struct Spacecraft {
    const char* name;       // as the outputs, options and settings write it: "PERIVANE"
    const char* shownName;  // as the window shows it: "Perivane"
    std::string_view callSign;
    std::uint32_t colour;  // 0xRRGGBB of its series in the charts
};

// The destination call sign of every beacon.
inline constexpr std::string_view kBeaconDestination = "CQ";

inline constexpr auto kSpacecraft = std::to_array<Spacecraft>({
    {.name = "PERIVANE", .shownName = "Perivane", .callSign = "QX0PRV", .colour = 0x209FDF},
    {.name = "VELMORRA", .shownName = "Velmorra", .callSign = "QX0VLM", .colour = 0x2E8B57},
});

// The housekeeping channels in beacon order; the index is the channel number everywhere.
// clang-format off
inline constexpr auto kChannels = [] {
    using enum FieldReader;
    using enum DisplayForm;
    using namespace calibration;
    return std::to_array<Channel>({
    //   caption            offset reader  calibration       unit  form         tab row column
        {"Phase",              22, U16,    Raw,              "",   Integer,     {0,  0, 0}},  // 0
        {"Beacon Count",       28, U16,    Raw,              "",   Integer,     {0,  0, 1}},  // 1
        {"TX Count",           30, U16,    Raw,              "",   Integer,     {0,  0, 2}},  // 2
        {"RXCount",            32, U16,    Raw,              "",   Integer,     {0,  1, 0}},  // 3
        {"CDH 1.5V",           34, S16,    Volts,            "V",  TwoDecimals, {0,  1, 1}},  // 4
        {"Radio 3.3V",         36, S16,    HalfVolts,        "V",  TwoDecimals, {0,  1, 2}},  // 5
        {"Radio VBatt",        38, S16,    RadioBattery,     "V",  TwoDecimals, {0,  2, 0}},  // 6
        {"IMU #1 3.3V",        40, S16,    HalfVolts,        "V",  TwoDecimals, {0,  2, 1}},  // 7
        {"IMU #2 3.3V",        42, S16,    HalfVolts,        "V",  TwoDecimals, {0,  2, 2}},  // 8
        {"DAC 3.3V",           44, S16,    HalfVolts,        "V",  TwoDecimals, {0,  3, 0}},  // 9
        {"ADC 3.3V",           46, S16,    HalfVolts,        "V",  TwoDecimals, {0,  3, 1}},  // 10
        {"CDH 3.3V",           48, S16,    HalfVolts,        "V",  TwoDecimals, {0,  3, 2}},  // 11
        {"CDH Temp",           50, Temp12, Quarter,          "C",  TwoDecimals, {0,  4, 0}},  // 12
        {"EPS1 Batch",         52, U16,    Volts,            "",   TwoDecimals, {0,  4, 1}},  // 13
        {"EPS1 BatLD",         54, U16,    HalfVolts,        "",   TwoDecimals, {0,  4, 2}},  // 14
        {"EPS1 5V",            56, U16,    Volts,            "V",  TwoDecimals, {0,  5, 0}},  // 15
        {"EPS1 3.3V",          58, U16,    Volts,            "V",  TwoDecimals, {0,  5, 1}},  // 16
        {"EPS1 1.5V",          60, U16,    Volts,            "V",  TwoDecimals, {0,  5, 2}},  // 17
        {"EPS1 SpV",           62, U16,    SolarVolts,       "V",  TwoDecimals, {0,  6, 0}},  // 18
        {"EPS1 VBatSat",       64, U16,    BatteryVolts,     "V",  TwoDecimals, {0,  6, 1}},  // 19
        {"EPS1 GND",           66, U16,    Volts,            "V",  TwoDecimals, {0,  6, 2}},  // 20
        {"EPS1 Temp",          68, Temp12, Quarter,          "C",  TwoDecimals, {0,  7, 0}},  // 21
        {"FIPEX Temp",         70, U16,    FipexTemp,        "C",  TwoDecimals, {0,  7, 1}},  // 22
        {"MTQ Temp",           72, U16,    Volts,            "C",  TwoDecimals, {0,  7, 2}},  // 23
        {"Battery Temp",       74, U16,    Volts,            "C",  TwoDecimals, {0,  8, 0}},  // 24
        {"5V Reg Temp",        76, U16,    RegulatorTemp,    "C",  TwoDecimals, {0,  8, 1}},  // 25
        {"EPS2 GND",           78, U16,    Volts,            "",   TwoDecimals, {0,  8, 2}},  // 26
        {"EPS2 GND",           80, U16,    Volts,            "",   TwoDecimals, {0,  9, 0}},  // 27
        {"EPS2 GND",           82, U16,    Volts,            "V",  TwoDecimals, {0,  9, 1}},  // 28
        {"EPS2 GND",           84, U16,    Volts,            "V",  TwoDecimals, {0,  9, 2}},  // 29
        {"EPS2 Temp",          86, Temp12, Quarter,          "C",  TwoDecimals, {0, 10, 0}},  // 30
        {"SP1 D1",             88, U16,    Volts,            "mA", TwoDecimals, {0, 10, 1}},  // 31
        {"SP1 D2",             90, U16,    Volts,            "mA", TwoDecimals, {0, 10, 2}},  // 32
        {"SP1 D3",             92, U16,    Volts,            "mA", TwoDecimals, {0, 11, 0}},  // 33
        {"SP1 D5",             94, U16,    Volts,            "mA", TwoDecimals, {0, 11, 1}},  // 34
        {"SP1 D6",             96, U16,    Volts,            "mA", TwoDecimals, {0, 11, 2}},  // 35
        {"SP1 D4",             98, U16,    Volts,            "mA", TwoDecimals, {1,  0, 0}},  // 36
        {"SP1 VO",            100, U16,    Volts,            "V",  TwoDecimals, {1,  1, 0}},  // 37
        {"SP1 3.3V",          102, U16,    Volts,            "V",  TwoDecimals, {1,  2, 0}},  // 38
        {"SP1 Temp",          104, Temp12, Quarter,          "C",  TwoDecimals, {1,  3, 0}},  // 39
        {"SP2 D1",            106, U16,    Volts,            "mA", TwoDecimals, {1,  4, 0}},  // 40
        {"SP2 D2",            108, U16,    Volts,            "mA", TwoDecimals, {1,  5, 0}},  // 41
        {"SP2 D3",            110, U16,    Volts,            "mA", TwoDecimals, {1,  6, 0}},  // 42
        {"SP2 D5",            112, U16,    Volts,            "mA", TwoDecimals, {1,  7, 0}},  // 43
        {"SP2 D6",            114, U16,    Volts,            "mA", TwoDecimals, {1,  8, 0}},  // 44
        {"SP2 D4",            116, U16,    Volts,            "mA", TwoDecimals, {1,  9, 0}},  // 45
        {"SP2 VO",            118, U16,    Volts,            "V",  TwoDecimals, {1, 10, 0}},  // 46
        {"SP2 3.3V",          120, U16,    Volts,            "V",  TwoDecimals, {1, 11, 0}},  // 47
        {"SP2 Temp",          122, Temp12, Quarter,          "C",  TwoDecimals, {1,  0, 1}},  // 48
        {"SP3D1",             124, U16,    Volts,            "mA", TwoDecimals, {1,  1, 1}},  // 49
        {"SP3 D2",            126, U16,    Volts,            "mA", TwoDecimals, {1,  2, 1}},  // 50
        {"SP3 D3",            128, U16,    Volts,            "mA", TwoDecimals, {1,  3, 1}},  // 51
        {"SP3 D5",            130, U16,    Volts,            "mA", TwoDecimals, {1,  4, 1}},  // 52
        {"SP3 D6",            132, U16,    Volts,            "mA", TwoDecimals, {1,  5, 1}},  // 53
        {"SP3 D4",            134, U16,    Volts,            "mA", TwoDecimals, {1,  6, 1}},  // 54
        {"SP3 VO",            136, U16,    Volts,            "V",  TwoDecimals, {1,  7, 1}},  // 55
        {"SP3 3.3V",          138, U16,    Volts,            "V",  TwoDecimals, {1,  8, 1}},  // 56
        {"SP3 Temp",          140, Temp12, Quarter,          "C",  TwoDecimals, {1,  9, 1}},  // 57
        {"BD4 D1",            142, U16,    Volts,            "mA", TwoDecimals, {1, 10, 1}},  // 58
        {"BD4 D2",            144, U16,    Volts,            "mA", TwoDecimals, {1, 11, 1}},  // 59
        {"BD4 D3",            146, U16,    Volts,            "mA", TwoDecimals, {1,  0, 2}},  // 60
        {"BD4 D5",            148, U16,    Volts,            "mA", TwoDecimals, {1,  1, 2}},  // 61
        {"BD4 D6",            150, U16,    Volts,            "mA", TwoDecimals, {1,  2, 2}},  // 62
        {"BD4 D4",            152, U16,    Volts,            "mA", TwoDecimals, {1,  3, 2}},  // 63
        {"BD4 VO",            154, U16,    Volts,            "V",  TwoDecimals, {1,  4, 2}},  // 64
        {"BD4 3.3V",          156, U16,    Volts,            "V",  TwoDecimals, {1,  5, 2}},  // 65
        {"BD4 Temp",          158, Temp12, Quarter,          "C",  TwoDecimals, {1,  6, 2}},  // 66
        {"SP1 Mag X",         160, S16,    Gauss,            "",   TwoDecimals, {1,  7, 2}},  // 67
        {"SP1 Mag Y",         162, S16,    Gauss,            "",   TwoDecimals, {1,  8, 2}},  // 68
        {"SP1 Mag Z",         164, S16,    Gauss,            "",   TwoDecimals, {1,  9, 2}},  // 69
        {"SP1 Mag Temp",      166, S16,    Quarter,          "C",  TwoDecimals, {1, 10, 2}},  // 70
        {"SP2 Mag X",         168, S16,    Gauss,            "",   TwoDecimals, {1, 11, 2}},  // 71
        {"SP2 Mag Y",         170, S16,    Gauss,            "",   TwoDecimals, {2,  0, 0}},  // 72
        {"SP2 Mag Z",         172, S16,    Gauss,            "",   TwoDecimals, {2,  1, 0}},  // 73
        {"SP2 Mag Temp",      174, S16,    Quarter,          "C",  TwoDecimals, {2,  2, 0}},  // 74
        {"SP3 Mag X",         176, S16,    Gauss,            "",   TwoDecimals, {2,  3, 0}},  // 75
        {"SP3 Mag Y",         178, S16,    Gauss,            "",   TwoDecimals, {2,  4, 0}},  // 76
        {"SP3 Mag Z",         180, S16,    Gauss,            "",   TwoDecimals, {2,  5, 0}},  // 77
        {"SP3 Mag Temp",      182, S16,    Quarter,          "C",  TwoDecimals, {2,  6, 0}},  // 78
        {"BD4 Mag X",         184, S16,    Gauss,            "",   TwoDecimals, {2,  7, 0}},  // 79
        {"BD4 Mag Y",         186, S16,    Gauss,            "",   TwoDecimals, {2,  8, 0}},  // 80
        {"BD4 Mag Z",         188, S16,    Gauss,            "",   TwoDecimals, {2,  9, 0}},  // 81
        {"BD4 Mag Temp",      190, S16,    Quarter,          "C",  TwoDecimals, {2, 10, 0}},  // 82
        {"IMU2 Temp",         192, S32,    Imu2Temp,         "C",  TwoDecimals, {2, 11, 0}},  // 83
        {"IMU2 Gyro X",       196, S32,    Imu2Rate,         "",   TwoDecimals, {2,  0, 1}},  // 84
        {"IMU2 Gyro Y",       200, S32,    Imu2Rate,         "",   TwoDecimals, {2,  1, 1}},  // 85
        {"IMU2 Gyro Z",       204, S32,    Imu2Rate,         "",   TwoDecimals, {2,  2, 1}},  // 86
        {"IMU2 Accl X",       208, S32,    Imu2Acceleration, "",   TwoDecimals, {2,  3, 1}},  // 87
        {"IMU2 Accl Y",       212, S32,    Imu2Acceleration, "",   TwoDecimals, {2,  4, 1}},  // 88
        {"IMU2 Accl Z",       216, S32,    Imu2Acceleration, "",   TwoDecimals, {2,  5, 1}},  // 89
        {"FSW Load Pkts",     220, U16,    Raw,              "",   Integer,     {2,  6, 1}},  // 90
        {"IMU1 Gyro X",       222, S16,    Imu1Rate,         "",   TwoDecimals, {2,  7, 1}},  // 91
        {"IMU1 Gyro Y",       224, S16,    Imu1Rate,         "",   TwoDecimals, {2,  8, 1}},  // 92
        {"IMU1 Gyro Z",       226, S16,    Imu1Rate,         "",   TwoDecimals, {2,  9, 1}},  // 93
        {"OP Counter",        228, S16,    Raw,              "",   Integer,     {2, 10, 1}},  // 94
        {"MSP340 Temp (raw)", 230, U16,    Raw,              "",   Integer,     {2, 11, 1}},  // 95
        {"Time Count #1",     232, Byte,   Raw,              "",   Integer,     {2,  0, 2}},  // 96
        {"Time Count #2",     233, Byte,   Raw,              "",   Integer,     {2,  1, 2}},  // 97
        {"Time Count #3",     234, Byte,   Raw,              "",   Integer,     {2,  2, 2}},  // 98
        {"RSSI",              235, Byte,   Negated,          "",   Integer,     {2,  3, 2}},  // 99
        {"Bytes RX",          236, U32,    Raw,              "",   Integer,     {2,  4, 2}},  // 100
        {"Bytes TX",          240, U32,    Raw,              "",   Integer,     {2,  5, 2}},  // 101
    });
}();
// clang-format on

inline constexpr int kChannelCount = static_cast<int>(kChannels.size());

// The number of the channel with this caption, found while compiling: a caption that no channel
// or more than one channel has does not compile.
consteval int ChannelCaptioned(std::string_view caption) {
    int found = -1;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        if (kChannels[static_cast<std::size_t>(channel)].caption == caption) {
            if (found >= 0) {
                throw "more than one channel has this caption";
            }
            found = channel;
        }
    }
    if (found < 0) {
        throw "no channel has this caption";
    }
    return found;
}

// The text the grid shows for a channel's value, in the channel's display form.
std::string ChannelDisplayText(int channel, double value, std::string_view decimalSeparator);

// The smallest and the largest number a field reader gives. A 12-bit temperature word with
// its upper bits set, as a beacon of another sender may have, reads up to 65535 - 4096.
struct FieldRange {
    double lowest = 0;
    double highest = 0;
};
constexpr FieldRange RangeOf(FieldReader reader) {
    switch (reader) {
        case FieldReader::U16:
            return {0, 65535};
        case FieldReader::S16:
            return {-32768, 32767};
        case FieldReader::Temp12:
            return {-2048, 65535 - 4096};
        case FieldReader::U32:
            return {0, 4294967295.0};
        case FieldReader::S32:
            return {-2147483648.0, 2147483647};
        case FieldReader::Byte:
            return {0, 255};
    }
    return {};
}

// The channel's texts of its lowest and its highest field. Every calibration is linear, so
// no value of the channel is written with more characters than the longer of the two.
std::array<std::string, 2> ChannelExtremeTexts(int channel, std::string_view decimalSeparator);

}  // namespace hk
