#pragma once

namespace hk::calibration {

// Raw field to engineering value, one function per calibration the channel table names. Each is
// written exactly as calibrated, evaluated left to right: regrouping the factors would change
// the last bit of some results.
constexpr double Raw(double x) { return x; }
constexpr double Volts(double x) { return x * 2.5 / 4096; }
constexpr double HalfVolts(double x) { return x * 2.5 / 4096 / 0.5; }
constexpr double RadioBattery(double x) { return x * 2.5 / 4096 * 50.2 / 10; }
constexpr double SolarVolts(double x) { return x * 2.5 / 4096 * 8; }
constexpr double BatteryVolts(double x) { return x * 2.5 / 4096 * 4; }
constexpr double Quarter(double x) { return x / 4; }
constexpr double FipexTemp(double x) { return x * 2.5 / 4096 * 84.655 + 187.76 - 273.15; }
constexpr double RegulatorTemp(double x) { return x * 2.5 / 4096 * 200 - 273.15; }
constexpr double Gauss(double x) { return x / 6842; }
constexpr double Imu2Temp(double x) { return 0.0042725 * x / 65536 + 25; }
constexpr double Imu2Rate(double x) { return 0.005 * x / 65536; }
constexpr double Imu2Acceleration(double x) { return 0.125 * x / 65536; }
constexpr double Imu1Rate(double x) { return x * 0.00875; }
constexpr double Negated(double x) { return -1 * x; }

}  // namespace hk::calibration
