#include "spacecraft_model.h"

#include <algorithm>
#include <cmath>

namespace hk::testkit {

namespace {

constexpr double kEclipseStart = 0.63;   // orbit phase where the shadow begins
constexpr int kAirBytesPerBeacon = 256;  // frame, flags and checksum as counted on board
constexpr int kAirBytesPerAck = 40;

// First channel of each solar-panel block: D1 D2 D3 D5 D6 D4, VO, 3.3V, Temp.
constexpr std::array<int, 4> kPanelBlocks = {31, 40, 49, 58};
// First channel of each magnetometer block (one on each panel): X, Y, Z, Temp.
constexpr std::array<int, 4> kMagnetometerBlocks = {67, 71, 75, 79};
constexpr int kRails33[] = {5, 7, 8, 9, 10, 11, 16};
constexpr int kGroundChannels[] = {20, 26, 27, 28, 29};

// How a part warms and cools over an orbit: mean and swing in degrees, and how far (in turns)
// its temperature wave trails the sunrise; it is warmest a quarter turn after that.
struct Thermal {
    double mean;
    double swing;
    double lag;
};

constexpr Thermal kCdh{21, 5, 0.45};
constexpr Thermal kEps1{23, 6, 0.45};
constexpr Thermal kEps2{20, 6, 0.45};
constexpr Thermal kFipex{8, 12, 0.4};
constexpr Thermal kMagnetorquer{14, 7, 0.45};
constexpr Thermal kBattery{15, 3, 0.5};
constexpr Thermal kRegulator{27, 5, 0.45};
constexpr Thermal kImu2{20, 4, 0.45};
constexpr Thermal kPanel{9, 22, 0.35};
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

double Temperature(const Thermal& part, const Spacecraft& spacecraft, const Sky& sky,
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

void SetPower(BeaconBuilder& beacon, const Spacecraft& spacecraft, SimTime time, const Sky& sky,
              SimRandom& random) {
    const double sun = Sunlight(sky.orbitPhase);
    const double spin = Fraction(static_cast<double>(time) / spacecraft.spinPeriod);
    double brightest = 0;
    double lit = 0;
    for (std::size_t panel = 0; panel < kPanelBlocks.size(); ++panel) {
        const double facing = std::max(0.0, Wave(spin + 0.25 * static_cast<double>(panel)));
        brightest = std::max(brightest, facing);
        lit += facing;
        const int block = kPanelBlocks[panel];
        for (int diode = 0; diode < 6; ++diode) {
            const double current = sun * 1.55 * facing * (0.9 + 0.035 * diode) + 0.01;
            Set(beacon, block + diode, NotBelowZero(current + random.Noise(0.006)));
        }
        Set(beacon, block + 6, sun * (1.7 + 0.5 * facing) + 0.03 + random.Noise(0.01));
        Set(beacon, block + 7, 3.3 + random.Noise(0.008));
    }

    // The battery charges through the day and sags through the night.
    const double battery = 7.92 + 0.22 * Wave(sky.orbitPhase - 0.3) + random.Noise(0.01);
    Set(beacon, 19, battery);
    Set(beacon, 6, battery - 0.06 + random.Noise(0.01));
    Set(beacon, 18, sun * (15.8 + 1.2 * brightest) + 0.15 + random.Noise(0.05));
    Set(beacon, 13, NotBelowZero(sun * (0.35 + 0.22 * lit) + 0.02 + random.Noise(0.01)));
    Set(beacon, 14, 1.15 + random.Noise(0.03));
    Set(beacon, 15, 5.0 + random.Noise(0.01));
    Set(beacon, 17, 1.5 + random.Noise(0.005));
    Set(beacon, 4, 1.5 + random.Noise(0.005));
    for (const int channel : kRails33) {
        Set(beacon, channel, 3.3 + random.Noise(0.008));
    }
    for (const int channel : kGroundChannels) {
        Set(beacon, channel, NotBelowZero(0.003 + random.Noise(0.002)));
    }
}

void SetTemperatures(BeaconBuilder& beacon, const Spacecraft& spacecraft, const Sky& sky,
                     SimRandom& random) {
    const double cdh = Temperature(kCdh, spacecraft, sky, random);
    Set(beacon, 12, cdh);
    Set(beacon, 95, 1876 + 7.3 * cdh);  // the controller's own sensor, in raw counts
    Set(beacon, 21, Temperature(kEps1, spacecraft, sky, random));
    Set(beacon, 22, Temperature(kFipex, spacecraft, sky, random));
    Set(beacon, 23, Temperature(kMagnetorquer, spacecraft, sky, random));
    Set(beacon, 24, Temperature(kBattery, spacecraft, sky, random));
    Set(beacon, 25, Temperature(kRegulator, spacecraft, sky, random));
    Set(beacon, 30, Temperature(kEps2, spacecraft, sky, random));
    Set(beacon, 83, Temperature(kImu2, spacecraft, sky, random));
    for (std::size_t panel = 0; panel < kPanelBlocks.size(); ++panel) {
        Thermal part = kPanel;
        part.mean += kPanelOffsets[panel];
        const double temperature = Temperature(part, spacecraft, sky, random);
        Set(beacon, kPanelBlocks[panel] + 8, temperature);
        // The magnetometer sits on the panel and runs a little warmer.
        const double magnetometer = temperature + 1.5 + random.Noise(0.2);
        Set(beacon, kMagnetometerBlocks[panel] + 3, std::clamp(magnetometer, -20.0, 40.0));
    }
}

void SetAttitude(BeaconBuilder& beacon, const Spacecraft& spacecraft, SimTime time, const Sky& sky,
                 SimRandom& random) {
    const double seconds = static_cast<double>(time);
    const double spin = Fraction(seconds / spacecraft.spinPeriod);
    const double horizontal = 0.32 + 0.1 * Wave(2 * sky.orbitPhase);
    const double vertical = 0.25 * Wave(sky.orbitPhase + 0.1);
    for (std::size_t board = 0; board < kMagnetometerBlocks.size(); ++board) {
        const int block = kMagnetometerBlocks[board];
        const double turn = spin + 0.25 * static_cast<double>(board);
        const double bias = spacecraft.magnetometerBias[board];
        Set(beacon, block, horizontal * Wave(turn + 0.25) + bias + random.Noise(0.003));
        Set(beacon, block + 1, horizontal * Wave(turn) + bias + random.Noise(0.003));
        Set(beacon, block + 2, vertical + bias + random.Noise(0.003));
    }

    // A slow tumble about Z with a little nutation; two gyros see it with their own noise.
    const double rates[] = {0.08 * Wave(seconds / 97), 0.08 * Wave(seconds / 97 + 0.25),
                            360 / spacecraft.spinPeriod};
    for (int axis = 0; axis < 3; ++axis) {
        Set(beacon, 84 + axis, rates[axis] + random.Noise(0.01));
        Set(beacon, 87 + axis, random.Noise(0.003));
        Set(beacon, 91 + axis, rates[axis] + random.Noise(0.03));
    }
}

void SetCounters(BeaconBuilder& beacon, const Spacecraft& spacecraft, SimTime time) {
    const Counters& counters = spacecraft.counters;
    beacon.ChannelRaw(0, spacecraft.phase);
    beacon.ChannelRaw(1, counters.beacons);
    beacon.ChannelRaw(2, counters.txFrames);
    beacon.ChannelRaw(3, counters.rxFrames);
    beacon.ChannelRaw(90, counters.loadPackets);
    beacon.ChannelRaw(94, counters.operations);
    beacon.ChannelRaw(100, counters.bytesRx);
    beacon.ChannelRaw(101, counters.bytesTx);
    // Seconds, minutes and hours since start-up, each wrapping at a byte.
    const SimTime uptime = time - spacecraft.bootTime;
    beacon.ChannelRaw(96, uptime % 256);
    beacon.ChannelRaw(97, uptime / 60 % 256);
    beacon.ChannelRaw(98, uptime / 3600 % 256);
    beacon.ObcSeconds(static_cast<std::uint32_t>(time + spacecraft.clockOffset));
}

}  // namespace

Spacecraft MakeSpacecraft(std::string_view callSign, std::uint16_t phase, int beaconPeriod,
                          SimTime now, SimRandom& random) {
    Spacecraft spacecraft;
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

void SendBeaconsUpTo(Spacecraft& spacecraft, std::int64_t beacon) {
    const std::int64_t sent = beacon - spacecraft.lastBeacon;
    if (sent <= 0) {
        return;
    }
    spacecraft.lastBeacon = beacon;
    spacecraft.counters.beacons += sent;
    spacecraft.counters.txFrames += sent;
    spacecraft.counters.bytesTx += sent * kAirBytesPerBeacon;
}

void ReceiveCommand(Spacecraft& spacecraft, bool upload, SimRandom& random) {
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

BeaconBuilder MakeBeacon(const Spacecraft& spacecraft, SimTime time, const Sky& sky,
                         SimRandom& random) {
    BeaconBuilder beacon(spacecraft.callSign);
    SetCounters(beacon, spacecraft, time);
    SetPower(beacon, spacecraft, time, sky, random);
    SetTemperatures(beacon, spacecraft, sky, random);
    SetAttitude(beacon, spacecraft, time, sky, random);
    // The signal is strongest with the spacecraft high in the sky.
    const double rssi = -119 + 36 * sky.elevation + random.Noise(2);
    Set(beacon, 99, std::clamp(rssi, -120.0, -80.0));
    return beacon;
}

}  // namespace hk::testkit
