#include "spacecraft_model.h"

#include <algorithm>
#include <cmath>

#include "channel_table.h"

namespace hk::testkit {

namespace {

constexpr double kEclipseStart = 0.63;   // orbit phase where the shadow begins
constexpr int kAirBytesPerBeacon = 256;  // frame, flags and checksum as counted on board
constexpr int kAirBytesPerAck = 40;

// The channels the model invents values for, named by their captions in the channel table.
struct ChannelNamed {
    // Not explicit, so that a caption can stand for its channel; a caption that no channel (or
    // more than one) has does not compile.
    consteval ChannelNamed(const char* caption) : number(ChannelCaptioned(caption)) {}
    int number;
};

// A solar panel's board: its six diode currents, output and 3.3 V rail, its temperature, and the
// magnetometer on it (X, Y, Z, temperature).
struct Panel {
    std::array<ChannelNamed, 6> currents;
    ChannelNamed output;
    ChannelNamed rail;
    ChannelNamed temperature;
    std::array<ChannelNamed, 3> field;
    ChannelNamed fieldTemperature;
};

// clang-format off
constexpr std::array<Panel, 4> kPanels = {{
    {.currents = {"SP1 D1", "SP1 D2", "SP1 D3", "SP1 D5", "SP1 D6", "SP1 D4"},
     .output = "SP1 VO", .rail = "SP1 3.3V", .temperature = "SP1 Temp",
     .field = {"SP1 Mag X", "SP1 Mag Y", "SP1 Mag Z"}, .fieldTemperature = "SP1 Mag Temp"},
    {.currents = {"SP2 D1", "SP2 D2", "SP2 D3", "SP2 D5", "SP2 D6", "SP2 D4"},
     .output = "SP2 VO", .rail = "SP2 3.3V", .temperature = "SP2 Temp",
     .field = {"SP2 Mag X", "SP2 Mag Y", "SP2 Mag Z"}, .fieldTemperature = "SP2 Mag Temp"},
    {.currents = {"SP3D1", "SP3 D2", "SP3 D3", "SP3 D5", "SP3 D6", "SP3 D4"},
     .output = "SP3 VO", .rail = "SP3 3.3V", .temperature = "SP3 Temp",
     .field = {"SP3 Mag X", "SP3 Mag Y", "SP3 Mag Z"}, .fieldTemperature = "SP3 Mag Temp"},
    {.currents = {"BD4 D1", "BD4 D2", "BD4 D3", "BD4 D5", "BD4 D6", "BD4 D4"},
     .output = "BD4 VO", .rail = "BD4 3.3V", .temperature = "BD4 Temp",
     .field = {"BD4 Mag X", "BD4 Mag Y", "BD4 Mag Z"}, .fieldTemperature = "BD4 Mag Temp"},
}};
// clang-format on

// The 3.3 V rails that are not on a panel board.
constexpr ChannelNamed kRails33[] = {"Radio 3.3V", "IMU #1 3.3V", "IMU #2 3.3V", "DAC 3.3V",
                                     "ADC 3.3V",   "CDH 3.3V",    "EPS1 3.3V"};

// One axis as the two inertial units see it.
struct Axis {
    ChannelNamed imu2Rate;
    ChannelNamed imu2Acceleration;
    ChannelNamed imu1Rate;
};

constexpr Axis kAxes[] = {
    {.imu2Rate = "IMU2 Gyro X", .imu2Acceleration = "IMU2 Accl X", .imu1Rate = "IMU1 Gyro X"},
    {.imu2Rate = "IMU2 Gyro Y", .imu2Acceleration = "IMU2 Accl Y", .imu1Rate = "IMU1 Gyro Y"},
    {.imu2Rate = "IMU2 Gyro Z", .imu2Acceleration = "IMU2 Accl Z", .imu1Rate = "IMU1 Gyro Z"},
};

// How a part warms and cools over an orbit: mean and swing in degrees, and how far (in turns)
// its temperature wave trails the sunrise; it is warmest a quarter turn after that.
struct Thermal {
    double mean;
    double swing;
    double lag;
};

constexpr Thermal kCdh{21, 5, 0.45};
constexpr Thermal kPanel{9, 22, 0.35};

// The parts whose temperature is all their channel tells, in the order the model draws them.
struct HeatedPart {
    ChannelNamed channel;
    Thermal thermal;
};

constexpr HeatedPart kHeatedParts[] = {
    {"EPS1 Temp", {23, 6, 0.45}},   {"FIPEX Temp", {8, 12, 0.4}},   {"MTQ Temp", {14, 7, 0.45}},
    {"Battery Temp", {15, 3, 0.5}}, {"5V Reg Temp", {27, 5, 0.45}}, {"EPS2 Temp", {20, 6, 0.45}},
    {"IMU2 Temp", {20, 4, 0.45}},
};
constexpr std::array<double, 4> kPanelOffsets = {2, -1, 1, -2};

double Fraction(double turns) { return turns - std::floor(turns); }

// A sine-like wave of period 1 made of two parabolas: arithmetic only, so that every platform
// computes the same bytes (library sines may differ in the last bit).
double Wave(double turns) {
    const double t = Fraction(turns);
    return t < 0.5 ? 16 * t * (0.5 - t) : -16 * (t - 0.5) * (1 - t);
}

// 1 in full sun, 0 in the shadow, with about half a minute of twilight at each terminator.
double Sunlight(double orbitPhase) {
    constexpr double kTwilight = 0.005;
    const double phase = Fraction(orbitPhase);
    return std::clamp(phase / kTwilight, 0.0, 1.0) *
           std::clamp((kEclipseStart - phase) / kTwilight, 0.0, 1.0);
}

double Temperature(const Thermal& part, const SimSpacecraft& spacecraft, const Sky& sky,
                   SimRandom& random) {
    const double noise = random.Noise(0.2);
    const double value =
        part.mean + spacecraft.warmth + part.swing * Wave(sky.orbitPhase - part.lag) + noise;
    return std::clamp(value, -20.0, 40.0);
}

double NotBelowZero(double value) { return std::max(value, 0.0); }

// The field through the channel's calibration; counters go in raw instead, as they wrap.
void Set(BeaconBuilder& beacon, int channel, double value) {
    beacon.ChannelRaw(channel, RawForValue(channel, value));
}

void Set(BeaconBuilder& beacon, ChannelNamed channel, double value) {
    Set(beacon, channel.number, value);
}

void SetRaw(BeaconBuilder& beacon, ChannelNamed channel, std::int64_t raw) {
    beacon.ChannelRaw(channel.number, raw);
}

bool IsGroundReference(const Channel& channel) { return channel.caption.ends_with(" GND"); }

void SetPower(BeaconBuilder& beacon, const SimSpacecraft& spacecraft, SimTime time, const Sky& sky,
              SimRandom& random) {
    const double sun = Sunlight(sky.orbitPhase);
    const double spin = Fraction(static_cast<double>(time) / spacecraft.spinPeriod);
    double brightest = 0;
    double lit = 0;
    for (std::size_t index = 0; index < kPanels.size(); ++index) {
        const Panel& panel = kPanels[index];
        const double facing = std::max(0.0, Wave(spin + 0.25 * static_cast<double>(index)));
        brightest = std::max(brightest, facing);
        lit += facing;
        for (std::size_t diode = 0; diode < panel.currents.size(); ++diode) {
            const double current =
                sun * 1.55 * facing * (0.9 + 0.035 * static_cast<double>(diode)) + 0.01;
            Set(beacon, panel.currents[diode], NotBelowZero(current + random.Noise(0.006)));
        }
        Set(beacon, panel.output, sun * (1.7 + 0.5 * facing) + 0.03 + random.Noise(0.01));
        Set(beacon, panel.rail, 3.3 + random.Noise(0.008));
    }

    // The battery charges through the day and sags through the night.
    const double battery = 7.92 + 0.22 * Wave(sky.orbitPhase - 0.3) + random.Noise(0.01);
    Set(beacon, "EPS1 VBatSat", battery);
    Set(beacon, "Radio VBatt", battery - 0.06 + random.Noise(0.01));
    Set(beacon, "EPS1 SpV", sun * (15.8 + 1.2 * brightest) + 0.15 + random.Noise(0.05));
    Set(beacon, "EPS1 Batch", NotBelowZero(sun * (0.35 + 0.22 * lit) + 0.02 + random.Noise(0.01)));
    Set(beacon, "EPS1 BatLD", 1.15 + random.Noise(0.03));
    Set(beacon, "EPS1 5V", 5.0 + random.Noise(0.01));
    Set(beacon, "EPS1 1.5V", 1.5 + random.Noise(0.005));
    Set(beacon, "CDH 1.5V", 1.5 + random.Noise(0.005));
    for (const ChannelNamed channel : kRails33) {
        Set(beacon, channel, 3.3 + random.Noise(0.008));
    }
    for (int channel = 0; channel < kChannelCount; ++channel) {
        if (IsGroundReference(kChannels[static_cast<std::size_t>(channel)])) {
            Set(beacon, channel, NotBelowZero(0.003 + random.Noise(0.002)));
        }
    }
}

void SetTemperatures(BeaconBuilder& beacon, const SimSpacecraft& spacecraft, const Sky& sky,
                     SimRandom& random) {
    const double cdh = Temperature(kCdh, spacecraft, sky, random);
    Set(beacon, "CDH Temp", cdh);
    // The controller's own sensor, in raw counts.
    Set(beacon, "MSP340 Temp (raw)", 1876 + 7.3 * cdh);
    for (const HeatedPart& part : kHeatedParts) {
        Set(beacon, part.channel, Temperature(part.thermal, spacecraft, sky, random));
    }
    for (std::size_t index = 0; index < kPanels.size(); ++index) {
        Thermal part = kPanel;
        part.mean += kPanelOffsets[index];
        const double temperature = Temperature(part, spacecraft, sky, random);
        Set(beacon, kPanels[index].temperature, temperature);
        // The magnetometer sits on the panel and runs a little warmer.
        const double magnetometer = temperature + 1.5 + random.Noise(0.2);
        Set(beacon, kPanels[index].fieldTemperature, std::clamp(magnetometer, -20.0, 40.0));
    }
}

void SetAttitude(BeaconBuilder& beacon, const SimSpacecraft& spacecraft, SimTime time,
                 const Sky& sky, SimRandom& random) {
    const double seconds = static_cast<double>(time);
    const double spin = Fraction(seconds / spacecraft.spinPeriod);
    const double horizontal = 0.32 + 0.1 * Wave(2 * sky.orbitPhase);
    const double vertical = 0.25 * Wave(sky.orbitPhase + 0.1);
    for (std::size_t board = 0; board < kPanels.size(); ++board) {
        const std::array<ChannelNamed, 3>& field = kPanels[board].field;
        const double turn = spin + 0.25 * static_cast<double>(board);
        const double bias = spacecraft.magnetometerBias[board];
        Set(beacon, field[0], horizontal * Wave(turn + 0.25) + bias + random.Noise(0.003));
        Set(beacon, field[1], horizontal * Wave(turn) + bias + random.Noise(0.003));
        Set(beacon, field[2], vertical + bias + random.Noise(0.003));
    }

    // A slow tumble about Z with a little nutation; two gyros see it with their own noise.
    const double rates[] = {0.08 * Wave(seconds / 97), 0.08 * Wave(seconds / 97 + 0.25),
                            360 / spacecraft.spinPeriod};
    for (std::size_t axis = 0; axis < std::size(kAxes); ++axis) {
        Set(beacon, kAxes[axis].imu2Rate, rates[axis] + random.Noise(0.01));
        Set(beacon, kAxes[axis].imu2Acceleration, random.Noise(0.003));
        Set(beacon, kAxes[axis].imu1Rate, rates[axis] + random.Noise(0.03));
    }
}

void SetCounters(BeaconBuilder& beacon, const SimSpacecraft& spacecraft, SimTime time) {
    const Counters& counters = spacecraft.counters;
    SetRaw(beacon, "Phase", spacecraft.phase);
    SetRaw(beacon, "Beacon Count", counters.beacons);
    SetRaw(beacon, "TX Count", counters.txFrames);
    SetRaw(beacon, "RXCount", counters.rxFrames);
    SetRaw(beacon, "FSW Load Pkts", counters.loadPackets);
    SetRaw(beacon, "OP Counter", counters.operations);
    SetRaw(beacon, "Bytes RX", counters.bytesRx);
    SetRaw(beacon, "Bytes TX", counters.bytesTx);
    // Seconds, minutes and hours since start-up, each wrapping at a byte.
    const SimTime uptime = time - spacecraft.bootTime;
    SetRaw(beacon, "Time Count #1", uptime % 256);
    SetRaw(beacon, "Time Count #2", uptime / 60 % 256);
    SetRaw(beacon, "Time Count #3", uptime / 3600 % 256);
    beacon.ObcSeconds(static_cast<std::uint32_t>(time + spacecraft.clockOffset));
}

}  // namespace

SimSpacecraft MakeSpacecraft(std::string_view callSign, std::uint16_t phase, int beaconPeriod,
                             SimTime now, SimRandom& random) {
    SimSpacecraft spacecraft;
    spacecraft.callSign = callSign;
    spacecraft.phase = phase;
    spacecraft.beaconPeriod = beaconPeriod;
    spacecraft.orbitPeriod = random.Uniform(5650, 5750);
    spacecraft.spinPeriod = random.Uniform(240, 420);
    spacecraft.warmth = random.Noise(2);
    spacecraft.bootTime = now - random.Int(3 * 86400, 60 * 86400);
    spacecraft.firstBeacon = spacecraft.bootTime;
    spacecraft.lastBeacon = (now - spacecraft.bootTime) / beaconPeriod;
    spacecraft.clockOffset = random.Int(-45, 5);
    for (double& bias : spacecraft.magnetometerBias) {
        bias = random.Noise(0.02);
    }
    Counters& counters = spacecraft.counters;
    counters.beacons = random.Int(5000, 40000);
    counters.txFrames = counters.beacons + random.Int(200, 3000);
    counters.rxFrames = random.Int(300, 3000);
    counters.operations = counters.rxFrames - random.Int(10, 200);
    counters.loadPackets = random.Int(0, 2500);
    counters.bytesRx = counters.rxFrames * 40 + random.Int(0, 10000);
    counters.bytesTx = counters.txFrames * kAirBytesPerBeacon + random.Int(0, 100000);
    return spacecraft;
}

void SendBeaconsUpTo(SimSpacecraft& spacecraft, std::int64_t beacon) {
    const std::int64_t sent = beacon - spacecraft.lastBeacon;
    if (sent <= 0) {
        return;
    }
    spacecraft.lastBeacon = beacon;
    spacecraft.counters.beacons += sent;
    spacecraft.counters.txFrames += sent;
    spacecraft.counters.bytesTx += sent * kAirBytesPerBeacon;
}

void ReceiveCommand(SimSpacecraft& spacecraft, bool upload, SimRandom& random) {
    Counters& counters = spacecraft.counters;
    ++counters.rxFrames;
    if (upload) {
        ++counters.loadPackets;
        counters.bytesRx += random.Int(180, 230);
    } else {
        ++counters.operations;
        counters.bytesRx += random.Int(16, 64);
    }
    ++counters.txFrames;  // every command is acknowledged
    counters.bytesTx += kAirBytesPerAck;
}

BeaconBuilder MakeBeacon(const SimSpacecraft& spacecraft, SimTime time, const Sky& sky,
                         SimRandom& random) {
    BeaconBuilder beacon(spacecraft.callSign);
    SetCounters(beacon, spacecraft, time);
    SetPower(beacon, spacecraft, time, sky, random);
    SetTemperatures(beacon, spacecraft, sky, random);
    SetAttitude(beacon, spacecraft, time, sky, random);
    // The signal is strongest with the spacecraft high in the sky.
    const double rssi = -119 + 36 * sky.elevation + random.Noise(2);
    Set(beacon, "RSSI", std::clamp(rssi, -120.0, -80.0));
    return beacon;
}

}  // namespace hk::testkit
