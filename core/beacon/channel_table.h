/*
 * Holds the compile-time tables that describe the two spacecraft and the housekeeping channels,
 * plus small constexpr helpers over them. Each Channel row gives its field's payload offset and
 * reader, a calibration function pointer, its unit, display form and grid place. Decoders index
 * kChannels by channel number, and FieldWidth and RangeOf give the byte size and numeric span of
 * each reader. A static_assert checks the keys when this header compiles, and ChannelCaptioned
 * resolves a caption the same way, so a bad row or lookup stops the build instead of a run.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "calibrations.h"
#include "channel_keys.h"

namespace hk {

// Everything particular to Perivane and Velmorra: who sends their beacons and, for each
// housekeeping channel, where its field lies, how it is calibrated and shown, and where the
// window's grid puts it. The decoder, the grid, the limits, the log generator and the tests all
// read these tables, so a new channel is one more row.

enum class FieldReader { U16, S16, Temp12, U32, S32, Byte };
enum class DisplayForm { Integer, TwoDecimals };

using Conversion = double (*)(double x);

// Number of bytes a reader consumes, so a field's last byte is offset + width - 1. A value outside
// the enum gives 0.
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
    // tab indexes kGridTabCaptions; in every row of kChannels, row lies in 0..kGridRows - 1 and
    // column in 0..kGridColumns - 1.
    int tab = 0;
    int row = 0;
    int column = 0;

    // Memberwise: two places are equal only when tab, row and column all match.
    friend bool operator==(const GridPlace&, const GridPlace&) = default;
};

// Three tabs of 12 rows by 3 columns hold 36 places each. Tabs 0 and 1 are full, with channels
// 0-35 and 36-71; tab 2 holds 72-101 and leaves six places empty.
inline constexpr std::array<std::string_view, 3> kGridTabCaptions = {"CDH/EPS", "Solar", "IMU"};
// Derived from the captions, so adding a caption adds a tab; GridPlace::tab must stay below this
// count.
inline constexpr int kGridTabCount = static_cast<int>(kGridTabCaptions.size());
// Tab 0 is filled row by row (channel 1 is at row 0, column 1), while tabs 1 and 2 are filled
// column by column (channel 48 is at row 0, column 1).
inline constexpr int kGridRows = 12;
inline constexpr int kGridColumns = 3;

// One row per housekeeping channel. All fields are plain values and the calibration is a function
// pointer, so the whole table is a constant expression.
struct Channel {
    std::string_view caption;
    // The channel's name in an archive's tables, which never changes once a channel has it:
    // the caption may be reworded, a key stays (see channel_keys.h).
    std::string_view key;
    // From 28 on, offsets run contiguously, each field starting where the previous one's
    // FieldWidth ends: channel 83 (S32 at 192) is followed by 84 at 196. Bytes 22-23 hold phase
    // and bytes 24-27 hold the on-board clock.
    int offset;  // payload offset of the field's first byte
    // Sets width, signedness and the raw range (RangeOf) before calibration.
    FieldReader reader;
    // Applied to the raw field as a double; ChannelValue and CalibratedChannel add +0.0 to its
    // result.
    Conversion convert;
    std::string_view unit;  // empty: the channel has no unit
    // Chooses IntegerText or TwoDecimalsText in ChannelDisplayText. Every Integer row uses Raw or
    // Negated, and both give whole numbers from whole fields.
    DisplayForm form;
    GridPlace place;
};

// A spacecraft of ours: everything the programs know of it apart from its channels, which all
// spacecraft share. Its place in kSpacecraft is its sender group (SenderGroup).
struct Spacecraft {
    const char* name;       // as the outputs, options and settings write it: "PERIVANE"
    const char* shownName;  // as the window shows it: "Perivane"
    // Compared with the source call sign in the address text, which may be followed only by spaces
    // (IsBeaconAddress). Both call signs here are six characters, the full kCallSignLength.
    std::string_view callSign;
    std::uint32_t colour;  // 0xRRGGBB of its series in the charts
};

// The destination call sign of every beacon.
inline constexpr std::string_view kBeaconDestination = "CQ";

// The order sets each sender group number and kOtherSenders is the array's size, so a new
// spacecraft goes at the end to keep the earlier groups' numbers. Each name is spliced into SQL as
// a quoted literal (ReadBeaconsSql), so it must not contain a single quote.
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
    // Captions may repeat, as the four "EPS2 GND" rows do, but keys may not, so those rows are
    // eps2_gnd_1 to eps2_gnd_4. All fields lie within kBeaconPayloadLength: the last one, Bytes
    // TX, is a U32 at 240 and ends at byte 243.
    return std::to_array<Channel>({
    //   caption              key                offset reader  calibration       unit  form         tab row column
        {"Phase",             "phase",            22, U16,    Raw,              "",   Integer,     {0,  0, 0}},  // 0
        {"Beacon Count",      "beacon_count",     28, U16,    Raw,              "",   Integer,     {0,  0, 1}},  // 1
        {"TX Count",          "tx_count",         30, U16,    Raw,              "",   Integer,     {0,  0, 2}},  // 2
        {"RXCount",           "rx_count",         32, U16,    Raw,              "",   Integer,     {0,  1, 0}},  // 3
        {"CDH 1.5V",          "cdh_1v5",          34, S16,    Volts,            "V",  TwoDecimals, {0,  1, 1}},  // 4
        {"Radio 3.3V",        "radio_3v3",        36, S16,    HalfVolts,        "V",  TwoDecimals, {0,  1, 2}},  // 5
        {"Radio VBatt",       "radio_vbatt",      38, S16,    RadioBattery,     "V",  TwoDecimals, {0,  2, 0}},  // 6
        {"IMU #1 3.3V",       "imu1_3v3",         40, S16,    HalfVolts,        "V",  TwoDecimals, {0,  2, 1}},  // 7
        {"IMU #2 3.3V",       "imu2_3v3",         42, S16,    HalfVolts,        "V",  TwoDecimals, {0,  2, 2}},  // 8
        {"DAC 3.3V",          "dac_3v3",          44, S16,    HalfVolts,        "V",  TwoDecimals, {0,  3, 0}},  // 9
        {"ADC 3.3V",          "adc_3v3",          46, S16,    HalfVolts,        "V",  TwoDecimals, {0,  3, 1}},  // 10
        {"CDH 3.3V",          "cdh_3v3",          48, S16,    HalfVolts,        "V",  TwoDecimals, {0,  3, 2}},  // 11
        {"CDH Temp",          "cdh_temp",         50, Temp12, Quarter,          "C",  TwoDecimals, {0,  4, 0}},  // 12
        {"EPS1 Batch",        "eps1_batch",       52, U16,    Volts,            "",   TwoDecimals, {0,  4, 1}},  // 13
        {"EPS1 BatLD",        "eps1_batld",       54, U16,    HalfVolts,        "",   TwoDecimals, {0,  4, 2}},  // 14
        {"EPS1 5V",           "eps1_5v",          56, U16,    Volts,            "V",  TwoDecimals, {0,  5, 0}},  // 15
        {"EPS1 3.3V",         "eps1_3v3",         58, U16,    Volts,            "V",  TwoDecimals, {0,  5, 1}},  // 16
        {"EPS1 1.5V",         "eps1_1v5",         60, U16,    Volts,            "V",  TwoDecimals, {0,  5, 2}},  // 17
        {"EPS1 SpV",          "eps1_spv",         62, U16,    SolarVolts,       "V",  TwoDecimals, {0,  6, 0}},  // 18
        {"EPS1 VBatSat",      "eps1_vbatsat",     64, U16,    BatteryVolts,     "V",  TwoDecimals, {0,  6, 1}},  // 19
        {"EPS1 GND",          "eps1_gnd",         66, U16,    Volts,            "V",  TwoDecimals, {0,  6, 2}},  // 20
        {"EPS1 Temp",         "eps1_temp",        68, Temp12, Quarter,          "C",  TwoDecimals, {0,  7, 0}},  // 21
        {"FIPEX Temp",        "fipex_temp",       70, U16,    FipexTemp,        "C",  TwoDecimals, {0,  7, 1}},  // 22
        {"MTQ Temp",          "mtq_temp",         72, U16,    Volts,            "C",  TwoDecimals, {0,  7, 2}},  // 23
        {"Battery Temp",      "battery_temp",     74, U16,    Volts,            "C",  TwoDecimals, {0,  8, 0}},  // 24
        {"5V Reg Temp",       "reg_5v_temp",      76, U16,    RegulatorTemp,    "C",  TwoDecimals, {0,  8, 1}},  // 25
        {"EPS2 GND",          "eps2_gnd_1",       78, U16,    Volts,            "",   TwoDecimals, {0,  8, 2}},  // 26
        {"EPS2 GND",          "eps2_gnd_2",       80, U16,    Volts,            "",   TwoDecimals, {0,  9, 0}},  // 27
        {"EPS2 GND",          "eps2_gnd_3",       82, U16,    Volts,            "V",  TwoDecimals, {0,  9, 1}},  // 28
        {"EPS2 GND",          "eps2_gnd_4",       84, U16,    Volts,            "V",  TwoDecimals, {0,  9, 2}},  // 29
        {"EPS2 Temp",         "eps2_temp",        86, Temp12, Quarter,          "C",  TwoDecimals, {0, 10, 0}},  // 30
        {"SP1 D1",            "sp1_d1",           88, U16,    Volts,            "mA", TwoDecimals, {0, 10, 1}},  // 31
        {"SP1 D2",            "sp1_d2",           90, U16,    Volts,            "mA", TwoDecimals, {0, 10, 2}},  // 32
        {"SP1 D3",            "sp1_d3",           92, U16,    Volts,            "mA", TwoDecimals, {0, 11, 0}},  // 33
        {"SP1 D5",            "sp1_d5",           94, U16,    Volts,            "mA", TwoDecimals, {0, 11, 1}},  // 34
        {"SP1 D6",            "sp1_d6",           96, U16,    Volts,            "mA", TwoDecimals, {0, 11, 2}},  // 35
        {"SP1 D4",            "sp1_d4",           98, U16,    Volts,            "mA", TwoDecimals, {1,  0, 0}},  // 36
        {"SP1 VO",            "sp1_vo",          100, U16,    Volts,            "V",  TwoDecimals, {1,  1, 0}},  // 37
        {"SP1 3.3V",          "sp1_3v3",         102, U16,    Volts,            "V",  TwoDecimals, {1,  2, 0}},  // 38
        {"SP1 Temp",          "sp1_temp",        104, Temp12, Quarter,          "C",  TwoDecimals, {1,  3, 0}},  // 39
        {"SP2 D1",            "sp2_d1",          106, U16,    Volts,            "mA", TwoDecimals, {1,  4, 0}},  // 40
        {"SP2 D2",            "sp2_d2",          108, U16,    Volts,            "mA", TwoDecimals, {1,  5, 0}},  // 41
        {"SP2 D3",            "sp2_d3",          110, U16,    Volts,            "mA", TwoDecimals, {1,  6, 0}},  // 42
        {"SP2 D5",            "sp2_d5",          112, U16,    Volts,            "mA", TwoDecimals, {1,  7, 0}},  // 43
        {"SP2 D6",            "sp2_d6",          114, U16,    Volts,            "mA", TwoDecimals, {1,  8, 0}},  // 44
        {"SP2 D4",            "sp2_d4",          116, U16,    Volts,            "mA", TwoDecimals, {1,  9, 0}},  // 45
        {"SP2 VO",            "sp2_vo",          118, U16,    Volts,            "V",  TwoDecimals, {1, 10, 0}},  // 46
        {"SP2 3.3V",          "sp2_3v3",         120, U16,    Volts,            "V",  TwoDecimals, {1, 11, 0}},  // 47
        {"SP2 Temp",          "sp2_temp",        122, Temp12, Quarter,          "C",  TwoDecimals, {1,  0, 1}},  // 48
        {"SP3D1",             "sp3_d1",          124, U16,    Volts,            "mA", TwoDecimals, {1,  1, 1}},  // 49
        {"SP3 D2",            "sp3_d2",          126, U16,    Volts,            "mA", TwoDecimals, {1,  2, 1}},  // 50
        {"SP3 D3",            "sp3_d3",          128, U16,    Volts,            "mA", TwoDecimals, {1,  3, 1}},  // 51
        {"SP3 D5",            "sp3_d5",          130, U16,    Volts,            "mA", TwoDecimals, {1,  4, 1}},  // 52
        {"SP3 D6",            "sp3_d6",          132, U16,    Volts,            "mA", TwoDecimals, {1,  5, 1}},  // 53
        {"SP3 D4",            "sp3_d4",          134, U16,    Volts,            "mA", TwoDecimals, {1,  6, 1}},  // 54
        {"SP3 VO",            "sp3_vo",          136, U16,    Volts,            "V",  TwoDecimals, {1,  7, 1}},  // 55
        {"SP3 3.3V",          "sp3_3v3",         138, U16,    Volts,            "V",  TwoDecimals, {1,  8, 1}},  // 56
        {"SP3 Temp",          "sp3_temp",        140, Temp12, Quarter,          "C",  TwoDecimals, {1,  9, 1}},  // 57
        {"BD4 D1",            "bd4_d1",          142, U16,    Volts,            "mA", TwoDecimals, {1, 10, 1}},  // 58
        {"BD4 D2",            "bd4_d2",          144, U16,    Volts,            "mA", TwoDecimals, {1, 11, 1}},  // 59
        {"BD4 D3",            "bd4_d3",          146, U16,    Volts,            "mA", TwoDecimals, {1,  0, 2}},  // 60
        {"BD4 D5",            "bd4_d5",          148, U16,    Volts,            "mA", TwoDecimals, {1,  1, 2}},  // 61
        {"BD4 D6",            "bd4_d6",          150, U16,    Volts,            "mA", TwoDecimals, {1,  2, 2}},  // 62
        {"BD4 D4",            "bd4_d4",          152, U16,    Volts,            "mA", TwoDecimals, {1,  3, 2}},  // 63
        {"BD4 VO",            "bd4_vo",          154, U16,    Volts,            "V",  TwoDecimals, {1,  4, 2}},  // 64
        {"BD4 3.3V",          "bd4_3v3",         156, U16,    Volts,            "V",  TwoDecimals, {1,  5, 2}},  // 65
        {"BD4 Temp",          "bd4_temp",        158, Temp12, Quarter,          "C",  TwoDecimals, {1,  6, 2}},  // 66
        {"SP1 Mag X",         "sp1_mag_x",       160, S16,    Gauss,            "",   TwoDecimals, {1,  7, 2}},  // 67
        {"SP1 Mag Y",         "sp1_mag_y",       162, S16,    Gauss,            "",   TwoDecimals, {1,  8, 2}},  // 68
        {"SP1 Mag Z",         "sp1_mag_z",       164, S16,    Gauss,            "",   TwoDecimals, {1,  9, 2}},  // 69
        {"SP1 Mag Temp",      "sp1_mag_temp",    166, S16,    Quarter,          "C",  TwoDecimals, {1, 10, 2}},  // 70
        {"SP2 Mag X",         "sp2_mag_x",       168, S16,    Gauss,            "",   TwoDecimals, {1, 11, 2}},  // 71
        {"SP2 Mag Y",         "sp2_mag_y",       170, S16,    Gauss,            "",   TwoDecimals, {2,  0, 0}},  // 72
        {"SP2 Mag Z",         "sp2_mag_z",       172, S16,    Gauss,            "",   TwoDecimals, {2,  1, 0}},  // 73
        {"SP2 Mag Temp",      "sp2_mag_temp",    174, S16,    Quarter,          "C",  TwoDecimals, {2,  2, 0}},  // 74
        {"SP3 Mag X",         "sp3_mag_x",       176, S16,    Gauss,            "",   TwoDecimals, {2,  3, 0}},  // 75
        {"SP3 Mag Y",         "sp3_mag_y",       178, S16,    Gauss,            "",   TwoDecimals, {2,  4, 0}},  // 76
        {"SP3 Mag Z",         "sp3_mag_z",       180, S16,    Gauss,            "",   TwoDecimals, {2,  5, 0}},  // 77
        {"SP3 Mag Temp",      "sp3_mag_temp",    182, S16,    Quarter,          "C",  TwoDecimals, {2,  6, 0}},  // 78
        {"BD4 Mag X",         "bd4_mag_x",       184, S16,    Gauss,            "",   TwoDecimals, {2,  7, 0}},  // 79
        {"BD4 Mag Y",         "bd4_mag_y",       186, S16,    Gauss,            "",   TwoDecimals, {2,  8, 0}},  // 80
        {"BD4 Mag Z",         "bd4_mag_z",       188, S16,    Gauss,            "",   TwoDecimals, {2,  9, 0}},  // 81
        {"BD4 Mag Temp",      "bd4_mag_temp",    190, S16,    Quarter,          "C",  TwoDecimals, {2, 10, 0}},  // 82
        {"IMU2 Temp",         "imu2_temp",       192, S32,    Imu2Temp,         "C",  TwoDecimals, {2, 11, 0}},  // 83
        {"IMU2 Gyro X",       "imu2_gyro_x",     196, S32,    Imu2Rate,         "",   TwoDecimals, {2,  0, 1}},  // 84
        {"IMU2 Gyro Y",       "imu2_gyro_y",     200, S32,    Imu2Rate,         "",   TwoDecimals, {2,  1, 1}},  // 85
        {"IMU2 Gyro Z",       "imu2_gyro_z",     204, S32,    Imu2Rate,         "",   TwoDecimals, {2,  2, 1}},  // 86
        {"IMU2 Accl X",       "imu2_accl_x",     208, S32,    Imu2Acceleration, "",   TwoDecimals, {2,  3, 1}},  // 87
        {"IMU2 Accl Y",       "imu2_accl_y",     212, S32,    Imu2Acceleration, "",   TwoDecimals, {2,  4, 1}},  // 88
        {"IMU2 Accl Z",       "imu2_accl_z",     216, S32,    Imu2Acceleration, "",   TwoDecimals, {2,  5, 1}},  // 89
        {"FSW Load Pkts",     "fsw_load_pkts",   220, U16,    Raw,              "",   Integer,     {2,  6, 1}},  // 90
        {"IMU1 Gyro X",       "imu1_gyro_x",     222, S16,    Imu1Rate,         "",   TwoDecimals, {2,  7, 1}},  // 91
        {"IMU1 Gyro Y",       "imu1_gyro_y",     224, S16,    Imu1Rate,         "",   TwoDecimals, {2,  8, 1}},  // 92
        {"IMU1 Gyro Z",       "imu1_gyro_z",     226, S16,    Imu1Rate,         "",   TwoDecimals, {2,  9, 1}},  // 93
        {"OP Counter",        "op_counter",      228, S16,    Raw,              "",   Integer,     {2, 10, 1}},  // 94
        {"MSP340 Temp (raw)", "msp340_temp_raw", 230, U16,    Raw,              "",   Integer,     {2, 11, 1}},  // 95
        {"Time Count #1",     "time_count_1",    232, Byte,   Raw,              "",   Integer,     {2,  0, 2}},  // 96
        {"Time Count #2",     "time_count_2",    233, Byte,   Raw,              "",   Integer,     {2,  1, 2}},  // 97
        {"Time Count #3",     "time_count_3",    234, Byte,   Raw,              "",   Integer,     {2,  2, 2}},  // 98
        {"RSSI",              "rssi",            235, Byte,   Negated,          "",   Integer,     {2,  3, 2}},  // 99
        {"Bytes RX",          "bytes_rx",        236, U32,    Raw,              "",   Integer,     {2,  4, 2}},  // 100
        {"Bytes TX",          "bytes_tx",        240, U32,    Raw,              "",   Integer,     {2,  5, 2}},  // 101
    });
}();
// clang-format on

inline constexpr int kChannelCount = static_cast<int>(kChannels.size());

// A throw inside the consteval check is not a constant expression, so a key that breaks a rule
// stops the build here, and the compiler's message points at the throw and its text.
static_assert(ChannelKeysAreSqlNames(kChannels));

// The number of the channel with this caption, found while compiling: a caption that no channel
// or more than one channel has does not compile.
consteval int ChannelCaptioned(std::string_view caption) {
    // -1 marks that nothing has matched yet. "Phase" returns 0, while "EPS2 GND" reaches the throw
    // at channel 27, after matching 26, and so does not compile.
    int found = -1;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        // The comparison is exact: captions differ by case and spacing too, so "RXCount" is not
        // "RX Count".
        if (kChannels[static_cast<std::size_t>(channel)].caption == caption) {
            if (found >= 0) {
                throw "more than one channel has this caption";
            }
            found = channel;
        }
    }
    // A misspelt caption ends the loop with found still at -1.
    if (found < 0) {
        throw "no channel has this caption";
    }
    // Because the function is consteval, its result is a constant and can serve as a template
    // argument or array size.
    return found;
}

// The text the grid shows for a channel's value, in the channel's display form.
std::string ChannelDisplayText(int channel, double value, std::string_view decimalSeparator);

// The smallest and the largest number a field reader gives. A 12-bit temperature word with
// its upper bits set, as a beacon of another sender may have, reads up to 65535 - 4096.
struct FieldRange {
    // Both bounds are doubles, so the U32 and S32 extremes are held exactly and pass straight to a
    // Conversion.
    double lowest = 0;
    double highest = 0;
};
// As used by ChannelExtremeTexts: channel 4, an S16 with Volts, gives -32768 * 2.5 / 4096 = -20
// and 32767 * 2.5 / 4096, about 19.9994.
constexpr FieldRange RangeOf(FieldReader reader) {
    switch (reader) {
        case FieldReader::U16:
            // Raw and Volts channels therefore span 0..65535 raw, which Volts maps to 0 through
            // about 39.999.
            return {0, 65535};
        case FieldReader::S16:
            // Magnetometer axes with Gauss therefore span -32768 / 6842 to 32767 / 6842, about
            // -4.79 to 4.79.
            return {-32768, 32767};
        case FieldReader::Temp12:
            // The lower end, -2048, is the most negative 12-bit value; the upper end is 65535 -
            // 4096 = 61439.
            return {-2048, 65535 - 4096};
        case FieldReader::U32:
            return {0, 4294967295.0};
        case FieldReader::S32:
            return {-2147483648.0, 2147483647};
        case FieldReader::Byte:
            // With Negated (RSSI, channel 99) this maps to 0 down to -255, so the first of the two
            // extreme texts is the larger value.
            return {0, 255};
    }
    // A value outside the enum gives the empty range 0..0.
    return {};
}

// The channel's texts of its lowest and its highest field. Every calibration is linear, so
// no value of the channel is written with more characters than the longer of the two.
std::array<std::string, 2> ChannelExtremeTexts(int channel, std::string_view decimalSeparator);

}  // namespace hk
