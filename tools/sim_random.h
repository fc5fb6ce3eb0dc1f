#pragma once

#include <cstdint>
#include <random>

namespace hk::testkit {

// Random draws that give the same numbers on every platform: the engine is fixed by the C++
// standard, the distributions are our own and use arithmetic only (the library's distributions
// and transcendental functions may differ between implementations).
// Draw at most once per expression: the order of evaluation of operands is not fixed.
class SimRandom {
  public:
    explicit SimRandom(std::uint64_t seed) : engine_(seed) {}

    // [0, 1) with 53 random bits.
    double Uniform() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
    double Uniform(double low, double high) { return low + (high - low) * Uniform(); }
    // low..high, both included.
    std::int64_t Int(std::int64_t low, std::int64_t high) {
        return low +
               static_cast<std::int64_t>(engine_() % static_cast<std::uint64_t>(high - low + 1));
    }
    bool Chance(double probability) { return Uniform() < probability; }

    // Bell-shaped noise of the given standard deviation (a sum of four uniform draws).
    double Noise(double spread) {
        double sum = 0;
        for (int i = 0; i < 4; ++i) {
            sum += Uniform();
        }
        constexpr double kUnitSpread =
            1.7320508075688772;  // sqrt(3): the sum's spread is 1/sqrt(3)
        return (sum - 2) * kUnitSpread * spread;
    }

  private:
    std::mt19937_64 engine_;
};

}  // namespace hk::testkit
