#include "channel_table.h"

#include "display_text.h"

namespace hk {

namespace {

// Each conversion is written exactly as calibrated, evaluated left to right: regrouping the
// factors would change the last bit of some results.
double Raw(double x) { return x; }
double Volts(double x) { return x * 2.5 / 4096; }
double HalfVolts(double x) { return x * 2.5 / 4096 / 0.5; }
double RadioBattery(double x) { return x * 2.5 / 4096 * 50.2 / 10; }
double SolarVolts(double x) { return x * 2.5 / 4096 * 8; }
double BatteryVolts(double x) { return x * 2.5 / 4096 * 4; }
double Quarter(double x) { return x / 4; }
double FipexTemp(double x) { return x * 2.5 / 4096 * 84.655 + 187.76 - 273.15; }
double RegulatorTemp(double x) { return x * 2.5 / 4096 * 200 - 273.15; }
double Gauss(double x) { return x / 6842; }
double Imu2Temp(double x) { return 0.0042725 * x / 65536 + 25; }
double Imu2Rate(double x) { return 0.005 * x / 65536; }
double Imu2Acceleration(double x) { return 0.125 * x / 65536; }
double Imu1Rate(double x) { return x * 0.00875; }
double Negated(double x) { return -1 * x; }

}  // namespace

int FieldWidth(FieldReader reader) {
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

// clang-format off
const std::array<Channel, kChannelCount> kChannels = {{
    {"Phase", 22, FieldReader::U16, Raw, "", DisplayForm::Integer},  // 0
    {"Beacon Count", 28, FieldReader::U16, Raw, "", DisplayForm::Integer},  // 1
    {"TX Count", 30, FieldReader::U16, Raw, "", DisplayForm::Integer},  // 2
    {"RXCount", 32, FieldReader::U16, Raw, "", DisplayForm::Integer},  // 3
    {"CDH 1.5V", 34, FieldReader::S16, Volts, "V", DisplayForm::TwoDecimals},  // 4
    {"Radio 3.3V", 36, FieldReader::S16, HalfVolts, "V", DisplayForm::TwoDecimals},  // 5
    {"Radio VBatt", 38, FieldReader::S16, RadioBattery, "V", DisplayForm::TwoDecimals},  // 6
    {"IMU #1 3.3V", 40, FieldReader::S16, HalfVolts, "V", DisplayForm::TwoDecimals},  // 7
    {"IMU #2 3.3V", 42, FieldReader::S16, HalfVolts, "V", DisplayForm::TwoDecimals},  // 8
    {"DAC 3.3V", 44, FieldReader::S16, HalfVolts, "V", DisplayForm::TwoDecimals},  // 9
    {"ADC 3.3V", 46, FieldReader::S16, HalfVolts, "V", DisplayForm::TwoDecimals},  // 10
    {"CDH 3.3V", 48, FieldReader::S16, HalfVolts, "V", DisplayForm::TwoDecimals},  // 11
    {"CDH Temp", 50, FieldReader::Temp12, Quarter, "C", DisplayForm::TwoDecimals},  // 12
    {"EPS1 Batch", 52, FieldReader::U16, Volts, "", DisplayForm::TwoDecimals},  // 13
    {"EPS1 BatLD", 54, FieldReader::U16, HalfVolts, "", DisplayForm::TwoDecimals},  // 14
    {"EPS1 5V", 56, FieldReader::U16, Volts, "V", DisplayForm::TwoDecimals},  // 15
    {"EPS1 3.3V", 58, FieldReader::U16, Volts, "V", DisplayForm::TwoDecimals},  // 16
    {"EPS1 1.5V", 60, FieldReader::U16, Volts, "V", DisplayForm::TwoDecimals},  // 17
    {"EPS1 SpV", 62, FieldReader::U16, SolarVolts, "V", DisplayForm::TwoDecimals},  // 18
    {"EPS1 VBatSat", 64, FieldReader::U16, BatteryVolts, "V", DisplayForm::TwoDecimals},  // 19
    {"EPS1 GND", 66, FieldReader::U16, Volts, "V", DisplayForm::TwoDecimals},  // 20
    {"EPS1 Temp", 68, FieldReader::Temp12, Quarter, "C", DisplayForm::TwoDecimals},  // 21
    {"FIPEX Temp", 70, FieldReader::U16, FipexTemp, "C", DisplayForm::TwoDecimals},  // 22
    {"MTQ Temp", 72, FieldReader::U16, Volts, "C", DisplayForm::TwoDecimals},  // 23
    {"Battery Temp", 74, FieldReader::U16, Volts, "C", DisplayForm::TwoDecimals},  // 24
    {"5V Reg Temp", 76, FieldReader::U16, RegulatorTemp, "C", DisplayForm::TwoDecimals},  // 25
    {"EPS2 GND", 78, FieldReader::U16, Volts, "", DisplayForm::TwoDecimals},  // 26
    {"EPS2 GND", 80, FieldReader::U16, Volts, "", DisplayForm::TwoDecimals},  // 27
    {"EPS2 GND", 82, FieldReader::U16, Volts, "V", DisplayForm::TwoDecimals},  // 28
    {"EPS2 GND", 84, FieldReader::U16, Volts, "V", DisplayForm::TwoDecimals},  // 29
    {"EPS2 Temp", 86, FieldReader::Temp12, Quarter, "C", DisplayForm::TwoDecimals},  // 30
    {"SP1 D1", 88, FieldReader::U16, Volts, "mA", DisplayForm::TwoDecimals},  // 31
    {"SP1 D2", 90, FieldReader::U16, Volts, "mA", DisplayForm::TwoDecimals},  // 32
    {"SP1 D3", 92, FieldReader::U16, Volts, "mA", DisplayForm::TwoDecimals},  // 33
    {"SP1 D5", 94, FieldReader::U16, Volts, "mA", DisplayForm::TwoDecimals},  // 34
    {"SP1 D6", 96, FieldReader::U16, Volts, "mA", DisplayForm::TwoDecimals},  // 35
    {"SP1 D4", 98, FieldReader::U16, Volts, "mA", DisplayForm::TwoDecimals},  // 36
    {"SP1 VO", 100, FieldReader::U16, Volts, "V", DisplayForm::TwoDecimals},  // 37
    {"SP1 3.3V", 102, FieldReader::U16, Volts, "V", DisplayForm::TwoDecimals},  // 38
    {"SP1 Temp", 104, FieldReader::Temp12, Quarter, "C", DisplayForm::TwoDecimals},  // 39
    {"SP2 D1", 106, FieldReader::U16, Volts, "mA", DisplayForm::TwoDecimals},  // 40
    {"SP2 D2", 108, FieldReader::U16, Volts, "mA", DisplayForm::TwoDecimals},  // 41
    {"SP2 D3", 110, FieldReader::U16, Volts, "mA", DisplayForm::TwoDecimals},  // 42
    {"SP2 D5", 112, FieldReader::U16, Volts, "mA", DisplayForm::TwoDecimals},  // 43
    {"SP2 D6", 114, FieldReader::U16, Volts, "mA", DisplayForm::TwoDecimals},  // 44
    {"SP2 D4", 116, FieldReader::U16, Volts, "mA", DisplayForm::TwoDecimals},  // 45
    {"SP2 VO", 118, FieldReader::U16, Volts, "V", DisplayForm::TwoDecimals},  // 46
    {"SP2 3.3V", 120, FieldReader::U16, Volts, "V", DisplayForm::TwoDecimals},  // 47
    {"SP2 Temp", 122, FieldReader::Temp12, Quarter, "C", DisplayForm::TwoDecimals},  // 48
    {"SP3D1", 124, FieldReader::U16, Volts, "mA", DisplayForm::TwoDecimals},  // 49
    {"SP3 D2", 126, FieldReader::U16, Volts, "mA", DisplayForm::TwoDecimals},  // 50
    {"SP3 D3", 128, FieldReader::U16, Volts, "mA", DisplayForm::TwoDecimals},  // 51
    {"SP3 D5", 130, FieldReader::U16, Volts, "mA", DisplayForm::TwoDecimals},  // 52
    {"SP3 D6", 132, FieldReader::U16, Volts, "mA", DisplayForm::TwoDecimals},  // 53
    {"SP3 D4", 134, FieldReader::U16, Volts, "mA", DisplayForm::TwoDecimals},  // 54
    {"SP3 VO", 136, FieldReader::U16, Volts, "V", DisplayForm::TwoDecimals},  // 55
    {"SP3 3.3V", 138, FieldReader::U16, Volts, "V", DisplayForm::TwoDecimals},  // 56
    {"SP3 Temp", 140, FieldReader::Temp12, Quarter, "C", DisplayForm::TwoDecimals},  // 57
    {"BD4 D1", 142, FieldReader::U16, Volts, "mA", DisplayForm::TwoDecimals},  // 58
    {"BD4 D2", 144, FieldReader::U16, Volts, "mA", DisplayForm::TwoDecimals},  // 59
    {"BD4 D3", 146, FieldReader::U16, Volts, "mA", DisplayForm::TwoDecimals},  // 60
    {"BD4 D5", 148, FieldReader::U16, Volts, "mA", DisplayForm::TwoDecimals},  // 61
    {"BD4 D6", 150, FieldReader::U16, Volts, "mA", DisplayForm::TwoDecimals},  // 62
    {"BD4 D4", 152, FieldReader::U16, Volts, "mA", DisplayForm::TwoDecimals},  // 63
    {"BD4 VO", 154, FieldReader::U16, Volts, "V", DisplayForm::TwoDecimals},  // 64
    {"BD4 3.3V", 156, FieldReader::U16, Volts, "V", DisplayForm::TwoDecimals},  // 65
    {"BD4 Temp", 158, FieldReader::Temp12, Quarter, "C", DisplayForm::TwoDecimals},  // 66
    {"SP1 Mag X", 160, FieldReader::S16, Gauss, "", DisplayForm::TwoDecimals},  // 67
    {"SP1 Mag Y", 162, FieldReader::S16, Gauss, "", DisplayForm::TwoDecimals},  // 68
    {"SP1 Mag Z", 164, FieldReader::S16, Gauss, "", DisplayForm::TwoDecimals},  // 69
    {"SP1 Mag Temp", 166, FieldReader::S16, Quarter, "C", DisplayForm::TwoDecimals},  // 70
    {"SP2 Mag X", 168, FieldReader::S16, Gauss, "", DisplayForm::TwoDecimals},  // 71
    {"SP2 Mag Y", 170, FieldReader::S16, Gauss, "", DisplayForm::TwoDecimals},  // 72
    {"SP2 Mag Z", 172, FieldReader::S16, Gauss, "", DisplayForm::TwoDecimals},  // 73
    {"SP2 Mag Temp", 174, FieldReader::S16, Quarter, "C", DisplayForm::TwoDecimals},  // 74
    {"SP3 Mag X", 176, FieldReader::S16, Gauss, "", DisplayForm::TwoDecimals},  // 75
    {"SP3 Mag Y", 178, FieldReader::S16, Gauss, "", DisplayForm::TwoDecimals},  // 76
    {"SP3 Mag Z", 180, FieldReader::S16, Gauss, "", DisplayForm::TwoDecimals},  // 77
    {"SP3 Mag Temp", 182, FieldReader::S16, Quarter, "C", DisplayForm::TwoDecimals},  // 78
    {"BD4 Mag X", 184, FieldReader::S16, Gauss, "", DisplayForm::TwoDecimals},  // 79
    {"BD4 Mag Y", 186, FieldReader::S16, Gauss, "", DisplayForm::TwoDecimals},  // 80
    {"BD4 Mag Z", 188, FieldReader::S16, Gauss, "", DisplayForm::TwoDecimals},  // 81
    {"BD4 Mag Temp", 190, FieldReader::S16, Quarter, "C", DisplayForm::TwoDecimals},  // 82
    {"IMU2 Temp", 192, FieldReader::S32, Imu2Temp, "C", DisplayForm::TwoDecimals},  // 83
    {"IMU2 Gyro X", 196, FieldReader::S32, Imu2Rate, "", DisplayForm::TwoDecimals},  // 84
    {"IMU2 Gyro Y", 200, FieldReader::S32, Imu2Rate, "", DisplayForm::TwoDecimals},  // 85
    {"IMU2 Gyro Z", 204, FieldReader::S32, Imu2Rate, "", DisplayForm::TwoDecimals},  // 86
    {"IMU2 Accl X", 208, FieldReader::S32, Imu2Acceleration, "", DisplayForm::TwoDecimals},  // 87
    {"IMU2 Accl Y", 212, FieldReader::S32, Imu2Acceleration, "", DisplayForm::TwoDecimals},  // 88
    {"IMU2 Accl Z", 216, FieldReader::S32, Imu2Acceleration, "", DisplayForm::TwoDecimals},  // 89
    {"FSW Load Pkts", 220, FieldReader::U16, Raw, "", DisplayForm::Integer},  // 90
    {"IMU1 Gyro X", 222, FieldReader::S16, Imu1Rate, "", DisplayForm::TwoDecimals},  // 91
    {"IMU1 Gyro Y", 224, FieldReader::S16, Imu1Rate, "", DisplayForm::TwoDecimals},  // 92
    {"IMU1 Gyro Z", 226, FieldReader::S16, Imu1Rate, "", DisplayForm::TwoDecimals},  // 93
    {"OP Counter", 228, FieldReader::S16, Raw, "", DisplayForm::Integer},  // 94
    {"MSP340 Temp (raw)", 230, FieldReader::U16, Raw, "", DisplayForm::Integer},  // 95
    {"Time Count #1", 232, FieldReader::Byte, Raw, "", DisplayForm::Integer},  // 96
    {"Time Count #2", 233, FieldReader::Byte, Raw, "", DisplayForm::Integer},  // 97
    {"Time Count #3", 234, FieldReader::Byte, Raw, "", DisplayForm::Integer},  // 98
    {"RSSI", 235, FieldReader::Byte, Negated, "", DisplayForm::Integer},  // 99
    {"Bytes RX", 236, FieldReader::U32, Raw, "", DisplayForm::Integer},  // 100
    {"Bytes TX", 240, FieldReader::U32, Raw, "", DisplayForm::Integer},  // 101
}};
// clang-format on

std::string ChannelDisplayText(int channel, double value, std::string_view decimalSeparator) {
    if (kChannels[static_cast<std::size_t>(channel)].form == DisplayForm::Integer) {
        return IntegerText(value);
    }
    return TwoDecimalsText(value, decimalSeparator);
}

}  // namespace hk
